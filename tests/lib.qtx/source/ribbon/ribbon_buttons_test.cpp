#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"

#include "tests/lib.qtx/source/ribbon/ribbon_fixtures.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>

#include <gtest/gtest.h>

namespace {


int IndicatorWidth(const QToolButton& button)
{
    QStyleOptionToolButton option;
    option.initFrom(&button);
    return button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
}

QPixmap Square(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return pixmap;
}

} // namespace

TEST(RibbonIconSize, SizeKinds)
{
    QIcon withSizes;
    withSizes.addPixmap(Square(20));
    const struct {
        int kind;
        QIcon icon;
        QSize expected;
    } cases[] = {
        {0, QIcon(), {16, 16}}, {1, QIcon(), {24, 24}}, {2, QIcon(), {32, 32}},
        {3, QIcon(), {16, 16}}, {3, withSizes, {20, 20}}, {4, QIcon(), {-1, -1}}, {-1, withSizes, {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ribbonIconSize(c.icon, c.kind), c.expected) << "kind " << c.kind;
}

TEST(RibbonToolButton, SizeByStyle)
{
    TFixedRibbonStyle style;
    TRibbonToolButton button;
    // Without an icon the option turns every style into text only.
    button.setIcon(QIcon(Square(32)));
    const QFontMetrics metrics = button.fontMetrics();
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));

    button.setText(QStringLiteral("Cut"));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    EXPECT_EQ(button.sizeHint(), QSize(kContentH / 3, kContentH / 3));

    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QSize text = metrics.size(Qt::TextShowMnemonic, QStringLiteral("Cut"));
    EXPECT_EQ(button.sizeHint(), QSize(text.width() + 2 * space + 3, std::max(kContentH / 3, 0)));

    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setIconSize(QSize(16, 16));
    EXPECT_EQ(button.sizeHint(), QSize(text.width() + 2 * space + 3 + 16 + 3, std::max(kContentH / 3, text.height())));

    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button.setIconSize(QSize(32, 32));
    button.setText(QStringLiteral("Paste Special"));
    const int twoLines = std::max(metrics.size(Qt::TextShowMnemonic, QStringLiteral("Paste")).width(),
                                  metrics.size(Qt::TextShowMnemonic, QStringLiteral("Special")).width());
    EXPECT_EQ(button.sizeHint(), QSize(std::max(32, twoLines) + 10, kContentH));
}

TEST(RibbonToolButton, DefaultActionIconGivesIconWidth)
{
    TFixedRibbonStyle style;
    TRibbonToolButton button;
    QAction action(QStringLiteral("X"));
    action.setIcon(QIcon(Square(20)));
    button.setDefaultAction(&action);
    button.setIconSize(QSize(32, 32));
    button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The action's 20-pixel image, not the 32-pixel icon size, sets the width.
    const int textWidth = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("X")).width();
    EXPECT_EQ(button.sizeHint().width(), std::max(20, textWidth) + 10);
}

TEST(RibbonToolButton, MenuIndicatorRules)
{
    TFixedRibbonStyle style;
    QMenu menu;
    const struct {
        const char* name;
        QString text;
        Qt::ToolButtonStyle buttonStyle;
        QToolButton::ToolButtonPopupMode mode;
        bool withMenu;
        bool forceNoArrow;
        bool indicator;
    } cases[] = {
        // One line under the icon with a menu: the indicator sits below.
        {"one line with menu", QStringLiteral("Fade"), Qt::ToolButtonTextUnderIcon, QToolButton::InstantPopup, true, false, false},
        {"one line popup, no menu", QStringLiteral("Fade"), Qt::ToolButtonTextUnderIcon, QToolButton::InstantPopup, false, false, true},
        {"two lines with menu", QStringLiteral("Fade In"), Qt::ToolButtonTextUnderIcon, QToolButton::MenuButtonPopup, true, false, true},
        {"forced no arrow", QStringLiteral("Fade In"), Qt::ToolButtonTextUnderIcon, QToolButton::MenuButtonPopup, true, true, false},
        {"text only instant", QStringLiteral("Go"), Qt::ToolButtonTextOnly, QToolButton::InstantPopup, true, false, true},
        {"delayed popup", QStringLiteral("Go"), Qt::ToolButtonTextOnly, QToolButton::DelayedPopup, true, false, false},
    };
    for (const auto& c : cases) {
        TRibbonToolButton plain;
        TRibbonToolButton button;
        for (TRibbonToolButton* b : {&plain, &button}) {
            b->setIcon(QIcon(Square(32)));
            b->setIconSize(QSize(32, 32));
            b->setText(c.text);
            b->setToolButtonStyle(c.buttonStyle);
        }
        plain.setPopupMode(QToolButton::DelayedPopup);
        button.setPopupMode(c.mode);
        if (c.withMenu)
            button.setMenu(&menu);
        if (c.forceNoArrow)
            button.setProperty("_cm_ForceNoPopupMenuArrow", true);
        const bool popup = c.mode != QToolButton::DelayedPopup;
        // Under the icon a popup button is 2 pixels narrower than a plain one.
        const int base = plain.sizeHint().width() - (popup && c.buttonStyle == Qt::ToolButtonTextUnderIcon ? 2 : 0);
        EXPECT_EQ(button.sizeHint().width(), base + (c.indicator ? IndicatorWidth(button) : 0)) << c.name;
    }
}

