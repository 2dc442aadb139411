#include "lib.qtx/source/style/widgets/slider.h"

#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOptionSlider>

#include <memory>
#include <vector>

namespace {

// A horizontal slider under the application style, 0 ... 100 at 50.
class SliderFixture : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        style = std::make_unique<TModernStyle>();
        slider = std::make_unique<TSlider>();
        slider->setStyle(style.get());
        slider->setOrientation(Qt::Horizontal);
        slider->resize(200, 24);
        slider->setRange(0, 100);
        slider->setValue(50);
    }
    void TearDown() override
    {
        slider.reset();
        style.reset();
        StyleFixture::TearDown();
    }

    QRect handle() const
    {
        QStyleOptionSlider option;
        option.initFrom(slider.get());
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_All;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider.get());
    }

    std::unique_ptr<TModernStyle> style;
    std::unique_ptr<TSlider> slider;
};

TEST_F(SliderFixture, MiddleClickControlClickAndDoubleClickOnTheHandleAskForReset)
{
    struct TCase
    {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool doubleClick;
        bool onHandle;
        int resets;
    };
    const std::vector<TCase> cases = {
        {"middle click", Qt::MiddleButton, {}, false, false, 1},
        {"control click", Qt::LeftButton, Qt::ControlModifier, false, false, 1},
        {"double click on the handle", Qt::LeftButton, {}, true, true, 1},
        {"double click beside it", Qt::LeftButton, {}, true, false, 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        slider->setValue(50);
        QSignalSpy resets(slider.get(), &TSlider::signalResetValueRequest);
        const QPoint point = test.onHandle ? handle().center() : QPoint(handle().right() + 30, handle().center().y());
        if (test.doubleClick)
            QTest::mouseDClick(slider.get(), test.button, test.modifiers, point);
        else
            QTest::mouseClick(slider.get(), test.button, test.modifiers, point);
        EXPECT_EQ(resets.count(), test.resets);
        if (test.resets == 1 && !test.doubleClick) {
            EXPECT_EQ(slider->value(), 50);
        }
    }
}

TEST_F(SliderFixture, TheHandleIsDraggedFromWhereItWasGrabbed)
{
    TStyleColors* colors = CurrentStyleColors();
    const int absolute = colors->sliderAbsoluteSetButtons;
    const int page = colors->sliderPageSetButtons;
    const QPoint grab = handle().center() + QPoint(3, 0);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, grab);
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(colors->sliderAbsoluteSetButtons, absolute);
    EXPECT_EQ(colors->sliderPageSetButtons, page);
    QTest::mouseMove(slider.get(), grab + QPoint(40, 0));
    EXPECT_GT(slider->value(), 50);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, grab + QPoint(40, 0));
}

TEST_F(SliderFixture, PressesBeyondTheActiveStripAreIgnored)
{
    const QRect strip = slider->activeStrip();
    const int halfHandle = handle().width() / 2;
    ASSERT_GT(halfHandle, 0);
    const int y = handle().center().y();
    for (const QPoint& point : {QPoint(strip.left() - 1, y), QPoint(strip.right() + 1, y)}) {
        QMouseEvent press(QEvent::MouseButtonPress, point, slider->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << point.x();
        EXPECT_EQ(slider->value(), 50);
        EXPECT_FALSE(slider->isSliderDown());
    }
    // Inside the strip the press reaches the slider.
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(strip.left() + 5, y));
    EXPECT_LT(slider->value(), 50);
}

TEST_F(SliderFixture, TheGrooveTakesTheSchemesColour)
{
    EXPECT_EQ(slider->palette().color(QPalette::WindowText),
              CurrentStyleColors()->color(EStyleColor::Slider_GrooveRect));
}

} // namespace
