#include "tests/lib.qtx/source/style/style_test_support.h"
#include "tests/lib.qtx/source/style/class_name_stand_in.h"

#include "lib.qtx/source/style/edit_control_drawing.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

// Box frames and mark frames in colours of their own; the marks fill only
// the middle of their frame, so the box shows around a mark.
const QColor kEditBoxColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
const QColor kEditMarkColors[] = {Qt::cyan, Qt::magenta, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow};

void InstallEditStrip(const QString& name, const QColor* colors, int frames, int inset)
{
    const int side = 16;
    QImage image(side, side * frames, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < frames; ++i)
        painter.fillRect(QRect(inset, i * side + inset, side - 2 * inset, side - 2 * inset), colors[i]);
    painter.end();
    const TImageResource resource(ResourceFilePath(QStringLiteral(":/modernstyle/"), name), false);
    QPixmapCache::insert(resource.key(), QPixmap::fromImage(image));
}

int EditFrameOf(const QColor& color, const QColor* colors, int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (color == colors[i])
            return i;
    }
    return -1;
}

// The width of the painted run through the middle row.
int EditPaintedWidth(const QImage& image)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qAlpha(image.pixel(x, image.height() / 2)) != 0 ? 1 : 0;
    return count;
}

class EditControlDrawingTest : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        style = std::make_unique<TModernStyle>();
        InstallEditStrip(QStringLiteral("controls/indicator/check_box"), kEditBoxColors, 4, 0);
        InstallEditStrip(QStringLiteral("controls/indicator/radio_box"), kEditBoxColors, 4, 0);
        InstallEditStrip(QStringLiteral("controls/indicator/checked_item_marks"), kEditMarkColors, 6, 6);
    }
    void TearDown() override
    {
        style.reset();
        StyleFixture::TearDown();
    }

    QImage paintIndicator(QStyle::PrimitiveElement element, const QStyleOption& option)
    {
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(DrawIndicatorImage(style.get(), element, option, &painter, nullptr));
        return image;
    }

    std::unique_ptr<TModernStyle> style;
};

TEST_F(EditControlDrawingTest, IndicatorsDrawTheBoxAndMarkFramesOfTheirState)
{
    using S = QStyle::StateFlag;
    struct TCase
    {
        const char* name;
        QStyle::PrimitiveElement element;
        QStyle::State state;
        int box;
        int mark; // -1: none
    };
    const TCase cases[] = {
        {"plain box", QStyle::PE_IndicatorCheckBox, S::State_Enabled, 0, -1},
        {"hovered", QStyle::PE_IndicatorCheckBox, S::State_Enabled | S::State_MouseOver, 1, -1},
        {"checked", QStyle::PE_IndicatorCheckBox, S::State_Enabled | S::State_On, 2, 0},
        {"hovered wins over checked", QStyle::PE_IndicatorCheckBox, S::State_Enabled | S::State_On | S::State_MouseOver,
         1, 0},
        {"disabled and checked", QStyle::PE_IndicatorCheckBox, S::State_On | S::State_MouseOver, 3, 1},
        {"partial", QStyle::PE_IndicatorCheckBox, S::State_Enabled | S::State_NoChange, 2, 2},
        {"partial disabled", QStyle::PE_IndicatorCheckBox, S::State_NoChange, 3, 3},
        {"radio on", QStyle::PE_IndicatorRadioButton, S::State_Enabled | S::State_On, 2, 4},
        {"radio disabled on", QStyle::PE_IndicatorRadioButton, S::State_On, 3, 5},
        {"item-view check", QStyle::PE_IndicatorItemViewItemCheck, S::State_Enabled | S::State_On, 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStyleOption option;
        option.rect = QRect(0, 0, 40, 40);
        option.state = c.state;
        const QImage image = paintIndicator(c.element, option);
        const int side = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, nullptr);
        EXPECT_EQ(EditPaintedWidth(image), side) << "a square of the indicator height";
        const int left = (40 - side) / 2;
        EXPECT_EQ(EditFrameOf(image.pixelColor(left, 20), kEditBoxColors, 4), c.box);
        EXPECT_EQ(EditFrameOf(image.pixelColor(20, 20), kEditMarkColors, 6), c.mark);
    }
}

