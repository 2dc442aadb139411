#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/dock_title_option.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

// The docking engine's splitter, known to the style by class name.
class TDockSplitter : public QWidget
{
    Q_OBJECT
};

// Frame i of every test strip is filled with this colour.
QColor StripFrameColor(int frame)
{
    static const QColor kColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta,
                                     Qt::darkRed, Qt::darkGreen};
    return kColors[frame];
}

class ControlDrawingTest : public StyleFixture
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
        StyleFixture::TearDown();
    }

    // Puts a strip of equal frames, each of one colour, where the style
    // image of that name is looked up (the style reads images through the
    // pixmap cache).
    static void installStrip(const char* name, int frames, QSize frameSize = QSize(12, 12))
    {
        QImage image(frameSize.width(), frameSize.height() * frames, QImage::Format_ARGB32_Premultiplied);
        for (int frame = 0; frame < frames; ++frame) {
            QPainter painter(&image);
            painter.fillRect(QRect(0, frame * frameSize.height(), frameSize.width(), frameSize.height()),
                             StripFrameColor(frame));
        }
        const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), QString::fromLatin1(name)),
                                      false);
        QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
    }

    QImage paint(QStyle::ControlElement element, const QStyleOption& option, const QWidget* widget = nullptr,
                 QSize size = QSize(40, 40)) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        style->drawControl(element, &option, &painter, widget);
        return image;
    }

    static QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    std::unique_ptr<TModernStyle> style;
};

TEST_F(ControlDrawingTest, ScrollBarSliderFrameByStateAndLength)
{
    installStrip("controls/scroll/thumb_vert", 3);
    installStrip("controls/scroll/thumb_horz", 3);
    struct TCase
    {
        Qt::Orientation orientation;
        int length;
        QStyle::State state;
        QStyle::SubControls active;
        QColor expected; // white: nothing drawn
    };
    const QStyle::State enabled = QStyle::State_Enabled;
    const TCase cases[] = {
        {Qt::Vertical, 7, enabled, QStyle::SC_None, Qt::white},
        {Qt::Vertical, 8, enabled, QStyle::SC_None, StripFrameColor(0)},
        {Qt::Horizontal, 7, enabled, QStyle::SC_None, Qt::white},
        {Qt::Horizontal, 8, enabled, QStyle::SC_None, StripFrameColor(0)},
        {Qt::Vertical, 20, QStyle::State_None, QStyle::SC_ScrollBarSlider, Qt::white},
        {Qt::Vertical, 20, enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarSlider, StripFrameColor(1)},
        {Qt::Vertical, 20, enabled | QStyle::State_MouseOver, QStyle::SC_ScrollBarSlider, StripFrameColor(1)},
        {Qt::Vertical, 20, enabled | QStyle::State_MouseOver, QStyle::SC_ScrollBarAddLine, StripFrameColor(0)},
        {Qt::Horizontal, 20, enabled, QStyle::SC_ScrollBarSlider, StripFrameColor(0)},
    };
    for (const TCase& test : cases) {
        QStyleOptionSlider slider;
        slider.orientation = test.orientation;
        slider.state = test.state;
        slider.activeSubControls = test.active;
        slider.rect = test.orientation == Qt::Vertical ? QRect(2, 2, 10, test.length) : QRect(2, 2, test.length, 10);
        const QImage image = paint(QStyle::CE_ScrollBarSlider, slider);
        EXPECT_EQ(pixel(image, 5, 5), test.expected) << "orientation " << test.orientation << " length "
                                                       << test.length << " state " << int(test.state);
    }
}

