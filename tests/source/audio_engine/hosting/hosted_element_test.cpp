// The hosted plug-in element: insertion with bus arrangements and channel
// checks, processing by replacing and by accumulation, latency hiding,
// tails, bypass monitoring, channel modes and state transfer, against the
// VST 2 form effect of the tests; and the VST 3 test gain, a module built
// from the component base library, processing inside a queue.

#include "tests/source/audio_engine/hosting/test_hosting.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/render_test_support.h"

#include "audio_types/layout_registry.h"
#include "source/audio_engine/ae_plugin_reference.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/system_plugins/spi_vst_wrapper.h"
#include "source/audio_engine/system_plugins/vst_opcode_pack.h"
#include "tests/support/pump_until.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// Runs a creator-driven rendering queue of the germs until it has removed
// itself at the end of its material.
testing::AssertionResult RenderedToTheEnd(const QList<TPluginNodeGerm>& germs)
{
    auto* thread = new TAudioQueueThread(TAudioQueueContext(kCreatorQueue), "Rendering Audio Queue");
    QPointer<TAudioQueueThread> guard(thread);
    if (!thread->setupPluginsAndLaunchThread(germs, 3))
        return testing::AssertionFailure() << "the queue did not launch";
    TAudioQueueContext context(kCreatorQueue);
    const int32_t status = thread->executeAction(EQueueAction::StartMediaStreaming, &context);
    const bool ended = PumpUntil([&] { return guard.isNull(); }, 10s);
    if (status != kQueueMediaStreaming)
        return testing::AssertionFailure() << "the queue started with status " << status;
    if (!ended)
        return testing::AssertionFailure() << "the queue did not end within 10 s";
    return testing::AssertionSuccess();
}

double Input(int64_t frame, int32_t channel)
{
    return 0.4 * std::sin(double(frame) * 0.03 * double(channel + 1)) + 0.1 * double(channel);
}

void FillWithInput(TAudioQueueBlock& block, int32_t channels, int64_t first, int32_t frames)
{
    (void)block.setFrames(frames);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
            block.inputChannels[c][i] = Input(first + i, c);
}

class HostedElement : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    // The element over a new VST 2 form effect, inserted for the channels.
    TVstAudioQueueElement& make(int32_t channels, int32_t* result = nullptr, int32_t channelHint = -1,
                                int32_t optionD = 0)
    {
        element = std::make_unique<TVstAudioQueueElement>(HostedDescriptor("vst2.gain"), QStringLiteral("Gain"),
                                                          nullptr, &queue, nullptr, optionD, channelHint, 11);
        int32_t rate = 48000;
        int32_t count = channels;
        // Seven channels have no registered layout: speakers of their own.
        TSpeakerMap::Ptr map = channels == 7
            ? TSpeakerMap::fromRange({kSpeakerLeft, kSpeakerRight, kSpeakerCenter, kSpeakerLfe, kSpeakerLeftSurround,
                                      kSpeakerRightSurround, kSpeakerBackSurround})
            : GetSpeakerMap(DefaultLayoutForChannelCount(channels, false));
        const int32_t code = element->ap_insertInQueue(rate, count, map).code;
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0);
        return *element;
    }
    TFakeVst2Effect& effect() { return *hosting.lastEffect; }

    // Runs blocks of n frames of Input through the element; the frames that
    // came out, per channel, and those the finalisation pushed on.
    std::vector<std::vector<double>> run(TVstAudioQueueElement& e, int32_t blocks, int32_t n, int32_t channels)
    {
        std::vector<std::vector<double>> out(std::size_t(e.outputChannels()));
        TAudioQueueBlock block(48000, n, std::max(channels, e.outputChannels()), EBlockBufferMode::InPlace);
        for (int32_t b = 0; b < blocks; ++b) {
            FillWithInput(block, channels, int64_t(b) * n, n);
            const int32_t produced = e.ap_process(block).code;
            for (int32_t c = 0; c < e.outputChannels(); ++c)
                for (int32_t i = 0; i < produced; ++i)
                    out[std::size_t(c)].push_back(block.inputChannels[c][i]);
        }
        return out;
    }

    TTestPluginHosting hosting;
    TPushRecordingQueue queue{kCreatorQueue};
    std::unique_ptr<TVstAudioQueueElement> element;
};

