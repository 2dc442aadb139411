#include "lib.qtx/source/widgets/window_activation.h"

#include "lib.qtx/source/widgets/widget_utilities.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

#include <string>

namespace {

using namespace std::chrono_literals;

bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

TEST(BringWindowToFront, OpenModalDialogKeepsTheWindowBehind)
{
    QWidget window;
    window.resize(200, 100);
    ASSERT_TRUE(ShowActive(window));
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(ShowActive(modal));
    BringWindowToFront(&window, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &modal);
}

TEST(BringWindowToFront, MinimisedWindowIsRestoredAndActivated)
{
    QWidget window;
    window.resize(200, 100);
    window.showMinimized();
    QWidget other;
    ASSERT_TRUE(ShowActive(other));
    BringWindowToFront(&window, true);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    BringWindowToFront(nullptr, true);
}

TEST(WindowActivator, ActivatesItsTargetOneSecondAfterArming)
{
    QWidget target;
    target.resize(200, 100);
    QWidget other;
    target.show();
    ASSERT_TRUE(ShowActive(other));
    TWindowActivator activator(&target);
    activator.arm();
    PumpFor(600ms);
    EXPECT_NE(QApplication::activeWindow(), &target);
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &target; }, 1500ms));
    EXPECT_FALSE(activator.isArmed());
}

TEST(WindowActivator, HiddenTargetIsLeftAlone)
{
    QWidget target;
    target.show();
    TWindowActivator activator(&target);
    activator.arm();
    target.hide();
    EXPECT_TRUE(PumpUntil([&] { return !activator.isArmed(); }, 2s));
    EXPECT_FALSE(target.isVisible());
}

// Records whether the window was asked to show without taking the activation.
struct TShowWatcher : QObject
{
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            showsWithoutActivating.append(static_cast<QWidget*>(watched)->testAttribute(Qt::WA_ShowWithoutActivating));
        return false;
    }
    QList<bool> showsWithoutActivating;
};

TEST(AutoHideChildToolWindow, HidesWithTheMainWindowAndComesBackWithoutFocus)
{
    QWidget main;
    main.resize(300, 200);
    TScopedWidgetHooks hooks;
    hooks->mainWindow = [&main] { return &main; };
    QWidget tool(nullptr, Qt::Tool);
    tool.resize(100, 80);
    QWidget elsewhere;
    ASSERT_TRUE(ShowActive(main));
    tool.show();
    TShowWatcher watcher;
    tool.installEventFilter(&watcher);
    TAutoHideChildToolWindow autoHide(&tool);

    ASSERT_TRUE(ShowActive(elsewhere));
    EXPECT_TRUE(PumpUntil([&] { return !tool.isVisible(); }, 1s));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(PumpUntil([&] { return tool.isVisible(); }, 1s));
    // The offscreen platform activates whatever it shows: the request not
    // to activate is what can be seen here.
    EXPECT_EQ(watcher.showsWithoutActivating, QList<bool>{true});
    EXPECT_FALSE(tool.testAttribute(Qt::WA_ShowWithoutActivating)) << "only for that show";
}

TEST(ScopedActiveWindowRestore, GivesBackTheWindowAndItsFocus)
{
    TActiveWindow first;
    ASSERT_TRUE(first.show());
    auto* field = first.add(new QLineEdit);
    ASSERT_TRUE(first.focus(field));
    QWidget second;
    {
        const TScopedActiveWindowRestore restore(true);
        ASSERT_TRUE(ShowActive(second));
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(first.window.get()));
    EXPECT_TRUE(field->hasFocus());
}

TEST(ScopedApplicationHook, EndCallFollowsOnlyAnAcceptedStart)
{
    struct TCase
    {
        bool ask;
        bool answer;
        QList<bool> calls;
    };
    for (const TCase& c : {TCase{true, true, {true, false}}, TCase{true, false, {true}}, TCase{false, true, {}}}) {
        TScopedWidgetHooks hooks;
        QList<bool> calls;
        hooks->applicationEnterLeave = [&](bool entering) {
            calls.append(entering);
            return c.answer;
        };
        {
            const TScopedApplicationHook scope(c.ask);
            EXPECT_EQ(scope.wasRefused(), c.ask && !c.answer);
        }
        EXPECT_EQ(calls, c.calls) << c.ask << c.answer;
    }
}

