#include "source/wave_view/wave_mouse_tools.h"

#include "source/markers/marker_sequence.h"
#include "source/wave/wave_transaction_kinds.h"
#include "foundation/system/exception.h"
#include "tests/source/wave_view/wave_tool_test_window.h"

#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace {

QStringList& WaveMouseToolsTestErrors()
{
    static QStringList errors;
    return errors;
}

class WaveMouseToolsTest : public WaveToolTestWindow
{
protected:
    TMarkerId addMarker(int64_t position, int32_t type = kMarkerGeneric, int32_t flags = 0)
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kNewMarker);
        TMarker* marker = new TMarker(QStringLiteral("m"), {}, position, type, flags, 0);
        return m_wave->writableMarkers().insertMarker(marker)->id();
    }
    TRetainPtr<TMarker> marker(TMarkerId id) const
    {
        const TMarkerHandle found = m_wave->rawMarkers()->findById(id);
        return found ? found.marker : TRetainPtr<TMarker>();
    }
    // The hit of a press on the marker's label, as the scene's hit test gives it.
    TWaveHitInfo markerHit(TMarkerId id) const
    {
        TWaveHitInfo hit;
        hit.flags = kHitMovableMarker;
        hit.marker = marker(id);
        return hit;
    }
    int markerBarY() const { return m_scene->zoning().markerLineRect().center().y(); }
};

TEST_F(WaveMouseToolsTest, RangeDragSelectsFromThePressOnlyBeyondTheThreshold)
{
    open(1);
    // The square is 5 pixels wide around the press: 2 pixels stay inside it.
    struct TCase
    {
        int travel;
        bool selects;
    };
    for (const TCase& c : {TCase{2, false}, TCase{3, true}, TCase{60, true}, TCase{-60, true}}) {
        m_wave->clearSelection();
        const QPoint from(x(4000), middle(0));
        drag(from, from + QPoint(c.travel, 0));
        endGesture();
        EXPECT_EQ(m_wave->hasSelection(), c.selects) << c.travel;
        if (c.selects) {
            // The fixed end is the press column's start or its end.
            const TFrameRange range = selection();
            if (c.travel > 0) {
                EXPECT_EQ(range.first, frameAt(from.x())) << c.travel;
            } else {
                EXPECT_EQ(range.second, m_scene->xToFrameEnd(from.x())) << c.travel;
            }
            EXPECT_EQ(m_wave->cursorPosition(), c.travel > 0 ? range.second + 1 : range.first)
                << "the cursor follows the moving edge";
        }
    }
}

TEST_F(WaveMouseToolsTest, DraggingTheEndPastTheStartFlipsTheMovingEdge)
{
    open(1);
    const QPoint from(x(4000), middle(0));
    press(from);
    moveSteps(from, from + QPoint(80, 0));
    const int64_t start = selection().first;
    moveSteps(from + QPoint(80, 0), from - QPoint(80, 0));
    release(from - QPoint(80, 0));
    endGesture();
    const TFrameRange range = selection();
    EXPECT_LT(range.first, start);
    EXPECT_LE(std::abs(range.second + 1 - start), 12) << "the old start is now the end";
    EXPECT_EQ(m_wave->cursorPosition(), range.first);
}

TEST_F(WaveMouseToolsTest, StereoDragChoosesChannelsByLaneHalves)
{
    open(2);
    struct TCase
    {
        const char* name;
        int pressY;
        int releaseY;
        uint64_t channels;
    };
    const TCase cases[] = {
        {"upper half of the left lane", upper(0), upper(0), 0x1},
        {"lower half of the left lane", lower(0), lower(0), 0x3},
        {"lower half of the right lane", lower(1), lower(1), 0x2},
        {"upper half of the right lane", upper(1), upper(1), 0x3},
        {"upper left down to the upper right", upper(0), upper(1), 0x3},
        {"upper left down to the lower right", upper(0), lower(1), 0x2},
    };
    for (const TCase& c : cases) {
        m_wave->clearSelection();
        drag(QPoint(x(1000), c.pressY), QPoint(x(3000), c.releaseY));
        endGesture();
        ASSERT_TRUE(m_wave->hasSelection()) << c.name;
        EXPECT_EQ(m_wave->editChannelMask(), c.channels) << c.name;
    }
}

