#include "lib.qtx/source/widgets/color_triangle.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QColorDialog>

#include <cmath>

namespace {

class ColorTriangleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        triangle.resize(201, 201);
        triangle.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&triangle));
    }

    QtColorTriangle triangle;
};

TEST_F(ColorTriangleTest, StartsWithItsColourAndGeometry)
{
    EXPECT_EQ(triangle.color(), QColor::fromHsv(76, 184, 206, 255));
    EXPECT_EQ(triangle.outerRadius(), 100);
    EXPECT_EQ(triangle.sizeHint(), QSize(100, 100));
    EXPECT_EQ(triangle.focusPolicy(), Qt::StrongFocus);
    // The corners lie at 4/5 of the radius, 120 degrees apart.
    const QPointF centre(100, 100);
    for (const QPointF& corner : {triangle.hueCorner(), triangle.blackCorner(), triangle.whiteCorner()}) {
        const QPointF d = corner - centre;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 80.0, 0.01);
    }
}

TEST_F(ColorTriangleTest, SetColorEmitsOnChangeOnlyAndGreyKeepsTheHue)
{
    QSignalSpy changed(&triangle, &QtColorTriangle::colorChanged);
    triangle.setColor(triangle.color());
    EXPECT_EQ(changed.count(), 0);
    triangle.setColor(QColor::fromHsv(200, 100, 100));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(triangle.currentHue(), 200);
    triangle.setColor(QColor(128, 128, 128));
    EXPECT_EQ(triangle.currentHue(), 200);
    triangle.setRed(10);
    EXPECT_EQ(triangle.color(), QColor(10, 128, 128));
    triangle.setGreen(20);
    triangle.setBlue(30);
    EXPECT_EQ(triangle.color(), QColor(10, 20, 30));
}

TEST_F(ColorTriangleTest, SelectorSitsOnTheCornersForBlackAndWhite)
{
    triangle.setColor(Qt::black);
    EXPECT_EQ(triangle.selectorPosition(), triangle.blackCorner());
    triangle.setColor(Qt::white);
    EXPECT_EQ(triangle.selectorPosition(), triangle.whiteCorner());
    triangle.setColor(QColor::fromHsv(30, 255, 255));
    EXPECT_NEAR(triangle.selectorPosition().x(), triangle.hueCorner().x(), 0.5);
    EXPECT_NEAR(triangle.selectorPosition().y(), triangle.hueCorner().y(), 0.5);
}

TEST_F(ColorTriangleTest, KeysStepHueValueAndSaturation)
{
    struct TCase
    {
        QColor start;
        int key;
        Qt::KeyboardModifiers modifiers;
        int hue;
        int saturation;
        int value;
    };
    const TCase cases[] = {
        {QColor::fromHsv(100, 200, 252), Qt::Key_Down, Qt::NoModifier, 100, 200, 255},
        {QColor::fromHsv(100, 200, 5), Qt::Key_Up, Qt::NoModifier, 100, 200, 0},
        {QColor::fromHsv(100, 200, 6), Qt::Key_Up, Qt::NoModifier, 100, 200, 1},
        {QColor::fromHsv(0, 200, 100), Qt::Key_Left, Qt::NoModifier, 359, 200, 100},
        {QColor::fromHsv(359, 200, 100), Qt::Key_Right, Qt::NoModifier, 0, 200, 100},
        {QColor::fromHsv(100, 200, 100), Qt::Key_Up, Qt::ShiftModifier, 100, 195, 100},
        {QColor::fromHsv(100, 252, 100), Qt::Key_Down, Qt::ShiftModifier, 100, 255, 100},
    };
    for (const TCase& c : cases) {
        triangle.setColor(c.start);
        QTest::keyClick(&triangle, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(triangle.color().hsvHue(), c.hue) << c.key;
        EXPECT_EQ(triangle.color().hsvSaturation(), c.saturation) << c.key;
        EXPECT_EQ(triangle.color().value(), c.value) << c.key;
    }
}

TEST_F(ColorTriangleTest, CopyAndPasteAcrossTriangles)
{
    QtColorTriangle other;
    const QColor before = other.color();
    if (!QtColorTriangle::hasCopiedColor()) {
        other.paste();
        EXPECT_EQ(other.color(), before);
    }
    triangle.setColor(QColor(1, 2, 3));
    triangle.copy();
    EXPECT_TRUE(QtColorTriangle::hasCopiedColor());
    other.paste();
    EXPECT_EQ(other.color(), QColor(1, 2, 3));
}

TEST_F(ColorTriangleTest, DraggingTheRingTurnsTheHueUntilRelease)
{
    triangle.setColor(QColor::fromHsv(0, 200, 200));
    QSignalSpy changed(&triangle, &QtColorTriangle::colorChanged);
    // Top of the ring: angle pi/2, the hue 0; left of the ring: hue 270.
    QTest::mousePress(&triangle, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(triangle.color().hsvHue(), 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 100), triangle.mapToGlobal(QPointF(5, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&triangle, &move);
    EXPECT_EQ(triangle.color().hsvHue(), 270);
    // Into the middle: still choosing the hue.
    QMouseEvent inside(QEvent::MouseMove, QPointF(100, 195), triangle.mapToGlobal(QPointF(100, 195)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&triangle, &inside);
    EXPECT_EQ(triangle.color().hsvHue(), 180);
    QTest::mouseRelease(&triangle, Qt::LeftButton, {}, QPoint(100, 195));
    EXPECT_GE(changed.count(), 3);
    EXPECT_EQ(triangle.color().hsvSaturation(), 200);
}

TEST_F(ColorTriangleTest, ClicksInTheTrianglePickInside)
{
    triangle.setColor(QColor::fromHsv(0, 200, 200));
    QTest::mouseClick(&triangle, Qt::LeftButton, {}, triangle.blackCorner().toPoint());
    EXPECT_LT(triangle.color().value(), 20);
    // A point beyond the hue-white edge is moved onto it: full value.
    const QPointF middle = (triangle.hueCorner() + triangle.whiteCorner()) / 2;
    const QPointF beyond = middle + (middle - QPointF(100, 100)) * 0.5;
    QTest::mouseClick(&triangle, Qt::LeftButton, {}, beyond.toPoint());
    EXPECT_GE(triangle.color().value(), 250);
}

TEST_F(ColorTriangleTest, OtherButtonsOpenTheSystemDialogOnRelease)
{
    const QColor before = triangle.color();
    bool opened = false;
    QTimer::singleShot(50, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QColorDialog*>(widget); dialog && dialog->isVisible()) {
                opened = true;
                dialog->reject();
            }
        }
    });
    QTest::mousePress(&triangle, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(triangle.color(), before); // nothing on press
    QTest::mouseRelease(&triangle, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(opened);
    EXPECT_EQ(triangle.color(), before);
}

TEST_F(ColorTriangleTest, DisabledTrianglesShowNoSwatches)
{
    triangle.setColor(QColor(255, 0, 0));
    const QImage enabled = triangle.grab().toImage();
    EXPECT_EQ(QColor(enabled.pixel(6, 6)), QColor(255, 0, 0));
    triangle.setEnabled(false);
    const QImage disabled = triangle.grab().toImage();
    EXPECT_NE(QColor(disabled.pixel(6, 6)), QColor(255, 0, 0));
}

} // namespace