TEST_F(EditControlDrawingTest, MenuIndicatorsTakeTheSmallIconSize)
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 40, 40);
    option.state = QStyle::State_On; // disabled
    const int small = style->pixelMetric(QStyle::PM_SmallIconSize, &option, nullptr);

    const QImage radio = paintIndicator(QStyle::PE_IndicatorRadioButton, option);
    EXPECT_EQ(EditPaintedWidth(radio), small);
    EXPECT_EQ(EditFrameOf(radio.pixelColor(20, 20), kEditMarkColors, 6), 5) << "the disabled dot";

    option.state = QStyle::State_Enabled;
    const QImage check = paintIndicator(QStyle::PE_IndicatorCheckBox, option);
    EXPECT_EQ(EditPaintedWidth(check), small + 4) << "a check box's box is 4 pixels larger";
}

TEST_F(EditControlDrawingTest, MenuCheckMarksFollowTheItemsCheckType)
{
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 40, 40);
    item.state = QStyle::State_Enabled;
    item.checked = true;
    item.checkType = QStyleOptionMenuItem::Exclusive;
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &item, &painter, nullptr);
    }
    EXPECT_EQ(EditFrameOf(image.pixelColor(20, 20), kEditMarkColors, 6), 4) << "a checked exclusive item: the dot";

    item.checkType = QStyleOptionMenuItem::NonExclusive;
    item.checked = false;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &item, &painter, nullptr);
    }
    EXPECT_EQ(EditFrameOf(image.pixelColor(20, 20), kEditBoxColors, 4), 0) << "unchecked: the box alone";
}

TEST_F(EditControlDrawingTest, ArrowsNeedARectangleOfMoreThanOnePixel)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.state = QStyle::State_Enabled;
    option.rect = QRect(0, 0, 20, 1);
    EXPECT_FALSE(DrawArrowImage(QStyle::PE_IndicatorArrowDown, option, &painter, nullptr, EArrowImage::Small));
    option.rect = QRect(0, 0, 1, 20);
    EXPECT_FALSE(DrawArrowImage(QStyle::PE_IndicatorArrowLeft, option, &painter, nullptr, EArrowImage::Long));
    option.rect = QRect(0, 0, 20, 20);
    EXPECT_TRUE(DrawArrowImage(QStyle::PE_IndicatorArrowRight, option, &painter, nullptr, EArrowImage::Big));
    painter.end();
    EXPECT_NE(EditPaintedWidth(image), 0) << "the compiled-in arrow image";
}

TEST_F(EditControlDrawingTest, ArrowLookFollowsTheWidget)
{
    QPushButton button;
    QComboBox combo;
    QSpinBox spin;
    QWidget plain;
    TClassNameStandIn<QWidget> tabBar({"TTabBar"});
    auto* tabButton = new QToolButton(&tabBar);
    TClassNameStandIn<QWidget> menuBar({"TMenuBar"});
    struct TCase
    {
        const char* name;
        const QWidget* widget;
        EArrowImage expected;
    };
    const TCase cases[] = {
        {"button", &button, EArrowImage::Small},
        {"button on a tab bar", tabButton, EArrowImage::Long},
        {"combo box", &combo, EArrowImage::Big},
        {"spin box", &spin, EArrowImage::Small},
        {"menu bar", &menuBar, EArrowImage::Small},
        {"anything else", &plain, EArrowImage::Long},
        {"no widget", nullptr, EArrowImage::Long},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ArrowImageFor(c.widget), c.expected) << c.name;
}

TEST_F(EditControlDrawingTest, SpinButtonsHighlightTheActiveOne)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 80, 24);
    option.frame = true;
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.palette.setColor(QPalette::Active, QPalette::Highlight, Qt::blue);
    option.palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::green);
    const QRect up = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, nullptr);
    const QRect down = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, nullptr);
    ASSERT_FALSE(up.isEmpty());
    struct TCase
    {
        const char* name;
        QStyle::State state;
        QColor up;
    };
    const TCase cases[] = {
        {"hovered", QStyle::State_Enabled, Qt::green},
        {"pressed", QStyle::State_Enabled | QStyle::State_Sunken, Qt::blue},
        {"disabled", QStyle::State_None, Qt::transparent},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        option.state = c.state;
        option.activeSubControls = QStyle::SC_SpinBoxUp;
        QImage image(80, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawSpinBoxButton(style.get(), option, QStyle::SC_SpinBoxUp, &painter, nullptr);
        DrawSpinBoxButton(style.get(), option, QStyle::SC_SpinBoxDown, &painter, nullptr);
        painter.end();
        EXPECT_EQ(image.pixelColor(up.topLeft()), c.up);
        EXPECT_NE(image.pixelColor(down.bottomLeft()), QColor(Qt::green)) << "the other button stays";
    }
}

} // namespace