TEST_F(HostedElement, InsertionArrangesTheBusesAndChecksTheChannels)
{
    struct TCase
    {
        const char* what;
        bool accepts;
        int32_t pluginInputs;
        int32_t flags;
        int32_t offered;
        int32_t result;
        int32_t queueOutputs;
        bool downmix;
    };
    const int32_t defaultFlags = kVst2CanDoubleReplace;
    const TCase cases[] = {
        {"accepted", true, 2, defaultFlags, 2, 0, 2, false},
        {"refused, still plays", false, 2, defaultFlags, 2, 0, 2, false},
        {"mono plug-in fed stereo", false, 1, defaultFlags, 2, 0, 2, true},
        {"four inputs fed stereo", false, 4, defaultFlags, 2, 1006, 2, false},
        {"mono plug-in fed mono", true, 1, defaultFlags | kVst2CanMono, 1, 0, 1, false},
        {"seven outputs", true, 7, defaultFlags, 7, 0, 6, false},
    };
    for (const TCase& c : cases) {
        hosting.makeEffect = [&c] {
            auto effect = std::make_shared<TFakeVst2Effect>();
            effect->acceptsArrangement = c.accepts;
            effect->inputs = c.pluginInputs;
            effect->effectFlags = c.flags;
            return effect;
        };
        int32_t result = -1;
        TVstAudioQueueElement& e = make(c.offered, &result);
        EXPECT_EQ(result, c.result) << c.what;
        if (result != 0)
            continue;
        EXPECT_EQ(e.outputChannels(), c.queueOutputs) << c.what;
        EXPECT_EQ(e.downmix(), c.downmix) << c.what;
        EXPECT_EQ(e.pack()->monoFromStereo(), c.downmix ? 1 : 0) << c.what;
        EXPECT_EQ(effect().opcodeCount(kVst2SetSampleRate), 1) << c.what;
        EXPECT_EQ(effect().calls.back().option, 48000.0f) << c.what;
        if (c.accepts) {
            EXPECT_EQ(effect().numOutputs(), e.pluginOutputs()) << c.what;
        }
    }
}

TEST_F(HostedElement, APluginThatDoesNotOpenOrWhosePackFailsRefusesConstruction)
{
    struct TCase
    {
        const char* key;
        bool throwsPreset;
    };
    for (const TCase& c : {TCase{"unknown.plugin", false}, TCase{"vst2.gain", true}}) {
        hosting.defaultPresetThrows = c.throwsPreset;
        TTaskScope creating(EngineScopeKey<kCreatingPluginWithDefaultPreset_tag>());
        try {
            TVstAudioQueueElement e(HostedDescriptor(c.key), QStringLiteral("x"), nullptr, &queue, nullptr, 0, -1, 1);
            ADD_FAILURE() << c.key << ": constructed";
        } catch (const TAudioEngineError& error) {
            EXPECT_EQ(error.code, 1010) << c.key;
        }
    }
    // Element creation answers no element and reports instead.
    TElementConstruction construction;
    construction.owner = &queue;
    EXPECT_EQ(CreateQueueElement(HostedDescriptor("unknown.plugin"), construction), nullptr);
}

TEST_F(HostedElement, ReplacingPluginsProcessInDoubleOrSinglePrecision)
{
    for (const int32_t flags : {int32_t(kVst2CanDoubleReplace), int32_t(kVst2CanReplace)}) {
        hosting.makeEffect = [flags] {
            auto effect = std::make_shared<TFakeVst2Effect>();
            effect->effectFlags = flags;
            return effect;
        };
        TVstAudioQueueElement& e = make(2);
        ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
        const auto out = run(e, 3, 1000, 2);
        ASSERT_EQ(out[1].size(), 3000u);
        for (std::size_t i = 0; i < out[1].size(); ++i) {
            const double expected = Input(int64_t(i), 1) * 0.5;
            if (flags == kVst2CanDoubleReplace)
                ASSERT_EQ(out[1][i], expected) << i;
            else
                ASSERT_NEAR(out[1][i], expected, 1e-7) << i;
        }
        EXPECT_EQ(effect().doubleCalls > 0, flags == kVst2CanDoubleReplace);
        EXPECT_EQ(effect().replacingCalls > 0, flags == kVst2CanReplace);
        EXPECT_EQ(effect().opcodeCount(kVst2SetBlockSize), 1);
        EXPECT_EQ(effect().opcodeCount(kVst2MainsChanged), 1);
        EXPECT_EQ(hosting.lastVst2->registered, &e);
    }
}

