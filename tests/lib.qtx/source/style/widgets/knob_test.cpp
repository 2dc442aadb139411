#include "lib.qtx/source/style/widgets/knob.h"

#include "lib.qtx/source/style/schemes/style_colors.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <vector>

namespace {

class KnobFixture : public StyleFixture
{
protected:
    void press(TKnob& knob, const QPoint& point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&knob, Qt::LeftButton, modifiers, point);
    }
    void release(TKnob& knob, const QPoint& point)
    {
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, point);
    }
};

TEST_F(KnobFixture, LinearDragTurnsByTheRangeOver200Pixels)
{
    struct TCase
    {
        const char* name;
        QPoint move;
        Qt::KeyboardModifiers modifiers;
        int value;
    };
    const std::vector<TCase> cases = {
        {"100 right", {100, 0}, {}, 50},
        {"100 right with Shift", {100, 0}, Qt::ShiftModifier, 5},
        {"20 up", {0, -20}, {}, 10},
        {"right and down cancel", {30, 30}, {}, 0},
        {"far left stops at the minimum", {-300, 0}, {}, 0},
        {"far up stops at the maximum", {0, -900}, {}, 99},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TKnob knob;
        knob.resize(40, 40);
        knob.setRange(0, 99);
        const QPoint start(20, 20);
        press(knob, start, test.modifiers);
        EXPECT_TRUE(knob.isSliderDown());
        // A move that carries the modifiers, as the application sees them.
        QTest::mouseEvent(QTest::MouseMove, &knob, Qt::NoButton, test.modifiers, start + test.move);
        EXPECT_EQ(knob.value(), test.value);
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, start + test.move);
        EXPECT_FALSE(knob.isSliderDown());
    }
}

TEST_F(KnobFixture, ControlClickAsksForResetAndStillDrags)
{
    TKnob knob;
    knob.resize(40, 40);
    knob.setRange(0, 99);
    QSignalSpy resets(&knob, &TKnob::signalResetRequested);
    press(knob, {20, 20}, Qt::ControlModifier);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(knob.isSliderDown());
    QTest::mouseMove(&knob, {60, 20});
    EXPECT_EQ(knob.value(), 20);
    release(knob, {60, 20});
}

TEST_F(KnobFixture, TurningOnTheRingPointsTheNeedle)
{
    struct TCase
    {
        const char* name;
        QPoint point;
        int value;
    };
    // 132 square: the ring lies between 33 and 66 pixels from the centre.
    const std::vector<TCase> cases = {
        {"top is the middle", {66, 16}, 50},
        {"right is three quarters", {116, 66}, 83},
        {"below the lower-left end is the minimum", {36, 110}, 0},
        {"below the lower-right end is the maximum", {96, 110}, 100},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TKnob knob;
        knob.resize(132, 132);
        knob.setRange(0, 100);
        knob.setValue(30);
        knob.setCanEditTurn(true);
        ASSERT_EQ(knob.dragModeAt(test.point), 2);
        press(knob, test.point);
        EXPECT_EQ(knob.value(), test.value);
        release(knob, test.point);
    }
}

TEST_F(KnobFixture, PressZonesWithAndWithoutRingMode)
{
    TKnob knob;
    knob.resize(200, 60); // the knob is the centred 60-pixel square
    knob.setRange(0, 100);
    knob.setValue(40);
    EXPECT_EQ(knob.dragModeAt({5, 5}), 1);
    knob.setProperty("CanEditTurn", true);
    EXPECT_EQ(knob.dragModeAt({99, 29}), 1);
    EXPECT_EQ(knob.dragModeAt({99 + 20, 29}), 2);
    EXPECT_EQ(knob.dragModeAt({5, 5}), 0);

    QSignalSpy values(&knob, &TKnob::valueChanged);
    press(knob, {5, 5});
    EXPECT_FALSE(knob.isSliderDown());
    QTest::mouseMove(&knob, {5, 100});
    release(knob, {5, 100});
    EXPECT_EQ(knob.value(), 40);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(KnobFixture, NeedleSpansTheScaleFromLowerLeftToLowerRight)
{
    TKnob knob;
    knob.setRange(-10, 10);
    knob.setValue(-10);
    EXPECT_EQ(knob.needleAngle(), 0);
    knob.setValue(10);
    EXPECT_EQ(knob.needleAngle(), 270);
    knob.setValue(0);
    EXPECT_EQ(knob.needleAngle(), 135);
    knob.setRange(5, 5);
    EXPECT_EQ(knob.needleAngle(), 0);
    // An empty range neither divides by zero nor moves on a drag.
    knob.resize(40, 40);
    press(knob, {20, 20});
    QTest::mouseMove(&knob, {90, 20});
    release(knob, {90, 20});
    EXPECT_EQ(knob.value(), 5);
    EXPECT_EQ(knob.sizeHint(), QSize(40, 40));
    EXPECT_EQ(knob.minimumSizeHint(), QSize(20, 20));
    EXPECT_FALSE(knob.grab().isNull());
}

class TFixedColorKnob : public TKnob
{
public:
    TFixedColorKnob() { setFixedColors(Qt::red, Qt::blue); }
};

TEST_F(KnobFixture, PaletteChangesRereadTheBodyColourUnlessFixed)
{
    QColor& general = CurrentStyleColors()->roleColors[size_t(EStyleColor::Controls_KnobGeneral)];
    const QColor saved = general;
    TKnob knob;
    TFixedColorKnob fixed;
    const QColor ticks = knob.tickColor();
    general = QColor(10, 200, 30);
    QPalette palette = knob.palette();
    palette.setColor(QPalette::Window, Qt::gray);
    knob.setPalette(palette);
    fixed.setPalette(palette);
    EXPECT_EQ(knob.bodyColor(), QColor(10, 200, 30));
    EXPECT_EQ(knob.tickColor(), ticks);
    EXPECT_EQ(fixed.bodyColor(), QColor(Qt::blue));
    EXPECT_EQ(fixed.tickColor(), QColor(Qt::red));
    general = saved;
}

TEST_F(KnobFixture, TheMasterSectionKnobKeepsTheMasterSectionColours)
{
    TStyleColors* colors = CurrentStyleColors();
    QColor& text = colors->roleColors[size_t(EStyleColor::MasterSection_LevelTextColor)];
    QColor& icons = colors->roleColors[size_t(EStyleColor::MasterSection_SlotIcons)];
    const QColor savedText = text;
    const QColor savedIcons = icons;
    text = QColor(1, 2, 3);
    icons = QColor(4, 5, 6);
    TMasterSectionKnob knob;
    text = savedText;
    icons = savedIcons;
    QPalette palette = knob.palette();
    palette.setColor(QPalette::Window, Qt::gray);
    knob.setPalette(palette);
    knob.ensurePolished();
    EXPECT_EQ(knob.tickColor(), QColor(1, 2, 3));
    EXPECT_EQ(knob.bodyColor(), QColor(4, 5, 6));
}

} // namespace
