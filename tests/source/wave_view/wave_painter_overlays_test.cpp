#include "source/wave_view/wave_painter.h"

#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave_view/wave_display_style.h"
#include "source/wave_view/wave_magnets.h"

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_render_cache.h"

#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kOverlayTestBackground(0, 0, 80);
const QColor kOverlayTestEndLine(255, 0, 255);
const QColor kOverlayTestMark(0, 255, 0);
const QColor kOverlayTestGrid(255, 128, 0);

// An audio object without peak data: the lanes keep their backgrounds.
class TOverlayTestSource final : public IWaveformPaintSource
{
public:
    int64_t length() const override { return frames; }
    int32_t channelCount() const override { return channels; }
    int32_t readPeaks(bool, int32_t, const TTimelineZoom&, int64_t, int64_t, std::array<const TPeak*, 64>&,
                      int32_t& count) override
    {
        count = 0;
        return 0;
    }

    int64_t frames = 1000;
    int32_t channels = 1;
};

// 200 pixels wide at 10 samples per pixel (frames 0 to 1999 visible); a
// ruler band of 20 rows (marker row 8) above lanes of 110 rows each.
class WavePainterOverlaysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TWaveChannelStyle& channel : style.channels) {
            channel.mainAxisColor = Qt::transparent;
            channel.halfAxisColor = Qt::transparent;
            channel.backgroundTop = {kOverlayTestBackground, kOverlayTestBackground};
            channel.backgroundBottom = channel.backgroundTop;
        }
        style.channelSeparatorColor = Qt::transparent;
        style.endOfFileColor = kOverlayTestEndLine;
        setLanes(1, 20);
    }

    void setLanes(int32_t count, int32_t band, int32_t laneHeight = 110)
    {
        zoning = TWaveZoning();
        zoning.right = 200;
        zoning.top = band;
        zoning.bottom = band + laneHeight * count;
        zoning.rulerBandHeight = int16_t(band);
        zoning.firstRulerLineHeight = int16_t(band > 0 ? 8 : 0);
        zoning.computeLanes(TWaveZoning::makeFlags(count), 5);
        source.channels = count;
    }

    TWaveformDrawRequest request(double samplesPerPixel = 10.0, int64_t first = 0)
    {
        TWaveformDrawRequest r;
        r.zoning = &zoning;
        r.zoom = TTimelineZoom::samplesPerPixel(samplesPerPixel);
        r.source = &source;
        r.first = first;
        r.last = first + int64_t(zoning.right * samplesPerPixel) - 1;
        r.channelMask = (uint64_t(1) << zoning.laneCount()) - 1;
        r.style = &style;
        r.callerKind = 2;
        return r;
    }

    QImage paint(TWaveformDrawRequest r)
    {
        QImage image(zoning.right, zoning.bottom, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        r.painter = &painter;
        r.image = &image;
        r.clip = image.rect();
        DrawWaveform(r);
        painter.end();
        return image;
    }

    static int countInColumn(const QImage& image, int x, const QColor& colour, int top, int bottom)
    {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return n;
    }

    static int countInRect(const QImage& image, const QRect& rect, const QColor& colour)
    {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return n;
    }

    std::vector<const TWaveMagnet*> appended(EMagnetKind kind) const
    {
        std::vector<const TWaveMagnet*> found;
        for (size_t i = TWaveMagnetArray::kFixedCount; i < magnets.records().size(); ++i)
            if (magnets.records()[i].kind == kind)
                found.push_back(&magnets.records()[i]);
        return found;
    }

    TWaveZoning zoning;
    TOverlayTestSource source;
    TWaveDisplayStyle style;
    TWaveMagnetArray magnets;
};

