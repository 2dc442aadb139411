#include "foundation/logging/crash_reporter_hooks.h"

#include "foundation/logging/crash_signal_handler_linux.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kLogSlots = 4;

// A log lives in a slot that is never freed: a line written while another
// thread closes the log finds the slot closed, never a freed object.
struct TLogSlot
{
    // Entries take the shared side; opening, clearing and closing the
    // exclusive one, so that no entry goes to a reused descriptor.
    std::shared_mutex lock;
    int fd = -1;
    std::u16string path;
    int format = 0;
    uint32_t flags = 0;
};

// Never destroyed: lines may arrive while statics are destroyed.
struct THookState
{
    std::mutex textLock; // the texts below; main thread in practice
    bool installed = false;
    uint32_t flags = 0;
    QString applicationName;
    QString applicationVersion;
    QString supportEMail;
    QString supportUrl;
    QString firstLine;
    QString explanation;
    QStringList attachedLogs;
    QString reportPath;
    std::array<TLogSlot, kLogSlots> logs;
};

THookState& HookState()
{
    static THookState* const state = new THookState;
    return *state;
}

QString CrashReporterText(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

TLogSlot* Slot(TCrashLogHandle handle)
{
    if (handle < 1 || handle > TCrashLogHandle(kLogSlots))
        return nullptr;
    return &HookState().logs[std::size_t(handle - 1)];
}

QString ReportPathIn(const QString& folder)
{
    const QString name = QStringLiteral("CrashReport-%1-%2.txt")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(qint64(getpid()));
    return QDir(folder).filePath(name);
}

// Under the text lock: hands the current texts to the installed handlers.
void Refresh(THookState& state)
{
    if (!state.installed)
        return;
    // Named once per folder, so that the path a caller was told stays valid.
    const QString firstLog = state.attachedLogs.value(0);
    const QString folder = firstLog.isEmpty() ? QDir::tempPath() : QFileInfo(firstLog).absolutePath();
    if (state.reportPath.isEmpty() || QFileInfo(state.reportPath).absolutePath() != folder)
        state.reportPath = ReportPathIn(folder);
    QByteArray header = state.firstLine.toUtf8() + '\n' + state.explanation.toUtf8() + "\n\n";
    header += "Application: " + state.applicationName.toUtf8();
    if (!state.applicationVersion.isEmpty())
        header += ' ' + state.applicationVersion.toUtf8();
    header += "\nSupport: " + state.supportEMail.toUtf8() + ", " + state.supportUrl.toUtf8() + '\n';
    std::vector<QByteArray> logs;
    for (const QString& log : std::as_const(state.attachedLogs)) {
        header += "Log file: " + log.toUtf8() + '\n';
        logs.push_back(QFile::encodeName(log));
    }
    std::vector<const char*> logPointers;
    for (const QByteArray& log : logs)
        logPointers.push_back(log.constData());
    InstallCrashSignalHandlers(QFile::encodeName(state.reportPath).constData(), header.constData(),
                               logPointers.data(), int(logPointers.size()));
}

bool SetText(QString THookState::*field, const char16_t* text)
{
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    state.*field = CrashReporterText(text);
    Refresh(state);
    return true;
}

} // namespace

void BT_InstallSehFilter()
{
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    state.installed = true;
    Refresh(state);
}

void BT_UninstallSehFilter()
{
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    UninstallCrashSignalHandlers();
    state.installed = false;
    state.flags = 0;
    for (QString* text : {&state.applicationName, &state.applicationVersion, &state.supportEMail, &state.supportUrl,
                          &state.firstLine, &state.explanation, &state.reportPath})
        text->clear();
    state.attachedLogs.clear();
}

bool BT_SetFlags(uint32_t flags)
{
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    state.flags = flags;
    return true;
}

bool BT_SetAppName(const char16_t* name)
{
    return SetText(&THookState::applicationName, name);
}

bool BT_SetAppVersion(const char16_t* version)
{
    return SetText(&THookState::applicationVersion, version);
}

