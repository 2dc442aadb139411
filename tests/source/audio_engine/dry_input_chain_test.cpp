// The pieces of a chain that see its dry input: the post-input dispatcher
// with its spectrum splitter and the recombiner, the wet/dry combiner with
// its settings group, and the room-correction element that serves the
// patch bay and the queue's taps.

#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/queue_stand_in.h"
#include "tests/source/audio_engine/render_test_support.h"

#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/queue_state/queue_taps.h"
#include "source/audio_engine/frequency_mask_settings.h"
#include "source/audio_engine/system_plugins/frequency_mask_splitter.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "source/audio_engine/system_plugins/wet_dry_combiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double Wave(int64_t frame, int32_t channel)
{
    return 0.5 * std::sin(double(frame) * 0.05 * double(channel + 1));
}

// A block filled with Wave from frame `first`.
void FillBlock(TAudioQueueBlock& block, int32_t channels, int64_t first, int32_t frames)
{
    (void)block.setFrames(frames);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
            block.inputChannels[c][i] = Wave(first + i, c);
}

template <typename TElement>
std::unique_ptr<TElement> Inserted(const char* name, IAudioQueue& queue, int32_t channels, int32_t rate = 48000)
{
    auto element = std::make_unique<TElement>(SystemDescriptor(name), &queue);
    int32_t sampleRate = rate;
    int32_t count = channels;
    TSpeakerMap::Ptr map = channels == 1 ? MonoSpeakerMap() : StereoSpeakerMap();
    EXPECT_EQ(element->ap_insertInQueue(sampleRate, count, map).code, 0);
    return element;
}

std::shared_ptr<TSpectrumPluginSettings> Selection(int32_t channels, int32_t length, float gain, int32_t frames = 1)
{
    auto settings = std::make_shared<TSpectrumPluginSettings>();
    settings->enabled = true;
    settings->blockLength = length;
    settings->binCount = length / 2 + 1;
    settings->maskFrames.assign(std::size_t(frames),
                                std::vector<float>(std::size_t(settings->binCount) * std::size_t(channels), gain));
    return settings;
}

class SpectralPieces : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void TearDown() override
    {
        ClearSpectrumEditorProcessingMode();
        DryListeningSwitch() = false;
        RealTimeSplitterActive() = false;
    }
};

TEST_F(SpectralPieces, ModeTwoRefusesAnyPlaySpeedButNormal)
{
    struct TCase
    {
        double speed;
        int32_t result;
    };
    for (const TCase& c : {TCase{0.5, 1013}, TCase{2.0, 1013}, TCase{1.0, 0}, TCase{-1.0, 0}}) {
        TPushRecordingQueue queue(kCreatorQueue);
        queue.speed.speed = c.speed;
        queue.context.sourceKind = 2;
        queue.context.spectrumSettings = Selection(2, 256, 1.0f);
        auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 2);
        EXPECT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, c.result) << c.speed;
        EXPECT_TRUE(dispatcher->reinsertNeeded()) << "a new splitter asks for a reinsertion";
    }
}

TEST_F(SpectralPieces, WithoutSelectionInModeZeroTheAudioIsOnlyDelayedByTheProcessorLatency)
{
    SetSpectrumEditorProcessingMode(0);
    TPushRecordingQueue queue(kDeviceQueue); // the editor's mode counts in real time
    queue.context.sourceKind = 1;
    auto settings = std::make_shared<TSpectrumPluginSettings>();
    settings->blockLength = 256;
    queue.context.spectrumSettings = settings;
    auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 2);
    ASSERT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, 0);
    const int32_t latency = dispatcher->ap_getLatency();
    EXPECT_EQ(latency, 256);

    TAudioQueueBlock block(48000, 512, 2, EBlockBufferMode::InPlace);
    std::vector<double> out;
    std::vector<int32_t> counts;
    for (int32_t b = 0; b < 6; ++b) {
        FillBlock(block, 2, int64_t(b) * 200, 200);
        const int32_t n = dispatcher->ap_process(block).code;
        counts.push_back(n);
        for (int32_t i = 0; i < n; ++i)
            out.push_back(block.inputChannels[1][i]);
    }
    EXPECT_EQ(counts[0], 0) << "the first latency frames are held";
    EXPECT_EQ(counts[1], 2 * 200 - latency);
    ASSERT_EQ(int64_t(out.size()), 6 * 200 - latency);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], Wave(int64_t(i), 1)) << i;
}

