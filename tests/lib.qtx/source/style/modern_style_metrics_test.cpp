#include "tests/lib.qtx/source/style/class_name_stand_in.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/style_geometry.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace {

using TStandInWidget = TClassNameStandIn<QWidget>;
using TStandInTabBar = TClassNameStandIn<QTabBar>;
using TStandInMenu = TClassNameStandIn<QMenu>;
using TStandInMenuBar = TClassNameStandIn<QMenuBar>;

std::unique_ptr<TStandInTabBar> MakeProgramTabBar(int mode, QWidget* parent = nullptr)
{
    auto tabBar = std::make_unique<TStandInTabBar>(QByteArrayList{"TTabBar"}, parent);
    tabBar->setProperty("mode", mode);
    return tabBar;
}

class StyleMetricsTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        style = std::make_unique<TModernStyle>();
        fusion.reset(QStyleFactory::create(QStringLiteral("fusion")));
        // Menu members and the main-window flag come from the widgets' own
        // records here; two-line texts break at "|".
        StyleGeometryHooks().menuItemMetrics = [this](const QWidget* menu) {
            const auto found = menuMetrics.find(menu);
            return found == menuMetrics.end() ? TMenuItemMetrics() : found->second;
        };
        StyleGeometryHooks().isMainWindowMenuBar = [](const QWidget* menuBar) {
            return menuBar->property("mainWindow").toBool();
        };
        StyleGeometryHooks().splitTextInTwoLines = [](const QString& text) {
            const qsizetype at = text.indexOf(QLatin1Char('|'));
            return at < 0 ? std::pair(text, QString()) : std::pair(text.left(at), text.mid(at + 1));
        };
    }

    void TearDown() override
    {
        StyleGeometryHooks() = TStyleGeometryHooks();
        style.reset();
        StyleFixture::TearDown();
    }

    std::unique_ptr<TModernStyle> style;
    std::unique_ptr<QStyle> fusion;
    std::map<const QWidget*, TMenuItemMetrics> menuMetrics;
};

TEST_F(StyleMetricsTest, FixedPixelMetrics)
{
    struct TCase
    {
        QStyle::PixelMetric metric;
        int value;
    };
    const TCase cases[] = {
        {QStyle::PM_DefaultFrameWidth, 1},
        {QStyle::PM_TabBarBaseHeight, 1},
        {QStyle::PM_TabBarBaseOverlap, 1},
        {QStyle::PM_ProgressBarChunkWidth, 1},
        {QStyle::PM_MenuHMargin, 1},
        {QStyle::PM_MenuVMargin, 1},
        {QStyle::PM_MenuPanelWidth, 1},
        {QStyle::PM_CheckBoxLabelSpacing, 1},
        {QStyle::PM_RadioButtonLabelSpacing, 1},
        {QStyle::PM_SpinBoxFrameWidth, 2}, // the common style's frame, not the one above
        {QStyle::PM_MaximumDragDistance, -1},
        {QStyle::PM_SliderThickness, 21},
        {QStyle::PM_SliderLength, 16},
        {QStyle::PM_ListViewIconSize, 16},
        {QStyle::PM_TabCloseIndicatorWidth, 16},
        {QStyle::PM_TabCloseIndicatorHeight, 16},
        {QStyle::PM_DockWidgetSeparatorExtent, 4},
        {QStyle::PM_DockWidgetHandleExtent, 4},
        {QStyle::PM_SplitterWidth, 4},
        {QStyle::PM_DockWidgetFrameWidth, 2},
        {QStyle::PM_SliderTickmarkOffset, 5},
        {QStyle::PM_TitleBarHeight, 25},
        {QStyle::PM_IndicatorWidth, 24},
        {QStyle::PM_ExclusiveIndicatorWidth, 24},
        {QStyle::PM_MenuBarPanelWidth, 0},
        {QStyle::PM_MenuBarHMargin, 0},
        {QStyle::PM_TabBarTabShiftVertical, 0},
        {QStyle::PM_ToolBarFrameWidth, 0},
        {QStyle::PM_ToolBarItemSpacing, 0},
        {QStyle::PM_ToolBarItemMargin, 0},
        {QStyle::PM_TabBar_ScrollButtonOverlap, 0},
        {QStyle::PM_MenuBarItemSpacing, 0},
        {QStyle::PM_MenuBarVMargin, 2},
        {QStyle::PM_HeaderMargin, 4},
        {QStyle::PM_ToolBarSeparatorExtent, 6},
        {PM_RibbonFoldedPanelWidth, 0},
        {PM_RibbonPanelContentHeight, 78},
        {PM_RibbonTabBarHeight, 26},
        {PM_MinimumControlHeight, 22},
        {PM_CaptionMenuBarItemExtraWidth, 6},
        {PM_TabWidgetPaneTopOffset, 0},
        {PM_TabWidgetTabBarLeftOffset, 0},
        {PM_TabIconExtraSpace, 0},
        {PM_FileGroupTabOverlap, 4},
        {PM_TabBarButtonTopInset, 2},
        {PM_TabBarButtonBottomInset, 3},
        {PM_SliderTickLength, 5},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(style->pixelMetric(c.metric), c.value) << std::hex << unsigned(c.metric);

    // Heights of the indicators and everything unlisted stay with the base.
    for (const QStyle::PixelMetric metric :
         {QStyle::PM_IndicatorHeight, QStyle::PM_ExclusiveIndicatorHeight, QStyle::PM_MenuButtonIndicator,
          QStyle::PM_ScrollBarExtent, QStyle::PM_SmallIconSize})
        EXPECT_EQ(style->pixelMetric(metric), fusion->pixelMetric(metric)) << metric;
    EXPECT_EQ(style->pixelMetric(QStyle::PM_DockWidgetTitleMargin),
              fusion->pixelMetric(QStyle::PM_DockWidgetTitleMargin) + 3);
    ASSERT_NE(CurrentStyleColors()->baseStyle, nullptr);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_MessageBoxIconSize),
              CurrentStyleColors()->baseStyle->pixelMetric(QStyle::PM_MessageBoxIconSize));
    EXPECT_EQ(style->pixelMetric(PM_RibbonPanelCaptionHeight), QFontMetrics(QApplication::font()).height() + 3);
}

