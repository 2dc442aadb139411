#include "tests/lib.qtx/source/style/style_test_support.h"
#include "tests/lib.qtx/source/style/class_name_stand_in.h"

#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/modern_style_primitives.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

// Every frame of a test strip is filled with its own colour, so the frame a
// state draws shows in any pixel of the middle.
const QColor kStripFrameColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};

// Stands in for the style image of that name until the caches are flushed.
void InstallTestStrip(const QString& name, int frames)
{
    const int side = 16;
    QImage image(side, side * frames, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < frames; ++i) {
        QPainter painter(&image);
        painter.fillRect(QRect(0, i * side, side, side), kStripFrameColors[i]);
    }
    const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), name), false);
    QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
}

int StripFrameAt(const QImage& image, QPoint point)
{
    for (int i = 0; i < 5; ++i) {
        if (image.pixelColor(point) == kStripFrameColors[i])
            return i;
    }
    return -1;
}

bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

int PaintedInRow(const QImage& image, int y, int from = 0, int to = -1)
{
    int count = 0;
    for (int x = from; x < (to < 0 ? image.width() : to); ++x)
        count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
    return count;
}

bool Near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Answers no underlined shortcuts, as a platform without them would.
class TNoShortcutUnderlineStyle : public QProxyStyle
{
public:
    TNoShortcutUnderlineStyle() : QProxyStyle(new TModernStyle) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class ModernStylePrimitivesTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        style = std::make_unique<TModernStyle>();
    }

    void TearDown() override
    {
        style.reset();
        CurrentStyleColors()->icons[0] = QIcon();
        StyleFixture::TearDown();
    }

    QImage paint(QStyle::PrimitiveElement element, const QStyleOption& option, const QWidget* widget = nullptr,
                 const QStyle* through = nullptr)
    {
        QImage image(option.rect.right() + 4, option.rect.bottom() + 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        (through ? through : style.get())->drawPrimitive(element, &option, &painter, widget);
        return image;
    }

    static QColor role(EStyleColor role) { return CurrentStyleColors()->color(role); }

    std::unique_ptr<TModernStyle> style;
};

TEST_F(ModernStylePrimitivesTest, CommandButtonDrawsTheStripFrameOfItsState)
{
    InstallTestStrip(QStringLiteral("controls/pushbutton/pushbutton"), 5);
    using S = QStyle::StateFlag;
    struct TCase
    {
        QStyle::State state;
        bool defaultButton;
        int frame;
    };
    const TCase cases[] = {
        {S::State_Enabled, false, 0},
        {S::State_Enabled | S::State_Active, true, 3},
        {S::State_Enabled | S::State_Active | S::State_Sunken, true, 1},
        {S::State_Enabled, true, 0}, // default, but its window is not active
        {S::State_Enabled | S::State_Sunken, false, 1},
        {S::State_Enabled | S::State_MouseOver, false, 1},
        {S::State_Enabled | S::State_MouseOver | S::State_Sunken, false, 2},
        {S::State_Enabled | S::State_On, false, 2},
        {S::State_Enabled | S::State_On | S::State_Sunken, false, 1},
        {S::State_Enabled | S::State_On | S::State_MouseOver, false, 3},
        {S::State_Enabled | S::State_On | S::State_MouseOver | S::State_Sunken, false, 2},
        {S::State_Active | S::State_MouseOver, true, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << int(c.state) << " default " << c.defaultButton);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 40, 20);
        option.state = c.state;
        if (c.defaultButton)
            option.features |= QStyleOptionButton::DefaultButton;
        EXPECT_EQ(StripFrameAt(paint(QStyle::PE_PanelButtonCommand, option), QPoint(20, 10)), c.frame);
    }
}

TEST_F(ModernStylePrimitivesTest, RibbonTabPanelDrawsTheStripFrameOfItsState)
{
    InstallTestStrip(QStringLiteral("ribbon/tab/tab"), 5);
    using S = QStyle::StateFlag;
    struct TCase
    {
        QStyle::State state;
        int frame;
    };
    const TCase cases[] = {
        {S::State_Enabled | S::State_MouseOver, 0},
        {S::State_Enabled, 1},
        {S::State_MouseOver, 1}, // a disabled tab does not light up
        {S::State_Selected | S::State_Enabled | S::State_MouseOver, 4},
        {S::State_Selected | S::State_Sunken, 4},
        {S::State_Selected | S::State_Enabled | S::State_Active, 3},
        {S::State_Selected | S::State_Enabled, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << int(c.state));
        QStyleOption option;
        option.rect = QRect(0, 0, 40, 30);
        option.state = c.state;
        EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabPanel, option), QPoint(20, 15)), c.frame);
    }
}

