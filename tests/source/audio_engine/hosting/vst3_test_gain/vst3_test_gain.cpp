// A VST 3 effect for the hosted plug-in element's tests, built as a module
// from the component base library: a gain with an optional delay, both kept
// in its component state. Inside the test program itself the file is empty.
#ifdef KZ_VST3_TEST_GAIN

#include "base/b_stream.h"
#include "base/vst/audio_effect.h"
#include "base/vst/plugin_factory.h"
#include "tests/source/audio_engine/hosting/vst3_test_gain/vst3_test_gain_ids.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Vst;

namespace {

constexpr SpeakerArrangement kStereo = 0x3;

class TestGain final : public AudioEffect
{
public:
    tresult initialize(FUnknown* context) override
    {
        const tresult result = AudioEffect::initialize(context);
        if (result != S_OK)
            return result;
        addAudioInput(kStereo);
        addAudioOutput(kStereo);
        return S_OK;
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override
    {
        // One bus each way with the same speakers.
        if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0] || inputs[0] == 0)
            return S_FALSE;
        return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    }

    tresult setProcessing(TBool state) override
    {
        processing = state != 0;
        return S_OK;
    }

    uint32 getLatencySamples() override { return uint32(latency); }
    uint32 getTailSamples() override { return uint32(tail); }

    tresult process(ProcessData& data) override
    {
        if (data.numInputs < 1 || data.numOutputs < 1 || !data.inputs || !data.outputs)
            return S_FALSE;
        const AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        const int32 channels = std::min(in.numChannels, out.numChannels);
        if (int32(history.size()) < channels)
            history.resize(std::size_t(channels), std::vector<float>(std::size_t(latency), 0.0f));
        for (int32 c = 0; c < channels; ++c) {
            const float* source = in.channelBuffers32[c];
            float* target = out.channelBuffers32[c];
            std::vector<float>& delay = history[std::size_t(c)];
            for (int32 i = 0; i < data.numSamples; ++i) {
                float value = source[i];
                if (latency > 0) {
                    const float delayed = delay[std::size_t(position[c] % latency)];
                    delay[std::size_t(position[c] % latency)] = value;
                    ++position[c];
                    value = delayed;
                }
                target[i] = float(double(value) * gain);
            }
        }
        return S_OK;
    }

    tresult setState(IBStream* state) override
    {
        double newGain = 0.0;
        int32 newLatency = 0;
        int32 newTail = 0;
        int32 read = 0;
        if (!state || state->read(&newGain, sizeof newGain, &read) != S_OK || read != sizeof newGain)
            return S_FALSE;
        if (state->read(&newLatency, sizeof newLatency, &read) != S_OK || read != sizeof newLatency)
            return S_FALSE;
        if (state->read(&newTail, sizeof newTail, &read) != S_OK || read != sizeof newTail)
            return S_FALSE;
        if (newLatency < 0 || newLatency > 100000 || newTail < 0)
            return S_FALSE;
        gain = newGain;
        latency = newLatency;
        tail = newTail;
        history.clear();
        std::fill(std::begin(position), std::end(position), 0);
        return S_OK;
    }

    tresult getState(IBStream* state) override
    {
        if (!state)
            return S_FALSE;
        int32 written = 0;
        state->write(&gain, sizeof gain, &written);
        state->write(&latency, sizeof latency, &written);
        state->write(&tail, sizeof tail, &written);
        return S_OK;
    }

private:
    double gain = 0.5;
    int32 latency = 0;
    int32 tail = 0;
    bool processing = false;
    std::vector<std::vector<float>> history;
    int64 position[8] = {};
};

class Factory final : public IPluginFactory
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return E_INVALIDARG;
        if (uidEquals(iid, IPluginFactory::iid) || uidEquals(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<IPluginFactory*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return uint32(++count); }
    uint32 release() override { return uint32(--count); }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        std::strncpy(info->vendor, "Korvane Tests", sizeof info->vendor - 1);
        return S_OK;
    }
    int32 countClasses() override { return 1; }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        if (index != 0 || !info)
            return E_INVALIDARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, TestGainIds::kProcessor.toTUID(), 16);
        info->cardinality = PClassInfo::kManyInstances;
        std::strncpy(info->category, "Audio Module Class", sizeof info->category - 1);
        std::strncpy(info->name, "Test Gain", sizeof info->name - 1);
        return S_OK;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        if (!obj)
            return E_INVALIDARG;
        *obj = nullptr;
        if (!cid || std::memcmp(cid, TestGainIds::kProcessor.toTUID(), 16) != 0)
            return E_NOINTERFACE;
        auto* effect = new TestGain;
        const tresult result = effect->queryInterface(iid, obj);
        effect->release();
        return result;
    }

private:
    std::atomic<int32> count {1};
};

Factory gFactory;

} // namespace

extern "C" {

__attribute__((visibility("default"))) FUnknown* GetPluginFactory()
{
    gFactory.addRef();
    return &gFactory;
}

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

} // extern "C"

#endif