TEST_F(WavePainterOverlaysTest, EndOfFileLineOnlyWhileTheLastFrameIsVisible)
{
    struct Case
    {
        const char* what;
        double samplesPerPixel;
        int64_t first;
        int64_t length;
        int32_t band;
        bool asked;
        int32_t x; // -1: no line
    };
    const Case cases[] = {
        {"zoomed out", 10.0, 0, 1000, 20, true, 99},
        {"scrolled", 10.0, 500, 1000, 20, true, 49},
        {"zoomed in: the frame's last pixel", 0.25, 960, 1000, 20, true, 159},
        {"end after the view", 10.0, 0, 5000, 20, true, -1},
        {"end before the view", 10.0, 2000, 1000, 20, true, -1},
        {"without a band", 10.0, 0, 1000, 0, true, 99},
        {"not asked for", 10.0, 0, 1000, 20, false, -1},
    };
    for (const Case& c : cases) {
        setLanes(1, c.band);
        source.frames = c.length;
        TWaveformDrawRequest r = request(c.samplesPerPixel, c.first);
        r.endOfFileLine = c.asked;
        const QImage image = paint(r);
        const int32_t bottom = zoning.bottom - 1;
        int32_t columns = 0;
        for (int x = 0; x < image.width(); ++x)
            columns += countInColumn(image, x, kOverlayTestEndLine, 0, bottom) > 0 ? 1 : 0;
        if (c.x < 0) {
            EXPECT_EQ(columns, 0) << c.what;
            continue;
        }
        EXPECT_EQ(columns, 1) << c.what;
        // Dashed from the band's top to the area's bottom.
        const int32_t lit = countInColumn(image, c.x, kOverlayTestEndLine, 0, bottom);
        EXPECT_GT(lit, (bottom + 1) / 2) << c.what;
        EXPECT_LT(lit, bottom + 1) << c.what;
        EXPECT_EQ(image.pixelColor(c.x, 0).rgb(), kOverlayTestEndLine.rgb()) << c.what;
    }
}

TEST_F(WavePainterOverlaysTest, RulerBandFillsTicksGridAndMagnets)
{
    TTimeFormat format;
    format.kind = TTimeFormat::k_samples;
    const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(10.0);
    const QColor label(255, 0, 0);
    const QColor tick(0, 0, 255);
    TTimeRulerPainter ruler(&zoom, {TTimeRulerPainter::k_ownColors, 0, 0, tick, label, &format}, Qt::transparent);

    struct Case
    {
        const char* what;
        bool highlight;
        int32_t flags;
        QColor fill;
    };
    const Case cases[] = {
        {"scheme fill", false, 0, QColor(240, 240, 240)},
        {"highlight", true, 0, QColor(210, 155, 255)},
        {"lane colours", false, TWaveformRulerInputs::kFilledWithLaneColours, kOverlayTestBackground.lighter(110)},
    };
    for (const Case& c : cases) {
        magnets = TWaveMagnetArray();
        QList<int> grid;
        TWaveformDrawRequest r = request();
        r.callerKind = 1;
        r.ruler.painter = &ruler;
        r.ruler.configurationFlags = c.flags;
        r.highlight = c.highlight;
        r.markColours.grid = kOverlayTestGrid;
        r.gridPositions = &grid;
        r.magnets = &magnets;
        r.magnetOffset = 100000;
        const QImage image = paint(r);

        const QRect band = zoning.rulerBandRect();
        EXPECT_GT(countInRect(image, band, c.fill), band.width() * band.height() / 2) << c.what;
        EXPECT_GT(countInRect(image, band, label), 0) << c.what;
        EXPECT_GT(countInRect(image, band, tick), 0) << c.what;

        // Each major tick is a grid line through the lanes and a magnet.
        ASSERT_FALSE(grid.isEmpty()) << c.what;
        const std::vector<const TWaveMagnet*> marks = appended(EMagnetKind::TimeRulerMark);
        ASSERT_GE(marks.size(), size_t(grid.size())) << c.what;
        for (qsizetype i = 0; i < grid.size(); ++i) {
            const int x = grid[i];
            EXPECT_GT(countInColumn(image, x, kOverlayTestGrid, zoning.top, zoning.bottom - 2), 50) << x;
            bool found = false;
            for (const TWaveMagnet* mark : marks) {
                if (mark->x1 != x)
                    continue;
                found = true;
                EXPECT_EQ(mark->position, 100000 + int64_t(x) * 10) << x;
            }
            EXPECT_TRUE(found) << c.what << " x " << x;
        }
    }

    // No band: no ruler, no grid positions, no ruler magnets.
    setLanes(1, 0);
    magnets = TWaveMagnetArray();
    QList<int> grid{1, 2};
    TWaveformDrawRequest r = request();
    r.ruler.painter = &ruler;
    r.markColours.grid = kOverlayTestGrid;
    r.gridPositions = &grid;
    r.magnets = &magnets;
    const QImage image = paint(r);
    EXPECT_TRUE(grid.isEmpty());
    EXPECT_TRUE(appended(EMagnetKind::TimeRulerMark).empty());
    EXPECT_EQ(countInRect(image, image.rect(), label), 0);
}