TEST_F(ModernStylePrimitivesTest, RibbonTabButtonPanelOnlyOnTheRibbon)
{
    InstallTestStrip(QStringLiteral("ribbon/tab/tab"), 5);
    TClassNameStandIn<QWidget> ribbon({"TRibbon"});
    QToolButton onRibbon(&ribbon);
    QToolButton elsewhere;
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 30, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabButtonPanel, option, &onRibbon), QPoint(15, 10)), 0);
    option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Sunken;
    option.activeSubControls = QStyle::SC_ToolButtonMenu;
    EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabButtonPanel, option, &onRibbon), QPoint(15, 10)), 2);
    option.state = QStyle::State_Enabled;
    EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabButtonPanel, option, &onRibbon), QPoint(15, 10)), 3);
    onRibbon.setEnabled(false);
    EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabButtonPanel, option, &onRibbon), QPoint(15, 10)), 4);
    EXPECT_EQ(StripFrameAt(paint(PE_RibbonTabButtonPanel, option, &elsewhere), QPoint(15, 10)), -1);
}

TEST_F(ModernStylePrimitivesTest, EmptyPrimitivesPaintNothing)
{
    const QStyle::PrimitiveElement elements[] = {
        QStyle::PE_FrameDefaultButton, QStyle::PE_FrameMenu,          QStyle::PE_IndicatorTabTear,
        QStyle::PE_PanelStatusBar,     QStyle::PE_FrameStatusBarItem, QStyle::PE_PanelMenuBar,
    };
    for (QStyle::PrimitiveElement element : elements) {
        SCOPED_TRACE(int(element));
        QStyleOption option;
        option.rect = QRect(0, 0, 20, 20);
        option.state = QStyle::State_Enabled;
        EXPECT_TRUE(IsBlank(paint(element, option)));
    }
    QTabBar plain;
    QStyleOptionTabBarBase base;
    base.rect = QRect(0, 0, 20, 20);
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_FrameTabBarBase, base, &plain)));
}

TEST_F(ModernStylePrimitivesTest, FocusRectangleGrowsOnPushButtonsAndNeedsKeyboardOrUnderlines)
{
    QPushButton button;
    QWidget other;
    QStyleOptionFocusRect option;
    option.rect = QRect(10, 10, 20, 10);
    option.state = QStyle::State_Enabled | QStyle::State_KeyboardFocusChange;
    const QImage onButton = paint(QStyle::PE_FrameFocusRect, option, &button);
    const QImage onOther = paint(QStyle::PE_FrameFocusRect, option, &other);
    EXPECT_GT(PaintedInRow(onButton, 9), 0);
    EXPECT_EQ(PaintedInRow(onButton, 10, 10, 30), 0); // inside the grown rectangle
    EXPECT_EQ(PaintedInRow(onOther, 9), 0);
    EXPECT_GT(PaintedInRow(onOther, 10), 0);
    // Half the pixels of a line: the dotted brush.
    EXPECT_LE(PaintedInRow(onOther, 10), 11);

    other.setProperty("_cm_NoFocusRect", true);
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_FrameFocusRect, option, &other)));

    // With mouse focus the rectangle shows only where shortcuts are underlined.
    const TNoShortcutUnderlineStyle noUnderlines;
    EXPECT_FALSE(IsBlank(paint(QStyle::PE_FrameFocusRect, option, &button, &noUnderlines)));
    option.state = QStyle::State_Enabled;
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_FrameFocusRect, option, &button, &noUnderlines)));
    EXPECT_FALSE(IsBlank(paint(QStyle::PE_FrameFocusRect, option, &button)));
}

TEST_F(ModernStylePrimitivesTest, LineEditFrameColourAndCorners)
{
    using S = QStyle::StateFlag;
    struct TCase
    {
        QStyle::State state;
        EStyleColor role;
    };
    const TCase cases[] = {
        {S::State_Enabled, EStyleColor::Controls_EditBorder},
        {S::State_Enabled | S::State_HasFocus, EStyleColor::Controls_EditBorderHover},
        {S::State_Enabled | S::State_MouseOver, EStyleColor::Controls_EditBorderHover},
        {S::State_HasFocus, EStyleColor::Controls_EditBorderDisabled},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << int(c.state));
        QStyleOptionFrame option;
        option.rect = QRect(0, 0, 30, 12);
        option.state = c.state;
        option.lineWidth = 1;
        const QImage image = paint(QStyle::PE_FrameLineEdit, option);
        EXPECT_EQ(PaintedInRow(image, 0), 0); // the top is pulled in by one
        EXPECT_EQ(image.pixelColor(10, 1).rgb(), role(c.role).rgb());
    }

    // The first pass has soft corners; a second one squares them.
    QStyleOptionFrame option;
    option.rect = QRect(0, 0, 30, 12);
    option.state = QStyle::State_Enabled;
    option.lineWidth = 1;
    EXPECT_EQ(qAlpha(paint(QStyle::PE_FrameLineEdit, option).pixel(0, 1)), 65);
    option.lineWidth = 2;
    EXPECT_EQ(qAlpha(paint(QStyle::PE_FrameLineEdit, option).pixel(0, 1)), 255);
}

