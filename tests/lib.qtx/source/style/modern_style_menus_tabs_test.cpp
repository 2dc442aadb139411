#include "tests/lib.qtx/source/style/class_name_stand_in.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/menus/menu_item_option.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/style_geometry.h"
#include "lib.qtx/source/style/tab_menu_drawing.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <memory>
#include <vector>

namespace menus_tabs_test {

using TStandInTabBar = TClassNameStandIn<QTabBar>;
using TStandInMenu = TClassNameStandIn<QMenu>;
using TStandInWidget = TClassNameStandIn<QWidget>;

// Frame i of every test strip is filled with this colour.
const QColor kFrameColors[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0),
                               QColor(0, 255, 255)};

class MenusTabsDrawingTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        // Every role this drawing tells apart gets a colour of its own.
        const EStyleColor roles[] = {
            EStyleColor::Tabs_DialogText,       EStyleColor::Tabs_DialogTextSelected,
            EStyleColor::Tabs_DialogTextDisabled, EStyleColor::Tabs_DockText,
            EStyleColor::Tabs_DockTextSelected, EStyleColor::Tabs_DockTextDisabled,
            EStyleColor::Tabs_DocumentText,     EStyleColor::Tabs_DocumentTextSelected,
            EStyleColor::Tabs_DocumentTextDisabled, EStyleColor::Menu_Text,
            EStyleColor::Menu_TextInline,       EStyleColor::Menu_TextDisabled,
            EStyleColor::Menu_Separator,        EStyleColor::Menu_SeparatorShadow,
            EStyleColor::Menu_SeparatorText,    EStyleColor::Menu_LeftVerticalLane,
            EStyleColor::Ribbon_TabText,        EStyleColor::Ribbon_TabTextHovered,
            EStyleColor::Ribbon_TabTextSelected, EStyleColor::Ribbon_TabTextDisabled,
            EStyleColor::Ribbon_GalleryBackground, EStyleColor::WindowElements_GroupBoxWidgetFrames,
        };
        int index = 0;
        for (const EStyleColor role : roles) {
            roleColor(role) = QColor(20 + 9 * index, 200 - 7 * index, 60 + 5 * index);
            ++index;
        }
        style = std::make_unique<TModernStyle>();
    }

    void TearDown() override
    {
        TabMenuDrawingHooks() = TTabMenuDrawingHooks();
        style.reset();
        QPixmapCache::clear();
        StyleFixture::TearDown();
    }

    static QColor& roleColor(EStyleColor role) { return CurrentStyleColors()->roleColors[size_t(role)]; }

    // Puts an image where the style image of that name is looked up.
    static void installImage(const char* name, const QImage& image)
    {
        const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), QString::fromLatin1(name)),
                                      false);
        QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
    }

    static void installStrip(const char* name, int frames, QSize frameSize = QSize(12, 12))
    {
        QImage image(frameSize.width(), frameSize.height() * frames, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (int frame = 0; frame < frames; ++frame)
            painter.fillRect(QRect(0, frame * frameSize.height(), frameSize.width(), frameSize.height()),
                             kFrameColors[frame]);
        painter.end();
        installImage(name, image);
    }

    QImage paint(QStyle::ControlElement element, const QStyleOption& option, const QWidget* widget, QSize size,
                 const QFont& font = QFont()) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        style->drawControl(element, &option, &painter, widget);
        return image;
    }

    static bool contains(const QImage& image, const QColor& color, QRect area = QRect())
    {
        if (area.isNull())
            area = image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) == color)
                    return true;
            }
        }
        return false;
    }

    static bool blank(const QImage& image, QRect area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return false;
            }
        }
        return true;
    }

    static int leftmostInk(const QImage& image)
    {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return x;
            }
        }
        return -1;
    }

    static QFont bigFont()
    {
        QFont font;
        font.setPixelSize(28);
        font.setBold(true);
        return font;
    }

    static QStyleOptionTab tabOption(QRect rect, QStyle::State state, int index = 0)
    {
        QStyleOptionTab tab;
        tab.rect = rect;
        tab.state = state;
        tab.tabIndex = index;
        tab.shape = QTabBar::RoundedNorth;
        tab.position = QStyleOptionTab::Middle;
        return tab;
    }

    static std::unique_ptr<TStandInTabBar> programTabBar(int mode, QWidget* parent = nullptr)
    {
        auto bar = std::make_unique<TStandInTabBar>(QByteArrayList{"TTabBar"}, parent);
        bar->setProperty("mode", mode);
        return bar;
    }

    std::unique_ptr<TModernStyle> style;
};

constexpr QStyle::State kEnabled = QStyle::State_Enabled;

