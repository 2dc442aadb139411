#include "source/audio_engine/hooks/master_section_state.h"

#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/device_hooks.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>

std::atomic<uint8_t>& MasterSectionPlaybackSwitch()
{
    static std::atomic<uint8_t> value{kPlaybackSwitchUnset};
    return value;
}

bool IsMasterSectionPlaybackOn()
{
    const uint8_t value = MasterSectionPlaybackSwitch().load(std::memory_order_relaxed);
    if (value == kPlaybackSwitchUnset)
        return AudioDeviceHooks().masterSectionPlaySetting();
    return value != 0;
}

std::atomic<int32_t>& MasterSectionErrorSuppression()
{
    static std::atomic<int32_t> value{0};
    return value;
}

namespace {

QPointer<QObject>& EventTarget()
{
    static QPointer<QObject> target;
    return target;
}

} // namespace

void SetMasterSectionEventTarget(QObject* target)
{
    EventTarget() = target;
}

QObject* MasterSectionEventTarget()
{
    return EventTarget().data();
}

bool SetMasterSectionPlaybackSwitch(bool on)
{
    if (MasterSectionPlaybackSwitch().load() != kPlaybackSwitchUnset)
        return false;
    TAudioEngine* engine = AudioEngine();
    IEngineMasterSection* masterSection = engine ? engine->masterSection() : nullptr;
    return masterSection && masterSection->setPlaybackSwitch(on);
}

std::atomic<int32_t>& MasterSectionResetCounter()
{
    static std::atomic<int32_t> value{0};
    return value;
}

std::atomic<bool>& RealTimeSplitterActive()
{
    static std::atomic<bool> value{false};
    return value;
}

std::atomic<bool>& DryListeningSwitch()
{
    static std::atomic<bool> value{false};
    return value;
}

namespace {

constexpr int32_t kMaxExtraBuses = 16;

struct TExtraBuses
{
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> ids[kMaxExtraBuses] = {};
};

TExtraBuses& ExtraBuses()
{
    static TExtraBuses buses;
    return buses;
}

} // namespace

void SetExtraOutputBuses(const int32_t* ids, int32_t count)
{
    TExtraBuses& buses = ExtraBuses();
    count = std::clamp(count, 0, kMaxExtraBuses);
    buses.count.store(0);
    for (int32_t i = 0; i < count; ++i)
        buses.ids[i].store(ids[i]);
    buses.count.store(count);
}

int32_t ExtraOutputBuses(int32_t* ids, int32_t capacity)
{
    TExtraBuses& buses = ExtraBuses();
    const int32_t count = std::min(buses.count.load(), capacity);
    for (int32_t i = 0; i < count; ++i)
        ids[i] = buses.ids[i].load();
    return count;
}
