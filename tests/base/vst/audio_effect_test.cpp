#include "base/vst/audio_effect.h"

#include "tests/base/vst/host_fakes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvorn;
using namespace Halvorn::Vst;
using namespace HostFakes;

namespace {

// An effect that keeps the texts it receives.
class TextEffect final : public AudioEffect
{
public:
    tresult receiveText(const char8* text) override
    {
        received.push_back(text);
        return S_OK;
    }
    std::vector<std::string> received;
};

class AudioEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        effect = new TextEffect;
        effect->addAudioInput(3);
        effect->addAudioOutput(3);
    }
    void TearDown() override { EXPECT_EQ(effect->release(), 0u); }

    TextEffect* effect = nullptr;
};

std::u16string busName(const BusInfo& info)
{
    return std::u16string(info.name);
}

} // namespace

TEST_F(AudioEffectTest, InitializeKeepsTheFirstContext)
{
    auto* first = new HostApplication;
    auto* second = new HostApplication;
    EXPECT_EQ(effect->initialize(first), S_OK);
    EXPECT_EQ(references(first), 2u);
    EXPECT_EQ(effect->initialize(second), S_FALSE);
    EXPECT_EQ(effect->getHostContext(), first);
    EXPECT_EQ(references(second), 1u);
    EXPECT_EQ(effect->terminate(), S_OK);
    EXPECT_EQ(references(first), 1u);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0) << "terminate removes the busses";
    EXPECT_EQ(effect->initialize(second), S_OK) << "and leaves the part re-initialisable";
    effect->terminate();
    first->release();
    second->release();
}

TEST_F(AudioEffectTest, ConnectionToThePeer)
{
    auto* peer = new TextEffect;
    IConnectionPoint* peerPoint = peer;
    IConnectionPoint* ownPoint = effect;
    EXPECT_EQ(effect->connect(nullptr), E_INVALIDARG);
    EXPECT_EQ(effect->connect(peerPoint), S_OK);
    EXPECT_EQ(references(peer), 2u);
    EXPECT_EQ(effect->connect(peerPoint), S_FALSE);
    auto* stranger = new TextEffect;
    EXPECT_EQ(effect->disconnect(stranger), S_FALSE);
    EXPECT_EQ(effect->disconnect(peerPoint), S_OK);
    EXPECT_EQ(references(peer), 1u);
    EXPECT_EQ(effect->disconnect(peerPoint), S_FALSE);

    // terminate disconnects both sides.
    effect->connect(peerPoint);
    peer->connect(ownPoint);
    effect->terminate();
    EXPECT_EQ(effect->getPeer(), nullptr);
    EXPECT_EQ(peer->getPeer(), nullptr);
    EXPECT_EQ(references(peer), 1u);
    stranger->release();
    EXPECT_EQ(peer->release(), 0u);
}

TEST_F(AudioEffectTest, TextMessagesReachReceiveText)
{
    auto* peer = new TextEffect;
    auto* host = new HostApplication;
    EXPECT_EQ(effect->allocateMessage(), nullptr) << "no host context";
    effect->initialize(host);
    IMessage* message = effect->allocateMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(effect->sendMessage(message), S_FALSE) << "no peer";
    effect->connect(peer);

    message->setMessageID("TextMessage");
    message->getAttributes()->setString("Text", u"caf\u00e9");
    EXPECT_EQ(effect->sendMessage(message), S_OK);
    ASSERT_EQ(peer->received.size(), 1u);
    EXPECT_EQ(peer->received[0], "caf\xC3\xA9");

    // A text that fills the whole buffer is cut to stay terminated.
    message->getAttributes()->setString("Text", std::u16string(400, u'x').c_str());
    EXPECT_EQ(peer->notify(message), S_OK);
    EXPECT_EQ(peer->received.back(), std::string(255, 'x'));

    static_cast<AttributeList*>(message->getAttributes())->failReads = true;
    EXPECT_EQ(peer->notify(message), S_FALSE);
    message->setMessageID("OtherMessage");
    EXPECT_EQ(peer->notify(message), S_FALSE);
    EXPECT_EQ(peer->notify(nullptr), E_INVALIDARG);
    EXPECT_EQ(peer->received.size(), 2u);

    message->release();
    effect->terminate();
    host->release();
    peer->release();
}