TEST_F(ControlDrawingTest, ScrollBarArrowsTakeTheirFrameAtTheirOwnSizeCentred)
{
    installStrip("controls/scroll/arrows", 8, QSize(6, 6));
    struct TCase
    {
        Qt::Orientation orientation;
        QStyle::ControlElement element;
        QStyle::State state;
        QStyle::SubControls active;
        int frame;
    };
    const QStyle::State enabled = QStyle::State_Enabled;
    const QStyle::State hovered = enabled | QStyle::State_MouseOver;
    const TCase cases[] = {
        {Qt::Vertical, QStyle::CE_ScrollBarSubLine, enabled, QStyle::SC_None, 0},
        {Qt::Vertical, QStyle::CE_ScrollBarSubLine, hovered, QStyle::SC_ScrollBarSubLine, 1},
        {Qt::Vertical, QStyle::CE_ScrollBarAddLine, enabled, QStyle::SC_None, 2},
        {Qt::Vertical, QStyle::CE_ScrollBarAddLine, enabled | QStyle::State_Sunken, QStyle::SC_ScrollBarAddLine, 3},
        // Hovered, but the active part is the other one.
        {Qt::Vertical, QStyle::CE_ScrollBarAddLine, hovered, QStyle::SC_ScrollBarSubLine, 2},
        {Qt::Horizontal, QStyle::CE_ScrollBarSubLine, enabled, QStyle::SC_None, 4},
        {Qt::Horizontal, QStyle::CE_ScrollBarSubLine, hovered, QStyle::SC_ScrollBarSubLine, 5},
        {Qt::Horizontal, QStyle::CE_ScrollBarAddLine, enabled, QStyle::SC_None, 6},
        {Qt::Horizontal, QStyle::CE_ScrollBarAddLine, hovered, QStyle::SC_ScrollBarAddLine, 7},
        // Disabled parts never highlight.
        {Qt::Horizontal, QStyle::CE_ScrollBarAddLine, QStyle::State_MouseOver, QStyle::SC_ScrollBarAddLine, 6},
    };
    for (const TCase& test : cases) {
        QStyleOptionSlider slider;
        slider.orientation = test.orientation;
        slider.state = test.state;
        slider.activeSubControls = test.active;
        slider.rect = QRect(0, 0, 16, 16);
        const QImage image = paint(test.element, slider);
        // A 6-pixel frame centred in 16 pixels covers 5 to 10 and nothing else.
        EXPECT_EQ(pixel(image, 5, 5), StripFrameColor(test.frame)) << "element " << test.element;
        EXPECT_EQ(pixel(image, 10, 10), StripFrameColor(test.frame));
        EXPECT_EQ(pixel(image, 4, 4), QColor(Qt::white));
        EXPECT_EQ(pixel(image, 11, 11), QColor(Qt::white));
    }
}

TEST_F(ControlDrawingTest, ToolBoxTabShapeFollowsTheCommandPanelTable)
{
    installStrip("controls/toolbutton/style1/grey/single", 5);
    struct TCase
    {
        QStyle::State state;
        int frame;
    };
    const QStyle::State enabled = QStyle::State_Enabled;
    const TCase cases[] = {
        {QStyle::State_None, 4},
        {QStyle::State_On | QStyle::State_MouseOver, 4},
        {enabled, 0},
        {enabled | QStyle::State_Sunken, 1},
        {enabled | QStyle::State_MouseOver, 1},
        {enabled | QStyle::State_MouseOver | QStyle::State_Sunken, 2},
        {enabled | QStyle::State_On, 2},
        {enabled | QStyle::State_On | QStyle::State_Sunken, 1},
        {enabled | QStyle::State_On | QStyle::State_MouseOver, 3},
        {enabled | QStyle::State_On | QStyle::State_MouseOver | QStyle::State_Sunken, 2},
    };
    for (const TCase& test : cases) {
        QStyleOptionToolBox tab;
        tab.state = test.state;
        tab.rect = QRect(0, 0, 40, 20);
        const QImage image = paint(QStyle::CE_ToolBoxTabShape, tab);
        EXPECT_EQ(pixel(image, 20, 10), StripFrameColor(test.frame)) << "state " << int(test.state);
    }
}

TEST_F(ControlDrawingTest, DockTitleFrameByEnabledStateOnlyForItsOwnOption)
{
    installStrip("tab/toolwindow/tab", 5);
    TStyleOptionDockTitle title;
    title.rect = QRect(0, 0, 40, 20);
    title.state = QStyle::State_Enabled;
    EXPECT_EQ(pixel(paint(QStyle::CE_DockWidgetTitle, title), 30, 10), StripFrameColor(2));
    title.state = QStyle::State_None;
    EXPECT_EQ(pixel(paint(QStyle::CE_DockWidgetTitle, title), 30, 10), StripFrameColor(0));

    // A plain dock-widget option is the base style's.
    QStyleOptionDockWidget plain;
    plain.rect = title.rect;
    plain.state = QStyle::State_Enabled;
    const QColor base = pixel(paint(QStyle::CE_DockWidgetTitle, plain), 30, 10);
    EXPECT_NE(base, StripFrameColor(2));
    EXPECT_NE(base, StripFrameColor(0));
}

