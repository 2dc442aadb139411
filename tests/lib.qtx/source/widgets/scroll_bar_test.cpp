#include "lib.qtx/source/widgets/scroll_bar.h"

#include "foundation/numbers/auto_scroll_speed.h"
#include "lib.qtx/source/application/drag_handlers.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtTest/QSignalSpy>

#include <vector>

namespace {

struct TRangeCase
{
    const char* name;
    TScrollBarRange before; // empty: none
    TScrollBarRange applied;
    TScrollBarRange expected;
    int sliderMaximum;
    int qtPageStep;
    int qtSingleStep;
};

TEST(ScrollBarRange, AppliedRangesAreNormalisedAndMappedOntoTheSlider)
{
    const std::vector<TRangeCase> cases = {
        {"total 0 empties page and step", {}, {5, 0, 0, 3}, {0, 0, 0, 0}, 0, 0, 0},
        {"page beyond total raises the total", {}, {0, 100, 200, 10}, {0, 200, 200, 10}, 0, 200, 10},
        {"step limited to the page", {}, {10, 1000, 50, 80}, {10, 1000, 50, 50}, 950, 50, 50},
        {"position past the end clamps", {}, {5000, 1000, 100, 10}, {900, 1000, 100, 10}, 900, 100, 10},
        {"negative position keeps the relative place", {250, 1000, 100, 10}, {-1, 2000, 100, 10},
         {500, 2000, 100, 10}, 1900, 100, 10},
        {"negative position from total 0 starts at 0", {}, {-1, 2000, 100, 10}, {0, 2000, 100, 10}, 1900, 100, 10},
    };
    for (const TRangeCase& test : cases) {
        SCOPED_TRACE(test.name);
        TScrollBar bar;
        if (!test.before.isEmpty())
            bar.SetRange(test.before);
        bar.SetRange(test.applied);
        EXPECT_EQ(bar.range(), test.expected);
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.maximum(), test.sliderMaximum);
        EXPECT_EQ(bar.pageStep(), test.qtPageStep);
        EXPECT_EQ(bar.singleStep(), test.qtSingleStep);
        EXPECT_EQ(bar.value(), int(test.expected.position));
    }
}

TEST(ScrollBarRange, RangesBeyond32BitsAreScaledAndSteppedByThePosition)
{
    TScrollBar bar;
    QSignalSpy positions(&bar, &TScrollBar::signalNewScrollPosition);
    const int64_t total = 3000000000;
    bar.SetRange(1500000000, total, 1000000, 10000);
    EXPECT_NEAR(bar.scale(), 1.397, 0.001);
    EXPECT_EQ(bar.pageStep(), 0);
    EXPECT_EQ(bar.singleStep(), 0);
    EXPECT_EQ(bar.maximum(), int(bar.ToSliderValue(total - 1000000)));
    EXPECT_EQ(bar.value(), int(bar.ToSliderValue(1500000000)));

    // Arrow buttons step by 1, page clicks by 10, in range units.
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.range().position, 1500000001);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar.range().position, 1499999991);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar.range().position, 1500000000);

    // Dragging the Qt slider scrolls by the scaled value.
    bar.setValue(1000);
    EXPECT_EQ(bar.range().position, bar.FromSliderValue(1000));
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_EQ(positions.last().at(0).value<int64_t>(), bar.FromSliderValue(1000));

    // The far end is reachable although it needs more than 31 bits.
    bar.ScrollToEnd();
    EXPECT_EQ(bar.range().position, total - 1000000);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST(ScrollBarRange, ValuesMapToTheNearestSliderStepBothWays)
{
    TScrollBar bar;
    bar.SetRange(0, 4294967294, 0, 0); // scale exactly 2
    ASSERT_DOUBLE_EQ(bar.scale(), 2.0);
    EXPECT_EQ(bar.ToSliderValue(5), 3); // 2.5 rounds away from zero
    EXPECT_EQ(bar.ToSliderValue(4), 2);
    EXPECT_EQ(bar.FromSliderValue(3), 6);
    bar.SetRange(0, 1000, 10, 1);
    EXPECT_EQ(bar.ToSliderValue(777), 777);
    EXPECT_EQ(bar.FromSliderValue(777), 777);
}

TEST(ScrollBarRange, ANewScaleMovesTheSliderUnderAnUnchangedPosition)
{
    TScrollBar bar;
    bar.SetRange(1000000, 2000000, 1000, 10);
    bar.SetRange(1000000, 4000000000, 1000, 10);
    EXPECT_EQ(bar.range().position, 1000000);
    EXPECT_EQ(bar.value(), int(bar.ToSliderValue(1000000)));
}

