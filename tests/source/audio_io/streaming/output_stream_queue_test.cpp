#include "source/audio_io/streaming/output_stream_queue.h"

#include "tests/support/log_capture.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One channel where the sample of stream position p is p + 1 (0 means silence).
struct TPositionSignal
{
    TPositionSignal(int64_t first, int32_t frames)
        : samples(std::size_t(frames))
    {
        for (int32_t i = 0; i < frames; ++i)
            samples[std::size_t(i)] = double(first + i + 1);
    }
    const double* const* channels() const
    {
        pointer = samples.data();
        return &pointer;
    }
    std::vector<double> samples;
    mutable const double* pointer = nullptr;
};

class OutputStreamQueue : public ::testing::Test
{
protected:
    TOutputStreamQueue makeQueue(bool ignoreGaps, TOutputStreamQueue::TSizing sizing = {100, 100})
    {
        return TOutputStreamQueue(7, TChannelPortMap{{0, 4}}, sizing, &pool, ignoreGaps);
    }
    // Writes frames of the signal at position first in one call.
    static void write(TOutputStreamQueue& queue, int64_t first, int32_t frames, uint8_t session = 1,
                      bool newBlock = false)
    {
        const TPositionSignal signal(first, frames);
        queue.writeSamples(signal.channels(), mono, 0, frames, true, first, session, newBlock);
    }
    static std::vector<double> expected(int64_t first, int32_t frames)
    {
        return TPositionSignal(first, frames).samples;
    }

    static inline const TChannelList mono = MakeChannelList({0});
    TAudioBufferPool pool{"queue test", 2048};
};

TEST_F(OutputStreamQueue, WritingInOneCallOrContinuingChunksFillsWholeBlocks)
{
    TOutputStreamQueue once = makeQueue(true);
    write(once, 0, 10000);
    EXPECT_EQ(once.blockCount(), 5);
    TOutputStreamQueue chunks = makeQueue(true);
    for (int64_t at = 0; at < 10000; at += 700)
        write(chunks, at, int32_t(std::min<int64_t>(700, 10000 - at)));
    EXPECT_EQ(chunks.blockCount(), 5);
    EXPECT_EQ(chunks.blockFrames(0), 2048);
    EXPECT_EQ(chunks.blockFrames(4), 10000 - 4 * 2048);
    EXPECT_EQ(chunks.blockFrames(5), 0);
}

TEST_F(OutputStreamQueue, AnotherSessionOrAGapOrAForcedBlockStartsANewBlock)
{
    struct TCase
    {
        const char* name;
        int64_t secondPosition;
        uint8_t secondSession;
        bool newBlock;
        int32_t blocks;
    };
    const TCase cases[] = {
        {"continuing", 100, 1, false, 1},
        {"another session", 100, 2, false, 2},
        {"a gap", 150, 1, false, 2},
        {"a jump back", 50, 1, false, 2},
        {"forced", 100, 1, true, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOutputStreamQueue queue = makeQueue(true);
        write(queue, 0, 100);
        write(queue, c.secondPosition, 100, c.secondSession, c.newBlock);
        EXPECT_EQ(queue.blockCount(), c.blocks);
    }
}

TEST_F(OutputStreamQueue, PositionedReadsReturnExactlyTheWrittenSamples)
{
    struct TCase
    {
        const char* name;
        int64_t position;
        int32_t frames;
    };
    const TCase cases[] = {
        {"all", 0, 10000},
        {"middle of a block", 3000, 10},
        {"last frame of a block", 2047, 1},
        {"first frame of the next block", 2048, 1},
        {"across blocks", 2058, 2048 + 100},
    };
    for (const bool ignoreGaps : {true, false}) {
        TOutputStreamQueue queue = makeQueue(ignoreGaps);
        write(queue, 0, 10000);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<double> out(std::size_t(c.frames) + 1, -1.0);
            queue.readAt(out.data(), c.position, 0, c.frames, 0, EQueueReadOperation::Copy);
            std::vector<double> got(out.begin(), out.end() - 1);
            EXPECT_EQ(got, expected(c.position, c.frames));
            EXPECT_EQ(out.back(), -1.0) << "nothing beyond the request without a zero-fill count";
        }
    }
}

