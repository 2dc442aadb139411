#include "source/audio_objects/audio_object_streamer.h"

#include "tests/support/order_queue_stand_in.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using TTestOrderQueue = TOrderQueueStandIn<8>;

class OrderQueueScope
{
public:
    explicit OrderQueueScope(int room)
    {
        TTestOrderQueue::instance().drain();
        TTestOrderQueue::instance().room = room;
        SetMainThreadOrderSink(&TTestOrderQueue::push);
    }
    ~OrderQueueScope()
    {
        SetMainThreadOrderSink(nullptr);
        TTestOrderQueue::instance().drain();
    }
};

// Delivers frame f of channel c as f + 1000 * c through its read map.
class TRampStreamer final : public AAudioObjectStreamer<double>
{
public:
    using AAudioObjectStreamer::AAudioObjectStreamer;

    // real-time: no locks, no allocation
    int32_t readBlock(double* const* channels, int32_t offset, int32_t frames, const TReadBlockRequest& request) override
    {
        adoptFrom(request);
        int32_t done = 0;
        while (done < frames) {
            int64_t documentFrame = 0;
            const int64_t got = m_readMap.read(frames - done, documentFrame);
            if (got <= 0)
                break;
            if (done == 0 && request.position)
                *request.position = documentFrame;
            for (int32_t c = 0; c < channelCount(); ++c) {
                for (int64_t i = 0; i < got; ++i)
                    channels[c][offset + done + i] = double(documentFrame + i + 1000 * c);
            }
            done += int32_t(got);
        }
        return done;
    }
};

struct TBlock
{
    explicit TBlock(int32_t frames)
        : left(size_t(frames))
        , right(size_t(frames))
        , channels{left.data(), right.data()}
    {
    }
    std::vector<double> left;
    std::vector<double> right;
    double* channels[2];
};

std::shared_ptr<TReadMapSystem> System(int64_t start, int64_t end)
{
    return std::make_shared<TReadMapSystem>(start, end);
}

TEST(AudioObjectStreamer, IdentityChannelsAndDefaults)
{
    const TRampStreamer a(0b101, {4096, 2, 77}, TReadMapSystem(0, 100));
    const TRampStreamer b(0b1, {}, TReadMapSystem());
    EXPECT_EQ(a.channelCount(), 2);
    EXPECT_EQ(b.channelCount(), 1);
    EXPECT_NE(a.streamerId(), b.streamerId());
    EXPECT_EQ(a.readSpec().blockSize, 4096);
    EXPECT_EQ(a.readSpec().value, 77);
    EXPECT_TRUE(a.ownReadMapSystem().map().contains(4611686018427387902));
    EXPECT_EQ(a.readMapSystem().streamedFrames, 0);
    EXPECT_EQ(a.activityCount(), 0);
    EXPECT_FALSE(a.activityFlag());
    EXPECT_EQ(a.activityLimit(), 2147483647);
}

TEST(AudioObjectStreamer, PassStateIsDestroyedOrNone)
{
    struct TState final : AAudioObjectStreamer<double>::IPassState
    {
        explicit TState(int& destroyed)
            : destroyed(destroyed)
        {
        }
        ~TState() override { ++destroyed; }
        int& destroyed;
    };
    TRampStreamer streamer(0b11, {}, TReadMapSystem(0, 10));
    EXPECT_FALSE(streamer.takePassState());
    int destroyed = 0;
    streamer.restorePassState(std::make_unique<TState>(destroyed));
    EXPECT_EQ(destroyed, 1);
}

TEST(AudioObjectStreamer, InboxCarriesValuesInOrder)
{
    TRampStreamer streamer(0b1, {}, TReadMapSystem(0, 10));
    int accepted = 0;
    for (int64_t i = 0; i < 60; ++i)
        accepted += streamer.postToStreamer({1, i}) ? 1 : 0;
    EXPECT_EQ(accepted, 50);
    TStreamerInboxValue value;
    ASSERT_TRUE(streamer.takeInboxValue(value));
    EXPECT_EQ(value.value, 0);
}

TEST(AudioObjectStreamer, NewReadMapSystems)
{
    OrderQueueScope queue(TTestOrderQueue::kSlots);
    TRampStreamer streamer(0b11, {}, TReadMapSystem(0, 1000));
    TBlock block(100);
    int64_t position = -1;
    TReadBlockRequest plain;
    plain.position = &position;

    ASSERT_EQ(streamer.readBlock(block.channels, 0, 100, plain), 100);
    EXPECT_EQ(position, 0);
    ASSERT_EQ(streamer.readBlock(block.channels, 0, 100, plain), 100);
    EXPECT_EQ(position, 100); // no new system: reading goes on
    EXPECT_EQ(block.right[5], 1105.0);

    // Keep the position: the new map covers it, so reading goes on at 200.
    std::shared_ptr<TReadMapSystem> kept = System(0, 5000);
    kept->firstFlag = 0;
    TReadBlockRequest keep = plain;
    keep.newReadMapSystem = &kept;
    keep.keepPosition = true;
    ASSERT_EQ(streamer.readBlock(block.channels, 0, 100, keep), 100);
    EXPECT_EQ(position, 200);
    EXPECT_FALSE(kept); // consumed
    EXPECT_EQ(streamer.readMapSystem().streamedFrames, 300); // the running count goes on

    // A fresh system (its reset flag set) chooses its own start.
    std::shared_ptr<TReadMapSystem> fresh = System(3000, 4000);
    TReadBlockRequest restart = plain;
    restart.newReadMapSystem = &fresh;
    ASSERT_EQ(streamer.readBlock(block.channels, 0, 100, restart), 100);
    EXPECT_EQ(position, 3000);

    // The map runs out inside a block: only the frames read count.
    std::shared_ptr<TReadMapSystem> tail = System(990, 1000);
    restart.newReadMapSystem = &tail;
    EXPECT_EQ(streamer.readBlock(block.channels, 0, 100, restart), 10);
    EXPECT_EQ(streamer.readBlock(block.channels, 0, 100, plain), 0);
}

