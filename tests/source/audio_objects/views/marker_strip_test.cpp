#include "source/audio_objects/views/marker_strip.h"

#include "lib.qtx/source/style/icons/marker_pixmaps.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"
#include "source/markers/marker_sequence.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

constexpr int64_t kStripFirstFrame = 1000;

struct TStripLineCall
{
    int32_t kind;
    int64_t position;
    QRect rect;
    TMarkerId uid;
};

class TStripLineRecorder final : public IMarkerLineCallback
{
public:
    void begin(int32_t kind, bool flag, TMarkerId uid) override { begins.push_back({kind, flag ? 1 : 0, {}, uid}); }
    void line(int32_t kind, int64_t position, const QRect& rect, TMarkerId uid) override
    {
        lines.push_back({kind, position, rect, uid});
    }
    std::vector<TStripLineCall> begins;
    std::vector<TStripLineCall> lines;
};

// Lane c spans 30 pixels from y = 40 + 30 c.
class TStripLanes final : public IMarkerChannelLanes
{
public:
    bool channelLanesShown() const override { return shown; }
    QRect channelLaneRect(int32_t channel, int32_t) const override { return QRect(0, 40 + 30 * channel, 400, 30); }
    bool shown = true;
};

// One sample per pixel; the strip is 400 x 20 at the top of a 400 x 140
// image, so x = position - 1000 and the strip's bottom row is 19.
class MarkerStrip : public ::testing::Test
{
protected:
    MarkerStrip()
        : image(400, 140, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::transparent);
        markers->sort();
        options.hits = &hits;
        options.guideLineColor = QColor(255, 0, 0);
        options.labelColor = QColor(0, 0, 255);
    }

    TMarker& add(int64_t position, int32_t type, const QString& name = {})
    {
        TRetainPtr<TMarker> marker(new TMarker(name, {}, position, type, 0, 0));
        markers->insertMarker(marker);
        return *marker;
    }
    void paint(const std::vector<TMarkerId>& selected = {})
    {
        QPainter painter(&image);
        PaintMarkerStrip(painter, QRect(0, 0, 400, 20), zoom, kStripFirstFrame, *markers, selected, options);
    }
    static bool anyInk(const QImage& picture, const QRect& area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(picture.pixel(x, y)) != 0)
                    return true;
        return false;
    }

    QImage image;
    TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(1.0);
    TRetainPtr<TMarkerSequence> markers{new TMarkerSequence()};
    TMarkerStripHits hits;
    TMarkerStripOptions options;
};

} // namespace

TEST_F(MarkerStrip, IconsSitBesideTheirPositionByType)
{
    struct TCase
    {
        int32_t type;
        int iconLeftOffset;
        int iconTop;
    };
    const TCase cases[] = {
        {kMarkerLoopEnd, -9, 7},        {kMarkerLoopStart, -3, 7},      {kMarkerGeneric, -6, 9},
        {kMarkerTemporary, -6, 9},      {kMarkerTitleIndex, -6, 9},     {kMarkerTitleSplice, -6, 7},
        {kMarkerPlaybackStart, -3, 7},  {kMarkerRegionEnd, -9, 7},      {kMarkerCorrectionStart, -3, 7},
    };
    for (const TCase& test : cases) {
        markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence());
        markers->sort();
        add(kStripFirstFrame + 100, test.type);
        paint();
        ASSERT_EQ(hits.size(), 1) << "type " << test.type;
        EXPECT_EQ(hits[0].rect, QRect(100 + test.iconLeftOffset, test.iconTop, 13, 13)) << "type " << test.type;
    }
}

TEST_F(MarkerStrip, MarkersJustOutsideTheLeftEdgeStillShowTheirIcon)
{
    const TMarkerId sixLeft = add(kStripFirstFrame - 6, kMarkerGeneric).id();
    const TMarkerId sevenLeft = add(kStripFirstFrame - 7, kMarkerLoopStart).id();
    add(kStripFirstFrame - 8, kMarkerRegionStart);
    paint();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].uid, sevenLeft);
    EXPECT_EQ(hits[1].uid, sixLeft);
}

TEST_F(MarkerStrip, PaintingStopsAtTheFirstIconBeyondTheRightEdge)
{
    // The strip's right edge is x = 399.
    const TMarkerId generic = add(kStripFirstFrame + 405, kMarkerGeneric).id(); // icon from 399
    add(kStripFirstFrame + 406, kMarkerLoopStart); // icon from 403: beyond
    add(kStripFirstFrame + 407, kMarkerLoopEnd);   // icon from 398, but painting has stopped
    paint();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].uid, generic);
}