TEST_F(WavePainterOverlaysTest, MarkerRowRegistersHitsAndMagnetsOfBothKinds)
{
    TTimeFormat format;
    format.kind = TTimeFormat::k_samples;
    const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(10.0);
    TTimeRulerPainter ruler(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
    TMarkerSequence first;
    first.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("A"), {}, 500, 0, 0, 0)));
    first.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("B"), {}, 5000, 0, 0, 0)));
    TMarkerSequence second;
    second.insertMarker(TRetainPtr<TMarker>(new TMarker(QStringLiteral("C"), {}, 1200, 0, 0, 0)));
    TMarkerStripHits hits;

    for (const int32_t band : {20, 0}) {
        setLanes(1, band);
        magnets = TWaveMagnetArray();
        hits = {TMarkerStripHit{}};
        TWaveformDrawRequest r = request();
        r.ruler.painter = &ruler;
        r.ruler.markers = {&first, &second};
        r.ruler.markerOptions.hits = &hits;
        r.magnets = &magnets;
        paint(r);
        const std::vector<const TWaveMagnet*> markers = appended(EMagnetKind::Marker);
        const std::vector<const TWaveMagnet*> seconds = appended(EMagnetKind::SecondMarker);
        if (band == 0) {
            EXPECT_TRUE(markers.empty());
            EXPECT_TRUE(seconds.empty());
            EXPECT_TRUE(hits.isEmpty()) << "no stale hit entries";
            continue;
        }
        // The marker after the view is neither drawn nor a magnet.
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0]->position, 500);
        EXPECT_EQ(markers[0]->x1, 50);
        ASSERT_EQ(seconds.size(), 1u);
        EXPECT_EQ(seconds[0]->position, 1200);
        EXPECT_EQ(seconds[0]->x1, 120);
        ASSERT_EQ(hits.size(), 2);
        EXPECT_EQ(hits[0].uid, first.at(0).id());
        EXPECT_EQ(hits[1].uid, second.at(0).id());
    }
}

TEST_F(WavePainterOverlaysTest, TransientAndReleaseMarks)
{
    setLanes(2, 20);
    const std::vector<int64_t> transients{50, 300, 700, 2500};
    const std::vector<int64_t> releases{1000};
    TWaveformDrawRequest r = request(10.0, 100);
    r.showTransients = true;
    r.markColours.transientMark = kOverlayTestMark;
    r.transients.transients = &transients;
    r.transients.releases = &releases;
    r.magnets = &magnets;
    r.magnetOffset = 7;
    QImage image = paint(r);

    const int32_t top = zoning.top;
    const int32_t bottom = zoning.bottom - 1;
    // 300 and 700 are at x 20 and 60; the release at 1000 at x 90.
    for (const int x : {20, 60, 90})
        EXPECT_GT(countInColumn(image, x, kOverlayTestMark, top + 8, bottom - 8), bottom - top - 20) << x;
    EXPECT_EQ(countInColumn(image, 0, kOverlayTestMark, 0, bottom), 0);
    // Transient corners sit on the line, release corners 8 pixels left of it.
    const QRgb lane = kOverlayTestBackground.rgb();
    EXPECT_NE(image.pixel(23, top), lane);
    EXPECT_NE(image.pixel(23, bottom), lane);
    EXPECT_EQ(image.pixel(17, top), lane);
    EXPECT_NE(image.pixel(86, top), lane);
    EXPECT_NE(image.pixel(86, bottom), lane);
    EXPECT_EQ(image.pixel(93, top), lane);

    std::vector<int64_t> positions;
    for (const TWaveMagnet* magnet : appended(EMagnetKind::Transient))
        positions.push_back(magnet->position);
    EXPECT_EQ(positions, (std::vector<int64_t>{307, 707}));
    ASSERT_EQ(appended(EMagnetKind::Release).size(), 1u);
    EXPECT_EQ(appended(EMagnetKind::Release)[0]->position, 1007);
    EXPECT_EQ(appended(EMagnetKind::Release)[0]->x1, 90);

    // A repaint replaces the marks' magnets instead of adding to them.
    paint(r);
    EXPECT_EQ(appended(EMagnetKind::Transient).size(), 2u);
    EXPECT_EQ(appended(EMagnetKind::Release).size(), 1u);

    // With a selection in lane 1 the marks run through that lane only.
    r.selectionFirstX = 0;
    r.selectionLastX = 100;
    r.selectedLanes = 0x2;
    image = paint(r);
    const QRect lane1 = zoning.laneRect(1, false);
    EXPECT_EQ(countInColumn(image, 20, kOverlayTestMark, top, lane1.top() - 2), 0);
    EXPECT_GT(countInColumn(image, 20, kOverlayTestMark, lane1.top() + 8, lane1.bottom() - 8), 50);

    // Turned off: neither drawn nor snap targets.
    r.showTransients = false;
    image = paint(r);
    EXPECT_EQ(countInColumn(image, 20, kOverlayTestMark, top, bottom), 0);
    EXPECT_TRUE(appended(EMagnetKind::Transient).empty());
}

