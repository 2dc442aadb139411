#include "lib.qtx/source/widgets/widget_fades.h"

#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QPropertyAnimation>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Window opacity is kept in steps of 1/255, cut rather than rounded.
constexpr double kOpacityStep = 1.5 / 255;

class WidgetMover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(300, 200);
        panel = new QWidget(&container);
        panel->resize(100, 50);
        panel->hide();
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
        mover.timeLine().setDuration(200);
    }

    QWidget container;
    QWidget* panel = nullptr;
    TWidgetMover mover;
    const QPoint hidden{0, -50};
    const QPoint shown{0, 0};
};

TEST_F(WidgetMover, SlideInEndsAtTheShownPositionAndSlideOutHides)
{
    QSignalSpy shownSpy(&mover, &TWidgetMover::signalEndProgressiveShow);
    QSignalSpy hiddenSpy(&mover, &TWidgetMover::signalEndProgressiveHide);
    mover.slide(panel, nullptr, hidden, shown, true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(mover.isShowing());
    ASSERT_TRUE(PumpUntil([&] { return shownSpy.count() == 1; }, 3s));
    EXPECT_EQ(panel->pos(), shown);

    // A second slide in and out starts from the right end each time.
    mover.slide(panel, nullptr, hidden, shown, false);
    EXPECT_TRUE(mover.isHiding());
    ASSERT_TRUE(PumpUntil([&] { return hiddenSpy.count() == 1; }, 3s));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->pos(), hidden);
    mover.slide(panel, nullptr, hidden, shown, true);
    ASSERT_TRUE(PumpUntil([&] { return shownSpy.count() == 2; }, 3s));
    EXPECT_EQ(panel->pos(), shown);
}

