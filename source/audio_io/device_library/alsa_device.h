#pragma once

// The ALSA backend: every PCM device of every sound card ("hw:card,device"),
// one port per channel, full duplex when the device offers both directions,
// and its own driver thread. An over- or underrun is reported as a drop-out
// and the streams are prepared again; a device that disappears is reported
// as removed and its driver ends.

#include "source/audio_io/device_library/device_manager.h"

#include <vector>

namespace TolvexLibrary {

// Appends the devices found; nothing when there is no card.
void EnumerateAlsaDevices(std::vector<TRegisteredDevice>& devices);
TLibraryDevice* CreateAlsaDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index, double sampleRate);

} // namespace TolvexLibrary