TEST_F(OutputStreamQueue, AGapIsJumpedWithIgnoreGapsAndSilentWithout)
{
    for (const bool ignoreGaps : {true, false}) {
        SCOPED_TRACE(ignoreGaps);
        TOutputStreamQueue queue = makeQueue(ignoreGaps);
        write(queue, 0, 100);
        write(queue, 150, 1851);
        std::vector<double> out(100, -1.0);
        queue.readAt(out.data(), 50, 0, 100, 0, EQueueReadOperation::Copy);
        std::vector<double> wanted = expected(50, 50);
        const std::vector<double> tail = ignoreGaps ? expected(150, 50) : std::vector<double>(50, 0.0);
        wanted.insert(wanted.end(), tail.begin(), tail.end());
        EXPECT_EQ(out, wanted);
    }
}

TEST_F(OutputStreamQueue, ALateBlockComesFirstWithIgnoreGapsAndAfterTheSilenceWithout)
{
    for (const bool ignoreGaps : {true, false}) {
        SCOPED_TRACE(ignoreGaps);
        TOutputStreamQueue queue = makeQueue(ignoreGaps);
        write(queue, 120, 500);
        std::vector<double> out(100, -1.0);
        queue.readAt(out.data(), 50, 0, 100, 100, EQueueReadOperation::Copy);
        std::vector<double> wanted;
        if (ignoreGaps) {
            wanted = expected(120, 30);
            wanted.resize(100, 0.0);
        } else {
            wanted.assign(70, 0.0);
            const std::vector<double> head = expected(120, 30);
            wanted.insert(wanted.end(), head.begin(), head.end());
        }
        EXPECT_EQ(out, wanted);
    }
}

TEST_F(OutputStreamQueue, AddModeSumsAndNeverZeroFills)
{
    TOutputStreamQueue queue = makeQueue(false);
    write(queue, 0, 10);
    std::vector<double> out(20, 1.0);
    queue.readAt(out.data(), 5, 0, 10, 20, EQueueReadOperation::Add);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[std::size_t(i)], double(5 + i + 1) + 1.0);
    for (int i = 5; i < 20; ++i)
        EXPECT_EQ(out[std::size_t(i)], 1.0) << i;
}

TEST_F(OutputStreamQueue, AChannelTheBlocksDoNotCarryEndsTheRead)
{
    TOutputStreamQueue queue = makeQueue(true);
    write(queue, 0, 100);
    std::vector<double> out(50, -1.0);
    EXPECT_EQ(queue.readAt(out.data(), 0, 1, 50, 50, EQueueReadOperation::Copy), 0);
    EXPECT_EQ(out, std::vector<double>(50, 0.0));
    EXPECT_EQ(queue.readNext(out.data(), 0, 1, 50, 50, EQueueReadOperation::Copy), 0);
}

TEST_F(OutputStreamQueue, ReadingAndAdvancingInAnyChunksReturnsTheSignalAndEmptiesTheRing)
{
    std::mt19937 random(3);
    for (const bool positioned : {true, false}) {
        SCOPED_TRACE(positioned);
        for (int round = 0; round < 20; ++round) {
            TOutputStreamQueue queue = makeQueue(true);
            for (int64_t at = 0; at < 10000;) {
                const int32_t chunk = int32_t(std::min<int64_t>(100 + random() % 1949, 10000 - at));
                write(queue, 200000 + at, chunk, 1, true);
                at += chunk;
            }
            int64_t done = 0;
            while (done < 10000) {
                const int32_t chunk = int32_t(std::min<int64_t>(1 + random() % 4096, 10000 - done));
                std::vector<double> out(static_cast<std::size_t>(chunk));
                if (positioned) {
                    queue.readAt(out.data(), 200000 + done, 0, chunk, chunk, EQueueReadOperation::Copy);
                    queue.consumeTo(200000 + done + chunk, chunk);
                } else {
                    queue.readNext(out.data(), 0, 0, chunk, chunk, EQueueReadOperation::Copy);
                    queue.consume(chunk);
                }
                ASSERT_EQ(out, expected(200000 + done, chunk)) << "at " << done;
                done += chunk;
            }
            EXPECT_EQ(queue.blockCount(), 0);
        }
    }
}

