#include "lib.qtx/source/application/quit_signals.h"

#include <QtCore/QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kQuitSignalCount = int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0]));

// Written on the main thread before the handlers go in; read by them.
int pipeRead = -1;
std::atomic<int> pipeWrite{-1};
struct sigaction previousActions[kQuitSignalCount];
std::atomic<int> received[kQuitSignalCount];
bool installed = false;

int QuitIndexOf(int signalNumber)
{
    for (int i = 0; i < kQuitSignalCount; ++i) {
        if (kQuitSignals[i] == signalNumber)
            return i;
    }
    return -1;
}

// Async-signal-safe: atomics, signal, raise and write only.
void QuitSignalHandler(int signalNumber)
{
    const int savedErrno = errno;
    const int index = QuitIndexOf(signalNumber);
    if (index >= 0 && received[index].fetch_add(1) > 0) {
        // The quit asked for last time did not end the program.
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    const int fd = pipeWrite.load();
    if (fd >= 0) {
        while (write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    errno = savedErrno;
}

} // namespace

void InstallQuitSignalHandlers()
{
    if (installed)
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the default actions stay: better than a quit nobody hears
    pipeRead = fds[0];
    pipeWrite.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = &QuitSignalHandler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kQuitSignalCount; ++i) {
        received[i].store(0);
        sigaction(kQuitSignals[i], &action, &previousActions[i]);
    }
    installed = true;
}

void RemoveQuitSignalHandlers()
{
    if (!installed)
        return;
    for (int i = 0; i < kQuitSignalCount; ++i)
        sigaction(kQuitSignals[i], &previousActions[i], nullptr);
    const int writeEnd = pipeWrite.exchange(-1);
    close(writeEnd);
    close(pipeRead);
    pipeRead = -1;
    installed = false;
}

bool QuitSignalHandlersInstalled()
{
    return installed;
}

TQuitSignalWatcher::TQuitSignalWatcher(QObject* parent)
    : QObject(parent)
{
    if (pipeRead < 0)
        return;
    m_notifier = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TQuitSignalWatcher::_readSignals);
}

TQuitSignalWatcher::~TQuitSignalWatcher() = default;

void TQuitSignalWatcher::_readSignals()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = read(pipeRead, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            emit signalQuitRequested(int(bytes[i]));
    }
}
