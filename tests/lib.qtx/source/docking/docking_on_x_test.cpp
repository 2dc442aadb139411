// Docking on a real X server with a window manager (openbox, started here
// on the test's display): a floating panel frame is a top-level window the
// window manager takes over, it folds to its caption there, and a panel at
// an edge slides out over the dock space and back, activation moves between
// the windows and the window opacity reaches the server. Elsewhere
// (offscreen, no openbox) the tests skip themselves.

#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <memory>

namespace {

Display* DockingOnXDisplay()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool DockingOnXWaitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// An EWMH window manager announces itself on the root window.
bool DockingOnXWindowManagerRuns()
{
    Display* display = DockingOnXDisplay();
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
}

// The window manager took the window over: it sits in a frame window of the
// manager's instead of directly on the root window.
bool DockingOnXIsManaged(QWidget* widget)
{
    Display* display = DockingOnXDisplay();
    if (!display || !widget || !widget->isWindow())
        return false;
    XSync(display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, Window(widget->winId()), &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != 0 && parent != root;
}

// The window's size as the X server has it.
QSize DockingOnXServerSize(QWidget* widget)
{
    Display* display = DockingOnXDisplay();
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display, Window(widget->winId()), &attributes))
        return {};
    return QSize(attributes.width, attributes.height);
}

// The window opacity the server holds for the window (1 when it holds none),
// or -1 when it cannot be read. Asked of the window handle's id: for the
// input-transparent tool tip of the highlight the widget's own id names no
// window on the server.
double DockingOnXServerOpacity(QWidget* widget)
{
    Display* display = DockingOnXDisplay();
    const Atom opacity = display ? XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False) : None;
    if (opacity == None || widget->windowHandle() == nullptr)
        return -1;
    XSync(display, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, Window(widget->windowHandle()->winId()), opacity, 0, 1, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data);
    double result = -1;
    if (status == Success && type == None)
        result = 1.0;
    else if (status == Success && type == XA_CARDINAL && format == 32 && count == 1)
        result = double(*reinterpret_cast<unsigned long*>(data) & 0xffffffffUL) / double(0xffffffffUL);
    if (data)
        XFree(data);
    return result;
}

// Gives the application a fresh server time, as a user's click would: the
// window manager refuses an activation stamped older than its last focus
// change.
void DockingOnXFreshTime(QWidget* widget)
{
    Display* display = DockingOnXDisplay();
    if (!display || !widget->windowHandle())
        return;
    const Atom tick = XInternAtom(display, "_KZ_TEST_TICK", False);
    const unsigned long value = 1;
    XChangeProperty(display, Window(widget->windowHandle()->winId()), tick, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display, False);
    QTest::qWait(30);
}