TEST_F(AudioEffectTest, ContextWithoutHostApplicationGivesNoMessage)
{
    auto* context = new PlainContext;
    effect->initialize(context);
    EXPECT_EQ(effect->allocateMessage(), nullptr);
    effect->terminate();
    context->release();
}

TEST_F(AudioEffectTest, BusInfoOfAStereoOutput)
{
    BusInfo info;
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), S_OK);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(busName(info), u"Audio outputs");
    EXPECT_EQ(info.name[127], 0);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, uint32(kDefaultActive));
    ASSERT_EQ(effect->getBusInfo(kAudio, 5, 0, info), S_OK) << "any non-zero direction is output";
    EXPECT_EQ(busName(info), u"Audio outputs");
}

TEST_F(AudioEffectTest, BusAddressingErrors)
{
    struct Case
    {
        MediaType type;
        BusDirection direction;
        int32 index;
        tresult result;
    };
    const Case cases[] = {
        {kAudio, kInput, 0, S_OK}, {kAudio, kInput, 1, E_INVALIDARG}, {kAudio, kInput, -1, E_INVALIDARG},
        {kEvent, kInput, 0, E_INVALIDARG}, {2, kInput, 0, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        BusInfo info {};
        EXPECT_EQ(effect->getBusInfo(c.type, c.direction, c.index, info), c.result) << c.type << c.index;
        EXPECT_EQ(effect->activateBus(c.type, c.direction, c.index, 1), c.result) << c.type << c.index;
    }
    EXPECT_EQ(effect->getBusCount(2, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_TRUE(effect->getBusList(kAudio, kInput)->at(0)->isActive());
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 0, 0), S_OK);
    EXPECT_FALSE(effect->getBusList(kAudio, kInput)->at(0)->isActive());
}

TEST_F(AudioEffectTest, BusArrangements)
{
    SpeakerArrangement two[] = {0x3F, 0x3};
    EXPECT_EQ(effect->setBusArrangements(two, 2, two, 1), S_FALSE);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arrangement), S_OK);
    EXPECT_EQ(arrangement, 3u) << "a refused set changes nothing";
    EXPECT_EQ(effect->setBusArrangements(two, -1, two, 1), E_INVALIDARG);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, two, 1), E_INVALIDARG);

    SpeakerArrangement surround = 0x3F;
    SpeakerArrangement mono = 0x1;
    EXPECT_EQ(effect->setBusArrangements(&surround, 1, &mono, 1), S_OK);
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arrangement), S_OK);
    EXPECT_EQ(arrangement, 0x3Fu);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arrangement), S_OK);
    EXPECT_EQ(arrangement, 0x1u);
    BusInfo info {};
    effect->getBusInfo(kAudio, kInput, 0, info);
    EXPECT_EQ(info.channelCount, 6);

    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arrangement), E_INVALIDARG);
    EXPECT_EQ(effect->getBusArrangement(kOutput, -1, arrangement), E_INVALIDARG);
    effect->getBusList(kAudio, kOutput)->append(new Bus(u"plain", kAux, 0));
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arrangement), S_FALSE) << "not an audio bus";
}

