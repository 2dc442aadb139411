#include "lib.qtx/source/style/widgets/thumb_wheel.h"

#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <vector>

namespace {

using ThumbWheelFixture = StyleFixture;

struct TDragCase
{
    const char* name;
    int minimum;
    int maximum;
    bool wraps;
    int start;
    int offset;
    int value;
};

TEST_F(ThumbWheelFixture, DraggingMovesOneUnitPerPixelAndWrapsWhenAsked)
{
    const std::vector<TDragCase> cases = {
        {"20 past 350 wraps by 359", 0, 359, true, 350, 20, 11},
        {"20 past 350 stops at 359", 0, 359, false, 350, 20, 359},
        {"20 below 5 wraps", 0, 359, true, 5, -20, 344},
        {"20 below 5 stops at 0", 0, 359, false, 5, -20, 0},
        {"several turns at once", 0, 100, true, 50, 260, 10},
        {"up to the end without wrapping", 0, 359, true, 339, 20, 359},
        // Nothing to wrap over: the minimum instead of looping forever.
        {"one-value range", 10, 10, true, 10, 20, 10},
    };
    for (const TDragCase& test : cases) {
        SCOPED_TRACE(test.name);
        QtThumbWheel wheel;
        wheel.resize(200, 20);
        wheel.setRange(test.minimum, test.maximum);
        wheel.setValue(test.start);
        wheel.setWrapsAround(test.wraps);
        QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(100, 10));
        EXPECT_TRUE(wheel.isDragging());
        QTest::mouseMove(&wheel, QPoint(100 + test.offset, 10));
        EXPECT_EQ(wheel.value(), test.value);
        QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(100 + test.offset, 10));
        EXPECT_FALSE(wheel.isDragging());
        EXPECT_FALSE(wheel.isSliderDown());
    }
}

TEST_F(ThumbWheelFixture, AVerticalWheelRisesWhenThePointerMovesUp)
{
    QtThumbWheel wheel;
    wheel.setOrientation(Qt::Vertical);
    wheel.resize(20, 200);
    wheel.setRange(-100, 100);
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(10, 150));
    QTest::mouseMove(&wheel, QPoint(10, 120));
    EXPECT_EQ(wheel.value(), 30);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(10, 120));
    EXPECT_EQ(wheel.sizeHint(), QSize(20, 130));
}

TEST_F(ThumbWheelFixture, PressesDoubleClicksAndReset)
{
    QtThumbWheel wheel(200, nullptr);
    EXPECT_EQ(wheel.minimum(), 0);
    EXPECT_EQ(wheel.maximum(), 359);
    EXPECT_EQ(wheel.pageStep(), 10);
    EXPECT_EQ(wheel.value(), 200);
    QSignalSpy pressed(&wheel, &QtThumbWheel::signalPressed);
    QSignalSpy doubleClicks(&wheel, &QtThumbWheel::signalDoubleClick);
    QTest::mousePress(&wheel, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FALSE(wheel.isDragging());
    QTest::mouseRelease(&wheel, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&wheel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(wheel.value(), 200); // what a reset means is the owner's
    wheel.ResetValue();
    EXPECT_EQ(wheel.value(), 0);

    wheel.setCogCount(0);
    EXPECT_EQ(wheel.cogCount(), 17);
    wheel.setCogCount(9);
    EXPECT_EQ(wheel.cogCount(), 9);
    EXPECT_EQ(wheel.sizeHint(), QSize(130, 20));
    EXPECT_EQ(wheel.focusPolicy(), Qt::WheelFocus);
    EXPECT_TRUE(wheel.whatsThis().startsWith(QStringLiteral("Click and drag, or use the mouse wheel")));
}

void SendWheel(QtThumbWheel& wheel, QPoint angle, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(QPointF(10, 10), wheel.mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&wheel, &event);
    EXPECT_TRUE(event.isAccepted());
}

TEST_F(ThumbWheelFixture, WheelDeltasAccumulateIntoSteps)
{
    struct TWheelStep
    {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int value;
    };
    struct TCase
    {
        const char* name;
        std::vector<TWheelStep> steps;
    };
    const std::vector<TCase> cases = {
        {"one notch is four steps", {{{0, 120}, {}, 104}}},
        {"one notch back", {{{0, -120}, {}, 96}}},
        {"15 is already a step", {{{0, 15}, {}, 101}}},
        {"14 waits for more", {{{0, 14}, {}, 100}, {{0, 14}, {}, 101}}},
        {"a change of direction drops the kept part", {{{0, 14}, {}, 100}, {{0, -14}, {}, 100}, {{0, -14}, {}, 99}}},
        {"the larger component counts", {{{60, -15}, {}, 102}}},
        {"Alt steps by pages", {{{0, 30}, Qt::AltModifier, 110}}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QtThumbWheel wheel(100, nullptr);
        for (const TWheelStep& step : test.steps) {
            SendWheel(wheel, step.angle, step.modifiers);
            EXPECT_EQ(wheel.value(), step.value);
        }
    }
}

TEST_F(ThumbWheelFixture, KeysStepAlongTheWheel)
{
    struct TCase
    {
        Qt::Orientation orientation;
        Qt::Key key;
        int value; // -1: ignored
    };
    const std::vector<TCase> cases = {
        {Qt::Horizontal, Qt::Key_Home, 0},       {Qt::Horizontal, Qt::Key_End, 359},
        {Qt::Horizontal, Qt::Key_Left, 99},      {Qt::Horizontal, Qt::Key_Right, 101},
        {Qt::Horizontal, Qt::Key_Up, -1},        {Qt::Horizontal, Qt::Key_PageUp, 90},
        {Qt::Horizontal, Qt::Key_PageDown, 110}, {Qt::Vertical, Qt::Key_Up, 99},
        {Qt::Vertical, Qt::Key_Down, 101},       {Qt::Vertical, Qt::Key_Left, -1},
        {Qt::Horizontal, Qt::Key_A, -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(QString::number(test.key).toStdString() + (test.orientation == Qt::Vertical ? " vertical" : ""));
        QtThumbWheel wheel(100, nullptr);
        wheel.setOrientation(test.orientation);
        QKeyEvent key(QEvent::KeyPress, test.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&wheel, &key);
        EXPECT_EQ(key.isAccepted(), test.value >= 0);
        EXPECT_EQ(wheel.value(), test.value >= 0 ? test.value : 100);
    }
}

TEST_F(ThumbWheelFixture, TheStatusDotShowsThePredicate)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QtThumbWheel wheel;
        wheel.setOrientation(orientation);
        wheel.resize(orientation == Qt::Horizontal ? QSize(130, 20) : QSize(20, 130));
        wheel.setRange(0, 500);
        wheel.setValue(123);
        bool status = true;
        wheel.SetStatusPredicate([&status] { return status; });
        const QPoint centre = wheel.rect().center();
        EXPECT_EQ(wheel.grab().toImage().pixelColor(centre), QColor(0, 240, 0));
        status = false;
        EXPECT_NE(wheel.grab().toImage().pixelColor(centre), QColor(0, 240, 0));
        wheel.SetStatusPredicate({});
        EXPECT_FALSE(wheel.hasStatusPredicate());
    }
}

} // namespace