// Asks the window manager to activate the window as a pager would, which it
// does not refuse.
void DockingOnXActivate(QWidget* widget)
{
    Display* display = DockingOnXDisplay();
    if (!display || !widget->windowHandle())
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(widget->windowHandle()->winId());
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

bool DockingOnXNear(double value, double target)
{
    return qAbs(value - target) < 0.01;
}

// A panel that knows when it floats, as the tool windows do.
class TDockingOnXPanel : public TSiteTestPanel
{
public:
    using TSiteTestPanel::TSiteTestPanel;

    int dockState() const override
    {
        if (TPanelFrame* frame = PanelFrameOf(const_cast<TDockingOnXPanel*>(this)))
            return frame->isWindow() ? 3 : 2;
        return parentWidget() ? 1 : 0;
    }
};

class DockingOnX : public ::testing::Test, public TDockSiteTestBase
{
public:
    static void SetUpTestSuite()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") || DockingOnXWindowManagerRuns())
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        windowManager = std::make_unique<QProcess>();
        windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager->start(openbox, {QStringLiteral("--sm-disable")});
        if (!windowManager->waitForStarted(5000) || !DockingOnXWaitFor(&DockingOnXWindowManagerRuns, 10000)) {
            TearDownTestSuite();
            return;
        }
        // The manager announces itself a moment before it takes windows.
        QThread::msleep(300);
    }
    static void TearDownTestSuite()
    {
        if (!windowManager)
            return;
        windowManager->terminate();
        if (!windowManager->waitForFinished(3000))
            windowManager->kill();
        windowManager.reset();
    }

protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server";
        if (!DockingOnXWindowManagerRuns())
            GTEST_SKIP() << "needs a window manager (openbox)";
        // A window mapped while the manager was still starting is shown again.
        if (!DockingOnXWaitFor([this] { return DockingOnXIsManaged(window.get()); }, 1000)) {
            window->hide();
            window->show();
        }
        ASSERT_TRUE(DockingOnXWaitFor([this] { return DockingOnXIsManaged(window.get()); }));
    }

    // A panel docked into the site's dock space.
    TSiteTestPanel* dockedPanel(const QByteArray& key)
    {
        TSiteTestPanel* result = panel(key);
        TDockSpace* space = site->dockSpace();
        space->dock(result, TDockLocation(space, kDockIntoGroup, -1));
        settle();
        return result;
    }

    // Two panels that know when they float, docked into one group so that
    // the group stays while the first floats.
    TSiteTestPanel* floatablePanelBeside(const QByteArray& key, const QByteArray& neighbourKey)
    {
        TSiteTestPanel* result = nullptr;
        for (const QByteArray& each : {key, neighbourKey}) {
            auto* made = new TDockingOnXPanel(each);
            this->made.append(made);
            hooks.panels.insert(each, made);
            TDockSpace* space = site->dockSpace();
            ATabGroup* group = result ? result->hostGroup() : nullptr;
            space->dock(made, group ? TDockLocation(group, TDockPlace(QByteArray(), -1))
                                    : TDockLocation(space, kDockIntoGroup, -1));
            settle();
            if (!result)
                result = made;
        }
        return result;
    }

    // A manager for the site's window, with the site's dock space registered.
    std::unique_ptr<TWindowManager> makeManager()
    {
        auto manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(window.get(), site);
        manager->RegisterDockSpace(site->dockSpace());
        return manager;
    }

    static bool becomesActive(QWidget* widget, int milliseconds = 5000)
    {
        return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; }, milliseconds);
    }

    // The test's own activation, not the one under test.
    static bool activate(QWidget* widget)
    {
        DockingOnXActivate(widget);
        return becomesActive(widget);
    }

    static inline std::unique_ptr<QProcess> windowManager;
};

TEST_F(DockingOnX, FloatingFrameIsATopLevelWindowTheManagerTakesAndItFolds)
{
    TSiteTestPanel* markers = panel("Markers");
    std::unique_ptr<TPanelFrame> frame(TPanelFrameFactory().create(site, markers));
    frame->resize(300, 200);
    frame->setFloating(true);
    frame->show();
    EXPECT_TRUE(frame->isWindow());
    EXPECT_NE(frame->winId(), window->winId());
    ASSERT_TRUE(DockingOnXWaitFor([&] { return DockingOnXIsManaged(frame.get()); }))
        << "the window manager did not take the floating frame";
    ASSERT_TRUE(DockingOnXWaitFor([&] { return DockingOnXServerSize(frame.get()) == QSize(300, 200); }));

    frame->_Fold();
    EXPECT_TRUE(frame->isFolded());
    const QSize folded = frame->size();
    EXPECT_LT(folded.height(), 200);
    EXPECT_TRUE(DockingOnXWaitFor([&] { return DockingOnXServerSize(frame.get()) == folded; }))
        << "the server still has the unfolded size";
    frame->_Fold();
    EXPECT_FALSE(frame->isFolded());
    EXPECT_EQ(frame->size(), QSize(300, 200));
    // The manager may answer the unfold with a configure of its own first.
    EXPECT_TRUE(DockingOnXWaitFor([&] { return DockingOnXServerSize(frame.get()) == frame->size(); }, 10000))
        << "the server still has the folded size";
    EXPECT_TRUE(DockingOnXIsManaged(frame.get()));
}

TEST_F(DockingOnX, PanelAtAnEdgeSlidesOutOverTheSpaceAndBack)
{
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, -1, 0, false);
    TPanelFrame* frame = frameOf(markers);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isHidden());

    ASSERT_EQ(site->slidePanel("Markers", true, false), markers);
    ASSERT_TRUE(DockingOnXWaitFor([&] { return frame->isVisible(); }));
    // Out at the left edge of the dock space, inside the main window.
    const QRect space(site->dockSpace()->mapToGlobal(QPoint(0, 0)), site->dockSpace()->size());
    const QRect shown(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    EXPECT_EQ(shown.left(), space.left());
    EXPECT_TRUE(space.intersects(shown));
    EXPECT_EQ(frame->window(), window.get());

    site->slidePanel("Markers", false, false);
    EXPECT_TRUE(DockingOnXWaitFor([&] { return frame->isHidden(); }));
    EXPECT_EQ(site->autoHiddenPanel("Markers"), markers);
}

