#include "foundation/logging/log_channel.h"

#include "tests/support/allocation_counter.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(TestChannelCategory, "Test.LogChannel", QtInfoMsg)

using TDoubleChannel = TLogChannel<TLogEntry<double>>;
using TDurationChannel = TLogChannel<TLogEntry<std::chrono::nanoseconds>>;

TRetainPtr<TDoubleChannel> MakeChannel(int32_t capacity)
{
    return TRetainPtr<TDoubleChannel>(new TDoubleChannel(TestChannelCategory(), "test", capacity));
}

// Entry i carries the value i and the time 1000 + i.
void AddRange(TDoubleChannel& channel, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        channel.add(TLogEntry<double>(1000 + i, double(i)));
}

std::vector<int> Drain(ALogChannel& channel)
{
    std::vector<int> values;
    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    while (channel.takeValue(value, time, tag)) {
        values.push_back(int(*value.get<double>()));
        EXPECT_EQ(time, 1000 + values.back());
    }
    return values;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> values;
    for (int i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}

TEST(LogChannel, ConstructionKeepsNameCategoryKindAndFlag)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(4);
    EXPECT_EQ(channel->name(), QByteArray("test"));
    EXPECT_EQ(channel->category(), &TestChannelCategory());
    EXPECT_EQ(channel->kind(), ALogChannel::kValueChannel);
    EXPECT_FALSE(channel->isTextChannel());
    EXPECT_EQ(channel->isEnabled(), TestChannelCategory().isInfoEnabled());
    EXPECT_EQ(channel->capacity(), 4);
    const TRetainPtr<TDoubleChannel> other = MakeChannel(4);
    EXPECT_NE(channel->id(), other->id());
    const TDoubleChannel text(TestChannelCategory(), "text", 4, ALogChannel::kTextChannel);
    EXPECT_TRUE(text.isTextChannel());
}

// A producer without a consumer, then a consumer that drains now and then:
// the main ring keeps the oldest entries, the overflow ring the newest.
struct TRingStep
{
    int adds; // entries added before draining, numbered on from the last step
    std::vector<int> drained;
};

struct TRingCase
{
    const char* name;
    int32_t capacity;
    std::vector<TRingStep> steps;
};

class LogChannelRings : public ::testing::TestWithParam<TRingCase>
{
};

TEST_P(LogChannelRings, KeepOldestInRingAndNewestInOverflow)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(GetParam().capacity);
    int next = 0;
    for (const TRingStep& step : GetParam().steps) {
        AddRange(*channel, next, step.adds);
        next += step.adds;
        EXPECT_EQ(Drain(*channel), step.drained) << "after entry " << next - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogChannelRings,
    ::testing::Values(
        TRingCase{"RoomForAll", 3, {{2, {0, 1}}, {3, {2, 3, 4}}}},
        // 100 in the ring, the newest 200 of the 250 others in the overflow
        TRingCase{"SlowConsumer",
                  100,
                  {{350, Range(0, 99)}, {1, Range(150, 249)}, {1, Range(250, 349)}, {1, Range(350, 352)}}},
        TRingCase{"OneSlot", 1, {{4, {0}}, {1, {2}}, {1, {3}}, {1, {4}}, {0, {}}, {1, {5}}}},
        TRingCase{"NoSlots", 0, {{5, {}}, {1, {}}}},
        TRingCase{"NegativeCapacityHasNoSlots", -3, {{2, {}}}}),
    [](const ::testing::TestParamInfo<TRingCase>& info) { return std::string(info.param.name); });

TEST(LogChannel, EntriesAddedWhileTheConsumerHoldsTheChannelWaitInTheOverflow)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(3);
    channel->mutex().lock(); // as the consumer does while it takes an entry
    AddRange(*channel, 0, 5);
    channel->mutex().unlock();
    EXPECT_EQ(Drain(*channel), std::vector<int>{}); // the overflow is not read
    AddRange(*channel, 5, 1); // moves the waiting entries first, in order
    EXPECT_EQ(Drain(*channel), Range(0, 2));
    AddRange(*channel, 6, 1);
    EXPECT_EQ(Drain(*channel), Range(3, 5));
    AddRange(*channel, 7, 1);
    EXPECT_EQ(Drain(*channel), Range(6, 7));
}

TEST(LogChannel, OverflowKeepsTheNewestWhenTheConsumerHoldsTheChannelLong)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(2);
    AddRange(*channel, 0, 2); // ring full
    channel->mutex().lock();
    AddRange(*channel, 2, 6); // overflow holds 4: the oldest two are overwritten
    channel->mutex().unlock();
    EXPECT_EQ(Drain(*channel), Range(0, 1));
    AddRange(*channel, 8, 1);
    EXPECT_EQ(Drain(*channel), Range(4, 5));
    AddRange(*channel, 9, 1);
    EXPECT_EQ(Drain(*channel), Range(6, 7));
    AddRange(*channel, 10, 1);
    EXPECT_EQ(Drain(*channel), Range(8, 9));
    AddRange(*channel, 11, 1);
    EXPECT_EQ(Drain(*channel), Range(10, 11));
}

