// The display scene together with its tools on a shown window: the snap
// indicator the tools and drops fill and the scene paints, the pencil
// stroke, keyboard selection stepping, the running range selection and
// the drag-out files.

#include "tests/source/wave_view/wave_tool_test_window.h"

#include "tests/support/pump_until.h"

#include "source/markers/marker_sequence.h"

#include "lib.qtx/source/actions/action_registry.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>

namespace {

class WaveSceneToolsTest : public WaveToolTestWindow
{
protected:
    // Pixels of the highlight colour in column x between top and bottom.
    int highlightPixels(int column, int top, int bottom) const
    {
        const QImage image = m_scene->grab().toImage();
        const QRgb colour = m_scene->palette().color(QPalette::Highlight).rgb();
        int count = 0;
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
            if (image.pixel(column, y) == colour)
                ++count;
        }
        return count;
    }
    int laneHighlight(int column, int32_t channel) const
    {
        return highlightPixels(column, lane(channel).top(), lane(channel).bottom());
    }

    bool enter(const QMimeData& mime, QPoint point)
    {
        QDragEnterEvent event(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
        return event.isAccepted();
    }
    void dragMove(const QMimeData& mime, QPoint point)
    {
        QDragMoveEvent event(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
    }
    void drop(const QMimeData& mime, QPoint point)
    {
        QDropEvent event(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
        PumpUntil([this] { return !m_scene->hasDropAction(); }, std::chrono::milliseconds(1000));
    }

    int64_t framesPerPixel() const { return std::max<int64_t>(1, int64_t(std::ceil(m_scene->samplesPerPixel()))); }
};

TEST_F(WaveSceneToolsTest, ToolsAndDropsShareTheScenesSnapIndicator)
{
    open(2);
    TWaveToolSnapScene* indicator = m_scene->snapIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(WaveToolSnapScene(m_scene), indicator);
    EXPECT_EQ(m_scene->findChildren<TWaveToolSnapScene*>().size(), 1) << "one indicator, not one per user";

    // A range drag marks its range while it runs.
    m_wave->setCursor(0x3, 0, true, BUserAction(true));
    press(QPoint(x(2000), middle(0)));
    moveSteps(QPoint(x(2000), middle(0)), QPoint(x(4000), middle(0)));
    EXPECT_EQ(indicator->marks().size(), 2u);
    release(QPoint(x(4000), middle(0)));
    EXPECT_TRUE(indicator->marks().empty());
    endGesture();
}

TEST_F(WaveSceneToolsTest, ScenePaintsTheSnapMarksAndTheGuideOverTheirLanes)
{
    open(2);
    m_wave->setCursor(0x3, 0, true, BUserAction(true));
    TWaveToolSnapScene* indicator = m_scene->snapIndicator();
    const int markColumn = x(3000);
    const int guideColumn = x(6000);
    const int marksBefore[] = {laneHighlight(markColumn, 0), laneHighlight(markColumn, 1)};
    const int guideBefore[] = {laneHighlight(guideColumn, 0), laneHighlight(guideColumn, 1)};

    indicator->markRange({3000, 4999});
    EXPECT_GT(laneHighlight(markColumn, 0), marksBefore[0]);
    EXPECT_GT(laneHighlight(markColumn, 1), marksBefore[1]);
    indicator->clearMarks();
    EXPECT_EQ(laneHighlight(markColumn, 0), marksBefore[0]);

    // The guide runs only through the lanes of its channel mask.
    indicator->setSnapGuide(guideColumn, 0x2);
    EXPECT_EQ(laneHighlight(guideColumn, 0), guideBefore[0]);
    EXPECT_GE(laneHighlight(guideColumn, 1), lane(1).height() - 1);
    indicator->clearSnapGuideMask();
    EXPECT_EQ(laneHighlight(guideColumn, 1), guideBefore[1]);
}

TEST_F(WaveSceneToolsTest, DropSnapsToTheScenesTargetsAndShowsItsGuide)
{
    open(1);
    Wave::Preferences().useWaveUserMagnets = true;
    m_wave->setCursor(0x1, 3000, true, BUserAction(true));
    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    const QPoint near(x(3000) + 2, middle(0));
    ASSERT_NE(frameAt(near.x()), 3000);
    ASSERT_TRUE(enter(text, near));
    EXPECT_NE(m_scene->dropGuide().second, 0u) << "the guide shows where the drop lands";
    dragMove(text, near);
    drop(text, near);
    EXPECT_EQ(m_scene->dropGuide().second, 0u);
    EXPECT_TRUE(m_scene->snapIndicator()->guideMask() == 0);
    const TRetainPtr<TMarkerSequence> markers = m_wave->rawMarkers();
    ASSERT_EQ(markers->count(), 1);
    EXPECT_TRUE(markers->findAtPosition(3000)) << "the marker lands on the cursor it snapped to";

    // Far from every target the drop follows the pointer.
    const QPoint far(x(5500), middle(0));
    ASSERT_TRUE(enter(text, far));
    drop(text, far);
    EXPECT_TRUE(m_wave->rawMarkers()->findAtPosition(frameAt(far.x())));
}

TEST_F(WaveSceneToolsTest, PencilStrokeIsPaintedWhileDrawnAndGoesWithTheTool)
{
    open(1);
    m_scene->setVisibleRange(0, 399, true);
    QCoreApplication::processEvents();
    const QRect area = lane(0);
    const QPoint from(x(100), area.top() + 4);
    const QPoint to(x(200), area.top() + 4);
    const int column = (from.x() + to.x()) / 2;
    const int before = highlightPixels(column, area.top(), area.top() + 8);

    auto* pencil = new TDrawWaveAction(m_scene, from, m_scene->hitTest(from), {});
    const QPointer<TDrawWaveAction> alive(pencil);
    start(pencil, from);
    moveSteps(from, to);
    ASSERT_TRUE(alive);
    EXPECT_FALSE(m_scene->pencilStroke().isEmpty());
    EXPECT_EQ(&pencil->stroke(), &m_scene->pencilStroke()) << "the stroke lives in the scene";
    EXPECT_GT(highlightPixels(column, area.top(), area.top() + 8), before);
    release(to);
    EXPECT_TRUE(m_scene->pencilStroke().isEmpty());
    EXPECT_EQ(highlightPixels(column, area.top(), area.top() + 8), before);

    // A stroke whose tool goes without a release leaves nothing behind.
    auto* cut = new TDrawWaveAction(m_scene, from, m_scene->hitTest(from), {});
    start(cut, from);
    moveSteps(from, to);
    ASSERT_FALSE(m_scene->pencilStroke().isEmpty());
    delete cut;
    EXPECT_TRUE(m_scene->pencilStroke().isEmpty());
    WaveToolTestHeldButtons() = Qt::NoButton;
}

TEST_F(WaveSceneToolsTest, RangeSelectionRegistersWithTheSceneWhileItRuns)
{
    open(1);
    EXPECT_EQ(m_scene->runningRangeSelection(), 0u);
    press(QPoint(x(1000), middle(0)));
    moveSteps(QPoint(x(1000), middle(0)), QPoint(x(2000), middle(0)));
    const auto* tool = dynamic_cast<TSelectWaveRangeAction*>(m_scene->mouseObserver()->action());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(m_scene->runningRangeSelection(), tool->activeSelectionId());
    release(QPoint(x(2000), middle(0)));
    endGesture();
    EXPECT_EQ(m_scene->runningRangeSelection(), 0u);
}

TEST_F(WaveSceneToolsTest, KeyboardStepsMoveTheEdgeNearerTheCursor)
{
    enum EStart { kNone, kCursorAtStart, kCursorAtEnd, kCursorInside };
    const struct
    {
        const char* name;
        EStart start;
        int32_t direction;
        bool bigStep;
        // Which end moves (0 start, 1 end) and whether it grows the selection.
        int32_t movedEdge;
        bool grows;
    } cases[] = {
        {"new selection to the right", kNone, 1, false, 1, true},
        {"new selection to the left", kNone, -1, false, 0, true},
        {"end moves right", kCursorAtEnd, 1, false, 1, true},
        {"end moves left", kCursorAtEnd, -1, false, 1, false},
        {"start moves left", kCursorAtStart, -1, false, 0, true},
        {"start moves right by a big step", kCursorAtStart, 1, true, 0, false},
        {"cursor inside starts anew", kCursorInside, 1, false, 1, true},
    };
    open(1);
    const int64_t cursor = 4000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_wave->clearSelection();
        TFrameRange before{cursor, cursor - 1};
        if (c.start != kNone && c.start != kCursorInside) {
            select(3000, 3999, 0x1);
            before = selection();
        } else if (c.start == kCursorInside) {
            select(3000, 4999, 0x1);
        }
        const int64_t at = c.start == kCursorAtStart ? 3000 : c.start == kCursorAtEnd ? 4000 : cursor;
        m_wave->setCursor(0x1, at, true, BUserAction(true));
        m_scene->stepSelectionEdge(c.direction, c.bigStep);
        ASSERT_TRUE(m_wave->hasSelection());
        const TFrameRange after = selection();
        const double pixels = c.bigStep ? m_scene->pageStep() : 1;
        const int64_t step = std::abs(c.movedEdge == 0 ? after.first - before.first : after.second - before.second);
        EXPECT_NEAR(double(step), m_scene->samplesPerPixel() * pixels, double(framesPerPixel()) + 1.0)
            << "about the step's frames";
        if (c.movedEdge == 0) {
            EXPECT_EQ(after.second, before.second) << "the other end stays";
        } else {
            EXPECT_EQ(after.first, before.first) << "the other end stays";
        }
        const int64_t length = after.second - after.first + 1;
        const int64_t lengthBefore = before.second - before.first + 1;
        EXPECT_EQ(length > lengthBefore, c.grows);
        EXPECT_EQ(m_wave->cursorPosition(), c.movedEdge == 0 ? after.first : after.second + 1)
            << "the cursor follows the moved edge";
        EXPECT_EQ(m_scene->runningRangeSelection(), 0u) << "the command's tool is gone";
    }
}

TEST_F(WaveSceneToolsTest, KeyboardStepsKeepTheEditedChannelsOfAStereoFile)
{
    open(2);
    for (const uint64_t channels : {uint64_t(0x1), uint64_t(0x2), uint64_t(0x3)}) {
        SCOPED_TRACE(channels);
        m_wave->clearSelection();
        m_wave->setCursor(channels, 4000, true, BUserAction(true));
        ASSERT_EQ(m_wave->editChannelMask(), channels);
        m_scene->stepSelectionEdge(1, false);
        ASSERT_TRUE(m_wave->hasSelection());
        EXPECT_EQ(selection().first, 4000);
        EXPECT_EQ(m_wave->editChannelMask(), channels);
    }
}

TEST_F(WaveSceneToolsTest, KeyboardStepZoomedInTakesOneSampleAtATime)
{
    open(1);
    m_scene->setVisibleRange(0, 99, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_scene->zoom().zoomedIn());
    m_wave->setCursor(0x1, 50, true, BUserAction(true));
    m_scene->stepSelectionEdge(1, false);
    EXPECT_EQ(selection().first, 50);
    EXPECT_EQ(selection().second, 50) << "several pixels make one sample";
    m_scene->stepSelectionEdge(1, false);
    EXPECT_EQ(selection().second, 51);
    m_scene->stepSelectionEdge(-1, false);
    EXPECT_EQ(selection().second, 50);
    // The end passes over the start as a drag would: the start moves on.
    m_scene->stepSelectionEdge(-1, false);
    EXPECT_EQ(selection().first, 48);
    EXPECT_EQ(selection().second, 49);
    EXPECT_EQ(m_wave->cursorPosition(), 48);
}

// The editing control's commands, called by name as a registry calls them:
// left needs room before the cursor, and the moved edge stays in view.
TEST_F(WaveSceneToolsTest, SelectionStepCommandsOfTheControlFollowTheCursor)
{
    open(1);
    TWaveControl* control = m_view->mainControl();
    ASSERT_NE(control, nullptr);
    const auto run = [control](const char* slot) {
        return QMetaObject::invokeMethod(control, slot, Qt::DirectConnection,
                                         Q_ARG(const TActionRegistry*, nullptr));
    };
    m_wave->setCursor(0x1, 0, true, BUserAction(true));
    ASSERT_TRUE(run("_ActMoveCursorLeftOnePointSel"));
    EXPECT_FALSE(m_wave->hasSelection()) << "nothing lies left of frame 0";
    ASSERT_TRUE(run("_ActMoveCursorRightBigStepSel"));
    ASSERT_TRUE(m_wave->hasSelection());
    EXPECT_EQ(selection().first, 0);

    // Zoomed in far from the cursor: the step brings the cursor into view.
    m_wave->clearSelection();
    m_wave->setCursor(0x1, 6000, true, BUserAction(true));
    m_scene->setVisibleRange(0, 199, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(run("_ActMoveCursorRightOnePointSel"));
    ASSERT_TRUE(m_wave->hasSelection());
    EXPECT_EQ(selection().first, 6000);
    EXPECT_GE(m_wave->cursorPosition(), m_scene->firstVisibleFrame());
    EXPECT_LE(m_wave->cursorPosition(), m_scene->lastVisibleFrame());
    ASSERT_TRUE(run("_ActMoveCursorLeftBigStepSel"));
    EXPECT_GE(m_wave->cursorPosition(), m_scene->firstVisibleFrame());
}

TEST_F(WaveSceneToolsTest, KeyboardStepAtTheFileStartStopsThere)
{
    open(1);
    m_wave->setCursor(0x1, 0, true, BUserAction(true));
    m_scene->stepSelectionEdge(-1, true);
    EXPECT_FALSE(m_wave->hasSelection());
    EXPECT_EQ(m_wave->cursorPosition(), 0);
}

TEST_F(WaveSceneToolsTest, DragOutKeepsOnlyTheLatestFileAndRemovesItsFolder)
{
    open(1);
    const QString folder = TDragWaveSelectionAction::dragOutFolder();
    select(2000, 3999, 0x1);
    for (int drag = 0; drag < 2; ++drag) {
        const QPoint from(x(3000), middle(0));
        press(from);
        moveSteps(from, QPoint(x(3000) + 40, middle(0)));
        release(QPoint(x(3000) + 40, middle(0)));
        endGesture();
    }
    EXPECT_EQ(m_dragsRun, 2);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << "an earlier drag's file goes when the next drag starts";
    TDragWaveSelectionAction::removeDragOutFiles();
    EXPECT_FALSE(QDir(folder).exists());
}

} // namespace