TEST_F(DockingOnX, WindowManagerFloatsAPanelIntoAManagedFrameAndDocksItBack)
{
    TWindowManager manager;
    manager.SetMainWindow(window.get(), site);
    manager.RegisterDockSpace(site->dockSpace());
    // Two panels in one group: the group stays while one floats.
    TSiteTestPanel* markers = dockedPanel("Markers");
    ATabGroup* home = markers->hostGroup();
    ASSERT_NE(home, nullptr);
    TSiteTestPanel* meter = panel("Meter");
    site->dockSpace()->dock(meter, TDockLocation(home, TDockPlace(QByteArray(), -1)));
    ASSERT_EQ(meter->hostGroup(), home);

    TPanelFrame* frame = manager.FloatPanel(window.get(), markers, window->mapToGlobal(QPoint(80, 60)), false);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(markers->hostGroup(), nullptr);
    EXPECT_TRUE(DockingOnXWaitFor([&] { return DockingOnXIsManaged(frame); }))
        << "the window manager did not take the floating frame";

    EXPECT_TRUE(manager.DockBack(markers, true));
    EXPECT_TRUE(manager.DockBack(markers, false));
    settle();
    EXPECT_EQ(markers->hostGroup(), home);
    EXPECT_EQ(site->dockSpace()->findPanel("Markers"), markers);
    manager.UnregisterDockSpace(site->dockSpace());
}

TEST_F(DockingOnX, FloatingFrameFadesInTakesActivationAndDockingBackActivatesTheMainWindow)
{
    std::unique_ptr<TWindowManager> manager = makeManager();
    TSiteTestPanel* markers = floatablePanelBeside("Markers", "Meter");
    ATabGroup* home = markers->hostGroup();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(activate(window.get()));
    int dockState = -1;
    EXPECT_EQ(manager->ToolPanelState("Markers", &dockState), 2);
    EXPECT_EQ(dockState, 1);

    DockingOnXFreshTime(window.get());
    QElapsedTimer clock;
    clock.start();
    TPanelFrame* frame = manager->FloatPanel(window.get(), markers, QPoint(), true);
    ASSERT_NE(frame, nullptr);
    QPointer<TPanelFrame> guardedFrame(frame);
    EXPECT_LT(frame->windowOpacity(), 1.0) << "the frame starts faded out";
    ASSERT_TRUE(DockingOnXWaitFor([&] { return DockingOnXIsManaged(frame); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->windowOpacity() == 1.0; }, 3000))
        << "the fade in stopped at " << frame->windowOpacity();
    EXPECT_GE(clock.elapsed(), 500) << "the frame did not fade in";
    EXPECT_TRUE(QTest::qWaitFor([&] { return DockingOnXNear(DockingOnXServerOpacity(frame), 1.0); }, 1000))
        << "the server holds " << DockingOnXServerOpacity(frame);

    ASSERT_TRUE(becomesActive(frame)) << "the floated frame is not the active window";
    EXPECT_EQ(manager->ToolPanelState("Markers", &dockState), 3);
    EXPECT_EQ(dockState, 3);
    // Floating but no longer the active window, and the focus elsewhere.
    ASSERT_TRUE(activate(window.get()));
    if (QWidget* focus = QApplication::focusWidget()) {
        ASSERT_FALSE(frame->isAncestorOf(focus));
    }
    EXPECT_EQ(manager->ToolPanelState("Markers", &dockState), 2);
    EXPECT_EQ(dockState, 3);

    // Docked back from the active floating frame: the main window is active.
    ASSERT_TRUE(activate(frame));
    DockingOnXFreshTime(window.get());
    ASSERT_TRUE(manager->DockBack(markers, false));
    EXPECT_TRUE(guardedFrame.isNull());
    EXPECT_EQ(markers->hostGroup(), home);
    EXPECT_TRUE(becomesActive(window.get())) << "the active window is " << QApplication::activeWindow();
    manager->ToolPanelState("Markers", &dockState);
    EXPECT_EQ(dockState, 1);
    manager->UnregisterDockSpace(site->dockSpace());
}

