#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/read_map/build_read_map.h"
#include "source/audio_engine/read_map/read_map.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using TRanges = std::vector<TFrameRange>;

// Markers by frame and type, with exclusion and loop ranges.
class TFakeMarkers final : public IMarkerSequence
{
public:
    struct TMarker
    {
        int64_t frame;
        int32_t type;
    };

    bool isEmpty() const override { return markers.empty(); }
    std::optional<int64_t> lastMarkerAtOrBefore(int64_t frame, int32_t mask, int32_t typeMask) const override
    {
        std::optional<int64_t> found;
        for (const TMarker& m : markers) {
            if (m.frame <= frame && admits(m, mask, typeMask))
                found = m.frame;
        }
        return found;
    }
    std::optional<int64_t> lastMarkerBefore(int64_t frame, int32_t mask, int32_t typeMask) const override
    {
        return lastMarkerAtOrBefore(frame - 1, mask, typeMask);
    }
    std::optional<int64_t> nextMarkerAfter(int64_t frame, int32_t mask, int32_t typeMask) const override
    {
        for (const TMarker& m : markers) {
            if (m.frame > frame && admits(m, mask, typeMask))
                return m.frame;
        }
        return std::nullopt;
    }
    int64_t lastMarkerPosition() const override { return markers.empty() ? -1 : markers.back().frame; }
    QList<TFrameRange> exclusionRanges() const override { return exclusions; }
    QList<TFrameRange> loopRanges() const override { return loops; }

    std::vector<TMarker> markers; // ascending frames
    QList<TFrameRange> exclusions;
    QList<TFrameRange> loops;

private:
    static bool admits(const TMarker& m, int32_t mask, int32_t typeMask)
    {
        const int32_t bit = 1 << m.type;
        return (mask & bit) != 0 && (typeMask & bit) != 0;
    }
};

// The document ranges a reader reads, merged where they follow each other.
TRanges Play(TReadMapSystem system, int64_t block = 64, int64_t limit = 100000)
{
    TRanges ranges;
    int64_t total = 0;
    while (total < limit) {
        int64_t at = 0;
        const int64_t n = system.read(block, at);
        if (n == 0)
            break;
        if (!ranges.empty() && ranges.back().second == at)
            ranges.back().second += n;
        else
            ranges.push_back({at, at + n});
        total += n;
    }
    return ranges;
}

// (first, second, count) of every entry, ids left out.
std::vector<std::tuple<int64_t, int64_t, int32_t>> Shape(const TReadMap& map)
{
    std::vector<std::tuple<int64_t, int64_t, int32_t>> shape;
    for (const TReadMapEntry& e : map.entries())
        shape.emplace_back(e.first, e.second, e.count);
    return shape;
}

using TShape = std::vector<std::tuple<int64_t, int64_t, int32_t>>;

TEST(ReadMap, EditsSplitCutTrimAndEndSegments)
{
    TReadMap map;
    map.appendSegment(0, 1000);
    EXPECT_FALSE(map.split(0, 0)) << "at the start";
    EXPECT_FALSE(map.split(0, 1000)) << "at the end";
    ASSERT_TRUE(map.split(0, 400));
    EXPECT_EQ(Shape(map), (TShape{{0, 400, 0}, {400, 1000, 0}}));
    EXPECT_EQ(map.at(0).id, map.at(1).id) << "the parts share their id";

    map.cutOut(1, 600, 700);
    EXPECT_EQ(Shape(map), (TShape{{0, 400, 0}, {400, 600, 0}, {700, 1000, 0}}));
    map.cutOut(0, 0, 100);
    map.cutOut(2, 900, 1000);
    EXPECT_EQ(Shape(map), (TShape{{100, 400, 0}, {400, 600, 0}, {700, 900, 0}}));

    map.endAt(500);
    EXPECT_EQ(Shape(map), (TShape{{100, 400, 0}, {400, 500, -1}, {500, 600, 0}, {700, 900, 0}}));
    map.appendTail(950);
    EXPECT_EQ(std::get<2>(Shape(map).back()), -1);
    EXPECT_EQ(map.lastEnd(), 950);
    map.openEnd();
    EXPECT_EQ(map.lastEnd(), kOpenEnd);

    TReadMap trimmed;
    trimmed.appendSegment(0, 100);
    trimmed.appendSegment(200, 300);
    trimmed.trim(50, 250);
    EXPECT_EQ(Shape(trimmed), (TShape{{50, 100, 0}, {200, 250, 0}}));
}

