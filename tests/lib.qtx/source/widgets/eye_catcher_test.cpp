#include "lib.qtx/source/widgets/eye_catcher.h"

#include "lib.qtx/source/widgets/fade_in_menu_button.h"
#include "lib.qtx/source/widgets/widget_animation.h"
#include "lib.qtx/source/widgets/widget_utilities.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>

#include <cmath>
#include <cstdint>

namespace {

using namespace std::chrono_literals;

class EyeCatcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        target = new QWidget(&window);
        target->setGeometry(20, 30, 100, 40);
        target->setContentsMargins(2, 3, 0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QWidget* target = nullptr;
};

TEST_F(EyeCatcher, FollowAnimationsLastHalfTheFlashBetween300MsAndTheWholeFlash)
{
    struct TCase
    {
        int duration;
        int follow;
    };
    for (const TCase c : {TCase{400, 300}, TCase{1500, 750}, TCase{200, 200}, TCase{1000, 500}}) {
        TEyeCatcher catcher(target, false, c.duration);
        EXPECT_EQ(catcher.followDuration(), c.follow) << c.duration;
    }
}

TEST_F(EyeCatcher, OverlayCoversTheContentsAndFadesOutThenEverythingGoes)
{
    QPointer<TEyeCatcher> catcher = FlashWidget(target, true, 150);
    ASSERT_TRUE(catcher);
    const QRect expected = MapRectToGlobal(target, target->contentsRect());
    EXPECT_EQ(catcher->startRect(), expected);
    QPointer<QWidget> overlay = catcher->overlay();
    QPointer<QFrame> frame = catcher->frame();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(frame);
    EXPECT_EQ(overlay->geometry(), expected);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NEAR(overlay->windowOpacity(), 0.2, 0.01);
    EXPECT_EQ(frame->geometry(), expected.adjusted(-3, -3, 3, 3));
    EXPECT_EQ(frame->lineWidth(), 3);

    // The overlay fades to nothing along the curve.
    catcher->_Flash(0.5);
    EXPECT_NEAR(overlay->windowOpacity(), 0.1, 0.01);
    EXPECT_TRUE(PumpUntil([&] { return catcher.isNull(); }, 3s));
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(frame);
}

TEST_F(EyeCatcher, MovesOfTheTargetRetargetTheOneRunningAnimation)
{
    QPointer<TEyeCatcher> catcher = FlashWidget(target, false, 1500);
    EXPECT_EQ(catcher->positionAnimation(), nullptr);
    target->move(40, 30);
    QPointer<QPropertyAnimation> first = catcher->positionAnimation();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->duration(), 750);
    EXPECT_EQ(first->startValue().toPoint(), catcher->startRect().topLeft());
    target->move(60, 50);
    EXPECT_EQ(catcher->positionAnimation(), first.data());
    EXPECT_EQ(first->endValue().toPoint(), target->mapToGlobal(QPoint(0, 0)));

    target->resize(120, 60);
    QPointer<QPropertyAnimation> sizing = catcher->sizeAnimation();
    ASSERT_TRUE(sizing);
    target->resize(130, 70);
    EXPECT_EQ(catcher->sizeAnimation(), sizing.data());
    EXPECT_EQ(sizing->endValue().toSize(), QSize(130, 70));
    delete catcher.data();
    EXPECT_FALSE(first);
}

TEST_F(EyeCatcher, HiddenTargetGetsNoFollowAnimations)
{
    QPointer<TEyeCatcher> catcher = FlashWidget(target, false, 500);
    const QRect start = catcher->overlay()->geometry();
    target->hide();
    target->move(80, 80);
    target->resize(10, 10);
    EXPECT_EQ(catcher->positionAnimation(), nullptr);
    EXPECT_EQ(catcher->sizeAnimation(), nullptr);
    EXPECT_EQ(catcher->overlay()->geometry(), start);
    delete catcher.data();
}

TEST_F(EyeCatcher, FrameFollowsTheOverlay)
{
    QPointer<TEyeCatcher> catcher = FlashWidget(target, true, 500);
    catcher->overlay()->setGeometry(QRect(5, 6, 70, 20));
    EXPECT_EQ(catcher->frame()->geometry(), catcher->overlay()->frameGeometry().adjusted(-3, -3, 3, 3));
    delete catcher.data();
    EXPECT_EQ(FlashWidget(nullptr, true, 500), nullptr);
}