TEST_F(WaveMouseToolsTest, PressNearASelectionEdgeGrabsIt)
{
    open(1);
    // Grabbed from 5 pixels left of the edge's column to 4 right of it.
    struct TCase
    {
        int offset;
        bool grabs;
    };
    for (const TCase& c : {TCase{-5, true}, TCase{-6, false}, TCase{4, true}}) {
        select(3000, 5999, 0x1);
        const int edge = x(3000);
        const QPoint from(edge + c.offset, middle(0));
        drag(from, QPoint(x(1500), middle(0)));
        endGesture();
        const TFrameRange range = selection();
        if (c.grabs) {
            EXPECT_EQ(range.second, 5999) << c.offset << ": the end stays";
            // The grab keeps its distance to the edge.
            EXPECT_LE(std::abs(range.first - frameAt(x(1500) - c.offset)), 1) << c.offset;
        } else {
            EXPECT_LT(range.second, 3000) << c.offset << ": a new selection";
        }
    }
}

TEST_F(WaveMouseToolsTest, DraggedEdgeSnapsToANearbyMarker)
{
    open(1);
    addMarker(5000);
    m_scene->update();
    QCoreApplication::processEvents();
    const QPoint from(x(2000), middle(0));
    drag(from, QPoint(x(5000) + 2, middle(0)));
    endGesture();
    EXPECT_EQ(selection().second + 1, 5000) << "the end lands on the marker";
}

TEST_F(WaveMouseToolsTest, NewSelectionSnapsToZeroCrossingsUnlessAMagnetHeld)
{
    open(1);
    Wave::Preferences().snapToZeroCrossing = true;
    drag(QPoint(x(2013), middle(0)), QPoint(x(4031), middle(0)));
    endGesture();
    const TFrameRange range = selection();
    // The sine rises through zero every 100 frames (the sample after a
    // crossing may be the first non-negative one).
    const auto nearCrossing = [](int64_t frame) { return std::min(frame % 100, 100 - frame % 100) <= 1; };
    EXPECT_TRUE(nearCrossing(range.first)) << range.first;
    EXPECT_TRUE(nearCrossing(range.second + 1)) << range.second;
    EXPECT_GT(std::abs(range.first - 2013), 1) << "moved from the pointer";
}

TEST_F(WaveMouseToolsTest, FurtherClicksSelectTheRegionThenTheWholeFile)
{
    open(1);
    struct TCase
    {
        bool markers;
        int clicks;
        TFrameRange expected;
    };
    const TCase cases[] = {
        {false, 2, {0, kFrames - 1}},
        {true, 2, {2000, 5999}},
        {true, 3, {0, kFrames - 1}},
    };
    const TMarkerId first = addMarker(2000);
    const TMarkerId second = addMarker(6000);
    for (const TCase& c : cases) {
        if (!c.markers) {
            TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMarkerDeleted);
            m_wave->writableMarkers().removeById(first);
            m_wave->writableMarkers().removeById(second);
        } else if (!marker(first)) {
            addMarker(2000);
            addMarker(6000);
        }
        m_wave->clearSelection();
        const QPoint at(x(3000), middle(0));
        for (int i = 0; i < c.clicks; ++i) {
            press(at);
            release(at);
        }
        endGesture();
        EXPECT_EQ(selection(), c.expected) << c.clicks << (c.markers ? " with markers" : "");
    }
}

TEST_F(WaveMouseToolsTest, ShiftClickExtendsTheSelectionToTheClick)
{
    open(1);
    select(2000, 2999, 0x1);
    m_wave->setCursor(0x1, 3000, true, BUserAction(true));
    const QPoint at(x(5000), middle(0));
    press(at, Qt::ShiftModifier);
    release(at, Qt::ShiftModifier);
    endGesture();
    const TFrameRange range = selection();
    EXPECT_EQ(range.first, 2000);
    EXPECT_LE(std::abs(range.second + 1 - 5000), 12);
}

TEST_F(WaveMouseToolsTest, CursorDragMovesTheEditCursor)
{
    open(1);
    m_wave->setCursor(0x1, 2000, true, BUserAction(true));
    const QPoint from(x(2000), middle(0));
    TWaveHitInfo hit = m_scene->hitTest(from);
    hit.flags |= kHitEditCursor;
    start(new TWaveCursorMouseAction(m_scene, from, hit, Qt::ShiftModifier), from, Qt::ShiftModifier);
    moveSteps(from, QPoint(x(6000), middle(0)), Qt::ShiftModifier);
    release(QPoint(x(6000), middle(0)), Qt::ShiftModifier);
    EXPECT_LE(std::abs(m_wave->cursorPosition() - 6000), 12);
    EXPECT_FALSE(m_wave->hasSelection());
}

