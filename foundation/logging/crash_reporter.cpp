#include "foundation/logging/crash_reporter.h"

#include "foundation/logging/crash_signal_handler_linux.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_message_handler.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The texts a user reads first in a report.
constexpr const char* kCrashDetected = "A crash has been detected.";
constexpr const char* kCrashExplanation =
    "To help the development process, this program will try to gather the information about the crash, and the "
    "state of your machine at the time of the crash. This data can then saved to a file and submitted to product "
    "support.";

// Never destroyed: lines may arrive while statics are destroyed.
struct TCrashReporterState
{
    // Lines are written under the shared side, so that closing the log
    // (exclusive) never lets a line go to a reused descriptor.
    std::shared_mutex logLock;
    int logFd = -1;
    QString logPath;
    QString reportPath;
    bool started = false;
};

TCrashReporterState& State()
{
    static TCrashReporterState* const state = new TCrashReporterState;
    return *state;
}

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

QString ReportPathBeside(const QString& logFilePath)
{
    const QString folder = logFilePath.isEmpty() ? QDir::tempPath() : QFileInfo(logFilePath).absolutePath();
    const QString name = QStringLiteral("CrashReport-%1-%2.txt")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(qint64(getpid()));
    return QDir(folder).filePath(name);
}

QByteArray ReportHeader(const QString& name, const QString& version, const QString& logPath)
{
    QByteArray header = QByteArray(kCrashDetected) + '\n' + kCrashExplanation + "\n\n";
    header += "Application: " + name.toUtf8();
    if (!version.isEmpty())
        header += ' ' + version.toUtf8();
    header += QByteArray("\nSupport: ") + kCrashSupportEMail + ", " + kCrashSupportUrl + '\n';
    if (!logPath.isEmpty())
        header += "Log file: " + logPath.toUtf8() + '\n';
    return header;
}

} // namespace

void StartCrashReporter(const QString& applicationName, const QString& applicationVersion,
                        const QString& logFilePath)
{
    TCrashReporterState& state = State();
    if (state.started)
        return;
    qCInfo(LogStartup, "Starting crash reporter.");
    LogQuitting(); // made before the guard, so that it outlives it
    static TCrashReporterGuard guard;
    state.started = true;
    state.reportPath = ReportPathBeside(logFilePath);

    // Truncated: every run starts with an empty log.
    const int fd = logFilePath.isEmpty()
        ? -1
        : open(QFile::encodeName(logFilePath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::unique_lock lock(state.logLock);
        state.logFd = fd;
        state.logPath = logFilePath;
    } else if (!logFilePath.isEmpty()) {
        qCWarning(LogStartup, "Crash reporter: no log file %s: %s", qUtf8Printable(logFilePath), strerror(errno));
    }
    InstallCrashSignalHandlers(QFile::encodeName(state.reportPath).constData(),
                               ReportHeader(applicationName, applicationVersion, state.logPath).constData(),
                               QFile::encodeName(state.logPath).constData());
    if (fd >= 0)
        SetCrashReporterLogWriter(&WriteLineToLog);
}

void StopCrashReporter()
{
    TCrashReporterState& state = State();
    if (!state.started)
        return;
    qCInfo(LogQuitting, "Exiting crash reporter.");
    SetCrashReporterLogWriter(nullptr);
    {
        const std::unique_lock lock(state.logLock);
        if (state.logFd >= 0)
            close(state.logFd);
        state.logFd = -1;
        state.logPath.clear();
    }
    UninstallCrashSignalHandlers();
    state.reportPath.clear();
    state.started = false;
}

void CrashReporterLogLine(const char* utf8Text)
{
    if (!utf8Text)
        return;
    TCrashReporterState& state = State();
    const std::shared_lock lock(state.logLock);
    if (state.logFd < 0)
        return;
    // Bytes as they come: a cut may split a UTF-8 sequence.
    char line[kCrashLogLineMax + 2];
    const std::size_t length = strnlen(utf8Text, kCrashLogLineMax);
    std::memcpy(line, utf8Text, length);
    line[length] = '\r';
    line[length + 1] = '\n';
    // One write per line: appends of several threads do not interleave.
    std::size_t done = 0;
    while (done < length + 2) {
        const ssize_t written = write(state.logFd, line + done, length + 2 - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // a full disk loses log lines, never the program
        done += std::size_t(written);
    }
}

void FlushCrashReporterLog()
{
}

QString CrashReporterLogFileName()
{
    TCrashReporterState& state = State();
    const std::shared_lock lock(state.logLock);
    return state.logFd >= 0 ? state.logPath : QString();
}

QString CrashReportFilePath()
{
    return State().reportPath;
}
