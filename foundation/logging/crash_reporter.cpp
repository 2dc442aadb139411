#include "foundation/logging/crash_reporter.h"

#include "foundation/logging/crash_reporter_hooks.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"
#include "foundation/paths/path.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The texts a user reads first in a report.
constexpr char16_t kCrashDetected[] = u"A crash has been detected.";
constexpr char16_t kCrashExplanation[] =
    u"To help the development process, this program will try to gather the information about the crash, and the "
    u"state of your machine at the time of the crash. This data can then saved to a file and submitted to product "
    u"support.";
// The reporter's flag bits 0x01, 0x02, 0x04 and 0x20.
constexpr uint32_t kReporterFlags = 39;
constexpr int kLogFormatText = 2;
constexpr uint32_t kLogFlags = 3;
constexpr int kLogLevelInformation = 4;

std::atomic<bool> started{false};
// Read by every thread that logs; written on the main thread at start and stop.
std::atomic<TCrashLogHandle> logHandle{0};

void WriteLineToLog(const QByteArray& utf8Text)
{
    CrashReporterLogLine(utf8Text.constData());
}

// Stops the reporter at process exit. Made at start, after the categories it
// logs to, so that it is destroyed before them.
struct TCrashReporterGuard
{
    ~TCrashReporterGuard() { StopCrashReporter(); }
};

const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

void StartCrashReporter(const QString& applicationName, const QString& applicationVersion,
                        const QString& logFilePath)
{
    if (started.load())
        return;
    qCInfo(LogStartup, "Starting crash reporter.");
    LogQuitting(); // made before the guard, so that it outlives it
    static TCrashReporterGuard guard;
    started.store(true);

    BT_InstallSehFilter();
    BT_SetFlags(kReporterFlags);
    if (!applicationName.isEmpty())
        BT_SetAppName(Utf16(applicationName));
    if (!applicationVersion.isEmpty())
        BT_SetAppVersion(Utf16(applicationVersion));
    BT_SetSupportEMail(Utf16(QString::fromLatin1(kCrashSupportEMail)));
    BT_SetSupportURL(Utf16(QString::fromLatin1(kCrashSupportUrl)));
    BT_SetDialogMessage(1, kCrashDetected);
    BT_SetDialogMessage(2, kCrashExplanation);

    // Cleared, so that the log describes this run only, and attached to
    // every report.
    const TCrashLogHandle handle = BT_OpenLogFile(Utf16(logFilePath), kLogFormatText);
    if (handle == 0) {
        const int error = errno;
        if (!logFilePath.isEmpty())
            qCWarning(LogStartup).noquote() << "Crash reporter: no log file" << TPath::nativeText(logFilePath)
                                            << std::strerror(error);
        return;
    }
    BT_ClearLog(handle);
    BT_SetLogFlags(handle, kLogFlags);
    BT_AddLogFile(BT_GetLogFileName(handle));
    logHandle.store(handle);
    SetCrashReporterLogWriter(&WriteLineToLog);
}

void StopCrashReporter()
{
    if (!started.load())
        return;
    qCInfo(LogQuitting, "Exiting crash reporter.");
    SetCrashReporterLogWriter(nullptr);
    if (const TCrashLogHandle handle = logHandle.exchange(0))
        BT_CloseLogFile(handle);
    BT_UninstallSehFilter();
    started.store(false);
}

// Any thread that logs.
void CrashReporterLogLine(const char* utf8Text)
{
    const TCrashLogHandle handle = logHandle.load();
    if (handle == 0 || !utf8Text)
        return;
    // Each byte becomes one unit, undecoded: the log gets the bytes back as
    // they came, and a cut may split a UTF-8 sequence.
    char16_t line[kCrashLogLineMax + 1];
    std::size_t length = 0;
    for (; length < std::size_t(kCrashLogLineMax) && utf8Text[length] != '\0'; ++length)
        line[length] = char16_t(static_cast<unsigned char>(utf8Text[length]));
    line[length] = u'\0';
    BT_AppLogEntry(handle, kLogLevelInformation, line);
}

void FlushCrashReporterLog()
{
    if (const TCrashLogHandle handle = logHandle.load())
        BT_FlushLogFile(handle);
}

QString CrashReporterLogFileName()
{
    const TCrashLogHandle handle = logHandle.load();
    const char16_t* name = handle ? BT_GetLogFileName(handle) : nullptr;
    return name ? QString::fromUtf16(name) : QString();
}

QString CrashReportFilePath()
{
    return CrashHookReportPath();
}
