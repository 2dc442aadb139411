#pragma once

// Process-wide values that the master section sets and the engine reads.
// The master section sits above the engine, so the values live here.

#include <atomic>
#include <cstdint>

class QObject;

// The master-section switch for playback: 255 unset, 0 off, any other value
// on. While it is unset the stored setting "MSPlay" decides.
inline constexpr uint8_t kPlaybackSwitchUnset = 255;
std::atomic<uint8_t>& MasterSectionPlaybackSwitch();
// real-time: one atomic read, and the device hooks' setting while unset.
bool IsMasterSectionPlaybackOn();

// Raised while the master section builds or rebuilds its chain; while above
// 0 the engine shows no error.
std::atomic<int32_t>& MasterSectionErrorSuppression();

// The object that hears of changes of a running queue's chain (the master
// section, main thread); null when none.
void SetMasterSectionEventTarget(QObject* target);
QObject* MasterSectionEventTarget();
