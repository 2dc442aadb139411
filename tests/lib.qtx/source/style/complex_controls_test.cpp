#include "tests/lib.qtx/source/style/class_name_stand_in.h"
#include "tests/lib.qtx/source/style/style_test_support.h"

#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/slider_drawing.h"
#include "lib.qtx/source/style/tool_button_panel.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Every test strip: red names the image, green the frame.
QColor ComplexStripColor(int tag, int frame)
{
    return QColor(tag, 40 * frame + 20, 0);
}

void InstallComplexStrip(const QString& name, int tag, int frames, QSize frameSize = QSize(12, 12))
{
    QImage image(frameSize.width(), frameSize.height() * frames, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int frame = 0; frame < frames; ++frame)
        painter.fillRect(QRect(0, frame * frameSize.height(), frameSize.width(), frameSize.height()),
                         ComplexStripColor(tag, frame));
    painter.end();
    const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), name), false);
    QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
}

// The strip frame a pixel shows, or -1 when it shows none of the image.
int FrameAt(const QImage& image, QPoint point, int tag)
{
    const QColor color = image.pixelColor(point);
    if (color.red() != tag || color.blue() != 0 || (color.green() - 20) % 40 != 0)
        return -1;
    return (color.green() - 20) / 40;
}

// The application style with the tool-button panel rule routed in and the
// labels it is asked for recorded, as a style stacked on top would see them.
class PanelRoutingStyle : public TModernStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelButtonTool && DrawToolButtonPanelPrimitive(this, option, painter, widget))
            return;
        TModernStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolButtonLabel) {
            labels.push_back(*qstyleoption_cast<const QStyleOptionToolButton*>(option));
            return;
        }
        if (element == CE_ScrollBarSubLine || element == CE_ScrollBarAddLine || element == CE_ScrollBarSlider) {
            scrollParts.push_back({element, option->rect});
            return;
        }
        TModernStyle::drawControl(element, option, painter, widget);
    }
    mutable std::vector<QStyleOptionToolButton> labels;
    mutable std::vector<std::pair<ControlElement, QRect>> scrollParts;
};

// Slider metrics fixed by the test, so that tick places are known numbers.
class FixedSliderStyle : public TModernStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SliderLength)
            return 10;
        if (metric == PM_SliderSpaceAvailable)
            return space;
        return TModernStyle::pixelMetric(metric, option, widget);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override
    {
        if (control == CC_Slider && subControl == SC_SliderGroove)
            return QRect(0, 8, option->rect.width(), 4);
        if (control == CC_Slider && subControl == SC_SliderHandle)
            return QRect(20, 0, 10, 20);
        return TModernStyle::subControlRect(control, option, subControl, widget);
    }
    int space = 100;
};

class ComplexControlTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        ApplySchemeColors(*CurrentStyleColors());
        style = std::make_unique<PanelRoutingStyle>();
    }
    void TearDown() override
    {
        style.reset();
        StyleFixture::TearDown();
    }

    static QStyleOptionToolButton toolOption(QStyle::State state, QSize size = QSize(40, 40))
    {
        QStyleOptionToolButton option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = state;
        option.subControls = QStyle::SC_ToolButton;
        return option;
    }

    QImage paintPanel(const QStyleOptionToolButton& option, const QWidget* widget = nullptr) const
    {
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_TRUE(DrawToolButtonPanelPrimitive(style.get(), &option, &painter, widget));
        return image;
    }

    QImage paintComplex(QStyle::ComplexControl control, const QStyleOptionComplex& option, const QWidget* widget,
                        const QStyle* by = nullptr) const
    {
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        (by ? by : style.get())->drawComplexControl(control, &option, &painter, widget);
        return image;
    }

    std::unique_ptr<PanelRoutingStyle> style;
};

constexpr QStyle::State kEnabled = QStyle::State_Enabled;

