#include "audio_types/spontaneous_pipeline.h"

#include "audio_types/value_pool.h"
#include "tests/audio_types/value_pool_test_access.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using TBlock = TAudioBlockRing::TBlock;

// A pool to take blocks from; a test keeps a copy of each block to see when
// the stream lets it go.
class SpontaneousPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LockFree::SetRefillPoster(&DropRefill);
        pool.prefill(64);
    }
    void TearDown() override { LockFree::SetRefillPoster(nullptr); }

    TBlock take() { return pool.takeBuffer(1); }

    TAudioBufferPool pool{"TAudioEngine::RealTimeBufferPool", 64};
};

std::vector<int64_t> Owners(TSpontaneousPipelineList& list)
{
    std::vector<int64_t> owners;
    for (const TSpontaneousPipeline& pipeline : list)
        owners.push_back(pipeline.owner);
    return owners;
}

TEST_F(SpontaneousPipelineTest, RingLengthFollowsTheQueueBlockSize)
{
    const struct
    {
        int32_t blockSize;
        int32_t length;
    } cases[] = {{1024, 187}, {4096, 46}, {128, 1500}, {192000, 1}, {0, 0}, {-512, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TSpontaneousPipeline::ringLength(c.blockSize), c.length) << c.blockSize;
        const TSpontaneousPipeline pipeline(7, c.blockSize, &pool);
        EXPECT_EQ(pipeline.stream.blocks.length(), c.length) << c.blockSize;
        EXPECT_EQ(pipeline.stream.blocks.slotCount(), c.length) << c.blockSize;
    }
}

TEST_F(SpontaneousPipelineTest, ANewPipelineIsEmptyAndIdleFree)
{
    const TSpontaneousPipeline pipeline(-5, 1024, &pool);
    EXPECT_EQ(pipeline.owner, -5);
    EXPECT_EQ(pipeline.idlePasses, 0);
    EXPECT_EQ(pipeline.stream.id, 0);
    EXPECT_EQ(pipeline.stream.pool, &pool);
    EXPECT_FALSE(pipeline.stream.flag);
    EXPECT_TRUE(pipeline.stream.speakerIndex.isEmpty());
    EXPECT_EQ(pipeline.stream.speakers.get(), EmptySpeakerMap().get());
    EXPECT_EQ(pipeline.stream.blocks.entries(), 0);
    EXPECT_EQ(pipeline.stream.blocks.writeIndex(), 0);
    EXPECT_TRUE(pipeline.stream.blocks.releasesConsumedAtOnce());
    EXPECT_FALSE(pipeline.stream.blocks.growable());
}

TEST_F(SpontaneousPipelineTest, RemovingIdlePipelinesKeepsTheOthersInOrder)
{
    const struct
    {
        std::vector<int32_t> idle;
        std::vector<int64_t> remaining;
        int64_t removed;
    } cases[] = {
        {{3, 10, 9, 12}, {1, 3}, 2},
        {{3, 9, 0}, {1, 2, 3}, 0},
        {{10, 11}, {}, 2},
        {{10, 1, 2}, {2, 3}, 1},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        TSpontaneousPipelineList list;
        for (size_t i = 0; i < c.idle.size(); ++i)
            list.insertOrReplace(TSpontaneousPipeline(int64_t(i) + 1, 1024, &pool)).idlePasses = c.idle[i];
        const int32_t capacity = list.capacity();
        EXPECT_EQ(list.removeIdle(), c.removed) << c.idle.size();
        EXPECT_EQ(Owners(list), c.remaining) << c.idle.size();
        EXPECT_EQ(list.capacity(), capacity);
        for (const TSpontaneousPipeline& pipeline : list)
            EXPECT_EQ(pipeline.idlePasses, c.idle[size_t(pipeline.owner - 1)]);
    }
}

TEST_F(SpontaneousPipelineTest, RemovingByOwner)
{
    TSpontaneousPipelineList list;
    EXPECT_EQ(list.removeOwner(1), 0);
    for (int64_t owner : {4, 2, 8})
        list.insertOrReplace(TSpontaneousPipeline(owner, 1024, &pool));
    EXPECT_EQ(list.removeOwner(3), 0);
    EXPECT_EQ(Owners(list), (std::vector<int64_t>{2, 4, 8}));
    EXPECT_EQ(list.removeOwner(4), 1);
    EXPECT_EQ(Owners(list), (std::vector<int64_t>{2, 8}));
    EXPECT_EQ(list.findOwner(4), nullptr);
}