TEST_F(MenusTabsDrawingTest, TabShapeFrameByLookAndState)
{
    for (const char* name : {"tab/toolwindow/tab", "tab/file/tab", "tab/file_group/tab", "tab/dialog/tab"})
        installStrip(name, 5);
    QWidget activeOwner;
    activeOwner.setProperty("_cm_ActiveGroup", true);
    QWidget inactiveOwner;
    const auto toolBar = programTabBar(0);
    const auto fileBarActive = programTabBar(1, &activeOwner);
    const auto fileBarInactive = programTabBar(1, &inactiveOwner);
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        QStyle::State state;
        int frame;
    };
    const std::vector<TCase> cases = {
        {"unselected hovered", toolBar.get(), kEnabled | QStyle::State_MouseOver, 0},
        {"unselected", toolBar.get(), kEnabled, 1},
        {"unselected hovered but disabled", toolBar.get(), QStyle::State_MouseOver, 1},
        {"selected active", toolBar.get(), kEnabled | QStyle::State_Selected | QStyle::State_Active, 2},
        {"selected inactive", toolBar.get(), kEnabled | QStyle::State_Selected, 3},
        {"selected pressed", toolBar.get(), kEnabled | QStyle::State_Selected | QStyle::State_Sunken, 4},
        {"selected hovered", toolBar.get(), kEnabled | QStyle::State_Selected | QStyle::State_MouseOver, 4},
        // A file tab is active by its group, not by the window.
        {"file tab of the active group", fileBarActive.get(), kEnabled | QStyle::State_Selected, 2},
        {"file tab of an inactive group", fileBarInactive.get(),
         kEnabled | QStyle::State_Selected | QStyle::State_Active, 3},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QImage image = paint(QStyle::CE_TabBarTabShape, tabOption(QRect(0, 0, 40, 24), test.state),
                                   test.widget, QSize(40, 24));
        EXPECT_EQ(image.pixelColor(20, 12), kFrameColors[test.frame]);
    }
}

TEST_F(MenusTabsDrawingTest, TabLookFollowsTheBarsPlace)
{
    QTabWidget tabWidget;
    auto* inWidget = tabWidget.findChild<QTabBar*>();
    QDialog dialog;
    QTabBar inDialog(&dialog);
    QWidget window;
    window.setProperty("_cm_DialogStyleTab", true);
    const auto dialogStyled = programTabBar(1, &window);
    const auto fileGroups = programTabBar(2);
    QTabBar plain;
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        ETabLook look;
    };
    const std::vector<TCase> cases = {
        {"in a tab widget", inWidget, ETabLook::Dialog},
        {"in a dialog", &inDialog, ETabLook::Dialog},
        {"window asks for dialog tabs", dialogStyled.get(), ETabLook::Dialog},
        {"file groups", fileGroups.get(), ETabLook::FileGroup},
        {"plain bar", &plain, ETabLook::ToolWindow},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TabLookOf(test.widget), test.look);
    }
}

TEST_F(MenusTabsDrawingTest, NarrowTabsDrawNothing)
{
    installStrip("tab/toolwindow/tab", 5);
    const auto bar = programTabBar(0);
    const QImage image = paint(QStyle::CE_TabBarTabShape, tabOption(QRect(0, 0, 1, 24), kEnabled), bar.get(),
                               QSize(4, 24));
    EXPECT_TRUE(blank(image, image.rect()));
}

