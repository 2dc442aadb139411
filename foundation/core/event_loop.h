#pragma once

// Pumping the calling thread's event loop from inside long work.

#include <QtCore/QEventLoop>

#include <cstdint>

// Processes pending events count times with the flags. With a reason, the
// pumping is wrapped in "Start of"/"End of" markers "PumpEventLoop <reason>"
// in "Log.Flow", so that a re-entrant call shows in the log.
void PumpEventLoop(const char* reason, int32_t count,
                   QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