TEST_F(SpontaneousPipelineTest, OwnersAreOrderedAsSignedValues)
{
    TSpontaneousPipelineList list;
    const int64_t topBit = std::numeric_limits<int64_t>::min() + 5;
    for (int64_t owner : {int64_t(1), topBit, int64_t(-1), std::numeric_limits<int64_t>::max(), int64_t(0)})
        list.insertOrReplace(TSpontaneousPipeline(owner, 1024, &pool));
    EXPECT_EQ(Owners(list), (std::vector<int64_t>{topBit, -1, 0, 1, std::numeric_limits<int64_t>::max()}));
}

TEST_F(SpontaneousPipelineTest, AMoveLeavesTheSourceEmpty)
{
    TBlock kept = take();
    TSpontaneousPipeline source(3, 1024, &pool);
    source.idlePasses = 4;
    source.stream.flag = true;
    source.stream.speakerIndex.append({kSpeakerLeft, 0});
    source.stream.push(TBlock(kept));
    ASSERT_EQ(kept->referenceCount(), 2);

    TBlock replaced = take();
    TSpontaneousPipeline destination(9, 4096, nullptr);
    destination.stream.push(TBlock(replaced));
    ASSERT_EQ(replaced->referenceCount(), 2);

    destination = std::move(source);
    EXPECT_EQ(replaced->referenceCount(), 1); // the destination's own block went
    EXPECT_EQ(destination.owner, 3);
    EXPECT_EQ(destination.idlePasses, 4);
    EXPECT_TRUE(destination.stream.flag);
    EXPECT_EQ(destination.stream.pool, &pool);
    EXPECT_EQ(destination.stream.blocks.entries(), 1);
    EXPECT_EQ(destination.stream.blocks.length(), 187);
    EXPECT_EQ(destination.stream.speakerIndex.size(), 1);

    EXPECT_EQ(source.stream.blocks.entries(), 0);
    EXPECT_EQ(source.stream.blocks.length(), 0);
    EXPECT_FALSE(source.stream.blocks.releasesConsumedAtOnce());
    EXPECT_TRUE(source.stream.speakerIndex.isEmpty());
    EXPECT_EQ(source.stream.speakers.get(), EmptySpeakerMap().get());

    { TSpontaneousPipeline gone = std::move(source); }
    EXPECT_EQ(kept->referenceCount(), 2); // destroying the source released nothing of the destination's
    destination = TSpontaneousPipeline(1, 1024, &pool);
    EXPECT_EQ(kept->referenceCount(), 1);
}

TEST_F(SpontaneousPipelineTest, ReplacingAPipelineOfTheSameOwner)
{
    TBlock kept = take();
    TSpontaneousPipelineList list;
    list.insertOrReplace(TSpontaneousPipeline(5, 1024, &pool)).stream.push(TBlock(kept));
    list.insertOrReplace(TSpontaneousPipeline(2, 1024, &pool));
    ASSERT_EQ(kept->referenceCount(), 2);
    TSpontaneousPipeline& replacement = list.insertOrReplace(TSpontaneousPipeline(5, 4096, &pool));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(&replacement, list.findOwner(5));
    EXPECT_EQ(replacement.stream.blocks.length(), 46);
    EXPECT_EQ(kept->referenceCount(), 1);
}

TEST_F(SpontaneousPipelineTest, BlocksMakePipelinesOnlyOnceTheEngineHasABlockSize)
{
    TSpontaneousPipelineList list;
    TBlock kept = take();
    EXPECT_FALSE(list.deliverBlock(7, TBlock(kept), 0, &pool));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(kept->referenceCount(), 1); // dropped

    EXPECT_TRUE(list.deliverBlock(7, TBlock(kept), 1024, &pool));
    EXPECT_TRUE(list.deliverBlock(7, take(), 1024, &pool));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].stream.blocks.entries(), 2);
    EXPECT_EQ(list[0].stream.blocks.at(0).get(), kept.get());
    EXPECT_EQ(list[0].stream.pool, &pool);

    // An existing pipeline keeps taking blocks even while the size is unknown.
    EXPECT_TRUE(list.deliverBlock(7, take(), 0, &pool));
    EXPECT_EQ(list[0].stream.blocks.entries(), 3);

    list[0].idlePasses = 10;
    EXPECT_EQ(list.removeIdle(), 1);
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_TRUE(list.deliverBlock(7, take(), 1024, &pool));
    EXPECT_EQ(list[0].idlePasses, 0);
    EXPECT_EQ(list[0].stream.blocks.entries(), 1);
}