TEST(AudioObjectStreamer, ReleasesReachTheMainThread)
{
    OrderQueueScope queue(TTestOrderQueue::kSlots);
    TTestOrderQueue& orders = TTestOrderQueue::instance();
    TRampStreamer streamer(0b11, {}, TReadMapSystem(0, 1000));
    const TReadMap* oldMap = &streamer.readMapSystem().map();
    TBlock block(64);

    std::shared_ptr<TReadMapSystem> next = System(0, 2000);
    TReadBlockRequest request;
    request.newReadMapSystem = &next;
    ExpectRealTime([&] { streamer.readBlock(block.channels, 0, 64, request); });

    // The streamer held the old map alone: now only an order holds it, and
    // the system's last owner waits in an order too.
    ASSERT_EQ(orders.count, 2);
    const TRetainPtr<TReadMap>* heldMap = orders.orders[0].get<TRetainPtr<TReadMap>>();
    ASSERT_NE(heldMap, nullptr);
    EXPECT_EQ(heldMap->get(), oldMap);
    EXPECT_EQ((*heldMap)->referenceCount(), 1);
    const auto* heldSystem = orders.orders[1].get<std::shared_ptr<TReadMapSystem>>();
    ASSERT_NE(heldSystem, nullptr);
    EXPECT_EQ(heldSystem->use_count(), 1);
    orders.drain(); // the main thread frees them

    // A map that others still hold is not handed over.
    std::shared_ptr<TReadMapSystem> shared = System(0, 3000);
    const TRetainPtr<TReadMap> alsoHeld = streamer.readMapSystem().mapHandle();
    request.newReadMapSystem = &shared;
    streamer.readBlock(block.channels, 0, 64, request);
    EXPECT_EQ(orders.count, 1); // only the system's owner
}

TEST(AudioObjectStreamer, FullQueueKeepsOrdersUntilThereIsRoom)
{
    OrderQueueScope queue(0);
    TTestOrderQueue& orders = TTestOrderQueue::instance();
    TRampStreamer streamer(0b11, {}, TReadMapSystem(0, 100000));
    TBlock block(16);

    std::weak_ptr<TReadMapSystem> firstSystem;
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<TReadMapSystem> next = System(0, 100000 + i);
        if (i == 0)
            firstSystem = next;
        TReadBlockRequest request;
        request.newReadMapSystem = &next;
        ExpectRealTime([&] { streamer.readBlock(block.channels, 0, 16, request); });
    }
    // The first adoption hands over the constructor's map and its system;
    // later maps are still held by their waiting systems, so only the
    // systems go.
    EXPECT_EQ(orders.count, 0);
    EXPECT_EQ(streamer.pendingReleases().waiting(), 4);
    EXPECT_FALSE(firstSystem.expired()); // nothing freed on the streaming thread

    // Room again: the next block hands the waiting orders over, oldest first.
    orders.room = TTestOrderQueue::kSlots;
    TReadBlockRequest plain;
    streamer.readBlock(block.channels, 0, 16, plain);
    EXPECT_EQ(orders.count, 4);
    EXPECT_EQ(streamer.pendingReleases().waiting(), 0);
    EXPECT_NE(orders.orders[0].get<TRetainPtr<TReadMap>>(), nullptr);
    orders.drain();
    EXPECT_TRUE(firstSystem.expired());
    EXPECT_EQ(streamer.pendingReleases().releasedInPlace(), 0);
}

TEST(AudioObjectStreamer, PendingListOverflowReleasesInPlace)
{
    OrderQueueScope queue(0);
    TPendingReleases releases;
    std::vector<std::weak_ptr<int>> watched;
    for (int i = 0; i < TPendingReleases::kCapacity + 3; ++i) {
        auto value = std::make_shared<int>(i);
        watched.push_back(value);
        releases.post(TAny(std::move(value)));
    }
    EXPECT_EQ(releases.waiting(), TPendingReleases::kCapacity);
    EXPECT_EQ(releases.releasedInPlace(), 3);
    EXPECT_FALSE(watched.front().expired()); // the oldest wait; the overflow went
    EXPECT_TRUE(watched.back().expired());

    SetMainThreadOrderSink(nullptr); // no application: released where posted
    releases.flush();
    EXPECT_EQ(releases.waiting(), 0);
    EXPECT_TRUE(watched.front().expired());
}

} // namespace