// ---- cross-fade

QImage Filled(QSize size, QImage::Format format, QColor color)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// The colour the animation draws at its own size.
QColor Drawn(TWidgetAnimation& animation, QSize size, float progress)
{
    QImage canvas = Filled(size, QImage::Format_ARGB32, Qt::red);
    QPainter painter(&canvas);
    animation.drawBlend(&painter, QRect(QPoint(), size), progress);
    painter.end();
    return canvas.pixelColor(size.width() / 2, size.height() / 2);
}

TEST(WidgetAnimation, BlendsEqualThirtyTwoBitImagesAndOtherwiseDrawsTheTarget)
{
    struct TCase
    {
        const char* name;
        QSize fromSize;
        QImage::Format fromFormat;
        float progress;
        int expectedGray;
    };
    const QSize size(8, 6);
    const TCase cases[] = {
        {"half way", size, QImage::Format_ARGB32, 0.5f, 127},
        {"a quarter", size, QImage::Format_ARGB32, 0.25f, 63},
        {"start", size, QImage::Format_ARGB32, 0.0f, 0},
        {"end", size, QImage::Format_ARGB32, 1.0f, 255},
        {"other size", QSize(4, 6), QImage::Format_ARGB32, 0.5f, 255},
        {"smaller rows", QSize(8, 2), QImage::Format_ARGB32, 0.5f, 255},
        {"eight bits", size, QImage::Format_Grayscale8, 0.5f, 255},
        {"other 32-bit format", size, QImage::Format_RGB32, 0.5f, 255},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWidgetAnimation animation;
        animation.setFromImage(Filled(c.fromSize, c.fromFormat, Qt::black));
        animation.setToImage(Filled(size, QImage::Format_ARGB32, Qt::white));
        const QColor drawn = Drawn(animation, size, c.progress);
        EXPECT_EQ(drawn.red(), c.expectedGray);
        EXPECT_EQ(drawn.green(), c.expectedGray);
        EXPECT_EQ(drawn.alpha(), 255);
    }
}

TEST(WidgetAnimation, EveryChannelIsMixedOnItsOwn)
{
    struct TCase
    {
        float progress;
        QRgb expected;
    };
    // From (10, 200, 30, 255) to (250, 20, 130, 100), as red, green, blue, alpha.
    const TCase cases[] = {
        {0.5f, qRgba(130, 110, 80, 177)},
        {0.25f, qRgba(70, 155, 55, 216)},
        {0.75f, qRgba(190, 65, 105, 138)},
    };
    for (const TCase& c : cases) {
        TWidgetAnimation animation;
        animation.setFromImage(Filled(QSize(5, 3), QImage::Format_ARGB32, QColor(10, 200, 30, 255)));
        animation.setToImage(Filled(QSize(5, 3), QImage::Format_ARGB32, QColor(250, 20, 130, 100)));
        QImage canvas(5, 3, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        animation.drawBlend(&painter, canvas.rect(), c.progress);
        painter.end();
        for (const QPoint point : {QPoint(0, 0), QPoint(4, 2)})
            EXPECT_EQ(animation.frameImage().pixel(point), c.expected) << c.progress;
    }
}

TEST(WidgetAnimation, WideRowsMixEveryByteExactly)
{
    // Rows of 7 pixels: a vector part and a scalar rest.
    QImage from(7, 3, QImage::Format_ARGB32);
    QImage to(7, 3, QImage::Format_ARGB32);
    uint32_t seed = 12345;
    for (QImage* image : {&from, &to}) {
        for (int y = 0; y < image->height(); ++y) {
            uint8_t* bytes = image->scanLine(y);
            for (int i = 0; i < image->width() * 4; ++i) {
                seed = seed * 1103515245u + 12345u;
                bytes[i] = uint8_t(seed >> 16);
            }
        }
    }
    for (const float progress : {0.1f, 0.33f, 0.5f, 0.9f, 0.999f}) {
        TWidgetAnimation animation;
        animation.setFromImage(from);
        animation.setToImage(to);
        QImage canvas(7, 3, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        animation.drawBlend(&painter, canvas.rect(), progress);
        painter.end();
        const int weight = int(std::lround(progress * 256));
        const QImage frame = animation.frameImage();
        for (int y = 0; y < 3; ++y) {
            for (int i = 0; i < 7 * 4; ++i) {
                const int expected = (to.constScanLine(y)[i] * weight + from.constScanLine(y)[i] * (256 - weight)) >> 8;
                ASSERT_EQ(frame.constScanLine(y)[i], expected) << progress << " row " << y << " byte " << i;
            }
        }
    }
}

TEST(WidgetAnimation, DrawsNothingWithoutBothImages)
{
    TWidgetAnimation animation;
    animation.setToImage(Filled(QSize(4, 4), QImage::Format_ARGB32, Qt::white));
    EXPECT_EQ(Drawn(animation, QSize(4, 4), 0.5f), QColor(Qt::red));
}

TEST(WidgetAnimation, PaintBlendsWhileRunningAndEndsWithTheTarget)
{
    const QSize size(4, 4);
    TWidgetAnimation animation;
    animation.setFromImage(Filled(size, QImage::Format_ARGB32, Qt::black));
    animation.setToImage(Filled(size, QImage::Format_ARGB32, Qt::white));
    animation.setDuration(250);
    QImage canvas = Filled(size, QImage::Format_ARGB32, Qt::red);

    // A start time after now (the day rolled over) restarts the clock.
    animation.setStartTime(QTime(23, 59, 59, 999));
    {
        QPainter painter(&canvas);
        animation.paint(&painter, QRect(QPoint(), size));
    }
    EXPECT_TRUE(animation.isRunning());
    EXPECT_LE(animation.startTime(), QTime::currentTime());
    EXPECT_LT(canvas.pixelColor(1, 1).red(), 128);

    animation.setStartTime(QTime::currentTime().addMSecs(-1000));
    {
        QPainter painter(&canvas);
        animation.paint(&painter, QRect(QPoint(), size));
    }
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::white));
}