TEST_F(WidgetMover, HidingHalfWayReversesTheSameSlide)
{
    QSignalSpy shownSpy(&mover, &TWidgetMover::signalEndProgressiveShow);
    QSignalSpy hiddenSpy(&mover, &TWidgetMover::signalEndProgressiveHide);
    mover.timeLine().setDuration(600);
    mover.slide(panel, nullptr, hidden, shown, true);
    ASSERT_TRUE(PumpUntil([&] { return mover.timeLine().currentValue() > 0.3; }, 3s));
    const QPoint halfWay = panel->pos();
    mover.slide(panel, nullptr, hidden, shown, false);
    // It goes back from where it stood, not from the shown position.
    QCoreApplication::processEvents();
    EXPECT_LE(panel->pos().y(), halfWay.y());
    ASSERT_TRUE(PumpUntil([&] { return hiddenSpy.count() == 1; }, 3s));
    EXPECT_EQ(shownSpy.count(), 0);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(WidgetMover, PositionsRoundHalvesAwayFromZero)
{
    struct TCase
    {
        double value;
        QPoint expected;
    };
    const TCase cases[] = {{0.0, {0, 0}}, {0.5, {2, -2}}, {0.25, {1, -1}}, {1.0, {3, -3}}};
    mover.slide(panel, nullptr, QPoint(0, 0), QPoint(3, -3), true);
    mover.timeLine().stop();
    for (const TCase& c : cases) {
        QMetaObject::invokeMethod(&mover, "_Slide", Q_ARG(double, c.value));
        EXPECT_EQ(panel->pos(), c.expected) << c.value;
    }
    mover.finishShowing(); // not running: nothing
    EXPECT_EQ(panel->pos(), QPoint(3, -3));
}

TEST_F(WidgetMover, FinishShowingJumpsToTheShownPosition)
{
    mover.timeLine().setDuration(5000);
    mover.slide(panel, nullptr, hidden, shown, true);
    mover.finishShowing();
    EXPECT_FALSE(mover.isShowing());
    EXPECT_EQ(panel->pos(), shown);
}

TEST(FadeWidget, DriverOrDirectChangeByDurationValuesAndVisibility)
{
    struct TCase
    {
        const char* name;
        bool visible;
        float from;
        float to;
        int duration;
        bool driver;
        double opacity; // right after the call
    };
    const TCase cases[] = {
        {"fade in", false, 0.0f, 1.0f, 100, true, 0.0},
        {"fade out of a visible one", true, 1.0f, 0.2f, 100, true, 1.0},
        {"same values, visible: untouched", true, 0.4f, 0.4f, 100, false, 0.7},
        {"same values, hidden: set and shown", false, 0.4f, 0.4f, 100, false, 0.4},
        {"no duration: the end value", false, 0.0f, 0.6f, 0, false, 0.6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(50, 50);
        window.setWindowOpacity(0.7);
        if (c.visible)
            window.show();
        QPointer<TFadeDriver> driver = FadeWidget(&window, c.from, c.to, c.duration);
        EXPECT_EQ(!driver.isNull(), c.driver);
        EXPECT_TRUE(window.isVisible());
        EXPECT_NEAR(window.windowOpacity(), c.opacity, kOpacityStep);
        if (driver) {
            ASSERT_TRUE(PumpUntil([&] { return driver.isNull(); }, 3s));
            EXPECT_NEAR(window.windowOpacity(), c.to, kOpacityStep);
        }
    }
    EXPECT_EQ(FadeWidget(nullptr, 0, 1, 100), nullptr);
}

TEST(FadeWidget, QuicklyTakes200Milliseconds)
{
    QWidget window;
    QPointer<TFadeDriver> driver = FadeWidgetQuickly(&window, 0, 1);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->timeLine().duration(), 200);
    window.setWindowOpacity(0.3);
    window.hide();
    PumpUntil([&] { return driver.isNull(); }, 1s);
    EXPECT_EQ(FadeWidgetQuickly(&window, 0.5f, 0.5f), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 0.5, kOpacityStep);
}

TEST(FadeWidget, ChildrenFadeOnlyWhenBlendable)
{
    QWidget window;
    window.resize(100, 100);
    auto* plain = new QWidget(&window);
    auto* shadow = new TShadowWidget(&window, QColor(Qt::black), 0.0f);
    EXPECT_EQ(shadow->size(), window.size());
    plain->hide();
    shadow->hide();
    window.show();
    QPointer<TFadeDriver> plainDriver = FadeWidget(plain, 0, 1, 50);
    QPointer<TFadeDriver> shadowDriver = FadeWidget(shadow, 0, 0.5f, 50);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FLOAT_EQ(shadow->blend(), 0.0f);
    ASSERT_TRUE(PumpUntil([&] { return plainDriver.isNull() && shadowDriver.isNull(); }, 3s));
    EXPECT_DOUBLE_EQ(plain->windowOpacity(), 1.0);
    EXPECT_FLOAT_EQ(shadow->blend(), 0.5f);
    EXPECT_NEAR(shadow->color().alphaF(), 0.5, 0.01);
}

TEST(FadeDriver, HidingTheTargetEndsTheFadeAndAnOwnedTargetGoesWithIt)
{
    QWidget kept;
    QPointer<TFadeDriver> driver = FadeWidget(&kept, 0, 1, 5000);
    ASSERT_TRUE(driver);
    kept.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(driver);

    QPointer<QWidget> owned = new QWidget;
    owned->show();
    driver = FadeOutAndDelete(owned, 5000);
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->deleteTarget());
    owned->hide();
    EXPECT_TRUE(PumpUntil([&] { return driver.isNull() && owned.isNull(); }, 2s));
}

TEST(FadeDriver, StopHidesAndDeletesAnOwnedTarget)
{
    QPointer<QWidget> owned = new QWidget;
    owned->show();
    QPointer<TFadeDriver> driver = FadeOutAndDelete(owned, 5000);
    ASSERT_TRUE(driver);
    driver->stop();
    EXPECT_FALSE(owned->isVisible());
    EXPECT_TRUE(PumpUntil([&] { return driver.isNull() && owned.isNull(); }, 2s));

    QWidget kept;
    driver = FadeWidget(&kept, 0, 1, 5000);
    driver->stop();
    EXPECT_TRUE(PumpUntil([&] { return driver.isNull(); }, 2s));
    EXPECT_TRUE(kept.isVisible());
}