TEST_F(MenusTabsDrawingTest, UnselectedDialogTabBeforeAnUnselectedOneLosesItsLastColumn)
{
    // The image's rightmost column is the only blue one.
    QImage image(12, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(kFrameColors[0]);
    QPainter(&image).fillRect(QRect(11, 0, 1, 60), kFrameColors[2]);
    installImage("tab/dialog/tab", image);
    QDialog dialog;
    QTabBar bar(&dialog);
    struct TCase
    {
        const char* name;
        QStyle::State state;
        QStyleOptionTab::TabPosition position;
        QStyleOptionTab::SelectedPosition selectedPosition;
        bool lastColumnShown;
    };
    const std::vector<TCase> cases = {
        {"middle tab", kEnabled, QStyleOptionTab::Middle, QStyleOptionTab::NotAdjacent, false},
        {"selected tab", kEnabled | QStyle::State_Selected, QStyleOptionTab::Middle, QStyleOptionTab::NotAdjacent,
         true},
        {"last tab", kEnabled, QStyleOptionTab::End, QStyleOptionTab::NotAdjacent, true},
        {"before the selected tab", kEnabled, QStyleOptionTab::Middle, QStyleOptionTab::NextIsSelected, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionTab tab = tabOption(QRect(0, 0, 40, 24), test.state);
        tab.position = test.position;
        tab.selectedPosition = test.selectedPosition;
        const QImage drawn = paint(QStyle::CE_TabBarTabShape, tab, &bar, QSize(40, 24));
        EXPECT_EQ(drawn.pixelColor(39, 12) == kFrameColors[2], test.lastColumnShown);
    }
}

TEST_F(MenusTabsDrawingTest, TabShapesAreTurnedForTheirEdge)
{
    // Upper half red, lower half blue: the outer edge of a north tab is red.
    QImage image(12, 60, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        QPainter painter(&image);
        painter.fillRect(QRect(0, frame * 12, 12, 6), kFrameColors[0]);
        painter.fillRect(QRect(0, frame * 12 + 6, 12, 6), kFrameColors[2]);
    }
    installImage("tab/toolwindow/tab", image);
    const auto bar = programTabBar(0);
    struct TCase
    {
        QTabBar::Shape shape;
        QRect rect;
        QPoint red;
        QPoint blue;
    };
    const std::vector<TCase> cases = {
        {QTabBar::RoundedNorth, QRect(0, 0, 60, 24), QPoint(30, 2), QPoint(30, 21)},
        {QTabBar::RoundedSouth, QRect(0, 0, 60, 24), QPoint(30, 21), QPoint(30, 2)},
        {QTabBar::RoundedWest, QRect(0, 0, 24, 60), QPoint(2, 30), QPoint(21, 30)},
        {QTabBar::RoundedEast, QRect(0, 0, 24, 60), QPoint(21, 30), QPoint(2, 30)},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(int(test.shape));
        QStyleOptionTab tab = tabOption(test.rect, kEnabled);
        tab.shape = test.shape;
        const QImage drawn = paint(QStyle::CE_TabBarTabShape, tab, bar.get(), test.rect.size());
        EXPECT_EQ(drawn.pixelColor(test.red), kFrameColors[0]);
        EXPECT_EQ(drawn.pixelColor(test.blue), kFrameColors[2]);
    }
}

TEST_F(MenusTabsDrawingTest, FileTabHintsSitAtTheTopRightByGroupActivity)
{
    installStrip("tab/file/tab", 5);
    installStrip("tab/file_group/tab", 5);
    installStrip("tab/file/hint_red", 2, QSize(6, 6));
    TabMenuDrawingHooks().tabHintColor = [](const QTabBar*, int index) { return index == 0 ? 3 : 0; };
    QWidget inactiveOwner;
    const auto fileBar = programTabBar(1, &inactiveOwner);
    const auto groupBar = programTabBar(2);
    const int overlapHalf = style->pixelMetric(PM_FileGroupTabOverlap) / 2;
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        QStyle::State state;
        int tabIndex;
        QRect hint; // where the hint lies, empty for none
        int hintFrame;
    };
    const int right = 59 - overlapHalf;
    const std::vector<TCase> cases = {
        {"file tab of an inactive group", fileBar.get(), kEnabled | QStyle::State_Selected, 0,
         QRect(QPoint(right - 1 - 5, 3), QSize(6, 6)), 1},
        {"unselected active file-group tab", groupBar.get(), kEnabled | QStyle::State_Active, 0,
         QRect(QPoint(right - 1 - 5, 4), QSize(6, 6)), 0},
        {"selected active file-group tab", groupBar.get(), kEnabled | QStyle::State_Active | QStyle::State_Selected,
         0, QRect(QPoint(right - 5, 0), QSize(6, 6)), 0},
        {"tab without hint", groupBar.get(), kEnabled | QStyle::State_Active, 1, QRect(), 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QImage drawn =
            paint(QStyle::CE_TabBarTabShape, tabOption(QRect(0, 0, 60, 24), test.state, test.tabIndex), test.widget,
                  QSize(60, 24));
        if (test.hint.isNull()) {
            EXPECT_FALSE(contains(drawn, kFrameColors[0], QRect(40, 0, 20, 12)) &&
                         contains(drawn, kFrameColors[1], QRect(40, 0, 20, 12)));
            continue;
        }
        EXPECT_EQ(drawn.pixelColor(test.hint.topLeft()), kFrameColors[test.hintFrame]);
        EXPECT_EQ(drawn.pixelColor(test.hint.bottomRight()), kFrameColors[test.hintFrame]);
        EXPECT_NE(drawn.pixelColor(test.hint.topRight() + QPoint(1, 0)), kFrameColors[test.hintFrame]);
        EXPECT_NE(drawn.pixelColor(test.hint.bottomLeft() + QPoint(0, 1)), kFrameColors[test.hintFrame]);
    }
}

TEST_F(MenusTabsDrawingTest, TabTextColourByBarKindAndState)
{
    QTabBar dialogBar;
    QTabBar altBar;
    altBar.setProperty("_cm_TabTextAltColors", true);
    const auto dockBar = programTabBar(0);
    const auto fileBar = programTabBar(1);
    const auto groupBar = programTabBar(2);
    TStandInTabBar edgeBar(QByteArrayList{"TEdgeTabBar"});
    const QStyle::State selected = kEnabled | QStyle::State_Selected;
    const QStyle::State hovered = kEnabled | QStyle::State_MouseOver;
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        QStyle::State state;
        EStyleColor role;
    };
    const std::vector<TCase> cases = {
        {"dialog", &dialogBar, kEnabled, EStyleColor::Tabs_DialogText},
        {"dialog selected", &dialogBar, selected, EStyleColor::Tabs_DialogTextSelected},
        {"dialog hovered", &dialogBar, hovered, EStyleColor::Tabs_DialogTextSelected},
        {"dialog disabled selected", &dialogBar, QStyle::State_Selected, EStyleColor::Tabs_DialogTextDisabled},
        {"alternative colours", &altBar, kEnabled, EStyleColor::Tabs_DocumentText},
        {"tool window", dockBar.get(), kEnabled, EStyleColor::Tabs_DockText},
        {"tool window selected", dockBar.get(), selected, EStyleColor::Tabs_DockTextSelected},
        {"file", fileBar.get(), selected, EStyleColor::Tabs_DocumentTextSelected},
        {"file group disabled", groupBar.get(), QStyle::State_None, EStyleColor::Tabs_DocumentTextDisabled},
        {"edge selected and disabled", &edgeBar, QStyle::State_Selected, EStyleColor::Tabs_DockTextSelected},
        {"edge hovered", &edgeBar, hovered, EStyleColor::Tabs_DockTextSelected},
        {"edge disabled", &edgeBar, QStyle::State_MouseOver, EStyleColor::Tabs_DockTextDisabled},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionTab tab = tabOption(QRect(0, 0, 120, 40), test.state);
        tab.text = QStringLiteral("MW");
        const QImage drawn = paint(QStyle::CE_TabBarTabLabel, tab, test.widget, QSize(120, 40), bigFont());
        EXPECT_TRUE(contains(drawn, roleColor(test.role)));
    }
}

TEST_F(MenusTabsDrawingTest, TabColourMapAndCaptionMapComeFirst)
{
    const auto dockBar = programTabBar(0);
    const QColor mapped(250, 5, 130);
    TabMenuDrawingHooks().tabTextColor = [&](const QTabBar* bar, int index) {
        return bar == dockBar.get() && index == 2 ? mapped : QColor();
    };
    QStyleOptionTab tab = tabOption(QRect(0, 0, 120, 40), kEnabled, 2);
    tab.text = QStringLiteral("MW");
    EXPECT_TRUE(contains(paint(QStyle::CE_TabBarTabLabel, tab, dockBar.get(), QSize(120, 40), bigFont()), mapped));
    tab.tabIndex = 1;
    EXPECT_TRUE(contains(paint(QStyle::CE_TabBarTabLabel, tab, dockBar.get(), QSize(120, 40), bigFont()),
                         roleColor(EStyleColor::Tabs_DockText)));

    // A caption entry replaces the text by its two parts.
    TabMenuDrawingHooks().tabCaption = [](const QTabBar*, const QString& text) {
        return text == QStringLiteral("MW") ? QStringLiteral("<color1>A</color1><color2>B</color2>") : QString();
    };
    tab.text = QStringLiteral("MW");
    const QImage captioned = paint(QStyle::CE_TabBarTabLabel, tab, dockBar.get(), QSize(120, 40), bigFont());
    const QImage plain = paint(QStyle::CE_TabBarTabLabel, tab, nullptr, QSize(120, 40), bigFont());
    EXPECT_NE(captioned, plain);
}

TEST_F(MenusTabsDrawingTest, SingleWideTabIsLeftAlignedOthersCentred)
{
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        const auto bar = programTabBar(0);
        bar->setProperty("_cm_SingleTabIsWide", true);
        for (int i = 0; i < count; ++i)
            bar->addTab(QStringLiteral("tab"));
        QStyleOptionTab tab = tabOption(QRect(0, 0, 300, 40), kEnabled);
        tab.text = QStringLiteral("MW");
        const QImage drawn = paint(QStyle::CE_TabBarTabLabel, tab, bar.get(), QSize(300, 40), bigFont());
        const int left = leftmostInk(drawn);
        if (count == 1)
            EXPECT_LT(left, 40);
        else
            EXPECT_GT(left, 100);
    }
}