TEST(ReadMap, LoopsStandAfterTheSegmentThatEndsAtTheirJumpFrame)
{
    struct TCase
    {
        const char* name;
        int64_t target;
        int64_t jump;
        bool inserted;
        TShape shape;
    };
    const TCase cases[] = {
        {"inside a segment", 100, 300, true, {{0, 300, 0}, {300, 100, 2}, {300, 1000, 0}}},
        {"at the end of the map", 100, 1000, true, {{0, 1000, 0}, {1000, 100, 2}}},
        {"at a segment start", 100, 500, true, {{0, 500, 0}, {500, 100, 2}, {500, 1000, 0}}},
        {"target after jump", 400, 300, false, {{0, 1000, 0}}},
        {"nothing to loop over", 300, 300, false, {{0, 1000, 0}}},
        {"outside the map", 100, 5000, false, {{0, 1000, 0}}},
    };
    for (const TCase& c : cases) {
        TReadMap map;
        map.appendSegment(0, 1000);
        if (c.jump == 500)
            map.split(0, 500);
        const TShape before = Shape(map);
        EXPECT_EQ(map.insertLoop(c.target, c.jump, 2), c.inserted) << c.name;
        EXPECT_EQ(Shape(map), c.jump == 500 && !c.inserted ? before : c.shape) << c.name;
    }
}

TEST(ReadMap, AReaderPlaysTheLoopRangeCountTimesMoreAndThenGoesOn)
{
    TReadMapSystem system(0, 1000);
    TReadMap& map = system.detachMap();
    ASSERT_TRUE(map.insertLoop(200, 400, 2));
    system.locate(0, true, true);
    EXPECT_EQ(Play(system), (TRanges{{0, 400}, {200, 400}, {200, 1000}}));
    EXPECT_EQ(map.playableLength(0), 1400);
    EXPECT_EQ(map.loopRange(0), TFrameRange(200, 399));
    EXPECT_EQ(map.loopRange(1), TFrameRange(0, -1));
    EXPECT_EQ(map.loopNumberOf(300), 0);
    EXPECT_EQ(map.loopNumberOf(500), -1);
}

TEST(ReadMap, AnEndlessLoopNeverReleasesTheReaderAndAFinalSegmentStopsIt)
{
    TReadMapSystem endless(0, 1000);
    ASSERT_TRUE(endless.detachMap().insertLoop(100, 200, kEndlessLoop));
    endless.locate(0, true, true);
    const TRanges ranges = Play(endless, 64, 50000);
    int64_t total = 0;
    for (const TFrameRange& r : ranges)
        total += r.second - r.first;
    EXPECT_EQ(total, 50000) << "still reading";
    EXPECT_EQ(ranges.back().first, 100);
    EXPECT_EQ(endless.map().playableLength(0), -1) << "no end to measure";

    TReadMapSystem finalSegment(0, 1000);
    finalSegment.detachMap().endAt(300);
    finalSegment.locate(0, true, true);
    EXPECT_EQ(Play(finalSegment), (TRanges{{0, 300}})) << "stops although more entries follow";
}

TEST(ReadMap, ZeroLengthPassesAreSteppedOver)
{
    TReadMapSystem system(0, 100);
    TReadMap& map = system.detachMap();
    map.appendSegment(100, 100); // nothing to read
    map.appendSegment(200, 300);
    system.locate(0, true, true);
    EXPECT_EQ(Play(system), (TRanges{{0, 100}, {200, 300}}));
}

TEST(ReadMap, LocatingOutsideTheSegmentsFindsTheNearestLoopOrTheLastEntry)
{
    TReadMapSystem system(0, 1000);
    TReadMap& map = system.detachMap();
    map.cutOut(0, 400, 600); // [0, 400) [600, 1000)
    ASSERT_TRUE(map.insertLoop(100, 300, 2));
    ASSERT_TRUE(map.insertLoop(700, 900, 2));
    EXPECT_EQ(system.locate(450, true, true), 100) << "the nearer loop starts at 100";
    EXPECT_EQ(system.locate(580, true, true), 700);
    EXPECT_EQ(system.locate(450, false, true), 900) << "without the search: the last entry's first word";
    EXPECT_EQ(system.locate(650, false, true), 650);
    system.setLoopCounter(12, 3);
    system.locate(650, false, false);
    EXPECT_EQ(system.loopCounter(12), 3);
    system.locate(650, false, true);
    EXPECT_EQ(system.loopCounter(12), 0);
}