TEST_F(ControlDrawingTest, FlatPushButtonOutlineOnlyUnderTheMouse)
{
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 40, 20);
    button.features = QStyleOptionButton::Flat;
    button.palette.setColor(QPalette::Mid, QColor(0, 0, 255));
    button.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    const QImage hovered = paint(QStyle::CE_PushButtonBevel, button);
    // The outline runs along the top edge, off the rounded corners.
    EXPECT_EQ(pixel(hovered, 20, 0), QColor(0, 0, 255));
    EXPECT_EQ(pixel(hovered, 20, 19), QColor(0, 0, 255));
    EXPECT_EQ(pixel(hovered, 20, 10), QColor(Qt::white)); // no fill

    button.state = QStyle::State_Enabled;
    EXPECT_NE(pixel(paint(QStyle::CE_PushButtonBevel, button), 20, 0), QColor(0, 0, 255));
}

TEST_F(ControlDrawingTest, ProgressBarContentsAtTheMinimumDrawNothingButBusyBarsDo)
{
    struct TCase
    {
        int minimum;
        int maximum;
        int progress;
        bool drawn;
    };
    const TCase cases[] = {
        {0, 100, 0, false},
        {0, 0, 0, true}, // busy indicator
        {0, 100, 50, true},
    };
    for (const TCase& test : cases) {
        QStyleOptionProgressBar bar;
        bar.rect = QRect(0, 0, 40, 12);
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.minimum = test.minimum;
        bar.maximum = test.maximum;
        bar.progress = test.progress;
        bar.palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
        const QImage image = paint(QStyle::CE_ProgressBarContents, bar);
        QImage blank(image.size(), image.format());
        blank.fill(Qt::white);
        EXPECT_EQ(image != blank, test.drawn) << test.minimum << " " << test.maximum << " " << test.progress;
    }
}

TEST_F(ControlDrawingTest, ProgressBarGrooveIsBaseFilledWithTheEditBorder)
{
    QStyleOptionProgressBar bar;
    bar.rect = QRect(0, 0, 30, 10);
    bar.palette.setColor(QPalette::Active, QPalette::Base, QColor(10, 20, 30));
    const QImage image = paint(QStyle::CE_ProgressBarGroove, bar);
    const QColor border = CurrentStyleColors()->color(EStyleColor::Controls_EditBorder);
    EXPECT_EQ(pixel(image, 0, 0), border);
    EXPECT_EQ(pixel(image, 29, 9), border);
    EXPECT_EQ(pixel(image, 15, 5), QColor(10, 20, 30));
}

TEST_F(ControlDrawingTest, HeaderSectionLinesByOrientationAndPosition)
{
    const TStyleColors& colors = *CurrentStyleColors();
    const QColor edge = colors.color(EStyleColor::ItemView_HeaderEdge);
    const QColor separator = colors.color(EStyleColor::ItemView_HeaderColumnSeparator);
    struct TCase
    {
        Qt::Orientation orientation;
        QStyleOptionHeader::SectionPosition position;
        int separatorWidth; // at the right edge, full height
        int edgeHeight;     // at the bottom edge, full width
    };
    const TCase cases[] = {
        {Qt::Horizontal, QStyleOptionHeader::Middle, 2, 1},
        {Qt::Horizontal, QStyleOptionHeader::Beginning, 2, 1},
        {Qt::Horizontal, QStyleOptionHeader::End, 0, 1},
        {Qt::Horizontal, QStyleOptionHeader::OnlyOneSection, 0, 1},
        {Qt::Vertical, QStyleOptionHeader::Middle, 1, 2},
        {Qt::Vertical, QStyleOptionHeader::End, 1, 0},
    };
    for (const TCase& test : cases) {
        QStyleOptionHeader header;
        header.rect = QRect(0, 0, 30, 20);
        header.orientation = test.orientation;
        header.position = test.position;
        const QImage image = paint(QStyle::CE_HeaderSection, header);
        SCOPED_TRACE(testing::Message() << "orientation " << test.orientation << " position " << test.position);
        for (int x = 26; x < 30; ++x)
            EXPECT_EQ(pixel(image, x, 5) == separator, x >= 30 - test.separatorWidth) << "x " << x;
        for (int y = 16; y < 20; ++y)
            EXPECT_EQ(pixel(image, 5, y) == edge, y >= 20 - test.edgeHeight) << "y " << y;
    }
}