TEST_F(MenusTabsDrawingTest, MenuItemTextColourByMenuAndOption)
{
    QMenu plainMenu;
    TStandInMenu popupMenu(QByteArrayList{"TMenu"});
    TStandInMenu inlineMenu(QByteArrayList{"TMenu"});
    inlineMenu.setProperty("menuKind", 2);
    const QColor optionText(240, 100, 0);
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        bool enabled;
        bool optionColour;
        QColor expected;
    };
    const std::vector<TCase> cases = {
        {"plain menu", &plainMenu, true, false, roleColor(EStyleColor::Menu_Text)},
        {"pop-up TMenu", &popupMenu, true, false, roleColor(EStyleColor::Menu_Text)},
        {"option colour", &popupMenu, true, true, optionText},
        {"inline TMenu", &inlineMenu, true, false, roleColor(EStyleColor::Menu_TextInline)},
        {"disabled", &popupMenu, false, true, roleColor(EStyleColor::Menu_TextDisabled)},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 200, 40);
        item.state = test.enabled ? kEnabled : QStyle::State_None;
        item.text = QStringLiteral("MW");
        item.font = bigFont();
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.palette.setColor(QPalette::Text, optionText);
        item.useOptionTextColor = test.optionColour;
        const QImage drawn = paint(QStyle::CE_MenuItem, item, test.widget, QSize(200, 40));
        EXPECT_TRUE(contains(drawn, test.expected));
    }
}

