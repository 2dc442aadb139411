#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/read_map/read_map.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(AudioQueueBlock, SetFramesRefusesMoreThanTheCapacity)
{
    TAudioQueueBlock block(44100, 128, 2, EBlockBufferMode::InPlace);
    EXPECT_FALSE(block.setFrames(129));
    EXPECT_EQ(block.frames, 128);
    EXPECT_TRUE(block.setFrames(100));
    EXPECT_EQ(block.frames, 100);
    EXPECT_EQ(block.blockFrames, 100);

    TAudioQueueBlock separate(44100, 128, 2, EBlockBufferMode::Separate);
    EXPECT_TRUE(separate.setFrames(50));
    EXPECT_EQ(separate.frames, 50);
    EXPECT_EQ(separate.blockFrames, 128) << "only an in-place record changes the frames handed in";
}

TEST(AudioQueueBlock, ResizeNeverLowersTheChannelCount)
{
    TAudioQueueBlock block(44100, 64, 6, EBlockBufferMode::Separate);
    ASSERT_TRUE(block.resize(4096, 2));
    EXPECT_EQ(block.channels, 6);
    EXPECT_EQ(block.channelsCopy, 6);
    EXPECT_EQ(block.capacityFrames, 4096);
    for (int32_t c = 0; c < 6; ++c) {
        block.inputChannels[c][4095] = 1.0;
        block.outputChannels[c][4095] = 2.0;
    }
    EXPECT_NE(block.inputChannels, block.outputChannels);
}

TEST(AudioQueueBlock, ARecordWithoutBuffersRefusesToResizeAndKeepsTheCallersArrays)
{
    double left[4] = {};
    double right[4] = {};
    double* channels[] = {left, right};
    TAudioQueueBlock block(channels, nullptr, 4, 2, 48000);
    EXPECT_EQ(block.bufferMode, EBlockBufferMode::None);
    EXPECT_FALSE(block.resize(1024, 2));
    block.refreshChannelPointers();
    EXPECT_EQ(block.inputChannels, channels);
    EXPECT_EQ(block.outputChannels, nullptr);
    EXPECT_EQ(block.writeChannels(), channels);

    TAudioQueueBlock empty(48000, 64, 2, EBlockBufferMode::None);
    EXPECT_EQ(empty.inputChannels, nullptr);
    EXPECT_FALSE(empty.resize(64, 2));
}

TEST(AudioQueueBlock, DefaultsOfANewRecord)
{
    TAudioQueueBlock block(44100, 64, 2, EBlockBufferMode::InPlace);
    EXPECT_EQ(block.position, -1);
    EXPECT_EQ(block.endPosition, -1);
    EXPECT_EQ(block.tempo, 120.0);
    EXPECT_EQ(block.timeSignatureNumerator, 4);
    EXPECT_EQ(block.frameRate, 25);
    EXPECT_TRUE(block.passFlag());
    EXPECT_TRUE(block.firstOfStream());
    EXPECT_TRUE(block.resetFlag);
    EXPECT_EQ(block.inputChannels[1][63], 0.0);
}

TEST(AudioQueueBlock, CopyPassStateTakesTheStreamStateAndSetsThePassFlags)
{
    TAudioQueueBlock pass(44100, 64, 2, EBlockBufferMode::InPlace);
    pass.streamStatus = 3;
    pass.setAudible(true);
    pass.passMark = 9;
    pass.mutedChannelMask = 0x5;
    pass.mutedChannelWord = 2;
    pass.flags = {1, 1, 1, 0};
    pass.monitorFlags = {1, 1, 0, 0};
    TAudioQueueBlock pushed(44100, 16, 2, EBlockBufferMode::InPlace);
    pushed.copyPassState(pass);
    EXPECT_EQ(pushed.streamStatus, 3);
    EXPECT_EQ(pushed.live, 1);
    EXPECT_TRUE(pushed.isAudible());
    EXPECT_EQ(pushed.passMark, 9);
    EXPECT_EQ(pushed.mutedChannelMask, 0x5);
    EXPECT_EQ(pushed.mutedChannelWord, 2);
    EXPECT_EQ(pushed.flags, (std::array<uint8_t, 4>{1, 0, 1, 1}));
    EXPECT_EQ(pushed.monitorFlags, (std::array<uint8_t, 4>{1, 0, 1, 1}));
}