TEST_F(MarkerStrip, TypeMaskFiltersAndZeroMaskPaintsNothing)
{
    add(kStripFirstFrame + 10, kMarkerGeneric);
    const TMarkerId loop = add(kStripFirstFrame + 20, kMarkerLoopStart).id();
    add(kStripFirstFrame + 30, kMarkerRegionStart);
    options.typeMask = MarkerTypeBit(kMarkerLoopStart) | MarkerTypeBit(kMarkerLoopEnd);
    paint();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].uid, loop);

    options.typeMask = 0;
    image.fill(Qt::transparent);
    paint();
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_FALSE(anyInk(image, image.rect()));
}

TEST_F(MarkerStrip, EmptyListClearsTheHitsAndDrawsNothing)
{
    hits.append({QRect(1, 1, 13, 13), 99});
    paint();
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_FALSE(anyInk(image, image.rect()));
}

TEST_F(MarkerStrip, LockedMarkersShowTheLockedIcon)
{
    TMarker& marker = add(kStripFirstFrame + 100, kMarkerRegionStart);
    marker.setFlags(kMarkerLocked);
    paint();
    ASSERT_EQ(hits.size(), 1);
    const QImage drawn = image.copy(hits[0].rect);
    const QImage locked = MarkerPixmap(kMarkerRegionStart, true).toImage().convertToFormat(drawn.format());
    const QImage plain = MarkerPixmap(kMarkerRegionStart, false).toImage().convertToFormat(drawn.format());
    EXPECT_EQ(drawn, locked);
    EXPECT_NE(drawn, plain);
}

TEST_F(MarkerStrip, SelectedMarkersGetTheTealBackground)
{
    const TMarkerId selected = add(kStripFirstFrame + 100, kMarkerGeneric).id();
    add(kStripFirstFrame + 200, kMarkerGeneric);
    paint({selected});
    ASSERT_EQ(hits.size(), 2);
    // The pin picture leaves its top left corner clear.
    EXPECT_EQ(image.pixel(hits[0].rect.topLeft()), kMarkerStripSelectionRgba);
    EXPECT_EQ(qAlpha(image.pixel(hits[1].rect.topLeft())), 0);
}

TEST_F(MarkerStrip, NamesAreDrawnBesideTheIconAndEmptyNamesAreNot)
{
    add(kStripFirstFrame + 100, kMarkerLoopStart, QStringLiteral("Intro"));
    add(kStripFirstFrame + 300, kMarkerLoopStart);
    paint();
    // Labels hang below the strip's bottom from x + 3.
    EXPECT_TRUE(anyInk(image, QRect(103, 20, 60, 20)));
    EXPECT_FALSE(anyInk(image, QRect(303, 20, 60, 20)));

    // At the side the label stands right of the icon, above the bottom row.
    image.fill(Qt::transparent);
    options.labelsAtSide = true;
    paint();
    EXPECT_TRUE(anyInk(image, QRect(111, 0, 60, 19)));
    EXPECT_FALSE(anyInk(image, QRect(111, 20, 60, 20)));
}

TEST_F(MarkerStrip, GuideLinesAreDrawnAndReportedOncePerKind)
{
    const TMarkerId first = add(kStripFirstFrame + 100, kMarkerGeneric).id();
    add(kStripFirstFrame + 200, kMarkerLoopStart);
    TStripLineRecorder recorder;
    options.guideLineLength = 10;
    options.lineCallback = &recorder;
    options.callbackKind = 3;
    options.callbackPositionOffset = 5000;
    paint();
    EXPECT_EQ(image.pixel(100, 25), QColor(255, 0, 0).rgba());
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].kind, 3);
    EXPECT_EQ(recorder.lines[0].position, 5000 + kStripFirstFrame + 100);
    EXPECT_EQ(recorder.lines[0].rect, QRect(QPoint(100, 20), QPoint(100, 30)));
    EXPECT_EQ(recorder.lines[0].uid, first);
    EXPECT_TRUE(recorder.begins.empty());

    // The kind is registered now: a second paint keeps its lines to itself.
    paint();
    EXPECT_EQ(recorder.lines.size(), 2u);
}

TEST_F(MarkerStrip, CallbackKindTwoBeginsEveryPaintWithTheUidOverride)
{
    add(kStripFirstFrame + 100, kMarkerGeneric);
    TStripLineRecorder recorder;
    options.guideLineLength = 4;
    options.lineCallback = &recorder;
    options.callbackKind = 2;
    options.callbackUid = 77;
    paint();
    paint();
    ASSERT_EQ(recorder.begins.size(), 2u);
    EXPECT_EQ(recorder.begins[0].uid, 77);
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[1].uid, 77);
}