TEST_F(ComplexControlTest, GroupButtonImagePathFollowsStyleColourSplitAndPosition)
{
    struct TCase
    {
        int style, position, color, split;
        const char* path;
    };
    const TCase cases[] = {
        {0, 1, 0, 0, "controls/toolbutton/style1/blue/single"},
        {0, 3, 6, 0, "controls/toolbutton/style1/blue/center"},
        {1, 3, 6, 0, "controls/toolbutton/style2/grey/center"},
        {1, 2, 0, 0, "controls/toolbutton/style2/grey/left"},
        {0, 4, 1, 0, "controls/toolbutton/style1/grey/right"},
        {0, 5, 3, 0, "controls/toolbutton/style1/green/bottom"},
        {0, 6, 4, 0, "controls/toolbutton/style1/red/top"},
        {0, 2, 5, 1, "controls/toolbutton/style1/orange/split/left"},
        {0, 1, 7, 1, "controls/toolbutton/style1/yellow/single"},
        {0, 9, 2, 0, "controls/toolbutton/style1/blue/single"},
    };
    for (const TCase& c : cases) {
        TStyleOptionGroupButton option;
        option.groupStyle = c.style;
        option.groupPosition = c.position;
        option.groupColor = c.color;
        option.groupSplit = c.split;
        EXPECT_EQ(BuildGroupButtonImagePath(option), QLatin1String(c.path)) << c.path;
    }
    QStyleOptionToolButton plain;
    EXPECT_EQ(BuildGroupButtonImagePath(plain), QLatin1String("controls/toolbutton/style1/blue/single"));
}

TEST_F(ComplexControlTest, GroupOptionTakesWidgetHintsAndKeepsItsOwnColour)
{
    QToolButton button;
    button.setProperty("_cm_Group", true);
    button.setProperty("_cm_GroupPosition", 4);
    button.setProperty("_cm_GroupStyle", 1);
    button.setProperty("_cm_GroupSplit", true);
    button.setProperty("_cm_GroupColor", 3);

    const TStyleOptionGroupButton fromPlain = MakeGroupButtonOption(toolOption(kEnabled), &button);
    EXPECT_EQ(fromPlain.version, 2);
    EXPECT_EQ(fromPlain.groupPosition, 4);
    EXPECT_EQ(fromPlain.groupStyle, 1);
    EXPECT_EQ(fromPlain.groupSplit, 1);
    EXPECT_EQ(fromPlain.groupColor, 3);

    TStyleOptionGroupButton coloured;
    coloured.groupColor = 5;
    EXPECT_EQ(MakeGroupButtonOption(coloured, &button).groupColor, 5);

    // A split option copied as a plain tool-button option keeps its group.
    TStyleOptionSplitButton split;
    split.groupPosition = 3;
    const QStyleOptionToolButton& asPlain = split;
    EXPECT_EQ(MakeGroupButtonOption(asPlain, nullptr).groupPosition, 3);
}

TEST_F(ComplexControlTest, PanelFrameByStateAndHints)
{
    const QStyle::State hover = QStyle::State_MouseOver;
    const QStyle::State press = QStyle::State_Sunken;
    const QStyle::State on = QStyle::State_On;
    const QStyle::State raise = QStyle::State_AutoRaise;
    struct TCase
    {
        QStyle::State state;
        std::vector<const char*> hints;
        int frame;
    };
    const TCase cases[] = {
        {QStyle::State_None, {}, 4},
        {raise, {}, -1},
        {QStyle::State_None, {"_cm_NoDisabledPanel"}, 0},
        {kEnabled, {}, 0},
        {kEnabled | raise, {}, -1},
        {kEnabled | raise | on, {}, 2},
        {kEnabled | hover, {}, 1},
        {kEnabled | hover, {"_cm_SoftColors"}, 2},
        {kEnabled | hover | press, {}, 2},
        {kEnabled | hover | press, {"_cm_SoftColors"}, 1},
        {kEnabled | press, {}, 1},
        {kEnabled | on, {}, 2},
        {kEnabled | on, {"_cm_SoftColors"}, 1},
        {kEnabled | on | press, {}, 1},
        {kEnabled | on | hover, {}, 3},
        {kEnabled | on | hover, {"_cm_SoftColors"}, 2},
        {kEnabled | on | hover | press, {}, 0},
        {kEnabled, {"_cm_GroupForcedColor"}, 2},
        {kEnabled | hover | press, {"_cm_PassiveButton"}, 0},
        {kEnabled | on, {"CheckStateWithIcon"}, -1},
        {kEnabled | on | hover | press, {"CheckStateWithIcon"}, 1},
    };
    for (const TCase& c : cases) {
        QWidget widget;
        for (const char* hint : c.hints)
            widget.setProperty(hint, true);
        EXPECT_EQ(ToolButtonPanelFrame(toolOption(c.state), &widget), c.frame)
            << int(c.state) << " " << (c.hints.empty() ? "" : c.hints.front());
    }
}