TEST(ReadMap, ReadsReportAPositionPairOnlyWhenTheMapJumps)
{
    TReadMapSystem system(0, 1000);
    ASSERT_TRUE(system.detachMap().insertLoop(0, 128, 1));
    system.locate(0, true, true);
    TPositionPairSink sink(16);
    int64_t at = 0;
    while (system.read(64, at, &sink) > 0) {
    }
    std::vector<std::pair<int64_t, int64_t>> pairs;
    TPositionPair pair;
    while (sink.take(pair))
        pairs.emplace_back(pair.key, pair.value);
    EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {128, 0}}));
}

TEST(ReadMap, ReadingTakesNoLockAndMakesNothing)
{
    TReadMapSystem system(0, 100000);
    ASSERT_TRUE(system.detachMap().insertLoop(1000, 5000, kEndlessLoop));
    system.locate(0, true, true);
    TPositionPairSink sink(64);
    ExpectRealTime([&] {
        int64_t at = 0;
        for (int i = 0; i < 1000; ++i)
            system.read(512, at, &sink);
    });
}

TEST(ReadMap, SystemsShareTheirMapAndDetachBeforeAChange)
{
    TReadMapSystem original(0, 1000);
    TReadMapSystem copy = original;
    EXPECT_EQ(&copy.map(), &original.map());
    copy.detachMap().endAt(500);
    EXPECT_NE(&copy.map(), &original.map());
    EXPECT_EQ(Shape(original.map()), (TShape{{0, 1000, 0}})) << "the original map is untouched";

    TReadMapSystem moved(std::move(copy));
    EXPECT_EQ(Shape(moved.map()), (TShape{{0, 500, -1}, {500, 1000, 0}}));
    EXPECT_TRUE(copy.map().isEmpty()) << "the source keeps the shared empty map";
    EXPECT_EQ(&copy.map(), TReadMap::sharedEmpty().get());
}

// The arguments of one BuildReadMap call.
struct TBuildCase
{
    const char* name;
    TPlayModeSettings settings;
    TFrameRange selection{0, -1};
    int64_t anchor = 0;
    int64_t start = 0;
    int64_t alternativeStart = -1;
    bool restarting = false;
    int32_t afterMode = 0;
    bool loopEntry = false;
    TRanges played;
};

TPlayModeSettings Modes(int32_t start, int32_t stop, int32_t skip = 0,
                        std::initializer_list<std::pair<const char*, int64_t>> values = {})
{
    TPlayModeSettings settings;
    settings.startMode = start;
    settings.stopMode = stop;
    settings.skipMode = skip;
    for (const auto& [field, value] : values) {
        const QByteArray name(field);
        if (name == "preRoll")
            settings.preRoll = value;
        else if (name == "postRoll")
            settings.postRoll = value;
        else if (name == "loopCount")
            settings.loopCount = int32_t(value);
        else if (name == "rangeStart")
            settings.rangeStart = value;
        else if (name == "rangeEnd")
            settings.rangeEnd = value;
        else if (name == "startFrame")
            settings.startFrame = value;
    }
    return settings;
}