TEST(ScrollBarRange, ShrinkingTheTotalSignalsOnlyTheFinalPosition)
{
    TScrollBar bar;
    bar.SetRange(900, 1000, 100, 10);
    QSignalSpy positions(&bar, &TScrollBar::signalNewScrollPosition);
    bar.SetRange(150, 500, 100, 10);
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).value<int64_t>(), 150);
}

TEST(ScrollBarScrolling, NamedTargetsAndRelativeCentre)
{
    TScrollBar bar;
    bar.SetRange(0, 1000, 100, 10);
    QSignalSpy positions(&bar, &TScrollBar::signalNewScrollPosition);
    EXPECT_TRUE(bar.ScrollTo(5000));
    EXPECT_EQ(bar.range().position, 900);
    EXPECT_FALSE(bar.ScrollTo(900));
    EXPECT_TRUE(bar.ScrollTo(-5));
    EXPECT_EQ(bar.range().position, 0);
    bar.ScrollToMiddle();
    EXPECT_EQ(bar.range().position, 450);
    EXPECT_DOUBLE_EQ(bar.GetRelativeCenter(), 0.5);
    bar.ScrollToRelativeCenter(0.25);
    EXPECT_EQ(bar.range().position, 200);
    bar.ScrollToRelativeCenter(0.01);
    EXPECT_EQ(bar.range().position, 0);
    EXPECT_EQ(positions.count(), 5);

    bar.SetRange(0, 300, 300, 1);
    bar.ScrollToEnd();
    EXPECT_EQ(bar.range().position, 0);
    TScrollBar empty;
    EXPECT_DOUBLE_EQ(empty.GetRelativeCenter(), 0.0);
}

TEST(ScrollBarScrolling, AScrollFromTheOwnersSlotIsIgnoredInsteadOfRecursing)
{
    TScrollBar bar;
    bar.SetRange(0, 1000, 100, 10);
    int calls = 0;
    QObject::connect(&bar, &TScrollBar::signalNewScrollPosition, [&](int64_t) {
        ++calls;
        EXPECT_FALSE(bar.ScrollTo(0));
    });
    EXPECT_TRUE(bar.ScrollTo(300));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar.range().position, 300);
    EXPECT_EQ(bar.value(), 300);
}

// A shown horizontal bar whose handle ends can be dragged.
class ScrollBarHandleEnds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar = window.add(new TScrollBar);
        bar->setOrientation(Qt::Horizontal);
        bar->setFixedSize(260, 18);
        bar->rangeResizable = true;
        bar->SetRange(400, 1000, 200, 10);
        ASSERT_TRUE(window.show());
        handle = bar->handleRect();
        groove = bar->grooveRect();
        ASSERT_GT(handle.left() - 6, groove.left());
        ASSERT_LT(handle.right() + 6, groove.right());
    }
    void TearDown() override
    {
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
    }

    int middle() const { return handle.center().y(); }

    TActiveWindow window;
    TScrollBar* bar = nullptr;
    QRect handle;
    QRect groove;
};

