#include "source/wave_view/wave_lanes.h"

#include "audio_types/channel_layout.h"
#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

// An area of the given height below a 30-pixel ruler band.
TWaveZoning WaveLanesArea(int32_t height, int32_t layoutCode = kLayoutNone)
{
    TWaveZoning zoning;
    zoning.layoutCode = layoutCode;
    zoning.left = 0;
    zoning.right = 800;
    zoning.top = 30;
    zoning.bottom = 30 + height;
    zoning.rulerBandHeight = 30;
    zoning.firstRulerLineHeight = 12;
    zoning.reserved1 = -1;
    zoning.reserved2 = -1;
    return zoning;
}

QByteArray WaveLanesFlags(std::initializer_list<int> bytes)
{
    QByteArray flags;
    for (int b : bytes)
        flags.append(char(b));
    return flags;
}

TEST(WaveLanesLayout, LanesShareTheAreaByTheirFlags)
{
    struct Case
    {
        const char* label;
        int32_t height;
        QByteArray flags;
        int32_t margin;
        std::vector<int16_t> heights;
        int32_t expandedInner;
        int32_t expandedMiddleOffset; // from the inner top
    };
    const Case cases[] = {
        {"four channels, one collapsed", 600, WaveLanesFlags({0, 1, 0, 0}), 5, {193, 20, 193, 193}, 183, 91},
        {"stereo with a remainder", 601, WaveLanesFlags({0, 0}), 5, {300, 300}, 290, 145},
        {"mono overview", 80, WaveLanesFlags({0}), 1, {80}, 78, 39},
        {"a channel not shown has no lane", 400, WaveLanesFlags({0, 2, 0}), 5, {200, 200}, 190, 95},
        {"only the first shown is expanded", 300, WaveLanesFlags({0, 1, 1}), 5, {260, 20, 20}, 250, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TWaveZoning zoning = WaveLanesArea(c.height);
        zoning.computeLanes(c.flags, c.margin);
        ASSERT_EQ(zoning.laneCount(), int32_t(c.heights.size()));
        int32_t y = zoning.top;
        for (int32_t i = 0; i < zoning.laneCount(); ++i) {
            const TZoningLane& lane = zoning.lanes[size_t(i)];
            EXPECT_EQ(lane.height, c.heights[size_t(i)]) << i;
            EXPECT_EQ(lane.bottom, y + lane.height) << i;
            const int32_t margin = lane.height == TWaveZoning::kCollapsedLaneHeight ? 1 : c.margin;
            EXPECT_EQ(lane.innerTop, y + margin) << i;
            EXPECT_EQ(lane.innerBottom, lane.innerTop + lane.innerHeight - 1) << i;
            y += lane.height;
        }
        const TZoningLane& first = zoning.lanes[0];
        EXPECT_EQ(first.innerHeight, c.expandedInner);
        EXPECT_EQ(first.middleLine - first.innerTop, c.expandedMiddleOffset);
        EXPECT_EQ(first.quarterLine - first.innerTop, c.expandedInner / 2 / 2);
        EXPECT_EQ(first.threeQuarterLine - first.innerTop, c.expandedInner / 2 / 2 + c.expandedInner / 2);
        // Whatever the integer division leaves, the last lane reaches the area bottom.
        const QRect last = zoning.laneRect(zoning.laneCount() - 1, false);
        EXPECT_EQ(last.bottom(), zoning.bottom - 1);
        EXPECT_EQ(zoning.laneRect(0, false).top(), zoning.top);
    }
}

TEST(WaveLanesLayout, ChannelsMapToLanesAroundHiddenOnes)
{
    TWaveZoning zoning = WaveLanesArea(400);
    zoning.computeLanes(WaveLanesFlags({2, 0, 2, 0}), 5);
    EXPECT_EQ(zoning.channelToLane(0), TWaveZoning::kNoLane);
    EXPECT_EQ(zoning.channelToLane(1), 0);
    EXPECT_EQ(zoning.channelToLane(2), TWaveZoning::kNoLane);
    EXPECT_EQ(zoning.channelToLane(3), 1);
    EXPECT_EQ(zoning.laneToChannel(1), 3);
    EXPECT_EQ(zoning.laneToChannel(2), TWaveZoning::kNoLane);
}

TEST(WaveLanesLayout, RectanglesAndSeams)
{
    TWaveZoning zoning = WaveLanesArea(600);
    zoning.computeLanes(WaveLanesFlags({0, 0, 0}), 5);
    // 200 each: lane 1 starts one row below lane 0's bottom.
    EXPECT_EQ(zoning.laneRect(0, false), QRect(0, 30, 800, 200));
    EXPECT_EQ(zoning.laneRect(0, true), QRect(0, 30, 800, 201));
    EXPECT_EQ(zoning.laneRect(1, false).top(), 231);
    EXPECT_EQ(zoning.laneRect(7, false), zoning.areaRect()) << "outside the lanes: the whole area";
    EXPECT_EQ(zoning.laneVerticalSpan(0), std::make_pair(30, 229));
    EXPECT_EQ(zoning.displayRect(), QRect(0, 0, 800, 630));
    EXPECT_EQ(zoning.rulerBandRect(), QRect(0, 0, 800, 30));
    EXPECT_EQ(zoning.markerLineRect(), QRect(0, 0, 800, 12));
    EXPECT_EQ(zoning.timeRulerRect(), QRect(0, 12, 800, 18));
    zoning.firstRulerLineHeight = 30;
    EXPECT_EQ(zoning.timeRulerRect(), zoning.rulerBandRect()) << "a single-line band is all ruler";
    // The lanes after the first give a row to the seam above them.
    EXPECT_EQ(zoning.minExpandedLaneHeight(WaveLanesFlags({0, 0, 0})), 199);
    EXPECT_EQ(zoning.minExpandedLaneHeight(WaveLanesFlags({1, 1, 1})), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(zoning.scaleAroundMiddle(zoning.lanes[0].middleLine + 10, 0, 2.0, 3), zoning.lanes[0].middleLine + 23);
}

TEST(WaveLanesLayout, SpansJoinAdjacentLanes)
{
    TWaveZoning stereo = WaveLanesArea(400);
    stereo.computeLanes(WaveLanesFlags({0, 0}), 5);
    std::vector<std::pair<int32_t, int32_t>> spans{{1, 2}};
    stereo.laneSpansForMask(1, spans);
    EXPECT_EQ(spans, (std::vector<std::pair<int32_t, int32_t>>{{30, 230}}));
    stereo.laneSpansForMask(3, spans);
    EXPECT_EQ(spans, (std::vector<std::pair<int32_t, int32_t>>{{30, 430}}));

    TWaveZoning four = WaveLanesArea(400);
    four.computeLanes(WaveLanesFlags({0, 0, 0, 0}), 5);
    four.laneSpansForMask(0b1011, spans);
    EXPECT_EQ(spans, (std::vector<std::pair<int32_t, int32_t>>{{30, 230}, {331, 429}}));
}

// Clicks by lane position: in a stereo file the middle band of the lanes
// selects both channels.
TEST(WaveLanesPointer, ChannelMaskByPosition)
{
    BuildLayoutRegistry();
    struct Case
    {
        const char* label;
        int32_t layout;
        int32_t channels;
        int32_t y;
        int32_t count;
        bool exact;
        int64_t mask;
    };
    // Lanes: stereo 2 x 200 from y 30; mono 400; six channels 6 x 100.
    const Case cases[] = {
        {"stereo, upper half of left", kLayoutStereo, 2, 60, 1, false, 1},
        {"stereo, exactly the middle of left", kLayoutStereo, 2, 130, 1, false, 3},
        {"stereo, exact lane in lower half of left", kLayoutStereo, 2, 200, 1, true, 1},
        {"stereo, upper half of right", kLayoutStereo, 2, 240, 1, false, 3},
        {"stereo, lower half of right", kLayoutStereo, 2, 400, 1, false, 2},
        {"stereo, outside the area", kLayoutStereo, 2, 500, 1, false, -1},
        {"mono, upper half", kLayoutMono, 1, 100, 1, false, 1},
        {"mono, lower half", kLayoutMono, 1, 300, 1, false, 3},
        {"mono, below the lane", kLayoutMono, 1, 450, 1, false, -1},
        {"six, lower half of channel 2 takes the pair", kLayoutMultiStereo3, 6, 290, 1, false, 0b1100},
        {"six, upper half of channel 2 alone", kLayoutMultiStereo3, 6, 240, 1, false, 0b0100},
        {"six, channel 3 anywhere is alone", kLayoutMultiStereo3, 6, 390, 1, false, 0b1000},
        {"six, count 3 at the last channel grows upward", kLayoutMultiStereo3, 6, 600, 3, false, 0b111000},
        {"six, count 2 from channel 1", kLayoutMultiStereo3, 6, 140, 2, false, 0b0110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TWaveZoning zoning = WaveLanesArea(c.channels == 6 ? 600 : 400, c.layout);
        zoning.computeLanes(TWaveZoning::makeFlags(c.channels), 5);
        EXPECT_EQ(zoning.channelMaskAt(QPoint(100, c.y), c.count, c.exact), c.mask);
    }
    TWaveZoning six = WaveLanesArea(600, kLayoutMultiStereo3);
    six.computeLanes(TWaveZoning::makeFlags(6), 5);
    EXPECT_EQ(six.channelMaskAt(QPoint(100, 290), 1, false, true), -1) << "all channels edited together";
}

TEST(WaveLanesPointer, LaneSearchMiddleAndZones)
{
    BuildLayoutRegistry();
    TWaveZoning stereo = WaveLanesArea(400, kLayoutStereo);
    stereo.computeLanes(TWaveZoning::makeFlags(2), 5);
    EXPECT_EQ(stereo.findChannelIndex(QPoint(10, 300), false), 1);
    EXPECT_EQ(stereo.findChannelIndex(QPoint(10, 900), false), -1);
    EXPECT_EQ(stereo.findChannelIndex(QPoint(10, 900), true), 1) << "clamped into the last lane";
    EXPECT_EQ(stereo.findChannelIndex(QPoint(-5, 5), true), 0);
    // A stereo pair meets at its seam.
    EXPECT_EQ(stereo.yMiddleWaveArea(QPoint(10, 50), false), 230);
    EXPECT_EQ(stereo.yMiddleWaveArea(QPoint(10, 400), false), 231);
    EXPECT_EQ(stereo.yMiddleWaveArea(QPoint(10, 900), false), -1);
    EXPECT_EQ(stereo.laneGroupAt(QPoint(10, 400), false), 0);

    TWaveZoning mono = WaveLanesArea(400, kLayoutMono);
    mono.computeLanes(TWaveZoning::makeFlags(1), 5);
    EXPECT_EQ(mono.yMiddleWaveArea(QPoint(10, 50), false), 230);

    struct Case
    {
        QPoint point;
        bool withExtra;
        int32_t zone;
    };
    TWaveZoning edged = mono;
    edged.rulerBandHeight = 0;
    edged.edgeBandHeight = 10;
    edged.leftZoneWidth = 20;
    edged.rightZoneWidth = 20;
    edged.extraLeft = 300;
    edged.extraTop = 100;
    edged.extraRight = 340;
    edged.extraBottom = 140;
    const Case cases[] = {
        {{100, 35}, false, kWaveZoneTopBand},
        {{100, 425}, false, kWaveZoneBottomBand},
        {{5, 100}, false, kWaveZoneLeftUpper},
        {{5, 300}, false, kWaveZoneLeftLower},
        {{790, 100}, false, kWaveZoneRightUpper},
        {{790, 300}, false, kWaveZoneRightLower},
        {{310, 110}, true, kWaveZoneExtra},
        {{310, 110}, false, kWaveZoneUpper},
        {{400, 300}, false, kWaveZoneLower},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edged.zoneAt(c.point, c.withExtra), c.zone) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(mono.zoneAt(QPoint(100, 10), false), kWaveZoneTopBand) << "the ruler band";
}

TEST(WaveLanesLayout, ScaledCopy)
{
    TWaveZoning zoning = WaveLanesArea(600);
    zoning.computeLanes(WaveLanesFlags({0, 1}), 5);
    zoning.extraRight = 7;
    const TWaveZoning same = zoning.scaledCopy(1.0);
    EXPECT_EQ(same.lanes, zoning.lanes);
    EXPECT_EQ(same.bottom, zoning.bottom);

    const TWaveZoning scaled = zoning.scaledCopy(1.5);
    EXPECT_EQ(scaled.left, 0) << "zero stays zero";
    EXPECT_EQ(scaled.top, 45);
    EXPECT_EQ(scaled.right, 1200);
    EXPECT_EQ(scaled.reserved1, -2) << "half away from zero";
    EXPECT_EQ(scaled.lanes[1].height, 30);
    EXPECT_EQ(scaled.lanes[0].innerTop, 53) << "35 x 1.5 = 52.5";
    EXPECT_EQ(scaled.extraRight, 7) << "the extra rectangle is not scaled";
}

TEST(WaveLanesFlagsTest, CountingAndChanging)
{
    struct Case
    {
        QByteArray flags;
        TWaveLaneFlagCounts counts;
    };
    const Case cases[] = {
        {QByteArray(), {0, 0, 0, 0}},
        {WaveLanesFlags({0, 1, 2, 3}), {2, 2, 1, 1}},
        {TWaveZoning::makeFlagsFromMask(4, 0b0101), {2, 2, 0, 2}},
        {TWaveZoning::makeFlagsFromMask(66, ~uint64_t(0)), {64, 2, 0, 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWaveZoning::countFlags(c.flags), c.counts) << c.flags.toHex().constData();

    QByteArray flags = TWaveZoning::makeFlags(2);
    TWaveZoning::setCollapsed(flags, 1, true);
    TWaveZoning::setCollapsed(flags, 5, true); // ignored
    EXPECT_TRUE(TWaveZoning::isCollapsed(flags, 1));
    EXPECT_FALSE(TWaveZoning::isCollapsed(flags, 5));
    EXPECT_FALSE(TWaveZoning::isShown(flags, 5));
    TWaveZoning::resizeFlags(flags, 2);
    EXPECT_TRUE(TWaveZoning::isCollapsed(flags, 1)) << "same count: unchanged";
    TWaveZoning::resizeFlags(flags, 3);
    EXPECT_EQ(flags, TWaveZoning::makeFlags(3));

    EXPECT_EQ(TWaveZoning::layoutFlags(WaveLanesFlags({3, 1, 1})), WaveLanesFlags({3, 0, 1}))
        << "a damaged state with every lane collapsed expands the first shown one";
    EXPECT_EQ(TWaveZoning::layoutFlags(WaveLanesFlags({1, 0})), WaveLanesFlags({1, 0}));
}

QByteArray WaveLanesArchive(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("WaveLanesTest"));
    {
        const TArchiveWriteSection section(writer, "uil");
        fill(writer);
    }
    return writer.data();
}

QByteArray WaveLanesRead(const QByteArray& bytes)
{
    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection section(reader, "uil");
    QByteArray flags("\x01\x01\x01", 3);
    TWaveZoning::readFlags(reader, flags);
    return flags;
}

TEST(WaveLanesFlagsTest, ArchiveFormsReadAlike)
{
    struct Case
    {
        const char* label;
        std::function<void(TArchiveSerializer&)> fill;
        QByteArray expected;
    };
    const Case cases[] = {
        {"current form", [](TArchiveSerializer& w) { TWaveZoning::writeFlags(w, WaveLanesFlags({1, 0})); },
         WaveLanesFlags({1, 0})},
        {"older form",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(2, "Siz");
             w.writeBool(1, TArchiveKey("E", 0));
             w.writeBool(0, TArchiveKey("E", 1));
         },
         WaveLanesFlags({1, 0})},
        {"both bits survive", [](TArchiveSerializer& w) { TWaveZoning::writeFlags(w, WaveLanesFlags({2, 3})); },
         WaveLanesFlags({2, 3})},
        {"empty list", [](TArchiveSerializer& w) { TWaveZoning::writeFlags(w, QByteArray()); }, QByteArray()},
        {"no section clears", [](TArchiveSerializer&) {}, QByteArray()},
        {"oversized count reads nothing",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(1 << 30, "cnt");
         },
         QByteArray()},
        {"negative count reads nothing",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(-4, "cnt");
         },
         QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveLanesRead(WaveLanesArchive(c.fill)), c.expected) << c.label;
}

} // namespace