TEST_F(HostedElement, AnAccumulatingPluginsOutputIsThePluginsOutputAlone)
{
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->effectFlags = 0; // neither replacing form
        return effect;
    };
    TVstAudioQueueElement& e = make(2);
    EXPECT_FALSE(e.replacing());
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    const auto out = run(e, 2, 512, 2);
    EXPECT_GT(effect().accumulatingCalls, 0);
    for (std::size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR(out[0][i], Input(int64_t(i), 0) * 0.5, 1e-7) << "not (dry + wet) / 2 at " << i;
}

TEST_F(HostedElement, TheLatencyIsHiddenAndTheFinalisationEmitsTheHeldBackEnd)
{
    constexpr int32_t delay = 700;
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->delay = delay;
        return effect;
    };
    TVstAudioQueueElement& e = make(2);
    EXPECT_EQ(e.ap_getLatency(), delay);
    queue.context.blockSize = 256;
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    EXPECT_TRUE(e.hasLatency());
    TAudioQueueBlock block(48000, 300, 2, EBlockBufferMode::InPlace);
    FillWithInput(block, 2, 0, 300);
    EXPECT_EQ(e.ap_process(block).code, 0) << "a pass shorter than the skip produces nothing";
    std::vector<double> out;
    int64_t fed = 300;
    for (int32_t b = 1; b < 10; ++b) {
        FillWithInput(block, 2, fed, 300);
        fed += 300;
        const int32_t n = e.ap_process(block).code;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(block.inputChannels[0][i]);
    }
    EXPECT_EQ(e.ap_finalizeProcessingPass(nullptr).code, 0);
    for (const auto& pushed : queue.pushed)
        out.insert(out.end(), pushed[0].begin(), pushed[0].end());
    ASSERT_EQ(int64_t(out.size()), fed) << "every frame arrives once, none of the delay's";
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], Input(int64_t(i), 0) * 0.5) << i;
    EXPECT_EQ(effect().calls.back().opcode, kVst2MainsChanged);
    EXPECT_EQ(effect().calls.back().value, 0) << "suspended at the end of the pass";
}

TEST_F(HostedElement, ATailOfMoreThanOneFrameIsRenderedAtTheEnd)
{
    struct TCase
    {
        int32_t tail;
        int8_t extraByte;
        std::vector<int32_t> pushes;
    };
    const TCase cases[] = {{1, 1, {}}, {2, 1, {2}}, {5000, 1, {4096, 904}}, {5000, 0, {}}};
    for (const TCase& c : cases) {
        queue.pushes.clear();
        queue.pushed.clear();
        hosting.makeEffect = [&c] {
            auto effect = std::make_shared<TFakeVst2Effect>();
            effect->tail = c.tail;
            return effect;
        };
        TVstAudioQueueElement& e = make(2);
        queue.context.extraByte = c.extraByte;
        ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
        EXPECT_EQ(e.ap_finalizeProcessingPass(nullptr).code, 0);
        EXPECT_EQ(queue.pushes, c.pushes) << c.tail << " " << int(c.extraByte);
    }
}

TEST_F(HostedElement, BypassMonitoringPlaysTheDryInputOrWhatThePluginTookAway)
{
    struct TCase
    {
        int32_t optionC;
        double factor; // of the input
    };
    for (const TCase& c : {TCase{0, 1.0}, TCase{1, 0.5}}) {
        TVstAudioQueueElement& e = make(2);
        TElementOptions options;
        options.optionA = 1;
        options.optionC = c.optionC;
        e.reference().send(EPluginOpcode::SetOptions, &options);
        ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
        const auto out = run(e, 2, 400, 2);
        ASSERT_EQ(out[1].size(), 800u);
        for (std::size_t i = 0; i < out[1].size(); ++i)
            ASSERT_EQ(out[1][i], Input(int64_t(i), 1) * c.factor) << c.optionC << " " << i;
        EXPECT_GT(effect().doubleCalls, 0) << "the plug-in still processes";
    }
}

