#include "tests/base/vst/test_gain_plugin.h"

#include "base/b_stream.h"
#include "base/class_factory.h"
#include "base/vst/audio_effect.h"
#include "base/vst/edit_controller.h"

#include <cstring>

using namespace Halvorn;
using namespace Halvorn::Vst;

namespace TestGainPlugin {

namespace {

constexpr SpeakerArrangement kStereo = 0x3;

bool readValue(IBStream* state, double& value)
{
    int32 read = 0;
    return state && state->read(&value, sizeof value, &read) == S_OK && read == int32(sizeof value);
}

bool writeValue(IBStream* state, double value)
{
    int32 written = 0;
    return state && state->write(&value, sizeof value, &written) == S_OK && written == int32(sizeof value);
}

class GainProcessor final : public AudioEffect
{
public:
    GainProcessor() { setControllerClass(kControllerClass); }

    tresult initialize(FUnknown* context) override
    {
        const tresult result = AudioEffect::initialize(context);
        if (result != S_OK)
            return result;
        addAudioInput(kStereo);
        addAudioOutput(kStereo);
        return S_OK;
    }

    tresult setProcessing(TBool) override { return S_OK; }

    // real-time: no locks, no allocation
    tresult process(ProcessData& data) override
    {
        if (data.symbolicSampleSize != kSample32 || data.numSamples < 0)
            return S_FALSE;
        if (data.numOutputs < 1 || !data.outputs)
            return S_OK;
        const double gain = gainOf(normalized);
        AudioBusBuffers& out = data.outputs[0];
        const AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
        for (int32 c = 0; c < out.numChannels; ++c) {
            const Sample32* source = in && c < in->numChannels ? in->channelBuffers32[c] : nullptr;
            Sample32* target = out.channelBuffers32[c];
            for (int32 i = 0; i < data.numSamples; ++i)
                target[i] = source ? Sample32(source[i] * gain) : 0.0f;
        }
        out.silenceFlags = 0;
        return S_OK;
    }

    tresult setState(IBStream* state) override { return readValue(state, normalized) ? S_OK : S_FALSE; }
    tresult getState(IBStream* state) override { return writeValue(state, normalized) ? S_OK : S_FALSE; }

    static FUnknown* create() { return static_cast<IAudioProcessor*>(new GainProcessor); }

private:
    double normalized = 0.5;
};

class GainController final : public EditController
{
public:
    tresult initialize(FUnknown* context) override
    {
        const tresult result = EditController::initialize(context);
        if (result != S_OK)
            return result;
        auto* gain = new Parameter;
        ParameterInfo& info = gain->getInfo();
        info.id = kGainId;
        std::memcpy(info.title, u"Gain", sizeof u"Gain");
        info.defaultNormalizedValue = 0.5;
        gain->setNormalized(0.5);
        parameters.addParameter(gain);
        return S_OK;
    }

    // The processor's state carries the parameter value.
    tresult setComponentState(IBStream* state) override
    {
        double value = 0;
        if (!readValue(state, value))
            return S_FALSE;
        return setParamNormalized(kGainId, value);
    }

    static FUnknown* create() { return static_cast<IEditController*>(new GainController); }
};

ClassRegistration processorRegistration(nullptr, &GainProcessor::create, kProcessorClass);
ClassRegistration controllerRegistration(nullptr, &GainController::create, kControllerClass);

} // namespace

} // namespace TestGainPlugin
