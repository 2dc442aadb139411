#pragma once

// TAudioQueueContext: what every start of an audio queue is given - who
// starts it for which kind of streaming, the speed, the read map, the
// musical and video time base and a name. A plain copyable value: copying
// shares the referenced objects, never deep-copies them. A queue thread
// keeps its own copy for its whole life.

#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <memory>

class TReadMapSystem;
class TSpectrumPluginSettings;

// Byte n of the options word is option n.
enum class EQueueOption : int32_t {
    DeviceDriven = 0, // runs against the audio device (playback, live input)
    Requester1 = 1,
    CreatorDriven = 2, // the launcher keeps the interface responsive; accepts push-through
    Requester3 = 3,
    Requester4 = 4,
    SpontaneousAudio = 5, // feeds the playback queue through a spontaneous-audio event queue
    PassFilter = 6,
};

constexpr uint64_t QueueOptionBit(EQueueOption option) noexcept
{
    return uint64_t(1) << (8 * static_cast<int32_t>(option));
}
constexpr bool HasQueueOption(uint64_t options, EQueueOption option) noexcept
{
    return ((options >> (8 * static_cast<int32_t>(option))) & 0xFF) != 0;
}
// Option 0 set and option 2 clear: the queue plays to the device.
constexpr bool IsRealTimeDeviceQueue(uint64_t options) noexcept
{
    return HasQueueOption(options, EQueueOption::DeviceDriven) && !HasQueueOption(options, EQueueOption::CreatorDriven);
}

class TAudioQueueContext
{
public:
    explicit TAudioQueueContext(uint64_t options = 0);
    TAudioQueueContext(const TAudioQueueContext& other) = default;
    TAudioQueueContext& operator=(const TAudioQueueContext& other) = default;
    ~TAudioQueueContext() = default;

    bool option(EQueueOption which) const noexcept { return HasQueueOption(options, which); }
    bool isRealTimeDeviceQueue() const noexcept { return IsRealTimeDeviceQueue(options); }

    // Takes the fields of a context given to a running queue: speed back to
    // 1.0 and the block size of the device for these options (at most 4096).
    void applyTo(TAudioQueueContext& running) const;

    uint64_t options;
    int32_t sourceKind = 0; // 2 is what the spectrum-settings event compares against
    int64_t sessionValue = 0; // the requester's identity, carried unchanged
    std::shared_ptr<const TSpectrumPluginSettings> spectrumSettings;
    int64_t mediatorKey = 0; // unique id of the played document
    double speed = 1.0;
    int32_t blockSize = 0;
    // 0: taken by the queue when media streaming starts; 1: the streaming
    // status during an action; 2: the playback chain's skipper and stretch
    // switch; 3: the play kind copied into every pass record.
    std::array<int32_t, 4> passValues{0, 0, 0, 0};
    std::shared_ptr<TReadMapSystem> readMap; // null: absent
    int64_t mutedChannelMask = 0;
    int32_t mutedChannelWord = 0;
    TRetainPtr<SharedRecord> sharedRecord; // the shared empty record unless set
    int8_t extraByte = -1; // 1: hosted plug-ins render their tails at the end of a pass
    double tempo = 120.0;
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    int64_t frameRate = 25;
    QString name;
    std::array<int8_t, 2> tailFlags{0, 0};
};