TEST_F(WaveMouseToolsTest, MarkerDragIsOneUndoStepAndALockedMarkerStays)
{
    open(1);
    const TErrorHook previousHook = ErrorHook();
    SetErrorHook([](const TException& error, bool) { WaveMouseToolsTestErrors().append(error.message); });
    WaveMouseToolsTestErrors().clear();
    struct TCase
    {
        int32_t flags;
        bool moves;
    };
    for (const TCase& c : {TCase{0, true}, TCase{kMarkerLocked, false}}) {
        const TMarkerId id = addMarker(2000, kMarkerGeneric, c.flags);
        const qsizetype before = historySize();
        const QPoint from(x(2000), markerBarY());
        start(new TMoveWaveMarkerAction(m_scene, from, markerHit(id), {}), from);
        moveSteps(from, QPoint(x(4000), middle(0)));
        release(QPoint(x(4000), middle(0)));
        endGesture();
        ASSERT_TRUE(marker(id)) << c.flags;
        if (c.moves) {
            EXPECT_LE(std::abs(marker(id)->position() - 4000), 12);
            EXPECT_EQ(historySize(), before + 1);
            EXPECT_EQ(lastUndoText(), QStringLiteral("Marker Position Changed"));
        } else {
            EXPECT_EQ(marker(id)->position(), 2000);
            EXPECT_EQ(historySize(), before);
            EXPECT_EQ(WaveMouseToolsTestErrors(), QStringList{"To move this marker, you must first unlock it."});
        }
    }
    SetErrorHook(previousHook);
}

TEST_F(WaveMouseToolsTest, MarkerReleasedAboveTheBarIsDeletedAndShiftCopiesIt)
{
    open(1);
    const TMarkerId deleted = addMarker(2000);
    QPoint from(x(2000), markerBarY());
    auto* tool = new TMoveWaveMarkerAction(m_scene, from, markerHit(deleted), {});
    start(tool, from);
    moveSteps(from, QPoint(x(2500), middle(0)));
    QString text;
    int first = 0;
    int distance = 0;
    int colour = 0;
    QPoint position;
    tool->toolTip(text, first, distance, colour, position);
    EXPECT_EQ(text, QStringLiteral("m (") + m_scene->frameText(tool->newPosition()) + QStringLiteral(")"));
    EXPECT_EQ(distance, 10);
    moveSteps(QPoint(x(2500), middle(0)), QPoint(x(2500), -20));
    text.clear();
    tool->toolTip(text, first, distance, colour, position);
    EXPECT_EQ(text, QStringLiteral("Delete"));
    EXPECT_EQ(colour, 1) << "red";
    EXPECT_EQ(distance, 15);
    release(QPoint(x(2500), -20));
    endGesture();
    EXPECT_FALSE(marker(deleted));

    const TMarkerId copied = addMarker(3000);
    from = QPoint(x(3000), markerBarY());
    start(new TMoveWaveMarkerAction(m_scene, from, markerHit(copied), {}), from);
    moveSteps(from, QPoint(x(5000), middle(0)));
    release(QPoint(x(5000), middle(0)), Qt::ShiftModifier);
    endGesture();
    ASSERT_TRUE(marker(copied));
    EXPECT_EQ(marker(copied)->position(), 3000) << "the original stays";
    EXPECT_EQ(m_wave->rawMarkers()->count(), 2);
    EXPECT_EQ(lastUndoText(), QStringLiteral("New Marker"));
}

