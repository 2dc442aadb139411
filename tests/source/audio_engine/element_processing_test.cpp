#include "tests/source/audio_engine/engine_test_support.h"

#include "audio_types/audio_buffer_pool.h"
#include "foundation/logging/log_channel.h"
#include "source/audio_engine/fade_curves.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void FillConstant(TAudioQueueBlock& block, int32_t channels, double value)
{
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < block.blockFrames; ++i)
            block.inputChannels[c][i] = value;
}

TInsertionRequest Request(int32_t channels)
{
    TInsertionRequest request;
    request.sampleRate = 48000;
    request.channelCount = channels;
    request.speakerMap = channels == 2 ? StereoSpeakerMap() : EmptySpeakerMap();
    return request;
}

// An element inserted with n channels, processing blocks of 64 frames.
class ElementProcessing : public ::testing::Test
{
protected:
    void insert(TTestElement& e, int32_t channels)
    {
        TInsertionRequest request = Request(channels);
        ASSERT_EQ(e.reference().send(EPluginOpcode::InsertInQueue, &request), 0);
    }

    TFakeQueue queue;
    TElementLog log;
    TTestElement element{TestDescriptor("Test"), &queue, &log};
    TAudioQueueBlock block{48000, 64, 8, EBlockBufferMode::InPlace};
};

TEST_F(ElementProcessing, CountsReceivedAndDeliveredFrames)
{
    insert(element, 2);
    element.processAnswer = 40;
    EXPECT_EQ(element.reference().process(block), 40);
    EXPECT_EQ(element.framesReceived(), 64);
    EXPECT_EQ(element.framesDelivered(), 40);
    element.processAnswer = kEndOfStream;
    EXPECT_EQ(element.reference().process(block), kEndOfStream);
    EXPECT_EQ(element.framesReceived(), 128);
    EXPECT_EQ(element.framesDelivered(), 40);
}

TEST_F(ElementProcessing, AnExceptionInsideProcessingBecomesMinus1011)
{
    insert(element, 2);
    element.throwOnProcess = true;
    EXPECT_EQ(element.reference().process(block), -1011);
}

TEST_F(ElementProcessing, MuteFadesOutWithinOneBlockThenSilencesAndUnmuteFadesIn)
{
    insert(element, 2);
    TElementOptions options;
    options.mute = 1;
    element.reference().send(EPluginOpcode::SetOptions, &options);

    FillConstant(block, 2, 1.0);
    ASSERT_EQ(element.reference().process(block), 64);
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(block.inputChannels[c][0], 1.0);
        EXPECT_EQ(block.inputChannels[c][32], 31.0 / 63.0);
        EXPECT_EQ(block.inputChannels[c][63], 0.0);
    }
    EXPECT_TRUE(element.isFadedOut());

    FillConstant(block, 2, 1.0);
    element.reference().process(block);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(block.inputChannels[1][i], 0.0) << i;

    options.mute = 0;
    element.reference().send(EPluginOpcode::SetOptions, &options);
    FillConstant(block, 2, 1.0);
    element.reference().process(block);
    EXPECT_EQ(block.inputChannels[0][0], 0.0);
    EXPECT_EQ(block.inputChannels[0][63], 1.0);
    EXPECT_FALSE(element.isFadedOut());

    FillConstant(block, 2, 1.0);
    element.reference().process(block);
    EXPECT_EQ(block.inputChannels[0][0], 1.0) << "unmuted blocks pass unchanged";
}

TEST_F(ElementProcessing, ABlockOfOneFrameIsNotFaded)
{
    insert(element, 1);
    TElementOptions options;
    options.mute = 1;
    element.reference().send(EPluginOpcode::SetOptions, &options);
    ASSERT_TRUE(block.setFrames(1));
    FillConstant(block, 1, 0.5);
    element.reference().process(block);
    EXPECT_EQ(block.inputChannels[0][0], 0.5);
    EXPECT_FALSE(element.isFadedOut());
}