TEST_F(ScrollBarHandleEnds, GrabZonesAreTheSixPixelsBesideEachEnd)
{
    struct TCase
    {
        const char* name;
        int x;
        int mode;
    };
    const std::vector<TCase> cases = {
        {"seven before the start", handle.left() - 7, 0}, {"six before the start", handle.left() - 6, 1},
        {"just before the start", handle.left() - 1, 1},  {"on the handle", handle.center().x(), 0},
        {"just after the end", handle.right() + 1, 2},    {"six after the end", handle.right() + 6, 2},
        {"seven after the end", handle.right() + 7, 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QSignalSpy begun(bar, &TScrollBar::signalBeginResizedRange);
        const int64_t position = bar->range().position;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(test.x, middle()));
        EXPECT_EQ(bar->rangeDragMode(), test.mode);
        EXPECT_EQ(begun.count(), test.mode != 0 ? 1 : 0);
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, test.mode != 0);
        if (test.mode == 0 && test.x == handle.center().x()) {
            EXPECT_TRUE(bar->isSliderDown());
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(test.x, middle()));
        EXPECT_EQ(bar->rangeDragMode(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Only the seventh pixels page; a grab zone press never scrolls.
        if (test.mode != 0) {
            EXPECT_EQ(bar->range().position, position);
        }
        bar->SetRange(400, 1000, 200, 10);
    }
}

TEST_F(ScrollBarHandleEnds, DraggingAnEndReportsTheNewLengthAndTheFixedEdge)
{
    QSignalSpy resized(bar, &TScrollBar::signalResizedRange);
    QSignalSpy ended(bar, &TScrollBar::signalEndResizedRange);
    const double grooveLength = groove.width();

    // The start edge, grabbed one pixel before it, dragged past the groove.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(handle.left() - 1, middle()));
    QTest::mouseMove(bar, QPoint(0, middle()));
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).value<EAbsolutePosition>(), EAbsolutePosition::End);
    EXPECT_DOUBLE_EQ(resized.at(0).at(1).toDouble(), (handle.right() - groove.left()) / grooveLength);
    EXPECT_DOUBLE_EQ(resized.at(0).at(2).toDouble(), 0.0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, middle()));
    EXPECT_EQ(ended.count(), 1);
    // The owner zooms; the bar's own range waits for it.
    EXPECT_EQ(bar->range(), (TScrollBarRange{400, 1000, 200, 10}));

    // The end edge pulled back over the start reports the ten-pixel floor.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(handle.right() + 1, middle()));
    QTest::mouseMove(bar, QPoint(handle.left() - 40, middle()));
    ASSERT_EQ(resized.count(), 2);
    EXPECT_EQ(resized.at(1).at(0).value<EAbsolutePosition>(), EAbsolutePosition::Start);
    EXPECT_DOUBLE_EQ(resized.at(1).at(1).toDouble(), 10 / grooveLength);
    EXPECT_DOUBLE_EQ(resized.at(1).at(2).toDouble(), (handle.left() - 40 - groove.left()) / grooveLength);

    // Dragged to the far end the handle is the whole groove at most.
    QTest::mouseMove(bar, QPoint(bar->width() + 50, middle()));
    EXPECT_LE(resized.last().at(1).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(resized.last().at(2).toDouble(), (groove.right() - groove.left()) / grooveLength);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 50, middle()));
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(ScrollBarHandleEnds, EndsStayFixedUnlessTheOwnerAllowsResizing)
{
    bar->rangeResizable = false;
    QSignalSpy begun(bar, &TScrollBar::signalBeginResizedRange);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(handle.left() - 2, middle()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.left() - 2, middle()));
    EXPECT_EQ(begun.count(), 0);
    EXPECT_LT(bar->range().position, 400); // the groove press paged
}

TEST_F(ScrollBarHandleEnds, DoubleClickOnTheHandleOnly)
{
    QSignalSpy doubleClicks(bar, &TScrollBar::signalDoubleClick);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, handle.center());
    EXPECT_EQ(doubleClicks.count(), 1);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(groove.left() + 1, middle()));
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST(ScrollBarHandleEdges, AVerticalBarTestsTopAndBottom)
{
    TActiveWindow window;
    TScrollBar* bar = window.add(new TScrollBar);
    bar->setOrientation(Qt::Vertical);
    bar->setFixedSize(18, 260);
    bar->SetRange(400, 1000, 200, 10);
    ASSERT_TRUE(window.show());
    const QRect handle = bar->handleRect();
    const int x = handle.center().x();
    EXPECT_EQ(bar->HitTestRangeEdge(QPoint(x, handle.top() - 3)), 1);
    EXPECT_EQ(bar->HitTestRangeEdge(QPoint(x, handle.bottom() + 6)), 2);
    EXPECT_EQ(bar->HitTestRangeEdge(QPoint(x, handle.bottom() + 7)), 0);
    EXPECT_EQ(bar->HitTestRangeEdge(handle.center()), 0);
}

TEST(AutoScrollSpeed, LogarithmicRampUpToTheLimit)
{
    const std::vector<std::pair<int, int>> speeds = {{0, 0}, {10, 2}, {40, 12}, {70, 36}, {79, 67}, {80, 80}};
    for (const auto& [distance, speed] : speeds)
        EXPECT_EQ(GetAutoScrollSpeed(distance, 80), speed) << distance;
}