TEST(RibbonPanelControlSeparator, GroupsInRowPanelHidesSeparator)
{
    TFixedRibbonStyle style;
    TTestRibbonPanel columns(ARibbonPanel::ColumnFlow);
    TTestRibbonPanel groups(ARibbonPanel::GroupsInRows);
    TRibbonPanelControlSeparator drawn(&columns);
    TRibbonPanelControlSeparator hidden(&groups);
    EXPECT_TRUE(drawn.isDrawn());
    EXPECT_EQ(drawn.sizeHint().height(), kContentH);
    EXPECT_GE(drawn.sizeHint().width(), 0);
    EXPECT_FALSE(hidden.isDrawn());
    EXPECT_EQ(hidden.sizeHint(), QSize(0, 0));
}

TEST(RibbonPanelOptionButton, PopupModeFollowsActionMenu)
{
    TTestRibbonPanel panel;
    TRibbonPanelOptionButton button(&panel);
    EXPECT_EQ(button.sizeHint(), QSize(14, 14));
    EXPECT_EQ(button.iconSize(), QSize(7, 7));
    QAction action(QStringLiteral("Options"));
    button.setDefaultAction(&action);
    QMenu menu;
    action.setMenu(&menu);
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    action.setMenu(static_cast<QMenu*>(nullptr));
    EXPECT_EQ(button.popupMode(), QToolButton::DelayedPopup);
}

class FoldedPanelButtonTest : public ::testing::Test
{
protected:
    static constexpr int kButtonHeight = 60;

    void SetUp() override
    {
        panel.setWindowFlags(Qt::Popup);
        panel.fixedHint = QSize(300, 120);
        panel.folded = true;
        button = new TFoldedRibbonPanelButton(&window, &panel);
        button->setGeometry(0, 0, button->sizeHint().width(), kButtonHeight);
    }

    QPoint menuPartCentre() const
    {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_All;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        return button->style()
            ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button)
            .center();
    }

    // Presses the menu part with the window at the given place and returns
    // where the panel popped up; the pop-up ends when the panel hides.
    QRect openPopupAt(QPoint windowPosition)
    {
        window.setGeometry(QRect(windowPosition, QSize(200, 100)));
        window.show();
        QRect seen;
        bool wasOpen = false;
        QTimer::singleShot(0, [&] {
            seen = panel.geometry();
            wasOpen = button->isPopupOpen();
            panel.hide();
            emit panel.signalHidedPopup();
        });
        QTest::mousePress(button, Qt::LeftButton, {}, menuPartCentre());
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(button->isPopupOpen());
        return seen;
    }

    TFixedRibbonStyle style{QRect(0, 0, 1000, 800)};
    QWidget window;
    TTestRibbonPanel panel;
    TFoldedRibbonPanelButton* button = nullptr;
};

TEST_F(FoldedPanelButtonTest, SizeAndText)
{
    EXPECT_EQ(button->text(), QStringLiteral("Panel"));
    EXPECT_EQ(button->sizeHint(), QSize(TFixedRibbonStyle::kFoldedWidth, 120));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
}

TEST_F(FoldedPanelButtonTest, PopupPlacementNearScreenEdges)
{
    const int frame = button->style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, button);
    // The pop-up starts on the button's last row (QRect::bottomLeft).
    const int below = kButtonHeight - 1;
    const struct {
        const char* name;
        QPoint windowAt;
        QPoint expected;
    } cases[] = {
        {"below the button", {100, 100}, {100, 100 + below}},
        // bottom 100 + 60 ... 700 + 60 + 60 passes 800: above the button.
        {"above near the bottom", {100, 700}, {100, 700 - kButtonHeight}},
        {"pushed left near the right edge", {900, 100}, {1000 - 300 - frame, 100 + below}},
        {"kept inside the left edge", {-20, 100}, {frame, 100 + below}},
    };
    for (const auto& c : cases) {
        const QRect popup = openPopupAt(c.windowAt);
        EXPECT_EQ(popup, QRect(c.expected, QSize(300, 120))) << c.name;
    }
}

TEST_F(FoldedPanelButtonTest, PressDoesNothingWhenPanelNotFolded)
{
    panel.folded = false;
    window.show();
    QTest::mousePress(button, Qt::LeftButton, {}, menuPartCentre());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(button->isDown());
}

TEST_F(FoldedPanelButtonTest, DestroyingTheButtonEndsThePopup)
{
    window.show();
    QTimer::singleShot(0, [&] { delete button; });
    QTest::mousePress(button, Qt::LeftButton, {}, menuPartCentre());
    SUCCEED();
}

TEST(ThumbnailButton, SizeWithAndWithoutThumbnail)
{
    TRibbonHooks saved = RibbonHooks();
    TThumbnailButton button;
    EXPECT_EQ(button.size(), QSize(160, 70));
    EXPECT_EQ(button.sizeHint(), QSize(20, 20));
    button.setThumbnailFrom();  // no main window: still nothing
    EXPECT_EQ(button.sizeHint(), QSize(20, 20));

    QWidget mainWindow;
    RibbonHooks().mainWindow = [&] { return &mainWindow; };
    RibbonHooks().windowThumbnail = [](QWidget*) { return Square(312); };
    button.setThumbnailFrom();
    // 156 x 66 inner area, aspect kept: 66 x 66.
    EXPECT_EQ(button.sizeHint(), QSize(70, 70));
    button.clearThumbnail();
    EXPECT_EQ(button.sizeHint(), QSize(20, 20));
    RibbonHooks() = saved;
}