// Envelopes over frames 0 to 1999: y of a level from the lane layout.
class WavePainterEnvelopeOverlayTest : public WavePainterOverlaysTest
{
protected:
    TEnvelope& addEnvelope(uint8_t kind, int8_t channel, std::initializer_list<std::pair<double, float>> points)
    {
        envelopes.push_back(std::make_unique<TEnvelope>());
        TEnvelope& envelope = *envelopes.back();
        envelope.typeKey.code = kind;
        envelope.typeKey.channel = channel;
        uint32_t flags = kFlatStartFlags;
        size_t i = 0;
        for (const auto& [position, level] : points) {
            flags = i == 0 ? kFlatStartFlags : (i + 1 == points.size() ? kFlatEndFlags : kSustainInnerFlags);
            envelope.points.append({position, level, flags});
            ++i;
        }
        set.envelopes.push_back(&envelope);
        return envelope;
    }

    TWaveformDrawRequest envelopeRequest()
    {
        TWaveformDrawRequest r = request();
        set.cache = &cache;
        set.store = &store;
        r.envelopes = &set;
        return r;
    }

    // The row of a level in lane 0 of a mono layout: half height 50, margin 4.
    int32_t monoRow(double level) const { return zoning.lanes[0].bottom - 4 - 1 - int32_t(46 * level); }

    std::vector<std::unique_ptr<TEnvelope>> envelopes;
    TWaveEnvelopePointCache cache;
    TEnvelopeRenderCache store;
    TWaveformEnvelopeSet set;
};

TEST_F(WavePainterEnvelopeOverlayTest, StraightSegmentsAndHandlesAtTheirPixels)
{
    TEnvelope& envelope = addEnvelope(kVolume, 0, {{0, 1.0f}, {500, 1.0f}, {1500, 0.5f}, {1999, 0.5f}});
    QImage image = paint(envelopeRequest());
    const QRgb black = QColor(Qt::black).rgb();
    EXPECT_EQ(image.pixel(25, monoRow(1.0)), black);
    EXPECT_EQ(image.pixel(175, monoRow(0.5)), black);
    EXPECT_NE(image.pixel(175, monoRow(1.0)), black);
    // Handles: 9 x 9, centred on the control points.
    const QRgb normal = EnvelopeHandleIcons().normal.pixmap(9, 9).toImage().pixel(4, 4);
    EXPECT_EQ(image.pixel(50, monoRow(1.0)), normal);
    EXPECT_EQ(image.pixel(150, monoRow(0.5)), normal);

    // The edited envelope's handles, and its selected point.
    set.editedId = envelope.uid;
    envelope.points[2].flags |= kPointSelected;
    cache.markForRebuild();
    image = paint(envelopeRequest());
    EXPECT_EQ(image.pixel(50, monoRow(1.0)), EnvelopeHandleIcons().editedNormal.pixmap(9, 9).toImage().pixel(4, 4));
    EXPECT_EQ(image.pixel(150, monoRow(0.5)), EnvelopeHandleIcons().selected.pixmap(9, 9).toImage().pixel(4, 4));

    // An inactive envelope is grey and has no handles.
    envelope.active = false;
    image = paint(envelopeRequest());
    EXPECT_EQ(image.pixel(25, monoRow(1.0)), QColor(140, 140, 140).rgb());
    EXPECT_EQ(image.pixel(50, monoRow(1.0)), QColor(140, 140, 140).rgb());
}