TEST_F(ModernStylePrimitivesTest, LineEditPanelIsLeftToComboBoxes)
{
    QComboBox combo;
    combo.setEditable(true);
    QLineEdit plain;
    QStyleOptionFrame option;
    option.rect = QRect(0, 0, 30, 12);
    option.state = QStyle::State_Enabled;
    option.lineWidth = 1;
    option.palette.setColor(QPalette::Active, QPalette::Base, QColor(10, 200, 30));
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_PanelLineEdit, option, combo.lineEdit())));
    const QImage image = paint(QStyle::PE_PanelLineEdit, option, &plain);
    EXPECT_EQ(image.pixelColor(15, 6), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(10, 1).rgb(), role(EStyleColor::Controls_EditBorder).rgb());
}

TEST_F(ModernStylePrimitivesTest, SmallIconButtonModeFollowsTheState)
{
    QIcon icon;
    const std::pair<QIcon::Mode, QColor> modes[] = {
        {QIcon::Normal, Qt::red}, {QIcon::Active, Qt::green}, {QIcon::Disabled, Qt::blue}};
    for (const auto& [mode, color] : modes) {
        QPixmap pixmap(8, 8);
        pixmap.fill(color);
        icon.addPixmap(pixmap, mode);
    }
    using S = QStyle::StateFlag;
    struct TCase
    {
        QStyle::State state;
        QColor color;
    };
    const TCase cases[] = {
        {S::State_Enabled | S::State_Raised, Qt::green},
        {S::State_Enabled | S::State_Selected, Qt::red},
        {S::State_Enabled | S::State_Sunken, Qt::red},
        {S::State_Enabled, Qt::blue}, // idle on an unselected tab
        {S::State_Raised, Qt::blue},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << int(c.state));
        TStyleOptionIconButton option;
        option.rect = QRect(0, 0, 20, 20);
        option.state = c.state;
        option.icon = icon;
        option.iconSize = QSize(8, 8);
        const QImage image = paint(PE_DockTabMenuButton, option);
        EXPECT_EQ(image.pixelColor(10, 10), c.color);
        EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0); // centred at its own size
    }

    // The tab's close mark shows only under the mouse.
    CurrentStyleColors()->icons[0] = icon;
    QToolButton closeButton;
    QStyleOption option;
    option.rect = QRect(0, 0, 20, 20);
    option.state = QStyle::State_Enabled;
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_IndicatorTabClose, option, &closeButton)));
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    EXPECT_EQ(paint(QStyle::PE_IndicatorTabClose, option, &closeButton).pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(ModernStylePrimitivesTest, HeaderArrowPointsAgainstTheSortIndicator)
{
    const QColor color = role(EStyleColor::ItemView_HeaderText);
    struct TCase
    {
        QStyleOptionHeader::SortIndicator indicator;
        QPoint inside;
        QPoint outside;
    };
    // Centre (9, 9): "up" points down, "down" points up.
    const TCase cases[] = {
        {QStyleOptionHeader::SortUp, {9, 8}, {9, 12}},
        {QStyleOptionHeader::SortDown, {9, 10}, {9, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.indicator));
        QStyleOptionHeader option;
        option.rect = QRect(0, 0, 20, 20);
        option.sortIndicator = c.indicator;
        const QImage image = paint(QStyle::PE_IndicatorHeaderArrow, option);
        EXPECT_EQ(image.pixelColor(c.inside).rgb(), color.rgb());
        EXPECT_EQ(qAlpha(image.pixel(c.outside)), 0);
    }
    QStyleOptionHeader none;
    none.rect = QRect(0, 0, 20, 20);
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_IndicatorHeaderArrow, none)));
}