TEST_F(MenusTabsDrawingTest, ShortcutTextOnlyWhereTheMenuShowsIt)
{
    TStandInMenu shown(QByteArrayList{"TMenu"});
    TStandInMenu hidden(QByteArrayList{"TMenu"});
    hidden.setProperty("showShortcutText", false);
    QMenu plain;
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        const char* text;
        bool inkRight;
    };
    const std::vector<TCase> cases = {
        {"TMenu showing shortcuts", &shown, "Go\tCtrl+G", true},
        {"TMenu hiding shortcuts", &hidden, "Go\tCtrl+G", false},
        {"plain menu", &plain, "Go\tCtrl+G", true},
        {"no tab", &shown, "Go", false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 200, 24);
        item.state = kEnabled;
        item.text = QString::fromLatin1(test.text);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        const QImage drawn = paint(QStyle::CE_MenuItem, item, test.widget, QSize(300, 24));
        EXPECT_FALSE(blank(drawn, QRect(30, 0, 60, 24))); // the item text
        EXPECT_EQ(!blank(drawn, QRect(190, 0, 110, 24)), test.inkRight);
    }
}

TEST_F(MenusTabsDrawingTest, SeparatorLinesAndSectionCaptions)
{
    TStandInMenu menu(QByteArrayList{"TMenu"});
    TStandInMenu longer(QByteArrayList{"TMenu"});
    longer.setProperty("separatorExtraLength", 10);
    TStandInMenu inlineMenu(QByteArrayList{"TMenu"});
    inlineMenu.setProperty("menuKind", 2);
    TStandInMenu empty(QByteArrayList{"TMenu"});
    empty.setProperty("_cm_EmptyMenuSeparator", true);

    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 100, 10);
    item.state = kEnabled;
    item.menuItemType = QStyleOptionMenuItem::Separator;
    QImage drawn = paint(QStyle::CE_MenuItem, item, &menu, QSize(120, 10));
    EXPECT_EQ(drawn.pixelColor(50, 4), roleColor(EStyleColor::Menu_Separator));
    EXPECT_EQ(drawn.pixelColor(50, 5), roleColor(EStyleColor::Menu_SeparatorShadow));
    EXPECT_EQ(drawn.pixelColor(105, 4), QColor(Qt::white));
    drawn = paint(QStyle::CE_MenuItem, item, &longer, QSize(120, 10));
    EXPECT_EQ(drawn.pixelColor(105, 4), roleColor(EStyleColor::Menu_Separator));
    drawn = paint(QStyle::CE_MenuItem, item, &inlineMenu, QSize(120, 10));
    const QColor frames = roleColor(EStyleColor::WindowElements_GroupBoxWidgetFrames);
    EXPECT_EQ(drawn.pixelColor(50, 4), frames);
    EXPECT_EQ(drawn.pixelColor(50, 5).rgb(), frames.lighter(150).rgb());
    drawn = paint(QStyle::CE_MenuItem, item, &empty, QSize(120, 10));
    EXPECT_TRUE(blank(drawn, drawn.rect()));

    // A section caption fills the lane and gets a top line from y = 10 on.
    item.text = QStringLiteral("Section");
    const QColor separator = roleColor(EStyleColor::Menu_Separator);
    const QColor line = separator.lightnessF() > 0.5 ? separator.darker(120) : separator.lighter(110);
    for (const int top : {9, 10}) {
        SCOPED_TRACE(top);
        item.rect = QRect(0, top, 100, 20);
        drawn = paint(QStyle::CE_MenuItem, item, &menu, QSize(100, 40));
        EXPECT_EQ(drawn.pixelColor(3, top + 10), roleColor(EStyleColor::Menu_LeftVerticalLane));
        EXPECT_EQ(drawn.pixelColor(3, top).rgb() == line.rgb(), top >= 10);
        EXPECT_TRUE(contains(drawn, roleColor(EStyleColor::Menu_SeparatorText)) ||
                    !blank(drawn, QRect(30, top + 2, 60, 16)));
    }
}