TEST_F(ElementProcessing, ProcessFinalOfABypassedElementCopiesChannelZeroIntoTheExtraOutputs)
{
    element.outputChannelsOverride = 4;
    insert(element, 1);
    element.reference().send(EPluginOpcode::SetBypass, nullptr, 1);
    FillConstant(block, 4, 0.0);
    for (int32_t i = 0; i < 64; ++i)
        block.inputChannels[0][i] = i;
    EXPECT_EQ(element.reference().processFinal(block), 64);
    for (int32_t c = 1; c < 4; ++c)
        EXPECT_EQ(block.inputChannels[c][17], 17.0) << c;
    EXPECT_EQ(element.framesReceived(), 0) << "the final block is not counted";
}

TEST_F(ElementProcessing, ProcessFinalAnswersANegativeCodeAtOnce)
{
    insert(element, 2);
    element.processAnswer = -1013;
    EXPECT_EQ(element.reference().processFinal(block), -1013);
}

// A pool whose blocks are as long as the tapped pieces; stocked and prepared
// for the calling thread.
class MeterTaps : public ElementProcessing
{
protected:
    MeterTaps()
        : pool("TestRealTimePool", 32)
    {
        pool.prefill(64);
        pool.prepareCurrentThread();
        InstallRealTimeBufferPool(&pool);
    }
    ~MeterTaps() override { InstallRealTimeBufferPool(nullptr); }

    TAudioBufferPool pool;
    TQueuedMeterSink sink;
};

TEST_F(MeterTaps, AnElementWithEightChannelsRecordsThePeaksOfItsFirstSix)
{
    insert(element, 2);
    element.outputChannelsOverride = 8;
    TInsertionRequest request = Request(8);
    ASSERT_EQ(element.reference().send(EPluginOpcode::InsertInQueue, &request), 0);
    element.setMeterTap(true);
    TStreamTiming timing;
    timing.blockSize = 64;
    element.reference().send(EPluginOpcode::SetStreamTiming, &timing);

    block.setAudible(true);
    for (int32_t c = 0; c < 8; ++c)
        for (int32_t i = 0; i < 64; ++i)
            block.inputChannels[c][i] = (i == 40 ? -1.0 : 0.5) * (c + 1) / 10.0;
    ASSERT_EQ(element.reference().process(block), 64);
    EXPECT_EQ(sink.waiting(), 2) << "64 frames in pieces of the pool's 32";
    EXPECT_EQ(sink.task(1).stamp.position, 64 + 32);
    sink.runTasks();

    double peaks[8];
    const int64_t until[2] = {1000, 0};
    EXPECT_EQ(element.reference().send(EPluginOpcode::TakeLevels, peaks, 8, const_cast<int64_t*>(until)), 1);
    for (int32_t c = 0; c < 6; ++c)
        EXPECT_DOUBLE_EQ(peaks[c], (c + 1) / 10.0) << c;
    EXPECT_EQ(peaks[6], 0.0);
    EXPECT_EQ(peaks[7], 0.0);
    EXPECT_EQ(element.reference().send(EPluginOpcode::TakeLevels, peaks, 8, const_cast<int64_t*>(until)), 0)
        << "the records were taken";
}

TEST_F(MeterTaps, ReadOutBeforeEveryRecordAnswersZeroWithZeroedPeaks)
{
    insert(element, 2);
    element.setMeterTap(true);
    TStreamTiming timing;
    timing.blockSize = 64;
    element.reference().send(EPluginOpcode::SetStreamTiming, &timing);
    block.setAudible(true);
    FillConstant(block, 2, 0.25);
    element.reference().process(block);
    sink.runTasks();

    double peaks[2] = {9.0, 9.0};
    const int64_t early[2] = {0, 0};
    EXPECT_EQ(element.reference().send(EPluginOpcode::TakeLevels, peaks, 2, const_cast<int64_t*>(early)), 0);
    EXPECT_EQ(peaks[0], 0.0);
    EXPECT_EQ(peaks[1], 0.0);
}

TEST_F(MeterTaps, OnlyTheFirstTappingElementOfAChainSendsTheBlock)
{
    TElementLog secondLog;
    TTestElement second(TestDescriptor("Second"), &queue, &secondLog);
    insert(element, 2);
    insert(second, 2);
    element.setMeterTap(true);
    second.setMeterTap(true);
    block.setAudible(true);
    element.reference().process(block);
    second.reference().process(block);
    EXPECT_EQ(sink.waiting(), 2) << "two pieces, both of the first element";
    EXPECT_TRUE(block.monitoredOutputSent());
}