TEST_F(ComplexControlTest, PanelPaintsTheStripFrameOfItsState)
{
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/single"), 50, 5);
    EXPECT_EQ(FrameAt(paintPanel(toolOption(kEnabled)), QPoint(20, 20), 50), 0);
    EXPECT_EQ(FrameAt(paintPanel(toolOption(kEnabled | QStyle::State_MouseOver)), QPoint(20, 20), 50), 1);
    EXPECT_EQ(FrameAt(paintPanel(toolOption(QStyle::State_None)), QPoint(20, 20), 50), 4);
    EXPECT_EQ(FrameAt(paintPanel(toolOption(kEnabled | QStyle::State_AutoRaise | QStyle::State_On)), QPoint(3, 37), 50),
              2);
    // An idle auto-raise button and a button without panel leave the background.
    EXPECT_EQ(paintPanel(toolOption(kEnabled | QStyle::State_AutoRaise)).pixelColor(20, 20), QColor(Qt::white));
    QWidget noPanel;
    noPanel.setProperty("_cm_NoPanel", true);
    EXPECT_EQ(paintPanel(toolOption(kEnabled), &noPanel).pixelColor(20, 20), QColor(Qt::white));
    // Not a tool-button option: not handled.
    QStyleOption other;
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_FALSE(DrawToolButtonPanelPrimitive(style.get(), &other, &painter, nullptr));
}

TEST_F(ComplexControlTest, GroupedButtonInRibbonPanelIsSingleAndTabScrollButtonsJoin)
{
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/single"), 50, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/center"), 60, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/left"), 70, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/right"), 80, 5);

    TClassNameStandIn<QWidget> ribbonPanel({"TRibbonPanel"});
    QWidget plainParent;
    for (QWidget* parent : {static_cast<QWidget*>(&ribbonPanel), &plainParent}) {
        auto* button = new QToolButton(parent);
        button->setProperty("_cm_Group", true);
        button->setProperty("_cm_GroupPosition", 3);
        const int expectedTag = parent == &ribbonPanel ? 50 : 60;
        EXPECT_EQ(FrameAt(paintPanel(toolOption(kEnabled), button), QPoint(20, 20), expectedTag), 0);
    }

    QTabBar tabBar;
    auto* scroll = new QToolButton(&tabBar);
    QStyleOptionToolButton option = toolOption(kEnabled);
    option.features = QStyleOptionToolButton::Arrow;
    option.arrowType = Qt::LeftArrow;
    EXPECT_EQ(FrameAt(paintPanel(option, scroll), QPoint(20, 20), 70), 0);
    option.arrowType = Qt::RightArrow;
    EXPECT_EQ(FrameAt(paintPanel(option, scroll), QPoint(20, 20), 80), 0);
}

TEST_F(ComplexControlTest, SplitButtonDrawsTwoJoinedPartsWhenEnabled)
{
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/single"), 50, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/left"), 70, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/right"), 80, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/top"), 90, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/bottom"), 100, 5);

    QStyleOptionToolButton option = toolOption(kEnabled, QSize(60, 24));
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    QImage image = paintPanel(option);
    EXPECT_EQ(FrameAt(image, QPoint(2, 12), 70), 0);
    EXPECT_EQ(FrameAt(image, QPoint(57, 12), 80), 0);

    // Pressing the menu part lights the arrow part only.
    option.state = kEnabled | QStyle::State_MouseOver | QStyle::State_Sunken;
    option.activeSubControls = QStyle::SC_ToolButtonMenu;
    image = paintPanel(option);
    EXPECT_EQ(FrameAt(image, QPoint(2, 12), 70), 1);
    EXPECT_EQ(FrameAt(image, QPoint(57, 12), 80), 0);

    // A tall button puts the arrow part below.
    option = toolOption(kEnabled, QSize(40, 60));
    option.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
    option.iconSize = QSize(32, 32);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    image = paintPanel(option);
    EXPECT_EQ(FrameAt(image, QPoint(20, 2), 90), 0);
    EXPECT_EQ(FrameAt(image, QPoint(20, 57), 100), 0);
    QWidget horizontal;
    horizontal.setProperty("SplitButtonHorzLayout", true);
    image = paintPanel(option, &horizontal);
    EXPECT_EQ(FrameAt(image, QPoint(2, 30), 70), 0);

    // A disabled split button: both parts whole, as one single panel.
    option = toolOption(QStyle::State_None, QSize(60, 24));
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    image = paintPanel(option);
    EXPECT_EQ(FrameAt(image, QPoint(2, 12), 50), 4);
    EXPECT_EQ(FrameAt(image, QPoint(57, 12), 50), 4);
}

