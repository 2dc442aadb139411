#include "audio_types/sample_buffer.h"

#include "tests/support/log_capture.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

template<class T>
void Fill(TSampleBufferBase<T>& buffer, int32_t channels, int32_t frames)
{
    for (int32_t c = 0; c < channels; ++c) {
        for (int32_t i = 0; i < frames; ++i)
            buffer.channel(c)[i] = static_cast<T>(1000 * (c + 1) + i);
    }
}

template<class T>
bool Kept(const TSampleBufferBase<T>& buffer, int32_t channel, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        if (buffer.channel(channel)[i] != static_cast<T>(1000 * (channel + 1) + i))
            return false;
    }
    return true;
}

template<class T>
bool Zero(const TSampleBufferBase<T>& buffer, int32_t channel, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        if (buffer.channel(channel)[i] != 0)
            return false;
    }
    return true;
}

template<class T>
void ExpectPointersMatchArrays(const TSampleBufferBase<T>& buffer)
{
    ASSERT_GE(buffer.pointerList().size(), buffer.allocatedChannels());
    for (int32_t c = 0; c < buffer.allocatedChannels(); ++c) {
        EXPECT_EQ(buffer.channel(c), buffer.channelArrays()[c].data()) << c;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.channel(c)) % 64, 0u) << c;
    }
}

TEST(SampleBufferTest, ConstructionSetsUpChannelsAndLength)
{
    TSampleBuffer<double> buffer(3, 100);
    EXPECT_EQ(buffer.channelCount(), 3);
    EXPECT_EQ(buffer.length(), 100);
    EXPECT_EQ(buffer.reserve(), 0);
    EXPECT_EQ(buffer.allocatedChannels(), 3);
    EXPECT_EQ(buffer.allocatedFrames(), 100);
    ExpectPointersMatchArrays(buffer);

    TSampleBuffer<float> floats(2, 33);
    EXPECT_EQ(floats.allocatedFrames(), 33);
    ExpectPointersMatchArrays(floats);
}

