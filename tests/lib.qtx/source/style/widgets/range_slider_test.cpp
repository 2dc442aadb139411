#include "lib.qtx/source/style/widgets/range_slider.h"

#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace {

// The spectrogram's amplitude range on a 200-pixel slider.
class RangeSliderFixture : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        slider = std::make_unique<TRangeSlider>();
        slider->resize(200, 17);
        slider->setMinimum(-120);
        slider->setMaximum(0);
        slider->setMinValue(-120);
        slider->setMaxValue(0);
    }

    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers releaseModifiers = {})
    {
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(slider.get(), to);
        QTest::mouseRelease(slider.get(), Qt::LeftButton, releaseModifiers, to);
    }

    std::unique_ptr<TRangeSlider> slider;
};

TEST_F(RangeSliderFixture, SettersKeepTheMinimumRangeBetweenTheValues)
{
    EXPECT_EQ(slider->minRange(), 22);
    slider->setMinValue(-10);
    EXPECT_EQ(slider->minValue(), -22);
    slider->setMaxValue(-100);
    EXPECT_EQ(slider->maxValue(), 0);
    slider->setMinValue(-500);
    EXPECT_EQ(slider->minValue(), -120);
    slider->setMaxValue(50);
    EXPECT_EQ(slider->maxValue(), 0);
    slider->setStepSize(3);
    EXPECT_EQ(slider->stepSize(), 3);
}

TEST_F(RangeSliderFixture, ValuesAndPositionsMapAlongTheWidth)
{
    EXPECT_EQ(slider->positionOfValue(-120), 0);
    EXPECT_EQ(slider->positionOfValue(-60), 99);
    EXPECT_EQ(slider->positionOfValue(0), 199);
    EXPECT_EQ(slider->valueAt(0), -120);
    EXPECT_EQ(slider->valueAt(100), -60);
    EXPECT_EQ(slider->valueAt(200), 0);
    EXPECT_EQ(slider->lowerHandleRect(), QRect(0, 0, 11, 16));
    EXPECT_EQ(slider->upperHandleRect(), QRect(189, 0, 11, 16));
    EXPECT_EQ(slider->barRect(), QRect(5, 0, 190, 16));

    TRangeSlider flat;
    flat.resize(200, 17);
    flat.setMinimum(5);
    flat.setMaximum(5);
    EXPECT_EQ(flat.lowerHandleRect().left(), 0);
    EXPECT_EQ(flat.upperHandleRect().right(), 0);
}

TEST_F(RangeSliderFixture, HandlesMoveTheEndsAndTheBarMovesTheRange)
{
    QSignalSpy lower(slider.get(), &TRangeSlider::signalMinValueChanged);
    QSignalSpy upper(slider.get(), &TRangeSlider::signalMaxValueChanged);
    drag({3, 8}, {53, 8});
    EXPECT_EQ(slider->minValue(), -90);
    ASSERT_EQ(lower.count(), 1);
    EXPECT_EQ(lower.at(0).at(0).toInt(), -90);
    drag({196, 8}, {146, 8});
    // The upper handle is measured from its left end, ten pixels short of
    // its value.
    EXPECT_EQ(slider->maxValue(), -37);
    ASSERT_EQ(upper.count(), 1);
    EXPECT_EQ(upper.at(0).at(0).toInt(), -37);

    // The bar keeps its length while there is room.
    drag({100, 8}, {70, 8});
    EXPECT_EQ(slider->minValue(), -106);
    EXPECT_EQ(slider->maxValue(), -53);
    // Pushed to the right end it keeps the upper value at the maximum.
    drag({100, 8}, {400, 8});
    EXPECT_EQ(slider->maxValue(), 0);
    EXPECT_LE(slider->minValue(), -22);
    EXPECT_EQ(slider->dragPart(), TRangeSlider::NoPart);
}

TEST_F(RangeSliderFixture, PressesBesideTheHandlesJumpThereAndOverlapsTakeTheLower)
{
    slider->setMinValue(-90);
    slider->setMaxValue(-30);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(slider->minValue(), -108);
    EXPECT_EQ(slider->dragPart(), TRangeSlider::LowerHandle);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(20, 8));
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(190, 8));
    EXPECT_EQ(slider->maxValue(), -6);
    EXPECT_EQ(slider->dragPart(), TRangeSlider::UpperHandle);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(190, 8));

    slider->setMinRange(0);
    slider->setMaxValue(-60);
    slider->setMinValue(-60);
    EXPECT_EQ(slider->hitTest(QPoint(99, 8)), TRangeSlider::LowerHandle);
}

TEST_F(RangeSliderFixture, ControlReleasesRestoreTheDefaultOrTheFullRange)
{
    struct TCase
    {
        const char* name;
        bool defaults;
        Qt::KeyboardModifiers modifiers;
        int lower;
        int upper;
    };
    const std::vector<TCase> cases = {
        {"Control restores the defaults", true, Qt::ControlModifier, -73, -12},
        {"Control without defaults gives the full range", false, Qt::ControlModifier, -120, 0},
        {"Control-Shift gives the full range", true, Qt::ControlModifier | Qt::ShiftModifier, -120, 0},
        {"Control-Alt changes nothing", true, Qt::ControlModifier | Qt::AltModifier, -110, -80},
        {"no modifier changes nothing", true, {}, -110, -80},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TRangeSlider range;
        range.resize(200, 17);
        range.setMinimum(-120);
        range.setMaximum(0);
        range.setMinValue(-110);
        range.setMaxValue(-80);
        if (test.defaults)
            range.SetDefaultRange(-73, -12);
        // Anywhere: a press and release on the groove beside nothing.
        QTest::mouseClick(&range, Qt::LeftButton, test.modifiers, range.barRect().center());
        EXPECT_EQ(range.minValue(), test.lower);
        EXPECT_EQ(range.maxValue(), test.upper);
    }
}

TEST_F(RangeSliderFixture, TheCursorShowsTheHandles)
{
    QHoverEvent overHandle(QEvent::HoverMove, QPointF(5, 8), QPointF(5, 8), QPointF(100, 8));
    QCoreApplication::sendEvent(slider.get(), &overHandle);
    EXPECT_EQ(slider->cursor().shape(), Qt::SizeHorCursor);
    QHoverEvent overBar(QEvent::HoverMove, QPointF(100, 8), QPointF(100, 8), QPointF(5, 8));
    QCoreApplication::sendEvent(slider.get(), &overBar);
    EXPECT_EQ(slider->cursor().shape(), Qt::ArrowCursor);

    slider->setOrientation(Qt::Vertical);
    EXPECT_EQ(slider->minimumSize(), QSize(17, 60));
    EXPECT_FALSE(slider->grab().isNull());
}

} // namespace