TEST_F(MeterTaps, InaudibleOrSkippedBlocksAreNotTapped)
{
    insert(element, 2);
    element.setMeterTap(true);
    element.reference().process(block);
    EXPECT_EQ(sink.waiting(), 0);
    block.setAudible(true);
    block.monitorFlags[0] = 1;
    element.reference().process(block);
    EXPECT_EQ(sink.waiting(), 0);
}

TEST_F(MeterTaps, MeteredElementsFeedTheMetersTheirOutputOrTheirInput)
{
    insert(element, 2);
    element.gain = 0.5;
    element.reference().send(EPluginOpcode::EnableMetering);
    MasterSectionPlaybackSwitch().store(1);
    block.setAudible(true);
    block.monitorFlags[2] = 1;

    FillConstant(block, 2, 1.0);
    element.reference().process(block);
    EXPECT_EQ(sink.meteredBlocks.load(), 1);
    EXPECT_EQ(sink.lastFirstSample, 0.5) << "the output";
    EXPECT_EQ(sink.lastMeteredChannels, 2);

    element.setMeterInput(true);
    FillConstant(block, 2, 1.0);
    element.reference().process(block);
    EXPECT_EQ(sink.meteredBlocks.load(), 2);
    EXPECT_EQ(sink.lastFirstSample, 1.0) << "the input";

    block.monitorFlags[2] = 0;
    element.reference().process(block);
    EXPECT_EQ(sink.meteredBlocks.load(), 2) << "selector 0 shows nothing";
    MasterSectionPlaybackSwitch().store(kPlaybackSwitchUnset);
}

TEST_F(MeterTaps, ProcessingWithTapMeteringAndMuteNeitherAllocatesNorLocks)
{
    insert(element, 2);
    element.setMeterTap(true);
    element.reference().send(EPluginOpcode::EnableMetering);
    TStreamTiming timing;
    timing.blockSize = 64;
    element.reference().send(EPluginOpcode::SetStreamTiming, &timing);
    TElementOptions options;
    options.mute = 1;
    element.reference().send(EPluginOpcode::SetOptions, &options);
    block.setAudible(true);
    block.monitorFlags[2] = 1;
    if (element.timingChannel())
        element.timingChannel()->setEnabled(true);
    // The first take of a thread sets up its stacks.
    element.reference().process(block);
    sink.runTasks();
    block.monitorFlags[1] = 0;

    ExpectRealTime([&] {
        for (int i = 0; i < 4; ++i) {
            block.monitorFlags[1] = 0;
            element.reference().process(block);
        }
    });
    EXPECT_EQ(sink.waiting(), 8);
    sink.runTasks();
}

struct TCurveCase
{
    EFadeCurve shape;
    double x;
    double value;
};

TEST(FadeCurves, ShapesAreClampedToTheUnitRange)
{
    const TCurveCase cases[] = {
        {EFadeCurve::Linear, 0.25, 0.25},
        {EFadeCurve::Linear, 1.5, 1.0},
        {EFadeCurve::Linear, -0.5, 0.0},
        {EFadeCurve::Sine, 1.0, 1.0},
        {EFadeCurve::Sine, 0.5, std::sin(std::numbers::pi / 4)},
        {EFadeCurve::SquareRoot, 0.25, 0.5},
        {EFadeCurve::SquareRoot, -1.0, 0.0},
        {EFadeCurve::SCurve, 0.5, 0.5},
        {EFadeCurve::SCurve, 0.0, 0.0},
        {EFadeCurve::Logarithmic, 1.0, 1.0},
        {EFadeCurve::Logarithmic, 0.0, 0.0},
        {EFadeCurve::Logarithmic, -0.5, 0.0},
        {EFadeCurve::Square, 0.5, 0.25},
        {EFadeCurve::Exponential, 1.0, 1.0},
        {EFadeCurve::Exponential, 0.5, 9.0 / 99.0},
        {EFadeCurve::Exponential, 0.0, 0.0},
    };
    for (const TCurveCase& c : cases)
        EXPECT_NEAR(FadeCurveValue(c.shape, c.x), c.value, 1e-12) << int(c.shape) << " at " << c.x;
}

} // namespace
