#include "source/markers/quick_markers.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using TRangePair = TMarkerSequence::TRange;

// Inserts a linked pair of range markers; returns the start.
TRetainPtr<TMarker> AddPair(TMarkerSequence& sequence, int32_t startType, int64_t start, int64_t end)
{
    const TRetainPtr<TMarker> first = sequence.insertMarker(new TMarker({}, {}, start, startType, 0, 0));
    const TRetainPtr<TMarker> second = sequence.insertMarker(new TMarker({}, {}, end, startType + 1, 0, 0));
    first->setRightLinkId(second->id());
    second->setLeftLinkId(first->id());
    return first;
}

TQuickMarkers& Quick(TQuickMarkers& quick, const TMarkerSequence& sequence)
{
    return UpdateQuickMarkers(quick, sequence);
}

TEST(QuickMarkersRanges, RegionsExcludeTheirEndFrame)
{
    TMarkerSequence sequence;
    sequence.sort();
    AddPair(sequence, kMarkerRegionStart, 100, 200);
    TQuickMarkers quick;
    Quick(quick, sequence);

    const struct
    {
        int64_t position;
        TQuickMarkers::ERangeMode mode;
        TRangePair range;
    } cases[] = {
        {199, TQuickMarkers::ERangeMode::Containing, {100, 199}},
        {100, TQuickMarkers::ERangeMode::Containing, {100, 199}},
        {200, TQuickMarkers::ERangeMode::Containing, {0, -1}},
        {500, TQuickMarkers::ERangeMode::ContainingOrFirst, {100, 199}},
        {150, TQuickMarkers::ERangeMode::First, {100, 199}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quick.regionAt(c.position, c.mode), c.range) << c.position << " " << int(c.mode);
    EXPECT_EQ(quick.loopAt(150, TQuickMarkers::ERangeMode::ContainingOrFirst), (TRangePair{0, -1}));
    EXPECT_EQ(quick.presentRangeTypes(), 0x1800u);
    EXPECT_FALSE(quick.rangesOutOfDate());
}

TEST(QuickMarkersRanges, OnlyMutualLinksMakeRanges)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> start = sequence.insertMarker(new TMarker({}, {}, 10, kMarkerRegionStart, 0, 0));
    const TRetainPtr<TMarker> end = sequence.insertMarker(new TMarker({}, {}, 20, kMarkerRegionEnd, 0, 0));
    start->setRightLinkId(end->id()); // the end does not link back
    AddPair(sequence, kMarkerLoopStart, 30, 40);
    AddPair(sequence, kMarkerExclusionStart, 50, 60);
    AddPair(sequence, kMarkerErrorStart, 70, 80);
    AddPair(sequence, kMarkerCorrectionStart, 90, 95);
    AddPair(sequence, kMarkerTitleStart, 0, 99);
    TQuickMarkers quick;
    Quick(quick, sequence);
    EXPECT_TRUE(quick.regions().isEmpty());
    EXPECT_EQ(quick.loops().size(), 1);
    EXPECT_EQ(quick.exclusions().size(), 1);
    EXPECT_EQ(quick.errors().size(), 1);
    EXPECT_EQ(quick.corrections().size(), 1);
    EXPECT_EQ(quick.titles().size(), 1);
    EXPECT_EQ(quick.allRanges().size(), 5); // each pair once, though both ends name it
    EXPECT_EQ(quick.presentRangeTypes(), 0x300u | 0xc0u | 0x6000u | 0x18000u | 0x1cu);

    TMarkerSequence lone;
    lone.insertMarker(new TMarker({}, {}, 5, kMarkerTitleEnd, 0, 0));
    TQuickMarkers titleOnly;
    Quick(titleOnly, lone);
    EXPECT_EQ(titleOnly.presentRangeTypes(), 0x1cu);
}