TEST_F(SpectralPieces, WhatTheMaskRemovesIsAddedBackByTheRecombinerInModeTwo)
{
    constexpr int32_t length = 256;
    TPushRecordingQueue queue(kCreatorQueue);
    queue.context.sourceKind = 2;
    queue.context.spectrumSettings = Selection(2, length, 0.0f); // the mask takes everything
    auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 2);
    auto recombiner = Inserted<TSpectrumRecombinerPlugin>(kSpectrumRecombinerName, queue, 2);
    ASSERT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, 0);
    ASSERT_EQ(recombiner->ap_prepareProcessingPass(queue.context).code, 0);
    ASSERT_NE(queue.context.spectrumSettings->splitter.load(), nullptr);

    TAudioQueueBlock block(48000, 1024, 2, EBlockBufferMode::InPlace);
    std::vector<double> out;
    int64_t fed = 0;
    for (int32_t b = 0; b < 16; ++b) {
        FillBlock(block, 2, fed, 512);
        fed += 512;
        const int32_t n = dispatcher->ap_process(block).code;
        ASSERT_GE(n, 0);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(block.inputChannels[0][i], 0.0) << "mode 2 silences the processed block";
        (void)block.setFrames(n);
        EXPECT_EQ(recombiner->ap_process(block).code, n);
        for (int32_t i = 0; i < n; ++i)
            out.push_back(block.inputChannels[0][i]);
    }
    ASSERT_GT(out.size(), 4000u);
    // The removed part of a zero mask is the whole delayed input.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], Wave(int64_t(i), 0), 1e-6) << i;
    EXPECT_EQ(dispatcher->ap_afterProcessingPass(true, false).code, 0);
    EXPECT_EQ(queue.context.spectrumSettings->splitter.load(), nullptr);
}

TEST_F(SpectralPieces, AFullMaskPassesTheSignalAndTheFinalFlushEmitsWhatIsOwed)
{
    constexpr int32_t length = 256;
    TPushRecordingQueue queue(kCreatorQueue);
    queue.context.sourceKind = 1;
    queue.context.spectrumSettings = Selection(2, length, 1.0f, 4);
    auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 2);
    ASSERT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 1024, 2, EBlockBufferMode::InPlace);
    std::vector<double> out;
    constexpr int32_t blocks = 5;
    for (int32_t b = 0; b < blocks; ++b) {
        FillBlock(block, 2, int64_t(b) * 300, 300);
        const int32_t n = dispatcher->ap_process(block).code;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(block.inputChannels[1][i]);
    }
    EXPECT_EQ(dispatcher->ap_finalizeProcessingPass(nullptr).code, 0);
    ASSERT_EQ(queue.pushed.size(), 1u);
    for (double sample : queue.pushed[0][1])
        out.push_back(sample);
    ASSERT_EQ(out.size(), std::size_t(blocks) * 300) << "every frame leaves, the held ones through the flush";
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], Wave(int64_t(i), 1), 1e-5) << i;
}

TEST_F(SpectralPieces, TheRemovedSignalMayNotExceedTenSeconds)
{
    constexpr int32_t rate = 1000; // ten seconds are 10000 frames
    TPushRecordingQueue queue(kCreatorQueue);
    queue.context.sourceKind = 1;
    queue.context.spectrumSettings = Selection(1, 256, 0.5f);
    auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 1, rate);
    ASSERT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(rate, 2048, 1, EBlockBufferMode::InPlace);
    int32_t result = 0;
    int64_t fed = 0;
    for (int32_t b = 0; b < 20 && result >= 0; ++b) {
        FillBlock(block, 1, fed, 1024);
        fed += 1024;
        result = dispatcher->ap_process(block).code;
    }
    EXPECT_EQ(result, -1) << "nobody drains the ring: the pass fails instead of growing";
    EXPECT_LE(dispatcher->splitter()->removedRing().fill(), 10 * rate);
    EXPECT_GT(fed, 10 * rate);
}