TEST(ClosePopupsExcept, ClosesOtherPopupsOnly)
{
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activePopupWidget() == &menu; }, 1s));
    EXPECT_FALSE(ClosePopupsExcept(&menu));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(ClosePopupsExcept(nullptr));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(ClosePopupsExcept(nullptr));
}

TEST(RandomCascadeOffset, OffsetsStayBetweenTwentyAndEightyPixels)
{
    QWidget reference;
    const QRect screen = WidgetScreenAvailableGeometry(&reference);
    const QPoint centre = screen.center();
    for (int i = 0; i < 200; ++i) {
        const QPoint moved = RandomCascadeOffset(&reference, centre);
        const QPoint offset = moved - centre;
        EXPECT_GE(std::abs(offset.x()), 20);
        EXPECT_GE(std::abs(offset.y()), 20);
        EXPECT_LE(std::abs(offset.x()), 80);
        EXPECT_LE(std::abs(offset.y()), 80);
    }
    const QPoint farAway(screen.right() + 1000, screen.bottom() + 1000);
    EXPECT_EQ(RandomCascadeOffset(&reference, farAway), farAway);
}

TEST(RandomPluginWindowOrigin, SameSequenceInEveryRun)
{
    ExpectInFreshProcess([]() -> std::string {
        const QList<QPoint> expected{{160, 260}, {200, 200}, {120, 160}, {180, 280}, {220, 280}, {240, 200}};
        for (const QPoint& point : expected) {
            const QPoint origin = RandomPluginWindowOrigin();
            if (origin != point)
                return "got " + std::to_string(origin.x()) + "," + std::to_string(origin.y());
        }
        return {};
    });
}

TEST(CascadeOverlappingWindow, OnlyAWindowOnAnotherOnesPlaceMoves)
{
    QWidget first;
    first.move(200, 150);
    QWidget second;
    second.move(200, 150);
    CascadeOverlappingWindow(&second, {&first});
    const QPoint offset = second.frameGeometry().topLeft() - first.frameGeometry().topLeft();
    EXPECT_GE(std::abs(offset.x()), 20);
    EXPECT_GE(std::abs(offset.y()), 20);

    QWidget elsewhere;
    elsewhere.move(20, 20);
    CascadeOverlappingWindow(&elsewhere, {&first});
    EXPECT_EQ(elsewhere.pos(), QPoint(20, 20));
    CascadeOverlappingWindow(&elsewhere, {});
    EXPECT_EQ(elsewhere.pos(), QPoint(20, 20));
}

TEST(KeepWindowTitleReachable, PullsBackMostlyHiddenWindowsAndLowersHighOnes)
{
    QWidget probe;
    const QRect screen = WidgetScreenAvailableGeometry(&probe);
    struct TCase
    {
        const char* name;
        QPoint position;
        QPoint result;
    };
    const QSize size(200, 100);
    const TCase cases[] = {
        {"a quarter on screen is pulled fully in", screen.bottomRight() - QPoint(99, 49),
         screen.bottomRight() - QPoint(199, 99)},
        {"ten pixels above the top moves down by ten", screen.topLeft() + QPoint(30, -10), screen.topLeft() + QPoint(30, 0)},
        {"fully inside stays", screen.topLeft() + QPoint(30, 40), screen.topLeft() + QPoint(30, 40)},
    };
    for (const TCase& c : cases) {
        QWidget window;
        window.resize(size);
        window.move(c.position);
        KeepWindowTitleReachable(&window);
        EXPECT_EQ(window.frameGeometry().topLeft(), c.result) << c.name;
    }
}

TEST(MoveWidgetNearPoint, HiddenWidgetUsesTheFallbackSizeAndStaysOnScreen)
{
    QWidget probe;
    const QRect screen = WidgetScreenAvailableGeometry(&probe);
    QWidget popup;
    popup.resize(10, 10);
    MoveWidgetNearPoint(&popup, screen.bottomRight() - QPoint(5, 5), QPoint(2, 2), QSize(120, 60));
    EXPECT_EQ(popup.pos(), screen.bottomRight() - QPoint(119, 59));
    MoveWidgetNearPoint(&popup, screen.topLeft() + QPoint(10, 10), QPoint(2, 2), QSize(120, 60));
    EXPECT_EQ(popup.pos(), screen.topLeft() + QPoint(12, 12));
}

} // namespace