TEST_F(MenusTabsDrawingTest, MenuBarDefaultItemDrawsNothing)
{
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 60, 24);
    item.state = kEnabled | QStyle::State_Selected;
    item.text = QStringLiteral("File");
    item.menuItemType = QStyleOptionMenuItem::DefaultItem;
    const QImage drawn = paint(QStyle::CE_MenuBarItem, item, nullptr, QSize(60, 24));
    EXPECT_TRUE(blank(drawn, drawn.rect()));
}

TEST_F(MenusTabsDrawingTest, MenuBarLabelRoleByState)
{
    QPalette palette;
    palette.setColor(QPalette::HighlightedText, QColor(1, 200, 1));
    palette.setColor(QPalette::ButtonText, QColor(200, 1, 1));
    palette.setColor(QPalette::Text, QColor(1, 1, 200));
    CurrentStyleColors()->mainMenuBarPalette = palette;
    QWidget bar;
    struct TCase
    {
        const char* name;
        QStyle::State state;
        QColor color;
    };
    const std::vector<TCase> cases = {
        {"selected", kEnabled | QStyle::State_Selected, QColor(1, 200, 1)},
        {"enabled", kEnabled, QColor(200, 1, 1)},
        {"disabled", QStyle::State_Selected, QColor(1, 1, 200)},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 120, 40);
        item.state = test.state;
        item.text = QStringLiteral("MW");
        const QImage drawn = paint(CE_MenuBarItemLabel, item, &bar, QSize(120, 40), bigFont());
        EXPECT_TRUE(contains(drawn, test.color));
    }
}

TEST_F(MenusTabsDrawingTest, GalleryGroupCaptionFillAndLine)
{
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawGalleryGroupCaption(style.get(), &painter, QString(), QRect(0, 0, 100, 20));
    }
    EXPECT_EQ(image.pixelColor(50, 5).rgb(), roleColor(EStyleColor::Ribbon_GalleryBackground).darker(110).rgb());
    EXPECT_EQ(image.pixelColor(50, 18), QColor(197, 197, 197));
    EXPECT_EQ(image.pixelColor(50, 19).rgb(), roleColor(EStyleColor::Ribbon_GalleryBackground).darker(110).rgb());
}

TEST_F(MenusTabsDrawingTest, RibbonTabLabelColourByState)
{
    struct TCase
    {
        const char* name;
        QStyle::State state;
        EStyleColor role;
    };
    const std::vector<TCase> cases = {
        {"plain", kEnabled, EStyleColor::Ribbon_TabText},
        {"hovered", kEnabled | QStyle::State_MouseOver, EStyleColor::Ribbon_TabTextHovered},
        {"selected", kEnabled | QStyle::State_Selected, EStyleColor::Ribbon_TabTextSelected},
        {"selected and hovered", kEnabled | QStyle::State_Selected | QStyle::State_MouseOver,
         EStyleColor::Ribbon_TabTextSelected},
        {"disabled", QStyle::State_None, EStyleColor::Ribbon_TabTextDisabled},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionHeader header;
        header.rect = QRect(0, 0, 200, 40);
        header.state = test.state;
        header.text = QStringLiteral("MW");
        const QImage drawn = paint(CE_RibbonTabLabel, header, nullptr, QSize(200, 40));
        EXPECT_TRUE(contains(drawn, roleColor(test.role)));
    }
}