TEST_F(WavePainterEnvelopeOverlayTest, EdgeHandlesAreMovedOntoTheClip)
{
    // Junction handles at x 0 and 199 would stick out of the clip (x 0 to
    // 199) by 4 pixels on each side.
    TEnvelope& envelope = addEnvelope(kVolume, 0, {{0, 1.0f}, {1999, 1.0f}});
    envelope.points[0].flags = kFadeInEndFlags;
    envelope.points[1].flags = kFadeOutStartFlags;
    TWaveformDrawRequest r = envelopeRequest();
    r.callerKind = 1;
    const QImage image = paint(r);
    const QRgb handle = EnvelopeHandleIcons().alternate.pixmap(9, 9).toImage().pixel(4, 4);
    EXPECT_EQ(image.pixel(4, monoRow(1.0)), handle);
    EXPECT_EQ(image.pixel(195, monoRow(1.0)), handle);
}

TEST_F(WavePainterEnvelopeOverlayTest, CurvedEnvelopesFollowTheirRenderedCurve)
{
    TEnvelope& envelope = addEnvelope(kPan, 0, {{0, 1.0f}, {1999, 1.0f}});
    TEnvelopeRenderState& state = store.stateOf(envelope.uid);
    state.shaped = true;
    state.rendered = {{0, 1.0f}, {1000, 0.5f}, {1999, 0.5f}};
    const QImage image = paint(envelopeRequest());
    const QRgb black = QColor(Qt::black).rgb();
    EXPECT_EQ(image.pixel(150, monoRow(0.5)), black);
    EXPECT_NE(image.pixel(150, monoRow(1.0)), black);
}

TEST_F(WavePainterEnvelopeOverlayTest, FilterAndSmallAreas)
{
    addEnvelope(kPan, 0, {{0, 1.0f}, {1999, 1.0f}});
    struct Case
    {
        int32_t filter;
        bool drawn;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{4, true}}) {
        set.filter = c.filter;
        cache.markForRebuild();
        const QImage image = paint(envelopeRequest());
        EXPECT_EQ(image.pixel(25, monoRow(1.0)) == QColor(Qt::black).rgb(), c.drawn) << c.filter;
    }

    // An area of 32 rows or less: nothing drawn, the cache emptied.
    set.filter = 4;
    paint(envelopeRequest());
    ASSERT_FALSE(cache.isEmpty());
    setLanes(1, 20, 32);
    const QImage image = paint(envelopeRequest());
    EXPECT_TRUE(cache.isEmpty());
    // Montage clips leave a pixel at each side unpainted.
    EXPECT_EQ(countInRect(image, zoning.areaRect().adjusted(1, 0, -1, 0), Qt::black), 0);
}

TEST_F(WavePainterEnvelopeOverlayTest, StereoEnvelopesMapOntoTheirLanes)
{
    setLanes(2, 20);
    addEnvelope(kVolume, 2, {{0, 1.0f}, {1999, 1.0f}});
    addEnvelope(kVolume, 0, {{0, 0.0f}, {1999, 0.0f}});
    const QImage image = paint(envelopeRequest());
    const TZoningLane& lane1 = zoning.lanes[1];
    // Bound to the second channel: level 1 in the middle of lane 1.
    const int32_t half = lane1.innerHeight / 2 + 1;
    const int32_t margin = lane1.innerHeight / 2 < 100 ? 4 : 8;
    const int32_t row = lane1.bottom - margin - 1 - (half - margin);
    EXPECT_EQ(image.pixel(25, row), QColor(Qt::black).rgb());
    EXPECT_GT(row, zoning.lanes[0].bottom);
    // Both channels: level 0 at the bottom of lane 1.
    EXPECT_EQ(image.pixel(25, lane1.bottom - 4 - 1), QColor(Qt::black).rgb());
}

TEST_F(WavePainterEnvelopeOverlayTest, PointCacheIsRebuiltOnlyWhenMarkedOrNew)
{
    addEnvelope(kVolume, 0, {{0, 1.0f}, {1999, 1.0f}});
    paint(envelopeRequest());
    EXPECT_EQ(cache.rebuildCount(), 1);
    EXPECT_FALSE(cache.needsRebuild());

    const QImage again = paint(envelopeRequest());
    EXPECT_EQ(cache.rebuildCount(), 1);
    EXPECT_EQ(again.pixel(25, monoRow(1.0)), QColor(Qt::black).rgb());

    cache.markForRebuild();
    paint(envelopeRequest());
    EXPECT_EQ(cache.rebuildCount(), 2);

    // A new envelope is built; the one before it keeps its lists.
    addEnvelope(kPan, 0, {{0, 0.5f}, {1999, 0.5f}});
    paint(envelopeRequest());
    EXPECT_EQ(cache.rebuildCount(), 3);
    EXPECT_EQ(cache.size(), 2);
}

} // namespace