TEST_F(HostedElement, ChannelModesProcessTheChosenPartOfAStereoInput)
{
    struct TCase
    {
        int32_t mode;
        std::function<std::pair<double, double>(double, double)> expected; // of dry left and right
    };
    const auto M = [](double l, double r) { return (l + r) * 0.5; };
    const auto S = [](double l, double r) { return (l - r) * 0.5; };
    const TCase cases[] = {
        {0, [](double l, double r) { return std::pair{0.5 * l, 0.5 * r}; }},
        {11, [](double l, double r) { return std::pair{0.5 * l, 0.5 * r}; }},
        {2, [](double l, double r) { return std::pair{0.5 * l, r}; }},
        {3, [](double l, double r) { return std::pair{l, 0.5 * r}; }},
        {4, [&](double l, double r) { return std::pair{0.5 * M(l, r) + S(l, r), 0.5 * M(l, r) - S(l, r)}; }},
        {5, [&](double l, double r) { return std::pair{M(l, r) + 0.5 * S(l, r), M(l, r) - 0.5 * S(l, r)}; }},
        {7, [](double l, double r) { return std::pair{0.5 * l, 0.5 * l + (r - l)}; }},
        {8, [](double l, double r) { return std::pair{0.5 * r + (l - r), 0.5 * r}; }},
        {9, [&](double l, double r) { return std::pair{0.5 * M(l, r) - M(l, r) + l, 0.5 * M(l, r) - M(l, r) + r}; }},
        {10, [&](double l, double r) { return std::pair{0.5 * S(l, r) - S(l, r) + l, 0.5 * S(l, r) - S(l, r) + r}; }},
        {12, [](double l, double r) { return std::pair{0.5 * l, 0.5 * r}; }},
    };
    for (const TCase& c : cases) {
        TVstAudioQueueElement& e = make(2, nullptr, -1, c.mode);
        ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
        const auto out = run(e, 1, 256, 2);
        for (int32_t i = 0; i < 256; ++i) {
            const auto [left, right] = c.expected(Input(i, 0), Input(i, 1));
            ASSERT_NEAR(out[0][std::size_t(i)], left, 1e-12) << "mode " << c.mode << " frame " << i;
            ASSERT_NEAR(out[1][std::size_t(i)], right, 1e-12) << "mode " << c.mode << " frame " << i;
        }
    }
}

TEST_F(HostedElement, AMonoPluginFedStereoHearsTheMixOfBothChannels)
{
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->acceptsArrangement = false;
        effect->inputs = 1;
        return effect;
    };
    TVstAudioQueueElement& e = make(2);
    ASSERT_TRUE(e.downmix());
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    const auto out = run(e, 1, 128, 2);
    for (int32_t i = 0; i < 128; ++i)
        ASSERT_EQ(out[0][std::size_t(i)], (Input(i, 0) + Input(i, 1)) * 0.5 * 0.5) << i;
}

TEST_F(HostedElement, ACrossfadeRequestBlendsTheDrySignalIntoTheProcessedOne)
{
    TVstAudioQueueElement& e = make(2);
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 200, 2, EBlockBufferMode::InPlace);
    FillWithInput(block, 2, 0, 200);
    block.crossfadeStart = 50;
    block.crossfadeLength = 100;
    ASSERT_EQ(e.ap_process(block).code, 200);
    for (int32_t i = 0; i < 200; ++i) {
        const double dry = Input(i, 0);
        double x = i < 50 ? 0.0 : i < 150 ? double(i - 50) / 100.0 : 1.0;
        ASSERT_NEAR(block.inputChannels[0][i], (1.0 - x) * dry + x * dry * 0.5, 1e-12) << i;
    }
}

// ---------------------------------------------------------------------------
// State transfer