TEST_F(WaveMouseToolsTest, PencilStrokeIsOneUndoStepWithValuesClamped)
{
    open(1);
    m_scene->setVisibleRange(0, 399, true);
    QCoreApplication::processEvents();
    const qsizetype before = historySize();
    const QRect area = lane(0);
    const QPoint from(x(100), area.center().y());
    auto* pencil = new TDrawWaveAction(m_scene, from, m_scene->hitTest(from), {});
    start(pencil, from);
    // Far above the lane: the stroke holds the lane's top, full scale.
    moveSteps(from, QPoint(x(200), area.top() - 200));
    moveSteps(QPoint(x(200), area.top() - 200), QPoint(x(300), area.center().y()));
    release(QPoint(x(300), area.center().y()));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Samples Redrawn"));
    const std::vector<double> values = samples(0, 100, 300);
    ASSERT_EQ(values.size(), 201u);
    double highest = 0.0;
    for (double value : values) {
        EXPECT_LE(std::abs(value), 1.0);
        highest = std::max(highest, value);
    }
    EXPECT_GT(highest, 0.9) << "the top of the lane draws near full scale";
    EXPECT_NEAR(values.back(), 0.0, 0.05) << "the stroke ends on the middle line";
}

TEST_F(WaveMouseToolsTest, PencilStrokeThatDoublesBackKeepsOnePointPerColumn)
{
    open(1);
    m_scene->setVisibleRange(0, 399, true);
    QCoreApplication::processEvents();
    const QRect area = lane(0);
    const QPoint from(x(100), area.center().y());
    auto* pencil = new TDrawWaveAction(m_scene, from, m_scene->hitTest(from), {});
    const QPointer<TDrawWaveAction> alive(pencil);
    start(pencil, from);
    moveSteps(from, QPoint(x(250), area.top() + 5));
    moveSteps(QPoint(x(250), area.top() + 5), QPoint(x(150), area.bottom() - 5));
    ASSERT_TRUE(alive);
    const QList<QPoint>& stroke = pencil->stroke();
    for (qsizetype i = 1; i < stroke.size(); ++i)
        EXPECT_LT(stroke[i - 1].x(), stroke[i].x()) << "sorted, one point per column";
    // The columns crossed again hold the points of the way back, which
    // runs from the top at x(250) down to the bottom at x(150).
    const double slope = double((area.bottom() - 5) - (area.top() + 5)) / double(x(150) - x(250));
    for (const QPoint& point : stroke) {
        if (point.x() <= x(150) + 4 || point.x() >= x(250) - 4)
            continue;
        const double wayBack = (area.top() + 5) + slope * double(point.x() - x(250));
        EXPECT_NEAR(point.y(), wayBack, 6.0) << "column " << point.x();
    }
    release(QPoint(x(150), area.bottom() - 5));
}

TEST_F(WaveMouseToolsTest, PencilClickWithoutMovementChangesNothing)
{
    open(1);
    const qsizetype before = historySize();
    const QPoint at(x(100), middle(0));
    start(new TDrawWaveAction(m_scene, at, m_scene->hitTest(at), {}), at);
    release(at);
    EXPECT_EQ(historySize(), before);
}

TEST_F(WaveMouseToolsTest, ZoomToolDragZoomsToTheBandButNotToAPixel)
{
    open(1);
    m_view->setTool(kWaveToolZoom, false, false);
    struct TCase
    {
        int width;
        bool zooms;
    };
    for (const TCase& c : {TCase{0, false}, TCase{200, true}}) {
        m_scene->setVisibleRange(0, kFrames - 1, true);
        QCoreApplication::processEvents();
        const QPoint from(x(2000), middle(0));
        const int64_t first = frameAt(from.x());
        const int64_t last = m_scene->xToFrameEnd(from.x() + c.width);
        press(from);
        // Out and back: a band one column wide stays after a real drag.
        moveSteps(from, from + QPoint(c.width + 10, 0));
        moveSteps(from + QPoint(c.width + 10, 0), from + QPoint(c.width, 0));
        release(from + QPoint(c.width, 0));
        endGesture();
        if (c.zooms) {
            EXPECT_LE(std::abs(m_scene->firstVisibleFrame() - first), 20) << c.width;
            EXPECT_LE(std::abs(m_scene->lastVisibleFrame() - last), 40) << c.width;
        } else {
            EXPECT_EQ(m_scene->firstVisibleFrame(), 0) << c.width;
        }
        EXPECT_FALSE(m_wave->hasSelection()) << "the zoom tool selects nothing";
    }
}

