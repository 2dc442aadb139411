#pragma once

// The widget application with one running instance per user, keyed by an
// application id. The first start listens on a local socket in the user's
// runtime folder ($XDG_RUNTIME_DIR); a later start finds it there and hands
// it one message, which the running instance receives as messageReceived.
//
// Only the user's own processes take part: the socket is reachable by the
// user alone, and both ends check the user of the other end (a peer of
// another user is refused, whichever side it is on). A message is UTF-8
// text of at most kMaxMessageBytes, sent with a length word; the receiver
// acknowledges it once it holds the whole text.
//
// Main thread only; messages arrive through the event loop.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QApplication>

class QLocalServer;
class QLocalSocket;

class TSingleApplication : public QApplication
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    TSingleApplication(const QString& applicationId, int& argc, char** argv);
    ~TSingleApplication() override;

    const QString& applicationId() const { return m_applicationId; }
    // Whether another instance of this id runs for the user. Decided once:
    // without one, this process becomes the instance later starts talk to.
    bool isRunning();
    // False: the message did not reach a running instance of the user's
    // own within the time-out.
    bool sendMessage(const QString& message, int timeoutMs);
    // The socket of the channel; empty when the user has no safe runtime folder.
    QString channelPath() const;
    bool isListening() const;

signals:
    void messageReceived(const QString& message);

private:
    enum class EState {
        Undecided,
        Alone,    // no channel at all (no safe runtime folder)
        Listening,
        PeerRuns,
    };

    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_applicationId;
    QLocalServer* m_server = nullptr;
    EState m_state = EState::Undecided;
};

// Whether the other end of a connected local socket belongs to this user.
bool LocalPeerIsOwnUser(qintptr socketDescriptor);
// The user's runtime folder when it is a folder of the user's own that no
// one else can enter; empty otherwise.
QString SafeRuntimeFolder();