TEST_F(StyleMetricsTest, MetricsThatDependOnTheWidget)
{
    const int baseHSpace = fusion->pixelMetric(QStyle::PM_TabBarTabHSpace);
    const int cappedHSpace = std::min(baseHSpace, 12);

    QTabWidget tabWidget;
    QDialog dialog;
    QWidget dialogPage(&dialog);
    QTabBar dialogTabBar(&dialogPage);
    QTabBar plainTabBar;
    QTabBar documentTabBar;
    documentTabBar.setDocumentMode(true);
    const auto toolWindowTabs = MakeProgramTabBar(0);
    const auto fileTabs = MakeProgramTabBar(1);
    const auto fileGroupTabs = MakeProgramTabBar(2);

    TStandInWidget ribbonPanel({"TRibbonPanel"});
    QToolBar ribbonToolBar(&ribbonPanel);
    TStandInWidget quickAccessBar({"TQuickAccessBar"});
    QToolBar quickToolBar(&quickAccessBar);
    QToolBar plainToolBar;

    TStandInMenuBar mainMenuBar({"TMenuBar"});
    mainMenuBar.setProperty("mainWindow", true);
    TStandInMenuBar toolMenuBar({"TMenuBar"});
    QMenuBar plainMenuBar;

    QStyleOptionHeader header;
    QStyleOption plainOption;

    struct TCase
    {
        const char* label;
        QStyle::PixelMetric metric;
        const QStyleOption* option;
        const QWidget* widget;
        int value;
    };
    const TCase cases[] = {
        {"tab bar of a tab widget", QStyle::PM_TabBarTabHSpace, nullptr, tabWidget.tabBar(), 20},
        {"tab bar deep in a dialog", QStyle::PM_TabBarTabHSpace, nullptr, &dialogTabBar, 20},
        {"plain tab bar is capped", QStyle::PM_TabBarTabHSpace, nullptr, &plainTabBar, cappedHSpace},
        {"no widget, no cap", QStyle::PM_TabBarTabHSpace, nullptr, nullptr, baseHSpace},
        {"tool-window tabs", QStyle::PM_TabBarTabHSpace, nullptr, toolWindowTabs.get(), cappedHSpace},
        {"file tabs", QStyle::PM_TabBarTabHSpace, nullptr, fileTabs.get(), cappedHSpace + 4},
        {"file-group tabs", QStyle::PM_TabBarTabHSpace, nullptr, fileGroupTabs.get(), cappedHSpace + 4},
        {"tab bar", QStyle::PM_TabBarTabVSpace, nullptr, &plainTabBar, 8},
        {"document-mode tab bar", QStyle::PM_TabBarTabVSpace, nullptr, &documentTabBar,
         fusion->pixelMetric(QStyle::PM_TabBarTabVSpace)},
        {"file tabs icon room", PM_TabIconExtraSpace, nullptr, fileTabs.get(), 5},
        {"tool-window tabs icon room", PM_TabIconExtraSpace, nullptr, toolWindowTabs.get(), 0},
        {"ribbon panel", QStyle::PM_ToolBarSeparatorExtent, nullptr, &ribbonToolBar, 2},
        {"quick-access bar", QStyle::PM_ToolBarSeparatorExtent, nullptr, &quickToolBar, 10},
        {"plain tool bar", QStyle::PM_ToolBarSeparatorExtent, nullptr, &plainToolBar, 6},
        {"main menu bar", QStyle::PM_MenuBarVMargin, nullptr, &mainMenuBar, 0},
        {"other program menu bar", QStyle::PM_MenuBarVMargin, nullptr, &toolMenuBar, 2},
        {"plain menu bar", QStyle::PM_MenuBarVMargin, nullptr, &plainMenuBar, 2},
        {"main menu bar spacing", QStyle::PM_MenuBarItemSpacing, nullptr, &mainMenuBar,
         fusion->pixelMetric(QStyle::PM_MenuBarItemSpacing)},
        {"other menu bar spacing", QStyle::PM_MenuBarItemSpacing, nullptr, &toolMenuBar, 0},
        {"header option", QStyle::PM_HeaderMargin, &header, nullptr, 2},
        {"other option", QStyle::PM_HeaderMargin, &plainOption, nullptr, 4},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(style->pixelMetric(c.metric, c.option, c.widget), c.value) << c.label;
}

TEST_F(StyleMetricsTest, FoldedRibbonPanelIsAsWideAsItsLongerLine)
{
    QStyleOptionToolButton button;
    const QFontMetrics& metrics = button.fontMetrics;
    struct TCase
    {
        QString text;
        QString measured;
    };
    const TCase cases[] = {
        {QStringLiteral("Effects"), QStringLiteral("Effects")},
        // More characters win even when the other line is wider in pixels.
        {QStringLiteral("WWWW|iiiiiii"), QStringLiteral("iiiiiii")},
        {QStringLiteral("iiiiiii|WWWW"), QStringLiteral("iiiiiii")},
        {QStringLiteral("WWWW|iiii"), QStringLiteral("WWWW")}, // a tie takes the first
    };
    for (const TCase& c : cases) {
        button.text = c.text;
        EXPECT_EQ(style->pixelMetric(PM_RibbonFoldedPanelWidth, &button), metrics.horizontalAdvance(c.measured) + 16)
            << c.text.toStdString();
    }
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("WWWW")), metrics.horizontalAdvance(QStringLiteral("iiiiiii")));
}

