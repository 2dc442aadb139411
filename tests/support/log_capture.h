#pragma once

// Collects the messages logged while it lives, in place of the installed
// message handler, and puts that handler back afterwards.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <mutex>
#include <vector>

struct TCapturedMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

class TLogCapture
{
public:
    TLogCapture()
    {
        std::lock_guard lock(mutex());
        messages().clear();
        m_previous = qInstallMessageHandler(&TLogCapture::handler);
    }
    ~TLogCapture() { qInstallMessageHandler(m_previous); }

    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::vector<TCapturedMessage> take()
    {
        std::lock_guard lock(mutex());
        std::vector<TCapturedMessage> result;
        result.swap(messages());
        return result;
    }

    std::vector<QString> texts()
    {
        std::vector<QString> result;
        for (const TCapturedMessage& message : take())
            result.push_back(message.text);
        return result;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        std::lock_guard lock(mutex());
        messages().push_back({type, QByteArray(context.category ? context.category : ""), text});
    }
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::vector<TCapturedMessage>& messages()
    {
        static std::vector<TCapturedMessage> instance;
        return instance;
    }

    QtMessageHandler m_previous = nullptr;
};
