#pragma once

// The one place that sends buffer translation maps to the device thread: the
// direct-monitoring map (input port, output port) that the recording side
// and montage track recording publish, and the loop-back map. The last
// published monitoring map and its owner (a document id, 0 for none) are
// remembered; a map is sent only when it differs from the last one, and it
// is reset when another document takes over playback. Sending posts a
// TEventTolvexBufferTransMap to the processor, which drops it while the
// device is not started - so a map counts as published only once the
// processor took it, and the next publication of a dropped map sends it.
//
// Main thread only; the remembered map and owner take no lock.

#include "source/audio_io/streaming/device_events.h"

#include <cstdint>

// Sends the map as the monitoring list (loopBack 0) when it differs from the
// last one that reached the device thread; stores the owner in every case.
void PublishBufferTransMap(const TBufferTransMap& map, int64_t ownerKey);
// Sends the map as the loop-back list; the last published map and owner stay.
void SendBufferTransMap(const TBufferTransMap& map);
void SendEmptyBufferTransMap();
// Publishes the empty map with no owner, then forgets the last published map.
void ResetBufferTransMap();
// Resets when an owner is stored and it is not the key.
void ResetBufferTransMapUnlessOwner(int64_t key);

const TBufferTransMap& LastPublishedBufferTransMap();
int64_t BufferTransMapOwner();