TEST_F(StyleMetricsTest, TwoLineTextBreaksAtTheSpaceNearestTheMiddle)
{
    StyleGeometryHooks().splitTextInTwoLines = nullptr;
    struct TCase
    {
        const char* text;
        const char* first;
        const char* second;
    };
    const TCase cases[] = {
        {"Effects", "Effects", ""},
        {"Open Recent File", "Open Recent", "File"},
        {"  Trim me  ", "Trim", "me"},
        {"", "", ""},
    };
    for (const TCase& c : cases) {
        const auto [first, second] = SplitTextInTwoLines(QString::fromLatin1(c.text));
        EXPECT_EQ(first, QLatin1String(c.first)) << c.text;
        EXPECT_EQ(second, QLatin1String(c.second)) << c.text;
    }
}

TEST_F(StyleMetricsTest, MenuItemSizes)
{
    QStyleOptionMenuItem base;
    base.menuItemType = QStyleOptionMenuItem::Normal;
    base.text = QStringLiteral("Open");
    base.maxIconWidth = 0;
    const QFontMetrics& metrics = base.fontMetrics;
    QFont boldFont = base.font;
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont);
    const int textFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;

    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(Qt::red);

    TStandInMenu wideIconMenu({"TMenu"});
    menuMetrics[&wideIconMenu].iconColumnWidth = 30;
    TStandInMenu inlineMenu({"TMenu"});
    menuMetrics[&inlineMenu] = {2, 0, 8, 3, QString(), -1, 0};
    TStandInMenu fixedInlineMenu({"TMenu"});
    menuMetrics[&fixedInlineMenu] = {2, 0, 10020, 0, QString(), -1, 0};
    TStandInMenu headedMenu({"TMenu"});
    menuMetrics[&headedMenu] = {1, 0, 8, 0, QStringLiteral("Heading"), 0, 400};
    TStandInMenu bannerMenu({"TMenu"});
    menuMetrics[&bannerMenu] = {1, 0, 8, 0, QStringLiteral("Banner"), 1, 400};
    TClassNameStandIn<QMenu> compositeMenu({"TCompositeMenu"});
    QComboBox combo;
    combo.setIconSize(QSize(30, 30));

    struct TCase
    {
        const char* label;
        std::function<void(QStyleOptionMenuItem&)> change;
        QSize contents;
        const QWidget* widget;
        QSize expected;
    };
    const int separatorTextWidth = metrics.boundingRect(QRect(), textFlags, QStringLiteral("Recent")).width();
    const int separatorBoldWidth = boldMetrics.boundingRect(QRect(), textFlags, QStringLiteral("Recent")).width();
    const TCase cases[] = {
        {"plain item", [](auto&) {}, {50, 10}, nullptr, {50 + 37 + 10, 24}},
        {"tab in text", [](auto& o) { o.text = QStringLiteral("Open\tCtrl+O"); }, {50, 10}, nullptr,
         {50 + 20 + 37 + 10, 24}},
        {"sub-menu", [](auto& o) { o.menuItemType = QStyleOptionMenuItem::SubMenu; }, {50, 10}, nullptr,
         {50 + 12 + 37 + 10, 24}},
        {"default item",
         [](auto& o) { o.menuItemType = QStyleOptionMenuItem::DefaultItem; },
         {50, 10},
         nullptr,
         {50 + boldMetrics.horizontalAdvance(QStringLiteral("Open")) - metrics.horizontalAdvance(QStringLiteral("Open"))
              + 37 + 10,
          24}},
        {"wide icons", [](auto& o) { o.maxIconWidth = 20; }, {50, 10}, nullptr, {50 + 45 + 10, 24}},
        {"tall contents", [](auto&) {}, {50, 30}, nullptr, {50 + 37 + 30, 30}},
        {"own icon column", [](auto&) {}, {50, 10}, &wideIconMenu, {50 + 37 + 10, 36}},
        {"icon in a combo box", [&](auto& o) { o.icon = QIcon(iconPixmap); }, {50, 10}, &combo,
         {50 + 37 + 32, 32}},
        {"separator", [](auto& o) { o.menuItemType = QStyleOptionMenuItem::Separator; o.text.clear(); }, {50, 3},
         nullptr, {50 + 37 + 3, 14}},
        {"separator with text",
         [](auto& o) {
             o.menuItemType = QStyleOptionMenuItem::Separator;
             o.text = QStringLiteral("Recent");
         },
         {50, 3},
         nullptr,
         {std::max(separatorTextWidth + 37 + metrics.height(), separatorBoldWidth + 12),
          std::max(metrics.height() + 6, 24)}},
        {"inline menu", [](auto&) {}, {50, 10}, &inlineMenu, {50 + 37 + 10, 24 + 3 + 8}},
        {"inline menu, fixed height", [](auto&) {}, {50, 10}, &fixedInlineMenu, {50 + 37 + 10, 20}},
        {"menu with a heading", [](auto&) {}, {50, 10}, &headedMenu, {400, 24}},
        {"menu with a banner", [](auto&) {}, {50, 10}, &bannerMenu, {50 + 37 + 10, 24}},
        {"composite menu separator",
         [](auto& o) { o.menuItemType = QStyleOptionMenuItem::Separator; o.text.clear(); }, {50, 3},
         &compositeMenu, {50 + 37 + 3, 3}},
    };
    for (const TCase& c : cases) {
        QStyleOptionMenuItem option = base;
        c.change(option);
        EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &option, c.contents, c.widget), c.expected) << c.label;
    }

    QStyleOption plain;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuItem, &plain, {50, 10}), QSize(-1, -1));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &plain, {50, 10}), QSize(-1, -1));
}

