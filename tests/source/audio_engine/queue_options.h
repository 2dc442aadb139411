#pragma once

// The start options of the tests' queues: driven by the device (a live,
// real-time queue) or by their creator (an offline rendering).

#include "source/audio_engine/audio_queue_context.h"

#include <cstdint>

inline constexpr uint64_t kDeviceQueue = QueueOptionBit(EQueueOption::DeviceDriven);
inline constexpr uint64_t kCreatorQueue = QueueOptionBit(EQueueOption::CreatorDriven);
