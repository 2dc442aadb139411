// Docking on a real X server with a window manager (openbox, started here
// on the test's display): a floating panel frame is a top-level window the
// window manager takes over, it folds to its caption there, and a panel at
// an edge slides out over the dock space and back. Elsewhere (offscreen,
// no openbox) the tests skip themselves.

#include "lib.qtx/source/docking/window_manager.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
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
    EXPECT_TRUE(DockingOnXWaitFor([&] { return DockingOnXServerSize(frame.get()) == QSize(300, 200); }));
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

} // namespace