TEST_F(SpontaneousPipelineTest, ManyOwnersMoveToTheHeapAndStaySorted)
{
    TSpontaneousPipelineList list;
    std::vector<int64_t> owners;
    std::vector<TBlock> kept;
    for (int i = 0; i < 40; ++i) {
        const int64_t owner = (int64_t(i) * 7919) % 101 - 50;
        owners.push_back(owner);
        kept.push_back(take());
        ASSERT_TRUE(list.deliverBlock(owner, TBlock(kept.back()), 1024, &pool));
    }
    EXPECT_EQ(list.size(), 40);
    EXPECT_GT(list.capacity(), TSpontaneousPipelineList::kInlinePipelines);
    std::vector<int64_t> sorted = owners;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Owners(list), sorted);
    for (int i = 0; i < 40; ++i) {
        TSpontaneousPipeline* pipeline = list.findOwner(owners[size_t(i)]);
        ASSERT_NE(pipeline, nullptr) << owners[size_t(i)];
        ASSERT_EQ(pipeline->stream.blocks.entries(), 1);
        EXPECT_EQ(pipeline->stream.blocks.at(0).get(), kept[size_t(i)].get());
        EXPECT_EQ(kept[size_t(i)]->referenceCount(), 2);
    }
    EXPECT_EQ(list.findOwner(1000), nullptr);
    EXPECT_EQ(list.removeOwner(owners[3]), 1);
    EXPECT_EQ(kept[3]->referenceCount(), 1);
    EXPECT_EQ(list.findOwner(owners[3]), nullptr);
}

TEST_F(SpontaneousPipelineTest, DestroyingTheListReleasesEveryBlock)
{
    std::vector<TBlock> kept;
    {
        TSpontaneousPipelineList list;
        for (int i = 0; i < 20; ++i) {
            kept.push_back(take());
            list.deliverBlock(i % 5, TBlock(kept.back()), 4096, &pool);
        }
    }
    for (const TBlock& block : kept)
        EXPECT_EQ(block->referenceCount(), 1);
}

TEST_F(SpontaneousPipelineTest, AFullRingDropsItsOldestTenth)
{
    const struct
    {
        int32_t length;
        int32_t dropped;
    } cases[] = {{10, 1}, {5, 1}, {187, 18}, {1, 1}};
    for (const auto& c : cases) {
        TLogCapture log;
        OutputAudioStream stream(0, c.length, 0, &pool);
        std::vector<TBlock> kept;
        for (int32_t i = 0; i < c.length; ++i) {
            kept.push_back(take());
            stream.push(TBlock(kept.back()));
        }
        EXPECT_TRUE(log.take().empty());
        TBlock last = take();
        stream.push(TBlock(last));
        const std::vector<TCapturedMessage> messages = log.take();
        ASSERT_EQ(messages.size(), 1u) << c.length;
        EXPECT_EQ(messages[0].text, "HandleRingOverflow");
        EXPECT_EQ(messages[0].category, "Log.AudioStreaming");
        EXPECT_EQ(stream.blocks.entries(), c.length - c.dropped + 1) << c.length;
        for (int32_t i = 0; i < c.length; ++i)
            EXPECT_EQ(kept[size_t(i)]->referenceCount(), i < c.dropped ? 1 : 2) << c.length << " " << i;
        // Still in arrival order.
        EXPECT_EQ(stream.blocks.at(0).get(), c.length > c.dropped ? kept[size_t(c.dropped)].get() : last.get());
        EXPECT_EQ(stream.blocks.at(stream.blocks.entries() - 1).get(), last.get());
    }
}

TEST_F(SpontaneousPipelineTest, RingsWithoutRoomOrWithRoomToGrow)
{
    // Without slots a block has nowhere to go.
    TAudioBlockRing none;
    TBlock kept = take();
    EXPECT_EQ(none.push(TBlock(kept)), 1);
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_EQ(none.entries(), 0);

    // A growable ring keeps the arrival order as it grows into its spare slots.
    TAudioBlockRing ring(2, 3, true, true);
    std::vector<TBlock> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(take());
        EXPECT_EQ(ring.push(TBlock(blocks.back())), 0);
    }
    EXPECT_EQ(ring.length(), 5);
    EXPECT_EQ(ring.entries(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ring.at(i).get(), blocks[size_t(i)].get()) << i;

    // A fixed ring with spare slots overwrites its oldest block at its length.
    TAudioBlockRing fixed(2, 3, true, false);
    std::vector<TBlock> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(take());
        fixed.push(TBlock(more.back()));
    }
    EXPECT_EQ(fixed.entries(), 2);
    EXPECT_EQ(more[0]->referenceCount(), 1);
    EXPECT_EQ(fixed.at(0).get(), more[1].get());
    EXPECT_EQ(fixed.at(1).get(), more[2].get());
    fixed.clear();
    EXPECT_EQ(fixed.entries(), 0);
    EXPECT_EQ(more[2]->referenceCount(), 1);
}

} // namespace