TEST_F(ControlDrawingTest, DockSplitterFillsWithTheSplitterRoleByHover)
{
    const TStyleColors& colors = *CurrentStyleColors();
    TDockSplitter splitter;
    QStyleOption option;
    option.rect = QRect(0, 0, 6, 30);
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    EXPECT_EQ(pixel(paint(QStyle::CE_Splitter, option, &splitter), 3, 15),
              colors.color(EStyleColor::WindowElements_DockSplitter));
    option.state |= QStyle::State_MouseOver;
    EXPECT_EQ(pixel(paint(QStyle::CE_Splitter, option, &splitter), 3, 15),
              colors.color(EStyleColor::WindowElements_DockSplitterHilited));
}

TEST_F(ControlDrawingTest, PlainSplitterGripDotsAreDarkThenLight)
{
    QStyleOption option;
    option.rect = QRect(0, 0, 7, 31); // centre (3, 15)
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    option.palette.setColor(QPalette::Light, QColor(240, 240, 0));
    const QImage image = paint(QStyle::CE_Splitter, option);
    for (const int y : {11, 12, 14, 15, 17, 18}) {
        EXPECT_EQ(pixel(image, 2, y), QColor(20, 20, 20)) << "y " << y;
        EXPECT_EQ(pixel(image, 3, y), QColor(240, 240, 0)) << "y " << y;
    }
    EXPECT_EQ(pixel(image, 2, 13), QColor(Qt::white)); // the gap between dots
}

TEST_F(ControlDrawingTest, ToolButtonSelectedPixmapHintOverridesModeAndState)
{
    // One colour per mode and state, so the pixmap drawn tells which it was.
    QIcon icon;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    int index = 0;
    for (const QIcon::Mode mode : modes) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(StripFrameColor(index++));
            icon.addPixmap(pixmap, mode, state);
        }
    }
    QToolButton button;
    button.setProperty("_cm_FixedIconColor", true);
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 24, 24);
    option.icon = icon;
    option.iconSize = QSize(16, 16);
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    // Without a menu: the option's default sub-controls include the menu part,
    // whose corner arrow would cover the pixel looked at.
    option.subControls = QStyle::SC_ToolButton;
    option.state = QStyle::State_Enabled;
    EXPECT_EQ(pixel(paint(QStyle::CE_ToolButtonLabel, option, &button), 12, 12), StripFrameColor(0));
    option.state = QStyle::State_None;
    EXPECT_EQ(pixel(paint(QStyle::CE_ToolButtonLabel, option, &button), 12, 12), StripFrameColor(2));

    button.setProperty("_cm_SelectedPixmapButton", 5); // Active, On
    for (const QStyle::State state : {QStyle::State(QStyle::State_None), QStyle::State_Enabled | QStyle::State_On}) {
        option.state = state;
        EXPECT_EQ(pixel(paint(QStyle::CE_ToolButtonLabel, option, &button), 12, 12), StripFrameColor(5));
    }
}

TEST_F(ControlDrawingTest, FrameLinesAreEtchedInTheGroupBoxColour)
{
    const QColor first = CurrentStyleColors()->color(EStyleColor::WindowElements_GroupBoxWidgetFrames);
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 20, 10);
    frame.frameShape = QFrame::HLine;
    QImage image = paint(QStyle::CE_ShapedFrame, frame);
    EXPECT_EQ(pixel(image, 10, 5), first);
    EXPECT_EQ(pixel(image, 10, 6), first.lighter(150));
    EXPECT_EQ(pixel(image, 10, 4), QColor(Qt::white));

    frame.rect = QRect(0, 0, 10, 20);
    frame.frameShape = QFrame::VLine;
    image = paint(QStyle::CE_ShapedFrame, frame);
    EXPECT_EQ(pixel(image, 5, 10), first);
    EXPECT_EQ(pixel(image, 6, 10), first.lighter(150));
}

TEST_F(ControlDrawingTest, EmptyAreasAndPagesDrawNothing)
{
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 40);
    option.state = QStyle::State_Enabled;
    QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    for (const QStyle::ControlElement element : {QStyle::CE_MenuEmptyArea, QStyle::CE_MenuBarEmptyArea,
                                                 QStyle::CE_ScrollBarAddPage, QStyle::CE_ScrollBarSubPage,
                                                 QStyle::CE_ToolBar}) {
        EXPECT_EQ(paint(element, option), blank) << "element " << element;
    }
    // Options of the wrong type are handled with nothing drawn.
    for (const QStyle::ControlElement element :
         {QStyle::CE_PushButtonLabel, QStyle::CE_HeaderSection, QStyle::CE_SizeGrip}) {
        EXPECT_EQ(paint(element, option), blank) << "element " << element;
    }
}

} // namespace

#include "modern_style_controls_test.moc"