TEST_F(WaveMouseToolsTest, MarkerDoubleClickActsByModifier)
{
    open(2);
    std::vector<int64_t> playStarts;
    SetWavePlayRequestEntry([&playStarts](TPlaybackSetup& job) { playStarts.push_back(job.startFrame); });
    const TMarkerId regionStart = addMarker(2000, kMarkerRegionStart);
    addMarker(4000, kMarkerRegionEnd);
    struct TCase
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int64_t cursor;
        TFrameRange selection;
        bool plays;
    };
    const TCase cases[] = {
        {"plain: the cursor goes to the marker", {}, 2000, {0, -1}, false},
        {"Control: plays from the marker", Qt::ControlModifier, 0, {0, -1}, true},
        {"Shift: selects the region", Qt::ShiftModifier, 0, {2000, 3999}, false},
    };
    for (const TCase& c : cases) {
        m_wave->clearSelection();
        m_wave->setCursor(0x3, 0, true, BUserAction(true));
        playStarts.clear();
        const QPoint at(x(2000), markerBarY());
        start(new TMoveWaveMarkerAction(m_scene, at, markerHit(regionStart), c.modifiers), at, c.modifiers);
        release(at, c.modifiers);
        press(at, c.modifiers);
        release(at, c.modifiers);
        endGesture();
        EXPECT_EQ(m_wave->cursorPosition(), c.cursor) << c.name;
        EXPECT_EQ(selection(), c.selection) << c.name;
        EXPECT_EQ(playStarts.size(), c.plays ? 1u : 0u) << c.name;
        EXPECT_TRUE(m_wave->waveEditState().selectedMarkers.contains(regionStart)) << c.name;
    }
}

TEST_F(WaveMouseToolsTest, ToolsOutliveTheirWindowAndMarker)
{
    open(1);
    const TMarkerId id = addMarker(2000);
    const QPoint from(x(2000), markerBarY());
    auto* markerTool = new TMoveWaveMarkerAction(m_scene, from, markerHit(id), {});
    start(markerTool, from);
    moveSteps(from, QPoint(x(3000), middle(0)));
    {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMarkerDeleted);
        m_wave->writableMarkers().removeById(id);
    }
    const qsizetype before = historySize();
    moveTo(QPoint(x(3500), middle(0)));
    release(QPoint(x(3500), middle(0)));
    EXPECT_EQ(historySize(), before) << "a vanished marker is left alone";

    // The window goes while the tools live: every later step finds nothing.
    const QPoint at(x(1000), middle(0));
    const TWaveHitInfo hit = m_scene->hitTest(at);
    std::vector<std::unique_ptr<TMouseAction>> tools;
    tools.emplace_back(new TSelectWaveRangeAction(m_scene, at, hit, {}, 0));
    tools.emplace_back(new TWaveCursorMouseAction(m_scene, at, hit, {}));
    tools.emplace_back(new TDrawWaveAction(m_scene, at, hit, {}));
    tools.emplace_back(new TWaveTimeRulerMouseAction(m_scene, at, hit, {}));
    tools.emplace_back(new TMoveWaveSelectionAction(m_scene, at, hit, {}));
    delete m_view;
    m_view = nullptr;
    for (const std::unique_ptr<TMouseAction>& tool : tools) {
        tool->onPress();
        tool->start(TMouseAction::kStartedDirectly);
        tool->onMove();
        tool->onRelease();
    }
    tools.clear();
}

TEST_F(WaveMouseToolsTest, OverviewClickCentresTheMainViewAndItsBoxPansIt)
{
    open(2);
    TWaveScene* main = m_scene;
    TWaveScene* overview = m_view->overviewScene();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(overview->isVisible());
    overview->setVisibleRange(0, kFrames - 1, true);
    main->setVisibleRange(1000, 1999, true);
    QCoreApplication::processEvents();
    const int64_t length = main->lastVisibleFrame() - main->firstVisibleFrame();
    m_scene = overview; // the helpers work on the overview now

    const QPoint at(x(5000), middle(0));
    press(at);
    release(at);
    endGesture();
    const int64_t centre = (main->firstVisibleFrame() + main->lastVisibleFrame()) / 2;
    EXPECT_LE(std::abs(centre - frameAt(at.x())), 2 * int64_t(overview->samplesPerPixel()) + 2);
    EXPECT_EQ(main->lastVisibleFrame() - main->firstVisibleFrame(), length) << "a click keeps the zoom";
    EXPECT_FALSE(m_wave->hasSelection());

    const int64_t first = main->firstVisibleFrame();
    const QPoint box(int((x(main->firstVisibleFrame()) + x(main->lastVisibleFrame())) / 2),
                     overview->zoning().timeRulerRect().center().y());
    ASSERT_TRUE(overview->hitTest(box).flags & kHitRangeBoxInside);
    drag(box, box + QPoint(40, 0));
    endGesture();
    EXPECT_NEAR(double(main->firstVisibleFrame() - first), 40.0 * overview->samplesPerPixel(),
                2.0 * overview->samplesPerPixel() + 2.0);
    EXPECT_NEAR(double(main->lastVisibleFrame() - main->firstVisibleFrame()), double(length), 2.0)
        << "the box keeps the main view's length";
    m_scene = main;
}

