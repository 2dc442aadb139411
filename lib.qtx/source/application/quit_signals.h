#pragma once

// SIGTERM (logout, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went
// away) start the program's regular quit instead of ending it on the spot,
// so that the quit sequence runs and the run marker goes. The handler only
// writes the signal's number into a pipe; the main thread's event loop
// reads it and asks for the quit. A second signal of the same kind ends the
// process at once, for a quit that hangs.

#include <QtCore/QObject>

class QSocketNotifier;

// Process-wide, main thread. Installed before the application object
// exists, so that a signal during the start-up waits in the pipe; removing
// puts the earlier handlers back. Both do nothing when already done.
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();
bool QuitSignalHandlersInstalled();

// Reads the pipe in the event loop of its thread (the main thread). A signal
// that arrived before it existed is delivered once the loop runs.
class TQuitSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TQuitSignalWatcher(QObject* parent = nullptr);
    ~TQuitSignalWatcher() override;

signals:
    void signalQuitRequested(int signalNumber);

private:
    void _readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
