#include "tests/base/vst/test_gain_plugin.h"

#include "base/class_factory.h"
#include "base/iptr.h"
#include "base/vst/plugin_interfaces.h"
#include "base/vst/preset_file.h"

#include "tests/support/memory_stream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Halvorn;
using namespace Halvorn::Vst;

namespace {

template <class I>
IPtr<I> query(FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(I::iid.toTUID(), &answer) != S_OK)
        return {};
    return owned(static_cast<I*>(answer));
}

IPtr<FUnknown> create(const FUID& classId)
{
    ClassFactory* registry = ClassFactory::instance(false);
    return owned(registry ? registry->createInstance(classId) : nullptr);
}

// One block of stereo 32-bit audio through the processor.
std::vector<float> processBlock(IAudioProcessor* processor, const std::vector<float>& left,
                                const std::vector<float>& right)
{
    const int32 n = int32(left.size());
    std::vector<float> inL = left, inR = right, outL(size_t(n), -1.0f), outR(size_t(n), -1.0f);
    Sample32* inputs[] = {inL.data(), inR.data()};
    Sample32* outputs[] = {outL.data(), outR.data()};
    AudioBusBuffers in {};
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    ProcessData data {};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = n;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    EXPECT_EQ(processor->process(data), S_OK);
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

} // namespace

TEST(TestGainPluginTest, CreatedThroughTheRegistryAndProcessesABlock)
{
    IPtr<FUnknown> object = create(TestGainPlugin::kProcessorClass);
    ASSERT_TRUE(object);
    IPtr<IComponent> component = query<IComponent>(object.get());
    IPtr<IAudioProcessor> processor = query<IAudioProcessor>(object.get());
    ASSERT_TRUE(component);
    ASSERT_TRUE(processor);
    ASSERT_EQ(component->initialize(nullptr), S_OK);

    // The controller named by the component is made the same way.
    TUID controllerId = {};
    ASSERT_EQ(component->getControllerClassId(controllerId), S_OK);
    IPtr<FUnknown> controllerObject = create(FUID::fromTUID(controllerId));
    IPtr<IEditController> controller = query<IEditController>(controllerObject.get());
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->initialize(nullptr), S_OK);
    ASSERT_EQ(controller->getParameterCount(), 1);
    ParameterInfo info {};
    ASSERT_EQ(controller->getParameterInfo(0, info), S_OK);
    EXPECT_EQ(info.id, TestGainPlugin::kGainId);
    EXPECT_EQ(std::u16string(info.title), u"Gain");

    // The host's order: arrangements, set-up, activation, processing.
    SpeakerArrangement stereo = 0x3;
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), S_OK);
    ProcessSetup setup {kRealtime, kSample32, 64, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), S_OK);
    EXPECT_EQ(component->activateBus(kAudio, kInput, 0, 1), S_OK);
    EXPECT_EQ(component->activateBus(kAudio, kOutput, 0, 1), S_OK);
    ASSERT_EQ(component->setActive(1), S_OK);
    ASSERT_EQ(processor->setProcessing(1), S_OK);

    const std::vector<float> unity = processBlock(processor.get(), {0.5f, -0.25f, 1.0f}, {0.0f, 0.125f, -1.0f});
    EXPECT_EQ(unity, (std::vector<float> {0.5f, -0.25f, 1.0f, 0.0f, 0.125f, -1.0f}));

    // A new state: the processor doubles, the controller follows the component state.
    auto* state = new MemoryStream;
    const double loud = 1.0;
    int32 written = 0;
    state->write(&loud, sizeof loud, &written);
    state->position = 0;
    ASSERT_EQ(component->setState(state), S_OK);
    state->position = 0;
    ASSERT_EQ(controller->setComponentState(state), S_OK);
    state->release();
    EXPECT_EQ(controller->getParamNormalized(TestGainPlugin::kGainId), 1.0);
    const std::vector<float> doubled = processBlock(processor.get(), {0.25f}, {-0.5f});
    EXPECT_EQ(doubled, (std::vector<float> {0.5f, -1.0f}));

    processor->setProcessing(0);
    component->setActive(0);
    EXPECT_EQ(controller->terminate(), S_OK);
    EXPECT_EQ(component->terminate(), S_OK);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
}

TEST(TestGainPluginTest, StateTravelsThroughAPresetFile)
{
    IPtr<FUnknown> object = create(TestGainPlugin::kProcessorClass);
    IPtr<IComponent> component = query<IComponent>(object.get());
    ASSERT_TRUE(component);
    component->initialize(nullptr);

    auto* file = new MemoryStream;
    {
        auto* state = new MemoryStream;
        const double quiet = 0.125;
        int32 written = 0;
        state->write(&quiet, sizeof quiet, &written);
        state->position = 0;
        component->setState(state);
        state->release();

        auto* saved = new MemoryStream;
        ASSERT_EQ(component->getState(saved), S_OK);
        PresetFile preset(file);
        preset.setClassID(TestGainPlugin::kProcessorClass);
        ASSERT_TRUE(preset.writeHeader());
        ASSERT_TRUE(preset.writeChunk(saved->bytes.data(), int32(saved->bytes.size()), kComponentState));
        ASSERT_TRUE(preset.writeChunkList());
        saved->release();
    }

    IPtr<FUnknown> other = create(TestGainPlugin::kProcessorClass);
    IPtr<IComponent> restored = query<IComponent>(other.get());
    restored->initialize(nullptr);
    {
        PresetFile preset(file);
        ASSERT_TRUE(preset.readChunkList());
        EXPECT_EQ(preset.getClassID(), TestGainPlugin::kProcessorClass);
        const PresetFile::Entry* entry = preset.getEntry(kComponentState);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(preset.seekTo(entry->offset));
        ASSERT_EQ(restored->setState(file), S_OK);
    }
    file->release();

    auto* check = new MemoryStream;
    restored->getState(check);
    double value = 0;
    std::memcpy(&value, check->bytes.data(), sizeof value);
    EXPECT_EQ(value, 0.125);
    check->release();
    component->terminate();
    restored->terminate();
}

TEST(TestGainPluginTest, UnknownClassIdCreatesNothing)
{
    EXPECT_FALSE(create(FUID(1, 2, 3, 4)));
}