TEST(BuildReadMap, PlayModesGiveTheirStartEndSkipsAndLoops)
{
    constexpr int64_t length = 1000;
    TFakeMarkers markers;
    markers.markers = {{50, 0}, {300, 10}, {600, 2}, {800, 4}};
    markers.exclusions = {{400, 499}};
    markers.loops = {{600, 699}};
    const TBuildCase cases[] = {
        {"from the anchor to the end", Modes(1, 1), {0, -1}, 120, 0, -1, false, 0, false, {{120, 1000}}},
        {"pre-roll below the start", Modes(2, 1, 0, {{"preRoll", 1000}}), {0, -1}, 0, 0, -1, false, 0, false, {{0, 1000}}},
        {"pre-roll before the anchor", Modes(1, 1, 0, {{"preRoll", 100}}), {0, -1}, 300, 0, -1, false, 0, false,
         {{200, 1000}}},
        {"to the selection end with post-roll", Modes(3, 3, 0, {{"postRoll", 50}}), {100, 199}, 0, 0, -1, false, 0,
         false, {{100, 250}}},
        {"skip the selection", Modes(2, 1, 1), {100, 199}, 0, 0, -1, false, 0, false, {{0, 100}, {200, 1000}}},
        {"skip exclusions", Modes(2, 1, 2), {0, -1}, 0, 0, -1, false, 0, false, {{0, 400}, {500, 1000}}},
        {"stop at the next marker in the map", Modes(1, 4), {0, -1}, 100, 0, -1, false, 0, false, {{100, 300}}},
        {"start at the last marker before", Modes(6, 1), {0, -1}, 700, 0, -1, false, 0, false, {{600, 1000}}},
        {"start at the next marker", Modes(7, 1), {0, -1}, 310, 0, -1, false, 0, false, {{600, 1000}}},
        {"start at the playback start marker", Modes(5, 1), {0, -1}, 900, 0, -1, false, 0, false, {{300, 1000}}},
        {"start at the next title marker", Modes(8, 1), {0, -1}, 100, 0, -1, false, 0, false, {{600, 1000}}},
        {"start at a frame", Modes(9, 1, 0, {{"startFrame", 444}}), {0, -1}, 0, 0, -1, false, 0, false, {{444, 1000}}},
        {"the explicit range", Modes(0, 0, 0, {{"rangeStart", 10}, {"rangeEnd", 20}}), {0, -1}, 0, 0, -1, false, 0,
         false, {{10, 20}}},
        {"restarting plays from the start", Modes(1, 1, 0, {{"preRoll", 100}}), {0, -1}, 300, 500, -1, true, 0, false,
         {{500, 1000}}},
        {"after-mode 2 starts at the start", Modes(1, 1), {0, -1}, 300, 700, -1, false, 2, false, {{700, 1000}}},
        {"loop the selection twice more", Modes(3, 6, 0, {{"loopCount", 2}}), {100, 199}, 0, 0, -1, false, 0, false,
         {{100, 200}, {100, 200}, {100, 1000}}},
        {"loop the marker loop once more", Modes(6, 7, 0, {{"loopCount", 1}}), {0, -1}, 600, 0, -1, false, 0, false,
         {{600, 700}, {600, 1000}}},
        {"loop entry plays the range only", Modes(3, 3), {100, 199}, 0, 0, -1, false, 0, true, {{100, 200}}},
    };
    for (const TBuildCase& c : cases) {
        TReadMapSystem system;
        BuildReadMap(system, &markers, -1, length, c.selection, c.settings, c.anchor, c.start, c.alternativeStart,
                     c.restarting, c.afterMode, c.loopEntry);
        EXPECT_EQ(system.firstFlag, 1) << c.name;
        EXPECT_EQ(Play(system), c.played) << c.name;
    }
}

TEST(BuildReadMap, ExclusionsThatCoverEverythingLeaveTheWholeFile)
{
    TFakeMarkers markers;
    markers.exclusions = {{0, 999}};
    TReadMapSystem system;
    BuildReadMap(system, &markers, -1, 1000, {0, -1}, Modes(2, 1, 2), 0, 0, -1, false, 0, false);
    EXPECT_EQ(Play(system), (TRanges{{0, 1000}}));
}

TEST(BuildReadMap, StopModeSixWithoutSelectionLoopsTheWholeMap)
{
    TReadMapSystem system;
    BuildReadMap(system, nullptr, -1, 1000, {0, -1}, Modes(2, 6, 0, {{"loopCount", 2}}), 0, 0, -1, false, 0, false);
    EXPECT_EQ(Play(system), (TRanges{{0, 1000}, {0, 1000}, {0, 1000}})) << "the first pass and two repetitions";
}

TEST(BuildReadMap, ARangeReadMapSkipsTheExclusionsOnlyWhenAsked)
{
    TFakeMarkers markers;
    markers.exclusions = {{400, 499}};
    TReadMapSystem plain;
    BuildRangeReadMap(plain, {300, 599}, &markers, -1, 1000, {0, -1}, false);
    EXPECT_EQ(Play(plain), (TRanges{{300, 600}}));
    TReadMapSystem skipping;
    BuildRangeReadMap(skipping, {300, 599}, &markers, -1, 1000, {0, -1}, true);
    EXPECT_EQ(Play(skipping), (TRanges{{300, 400}, {500, 600}}));
}

} // namespace