TEST(QuickMarkersRanges, TreeAndLeafAgreeWithAPlainScan)
{
    for (const int count : {16, 17, 300}) {
        std::mt19937 generator{uint32_t(count)};
        std::vector<TMarkerRange> ranges;
        for (int i = 0; i < count; ++i) {
            const int64_t first = int64_t(generator() % 10000);
            ranges.push_back({first, first + int64_t(generator() % 700), i + 1, 0});
        }
        TRangeIndex index;
        index.build(ranges);
        if (count == 16)
            EXPECT_EQ(index.nodeCount(), 1) << "a single leaf";
        else
            EXPECT_GT(index.nodeCount(), 1) << count;
        for (int64_t position = -5; position < 10800; position += 7) {
            const int32_t place = index.find(position);
            bool any = false;
            for (const TMarkerRange& range : ranges)
                any = any || range.contains(position);
            ASSERT_EQ(place >= 0, any) << count << " at " << position;
            if (place < 0)
                continue;
            const TMarkerRange& found = index.rangeAtPlace(place);
            EXPECT_TRUE(found.contains(position)) << count << " at " << position;
            // Nothing earlier in the order with the same first frame contains it.
            if (place > 0) {
                const TMarkerRange& before = index.rangeAtPlace(place - 1);
                EXPECT_FALSE(before.first == found.first && before.contains(position)) << count;
            }
        }
    }
}

TEST(QuickMarkersRanges, NestedRangesWithOneStart)
{
    // Two ranges from 100: the lookup steps back only over ranges that
    // still hold the position.
    TRangeIndex index;
    index.build({{100, 150, 1, 0}, {100, 400, 2, 0}, {120, 130, 3, 0}});
    EXPECT_EQ(index.rangeAtPlace(index.find(110)).startId, 1);
    EXPECT_EQ(index.rangeAtPlace(index.find(300)).startId, 2);
    EXPECT_EQ(index.find(401), -1);
    TRangeIndex empty;
    empty.build({});
    EXPECT_EQ(empty.find(0), -1);
    EXPECT_EQ(TQuickMarkers::RangeAt(empty, 0, TQuickMarkers::ERangeMode::First), (TRangePair{0, -1}));
}

TEST(QuickMarkersRanges, LoopsEndingByShortenTheKeptList)
{
    TMarkerSequence sequence;
    sequence.sort();
    AddPair(sequence, kMarkerLoopStart, 900, 1201);
    AddPair(sequence, kMarkerLoopStart, 100, 301);
    AddPair(sequence, kMarkerLoopStart, 200, 301);
    TQuickMarkers quick;
    Quick(quick, sequence);
    const std::vector<TMarkerRange> all = quick.loopsEndingBy(0, -1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, 200); // equal ends: the later start first
    EXPECT_EQ(all[1].first, 100);
    EXPECT_EQ(all[2].first, 900);
    EXPECT_EQ(quick.loopsEndingBy(0, 999).size(), 2u);
    EXPECT_EQ(quick.loopsEndingBy(0, -1).size(), 2u); // until the next rebuild
    quick.rebuild();
    EXPECT_EQ(quick.loopsEndingBy(0, -1).size(), 3u);
}

TEST(QuickMarkersRanges, FindByIdFollowsRemovals)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> a = sequence.insertMarker(new TMarker({}, {}, 1, kMarkerGeneric, 0, 0));
    const TRetainPtr<TMarker> b = sequence.insertMarker(new TMarker({}, {}, 2, kMarkerGeneric, 0, 0));
    const TRetainPtr<TMarker> c = sequence.insertMarker(new TMarker({}, {}, 3, kMarkerGeneric, 0, 0));
    TQuickMarkers quick;
    Quick(quick, sequence);
    EXPECT_EQ(quick.findById(c->id()).index, 2);
    EXPECT_FALSE(quick.findById(0));
    sequence.removeById(a->id());
    Quick(quick, sequence);
    EXPECT_EQ(quick.findById(c->id()).index, 1);
    EXPECT_EQ(quick.findBySingleId({b->id()}).marker, b);
    EXPECT_FALSE(quick.findBySingleId({b->id(), c->id()}));
    EXPECT_FALSE(quick.findBySingleId({}));
}

} // namespace
