#pragma once

// Runs the main thread's event loop (deferred deletions included) until
// done() is true; false after a time-out of 5 s.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

template <typename Done>
bool PumpUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