TEST_F(ComplexControlTest, ToolButtonLabelNeverShiftsAndSkippedButtonsPaintNothing)
{
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/blue/single"), 50, 5);
    QToolButton skipped;
    skipped.setProperty("_cm_SkipPainting", true);
    EXPECT_EQ(paintComplex(QStyle::CC_ToolButton, toolOption(kEnabled), &skipped).pixelColor(20, 20),
              QColor(Qt::white));
    EXPECT_TRUE(style->labels.empty());

    struct TCase
    {
        QStyle::State state;
        bool raisedKept;
    };
    const TCase cases[] = {
        {kEnabled | QStyle::State_Sunken | QStyle::State_Raised, true},
        {kEnabled | QStyle::State_AutoRaise | QStyle::State_Raised, false},
        {kEnabled | QStyle::State_AutoRaise | QStyle::State_MouseOver | QStyle::State_Raised, true},
        {QStyle::State_AutoRaise | QStyle::State_MouseOver | QStyle::State_Raised, false},
    };
    for (const TCase& c : cases) {
        style->labels.clear();
        (void)paintComplex(QStyle::CC_ToolButton, toolOption(c.state), nullptr);
        ASSERT_EQ(style->labels.size(), 1u);
        EXPECT_FALSE(style->labels[0].state & QStyle::State_Sunken);
        EXPECT_EQ(bool(style->labels[0].state & QStyle::State_Raised), c.raisedKept) << int(c.state);
    }
}

TEST_F(ComplexControlTest, GalleryButtonsPickTheirImageAndFrame)
{
    InstallComplexStrip(QStringLiteral("controls/gallery/ButtonPoppedUp"), 110, 5);
    InstallComplexStrip(QStringLiteral("controls/gallery/ButtonUp"), 120, 5);
    InstallComplexStrip(QStringLiteral("controls/gallery/ButtonDown"), 130, 5);
    struct TCase
    {
        const char* hint;
        QStyle::State state;
        int tag, frame;
    };
    const TCase cases[] = {
        {"_cm_PopupButtonGallery", kEnabled, 110, 0},
        {"_cm_ScrollUpButtonGallery", kEnabled | QStyle::State_MouseOver, 120, 2},
        {"_cm_ScrollDownButtonGallery", kEnabled | QStyle::State_MouseOver | QStyle::State_Sunken, 130, 3},
        {"_cm_ScrollDownButtonGallery", QStyle::State_MouseOver, 130, 4},
    };
    for (const TCase& c : cases) {
        QToolButton button;
        button.setProperty(c.hint, true);
        style->labels.clear();
        EXPECT_EQ(FrameAt(paintComplex(QStyle::CC_ToolButton, toolOption(c.state), &button), QPoint(20, 20), c.tag),
                  c.frame)
            << c.hint;
        EXPECT_TRUE(style->labels.empty());
    }
}

