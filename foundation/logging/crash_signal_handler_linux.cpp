#include "foundation/logging/crash_signal_handler_linux.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr int kMaxFrames = 128;
// The part of the log copied into a report.
constexpr off_t kLogTail = 64 * 1024;
constexpr std::size_t kPathRoom = 4096;
constexpr std::size_t kHeaderRoom = 4096;

// Filled on the main thread before the handlers go in; read-only afterwards.
char reportPath[kPathRoom];
char logPaths[kMaxCrashReportLogs][kPathRoom];
std::atomic<int> logCount{0};
char header[kHeaderRoom];
struct sigaction previousActions[kSignalCount];
bool installed = false;
std::atomic<bool> crashing{false};

// Room for the handler when the crash is a stack overflow of the thread
// that installed the handlers.
alignas(16) char alternateStack[64 * 1024];

void CopyText(char* target, std::size_t room, const char* text)
{
    const std::size_t length = text ? strnlen(text, room - 1) : 0;
    std::memcpy(target, text ? text : "", length);
    target[length] = '\0';
}

// --- async-signal-safe from here on ---

void WriteAllSignalSafe(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= std::size_t(written);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAllSignalSafe(fd, text, strlen(text));
}

void WriteNumberSignalSafe(int fd, uint64_t value, unsigned base = 10)
{
    char digits[32];
    int at = int(sizeof(digits));
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && at > 0);
    if (base == 16)
        WriteText(fd, "0x");
    WriteAllSignalSafe(fd, digits + at, sizeof(digits) - std::size_t(at));
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGSYS: return "SIGSYS (bad system call)";
    default: return "signal";
    }
}

void CopyLogTail(int reportFd, const char* logPath)
{
    if (logPath[0] == '\0')
        return;
    const int logFd = open(logPath, O_RDONLY | O_CLOEXEC);
    if (logFd < 0)
        return;
    const off_t size = lseek(logFd, 0, SEEK_END);
    if (size > 0 && lseek(logFd, size > kLogTail ? size - kLogTail : 0, SEEK_SET) >= 0) {
        WriteText(reportFd, "\nEnd of the log file ");
        WriteText(reportFd, logPath);
        WriteText(reportFd, ":\n");
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(logFd, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            WriteAllSignalSafe(reportFd, buffer, std::size_t(got));
        }
    }
    close(logFd);
}

void WriteReport(int signal, const siginfo_t* info)
{
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    WriteText(fd, header);
    WriteText(fd, "\nSignal: ");
    WriteNumberSignalSafe(fd, uint64_t(signal));
    WriteText(fd, " ");
    WriteText(fd, SignalName(signal));
    if (info) {
        WriteText(fd, ", code ");
        WriteNumberSignalSafe(fd, uint64_t(uint32_t(info->si_code)));
        WriteText(fd, ", address ");
        WriteNumberSignalSafe(fd, uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)), 16);
    }
    WriteText(fd, "\nProcess: ");
    WriteNumberSignalSafe(fd, uint64_t(getpid()));
    WriteText(fd, ", thread: ");
    WriteNumberSignalSafe(fd, uint64_t(syscall(SYS_gettid)));
    WriteText(fd, "\nTime: ");
    WriteNumberSignalSafe(fd, uint64_t(time(nullptr)));
    WriteText(fd, " (seconds since 1970, UTC)\n\nBacktrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd); // writes directly, no malloc
    const int logs = logCount.load(std::memory_order_acquire);
    for (int i = 0; i < logs; ++i)
        CopyLogTail(fd, logPaths[i]);
    close(fd);
}

int IndexOf(int signal)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal)
            return i;
    }
    return -1;
}

void CrashHandler(int signal, siginfo_t* info, void*)
{
    if (crashing.exchange(true)) {
        // Another thread writes the report and ends the process.
        for (;;)
            pause();
    }
    const int savedErrno = errno;
    WriteReport(signal, info);
    // The earlier handler (by default: end the process) gets the signal once
    // this handler returns: a fault happens again, a sent signal is pending.
    const int index = IndexOf(signal);
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, index >= 0 ? &previousActions[index] : &fallback, nullptr);
    errno = savedErrno;
    raise(signal);
}

} // namespace

void InstallCrashSignalHandlers(const char* report, const char* headerText, const char* const* logs, int count)
{
    CopyText(reportPath, sizeof(reportPath), report);
    CopyText(header, sizeof(header), headerText);
    // Published last: a crash meanwhile reads only finished paths.
    logCount.store(0, std::memory_order_release);
    const int kept = count < 0 ? 0 : count > kMaxCrashReportLogs ? kMaxCrashReportLogs : count;
    for (int i = 0; i < kept; ++i)
        CopyText(logPaths[i], sizeof(logPaths[i]), logs[i]);
    logCount.store(kept, std::memory_order_release);
    if (installed)
        return;
    // backtrace loads its unwinder on first use, which may allocate: never
    // let that happen inside the handler.
    void* frames[4];
    backtrace(frames, 4);

    // Keeps an alternate stack that someone else set up.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof(alternateStack);
        sigaltstack(&stack, nullptr);
    }

    struct sigaction action{};
    action.sa_sigaction = &CrashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &previousActions[i]);
    installed = true;
}

void UninstallCrashSignalHandlers()
{
    if (!installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &previousActions[i], nullptr);
    installed = false;
}

bool CrashSignalHandlersInstalled()
{
    return installed;
}
