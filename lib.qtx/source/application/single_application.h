#pragma once

// The widget application with one running instance per user, keyed by an
// application id. Later starts hand their command line to the running
// instance, which receives it as messageReceived.
//
// This is the base on which the application core stands; the hand-over
// channel itself is not built yet: isRunning reports no other instance and
// sendMessage fails, so every start goes on as the first one.

#include <QtCore/QString>
#include <QtWidgets/QApplication>

class TSingleApplication : public QApplication
{
    Q_OBJECT

public:
    TSingleApplication(const QString& applicationId, int& argc, char** argv);
    ~TSingleApplication() override;

    const QString& applicationId() const { return m_applicationId; }
    bool isRunning() const;
    // False: the message did not reach a running instance.
    bool sendMessage(const QString& message, int timeoutMs);

signals:
    void messageReceived(const QString& message);

private:
    QString m_applicationId;
};