TEST_F(MenusTabsDrawingTest, FoldedPanelButtonFrameByState)
{
    installStrip("ribbon/panel/folded", 3);
    struct TCase
    {
        const char* name;
        QStyle::State state;
        bool menu;
        int frame;
    };
    const std::vector<TCase> cases = {
        {"plain", kEnabled, false, 0},
        {"hovered", kEnabled | QStyle::State_MouseOver, false, 1},
        {"with menu", kEnabled, true, 2},
        {"with menu hovered", kEnabled | QStyle::State_MouseOver, true, 2},
        {"disabled with menu", QStyle::State_MouseOver, true, 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionToolButton button;
        button.rect = QRect(0, 0, 60, 100);
        button.state = test.state;
        if (test.menu)
            button.features = QStyleOptionToolButton::HasMenu;
        const QImage drawn = paint(CE_RibbonFoldedPanelButton, button, nullptr, QSize(60, 100));
        EXPECT_EQ(drawn.pixelColor(8, 8), kFrameColors[test.frame]);
    }
}

TEST_F(MenusTabsDrawingTest, RibbonPanelBackgroundOnlyForPanelOptions)
{
    installStrip("ribbon/panel/section", 1);
    TStyleOptionRibbonPanel panel;
    panel.rect = QRect(0, 0, 40, 40);
    QPixmap extra(10, 10);
    extra.fill(QColor(9, 9, 9));
    panel.extraRect = QRect(20, 20, 10, 10);
    panel.extraPixmap = extra;
    QImage drawn = paint(CE_RibbonPanelBackground, panel, nullptr, QSize(40, 40));
    EXPECT_EQ(drawn.pixelColor(5, 5), kFrameColors[0]);
    EXPECT_EQ(drawn.pixelColor(25, 25), QColor(9, 9, 9));

    QStyleOption other;
    other.rect = QRect(0, 0, 40, 40);
    QImage otherImage(40, 40, QImage::Format_ARGB32_Premultiplied);
    otherImage.fill(Qt::white);
    QPainter painter(&otherImage);
    EXPECT_TRUE(DrawTabMenuRibbonControl(style.get(), CE_RibbonPanelBackground, &other, &painter, nullptr));
    painter.end();
    EXPECT_TRUE(blank(otherImage, otherImage.rect()));
}

TEST_F(MenusTabsDrawingTest, MainButtonLabelWithoutTextIsLeftToTheBaseStyle)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionToolButton button;
    button.rect = QRect(0, 0, 40, 40);
    button.toolButtonStyle = Qt::ToolButtonTextOnly;
    EXPECT_FALSE(DrawTabMenuRibbonControl(style.get(), CE_RibbonMainButtonLabel, &button, &painter, nullptr));
    button.text = QStringLiteral("");
    EXPECT_TRUE(DrawTabMenuRibbonControl(style.get(), CE_RibbonMainButtonLabel, &button, &painter, nullptr));
}

TEST_F(MenusTabsDrawingTest, CheckedIconSitsOnTheCheckBoxFrameByEnabledState)
{
    installStrip("controls/indicator/check_box", 4);
    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(QColor(7, 7, 7));
    QMenu menu;
    struct TCase
    {
        const char* name;
        bool enabled;
        bool checked;
        QColor behind; // left of the icon
    };
    const std::vector<TCase> cases = {
        {"checked", true, true, kFrameColors[0]},
        {"checked and disabled", false, true, kFrameColors[3]},
        {"unchecked", true, false, QColor(Qt::white)},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 120, 24);
        item.state = test.enabled ? kEnabled : QStyle::State_None;
        item.icon = QIcon(iconPixmap);
        item.checkType = QStyleOptionMenuItem::NonExclusive;
        item.checked = test.checked;
        item.menuItemType = QStyleOptionMenuItem::Normal;
        const QImage drawn = paint(QStyle::CE_MenuItem, item, &menu, QSize(120, 24));
        // Check column 16 + 8: the icon at 4 to 19, the frame 2 wider.
        EXPECT_EQ(drawn.pixelColor(3, 12), test.behind);
        EXPECT_EQ(drawn.pixelColor(3, 0), QColor(Qt::white));
        if (test.enabled) {
            EXPECT_EQ(drawn.pixelColor(10, 12), QColor(7, 7, 7));
        }
    }
}

TEST_F(MenusTabsDrawingTest, RibbonPanelCaptionBandAtTheBottom)
{
    installStrip("ribbon/panel/separator", 1);
    QPixmap caption(12, 24);
    caption.fill(kFrameColors[1]);
    installImage("ribbon/panel/caption", caption.toImage());
    QStyleOptionGroupBox box;
    box.rect = QRect(0, 0, 60, 80);
    box.lineWidth = 20;
    box.state = kEnabled;
    const QImage drawn = paint(CE_RibbonPanelCaption, box, nullptr, QSize(60, 80));
    EXPECT_EQ(drawn.pixelColor(10, 30), kFrameColors[0]);
    EXPECT_EQ(drawn.pixelColor(10, 59), kFrameColors[0]);
    EXPECT_EQ(drawn.pixelColor(10, 70), kFrameColors[1]);
    // The band stops 3 pixels short of the right edge.
    EXPECT_EQ(drawn.pixelColor(57, 70), kFrameColors[0]);
    EXPECT_EQ(drawn.pixelColor(56, 70), kFrameColors[1]);
}

