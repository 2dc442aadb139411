#include "base/vst/audio_effect.h"

#include <bit>

namespace Halvorn::Vst {

AudioEffect::AudioEffect() = default;

tresult AudioEffect::queryInterface(const TUID iid, void** obj)
{
    if (answerInterface<IAudioProcessor>(iid, this, obj)
        || answerInterface<IProcessContextRequirements>(iid, this, obj))
        return S_OK;
    return Component::queryInterface(iid, obj);
}

tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return E_INVALIDARG;
    if (numIns > audioInputs.size() || numOuts > audioOutputs.size())
        return S_FALSE;
    for (int32 i = 0; i < numIns; ++i) {
        if (auto* bus = dynamic_cast<AudioBus*>(audioInputs.at(i)))
            bus->setArrangement(inputs[i]);
    }
    for (int32 i = 0; i < numOuts; ++i) {
        if (auto* bus = dynamic_cast<AudioBus*>(audioOutputs.at(i)))
            bus->setArrangement(outputs[i]);
    }
    return S_OK;
}

tresult AudioEffect::getBusArrangement(BusDirection direction, int32 index, SpeakerArrangement& arrangement)
{
    Bus* bus = (direction == kInput ? audioInputs : audioOutputs).at(index);
    if (!bus)
        return E_INVALIDARG;
    if (!bus->isTypeOf("Vst::AudioBus", true))
        return S_FALSE;
    arrangement = static_cast<AudioBus*>(bus)->getArrangement();
    return S_OK;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? S_OK : S_FALSE;
}

tresult AudioEffect::setupProcessing(ProcessSetup& setup)
{
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    if (canProcessSampleSize(setup.symbolicSampleSize) != S_OK)
        return S_FALSE;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return S_OK;
}

tresult AudioEffect::setProcessing(TBool)
{
    return E_NOTIMPL;
}

tresult AudioEffect::process(ProcessData&)
{
    return E_NOTIMPL;
}

tresult getSpeakerIndex(SpeakerArrangement arrangement, Speaker speaker, int32& index)
{
    if (speaker == 0 || (arrangement & speaker) != speaker) {
        index = -1;
        return S_FALSE;
    }
    const Speaker lowest = speaker & (~speaker + 1);
    index = std::popcount(arrangement & (lowest - 1));
    return S_OK;
}

} // namespace Halvorn::Vst