TEST_F(ComplexControlTest, SplitPartsOptionDrawsTextPartThenIconPart)
{
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/red/left"), 70, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/grey/right"), 80, 5);
    InstallComplexStrip(QStringLiteral("controls/toolbutton/style1/green/right"), 90, 5);
    TStyleOptionSplitButton option;
    option.rect = QRect(0, 0, 60, 24);
    option.state = kEnabled;
    option.subControls = QStyle::SC_ToolButton;
    option.firstPart = QRect(0, 0, 40, 24);
    option.secondPart = QRect(40, 0, 20, 24);
    option.firstPartColor = 4;
    option.secondPartColor = 3;
    QImage image = paintComplex(QStyle::CC_ToolButton, option, nullptr);
    EXPECT_EQ(FrameAt(image, QPoint(20, 12), 70), 0);
    EXPECT_EQ(FrameAt(image, QPoint(50, 12), 90), 2); // gains On
    ASSERT_EQ(style->labels.size(), 2u);
    EXPECT_EQ(style->labels[0].toolButtonStyle, Qt::ToolButtonTextOnly);
    EXPECT_EQ(style->labels[1].toolButtonStyle, Qt::ToolButtonIconOnly);

    option.secondPartColor = 1; // grey stays off
    image = paintComplex(QStyle::CC_ToolButton, option, nullptr);
    EXPECT_EQ(FrameAt(image, QPoint(50, 12), 80), 0);

    style->labels.clear();
    option.singlePart = true;
    image = paintComplex(QStyle::CC_ToolButton, option, nullptr);
    EXPECT_EQ(FrameAt(image, QPoint(50, 12), 70), 0); // the whole rectangle
    EXPECT_EQ(style->labels.size(), 1u);
}

TEST_F(ComplexControlTest, NavigatorButtonArrowAndFrame)
{
    const QStyle::State hover = QStyle::State_MouseOver;
    const QStyle::State on = QStyle::State_On;
    struct TArrowCase
    {
        QStyle::State state;
        int options;
        bool shown;
    };
    const TArrowCase arrows[] = {
        {kEnabled | on, 0, false},
        {kEnabled | hover, 0x10, true},
        {kEnabled, 8, true},
        {QStyle::State_None, 9, false},
        {kEnabled, 9, false},
        {kEnabled | hover, 9, true},
        {kEnabled | on, 21, false},
        {kEnabled | on | hover, 21, true},
        {kEnabled | hover, 21, true},
        {kEnabled | hover, 29 & ~0x10, true},
    };
    for (const TArrowCase& c : arrows)
        EXPECT_EQ(NavigatorArrowShown(c.state, c.options), c.shown) << int(c.state) << " " << c.options;

    struct TFrameCase
    {
        QStyle::State state;
        int options;
        int frame;
    };
    const TFrameCase frames[] = {
        {QStyle::State_None, 0, 3},
        {kEnabled, 0, 0},
        {kEnabled | QStyle::State_Sunken, 0, 1},
        {kEnabled | hover, 0, 1},
        {kEnabled | hover | QStyle::State_Sunken, 0, 4},
        {kEnabled | on, 0, 4},
        {kEnabled | on | QStyle::State_Sunken, 0, 1},
        {kEnabled | on | QStyle::State_HasFocus, 0, 1},
        {kEnabled | on, 0x20, 2},
    };
    for (const TFrameCase& c : frames)
        EXPECT_EQ(NavigatorButtonFrame(c.state, c.options), c.frame) << int(c.state) << " " << c.options;

    // Painted: the frame image starts after the indent and the colour bar.
    InstallComplexStrip(QStringLiteral("backstage/tabbutton/tab_frame"), 140, 5);
    InstallComplexStrip(QStringLiteral("backstage/tabbutton/indicator_green"), 150, 1, QSize(6, 12));
    TClassNameStandIn<QToolButton> navigator({"TNavigatorButton"});
    navigator.setProperty(kNavigatorColorProperty, 3);
    navigator.setProperty(kNavigatorPositionProperty, 1);
    navigator.setProperty(kNavigatorOptionsProperty, 0);
    const QImage image = paintComplex(QStyle::CC_ToolButton, toolOption(kEnabled, QSize(100, 30)), &navigator);
    EXPECT_EQ(FrameAt(image, QPoint(2, 15), 150), 0);
    EXPECT_EQ(image.pixelColor(25, 15), QColor(Qt::white));
    EXPECT_EQ(FrameAt(image, QPoint(35, 15), 140), 0);
    EXPECT_EQ(image.pixelColor(95, 15), QColor(Qt::white)); // the hidden arrow area
}