TEST_F(StyleMetricsTest, MenuIconColumn)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    QStyleOptionMenuItem item;
    EXPECT_EQ(MenuIconColumnWidth(style.get(), nullptr, nullptr), 16);
    EXPECT_EQ(MenuIconColumnWidth(style.get(), &item, nullptr), 16);
    QPixmap narrow(10, 16);
    narrow.fill(Qt::blue);
    item.icon = QIcon(narrow);
    EXPECT_EQ(MenuIconColumnWidth(style.get(), &item, nullptr), 10);
    TStandInMenu menu({"TMenu"});
    menuMetrics[&menu].iconColumnWidth = 40;
    EXPECT_EQ(MenuIconColumnWidth(style.get(), &item, &menu), 40);
}

TEST_F(StyleMetricsTest, ContentsSizes)
{
    QStyleOptionToolButton toolButton;
    QStyleOptionComboBox comboBox;
    QStyleOptionFrame frame;
    QStyleOptionSpinBox spinBox;
    using TContents = std::pair<QStyle::ContentsType, const QStyleOption*>;
    const TContents controls[] = {
        {QStyle::CT_ToolButton, &toolButton},
        {QStyle::CT_ComboBox, &comboBox},
        {QStyle::CT_LineEdit, &frame},
        {QStyle::CT_SpinBox, &spinBox},
    };
    for (const auto& [type, option] : controls) {
        EXPECT_EQ(style->sizeFromContents(type, option, {40, 8}).height(), 22) << type;
        EXPECT_GE(style->sizeFromContents(type, option, {40, 30}).height(), 30) << type;
    }

    QStyleOptionSlider slider;
    slider.orientation = Qt::Horizontal;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &slider, {100, 10}), QSize(100, 21 + 5));
    slider.orientation = Qt::Vertical;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &slider, {10, 100}), QSize(21 + 5, 100));

    QStyleOption plain;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SizeGrip, &plain, {3, 3}), QSize(16, 16));
}

