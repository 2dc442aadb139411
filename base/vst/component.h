#pragma once

#include "base/uid.h"
#include "base/vst/bus.h"
#include "base/vst/component_base.h"

namespace Halvorn::Vst {

// The processor part of a plug-in: four bus lists and the component interface.
class Component : public ComponentBase, public IComponent
{
    HALVORN_FOBJECT_CLASS("Component", ComponentBase)

public:
    Component();
    ~Component() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ComponentBase::addRef(); }
    uint32 release() override { return ComponentBase::release(); }

    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Removes every bus, then terminates the base.
    tresult terminate() override;

    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection direction) override;
    tresult getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& info) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection direction, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // New audio busses named "Audio inputs" and "Audio outputs"; the list
    // keeps the reference, the caller gets the bus uncounted.
    AudioBus* addAudioInput(SpeakerArrangement arrangement);
    AudioBus* addAudioOutput(SpeakerArrangement arrangement);

    void setControllerClass(const FUID& classId) { controllerClass = classId; }
    const FUID& getControllerClass() const { return controllerClass; }

    // The list of a media type (0 audio, 1 event) and direction (non-zero =
    // output); null for any other media type.
    BusList* getBusList(MediaType type, BusDirection direction);

protected:
    FUID controllerClass;
    BusList audioInputs {kAudio, kInput};
    BusList audioOutputs {kAudio, kOutput};
    BusList eventInputs {kEvent, kInput};
    BusList eventOutputs {kEvent, kOutput};
};

} // namespace Halvorn::Vst
