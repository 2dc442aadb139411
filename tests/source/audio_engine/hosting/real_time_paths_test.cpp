// The block paths of this elements that run on real-time queue
// threads, once warmed up, under the real-time check: no allocation and no
// blocking lock per block.

#include "tests/source/audio_engine/hosting/test_hosting.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/render_test_support.h"

#include "audio_types/layout_registry.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/sample_ring.h"
#include "source/audio_engine/system_plugins/frequency_mask_splitter.h"
#include "source/audio_engine/system_plugins/spi_vst_wrapper.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"
#include "source/audio_engine/system_plugins/wet_dry_combiner.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

namespace {

class RealTimePaths : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
    void SetUp() override
    {
        if (!TRealTimeCheck::available())
            GTEST_SKIP() << "no real-time check in this build";
    }

    template <typename TElement>
    std::unique_ptr<TElement> inserted(const char* name)
    {
        auto element = std::make_unique<TElement>(SystemDescriptor(name), &queue);
        int32_t rate = 48000;
        int32_t channels = 2;
        TSpeakerMap::Ptr map = StereoSpeakerMap();
        EXPECT_EQ(element->ap_insertInQueue(rate, channels, map).code, 0);
        EXPECT_EQ(element->ap_prepareProcessingPass(queue.context).code, 0);
        return element;
    }

    TPushRecordingQueue queue{kDeviceQueue};
    TAudioQueueBlock block{48000, 8192, 2, EBlockBufferMode::InPlace};
};

TEST_F(RealTimePaths, RingsAndDelayLinesReadAndWriteWithoutAllocating)
{
    TSampleRing ring;
    ring.resize(2, 1024);
    TDelayLine delay;
    delay.configure(2, 100, false);
    (void)block.setFrames(256);
    ExpectRealTime([&] {
        for (int32_t i = 0; i < 20; ++i) {
            ring.write(block.inputChannels, 0, 256, true);
            ring.read(block.inputChannels, 2, 0, 200, true, 1.0);
            ring.drop(10);
            delay.process(block.inputChannels, block.inputChannels, 0, 256);
        }
    });
}

TEST_F(RealTimePaths, TheDispatcherCombinerAndRoomCorrectionPassBlocksWithoutAllocating)
{
    auto dispatcher = inserted<TPostInputDispatcherPlugin>(kPostInputDispatcherName);
    auto combiner = inserted<TWetDryCombinerPlugin>(kWetDryCombinerName);
    auto room = inserted<TRoomCorrectionPatchBayPlugin>(kRoomCorrectionName);
    combiner->setMeasuring(true);
    combiner->dryTapReady() = 1;
    combiner->dryRing().resize(2, 48000);
    combiner->setBypassMode(2);
    (void)block.setFrames(256);
    dispatcher->ap_process(block); // the first block sizes the dry ring
    ExpectRealTime([&] {
        for (int32_t i = 0; i < 20; ++i) {
            (void)block.setFrames(256);
            dispatcher->ap_process(block);
            combiner->ap_process(block);
            room->ap_process(block);
        }
    });
}

TEST_F(RealTimePaths, AHostedPluginProcessesItsBlocksWithoutAllocating)
{
    TTestPluginHosting hosting;
    hosting.makeEffect = [] {
        auto effect = std::make_shared<TFakeVst2Effect>();
        effect->delay = 300;
        return effect;
    };
    TVstAudioQueueElement element(HostedDescriptor("vst2.gain"), QStringLiteral("Gain"), nullptr, &queue, nullptr, 0,
                                  -1, 5);
    int32_t rate = 48000;
    int32_t channels = 2;
    TSpeakerMap::Ptr map = StereoSpeakerMap();
    ASSERT_EQ(element.ap_insertInQueue(rate, channels, map).code, 0);
    queue.context.blockSize = 256;
    ASSERT_EQ(element.ap_prepareProcessingPass(queue.context).code, 0);
    (void)block.setFrames(256);
    element.ap_process(block); // warms the effect stand-in up
    ExpectRealTime([&] {
        for (int32_t i = 0; i < 20; ++i) {
            (void)block.setFrames(256);
            element.ap_process(block);
        }
    });
}

} // namespace