TEST(AudioQueueBlock, TimingReadingsGiveTheTimeSinceThePreviousReading)
{
    TBlockTiming timing;
    EXPECT_EQ(timing.read(1000), 0) << "a first reading before any start";
    timing.start(5000);
    EXPECT_EQ(timing.read(5300), 300);
    EXPECT_EQ(timing.read(5350), 50);
    EXPECT_EQ(timing.state, 1);
}

TEST(MultiChannelBuffer, ReserveWithTheSameChannelsAndFewerFramesKeepsTheStorage)
{
    TMultiChannelBuffer buffer;
    buffer.setMargin(16);
    buffer.reserve(6, 1000);
    double* first = buffer.storage().channel(0);
    buffer.reserve(6, 500);
    EXPECT_EQ(buffer.storage().channel(0), first);
    EXPECT_EQ(buffer.frames(), 500);
    buffer.reserve(6, 1000);
    EXPECT_EQ(buffer.storage().channel(0), first) << "still within the storage";
    buffer.reserve(4, 1000);
    EXPECT_EQ(buffer.channels(), 4);
}

TEST(AudioQueueContext, DefaultsOfANewContext)
{
    const TAudioQueueContext context;
    EXPECT_EQ(context.speed, 1.0);
    EXPECT_EQ(context.tempo, 120.0);
    EXPECT_EQ(context.timeSignatureNumerator, 4);
    EXPECT_EQ(context.timeSignatureDenominator, 4);
    EXPECT_EQ(context.frameRate, 25);
    EXPECT_EQ(context.extraByte, -1);
    EXPECT_EQ(context.readMap, nullptr);
    EXPECT_TRUE(context.name.isEmpty());
    EXPECT_EQ(context.sharedRecord.get(), SharedRecord::sharedNull());
}

TEST(AudioQueueContext, ACopySharesTheReadMapAndItsDestructionLeavesTheSourceIntact)
{
    TAudioQueueContext context(1);
    context.readMap = std::make_shared<TReadMapSystem>(0, 100);
    context.readMap->frame = 5;
    context.name = QStringLiteral("play");
    {
        TAudioQueueContext copy(context);
        EXPECT_EQ(copy.readMap, context.readMap);
        EXPECT_EQ(copy.name, context.name);
    }
    ASSERT_NE(context.readMap, nullptr);
    EXPECT_EQ(context.readMap->frame, 5);
    EXPECT_EQ(context.readMap.use_count(), 1);
}

struct TOptionsCase
{
    uint64_t options;
    bool deviceQueue;
};

TEST(AudioQueueContext, OptionsAreBytesOfTheWord)
{
    const TOptionsCase cases[] = {
        {QueueOptionBit(EQueueOption::DeviceDriven), true},
        {QueueOptionBit(EQueueOption::DeviceDriven) | QueueOptionBit(EQueueOption::CreatorDriven), false},
        {QueueOptionBit(EQueueOption::CreatorDriven), false},
        {0, false},
        {0xFF, true},
    };
    for (const TOptionsCase& c : cases)
        EXPECT_EQ(TAudioQueueContext(c.options).isRealTimeDeviceQueue(), c.deviceQueue) << std::hex << c.options;
    EXPECT_TRUE(TAudioQueueContext(uint64_t(1) << 40).option(EQueueOption::SpontaneousAudio));
}

class TDeviceWithBlock final : public IAudioDeviceHooks
{
public:
    explicit TDeviceWithBlock(int32_t block)
        : m_block(block)
    {
        InstallAudioDeviceHooks(this);
    }
    ~TDeviceWithBlock() override { InstallAudioDeviceHooks(nullptr); }
    int32_t deviceBlockSize() const override { return m_block; }

private:
    int32_t m_block;
};

struct TApplyCase
{
    uint64_t options;
    int32_t deviceBlock;
    int32_t blockSize;
};

TEST(AudioQueueContext, ApplyingAContextResetsTheSpeedAndCapsTheBlockSize)
{
    const TApplyCase cases[] = {
        {1, 8192, 4096},
        {1, 256, 256},
        {1, 0, 4096},
        {0, 256, 4096},
    };
    for (const TApplyCase& c : cases) {
        TDeviceWithBlock device(c.deviceBlock);
        TAudioQueueContext given(c.options);
        given.speed = 2.0;
        given.tempo = 90.0;
        TAudioQueueContext running;
        given.applyTo(running);
        EXPECT_EQ(running.speed, 1.0);
        EXPECT_EQ(running.tempo, 90.0);
        EXPECT_EQ(running.blockSize, c.blockSize) << c.options << " " << c.deviceBlock;
    }
}

} // namespace
