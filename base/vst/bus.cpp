#include "base/vst/bus.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace Halvorn::Vst {

Bus::Bus(const TChar* name, BusType busType, uint32 flags) : name(name), busType(busType), flags(flags) {}

bool Bus::getInfo(BusInfo& info)
{
    std::memset(info.name, 0, sizeof info.name);
    // At most 127 units, so that the name stays terminated.
    const TChar* text = name.wideText();
    const int32 n = std::min(name.length(), int32(std::size(info.name)) - 1);
    if (n > 0)
        std::memcpy(info.name, text, size_t(n) * sizeof(TChar));
    info.busType = busType;
    info.flags = flags;
    return true;
}

AudioBus::AudioBus(const TChar* name, BusType busType, uint32 flags, SpeakerArrangement arrangement)
    : Bus(name, busType, flags), arrangement(arrangement)
{
}

bool AudioBus::getInfo(BusInfo& info)
{
    info.channelCount = std::popcount(arrangement);
    return Bus::getInfo(info);
}

BusList::BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}

BusList::~BusList()
{
    removeAll();
}

void BusList::append(Bus* bus)
{
    if (bus)
        busses.push_back(bus);
}

Bus* BusList::at(int32 index) const
{
    return index >= 0 && index < size() ? busses[size_t(index)] : nullptr;
}

void BusList::removeAll()
{
    std::vector<Bus*> old;
    old.swap(busses);
    for (Bus* bus : old)
        bus->release();
}

} // namespace Halvorn::Vst
