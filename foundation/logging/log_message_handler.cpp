#include "foundation/logging/log_message_handler.h"

#include "foundation/logging/debugger_linux.h"
#include "foundation/logging/log_switches.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Hooks may be replaced on the main thread while other threads log: a
// running call keeps its own reference to the hook it took. The lock only
// guards taking that reference.
template <typename Hook>
class THookSlot
{
public:
    void set(Hook hook)
    {
        std::shared_ptr<const Hook> replacement = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
        const std::lock_guard lock(m_mutex);
        m_hook.swap(replacement);
    }
    std::shared_ptr<const Hook> get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_hook;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Hook> m_hook;
};

THookSlot<LogErrorHook>& ErrorHookSlot()
{
    static THookSlot<LogErrorHook> slot;
    return slot;
}

THookSlot<LogTestHook>& TestHookSlot()
{
    static THookSlot<LogTestHook> slot;
    return slot;
}

THookSlot<LogWindowHook>& WindowHookSlot()
{
    static THookSlot<LogWindowHook> slot;
    return slot;
}

std::atomic<bool> passOn{true};
std::atomic<DebuggerOutputWriter> debuggerOutputWriter{OutputDebugText};
std::atomic<ExternalLogWriter> crashReporterLogWriter{nullptr};
std::atomic<ExternalLogWriter> tracerWriter{nullptr};

// The longest text one debugger output call takes, without its terminator.
constexpr qsizetype kDebuggerPieceLength = 32766;

thread_local int debuggerOutputMutes = 0;

} // namespace

TDebuggerOutputMute::TDebuggerOutputMute()
{
    ++debuggerOutputMutes;
}

TDebuggerOutputMute::~TDebuggerOutputMute()
{
    --debuggerOutputMutes;
}

void SetLogErrorHook(LogErrorHook hook)
{
    ErrorHookSlot().set(std::move(hook));
}

void SetLogTestHook(LogTestHook hook, bool passOnFlag)
{
    TestHookSlot().set(std::move(hook));
    passOn = passOnFlag;
}

void SetLogWindowHook(LogWindowHook hook)
{
    WindowHookSlot().set(std::move(hook));
    passOn = true;
}

DebuggerOutputWriter SetDebuggerOutputWriter(DebuggerOutputWriter writer)
{
    return debuggerOutputWriter.exchange(writer ? writer : OutputDebugText);
}

void SetCrashReporterLogWriter(ExternalLogWriter writer)
{
    crashReporterLogWriter = writer;
}

void SetTracerWriter(ExternalLogWriter writer)
{
    tracerWriter = writer;
}

bool IsIgnoredQtWarning(const QString& text)
{
    static const char* const kIgnored[] = {
        "Unable to set geometry",
        "QNSView mouseDragged",
        "requestActivate() called",
        "edit: editing failed",
        "data: invalid display value column",
        "Front buffer too small to preserve",
        "QSystemTrayIcon::showMessage: Wrong icon size",
    };
    for (const char* ignored : kIgnored) {
        if (text.contains(QLatin1String(ignored), Qt::CaseSensitive))
            return true;
    }
    return LogSwitches().errorLogging >= 2
        && text.contains(QLatin1String("Unable to open default EUDC font"), Qt::CaseSensitive);
}

void WriteDebuggerOutput(const QString& text)
{
    static std::mutex mutex;
    // One buffer, used only under the mutex: a piece plus its terminator.
    static std::array<char16_t, kDebuggerPieceLength + 1> buffer;
    const std::lock_guard lock(mutex);
    const DebuggerOutputWriter writer = debuggerOutputWriter.load();
    const qsizetype total = text.size();
    qsizetype at = 0;
    do {
        const qsizetype length = std::min(kDebuggerPieceLength, total - at);
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()) + at, length, buffer.begin());
        buffer[size_t(length)] = u'\0';
        writer(buffer.data());
        at += length;
    } while (at < total);
}

void TraceToExternal(const QByteArray& utf8Text)
{
    if (const ExternalLogWriter writer = crashReporterLogWriter.load())
        writer(utf8Text);
    if (const ExternalLogWriter writer = tracerWriter.load())
        writer(utf8Text);
}

void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool warning = type == QtWarningMsg;
    QString formatted;
    bool isFormatted = false;
    auto format = [&]() -> const QString& {
        if (!isFormatted) {
            formatted = qFormatLogMessage(type, context, message);
            isFormatted = true;
        }
        return formatted;
    };

    if (const auto errorHook = ErrorHookSlot().get()) {
        if (warning && IsIgnoredQtWarning(message))
            return;
        if (warning || type == QtCriticalMsg || type == QtFatalMsg)
            (*errorHook)(format());
    }

    if (const auto testHook = TestHookSlot().get()) {
        if (warning && message.contains(QLatin1String("Unable to set geometry")))
            return;
        (*testHook)(type, format());
        if (!passOn)
            return;
    }

    const TLogSwitches& switches = LogSwitches();
    if (const auto windowHook = WindowHookSlot().get(); windowHook && switches.logging && switches.logWindow) {
        (*windowHook)(type, format());
        if (!passOn)
            return;
    }

    const bool quietInfo = type == QtInfoMsg && !switches.logExternal;
    if (!quietInfo && debuggerOutputMutes == 0)
        WriteDebuggerOutput(format() + QLatin1Char('\n'));

    // Asked once: attaching a debugger later does not change where messages go.
    static const bool debuggerAttached = IsDebuggerAttached();
    if (debuggerAttached || quietInfo)
        return;
    TraceToExternal(format().toUtf8());
}