TEST_F(WaveMouseToolsTest, ArrowKeysDuringASelectionGrowItToCuePoints)
{
    open(1);
    WaveMouseToolHooks().cuePointOption = [](const char* option) { return QByteArray(option) == "d1"; };
    TWave::setTransientDetector([](const TWave&, int64_t, uint64_t, int32_t, TWave::TTransients& found) {
        found.first = {1000, 2500, 5200};
    });
    select(3000, 3999, 0x1);
    // Held on the end edge, without moving.
    const QPoint at(x(4000) - 1, middle(0));
    press(at);
    const auto key = [this](int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
    };
    key(Qt::Key_Left);
    EXPECT_EQ(selection(), (TFrameRange{2500, 3999}));
    EXPECT_EQ(m_wave->cursorPosition(), 2500);
    key(Qt::Key_Right);
    EXPECT_EQ(selection(), (TFrameRange{2500, 5200}));
    EXPECT_EQ(m_wave->cursorPosition(), 5201);
    release(at);
    endGesture();
    TWave::setTransientDetector({});
}

TEST_F(WaveMouseToolsTest, PencilStrokePastTheEndStopsAtTheLastSample)
{
    open(1);
    m_scene->setVisibleRange(kFrames - 300, kFrames + 99, true);
    QCoreApplication::processEvents();
    const QRect area = lane(0);
    const QPoint from(x(kFrames - 100), area.top() + 2);
    start(new TDrawWaveAction(m_scene, from, m_scene->hitTest(from), {}), from);
    moveSteps(from, QPoint(x(kFrames + 80), area.top() + 2));
    release(QPoint(x(kFrames + 80), area.top() + 2));
    EXPECT_EQ(m_wave->length(), kFrames) << "nothing is drawn past the end";
    const std::vector<double> values = samples(0, kFrames - 100, kFrames - 1);
    ASSERT_EQ(values.size(), 100u);
    EXPECT_GT(values.back(), 0.9) << "the last sample is drawn";
}

TEST(WaveDrawSamples, JoinsPairsWithStraightLinesOnTheChannelOnly)
{
    auto memory = std::make_unique<TMemoryFile>(int(100 * 2 * sizeof(float)));
    TRetainPtr<TWave> wave = TWave::createFromMemory(nullptr, std::move(memory),
                                                     TSamplePattern(kFormatFloat32, 2, 44100), BUntitledCopy(false));
    ASSERT_TRUE(wave);
    ASSERT_TRUE(DrawWaveSamples(*wave, 1, {{10, 0.0}, {20, 1.0}, {30, -3.0}}));
    TWaveInputStreamer<double> streamer(wave->currentModel(), 0b11, TWaveInputStreamer<double>::DefaultReadSpec(),
                                        TReadMapSystem(0, 100));
    std::vector<double> left(100);
    std::vector<double> right(100);
    double* channels[] = {left.data(), right.data()};
    TReadBlockRequest request;
    ASSERT_EQ(streamer.readBlock(channels, 0, 100, request), 100);
    EXPECT_DOUBLE_EQ(right[15], 0.5);
    EXPECT_DOUBLE_EQ(right[20], 1.0);
    EXPECT_DOUBLE_EQ(right[30], -1.0) << "clamped";
    EXPECT_DOUBLE_EQ(right[31], 0.0) << "after the last pair nothing changes";
    for (double value : left)
        EXPECT_EQ(value, 0.0) << "the other channel keeps its samples";
    EXPECT_EQ(wave->versionManager().history().constLast().undoText, QStringLiteral("Samples Redrawn"));
}

} // namespace