TEST_F(SpectralPieces, InRealTimeTheDryRingKeepsTheInputAndTheSwitchReachesTheBlockAndTheQueue)
{
    TFakeDevice device(64);
    TPushRecordingQueue queue(kDeviceQueue);
    auto dispatcher = Inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName, queue, 2);
    ASSERT_EQ(dispatcher->ap_prepareProcessingPass(queue.context).code, 0);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 2, 0, 64);
    EXPECT_EQ(dispatcher->ap_process(block).code, 64);
    EXPECT_EQ(block.dryRing.capacity(), 9 * 64) << "the latency before (0) and nine device blocks";
    EXPECT_EQ(block.dryRing.fill(), 64);
    EXPECT_EQ(block.dryListening, 0);

    DryListeningSwitch() = true;
    FillBlock(block, 2, 64, 64);
    EXPECT_EQ(dispatcher->ap_process(block).code, 64);
    EXPECT_EQ(block.dryListening, 1);
    EXPECT_EQ(block.dryRing.fill(), 128);
}

// ---------------------------------------------------------------------------
// Wet/dry combiner

class WetDry : public SpectralPieces
{
protected:
    void TearDown() override
    {
        SmartBypassSettings().gain = 1.0f;
        SmartBypassSettings().correction = 1;
        SmartBypassSettings().timeResolution = 2;
        SpectralPieces::TearDown();
    }
};

TEST_F(WetDry, AtAnotherSpeedTheDryModePlaysTheWetSignal)
{
    TPushRecordingQueue queue(kDeviceQueue);
    queue.speed.speed = 2.0;
    auto combiner = Inserted<TWetDryCombinerPlugin>(kWetDryCombinerName, queue, 2);
    EXPECT_EQ(combiner->bypassMode(), 0);
    ASSERT_EQ(combiner->ap_prepareProcessingPass(queue.context).code, 0);
    EXPECT_FALSE(combiner->normalSpeed());
    EXPECT_EQ(combiner->bypassMode(), 1);
    EXPECT_EQ(combiner->dryRing().capacity(), 192000) << "allocated for a real-time queue";
}

TEST_F(WetDry, ModeTwoScalesTheWetSignalByTheChosenCorrectionGain)
{
    SmartBypassSettings().gain = 0.25f;
    SmartBypassSettings().correction = 2;
    TPushRecordingQueue queue(kDeviceQueue);
    auto combiner = Inserted<TWetDryCombinerPlugin>(kWetDryCombinerName, queue, 2);
    ASSERT_EQ(combiner->ap_prepareProcessingPass(queue.context).code, 0);
    combiner->setBypassMode(2);
    combiner->setMeasuring(true);
    combiner->dryTapReady() = 1;
    combiner->dryRing().resize(2, 1000);
    TAudioQueueBlock block(48000, 128, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 2, 0, 128);
    EXPECT_EQ(combiner->ap_process(block).code, 128);
    for (int32_t i = 0; i < 128; ++i)
        ASSERT_EQ(block.inputChannels[1][i], Wave(i, 1) * 0.25) << i;
    EXPECT_GT(combiner->measurement().wetPower, 0.0);

    combiner->setCorrection(0);
    combiner->setCorrectionGain(0, 2.0);
    FillBlock(block, 2, 0, 128);
    combiner->ap_process(block);
    EXPECT_EQ(block.inputChannels[0][5], Wave(5, 0) * 2.0);
}

