#pragma once

// The JACK backend (PipeWire serves it through its JACK layer): one device,
// the running JACK server, with one port per physical channel. The server's
// process callback is the driver thread. The server decides rate and block
// size; their changes, its shut-down and its xruns come back as messages.
// No server is ever started: without a running one there is no device.

#include "source/audio_io/device_library/device_manager.h"

#include <vector>

namespace TolvexLibrary {

void EnumerateJackDevices(std::vector<TRegisteredDevice>& devices);
TLibraryDevice* CreateJackDevice(IDeviceHost& host, const TRegisteredDevice& entry, int64_t index);

} // namespace TolvexLibrary