TEST_F(HostedElement, ParameterPluginsMoveTheirValuesThroughThePack)
{
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->effectFlags = kVst2CanDoubleReplace | kVst2ProgramChunks; // chunks without an editor
        return effect;
    };
    TVstAudioQueueElement& e = make(2);
    TVstOpcodePack* pack = e.pack();
    ASSERT_FALSE(pack->usesChunks());
    EXPECT_EQ(pack->getValue(kVstPackParameterCount), 2.0);
    EXPECT_EQ(pack->parameterValues(), (QList<float>{0.5f, 0.25f}));

    pack->setParameterValues({0.125f, 1.0f});
    e.reference().send(EPluginOpcode::SetParameter, &pack->header, kSelectAccepted);
    EXPECT_EQ(effect().parameters, (std::vector<float>{0.125f, 1.0f}));
    effect().parameters = {0.75f, 0.0f};
    e.reference().send(EPluginOpcode::GetParameter, &pack->header, kSelectAccepted);
    EXPECT_EQ(pack->parameterValues(), (QList<float>{0.75f, 0.0f}));
    EXPECT_EQ(pack->name(), QStringLiteral("Fake Gain"));
}

TEST_F(HostedElement, ChunkPluginsMoveTheirChunkAndBankCode)
{
    hosting.bankListId = 4242;
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->effectFlags = kVst2CanDoubleReplace | kVst2ProgramChunks | kVst2HasEditor;
        effect->program = 6;
        return effect;
    };
    TVstAudioQueueElement& e = make(2);
    TVstOpcodePack* pack = e.pack();
    ASSERT_TRUE(pack->usesChunks());
    EXPECT_EQ(pack->chunk().size(), 8);
    EXPECT_EQ(pack->bankCode(), 7) << "program 6 of a plug-in on the bank list";
    EXPECT_EQ(pack->getValue(kVstPackParameterCount), 0.0);

    const float state[] = {0.875f, 0.5f};
    pack->setChunk(QByteArray(reinterpret_cast<const char*>(state), sizeof state));
    pack->setBankCode(3);
    TFlagTaskScope modified(EngineScopeKey<kPluginStateModified_tag>());
    e.reference().send(EPluginOpcode::SetParameter, &pack->header, kSelectAccepted);
    EXPECT_EQ(effect().parameters[0], 0.875f);
    EXPECT_EQ(effect().lastChunkIndex, 0) << "a bank with its code";
    EXPECT_EQ(effect().program, 2);
    EXPECT_TRUE(modified.flag);

    // A chunk of 0 bytes leaves the pack as it was.
    effect().returnEmptyChunk = true;
    e.reference().send(EPluginOpcode::GetParameter, &pack->header, kSelectAccepted);
    EXPECT_EQ(pack->chunk(), QByteArray(reinterpret_cast<const char*>(state), sizeof state));
    EXPECT_EQ(pack->bankCode(), 3);
}

TEST_F(HostedElement, AnInitialStateIsAppliedAtConstruction)
{
    TVstAudioQueueElement& first = make(2);
    first.pack()->setParameterValues({0.3f, 0.6f});
    TVstAudioQueueElement second(HostedDescriptor("vst2.gain"), QStringLiteral("Gain"), nullptr, &queue, first.pack(), 0,
                                 -1, 12);
    EXPECT_EQ(effect().parameters, (std::vector<float>{0.3f, 0.6f}));
}

TEST_F(HostedElement, ThePresetKitIsMadeOnFirstRequestUnlessTheOwnerProvidesOne)
{
    TVstAudioQueueElement& e = make(2);
    EXPECT_EQ(e.ap_getActiveEditLink().first, nullptr) << "no kit yet";
    const TEditLink link = e.ap_getControllerLink();
    ASSERT_NE(link.first, nullptr);
    auto* kit = static_cast<AVstPresetKit*>(link.first);
    EXPECT_EQ(kit->currentSelector(), 1);
    EXPECT_EQ(hosting.filledRecords, (std::vector<int32_t>{0}));
    EXPECT_EQ(e.ap_getActiveEditLink().first, link.first);

    int provided = 0;
    e.setPresetKitProvider([&] {
        ++provided;
        return TEditLink{&provided, true};
    });
    EXPECT_EQ(e.ap_getControllerLink().first, &provided);
    EXPECT_EQ(e.ap_getActiveEditLink().first, &provided);
    EXPECT_EQ(provided, 2);
}

// ---------------------------------------------------------------------------
// The VST 3 test gain

