#pragma once

// The processing load of the playback queue: the playback output pushes the
// fraction of real time it spent producing the audio into a process-wide
// ring, and the load display of the transport bar drains it. One producer
// (the playback queue thread), one consumer (the main thread).

#include "source/audio_engine/events/spsc_bounded_queue.h"

#include <cstdint>

using TProcessingLoadRing = LockFree::TSpScBoundedQueue<double>;

// Room for this many values unless the load display asks for another length.
inline constexpr int32_t kDefaultLoadRingLength = 64;

TProcessingLoadRing& ProcessingLoadRing();
// The load display's length; main thread, before playback starts (values
// waiting in the old ring are dropped).
void ConfigureProcessingLoadRing(int32_t length);