TEST(SampleBufferTest, AllocateClearsByMode)
{
    const struct
    {
        ESampleClear mode;
        bool oldChannelsZeroed;
    } cases[] = {
        {ESampleClear::None, false},
        {ESampleClear::AllChannels, true},
        {ESampleClear::NewChannels, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TSampleBufferBase<double> buffer;
        buffer.allocate(2, 64, ESampleClear::None);
        Fill(buffer, 2, 64);
        buffer.allocate(4, 64, c.mode);
        EXPECT_EQ(buffer.allocatedChannels(), 4);
        ExpectPointersMatchArrays(buffer);
        for (int32_t channel : {0, 1})
            EXPECT_EQ(c.oldChannelsZeroed ? Zero(buffer, channel, 64) : Kept(buffer, channel, 64), true) << channel;
        if (c.mode != ESampleClear::None) {
            EXPECT_TRUE(Zero(buffer, 2, 64));
            EXPECT_TRUE(Zero(buffer, 3, 64));
        }
    }
}

TEST(SampleBufferTest, AllocateWithNewChannelsZeroesTheFramesAddedToOldChannels)
{
    TSampleBufferBase<double> buffer;
    buffer.allocate(2, 10, ESampleClear::None);
    Fill(buffer, 2, 10);
    buffer.allocate(2, 50, ESampleClear::NewChannels);
    for (int32_t channel : {0, 1}) {
        EXPECT_TRUE(Kept(buffer, channel, 10));
        for (int32_t i = 10; i < 50; ++i)
            ASSERT_EQ(buffer.channel(channel)[i], 0.0);
    }
}

TEST(SampleBufferTest, PointerListGrowsToTheChannelsAndNeverShrinks)
{
    TSampleBufferBase<float> buffer;
    buffer.allocate(5, 16, ESampleClear::AllChannels);
    EXPECT_EQ(buffer.pointerList().size(), 5);
    buffer.allocate(2, 16, ESampleClear::None);
    EXPECT_EQ(buffer.allocatedChannels(), 2);
    EXPECT_EQ(buffer.pointerList().size(), 5);
    ExpectPointersMatchArrays(buffer);
}

TEST(SampleBufferTest, SetSizeWithinTheStorageOnlySetsTheLength)
{
    TSampleBuffer<double> buffer(2, 100);
    const double* first = buffer.channel(0);
    buffer.setSize(2, 40);
    EXPECT_EQ(buffer.length(), 40);
    EXPECT_EQ(buffer.allocatedFrames(), 100);
    buffer.setSize(2, 100);
    EXPECT_EQ(buffer.length(), 100);
    EXPECT_EQ(buffer.allocatedFrames(), 100);
    EXPECT_EQ(buffer.channel(0), first);

    // A shorter length never allocates, whatever the reserve.
    buffer.setReserve(8);
    buffer.setSize(2, 97);
    EXPECT_EQ(buffer.allocatedFrames(), 100);
    buffer.setSize(2, 40);
    buffer.setSize(2, 95); // 95 + 8 does not fit
    EXPECT_EQ(buffer.length(), 95);
    EXPECT_EQ(buffer.allocatedFrames(), 103);
}

TEST(SampleBufferTest, SetSizeBeyondTheStorageReallocatesEveryChannelKeepingSamples)
{
    TSampleBuffer<double> buffer(3, 64);
    Fill(buffer, 3, 64);
    buffer.setSize(3, 5000);
    EXPECT_EQ(buffer.length(), 5000);
    EXPECT_EQ(buffer.allocatedFrames(), 5000);
    for (int32_t channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(buffer.channelArrays()[channel].capacity(), 5000);
        EXPECT_TRUE(Kept(buffer, channel, 64));
    }
    ExpectPointersMatchArrays(buffer);

    buffer.setSize(1, 10); // another channel count always allocates
    EXPECT_EQ(buffer.channelCount(), 1);
    EXPECT_EQ(buffer.allocatedChannels(), 1);
    EXPECT_EQ(buffer.allocatedFrames(), 10);
}

TEST(SampleBufferTest, NegativeCountsCountAsZero)
{
    TSampleBuffer<double> buffer(-2, -5);
    EXPECT_EQ(buffer.channelCount(), 0);
    EXPECT_EQ(buffer.length(), 0);
    buffer.setSize(2, 8);
    buffer.setSize(2, -1);
    EXPECT_EQ(buffer.length(), 0);
    EXPECT_EQ(buffer.allocatedFrames(), 8);

    TSampleBufferBase<double>::Channels arrays;
    TChannelPointerList<double> pointers;
    TSampleBufferBase<double> base;
    base.setupFromPool(-1, 8, arrays, pointers, [](TSampleBufferBase<double>::Channel&) {});
    EXPECT_EQ(base.allocatedChannels(), 0);
    EXPECT_EQ(base.channelArrays().size(), 0);
}

TEST(SampleBufferTest, MoveAndSwapExchangeAllFields)
{
    TSampleBuffer<double> a(2, 10);
    a.setReserve(4);
    const double* channel = a.channel(1);
    TSampleBuffer<double> b(std::move(a));
    EXPECT_EQ(b.channelCount(), 2);
    EXPECT_EQ(b.length(), 10);
    EXPECT_EQ(b.reserve(), 4);
    EXPECT_EQ(b.channel(1), channel);
    EXPECT_EQ(a.channelCount(), 0);
    EXPECT_EQ(a.allocatedChannels(), 0);
    EXPECT_EQ(a.channelPointers(), nullptr);
}

TEST(SampleBufferTest, SetupFromPoolAdoptsTheContainers)
{
    TSampleBufferBase<double>::Channels arrays;
    for (int i = 0; i < 6; ++i)
        arrays.emplaceBack();
    TChannelPointerList<double> pointers;
    pointers.setSize(6);
    double** adoptedPointers = pointers.data();
    const TSampleBufferBase<double>::Channel* adoptedArrays = arrays.data();

    TSampleBufferBase<double> buffer;
    int produced = 0;
    buffer.setupFromPool(4, 256, arrays, pointers, [&](TSampleBufferBase<double>::Channel& channel) {
        channel = TSampleBufferBase<double>::Channel(256, false);
        ++produced;
    });
    EXPECT_EQ(produced, 4);
    EXPECT_EQ(buffer.allocatedChannels(), 4);
    EXPECT_EQ(buffer.allocatedFrames(), 256);
    EXPECT_EQ(buffer.channelArrays().data(), adoptedArrays);
    EXPECT_EQ(buffer.channelArrays().size(), 4);
    EXPECT_EQ(buffer.pointerList().data(), adoptedPointers);
    EXPECT_EQ(buffer.pointerList().size(), 4);
    ExpectPointersMatchArrays(buffer);
    // The source got the buffer's own (empty) containers.
    EXPECT_EQ(arrays.size(), 0);
    EXPECT_EQ(pointers.data(), nullptr);
}

TEST(SampleBufferTest, SetupFromPoolGrowsSmallContainers)
{
    TSampleBufferBase<double>::Channels arrays;
    TChannelPointerList<double> pointers;
    pointers.setSize(2);
    TSampleBufferBase<double> buffer;
    buffer.setupFromPool(8, 16, arrays, pointers,
        [](TSampleBufferBase<double>::Channel& channel) { channel = TSampleBufferBase<double>::Channel(16, true); });
    EXPECT_EQ(buffer.channelArrays().size(), 8);
    EXPECT_EQ(buffer.pointerList().size(), 8);
    EXPECT_EQ(buffer.pointerList().capacity(), 8);
    ExpectPointersMatchArrays(buffer);
}

TEST(SampleBufferTest, EndNoteIsWrittenOnceWhenTheBufferGoes)
{
    static const QLoggingCategory category("kz.test.endnote", QtWarningMsg);
    QLoggingCategory::setFilterRules(QStringLiteral("kz.test.endnote.info=true"));
    TLogCapture capture;
    {
        TSampleBuffer<double> buffer(1, 8);
        buffer.attachEndNote(category, "block 7 done");
        TSampleBuffer<double> moved(std::move(buffer));
    }
    const std::vector<TCapturedMessage> messages = capture.take();
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "block 7 done");
    EXPECT_EQ(messages[0].type, QtInfoMsg);
    EXPECT_EQ(messages[0].category, "kz.test.endnote");
}

TEST(SampleBufferTest, EndNoteStaysSilentWhenTheCategoryIsOff)
{
    static const QLoggingCategory category("kz.test.quietnote", QtWarningMsg);
    TLogCapture capture;
    {
        TSampleBufferBase<float> buffer;
        buffer.attachEndNote(category, "nobody hears this");
    }
    EXPECT_TRUE(capture.take().empty());
}

} // namespace