TEST_F(WetDry, ModeZeroPlaysTheDryTapAndDryListeningPlaysTheBlocksDryRing)
{
    TPushRecordingQueue queue(kDeviceQueue);
    auto combiner = Inserted<TWetDryCombinerPlugin>(kWetDryCombinerName, queue, 2);
    ASSERT_EQ(combiner->ap_prepareProcessingPass(queue.context).code, 0);
    combiner->setMeasuring(true);
    combiner->dryTapReady() = 1;
    TSampleRing& tap = combiner->dryRing();
    tap.resize(2, 1000);
    TAudioQueueBlock dry(48000, 100, 2, EBlockBufferMode::InPlace);
    FillBlock(dry, 2, 1000, 100);
    tap.write(dry.inputChannels, 0, 100, true);
    TAudioQueueBlock block(48000, 100, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 2, 0, 100);
    EXPECT_EQ(combiner->ap_process(block).code, 100);
    EXPECT_EQ(block.inputChannels[1][7], Wave(1007, 1)) << "the dry signal plays";
    EXPECT_EQ(tap.fill(), 0);

    // Dry listening: a dry ring with fewer frames than the block delivers only those.
    block.dryRing.resize(2, 1000);
    FillBlock(dry, 2, 500, 60);
    block.dryRing.write(dry.inputChannels, 0, 60, true);
    block.dryListening = 1;
    FillBlock(block, 2, 0, 100);
    EXPECT_EQ(combiner->ap_process(block).code, 60);
    EXPECT_EQ(block.blockFrames, 60);
    EXPECT_EQ(block.inputChannels[0][59], Wave(559, 0));
}

TEST_F(WetDry, TheSettingsGroupKeepsItsValuesAndDefaultsWhenTheKeysAreMissing)
{
    TAutoSetting* group = nullptr;
    for (TAutoSetting* g = AutoSettingList() ? AutoSettingList()->head() : nullptr; g;
         g = TFlexList<TAutoSetting>::next(g)) {
        if (g->name == "SmartBypassPlugin")
            group = g;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->sortKey, 200);
    EXPECT_EQ(group->kind, 7);

    TSmartBypassSettings& values = SmartBypassSettings();
    {
        // The group's section holds none of its keys.
        TArchiveSerializer writer(0, "GlobalObjects");
        {
            TArchiveWriteSection section(writer, "SmartBypassPlugin");
            writer.writeInt(0, "other");
        }
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, true, true);
        group->load(&reader);
    }
    EXPECT_EQ(values.timeResolution.load(), 2);
    EXPECT_EQ(values.correction.load(), 1);
    EXPECT_EQ(values.gain.load(), 1.0f);
    EXPECT_EQ(values.lastBypassMode.load(), 1);

    values.timeResolution = 5;
    values.correction = 0;
    values.gain = 0.5f;
    values.lastBypassMode = 2;
    TArchiveSerializer writer(0, "GlobalObjects");
    group->save(true, &writer);
    const QByteArray saved = writer.data();
    values.timeResolution = 2;
    values.correction = 1;
    values.gain = 1.0f;
    values.lastBypassMode = 1;
    TArchiveDeserializer reader(0, saved, true, true);
    group->load(&reader);
    EXPECT_EQ(values.timeResolution.load(), 5);
    EXPECT_EQ(values.correction.load(), 0);
    EXPECT_EQ(values.gain.load(), 0.5f);
    EXPECT_EQ(values.lastBypassMode.load(), 2);
    values.lastBypassMode = 1;
}

TEST_F(WetDry, ACombinerWritesItsValuesBackWhenItGoes)
{
    TPushRecordingQueue queue(kDeviceQueue);
    {
        auto combiner = Inserted<TWetDryCombinerPlugin>(kWetDryCombinerName, queue, 2);
        combiner->setCorrectionGain(2, 0.75);
        combiner->setCorrection(0);
        combiner->setTimeResolution(4);
    }
    EXPECT_EQ(SmartBypassSettings().gain.load(), 0.75f);
    EXPECT_EQ(SmartBypassSettings().correction.load(), 0);
    EXPECT_EQ(SmartBypassSettings().timeResolution.load(), 4);
}

// ---------------------------------------------------------------------------
// Room correction

class TRecordingTap final : public IQueueTap
{
public:
    bool isActive() const override { return active; }
    int32_t freeSpace() const override { return room; }
    void write(const double* const* channels, const TSpeakerMap::Ptr&, int32_t offset, int32_t frames) override
    {
        written.assign(channels[0] + offset, channels[0] + offset + frames);
    }
    void advance(int32_t frames) override { advanced += frames; }

    bool active = true;
    int32_t room = 1000;
    std::vector<double> written;
    int32_t advanced = 0;
};

