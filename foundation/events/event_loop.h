#pragma once

// Pumping and waiting on the calling thread's event loop from inside long
// work, and deferred deletion. These run on the thread that owns the event
// loop, in practice the main thread.

#include <QtCore/QEventLoop>

#include <cstdint>
#include <functional>

class QObject;

// Processes pending events count times with the flags. With a reason, the
// pumping is wrapped in "Start of"/"End of" markers "PumpEventLoop <reason>"
// in "Log.Flow", so that a re-entrant call shows in the log.
void PumpEventLoop(const char* reason, int32_t count,
                   QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Runs a local event loop with the flags for ms milliseconds (a coarse timer
// from 2000 ms on, a precise one below).
void WaitMilliseconds(int32_t ms, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Waits in steps of 200 ms until the condition holds; no step when it already does.
void WaitUntil(const std::function<bool()>& condition,
               QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Deletes now the objects given to deleteLater.
void ProcessDeferredDeletes();
// deleteLater on a non-null object: the deleter of shared pointers to QObjects.
void DeleteLater(QObject* object);