TEST_F(AudioEffectTest, ProcessingSetup)
{
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.0);
    EXPECT_EQ(effect->canProcessSampleSize(kSample32), S_OK);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), S_FALSE);

    ProcessSetup wide {kOffline, kSample64, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(wide), S_FALSE);
    EXPECT_EQ(effect->getProcessSetup().processMode, kOffline);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.0);
    EXPECT_EQ(effect->getProcessSetup().symbolicSampleSize, kSample32);

    ProcessSetup narrow {kRealtime, kSample32, 256, 48000.0};
    EXPECT_EQ(effect->setupProcessing(narrow), S_OK);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 48000.0);

    ProcessData data {};
    EXPECT_EQ(effect->process(data), E_NOTIMPL);
    EXPECT_EQ(effect->setProcessing(1), E_NOTIMPL);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), 0u);
    EXPECT_EQ(effect->getProcessContextRequirements(), 0u);
}

TEST_F(AudioEffectTest, FixedAnswersAndControllerClass)
{
    RoutingInfo in {}, out {};
    EXPECT_EQ(effect->setIoMode(0), E_NOTIMPL);
    EXPECT_EQ(effect->getRoutingInfo(in, out), E_NOTIMPL);
    EXPECT_EQ(effect->setState(nullptr), E_NOTIMPL);
    EXPECT_EQ(effect->getState(nullptr), E_NOTIMPL);
    EXPECT_EQ(effect->setActive(1), S_OK);

    TUID classId = {};
    EXPECT_EQ(effect->getControllerClassId(classId), S_FALSE);
    const FUID controller {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    effect->setControllerClass(controller);
    EXPECT_EQ(effect->getControllerClassId(classId), S_OK);
    EXPECT_TRUE(uidEquals(classId, controller));
}

TEST_F(AudioEffectTest, AnswersItsInterfacesAndClassNames)
{
    const FUID answered[] = {FUnknown::iid, IPluginBase::iid, IConnectionPoint::iid, IComponent::iid,
                             IAudioProcessor::iid, IProcessContextRequirements::iid, FObject::iid};
    for (const FUID& iid : answered) {
        void* object = nullptr;
        ASSERT_EQ(effect->queryInterface(iid.toTUID(), &object), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(references(effect), 2u);
        effect->release();
    }
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(effect->queryInterface(IEditController::iid.toTUID(), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    void* processor = nullptr;
    effect->queryInterface(IAudioProcessor::iid.toTUID(), &processor);
    EXPECT_EQ(processor, static_cast<IAudioProcessor*>(effect));
    static_cast<IAudioProcessor*>(processor)->release();

    EXPECT_STREQ(effect->className(), "AudioEffect");
    for (const char* name : {"AudioEffect", "Component", "ComponentBase", "FObject"})
        EXPECT_TRUE(effect->isTypeOf(name, true)) << name;
    EXPECT_FALSE(effect->isTypeOf("Component", false));

    Bus* bus = effect->getBusList(kAudio, kInput)->at(0);
    EXPECT_TRUE(bus->isTypeOf("Vst::Bus", true));
    EXPECT_TRUE(bus->isTypeOf("FObject", true));
    EXPECT_FALSE(bus->isTypeOf("Vst::Bus", false));
    EXPECT_STREQ(effect->getBusList(kAudio, kInput)->className(), "Vst::BusList");
}

TEST(SpeakerIndexTest, IndexAmongTheArrangement)
{
    struct Case
    {
        SpeakerArrangement arrangement;
        Speaker speaker;
        tresult result;
        int32 index;
    };
    const SpeakerArrangement bits015 = (1u << 0) | (1u << 1) | (1u << 5);
    const Case cases[] = {
        {bits015, 1u << 5, S_OK, 2},
        {bits015, 1u << 0, S_OK, 0},
        {bits015, 1u << 3, S_FALSE, -1},
        {bits015, 0, S_FALSE, -1},
        {~SpeakerArrangement(0), SpeakerArrangement(1) << 63, S_OK, 63},
    };
    for (const Case& c : cases) {
        int32 index = 99;
        EXPECT_EQ(getSpeakerIndex(c.arrangement, c.speaker, index), c.result) << c.speaker;
        EXPECT_EQ(index, c.index) << c.speaker;
    }
}
