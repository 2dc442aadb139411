#pragma once

// The type ids of the messages that travel between the playback queue
// thread, the device's real-time thread and the main thread, and the
// device layer's global objects, all made during static initialisation,
// before the application object exists. Every id is assigned before the
// first message of its type is sent, and it is the one the registry gives
// any other caller for the same type.

#include <cstdint>

struct TDeviceLayerMessageTypeIds
{
    int64_t speakerMap = 0; // the output's speaker map (port translation, gain)
    int64_t registerLiveInputSink = 0;
    int64_t unregisterLiveInputSink = 0;
    int64_t bufferTransMap = 0;
    int64_t newPlaySession = 0;
    int64_t fadeOutTransition = 0;
    int64_t dropOutPotential = 0;
    int64_t emergencyStop = 0;
    int64_t buildPortIndexCache = 0;
};

// Filled at start; any thread may read it afterwards.
const TDeviceLayerMessageTypeIds& DeviceLayerMessageTypeIds();