TEST(FadeDriver, DestroyedTargetEndsTheDriver)
{
    auto target = std::make_unique<QWidget>();
    QPointer<TFadeDriver> driver = FadeWidget(target.get(), 0, 1, 5000);
    target.reset();
    EXPECT_TRUE(PumpUntil([&] { return driver.isNull(); }, 2s));
}

TEST(FadeOutAndDelete, HiddenWidgetOrNoDurationIsDeletedWithoutAnimation)
{
    struct TCase
    {
        bool visible;
        int duration;
    };
    for (const TCase c : {TCase{false, 300}, TCase{true, 0}, TCase{true, -5}}) {
        QPointer<QWidget> widget = new QWidget;
        if (c.visible)
            widget->show();
        EXPECT_EQ(FadeOutAndDelete(widget, c.duration), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(widget);
    }
    EXPECT_EQ(FadeOutAndDelete(nullptr, 100), nullptr);
}

TEST(FadeOutAndDelete, FadesFromTheCurrentOpacityThenDeletes)
{
    QPointer<QWidget> widget = new QWidget;
    widget->setWindowOpacity(0.6);
    widget->show();
    QPointer<TFadeDriver> driver = FadeOutAndDelete(widget, 60);
    ASSERT_TRUE(driver);
    EXPECT_NEAR(widget->windowOpacity(), 0.6, kOpacityStep);
    EXPECT_TRUE(PumpUntil([&] { return widget.isNull() && driver.isNull(); }, 3s));
}

TEST(AnimateWindowOpacity, RunsToTheTargetUnlessAlreadyThere)
{
    QWidget window;
    window.setWindowOpacity(1.0);
    EXPECT_EQ(AnimateWindowOpacity(&window, 1.0f, 100), nullptr);
    EXPECT_EQ(AnimateWindowOpacity(nullptr, 1.0f, 100), nullptr);
    QPointer<QPropertyAnimation> animation = AnimateWindowOpacity(&window, 0.2f, 50);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->propertyName(), QByteArray("windowOpacity"));
    EXPECT_TRUE(PumpUntil([&] { return animation.isNull(); }, 3s));
    EXPECT_NEAR(window.windowOpacity(), 0.2, kOpacityStep);
}

TEST(PixmapWidget, OpacityGoesToTheWindowAndAnUnchangedValueDoesNothing)
{
    QPixmap pixmap(30, 20);
    pixmap.fill(Qt::red);
    TPixmapWidget window(nullptr, pixmap, 0.5f);
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.size(), QSize(30, 20));
    EXPECT_NEAR(window.windowOpacity(), 0.5, kOpacityStep);
    window.setWindowOpacity(1.0);
    window.setOpacity(0.5f); // the stored value: nothing
    EXPECT_NEAR(window.windowOpacity(), 1.0, kOpacityStep);
    window.setOpacity(0.3f);
    EXPECT_NEAR(window.windowOpacity(), 0.3, kOpacityStep);

    QWidget parent;
    TPixmapWidget child(&parent, pixmap, 0.5f);
    EXPECT_FALSE(child.isWindow());
    EXPECT_FALSE(child.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(child.testAttribute(Qt::WA_TransparentForMouseEvents));
    child.setOpacity(0.25f);
    EXPECT_FLOAT_EQ(child.opacity(), 0.25f);
}

TEST(PixmapWidget, ChildPaintsWithItsOpacity)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::white);
    QWidget parent;
    parent.resize(10, 10);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    parent.setPalette(palette);
    auto* child = new TPixmapWidget(&parent, pixmap, 0.5f);
    const QImage grabbed = parent.grab().toImage();
    const int gray = qGray(grabbed.pixel(5, 5));
    EXPECT_NEAR(gray, 128, 3);
    child->setOpacity(1.0f);
    EXPECT_EQ(qGray(parent.grab().toImage().pixel(5, 5)), 255);
}

TEST(AutoTimeLine, DeletesItselfWhenFinished)
{
    QPointer<TAutoTimeLine> timeLine = new TAutoTimeLine;
    EXPECT_EQ(timeLine->duration(), 600);
    timeLine->setDuration(30);
    timeLine->start();
    EXPECT_TRUE(PumpUntil([&] { return timeLine.isNull(); }, 2s));
}

} // namespace
