#include "lib.qtx/source/widgets/pixmap_button.h"
#include "lib.qtx/source/widgets/rubber_band.h"
#include "lib.qtx/source/widgets/small_buttons.h"

#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QToolButton>

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

QImage Render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(IconButton, SizeComesFromTheIconOrTenPixels)
{
    TIconButton bare;
    EXPECT_EQ(bare.sizeHint(), QSize(10, 10));
    EXPECT_EQ(bare.minimumSizeHint(), QSize(10, 10));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    TIconButton withIcon;
    withIcon.setIcon(QIcon(pixmap));
    EXPECT_EQ(withIcon.sizeHint(), QSize(16, 16));
    EXPECT_EQ(withIcon.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(IconButton, RightPressSignalsAndThenActsAsAPress)
{
    TActiveWindow window;
    auto* button = window.add(new TIconButton);
    ASSERT_TRUE(window.show());
    QSignalSpy right(button, &TIconButton::signalMouseRightButtonPressed);
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_EQ(right.count(), 1);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(4, 4));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(right.count(), 1);
}

TEST(ColoredBox, PaintsNothingWithoutAColourAndRepaintsOnlyOnChange)
{
    TActiveWindow window;
    auto* box = window.add(new TColoredBox(nullptr, QSize(20, 12)));
    ASSERT_TRUE(window.show());
    EXPECT_EQ(box->size(), QSize(20, 12));
    EXPECT_TRUE(box->property("_cm_ForceToolTip").toBool());
    box->SetBorderColor(Qt::blue);
    EXPECT_EQ(box->borderWidth(), 2);
    const QImage empty = Render(box);
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0) << x << "," << y;

    TPaintCounter counter(box);
    box->SetColor(Qt::green);
    box->SetColor(Qt::green);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(Render(box).pixelColor(10, 6), QColor(Qt::green));

    box->SetSeveralColors(true);
    // Beyond x 16 the rainbow pads with its end colour (1, 0.5, 0.5); at 8
    // it is halfway, (0.5, 1, 1).
    const QImage rainbow = Render(box);
    EXPECT_EQ(rainbow.pixelColor(18, 6).red(), 255);
    EXPECT_NEAR(rainbow.pixelColor(18, 6).green(), 128, 2);
    EXPECT_NEAR(rainbow.pixelColor(8, 6).red(), 128, 2);
    EXPECT_EQ(rainbow.pixelColor(8, 6).blue(), 255);
}

TEST(ToolButtonGroup, HintsMarkPositionsOnlyForTwoOrMoreButtons)
{
    for (int count : {1, 2, 3, 4}) {
        SCOPED_TRACE(count);
        QWidget host;
        auto* group = new TToolButtonGroup(&host);
        group->setGroupStyle(5);
        group->setSplit(true);
        group->AddButton(nullptr);
        std::vector<QToolButton*> buttons;
        for (int i = 0; i < count; ++i) {
            auto* button = new QToolButton(&host);
            button->setAutoRaise(true);
            group->AddButton(button);
            buttons.push_back(button);
        }
        host.resize(200, 30);
        group->setGeometry(QRect(0, 0, 200, 30));
        EXPECT_EQ(group->count(), count);
        for (int i = 0; i < count; ++i) {
            QToolButton* button = buttons[size_t(i)];
            EXPECT_FALSE(button->autoRaise());
            if (count < 2) {
                EXPECT_FALSE(button->property("_cm_Group").isValid());
                continue;
            }
            const int expected = i == 0 ? 2 : i == count - 1 ? 4 : 3;
            EXPECT_EQ(button->property("_cm_GroupPosition").toInt(), expected);
            EXPECT_EQ(button->property("_cm_GroupStyle").toInt(), 5);
            EXPECT_TRUE(button->property("_cm_GroupSplit").toBool());
            EXPECT_TRUE(button->property("_cm_Group").toBool());
        }
    }
}

TEST(PixmapButton, PictureFixesTheSize)
{
    TPixmapButton button;
    EXPECT_TRUE(button.hasMouseTracking());
    QPixmap picture(24, 18);
    picture.fill(Qt::blue);
    button.SetPixmap(picture);
    EXPECT_EQ(button.size(), QSize(24, 18));
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    EXPECT_EQ(button.paintOpacity(), 1.0f);
}

TEST(RubberBand, ShowRubberBandWidensByOnePixel)
{
    QWidget view;
    view.resize(200, 100);
    TRubberBand* band = ShowRubberBand(nullptr, &view, QRect(10, 10, 30, 20), 1, true);
    EXPECT_EQ(band->geometry(), QRect(10, 10, 31, 21));
    EXPECT_EQ(band->bandStyle(), 1);
    EXPECT_TRUE(band->ownerFlag());
    EXPECT_TRUE(band->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ShowRubberBand(band, &view, QRect(0, 0, 5, 5), 1, false), band);
}

TEST(RubberBandEx, GrabsMoveResizeAndStayInsideTheBounds)
{
    QWidget view;
    view.resize(200, 100);
    const TIntRect start{50, 20, 100, 60};
    struct TCase
    {
        const char* name;
        int grab;
        int constraints;
        QPoint begin;
        QPoint to;
        TIntRect expected;
    };
    const TCase cases[] = {
        {"corner past the opposite one stops 3 short", TRubberBandEx::GrabTopLeft, 0, {50, 20}, {150, 90},
         {97, 57, 100, 60}},
        {"right edge", TRubberBandEx::GrabRight, 0, {100, 40}, {130, 0}, {50, 20, 130, 60}},
        {"edge past the bounds is cut", TRubberBandEx::GrabBottom, 0, {70, 60}, {70, 300}, {50, 20, 100, 100}},
        {"move keeps the size inside", TRubberBandEx::GrabMove, 0, {60, 30}, {190, 95}, {150, 60, 200, 100}},
        {"new rectangle from the anchor", TRubberBandEx::GrabNew, 0, {30, 30}, {10, 80}, {10, 30, 30, 80}},
        {"full width", TRubberBandEx::GrabNew, TRubberBandEx::kFullWidth, {30, 30}, {40, 50}, {0, 30, 200, 50}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TRubberBandEx band(&view, 0, test.constraints, start, test.grab);
        band.BeginGrab(test.begin);
        band.DragTo(test.to, TRubberBandEx::kExtentNone);
        EXPECT_EQ(band.rectangle(), test.expected);
    }

    TRubberBandEx band(&view, 0, 0, start, TRubberBandEx::GrabRight);
    band.BeginGrab({100, 40});
    band.DragTo({120, 40}, TRubberBandEx::kExtentHeight);
    EXPECT_EQ(band.rectangle(), (TIntRect{50, -10, 120, 110}));
}

TEST(RubberBand, DashesCrawlEveryTenthOfASecond)
{
    QWidget view;
    TRubberBand band(&view, 0);
    const int before = band.dashOffset();
    QTest::qWait(250);
    EXPECT_NE(band.dashOffset(), before);
    EXPECT_LT(band.dashOffset(), 6);
}

} // namespace
