#include "base/vst/component.h"

#include <cstring>

namespace Halvorn::Vst {

Component::Component() = default;

Component::~Component() = default;

tresult Component::queryInterface(const TUID iid, void** obj)
{
    if (answerInterface<IComponent>(iid, this, obj))
        return S_OK;
    return ComponentBase::queryInterface(iid, obj);
}

tresult Component::terminate()
{
    audioInputs.removeAll();
    audioOutputs.removeAll();
    eventInputs.removeAll();
    eventOutputs.removeAll();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID classId)
{
    if (!controllerClass.isValid())
        return S_FALSE;
    std::memcpy(classId, controllerClass.toTUID(), sizeof(TUID));
    return S_OK;
}

tresult Component::setIoMode(IoMode)
{
    return E_NOTIMPL;
}

BusList* Component::getBusList(MediaType type, BusDirection direction)
{
    if (type == kAudio)
        return direction == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent)
        return direction == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 Component::getBusCount(MediaType type, BusDirection direction)
{
    BusList* list = getBusList(type, direction);
    return list ? list->size() : 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, direction);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return E_INVALIDARG;
    info.mediaType = type;
    info.direction = direction;
    return bus->getInfo(info) ? S_OK : S_FALSE;
}

tresult Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return E_NOTIMPL;
}

tresult Component::activateBus(MediaType type, BusDirection direction, int32 index, TBool state)
{
    BusList* list = getBusList(type, direction);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return E_INVALIDARG;
    bus->setActive(state != 0);
    return S_OK;
}

tresult Component::setActive(TBool)
{
    return S_OK;
}

tresult Component::setState(IBStream*)
{
    return E_NOTIMPL;
}

tresult Component::getState(IBStream*)
{
    return E_NOTIMPL;
}

AudioBus* Component::addAudioInput(SpeakerArrangement arrangement)
{
    auto* bus = new AudioBus(u"Audio inputs", kMain, kDefaultActive, arrangement);
    audioInputs.append(bus);
    return bus;
}

AudioBus* Component::addAudioOutput(SpeakerArrangement arrangement)
{
    auto* bus = new AudioBus(u"Audio outputs", kMain, kDefaultActive, arrangement);
    audioOutputs.append(bus);
    return bus;
}

} // namespace Halvorn::Vst