TEST_F(StyleMetricsTest, ComboPopupRowsGrowForShortLists)
{
    QListView freeView;
    QStyleOptionViewItem item;
    item.text = QStringLiteral("Item");
    item.features = QStyleOptionViewItem::HasDisplay;
    item.fontMetrics = freeView.fontMetrics();
    const QSize plain = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), &freeView);

    struct TCase
    {
        int items;
        int extra;
    };
    for (const TCase& c : {TCase{1, 10}, TCase{20, 10}, TCase{21, 5}, TCase{30, 5}, TCase{31, 0}}) {
        QComboBox combo;
        for (int i = 0; i < c.items; ++i)
            combo.addItem(QString::number(i));
        QWidget* popupView = combo.view();
        ASSERT_EQ(popupView->parentWidget()->parentWidget(), &combo);
        EXPECT_EQ(style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), popupView),
                  plain + QSize(0, c.extra))
            << c.items;
    }
}

TEST_F(StyleMetricsTest, MenuBarItemSizes)
{
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("File");
    const QSize contents(30, 12);
    QMenuBar plainMenuBar;
    const QSize plain = style->sizeFromContents(QStyle::CT_MenuBarItem, &item, contents, &plainMenuBar);

    TStandInMenuBar mainMenuBar({"TMenuBar"});
    mainMenuBar.setProperty("mainWindow", true);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuBarItem, &item, contents, &mainMenuBar), plain + QSize(0, 4));

    TStandInMenuBar windowsMenuBar({"TWindowsMenuBar", "TMenuBar"});
    windowsMenuBar.setProperty("mainWindow", true);
    windowsMenuBar.resize(300, 31);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuBarItem, &item, contents, &windowsMenuBar),
              QSize(plain.width(), 31));

    TStandInWidget toolWindow({"TToolWindow"});
    QMenuBar toolMenuBar(&toolWindow);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_MenuBarItem, &item, contents, &toolMenuBar),
              QSize(plain.width() + 6, std::max(plain.height(), 22)));
}