class HostedVst3 : public HostedElement
{
protected:
    void SetUp() override
    {
        THostedInstanceHolder probe = hosting.openPluginInstance(HostedDescriptor("vst3.gain", kPluginKindVst3), {});
        ASSERT_TRUE(probe) << "the VST 3 test module did not load: " << hosting.loadError;
    }
};

TEST_F(HostedVst3, TheModuleProcessesItsGainThroughTheElementAndKeepsItsState)
{
    THostedInstanceHolder holder;
    TVstAudioQueueElement e(HostedDescriptor("vst3.gain", kPluginKindVst3), QStringLiteral("Test Gain"), &holder, &queue,
                            nullptr, 0, -1, 21);
    ASSERT_TRUE(holder) << "an empty holder receives the new instance";
    int32_t rate = 44100;
    int32_t channels = 2;
    TSpeakerMap::Ptr map = StereoSpeakerMap();
    ASSERT_EQ(e.ap_insertInQueue(rate, channels, map).code, 0);
    EXPECT_EQ(hosting.lastVst3->lastProcessMode, 2) << "offline";
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    const auto out = run(e, 4, 1000, 2);
    ASSERT_EQ(out[0].size(), 4000u);
    for (std::size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR(out[1][i], Input(int64_t(i), 1) * 0.5, 1e-7) << i;

    // The component state: a gain of 0.25, 64 frames of delay, no tail.
    QByteArray state;
    const double gain = 0.25;
    const int32_t delay = 64;
    const int32_t tail = 0;
    state.append(reinterpret_cast<const char*>(&gain), sizeof gain);
    state.append(reinterpret_cast<const char*>(&delay), sizeof delay);
    state.append(reinterpret_cast<const char*>(&tail), sizeof tail);
    e.ap_finalizeProcessingPass(nullptr);
    e.pack()->setChunk(state);
    e.reference().send(EPluginOpcode::SetParameter, &e.pack()->header, kSelectAccepted);
    e.pack()->setChunk({});
    e.reference().send(EPluginOpcode::GetParameter, &e.pack()->header, kSelectAccepted);
    EXPECT_EQ(e.pack()->chunk(), state);
    EXPECT_EQ(e.ap_getLatency(), 64);
    queue.pushes.clear();
    queue.pushed.clear();
    ASSERT_EQ(e.ap_prepareProcessingPass(queue.context).code, 0);
    auto delayed = run(e, 2, 500, 2);
    e.ap_finalizeProcessingPass(nullptr);
    for (const auto& pushed : queue.pushed)
        delayed[0].insert(delayed[0].end(), pushed[0].begin(), pushed[0].end());
    ASSERT_EQ(delayed[0].size(), 1000u) << "the module's delay is hidden";
    for (std::size_t i = 0; i < delayed[0].size(); ++i)
        ASSERT_NEAR(delayed[0][i], Input(int64_t(i), 0) * 0.25, 1e-7) << i;
}

TEST_F(HostedVst3, AHostedDescriptorInAQueueRunsThroughTheModule)
{
    constexpr int64_t frames = 3 * 4096 + 77;
    TChainProbe probe(frames, 2);
    TPluginDescriptorHandle plugin = HostedDescriptor("vst3.gain", kPluginKindVst3);
    QList<TPluginNodeGerm> germs{TPluginNodeGerm(ProbeSourceDescriptor(probe), 0), TPluginNodeGerm(plugin, 1),
                                 TPluginNodeGerm(ProbeSinkDescriptor(probe), 8)};
    ASSERT_TRUE(RenderedToTheEnd(germs));
    EXPECT_EQ(probe.consumed.load(), frames);
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_NEAR(probe.captured[1][std::size_t(i)], SignalValue(i, 1) * 0.5, 1e-7) << i;
}

TEST_F(HostedVst3, ARestartRequestRestartsThePluginAndInsertsItAgain)
{
    const int32_t stereo = LayoutFromSpeakerMap(*StereoSpeakerMap());
    struct TCase
    {
        const char* name;
        bool ioChanged;
        bool userEnforcesLayout;
        int32_t hintAtRestart;
        bool insertedUnderIoChange;
    };
    const TCase cases[] = {
        {"same inputs and outputs", false, false, stereo, false},
        {"inputs or outputs changed", true, false, -1, true},
        {"changed, the user enforces the layout", true, true, stereo, false},
    };
    for (const TCase& c : cases) {
        TChainProbe probe(4096, 2);
        const TPluginDescriptorHandle plugin = HostedDescriptor("vst3.gain", kPluginKindVst3);
        TPluginNodeGerm hostedGerm(plugin, 1);
        hostedGerm.channelHint = stereo;
        QList<TPluginNodeGerm> germs{TPluginNodeGerm(ProbeSourceDescriptor(probe), 0), hostedGerm,
                                     TPluginNodeGerm(ProbeSinkDescriptor(probe), 8)};
        auto* thread = new TAudioQueueThread(TAudioQueueContext(kCreatorQueue), "Rendering Audio Queue");
        QPointer<TAudioQueueThread> guard(thread);
        ASSERT_TRUE(thread->setupPluginsAndLaunchThread(germs, 3)) << c.name;
        TPluginReference* reference = thread->elementOf(plugin);
        auto* element = reference ? dynamic_cast<TVstAudioQueueElement*>(reference->element()) : nullptr;
        ASSERT_NE(element, nullptr) << c.name;
        TVst3TestInstance& wrapper = *hosting.lastVst3;
        const int arrangementsBefore = wrapper.arrangements;

        // Neither no wrapper nor one that no element of the queue runs restarts anything.
        TVst3TestInstance stranger;
        EXPECT_EQ(thread->notify(int32_t(EOwnerCode::RestartHostedPlugin), nullptr, 1), 0) << c.name;
        EXPECT_EQ(thread->notify(int32_t(EOwnerCode::RestartHostedPlugin), stranger.vst3(), 1), 0) << c.name;
        EXPECT_EQ(wrapper.restartRequests, 0) << c.name;
        EXPECT_EQ(wrapper.arrangements, arrangementsBefore) << c.name;
        EXPECT_EQ(element->channelHint(), stereo) << c.name;

        {
            const TTaskScope enforcing(EngineScopeKey<kUserEnforcingChannelOutputLayout_tag>(), c.userEnforcesLayout);
            EXPECT_EQ(thread->notify(int32_t(EOwnerCode::RestartHostedPlugin), wrapper.vst3(), c.ioChanged ? 1 : 0),
                      1)
                << c.name;
        }
        EXPECT_EQ(wrapper.restartRequests, 1) << c.name;
        EXPECT_EQ(wrapper.hintAtRestart, c.hintAtRestart) << c.name;
        EXPECT_EQ(wrapper.arrangements, arrangementsBefore + 1) << c.name << ": inserted again";
        EXPECT_EQ(wrapper.arrangementsAfterIoChange, c.insertedUnderIoChange ? 1 : 0) << c.name;
        EXPECT_EQ(element->channelHint(), stereo) << c.name;
        EXPECT_FALSE(element->reinsertNeeded()) << c.name;
        EXPECT_FALSE(FindEngineScope<kPluginRestartingWithIoChange_tag>()) << c.name << ": only for the call";

        thread->executeAction(EQueueAction::DestroyQueue);
        ASSERT_TRUE(PumpUntil([&] { return guard.isNull(); }, 10s)) << c.name;
    }
}

TEST_F(HostedElement, AVst2FormPluginWithTheAccumulatingCallRunsInAQueue)
{
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->effectFlags = 0;
        return effect;
    };
    constexpr int64_t frames = 2 * 4096 + 500;
    TChainProbe probe(frames, 2);
    QList<TPluginNodeGerm> germs{TPluginNodeGerm(ProbeSourceDescriptor(probe), 0),
                                 TPluginNodeGerm(HostedDescriptor("vst2.gain"), 1),
                                 TPluginNodeGerm(ProbeSinkDescriptor(probe), 8)};
    ASSERT_TRUE(RenderedToTheEnd(germs));
    EXPECT_EQ(probe.consumed.load(), frames);
    EXPECT_GT(hosting.lastEffect->accumulatingCalls, 0);
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_NEAR(probe.captured[0][std::size_t(i)], SignalValue(i, 0) * 0.5, 1e-7) << i;
}

} // namespace
