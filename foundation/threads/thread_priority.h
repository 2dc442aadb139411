#pragma once

// Thread priorities in eight steps: 0 idle ... 3 normal (the default) ...
// 7 time-critical. 6 is 5 plus real-time scheduling for audio work.

#include <QtCore/QThread>

#include <cstdint>

using TThreadPriority = int32_t;

inline constexpr TThreadPriority kNormalThreadPriority = 3;
inline constexpr TThreadPriority kProAudioThreadPriority = 6;

// 0 idle, 1 lowest, 2 low, 4 high, 5 and 6 highest, 7 time-critical; 3 and
// every other value normal.
QThread::Priority ToQtPriority(TThreadPriority priority) noexcept;

// Asks real-time (FIFO) scheduling for the calling thread. Never reverted.
// Returns whether the system granted it; a refusal changes nothing and is
// not reported further.
bool RegisterProAudioThread() noexcept;

// The priority for background work: normal for mode 1, otherwise idle.
TThreadPriority BackgroundTaskPriority(int mode) noexcept;