TEST_F(ComplexControlTest, SliderTicksFollowIntervalOrStepsThatDoNotRunTogether)
{
    FixedSliderStyle fixed;
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 101, 20);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.tickInterval = 5;
    option.maximum = 9;
    EXPECT_EQ(SliderTickPositions(&fixed, option, nullptr), (QList<int>{5, 56, 96}));
    option.maximum = 11;
    EXPECT_EQ(SliderTickPositions(&fixed, option, nullptr), (QList<int>{5, 46, 88}));

    option.tickInterval = 0;
    option.maximum = 100;
    option.singleStep = 1;
    option.pageStep = 10;
    fixed.space = 250; // one step spans 3 pixels: ticked at every step
    EXPECT_EQ(SliderTickPositions(&fixed, option, nullptr).size(), 101);
    fixed.space = 200; // 2 pixels: ticked at the pages
    EXPECT_EQ(SliderTickPositions(&fixed, option, nullptr).size(), 11);
    option.pageStep = 0; // neither step usable
    option.maximum = 4;
    EXPECT_EQ(SliderTickPositions(&fixed, option, nullptr).size(), 5);
}

TEST_F(ComplexControlTest, SliderGrooveColoursAndPanBar)
{
    FixedSliderStyle fixed;
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setProperty("_cm_SliderPanGroove", true);
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 100, 20);
    option.orientation = Qt::Horizontal;
    option.state = kEnabled;
    option.subControls = QStyle::SC_SliderGroove;
    option.palette.setColor(QPalette::WindowText, QColor(10, 20, 30));
    auto cyanPixels = [](const QImage& image) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, 9) == QColor(0, 255, 255);
        return count;
    };
    QImage image = paintComplex(QStyle::CC_Slider, option, &slider, &fixed);
    EXPECT_EQ(cyanPixels(image), 0);
    EXPECT_EQ(image.pixelColor(10, 9), QColor(10, 20, 30));
    slider.setValue(100);
    image = paintComplex(QStyle::CC_Slider, option, &slider, &fixed);
    EXPECT_EQ(cyanPixels(image), 50);
    EXPECT_EQ(image.pixelColor(75, 9), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(25, 9), QColor(10, 20, 30));
    // A range around zero is centred at zero.
    slider.setRange(-100, 100);
    slider.setValue(0);
    EXPECT_EQ(cyanPixels(paintComplex(QStyle::CC_Slider, option, &slider, &fixed)), 0);
    slider.setValue(50);
    EXPECT_EQ(cyanPixels(paintComplex(QStyle::CC_Slider, option, &slider, &fixed)), 25);

    option.state = QStyle::State_None;
    image = paintComplex(QStyle::CC_Slider, option, &slider, &fixed);
    EXPECT_EQ(cyanPixels(image), 0);
    EXPECT_EQ(image.pixelColor(10, 9), SliderDisabledGray(QColor(10, 20, 30)));
    slider.setProperty("_cm_DarkBackground", true);
    image = paintComplex(QStyle::CC_Slider, option, &slider, &fixed);
    const int dark = CurrentStyleColors()->disabledIconDark;
    EXPECT_EQ(image.pixelColor(10, 9), QColor(dark, dark, dark));
}

TEST_F(ComplexControlTest, SliderHitTestIsHandleUpToItsEdgeElseGroove)
{
    FixedSliderStyle fixed;
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 100, 20);
    struct TCase
    {
        QPoint point;
        QStyle::SubControl part;
    };
    const TCase cases[] = {
        {QPoint(20, 0), QStyle::SC_SliderHandle},  {QPoint(29, 19), QStyle::SC_SliderHandle},
        {QPoint(19, 10), QStyle::SC_SliderGroove}, {QPoint(30, 10), QStyle::SC_SliderGroove},
        {QPoint(90, 2), QStyle::SC_SliderGroove},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(fixed.hitTestComplexControl(QStyle::CC_Slider, &option, c.point, nullptr), c.part) << c.point.x();
}

