#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/sample_ring.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two channels of frames, channel c frame i holding 100 c + i (plus a base).
struct TBlock
{
    explicit TBlock(int32_t frames, double base = 0.0)
        : left(std::size_t(frames))
        , right(std::size_t(frames))
    {
        for (int32_t i = 0; i < frames; ++i) {
            left[std::size_t(i)] = base + i;
            right[std::size_t(i)] = base + 100.0 + i;
        }
    }
    double* const* channels() { return pointers; }

    std::vector<double> left;
    std::vector<double> right;
    double* pointers[2] = {left.data(), right.data()};
};

// The ring's frame at a position, both channels.
std::pair<double, double> At(const TSampleRing& ring, int32_t position)
{
    return {ring.channels()[0][position], ring.channels()[1][position]};
}

TEST(SampleBlocks, CopyingTakesTheMarkerAndAnyOtherGainMixes)
{
    struct TCase
    {
        const char* name;
        double gain;
        double expected; // left frame 3: source 3, target 1003
    };
    const TCase cases[] = {
        {"the marker copies", kNoGainMarker, 3.0},
        {"gain 1.0 adds", 1.0, 1006.0},
        {"gain 0.5 adds half", 0.5, 1004.5},
    };
    for (const TCase& c : cases) {
        TBlock source(64);
        TBlock target(64, 1000.0);
        CopyOrMixChannelSamples(c.gain, 2, source.channels(), 0, 64, target.channels(), 0);
        EXPECT_DOUBLE_EQ(target.left[3], c.expected) << c.name;
    }
    TBlock source(8);
    TBlock target(8, 1000.0);
    CopyOrMixChannelSamples(1.0, 2, source.channels(), 0, 0, target.channels(), 0);
    EXPECT_EQ(target.left[0], 1000.0) << "no frames, no change";
}

TEST(SampleBlocks, ClearingAndMovingWorkOnEveryChannelFromTheOffset)
{
    for (const int32_t frames : {8, 100}) { // plain loops and the dispatched kernels
        TBlock block(frames);
        ClearChannelSamplesDouble(2, block.channels(), 2, frames - 4);
        EXPECT_EQ(block.left[1], 1.0);
        EXPECT_EQ(block.left[2], 0.0);
        EXPECT_EQ(block.right[std::size_t(frames - 3)], 0.0);
        EXPECT_EQ(block.right[std::size_t(frames - 2)], 100.0 + frames - 2);

        TBlock moved(frames);
        MoveChannelSamplesDouble(2, moved.channels(), 1, frames - 1, 0); // overlapping
        EXPECT_EQ(moved.left[0], 1.0);
        EXPECT_EQ(moved.right[std::size_t(frames - 2)], 100.0 + frames - 1);
    }
    ClearChannelSamplesDouble(2, nullptr, 0, 10); // nothing for a null array
}

TEST(SampleRing, PushWithoutOverwriteWritesAllOrNothing)
{
    TSampleRing ring;
    ring.resize(2, 32);
    TBlock data(40);
    ASSERT_TRUE(ring.push(data.channels(), 0, 22, false));
    EXPECT_EQ(ring.fill(), 22);
    EXPECT_FALSE(ring.push(data.channels(), 0, 12, false)) << "10 free frames, 12 asked";
    EXPECT_EQ(ring.fill(), 22);
    EXPECT_EQ(ring.writePosition(), 22);

    EXPECT_TRUE(ring.push(data.channels(), 22, 12, true));
    EXPECT_EQ(ring.writePosition(), 2) << "wrapped";
    EXPECT_EQ(ring.fill(), 32) << "fill stays at the capacity";
    EXPECT_EQ(At(ring, 31), std::make_pair(31.0, 131.0));
    EXPECT_EQ(At(ring, 0), std::make_pair(32.0, 132.0)) << "the oldest frames were overwritten";
}

TEST(SampleRing, WritingWithoutOverwriteStopsWhereTheOldestFrameIs)
{
    TSampleRing ring;
    ring.resize(2, 16);
    TBlock data(16);
    EXPECT_EQ(ring.write(data.channels(), 0, 10, false), 10);
    ring.setFill(4); // six frames read meanwhile
    EXPECT_EQ(ring.contiguousSpace(false), 6) << "to the end of the buffer";
    EXPECT_EQ(ring.write(data.channels(), 0, 16, false), 12) << "to the end, then up to the oldest kept frame";
    EXPECT_EQ(ring.fill(), 16);
    EXPECT_EQ(ring.contiguousSpace(false), 0);
    EXPECT_EQ(ring.contiguousSpace(true), 16 - ring.writePosition());
}

TEST(SampleRing, LinearAppendAcceptsWhatFitsAndDropFrontShiftsTheRest)
{
    TSampleRing ring;
    ring.resize(2, 13);
    TBlock data(16);
    EXPECT_EQ(ring.append(data.channels(), 0, 8), 8);
    EXPECT_EQ(ring.append(data.channels(), 8, 8), 5) << "5 frames left of 8";
    EXPECT_EQ(ring.fill(), 0) << "appending leaves fill alone";
    EXPECT_FALSE(ring.dropFront());

    TSampleRing linear;
    linear.resize(2, 16);
    linear.append(data.channels(), 0, 10);
    linear.setFill(3);
    ASSERT_TRUE(linear.dropFront());
    EXPECT_EQ(linear.writePosition(), 7);
    EXPECT_EQ(linear.fill(), 0);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(At(linear, i), std::make_pair(3.0 + i, 103.0 + i)) << i;

    TBlock mix(4, 1000.0);
    TSampleRing mixed;
    mixed.resize(2, 4);
    mixed.append(data.channels(), 0, 4);
    mixed.clear();
    mixed.append(mix.channels(), 0, 4, 1.0);
    EXPECT_EQ(At(mixed, 1), std::make_pair(1001.0 + 1.0, 1101.0 + 101.0)) << "a gain mixes into what is there";
}

TEST(SampleRing, WritingNeitherAllocatesNorLocks)
{
    TSampleRing ring;
    ring.resize(2, 4096);
    TBlock data(512);
    ExpectRealTime([&] {
        for (int i = 0; i < 20; ++i)
            ring.write(data.channels(), 0, 512, true);
        ring.push(data.channels(), 0, 100, false);
        CopyOrMixChannelSamples(0.5, 2, data.channels(), 0, 512, data.channels(), 0);
    });
}

} // namespace
