#include "source/audio_io/streaming/streaming_log.h"

#include "foundation/logging/log_categories.h"
#include "source/shared/retain_ptr.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(StreamingLogEntry, PrintsTheDurationFormTheNumberFormOrTheBareLine)
{
    struct TCase
    {
        const char* name;
        std::optional<int64_t> duration;
        std::optional<int32_t> number;
        const char* expected;
    };
    const TCase cases[] = {
        {"bare", std::nullopt, std::nullopt, "12 / 3 : queue exhausted!"},
        {"number", std::nullopt, 7, "12 / 3 : queue exhausted! -> 7"},
        {"duration", 1500000, std::nullopt, "12 / 3 : queue exhausted! -> 1.5 ms"},
        {"both", 999, 7, "12 / 3 : queue exhausted! -> 999 ns"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStreamingLogEntry entry(0, 12, 3, "queue exhausted!");
        if (c.duration)
            entry.withDuration(*c.duration);
        if (c.number)
            entry.withNumber(*c.number);
        EXPECT_EQ(entry.text(), QByteArray(c.expected));
    }
}

TEST(StreamingLogEntry, ItsValueIsACopyOfTheWholeEntry)
{
    TStreamingLogEntry entry(55, 9, 255, "do Fade IN");
    entry.withNumber(4);
    const TAny value = entry.value();
    const TStreamingLogEntry* copy = value.get<TStreamingLogEntry>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->time, 55);
    EXPECT_EQ(copy->block, 9u);
    EXPECT_EQ(copy->session, 255u);
    EXPECT_EQ(copy->number, 4);
    EXPECT_STREQ(copy->message, "do Fade IN");
}

TEST(TextLogEntry, HoldsThePointerAndPrintsItsCharacters)
{
    static const char kText[] = "TTolvexProcessor::No Buffer";
    TLogEntry<const char*> entry(1, kText, 2);
    EXPECT_EQ(entry.text(), QByteArray(kText));
    const TAny value = entry.value();
    ASSERT_NE(value.get<const char*>(), nullptr);
    EXPECT_EQ(*value.get<const char*>(), kText);
    EXPECT_EQ(entry.tag, 2u);
    EXPECT_EQ(TLogEntry<const char*>(1, nullptr).text(), QByteArray());
}

TEST(QueueLevelText, ShowsOneDecimalAndTheShareOfTheReference)
{
    EXPECT_EQ(FormatQueueLevel(2.0, std::nullopt), QStringLiteral("2.0"));
    EXPECT_EQ(FormatQueueLevel(3.0, 4.0), QStringLiteral("3.0 (75%)"));
    EXPECT_EQ(FormatQueueLevel(5.0, 4.0), QStringLiteral("5.0 (125%)"));
}

class StreamingLogChannel : public ::testing::Test
{
protected:
    static constexpr int32_t kCapacity = 4;

    void add(uint64_t block) { channel->add(TStreamingLogEntry(0, block, 1, "x")); }
    // The blocks of the entries a reader takes now, oldest first.
    std::vector<uint64_t> takeAll()
    {
        std::vector<uint64_t> blocks;
        TAny value;
        int64_t time = 0;
        uint32_t tag = 0;
        while (channel->takeValue(value, time, tag))
            blocks.push_back(value.get<TStreamingLogEntry>()->block);
        return blocks;
    }

    TRetainPtr<TStreamingLogChannel> channel{
        new TStreamingLogChannel(LogAudioStreamingState(), "TolvexMess", kCapacity, ALogChannel::kTextChannel)};
};

TEST_F(StreamingLogChannel, AFullMainRingKeepsItsEntriesAndTheSideRingOverwritesItsOldest)
{
    for (uint64_t block = 1; block <= 4; ++block)
        add(block); // the main ring
    for (uint64_t block = 5; block <= 12; ++block)
        add(block); // the side ring, twice the capacity
    add(13); // overwrites 5
    EXPECT_EQ(takeAll(), (std::vector<uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(takeAll(), std::vector<uint64_t>{}) << "side entries move only with the next add";
    add(14);
    EXPECT_EQ(takeAll(), (std::vector<uint64_t>{6, 7, 8, 9}));
    add(15);
    EXPECT_EQ(takeAll(), (std::vector<uint64_t>{10, 11, 12, 13}));
}

TEST_F(StreamingLogChannel, AnEmptyChannelGivesNoTextAndLeavesTimeAndCodeAlone)
{
    QByteArray text("untouched");
    int64_t time = 77;
    uint32_t tag = 5;
    EXPECT_FALSE(channel->takeText(text, time, tag));
    EXPECT_EQ(text, QByteArray("untouched"));
    EXPECT_EQ(time, 77);
    EXPECT_EQ(tag, 5u);
}

TEST_F(StreamingLogChannel, AddingNeitherAllocatesNorLocksEvenWhenAReaderHoldsTheChannel)
{
    const TStreamingLogEntry entry(0, 1, 1, "Regulation done!");
    ExpectRealTime([&] {
        for (int i = 0; i < 20; ++i)
            channel->add(entry);
    });
    channel->mutex().lock(); // a reader
    ExpectRealTime([&] { channel->add(entry); });
    channel->mutex().unlock();
}

} // namespace