TEST(LogChannel, TakeGivesTimeTagAndPayloadAndLeavesThemWhenEmpty)
{
    TDurationChannel channel(TestChannelCategory(), "durations", 4);
    channel.add(TLogEntry<std::chrono::nanoseconds>(42, std::chrono::nanoseconds(1500), 9));
    channel.add(TLogEntry<std::chrono::nanoseconds>(43, std::chrono::nanoseconds(-7), 0));

    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    ASSERT_TRUE(channel.takeValue(value, time, tag));
    EXPECT_EQ(value.get<std::chrono::nanoseconds>()->count(), 1500);
    EXPECT_EQ(time, 42);
    EXPECT_EQ(tag, 9u);

    QByteArray text;
    ASSERT_TRUE(channel.takeText(text, time, tag));
    EXPECT_EQ(text, QByteArray("-7"));
    EXPECT_EQ(time, 43);
    EXPECT_EQ(tag, 0u);

    text = "kept";
    time = 77;
    tag = 5;
    EXPECT_FALSE(channel.takeText(text, time, tag));
    EXPECT_EQ(text, QByteArray("kept"));
    EXPECT_FALSE(channel.takeValue(value, time, tag));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(time, 77);
    EXPECT_EQ(tag, 5u);
}

TEST(LogChannel, TextOfDoubleEntriesHasTwoDecimals)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(4);
    channel->add(TLogEntry<double>(1, 3.14159));
    channel->add(TLogEntry<double>(2, 0.0));
    QByteArray text;
    int64_t time = 0;
    uint32_t tag = 0;
    ASSERT_TRUE(channel->takeText(text, time, tag));
    EXPECT_EQ(text, QByteArray("3.14"));
    ASSERT_TRUE(channel->takeText(text, time, tag));
    EXPECT_EQ(text, QByteArray("0.00"));
}

TEST(LogChannel, ResetDropsTheEntriesOfBothRings)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(2);
    AddRange(*channel, 0, 5); // 2 in the ring, 3 waiting
    {
        QMutexLocker lock(&channel->mutex()); // the logger resets under the mutex
        channel->reset();
    }
    EXPECT_EQ(Drain(*channel), std::vector<int>{});
    AddRange(*channel, 10, 1);
    EXPECT_EQ(Drain(*channel), std::vector<int>{10});
}

// What the real-time producers rely on: add never allocates, whichever
// ring the entry goes to.
TEST(LogChannel, AddAllocatesNothing)
{
    if (!TAllocationCounter::available())
        GTEST_SKIP() << "the sanitizer runtime owns the allocator";
    const TRetainPtr<TDoubleChannel> doubles = MakeChannel(8);
    TTimeValueMonitoredChannel durations(TestChannelCategory(), "durations", 8);
    TFloatValueMonitoredChannel floats(TestChannelCategory(), "floats", false, 8);

    TAllocationCounter counter;
    for (int round = 0; round < 3; ++round) {
        AddRange(*doubles, 0, 30); // ring, then overflow, then overwriting it
        for (int i = 0; i < 30; ++i) {
            durations.add(TLogEntry<std::chrono::nanoseconds>(i, std::chrono::nanoseconds(i)));
            floats.addValue(i);
        }
        doubles->mutex().lock(); // a consumer holds the channels
        durations.mutex().lock();
        AddRange(*doubles, 0, 30);
        for (int i = 0; i < 30; ++i)
            durations.add(TLogEntry<std::chrono::nanoseconds>(i, std::chrono::nanoseconds(i)));
        durations.mutex().unlock();
        doubles->mutex().unlock();
    }
    EXPECT_EQ(counter.count(), 0);
}

// One producer thread and a draining consumer: whatever reaches the
// consumer comes in the order it was added, nothing twice.
TEST(LogChannel, DrainedWhileAddingKeepsTheOrder)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(64);
    constexpr int kCount = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        AddRange(*channel, 0, kCount);
        done = true;
    });
    std::vector<int> seen;
    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    while (!done.load()) {
        while (channel->takeValue(value, time, tag))
            seen.push_back(int(*value.get<double>()));
    }
    producer.join();
    channel->add(TLogEntry<double>(1000 + kCount, double(kCount))); // moves what still waits
    const std::vector<int> rest = Drain(*channel);
    seen.insert(seen.end(), rest.begin(), rest.end());

    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_LT(seen[i - 1], seen[i]) << "at " << i;
    EXPECT_LE(seen.size(), size_t(kCount) + 1);
}

// Several producers on one channel and a consumer that drains and resets:
// the overflow ring stays consistent (a thread sanitizer build checks the
// guard); every entry taken is one that was added.
TEST(LogChannel, SeveralProducersAndResetsLeaveTheRingsConsistent)
{
    const TRetainPtr<TDoubleChannel> channel = MakeChannel(16);
    constexpr int kPerProducer = 50000;
    std::atomic<int> running{3};
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
                channel->add(TLogEntry<double>(1000 + p * kPerProducer + i, double(p * kPerProducer + i)));
            --running;
        });
    }
    int taken = 0;
    int rounds = 0;
    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    const auto drain = [&] {
        while (channel->takeValue(value, time, tag)) {
            const double v = *value.get<double>();
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 3 * kPerProducer);
            ASSERT_EQ(time, 1000 + int64_t(v));
            ++taken;
        }
    };
    while (running.load() > 0) {
        drain();
        if (++rounds % 16 == 0) {
            QMutexLocker lock(&channel->mutex());
            channel->reset();
        }
    }
    for (std::thread& producer : producers)
        producer.join();
    // A last reset may have come after the last add: the channel must still
    // take new entries.
    channel->add(TLogEntry<double>(1000, 0.0));
    drain();
    EXPECT_GT(taken, 0);
}

} // namespace
