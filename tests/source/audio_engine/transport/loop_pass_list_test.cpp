// Eternal time mapped onto the passes of a play with loops.

#include "source/audio_engine/transport/loop_pass_list.h"

#include <gtest/gtest.h>

namespace {

using namespace Transport;

LoopPassList List(std::vector<LoopEntry> entries, int32_t firstPass = 0)
{
    LoopPassList list;
    list.entries = std::move(entries);
    list.firstPass = firstPass;
    return list;
}

TEST(LoopPassList, PassesCountAndWrapWithEndlessEntriesCountingOnce)
{
    const std::vector<LoopEntry> entries = {{0, 10, 2, false, false}, {20, 30, 1, true, false}, {40, 50, 3, false, true}};
    EXPECT_EQ(passCount(entries), 6);
    struct TCase
    {
        int32_t index;
        double start;
    };
    for (const TCase& c : {TCase{0, 0}, TCase{1, 0}, TCase{2, 20}, TCase{3, 40}, TCase{5, 40}, TCase{6, 0},
                           TCase{8, 20}, TCase{-1, 40}}) {
        EXPECT_EQ(passAt(c.index, entries).start, c.start) << c.index;
    }
    EXPECT_EQ(passAt(3, {}), (LoopEntry{0, 0, 1, false, false}));
    EXPECT_EQ(passIndexAt(25.0, entries), 2);
    EXPECT_EQ(passIndexAt(45.0, entries), 3);
    EXPECT_EQ(passIndexAt(10.0, entries), 6) << "the end is not inside";

    const LoopPassList list = List(entries);
    EXPECT_FALSE(isLastPassOfStopEntry(3, list));
    EXPECT_FALSE(isLastPassOfStopEntry(4, list));
    EXPECT_TRUE(isLastPassOfStopEntry(5, list));
    EXPECT_TRUE(isLastPassOfStopEntry(11, list)) << "indices wrap";
    EXPECT_FALSE(isLastPassOfStopEntry(0, LoopPassList()));
}

TEST(LoopPassList, EternalTimeMapsOntoThePositionsOfThePasses)
{
    struct TCase
    {
        const char* what;
        LoopPassList list;
        double eternal;
        double position;
        int32_t pass;
    };
    const LoopPassList twice = List({{0, 10, 2, false, false}});
    const LoopPassList endless = List({{0, 4, 1, false, false}, {2, 4, 1, true, false}});
    LoopPassList offset = twice;
    offset.eternalOffset = 100.0;
    const TCase cases[] = {
        {"first pass", twice, 4.0, 4.0, 0},
        {"second pass", twice, 14.0, 4.0, 1},
        {"end of the first pass", twice, 10.0, 10.0, 0},
        {"passes wrap", twice, 24.0, 4.0, 2},
        {"endless loop", endless, 7.0, 3.0, 1},
        {"endless loop later", endless, 12.5, 2.5, 1},
        {"eternal offset", offset, 114.0, 4.0, 1},
    };
    for (const TCase& c : cases) {
        const MappedPosition mapped = mapEternal(c.eternal, c.list);
        EXPECT_DOUBLE_EQ(mapped.position, c.position) << c.what;
        EXPECT_EQ(mapped.pass, c.pass) << c.what;
    }
}

TEST(LoopPassList, PassesWithoutLengthAreSkippedSoThatMappingAlwaysEnds)
{
    const LoopPassList list = List({{0, 4, 1, false, false}, {5, 5, 3, false, false}, {6, 8, 1, false, false}});
    const MappedPosition mapped = mapEternal(5.0, list);
    EXPECT_DOUBLE_EQ(mapped.position, 7.0);
    EXPECT_EQ(mapped.entry.start, 6.0);

    const LoopPassList stuck = List({{0, 4, 1, false, false}, {5, 5, 1, true, false}});
    EXPECT_DOUBLE_EQ(mapEternal(9.0, stuck).position, 5.0) << "an endless pass without length holds";
    std::vector<Segment> segments;
    buildSegments(1.0, 9.0, stuck, segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].positionEnd, 4.0);
}

TEST(LoopPassList, AnIntervalAcrossTwoPassEndsGivesThreeSegmentsThatJump)
{
    const LoopPassList list = List({{0, 10, 3, false, false}});
    std::vector<Segment> segments;
    buildSegments(5.0, 25.0, list, segments);
    const std::vector<Segment> expected = {
        {5, 10, 0, 10, false, true},
        {0, 10, 10, 10, true, true},
        {0, 5, 20, 10, true, false},
    };
    EXPECT_EQ(segments, expected);
    for (const Segment& segment : segments)
        EXPECT_GE(segment.offset + segment.positionEnd, 10.0);
}

TEST(LoopPassList, SegmentsStartAtTheNextPassFromAPassEnd)
{
    const LoopPassList list = List({{2, 6, 2, false, false}, {10, 12, 1, false, false}});
    std::vector<Segment> segments;
    buildSegments(5.99995, 7.0, list, segments);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments[0].positionStart, 2.0) << "within 0.0001 of the end";
    EXPECT_TRUE(segments[0].jump);

    buildSegments(1.0, 3.0, List({{4, 4, 1, false, false}}), segments);
    EXPECT_TRUE(segments.empty()) << "a first pass without length";
}

TEST(LoopPassList, PlayEndsAMillisecondBeforeTheEndOfTheStopPass)
{
    struct TCase
    {
        const char* what;
        LoopPassList list;
        double position;
        double eternal;
        double end;
    };
    const TCase cases[] = {
        {"stop entry first", List({{0, 10, 1, false, true}}), 3.0, 3.0, 9.999},
        {"stop after two loops", List({{0, 10, 1, false, false}, {4, 8, 2, false, true}}), 0.0, 0.0, 17.999},
        {"no stop entry: to the last pass", List({{0, 10, 2, false, false}}), 0.0, 0.0, 19.999},
        {"endless first", List({{0, 4, 1, false, false}, {2, 4, 1, true, false}}), 0.0, 0.0, -1.0},
        {"later start", List({{0, 10, 1, false, true}}), 6.0, 106.0, 109.999},
        {"empty list", LoopPassList(), 2.0, 10.0, 7.999},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(endOfPlay(c.position, c.eternal, c.list), c.end, 1e-12) << c.what;
}

} // namespace