TEST(WidgetAnimation, HidingTheTargetClearsIt)
{
    QWidget widget;
    widget.show();
    TWidgetAnimation animation;
    animation.setTarget(&widget);
    EXPECT_EQ(animation.target(), &widget);
    widget.hide();
    EXPECT_EQ(animation.target(), nullptr);
}

// ---- fade-in button

TEST(FadeInMenuButton, FadesInAsItsOwnWindow)
{
    TFadeInMenuButton button;
    EXPECT_TRUE(button.isWindowMode());
    EXPECT_TRUE(button.isWindow());
    EXPECT_TRUE(button.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.timeLine().duration(), 400);
    EXPECT_TRUE(PumpUntil([&] { return button.timeLine().state() == QTimeLine::NotRunning; }, 3s));
    EXPECT_NEAR(button.fade(), 1.0, 0.01);
}

class FadeInMenuButtonHover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.timeLine().stop();
        button.move(100, 100);
        button.resize(20, 20);
        button.setData(7);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }

    void enter()
    {
        QCursor::setPos(button.mapToGlobal(QPoint(10, 10)));
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), button.mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(&button, &event);
    }

    TFadeInMenuButton button;
};

TEST_F(FadeInMenuButtonHover, OpaqueButtonSignalsAtOnce)
{
    QSignalSpy spy(&button, &TFadeInMenuButton::signalEntered);
    button.setFade(1.0f);
    enter();
    // The window system may report the pointer's arrival too.
    ASSERT_TRUE(PumpUntil([&] { return spy.count() >= 1; }, 1s));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
    EXPECT_EQ(spy.at(0).at(1).toRect(), MapRectToGlobal(&button, button.rect()));
}

TEST_F(FadeInMenuButtonHover, FaintButtonSignalsOnlyAfter300MsOnceOpaqueEnough)
{
    QSignalSpy spy(&button, &TFadeInMenuButton::signalEntered);
    button.setFade(0.5f);
    QElapsedTimer clock;
    clock.start();
    enter();
    PumpFor(100ms);
    EXPECT_EQ(spy.count(), 0);
    button.setFade(0.85f);
    ASSERT_TRUE(PumpUntil([&] { return spy.count() >= 1; }, 2s));
    EXPECT_GE(clock.elapsed(), 290);
}

TEST_F(FadeInMenuButtonHover, PointerThatLeftMeansNoSignal)
{
    QSignalSpy spy(&button, &TFadeInMenuButton::signalEntered);
    button.setFade(0.5f);
    enter();
    QCursor::setPos(button.mapToGlobal(QPoint(200, 200)));
    button.setFade(1.0f);
    PumpFor(800ms);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
