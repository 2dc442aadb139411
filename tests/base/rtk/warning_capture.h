#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Collects the warnings of the reflection registry while it lives.
class WarningCapture
{
public:
    WarningCapture() { s_messages.clear(); s_previous = qInstallMessageHandler(&WarningCapture::handler); }
    ~WarningCapture() { qInstallMessageHandler(s_previous); }

    const QStringList& messages() const { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && context.category && QString::fromLatin1(context.category) == "Log.Reflection")
            s_messages << text;
    }

    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};