TEST_F(DockingOnX, InactiveFloatingFrameWithAutoTransparencyIsTranslucent)
{
    PanelFrameHooks().toolWindowTransparency = [] { return 40; };
    std::unique_ptr<TWindowManager> manager = makeManager();
    TSiteTestPanel* markers = dockedPanel("Markers");
    DockingOnXFreshTime(window.get());
    TPanelFrame* frame = manager->FloatPanel(window.get(), markers, window->mapToGlobal(QPoint(60, 60)), false);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(DockingOnXWaitFor([&] { return DockingOnXIsManaged(frame); }));
    ASSERT_TRUE(becomesActive(frame));
    EXPECT_EQ(frame->windowOpacity(), 1.0);

    // The pointer away from the frame: switching the option on lowers the
    // opacity at once, and the server has it.
    const QRect screen = frame->screen()->geometry();
    const QPoint away = frame->frameGeometry().center().x() < screen.center().x() ? screen.bottomRight() - QPoint(5, 5)
                                                                                   : screen.topLeft() + QPoint(5, 5);
    QCursor::setPos(frame->screen(), away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->frameGeometry().contains(QCursor::pos()); }, 1000));
    ASSERT_TRUE(activate(window.get()));
    frame->toggleAutoTransparency();
    EXPECT_TRUE(frame->autoTransparency());
    EXPECT_TRUE(DockingOnXNear(frame->windowOpacity(), 0.6)) << frame->windowOpacity();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DockingOnXNear(DockingOnXServerOpacity(frame), 0.6); }, 1000))
        << "the server holds " << DockingOnXServerOpacity(frame);

    // The pointer over the frame brings it back to full opacity, and leaving
    // fades it out again.
    QCursor::setPos(frame->screen(), frame->frameGeometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->windowOpacity() == 1.0; }, 3000))
        << "entering left the opacity at " << frame->windowOpacity();
    QCursor::setPos(frame->screen(), away);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DockingOnXNear(frame->windowOpacity(), 0.6); }, 3000))
        << "leaving left the opacity at " << frame->windowOpacity();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DockingOnXNear(DockingOnXServerOpacity(frame), 0.6); }, 1000));

    // Switched off, the frame is opaque again.
    frame->toggleAutoTransparency();
    EXPECT_EQ(frame->windowOpacity(), 1.0);
    manager->UnregisterDockSpace(site->dockSpace());
}

TEST_F(DockingOnX, HighlightShowsTranslucentThenHidesAfterASecond)
{
    std::unique_ptr<TWindowManager> manager = makeManager();
    const QRect rect(window->mapToGlobal(QPoint(40, 40)), QSize(120, 60));
    QElapsedTimer clock;
    clock.start();
    manager->HiliteRect(rect);
    QWidget* hilite = manager->hiliteWidget();
    ASSERT_NE(hilite, nullptr);
    EXPECT_TRUE(hilite->isVisible());
    EXPECT_TRUE(hilite->isWindow());
    EXPECT_TRUE(DockingOnXNear(hilite->windowOpacity(), 0.3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return DockingOnXNear(DockingOnXServerOpacity(hilite), 0.3); }, 1000))
        << "the server holds " << DockingOnXServerOpacity(hilite);

    // It blinks, then stays hidden once the second is over.
    bool hiddenOnce = false;
    bool shownAgain = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!hilite->isVisible())
                hiddenOnce = true;
            else if (hiddenOnce)
                shownAgain = true;
            return clock.elapsed() > 1000 && !hilite->isVisible();
        },
        3000));
    EXPECT_TRUE(hiddenOnce && shownAgain) << "the highlight did not blink";
    QTest::qWait(200);
    EXPECT_FALSE(hilite->isVisible()) << "the highlight came back after its second";
}

TEST_F(DockingOnX, ShownControlWindowIsTheActiveWindow)
{
    std::unique_ptr<TWindowManager> manager = makeManager();
    ASSERT_TRUE(activate(window.get()));

    DockingOnXFreshTime(window.get());
    TControlWindow* control = manager->ShowControlWindow(0);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(DockingOnXWaitFor([&] { return DockingOnXIsManaged(control); }))
        << "the window manager did not take the control window";
    EXPECT_TRUE(becomesActive(control)) << "the active window is " << QApplication::activeWindow();

    // Shown again while the main window is active, it comes back to the front.
    ASSERT_TRUE(activate(window.get()));
    DockingOnXFreshTime(window.get());
    EXPECT_EQ(manager->ShowControlWindow(0), control);
    EXPECT_TRUE(becomesActive(control)) << "the active window is " << QApplication::activeWindow();
    manager->UnregisterDockSpace(site->dockSpace());
}

} // namespace