TEST_F(ComplexControlTest, GroupBoxShadeUnlessFlatOrWithoutBackground)
{
    QStyleOptionGroupBox option;
    option.rect = QRect(0, 0, 80, 60);
    option.state = kEnabled;
    option.subControls = QStyle::SC_GroupBoxFrame;
    const QRect frame = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, nullptr);
    const QPoint inside = frame.center();
    EXPECT_NE(paintComplex(QStyle::CC_GroupBox, option, nullptr).pixelColor(inside), QColor(Qt::white));
    QWidget bare;
    bare.setProperty("NoBackground", true);
    EXPECT_EQ(paintComplex(QStyle::CC_GroupBox, option, &bare).pixelColor(inside), QColor(Qt::white));
    option.features = QStyleOptionFrame::Flat;
    EXPECT_EQ(paintComplex(QStyle::CC_GroupBox, option, nullptr).pixelColor(inside), QColor(Qt::white));
}

TEST_F(ComplexControlTest, RibbonTitleBarDrawsNothingWithoutHeaders)
{
    TClassNameStandIn<QWidget> ribbon({"TRibbon"});
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 60, 20);
    option.state = kEnabled;
    option.subControls = QStyle::SC_All;
    const QImage onRibbon = paintComplex(QStyle::CC_TitleBar, option, &ribbon);
    QImage blank(onRibbon.size(), onRibbon.format());
    blank.fill(Qt::white);
    EXPECT_EQ(onRibbon, blank);
    QWidget plain;
    EXPECT_NE(paintComplex(QStyle::CC_TitleBar, option, &plain), blank);
}

TEST_F(ComplexControlTest, ScrollBarPartsArePulledInAcrossTheBar)
{
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 200, 16);
    option.orientation = Qt::Horizontal;
    option.state = kEnabled | QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 10;
    option.subControls = QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSlider
                         | QStyle::SC_ScrollBarGroove;
    (void)paintComplex(QStyle::CC_ScrollBar, option, nullptr);
    const QStyle::ControlElement order[] = {QStyle::CE_ScrollBarSubLine, QStyle::CE_ScrollBarAddLine,
                                            QStyle::CE_ScrollBarSlider};
    const QStyle::SubControl parts[] = {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine,
                                        QStyle::SC_ScrollBarSlider};
    ASSERT_EQ(style->scrollParts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(style->scrollParts[i].first, order[i]);
        const QRect whole = style->subControlRect(QStyle::CC_ScrollBar, &option, parts[i], nullptr);
        EXPECT_EQ(style->scrollParts[i].second, whole.adjusted(0, 1, 0, -1)) << i;
    }

    style->scrollParts.clear();
    option.subControls = QStyle::SC_ScrollBarSlider;
    option.orientation = Qt::Vertical;
    option.state = kEnabled;
    option.rect = QRect(0, 0, 16, 200);
    (void)paintComplex(QStyle::CC_ScrollBar, option, nullptr);
    ASSERT_EQ(style->scrollParts.size(), 1u);
    EXPECT_EQ(style->scrollParts[0].second,
              style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, nullptr)
                  .adjusted(1, 0, -1, 0));
}

TEST_F(ComplexControlTest, SpinBoxBorderFollowsEnabledFocusAndHover)
{
    const TStyleColors* colors = CurrentStyleColors();
    struct TCase
    {
        QStyle::State state;
        EStyleColor role;
    };
    const TCase cases[] = {
        {QStyle::State_None, EStyleColor::Controls_EditBorderDisabled},
        {kEnabled, EStyleColor::Controls_EditBorder},
        {kEnabled | QStyle::State_HasFocus, EStyleColor::Controls_EditBorderHover},
        {kEnabled | QStyle::State_MouseOver, EStyleColor::Controls_EditBorderHover},
    };
    for (const TCase& c : cases) {
        QStyleOptionSpinBox option;
        option.rect = QRect(0, 0, 80, 24);
        option.state = c.state;
        option.frame = true;
        option.subControls = QStyle::SC_SpinBoxFrame;
        const QRect frame = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxFrame, nullptr);
        const QImage image = paintComplex(QStyle::CC_SpinBox, option, nullptr);
        EXPECT_EQ(image.pixelColor(frame.left(), frame.center().y()).rgb(), colors->color(c.role).rgb())
            << int(c.state);
        // Soft corners: the corner pixel is a light blend, not the frame colour.
        EXPECT_NE(image.pixelColor(frame.topLeft()).rgb(), colors->color(c.role).rgb());
    }
}

} // namespace