bool BT_SetSupportEMail(const char16_t* address)
{
    return SetText(&THookState::supportEMail, address);
}

bool BT_SetSupportURL(const char16_t* url)
{
    return SetText(&THookState::supportUrl, url);
}

bool BT_SetDialogMessage(int kind, const char16_t* text)
{
    if (kind == 1)
        return SetText(&THookState::firstLine, text);
    if (kind == 2)
        return SetText(&THookState::explanation, text);
    return false;
}

TCrashLogHandle BT_OpenLogFile(const char16_t* path, int format)
{
    const QString filePath = CrashReporterText(path);
    if (filePath.isEmpty())
        return 0;
    THookState& state = HookState();
    for (std::size_t i = 0; i < kLogSlots; ++i) {
        TLogSlot& slot = state.logs[i];
        const std::unique_lock lock(slot.lock);
        if (slot.fd >= 0)
            continue;
        const int fd = open(QFile::encodeName(filePath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return 0;
        slot.fd = fd;
        slot.path = path;
        slot.format = format;
        slot.flags = 0;
        return TCrashLogHandle(i + 1);
    }
    return 0;
}

bool BT_CloseLogFile(TCrashLogHandle handle)
{
    TLogSlot* slot = Slot(handle);
    if (!slot)
        return false;
    const std::unique_lock lock(slot->lock);
    if (slot->fd < 0)
        return false;
    const bool closed = close(slot->fd) == 0;
    slot->fd = -1;
    slot->path.clear();
    return closed;
}

bool BT_FlushLogFile(TCrashLogHandle handle)
{
    TLogSlot* slot = Slot(handle);
    if (!slot)
        return false;
    const std::shared_lock lock(slot->lock);
    return slot->fd >= 0;
}

const char16_t* BT_GetLogFileName(TCrashLogHandle handle)
{
    TLogSlot* slot = Slot(handle);
    if (!slot)
        return nullptr;
    const std::shared_lock lock(slot->lock);
    return slot->fd >= 0 ? slot->path.c_str() : nullptr;
}

bool BT_SetLogFlags(TCrashLogHandle handle, uint32_t flags)
{
    TLogSlot* slot = Slot(handle);
    if (!slot)
        return false;
    const std::unique_lock lock(slot->lock);
    if (slot->fd < 0)
        return false;
    slot->flags = flags;
    return true;
}

bool BT_ClearLog(TCrashLogHandle handle)
{
    TLogSlot* slot = Slot(handle);
    if (!slot)
        return false;
    const std::unique_lock lock(slot->lock);
    return slot->fd >= 0 && ftruncate(slot->fd, 0) == 0;
}

bool BT_AppLogEntry(TCrashLogHandle handle, int, const char16_t* text)
{
    TLogSlot* slot = Slot(handle);
    if (!slot || !text)
        return false;
    // Built before the lock, on the stack: logging never allocates here.
    char line[kCrashLogLineMax + 2];
    std::size_t length = 0;
    for (; length < std::size_t(kCrashLogLineMax) && text[length] != u'\0'; ++length)
        line[length] = text[length] <= 0xFF ? char(text[length]) : '?';
    line[length] = '\r';
    line[length + 1] = '\n';
    const std::shared_lock lock(slot->lock);
    if (slot->fd < 0)
        return false;
    // One write per line: appends of several threads do not interleave.
    std::size_t done = 0;
    while (done < length + 2) {
        const ssize_t written = write(slot->fd, line + done, length + 2 - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // a full disk loses log lines, never the program
        done += std::size_t(written);
    }
    return true;
}

bool BT_AddLogFile(const char16_t* path)
{
    const QString file = CrashReporterText(path);
    if (file.isEmpty())
        return false;
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    if (state.attachedLogs.contains(file))
        return true;
    if (state.attachedLogs.size() >= kMaxCrashReportLogs)
        return false;
    state.attachedLogs.append(file);
    Refresh(state);
    return true;
}

QString CrashHookReportPath()
{
    THookState& state = HookState();
    const std::lock_guard lock(state.textLock);
    return state.reportPath;
}