class TReturnDevice final : public IAudioDeviceHooks
{
public:
    TReturnDevice() { InstallAudioDeviceHooks(this); }
    ~TReturnDevice() override { InstallAudioDeviceHooks(nullptr); }
    bool routeBlock(int32_t outputId, uint8_t, double* const* channels, const TSpeakerMap::Ptr&, int32_t, int32_t frames,
                    uint8_t, int64_t) override
    {
        routed.push_back({outputId, frames, channels[1][0]});
        return true;
    }
    bool readReturnStream(double* const* channels, const TSpeakerMap::Ptr&, int32_t, int32_t frames, uint8_t,
                          int64_t) override
    {
        if (!returning)
            return false;
        for (int32_t c = 0; c < 2; ++c)
            std::fill_n(channels[c], frames, 0.125);
        return true;
    }

    struct TRouted
    {
        int32_t id;
        int32_t frames;
        double rightSample;
    };
    std::vector<TRouted> routed;
    bool returning = false;
};

class TTapQueue final : public TQueueStandIn
{
public:
    QByteArray queueName() const override { return "PQ1"; }
    uint8_t playSessionNumber() const override { return 1; }
    std::shared_ptr<TQueueTapList> taps() override { return list; }

    std::shared_ptr<TQueueTapList> list = std::make_shared<TQueueTapList>();
};

class RoomCorrection : public SpectralPieces
{
protected:
    void TearDown() override
    {
        SetExtraOutputBuses(nullptr, 0);
        SpectralPieces::TearDown();
    }
    TReturnDevice device;
    TTapQueue queue;
};

TEST_F(RoomCorrection, AMonoChainBecomesStereoAndPassesUnchangedWithoutBusesOrReturn)
{
    auto mono = Inserted<TRoomCorrectionPatchBayPlugin>(kRoomCorrectionName, queue, 1);
    EXPECT_EQ(mono->outputChannels(), 2);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 1, 0, 64);
    EXPECT_EQ(mono->ap_process(block).code, 64);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(block.inputChannels[1][i], block.inputChannels[0][i]);
    EXPECT_TRUE(device.routed.empty());
    EXPECT_EQ(block.tapped, 0);
}

TEST_F(RoomCorrection, ExtraBusesGetTheBlockAndAnActiveReturnStreamReplacesIt)
{
    const int32_t buses[] = {7, 101};
    SetExtraOutputBuses(buses, 2);
    device.returning = true;
    auto element = Inserted<TRoomCorrectionPatchBayPlugin>(kRoomCorrectionName, queue, 2);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 2, 10, 64);
    EXPECT_EQ(element->ap_process(block).code, 64);
    ASSERT_EQ(device.routed.size(), 2u);
    EXPECT_EQ(device.routed[0].id, 7);
    EXPECT_EQ(device.routed[1].id, 101);
    EXPECT_EQ(device.routed[1].rightSample, Wave(10, 1)) << "the buses get the block before the return";
    EXPECT_EQ(block.inputChannels[0][3], 0.125);
}

TEST_F(RoomCorrection, TapsGetTheNewestFramesUntilAnInactiveOneEndsTheService)
{
    auto first = std::make_shared<TRecordingTap>();
    auto second = std::make_shared<TRecordingTap>();
    auto third = std::make_shared<TRecordingTap>();
    first->room = 10;
    queue.list->add(first);
    queue.list->add(second);
    queue.list->add(third);
    auto element = Inserted<TRoomCorrectionPatchBayPlugin>(kRoomCorrectionName, queue, 2);
    TAudioQueueBlock block(48000, 64, 2, EBlockBufferMode::InPlace);
    FillBlock(block, 2, 0, 64);
    EXPECT_EQ(element->ap_process(block).code, 64);
    EXPECT_EQ(block.tapped, 1);
    ASSERT_EQ(first->written.size(), 10u);
    EXPECT_EQ(first->written[0], Wave(54, 0)) << "the last ten frames";
    EXPECT_EQ(second->advanced, 64);

    second->active = false;
    for (int32_t b = 0; b < 10; ++b) {
        FillBlock(block, 2, 64 * (b + 1), 64);
        element->ap_process(block);
        EXPECT_EQ(third->advanced, 64) << "behind the inactive tap nothing is served";
        EXPECT_EQ(queue.list->size(), b < 9 ? 3 : 2) << b;
    }
    EXPECT_EQ(first->advanced, 10 * 11);
}

} // namespace