TEST_F(OutputStreamQueue, ASequentialReadSkipsTheFramesAlreadyDone)
{
    TOutputStreamQueue queue = makeQueue(true);
    write(queue, 0, 3000);
    queue.consume(100);
    std::vector<double> out(50);
    queue.readNext(out.data(), 2000, 0, 50, 50, EQueueReadOperation::Copy);
    EXPECT_EQ(out, expected(2100, 50)) << "the skip crosses into the next block";
}

TEST_F(OutputStreamQueue, ConsumingToAPositionBeforeTheQueueDropsTheBlocksOfTheOldStream)
{
    TOutputStreamQueue queue = makeQueue(true);
    write(queue, 5000, 100); // the old stream
    write(queue, 0, 100); // it went back
    EXPECT_EQ(queue.consumeTo(50, 50), 50);
    EXPECT_EQ(queue.blockCount(), 1);
    EXPECT_EQ(queue.availableFrames(1000), 50);
    TOutputStreamQueue ahead = makeQueue(true);
    write(ahead, 5000, 100);
    EXPECT_EQ(ahead.consumeTo(50, 50), 0) << "a queue ahead of the position keeps its blocks";
    EXPECT_EQ(ahead.blockCount(), 1);
}

TEST_F(OutputStreamQueue, ARingAtItsStorageLimitDropsItsOldestTenthBelowItGrows)
{
    TLogCapture capture;
    TOutputStreamQueue queue = makeQueue(true, {2, 18});
    for (int i = 0; i < 20; ++i)
        write(queue, i * 100, 100, 1, true);
    EXPECT_EQ(queue.blockCount(), 20);
    EXPECT_EQ(queue.capacity(), 20) << "grown a block at a time";
    write(queue, 2000, 100, 1, true);
    EXPECT_EQ(queue.blockCount(), 19);
    std::vector<double> out(1);
    queue.readAt(out.data(), 200, 0, 1, 0, EQueueReadOperation::Copy);
    EXPECT_EQ(out[0], 201.0) << "blocks 0 and 1 went";
    bool warned = false;
    for (const TCapturedMessage& message : capture.take())
        warned |= message.type == QtWarningMsg && message.text == QStringLiteral("HandleRingOverflow");
    EXPECT_TRUE(warned);
}

TEST_F(OutputStreamQueue, EnsuringCapacityKeepsTheContent)
{
    TOutputStreamQueue queue = makeQueue(true, {2, 2});
    write(queue, 0, 300, 1, true);
    write(queue, 300, 300, 1, true);
    queue.ensureCapacity(10);
    EXPECT_EQ(queue.capacity(), 10);
    EXPECT_GE(queue.storageLimit(), 15);
    std::vector<double> out(600);
    queue.readAt(out.data(), 0, 0, 600, 0, EQueueReadOperation::Copy);
    EXPECT_EQ(out, expected(0, 600));
}

TEST_F(OutputStreamQueue, VisitsItsAssignmentsInBusOrder)
{
    TOutputStreamQueue queue(3, TChannelPortMap{{1, 9}, {0, 8}, {2, -1}}, {4, 4}, &pool, false);
    std::vector<std::pair<int16_t, uint8_t>> seen;
    queue.visitAssignments([&](int16_t port, uint8_t channel) { seen.emplace_back(port, channel); });
    EXPECT_EQ(seen, (std::vector<std::pair<int16_t, uint8_t>>{{8, 0}, {9, 1}, {-1, 2}}));
}

TEST_F(OutputStreamQueue, WritingReadingAndAdvancingAWarmQueueNeitherAllocatesNorLocks)
{
    pool.prefill(20);
    TOutputStreamQueue queue = makeQueue(true);
    const TPositionSignal signal(0, 512);
    std::vector<double> out(512);
    // Warm the calling thread's stacks of the buffer pool.
    queue.writeSamples(signal.channels(), mono, 0, 512, true, 0, 1, false);
    queue.consume(512);
    ExpectRealTime([&] {
        for (int64_t block = 0; block < 8; ++block) {
            queue.writeSamples(signal.channels(), mono, 0, 512, true, block * 512, 1, false);
            queue.readAt(out.data(), block * 512, 0, 512, 512, EQueueReadOperation::Copy);
            queue.consumeTo((block + 1) * 512, 512);
        }
    });
}

} // namespace