TEST_F(ModernStylePrimitivesTest, SelectionBoxOfMenusRunsFromFillToBorder)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 30, 20);
    option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(40, 100, 200));
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    QImage image(32, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DrawSelectionBox(option, &painter, nullptr, 0.0);
    }
    const QColor fill = QColor(40, 100, 200).lighter(110);
    EXPECT_TRUE(Near(image.pixelColor(15, 0), fill, 6)) << image.pixelColor(15, 0).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(15, 19), fill.darker(110), 6)) << image.pixelColor(15, 19).name().toStdString();

    option.state = QStyle::State_Enabled;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DrawSelectionBox(option, &painter, nullptr, 0.0);
    }
    EXPECT_EQ(image.pixelColor(15, 10).rgb(), role(EStyleColor::ItemView_HighlightHoverActive).rgb());

    option.state = QStyle::State_Selected; // disabled items get no box
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DrawSelectionBox(option, &painter, nullptr, 0.0);
    }
    EXPECT_TRUE(IsBlank(image));
}

TEST_F(ModernStylePrimitivesTest, EdgeTabBarBaseLeavesTheSplitterOnItsEdge)
{
    const QColor splitter = role(EStyleColor::WindowElements_DockSplitter);
    const QColor dark(20, 30, 40);
    struct TCase
    {
        int edge;
        QPoint splitterPoint;
        QPoint panelPoint;
    };
    const TCase cases[] = {
        {0, {19, 10}, {1, 10}}, {1, {0, 10}, {18, 10}}, {2, {10, 19}, {10, 1}}, {3, {10, 0}, {10, 18}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.edge);
        TClassNameStandIn<QTabBar> bar({"TEdgeTabBar"});
        bar.setProperty("edge", c.edge);
        QStyleOptionTabBarBase option;
        option.rect = QRect(0, 0, 20, 20);
        option.palette.setColor(QPalette::Dark, dark);
        const QImage image = paint(QStyle::PE_FrameTabBarBase, option, &bar);
        EXPECT_EQ(image.pixelColor(c.splitterPoint).rgb(), splitter.rgb());
        EXPECT_EQ(image.pixelColor(c.panelPoint).rgb(), dark.rgb());
    }
}

TEST_F(ModernStylePrimitivesTest, MenuPanelByKind)
{
    const QColor fill = role(EStyleColor::Menu_Background);
    QStyleOption option;
    option.rect = QRect(0, 0, 30, 30);
    option.state = QStyle::State_Enabled;

    TClassNameStandIn<QMenu> inlineMenu({"TMenu"});
    inlineMenu.setProperty("menuKind", 2);
    EXPECT_TRUE(IsBlank(paint(QStyle::PE_PanelMenu, option, &inlineMenu)));

    TClassNameStandIn<QMenu> popup({"TMenu"});
    popup.setProperty("menuKind", 1);
    const QImage opaque = paint(QStyle::PE_PanelMenu, option, &popup);
    EXPECT_EQ(opaque.pixelColor(0, 0).rgb(), fill.darker(140).rgb());
    EXPECT_EQ(opaque.pixelColor(15, 15).rgb(), fill.rgb());
    EXPECT_EQ(qAlpha(opaque.pixel(30, 30)), 0); // less one pixel at right and bottom

    // Below a bar the top-left corner stays square, the others round.
    TClassNameStandIn<QMenu> dropDown({"TMenu"});
    dropDown.setAttribute(Qt::WA_TranslucentBackground);
    dropDown.setProperty("menuKind", 0);
    const QImage translucent = paint(QStyle::PE_PanelMenu, option, &dropDown);
    EXPECT_GT(qAlpha(translucent.pixel(0, 0)), 100);
    EXPECT_EQ(qAlpha(translucent.pixel(30, 0)), 0);
    EXPECT_EQ(qAlpha(translucent.pixel(0, 30)), 0);
}

TEST_F(ModernStylePrimitivesTest, BackstageBorderStyleTwoIsASinglePixel)
{
    TStyleOptionBackstagePanel option;
    option.rect = QRect(0, 0, 40, 30);
    option.headerHeight = 10;
    option.columnWidth = 12;
    option.borderStyle = 2;
    const QImage image = paint(PE_BackstagePanel, option);
    EXPECT_EQ(image.pixelColor(0, 0).rgb(), role(EStyleColor::WindowElements_DockSplitter).rgb());
    EXPECT_NE(image.pixelColor(1, 0).rgb(), role(EStyleColor::WindowElements_DockSplitter).rgb());
    // Column 1 runs from its top colour to its bottom colour.
    EXPECT_TRUE(Near(image.pixelColor(5, 11), role(EStyleColor::Backstage_Backcol1Top), 8));
    EXPECT_TRUE(Near(image.pixelColor(5, 29), role(EStyleColor::Backstage_Backcol1Bottom), 8));
}

} // namespace