TEST_F(MarkerStrip, ChannelMarkersMoveIntoTheirLanes)
{
    TStripLanes lanes;
    options.lanes = &lanes;
    options.guideLineLength = 5;
    TStripLineRecorder recorder;
    options.lineCallback = &recorder;
    options.callbackKind = 1;
    // Channels 1 and 2: lane 1 from y = 70, lane 2 down to y = 129.
    add(kStripFirstFrame + 100, kMarkerLoopStart).setChannelMask(0b110);
    add(kStripFirstFrame + 200, kMarkerGeneric).setChannelMask(0b010);
    add(kStripFirstFrame + 300, kMarkerGeneric); // all channels: stays in the strip
    paint();
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].rect.top(), 70);
    EXPECT_EQ(hits[1].rect.top(), 68);
    EXPECT_EQ(hits[2].rect.top(), 9);
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[0].rect, QRect(QPoint(100, 83), QPoint(100, 129)));
    EXPECT_EQ(recorder.lines[1].rect, QRect(QPoint(200, 79), QPoint(200, 99)));

    lanes.shown = false;
    paint();
    EXPECT_EQ(hits[0].rect.top(), 7);
}

TEST_F(MarkerStrip, DenseOverlappingMarkersPaintVisibleOnesInOrder)
{
    // Two markers a frame over 4000 frames, most of them off the strip.
    for (int64_t frame = 0; frame < 4000; ++frame)
        add(kStripFirstFrame - 1000 + frame, frame % 2 ? kMarkerLoopStart : kMarkerGeneric, QStringLiteral("m"));
    paint();
    ASSERT_FALSE(hits.isEmpty());
    for (qsizetype i = 1; i < hits.size(); ++i)
        EXPECT_LT(hits[i - 1].uid, hits[i].uid);
    for (const TMarkerStripHit& hit : hits) {
        EXPECT_GE(hit.rect.left(), -7 - 9);
        EXPECT_LE(hit.rect.left(), 399);
    }
}

TEST(MarkerStripHitTest, FindsTheIconOrLabelUnderThePoint)
{
    const TMarkerStripHits hits = {
        {QRect(90, 7, 13, 13), 1},  {QRect(96, 7, 13, 13), 2},  {QRect(200, 7, 13, 13), 3},
        {QRect(300, 7, 13, 13), 4}, {QRect(300, 7, 13, 13), 5},
    };
    struct TCase
    {
        QPoint point;
        TMarkerId uid;
        int32_t kind;
    };
    const TCase cases[] = {
        {{92, 10}, 1, TMarkerStripHitResult::kIcon},
        {{100, 10}, 2, TMarkerStripHitResult::kIcon}, // overlap: the later icon lies on top
        {{110, 10}, 2, TMarkerStripHitResult::kLabel},
        {{128, 10}, 2, TMarkerStripHitResult::kLabel},
        {{129, 10}, 0, TMarkerStripHitResult::kNothing},
        {{85, 10}, 0, TMarkerStripHitResult::kNothing},
        {{220, 10}, 3, TMarkerStripHitResult::kLabel}, // 20 pixels right of the icon's left edge
        {{205, 30}, 0, TMarkerStripHitResult::kNothing},
        {{305, 10}, 4, TMarkerStripHitResult::kIcon}, // same left edge: the first of them
    };
    for (const TCase& test : cases) {
        const TMarkerStripHitResult result = HitTestMarkerStrip(hits, test.point);
        EXPECT_EQ(result.uid, test.uid) << test.point.x() << "," << test.point.y();
        EXPECT_EQ(result.kind, test.kind) << test.point.x() << "," << test.point.y();
    }
    EXPECT_EQ(HitTestMarkerStrip(hits, {92, 10}).rect, QRect(90, 7, 13, 13));
    const TMarkerStripHitResult none = HitTestMarkerStrip({}, {10, 10});
    EXPECT_EQ(none.uid, 0);
    EXPECT_EQ(none.kind, TMarkerStripHitResult::kNothing);
}

TEST(MarkerStripSelection, ContainsFindsEveryMemberOnBothSearchPaths)
{
    for (const int size : {0, 1, 8, 9, 100}) {
        std::vector<TMarkerId> uids(size_t(size), 0);
        std::iota(uids.begin(), uids.end(), TMarkerId(0));
        for (TMarkerId& uid : uids)
            uid = 10 + 2 * uid; // even uids from 10
        for (const TMarkerId uid : uids) {
            const TMarkerId* found = MarkerIdSetContains(uids, uid);
            ASSERT_NE(found, nullptr) << size;
            EXPECT_EQ(*found, uid);
        }
        EXPECT_EQ(MarkerIdSetContains(uids, 11), nullptr) << size;
        EXPECT_EQ(MarkerIdSetContains(uids, 9), nullptr) << size;
        EXPECT_EQ(MarkerIdSetContains(uids, 10 + 2 * size), nullptr) << size;
    }
}