TEST_F(StyleMetricsTest, TabSizes)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::green);
    const auto fileTabs = MakeProgramTabBar(1);
    QDialog dialog;
    QTabBar dialogTabs(&dialog);
    QTabBar plainTabs;
    const QSize contents(60, 20);

    QStyleOptionTab tab;
    tab.shape = QTabBar::RoundedNorth;
    tab.text = QStringLiteral("Tab");
    const QSize textOnly = style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, &plainTabs);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, &dialogTabs), textOnly + QSize(4, 5));

    QStyleOptionTab empty = tab;
    empty.text.clear();
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &empty, contents, &plainTabs).width(), 0);

    tab.icon = QIcon(pixmap);
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, fileTabs.get()),
              style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, &plainTabs) + QSize(5, 0));
    tab.shape = QTabBar::RoundedWest;
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, fileTabs.get()),
              style->sizeFromContents(QStyle::CT_TabBarTab, &tab, contents, &plainTabs) + QSize(0, 5));
}

TEST_F(StyleMetricsTest, ComboArrowAndSliderParts)
{
    QStyleOptionComboBox combo;
    combo.rect = QRect(10, 5, 100, 24);
    EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow), QRect(94, 5, 16, 24));
    combo.direction = Qt::RightToLeft;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow), QRect(10, 5, 16, 24));

    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 200, 30);
    slider.orientation = Qt::Horizontal;
    slider.minimum = 0;
    slider.maximum = 100;
    slider.sliderPosition = 50;
    const QRect horizontalGroove = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove);
    EXPECT_EQ(horizontalGroove, QRect(0, 14, 200, 2));
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle);
    const QRect baseHandle = style->QProxyStyle::subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, nullptr);
    EXPECT_EQ(handle.size(), baseHandle.size());
    EXPECT_EQ(handle.topLeft(), QPoint(baseHandle.left() + 1, horizontalGroove.center().y() - 1));

    slider.rect = QRect(0, 0, 30, 200);
    slider.orientation = Qt::Vertical;
    const QRect verticalGroove = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove);
    EXPECT_EQ(verticalGroove, QRect(14, 0, 2, 200));
    const QRect verticalBase =
        style->QProxyStyle::subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, nullptr);
    EXPECT_EQ(style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle).topLeft(),
              QPoint(verticalGroove.center().x() - 2, verticalBase.top() + 2));
}

TEST_F(StyleMetricsTest, ToolButtonMenuPart)
{
    const int indicator = style->pixelMetric(QStyle::PM_MenuButtonIndicator);
    QStyleOptionToolButton button;
    button.rect = QRect(0, 0, 60, 50);
    button.iconSize = QSize(24, 24);
    button.text = QStringLiteral("Go|further");
    button.features = QStyleOptionToolButton::MenuButtonPopup;
    button.toolButtonStyle = Qt::ToolButtonIconOnly;
    TClassNameStandIn<QToolButton> folded({"TFoldedRibbonPanelButton"});

    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButton),
              QRect(0, 0, 60 - indicator, 50));
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButtonMenu),
              QRect(60 - indicator, 0, indicator, 50));
    button.direction = Qt::RightToLeft;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButton),
              QRect(indicator, 0, 60 - indicator, 50));
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButtonMenu),
              QRect(0, 0, indicator, 50));
    button.direction = Qt::LeftToRight;

    button.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
    const QFontMetrics& metrics = button.fontMetrics;
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("further")) + 2 * metrics.horizontalAdvance(' ');
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButton), QRect(0, 0, 60, 32));
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButtonMenu),
              QRect(0, 32, std::max(60, textWidth), 18));

    // A delayed pop-up has no separate part; a folded panel button keeps the base's.
    const QRect baseMenu =
        style->QProxyStyle::subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButtonMenu, &folded);
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButtonMenu, &folded), baseMenu);
    button.features |= QStyleOptionToolButton::PopupDelay;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &button, QStyle::SC_ToolButton), button.rect);
}