TEST_F(MenusTabsDrawingTest, RealTabBarsAndMenusPaintInEveryShape)
{
    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(Qt::darkGray);
    const QIcon icon(iconPixmap);
    for (const QTabBar::Shape shape : {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                       QTabBar::RoundedEast}) {
        SCOPED_TRACE(int(shape));
        for (const int mode : {0, 1, 2}) {
            const auto bar = programTabBar(mode);
            bar->setStyle(style.get());
            bar->setShape(shape);
            bar->addTab(icon, QStringLiteral("first"));
            bar->addTab(QStringLiteral("second"));
            bar->setTabEnabled(1, false);
            bar->addTab(icon, QStringLiteral("third"));
            bar->setCurrentIndex(2);
            bar->resize(bar->sizeHint());
            EXPECT_FALSE(bar->grab().isNull());
        }
    }
    TStandInMenu menu(QByteArrayList{"TMenu"});
    menu.setStyle(style.get());
    menu.addSection(icon, QStringLiteral("Section"));
    QAction* checked = menu.addAction(icon, QStringLiteral("Checked\tCtrl+K"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.addAction(QStringLiteral("Plain"))->setCheckable(true);
    menu.addSeparator();
    menu.addAction(icon, QStringLiteral("Disabled"))->setEnabled(false);
    menu.addMenu(QStringLiteral("More"))->addAction(QStringLiteral("Inside"));
    menu.setActiveAction(checked);
    menu.resize(menu.sizeHint());
    EXPECT_FALSE(menu.grab().isNull());
}

// An image the tab and ribbon drawing reads: the frames it cuts it into and
// the border it keeps unscaled.
struct TDrawnImage
{
    QString name;
    int frames;
    QMargins border;
};

std::vector<TDrawnImage> TabAndRibbonImages()
{
    std::vector<TDrawnImage> images;
    for (const ETabLook look : {ETabLook::ToolWindow, ETabLook::File, ETabLook::FileGroup, ETabLook::Dialog})
        images.push_back({QString::fromLatin1(TabImagePath(look)), 5, QMargins(5, 5, 5, 5)});
    for (int hint = 1; hint <= 5; ++hint)
        images.push_back({QString::fromLatin1(TabHintImagePath(hint)), 2, QMargins()});
    // The panels under the tabs, by tab-group kind, and a dialog's tab page.
    for (const char* panel : {"tab/toolwindow/panel", "tab/toolwindow/panel_first_tab", "tab/file/panel",
                              "tab/file_group/panel"})
        images.push_back({QString::fromLatin1(panel), 1, QMargins(4, 4, 4, 4)});
    images.push_back({QStringLiteral("tab/dialog/panel"), 1, QMargins(5, 18, 5, 5)});
    images.push_back({QStringLiteral("ribbon/panel/section"), 1, QMargins(1, 1, 1, 2)});
    images.push_back({QStringLiteral("ribbon/panel/separator"), 1, QMargins(0, 0, 2, 0)});
    images.push_back({QStringLiteral("ribbon/panel/caption"), 1, QMargins(0, 1, 0, 0)});
    images.push_back({QStringLiteral("ribbon/panel/folded"), 3, QMargins(5, 5, 5, 5)});
    images.push_back({QStringLiteral("ribbon/extra/panel/ButtonIcon"), 1, QMargins()});
    return images;
}

using TabRibbonArtworkTest = StyleFixture;

TEST_F(TabRibbonArtworkTest, EveryImageTheDrawingReadsIsCompiledInForBothSchemes)
{
    std::vector<QSize> plainSizes;
    for (const int scheme : {kLightColorScheme, kDarkColorScheme}) {
        selectScheme(scheme);
        const QString folder = scheme == kDarkColorScheme ? QStringLiteral("/Dark/") : QStringLiteral("/Light/");
        plainSizes.clear();
        for (const TDrawnImage& drawn : TabAndRibbonImages()) {
            SCOPED_TRACE(drawn.name.toStdString() + " " + folder.toStdString());
            EXPECT_TRUE(ResourceFilePath(QStringLiteral(":/modernstyle/"), drawn.name).contains(folder));
            const QImage image = GetStyleImage(drawn.name).toImage();
            plainSizes.push_back(image.size());
            ASSERT_FALSE(image.isNull());
            ASSERT_EQ(image.height() % drawn.frames, 0);
            const int frameHeight = image.height() / drawn.frames;
            // The borders leave a middle to stretch.
            EXPECT_GT(image.width(), drawn.border.left() + drawn.border.right());
            EXPECT_GT(frameHeight, drawn.border.top() + drawn.border.bottom());
            // Each state shows: no frame repeats the one before it.
            for (int frame = 1; frame < drawn.frames; ++frame)
                EXPECT_NE(image.copy(0, frame * frameHeight, image.width(), frameHeight),
                          image.copy(0, (frame - 1) * frameHeight, image.width(), frameHeight))
                    << "frame " << frame;
        }
    }
    // Every image has its twin for a pixel ratio of 2, with the frames in the
    // same places.
    SetResourcePixelRatio(2.0);
    FlushNamedIconCaches();
    size_t index = 0;
    for (const TDrawnImage& drawn : TabAndRibbonImages()) {
        SCOPED_TRACE(drawn.name.toStdString());
        EXPECT_EQ(GetStyleImage(drawn.name).size(), plainSizes[index++] * 2);
    }
}

} // namespace menus_tabs_test
