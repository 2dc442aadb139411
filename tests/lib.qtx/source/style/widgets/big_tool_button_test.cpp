#include "lib.qtx/source/style/widgets/big_tool_button.h"
#include "lib.qtx/source/style/widgets/spin_progress.h"
#include "lib.qtx/source/style/widgets/tool_menu_button.h"

#include "lib.qtx/source/style/schemes/style_colors.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

namespace {

using BigToolButton = StyleFixture;

TBigToolButton::TColors LookColors()
{
    TBigToolButton::TColors colors;
    for (int look = 0; look < 4; ++look) {
        colors[size_t(3 * look)] = QColor(10 * look, 0, 0);
        colors[size_t(3 * look + 1)] = QColor(0, 60 + 40 * look, 0);
        colors[size_t(3 * look + 2)] = QColor(0, 0, 60 + 40 * look);
    }
    return colors;
}

TEST(BigToolButtonLook, StateBitsChooseTheLook)
{
    // bit 0 hovered, bit 1 pressed, bit 2 checked
    const int looks[8] = {0, 1, 0, 2, 2, 3, 0, 2};
    for (int bits = 0; bits < 8; ++bits)
        EXPECT_EQ(TBigToolButton::lookOf(bits), looks[bits]) << bits;
}

TEST_F(BigToolButton, DisabledWithoutItsColoursDarkensTheFillAndLightensTheBorder)
{
    TBigToolButton button;
    button.setColors(LookColors());
    button.build();
    const auto [fill, border] = button.tileColors();
    EXPECT_EQ(fill, LookColors()[1]);
    button.setEnabled(false);
    const auto [disabledFill, disabledBorder] = button.tileColors();
    EXPECT_EQ(disabledFill, LookColors()[1].darker(125));
    EXPECT_EQ(disabledBorder, LookColors()[2].lighter(125));
    EXPECT_EQ(button.captionColor(), LookColors()[0].darker(150));
}

TEST_F(BigToolButton, CheckingSwitchesToTheBaseIconAndTheCheckedLook)
{
    TBigToolButton button;
    button.setColors(LookColors());
    button.setIconName("check 16");
    button.setUncheckedIconName("arrow_dir_right 16");
    button.setCaption("Mono");
    button.setButtonSize(QSize(60, 50));
    button.build();
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.stateIconKey().startsWith("arrow_dir_right 16"));
    button.setCheckedState(true);
    EXPECT_EQ(button.look(), 2);
    EXPECT_TRUE(button.stateIconKey().startsWith("check 16"));
    EXPECT_TRUE(button.stateIconKey().endsWith("E"));
    EXPECT_EQ(button.captionLabel()->text(), "Mono");
    EXPECT_EQ(button.minimumSize(), QSize(60, 50));
}

TEST_F(BigToolButton, WithoutIconNamesTheIconLabelIsHiddenAndNoIconBuilt)
{
    TBigToolButton button;
    button.setColors(LookColors());
    button.build();
    EXPECT_TRUE(button.iconLabel()->isHidden());
    EXPECT_TRUE(button.captionLabel()->isHidden());
    EXPECT_TRUE(button.stateIcon().isNull());
}

TEST_F(BigToolButton, TooWideCaptionShrinksButNeverBelowFivePixels)
{
    TBigToolButton button;
    button.setCaption("A caption far too wide for a small tile");
    button.setButtonSize(QSize(30, 30));
    button.setLayoutHook([](QVBoxLayout*) { return std::pair<bool, int>(true, 8); });
    button.build();
    EXPECT_EQ(button.captionLabel()->font().pixelSize(), 5);
    // Below the threshold the caption becomes the tool tip.
    EXPECT_EQ(button.toolTip(), "A caption far too wide for a small tile");
}

TEST_F(BigToolButton, CornerMaskSquaresTheOtherHalf)
{
    const auto render = [](int mask) {
        TBigToolButton button;
        button.setColors(LookColors());
        button.setCornerRadius(6);
        button.setRoundedCorners(mask);
        button.setButtonSize(QSize(40, 40));
        button.build();
        button.resize(40, 40);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    const QImage topRound = render(3);
    EXPECT_LT(qAlpha(topRound.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(topRound.pixel(0, 39)), 255);
    const QImage square = render(0);
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(square.pixel(39, 39)), 255);
}

class SpinProgress : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        TSpinProgress::setRateGroupSource([this](int) -> TSubject<void()>& { return group; });
    }
    void TearDown() override
    {
        TSpinProgress::setRateGroupSource({});
        StyleFixture::TearDown();
    }
    TSubject<void()> group;
};

TEST_F(SpinProgress, TurnsOnTicksRestartsAtZeroAndStopsWhenHidden)
{
    TSpinProgress spinner(true);
    EXPECT_EQ(spinner.sizeHint(), QSize(12, 12));
    spinner.show();
    spinner._StartSpinning();
    EXPECT_TRUE(spinner.isSpinning());
    group.notify();
    group.notify();
    EXPECT_EQ(spinner.angle(), 60);
    spinner._StartSpinning();
    EXPECT_EQ(spinner.angle(), 0);
    EXPECT_EQ(group.observerCount(), 1);
    spinner.hide();
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_EQ(group.observerCount(), 0);
}

TEST_F(SpinProgress, StoppedSpinnerLeavesItsAreaEmpty)
{
    TSpinProgress spinner(true);
    spinner.setColour(Qt::red);
    spinner.resize(16, 16);
    const auto opaquePixels = [&] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int count = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    };
    EXPECT_EQ(opaquePixels(), 0);
    spinner._StartSpinning();
    EXPECT_GT(opaquePixels(), 0);
    spinner._StopSpinning();
    EXPECT_EQ(opaquePixels(), 0);
}

TEST_F(SpinProgress, ColourFollowsTheScheme)
{
    TSpinProgress active(true);
    TSpinProgress inactive(false);
    EXPECT_EQ(active.colour(), CurrentStyleColors()->color(EStyleColor::Tabs_SpinWheelActiveTab));
    EXPECT_EQ(inactive.colour(), CurrentStyleColors()->color(EStyleColor::Tabs_SpinWheelInactiveTab));
    SetColorScheme(kDarkColorScheme);
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(&active, &change);
    EXPECT_EQ(active.colour(), CurrentStyleColors()->color(EStyleColor::Tabs_SpinWheelActiveTab));
}

using ToolMenuButton = StyleFixture;

TEST_F(ToolMenuButton, OpensAtOnceWithoutAnArrow)
{
    QWidget parent;
    TToolMenuButton button(&parent);
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(button.property("_cm_ForceNoPopupMenuArrow").toBool());
}

} // namespace