TEST_F(StyleMetricsTest, TabWidgetPaneAndContents)
{
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(0, 0, 200, 100);
    frame.tabBarSize = QSize(80, 24);
    frame.lineWidth = 1;
    TStandInWidget fileArea({"TFileItemTabbedArea"});
    QWidget inFileArea(&fileArea);

    struct TCase
    {
        const char* label;
        QTabBar::Shape shape;
        int lineWidth;
        QStyle::SubElement element;
        const QWidget* widget;
        QRect expected;
    };
    const TCase cases[] = {
        {"north pane", QTabBar::RoundedNorth, 1, QStyle::SE_TabWidgetTabPane, nullptr, QRect(0, 23, 200, 77)},
        {"north pane without line", QTabBar::RoundedNorth, 0, QStyle::SE_TabWidgetTabPane, nullptr,
         QRect(0, 24, 200, 76)},
        {"north contents", QTabBar::RoundedNorth, 1, QStyle::SE_TabWidgetTabContents, nullptr, QRect(1, 24, 198, 75)},
        {"south pane", QTabBar::RoundedSouth, 1, QStyle::SE_TabWidgetTabPane, nullptr, QRect(0, 0, 200, 77)},
        {"west pane", QTabBar::RoundedWest, 1, QStyle::SE_TabWidgetTabPane, nullptr, QRect(79, 0, 121, 100)},
        {"east pane", QTabBar::TriangularEast, 1, QStyle::SE_TabWidgetTabPane, nullptr, QRect(0, 0, 121, 100)},
        {"file area pane", QTabBar::RoundedNorth, 1, QStyle::SE_TabWidgetTabPane, &inFileArea,
         QRect(4, 24, 192, 72)},
        {"file area contents", QTabBar::RoundedNorth, 1, QStyle::SE_TabWidgetTabContents, &inFileArea,
         QRect(4, 24, 192, 72)},
    };
    for (const TCase& c : cases) {
        frame.shape = c.shape;
        frame.lineWidth = c.lineWidth;
        EXPECT_EQ(style->subElementRect(c.element, &frame, c.widget), c.expected) << c.label;
    }
}

TEST_F(StyleMetricsTest, SingleWideTabReachesOnePixelFurther)
{
    QStyleOptionTabWidgetFrame frame;
    frame.rect = QRect(0, 0, 200, 100);
    frame.tabBarSize = QSize(80, 24);
    frame.shape = QTabBar::RoundedNorth;
    QTabBar tabBar;
    tabBar.addTab(QStringLiteral("one"));
    const QRect plain = style->subElementRect(QStyle::SE_TabWidgetTabBar, &frame, &tabBar);
    tabBar.setProperty("_cm_SingleTabIsWide", true);
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabBar, &frame, &tabBar), plain.adjusted(0, 0, 1, 0));
    tabBar.addTab(QStringLiteral("two"));
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabWidgetTabBar, &frame, &tabBar), plain);
}

TEST_F(StyleMetricsTest, TabTextAndIconLayout)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::green);
    const auto toolTabs = MakeProgramTabBar(0);
    const auto fileTabs = MakeProgramTabBar(1);
    const int hPadding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, toolTabs.get()) / 2;
    const int vPadding = 4; // half the tab bar's 8
    const int hShift = style->pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, nullptr, toolTabs.get());

    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 100, 30);
    tab.shape = QTabBar::RoundedNorth;
    tab.state = QStyle::State_Enabled;
    tab.text = QStringLiteral("Tab");
    const QRect text(hPadding, -vPadding, 100 - 2 * hPadding + hShift, 30 + 2 * vPadding);
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabText, &tab, toolTabs.get()), text);
    // File tabs sit one pixel higher and pad by their own, wider space.
    const int filePadding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, fileTabs.get()) / 2;
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabText, &tab, fileTabs.get()),
              QRect(filePadding, -vPadding - 1, 100 - 2 * filePadding + hShift, 30 + 2 * vPadding));

    tab.rightButtonSize = QSize(16, 10);
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabText, &tab, toolTabs.get()), text.adjusted(0, 0, -20, 0));
    tab.rightButtonSize = QSize();

    tab.icon = QIcon(pixmap);
    tab.iconSize = QSize(16, 16);
    const QRect icon(text.left() + 2, text.center().y() - 6, 12, 12);
    EXPECT_EQ(style->subElementRect(SE_TabBarTabIcon, &tab, toolTabs.get()), icon);
    EXPECT_EQ(style->subElementRect(QStyle::SE_TabBarTabText, &tab, toolTabs.get()), text.adjusted(16, 0, 0, 0));

    tab.direction = Qt::RightToLeft;
    EXPECT_EQ(style->subElementRect(SE_TabBarTabIcon, &tab, toolTabs.get()),
              QStyle::visualRect(Qt::RightToLeft, tab.rect, icon));
}

} // namespace