// A watched widget beside a horizontal bar, with the left button held.
class ScrollBarAutoScroll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        watched = window.add(new QWidget);
        watched->setFixedSize(300, 60);
        bar = window.add(new TScrollBar);
        bar->setOrientation(Qt::Horizontal);
        bar->SetRange(5000, 100000, 1000, 10);
        ASSERT_TRUE(window.show());
        QCursor::setPos(watched->mapToGlobal(QPoint(10, 10)));
        QTest::mousePress(watched, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(QGuiApplication::mouseButtons() & Qt::LeftButton);
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(watched, Qt::LeftButton, {}, QPoint(10, 10));
        ClearDragHandlers();
    }

    // One tick with the pointer at x in the watched widget; the step taken.
    int64_t tickAt(int x)
    {
        const int64_t before = bar->range().position;
        QCursor::setPos(watched->mapToGlobal(QPoint(x, 30)));
        QTimerEvent tick(bar->autoScrollTimerId());
        QCoreApplication::sendEvent(bar, &tick);
        return bar->range().position - before;
    }

    TActiveWindow window;
    QWidget* watched = nullptr;
    TScrollBar* bar = nullptr;
};

TEST_F(ScrollBarAutoScroll, StepsGrowWithTheDistanceBeyondEitherEdge)
{
    bar->SetAutoScrollWidget(watched, nullptr);
    ASSERT_NE(bar->autoScrollTimerId(), 0);
    struct TCase
    {
        int x;
        int64_t step;
    };
    const std::vector<TCase> cases = {
        {150, 0}, {0, 0},    {299, 0},    {300, 0},    // inside, and the edge itself
        {-1, -1}, {301, 1},                            // d = 0: r = 0
        {-11, -9}, {311, 9},                           // d = 10: r = 2
        {-41, -49}, {341, 49},                         // d = 40: r = 12
        {380, 269},                                    // d = 79: r = 67
        {381, 0}, {-81, 0},                            // d = 80 and beyond: nothing
    };
    for (const TCase& test : cases)
        EXPECT_EQ(tickAt(test.x), test.step) << test.x;
}

TEST_F(ScrollBarAutoScroll, StepsAreLimitedToThePageAndQuadrupledByShift)
{
    bar->SetRange(5000, 100000, 100, 10);
    bar->SetAutoScrollWidget(watched, nullptr);
    EXPECT_EQ(tickAt(380), 100);
    // The held button again, now with Shift.
    QTest::mouseRelease(watched, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(watched, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    EXPECT_EQ(tickAt(380), 400);
    EXPECT_EQ(tickAt(-11), -36);
}

TEST_F(ScrollBarAutoScroll, ARestrictingAreaAndAStartedTimerAreKept)
{
    const QRect area(-80, 0, 460, 60);
    bar->SetAutoScrollWidget(watched, &area);
    const int timer = bar->autoScrollTimerId();
    EXPECT_EQ(tickAt(341), 49);
    EXPECT_EQ(tickAt(380), 0); // the area ends at 379
    bar->SetAutoScrollWidget(watched, nullptr);
    EXPECT_EQ(bar->autoScrollTimerId(), timer);
    EXPECT_EQ(tickAt(380), 269);
    bar->SetAutoScrollWidget(nullptr, nullptr);
    EXPECT_EQ(bar->autoScrollTimerId(), 0);
}

TEST_F(ScrollBarAutoScroll, ReleasedButtonsStopItUnlessADragIsInProgress)
{
    bar->SetAutoScrollWidget(watched, nullptr);
    QTest::mouseRelease(watched, Qt::LeftButton, {}, QPoint(10, 10));
    QObject handler;
    AddDragHandler(&handler);
    EXPECT_EQ(tickAt(311), 9);
    RemoveDragHandler(&handler);
    EXPECT_EQ(tickAt(311), 0);
    EXPECT_EQ(bar->autoScrollTimerId(), 0);
}

TEST_F(ScrollBarAutoScroll, AScrollByValueBarStepsItsSliderWithinTheSingleStep)
{
    bar->setOrientation(Qt::Vertical);
    bar->SetScrollByValue();
    bar->SetRange(50, 200, 20, 3);
    watched->setFixedSize(60, 300);
    QCoreApplication::processEvents();
    bar->SetAutoScrollWidget(watched, nullptr);
    const auto stepAtY = [&](int y) {
        const int before = bar->value();
        QCursor::setPos(watched->mapToGlobal(QPoint(30, y)));
        QTimerEvent tick(bar->autoScrollTimerId());
        QCoreApplication::sendEvent(bar, &tick);
        return bar->value() - before;
    };
    EXPECT_EQ(stepAtY(301), 1);
    EXPECT_EQ(stepAtY(311), 3);
    EXPECT_EQ(stepAtY(-41), -3);
}

} // namespace
