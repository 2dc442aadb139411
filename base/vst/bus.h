#pragma once

#include "base/object.h"
#include "base/string.h"
#include "base/vst/vst_types.h"

#include <vector>

namespace Halvorn::Vst {

// One bus of a component: its name, type, flags and activation.
class Bus : public FObject
{
    HALVORN_FOBJECT_CLASS("Vst::Bus", FObject)

public:
    Bus(const TChar* name, BusType busType, uint32 flags);

    // Fills the name (zero-filled, always terminated), bus type and flags.
    virtual bool getInfo(BusInfo& info);

    const String& getName() const { return name; }
    void setName(const TChar* newName) { name = newName; }
    BusType getBusType() const { return busType; }
    uint32 getFlags() const { return flags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

protected:
    String name;
    BusType busType = kMain;
    uint32 flags = kDefaultActive;
    bool active = false;
};

// An audio bus with its speaker arrangement; its channel count is the number
// of speakers in the arrangement.
class AudioBus : public Bus
{
    HALVORN_FOBJECT_CLASS("Vst::AudioBus", Bus)

public:
    AudioBus(const TChar* name, BusType busType, uint32 flags, SpeakerArrangement arrangement);

    bool getInfo(BusInfo& info) override;

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement newArrangement) { arrangement = newArrangement; }

private:
    SpeakerArrangement arrangement;
};

// The busses of one media type and direction; holds one reference to each.
class BusList : public FObject
{
    HALVORN_FOBJECT_CLASS("Vst::BusList", FObject)

public:
    BusList(MediaType type, BusDirection direction);
    ~BusList() override;

    // Takes over the caller's reference.
    void append(Bus* bus);
    // Not counted for the caller; null outside the list.
    Bus* at(int32 index) const;
    int32 size() const { return int32(busses.size()); }
    bool isEmpty() const { return busses.empty(); }
    // Releases every bus.
    void removeAll();

    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }

private:
    std::vector<Bus*> busses;
    MediaType type;
    BusDirection direction;
};

} // namespace Halvorn::Vst
