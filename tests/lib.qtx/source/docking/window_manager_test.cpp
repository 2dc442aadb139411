#include "lib.qtx/source/docking/window_manager.h"

#include "lib.qtx/source/docking/panel_frame_title_bar.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"
#include "tests/support/setting_groups.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>

#include <memory>
#include <optional>

namespace {

// A panel that may want a title menu (by its dock flag) and keeps its
// commands-hidden state.
class TWindowManagerTestPanel : public TSiteTestPanel
{
public:
    using TSiteTestPanel::TSiteTestPanel;

    bool wantsTitleMenu() const override { return dockFlags() & kDockTitleMenu; }
    bool commandsHidden() const override { return hidden; }
    void setCommandsHidden(bool on) override { hidden = on; }

    bool hidden = false;
};

// The docking controller's stand-in: it records what the manager gives it
// and emits whatever location the test chooses.
class TWindowManagerTestDocker : public ADocker
{
public:
    TWindowManagerTestDocker(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode,
                             EPickMode pick, const TFakePanelData* data)
        : ADocker(parent, source, dockable, mode, pick)
    {
        if (data)
            fakeData = *data;
    }

    void Start(const QList<TDockSpace*>& covered) override { spaces = covered; }
    void Finish() override { ++finished; }

    // As the real controller does: the source first goes back as it was.
    void choose(const TDockLocation& location)
    {
        if (location.target == nullptr)
            restoreSource();
        emit signalWantTerminate(location);
    }

    QList<TDockSpace*> spaces;
    std::optional<TFakePanelData> fakeData;
    int finished = 0;
};

QStringList WindowManagerMenuEntries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        QString text = action->text().remove(QLatin1Char('&'));
        if (action->isSeparator())
            entries.append(QStringLiteral("-"));
        else if (action->menu())
            entries.append(QStringLiteral(">") + text);
        else
            entries.append(text);
    }
    return entries;
}

// The main window's site with two groups side by side: [a] and [b, c];
// the window manager over it with the stand-in controller.
class WindowManagerTest : public ::testing::Test, public TDockSiteTestBase
{
protected:
    WindowManagerTest()
    {
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerSettings() = TWindowManagerSettings();
        WindowManagerSettings().animateSlideOutWindows = false;
        WindowManagerHooks().createDocker = [this](QObject* parent, TDockSpace* source, ADockable* dockable,
                                                   EDockingMode mode, EPickMode pick, const TFakePanelData* data) {
            auto* made = new TWindowManagerTestDocker(parent, source, dockable, mode, pick, data);
            docker = made;
            ++dockersMade;
            return made;
        };
        manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(window.get(), site);
        // The site came before the manager; at start-up the manager comes first.
        manager->RegisterDockSpace(site->dockSpace());
        manager->CreateCommands();

        space = site->dockSpace();
        a = wmPanel("a");
        b = wmPanel("b");
        c = wmPanel("c");
        space->dock(a, TDockLocation(space, kDockIntoGroup, -1));
        g1 = a->hostGroup();
        space->dock(b, TDockLocation(g1, kDockRight, -1));
        g2 = b->hostGroup();
        space->dock(c, TDockLocation(g2, TDockPlace(QByteArray(), kPlaceEnd)));
        settle();
    }

    ~WindowManagerTest() override
    {
        manager.reset();
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerSettings() = TWindowManagerSettings();
    }

    TWindowManagerTestPanel* wmPanel(const QByteArray& key, int flags = kDockFitsWide | kDockFitsTall)
    {
        auto* result = new TWindowManagerTestPanel(key);
        result->setDockFlags(flags);
        made.append(result);
        hooks.panels.insert(key, result);
        return result;
    }

    // The menu prepared as it is about to show.
    std::unique_ptr<TMenu> preparedMenu(int kind, QWidget* target)
    {
        std::unique_ptr<TMenu> menu(manager->CreateDockMenu(nullptr, kind, target));
        emit menu->aboutToShow();
        return menu;
    }

    bool visible(int id) const { return manager->command(id)->isVisible(); }

    // Delivers the queued choice of the controller.
    void choose(const TDockLocation& location)
    {
        ASSERT_FALSE(docker.isNull());
        docker->choose(location);
        settle();
    }

    std::unique_ptr<TWindowManager> manager;
    QPointer<TWindowManagerTestDocker> docker;
    int dockersMade = 0;
    TDockSpace* space = nullptr;
    TWindowManagerTestPanel* a = nullptr;
    TWindowManagerTestPanel* b = nullptr;
    TWindowManagerTestPanel* c = nullptr;
    ATabGroup* g1 = nullptr;
    ATabGroup* g2 = nullptr;
};

TEST_F(WindowManagerTest, DockMenusShowTheCommandsOfTheirKind)
{
    const QString control = QStringLiteral(">Dock to Control Window");
    const struct
    {
        int kind;
        bool controlWindows;
        const char* objectName;
        QStringList entries;
    } cases[] = {
        {TWindowManager::kMenuPanel, false, "Panel",
         {"Maximize", "Restore Size", "Float Alone", "Dock Elsewhere", "-", "Hide Commands", "-", "Hide"}},
        {TWindowManager::kMenuPanel, true, "Panel",
         {"Maximize", "Restore Size", "Float Alone", "Dock Elsewhere", control, "-", "Hide Commands", "-", "Hide"}},
        {TWindowManager::kMenuTabGroup, false, "TabGroup",
         {"Maximize", "Restore Size", "Dock Tab Group Elsewhere", "Dock Elsewhere",
          ">Dock Tab Group to Control Window", "Hide All", "Hide"}},
        {TWindowManager::kMenuTabGroupBar, false, "TabGroup",
         {"Maximize", "Restore Size", "Dock Tab Group Elsewhere", "Dock Elsewhere",
          ">Dock Tab Group to Control Window", "Hide All", "Hide"}},
        {TWindowManager::kMenuFloatingPanel, false, "FloatingPanel",
         {"Dock to Last Place Again", "Dock Tab Group Elsewhere", "-", "Auto Transparency", "Auto Caption Bar",
          "Hide Commands", "-", "Hide"}},
        {TWindowManager::kMenuFloatingPanel, true, "FloatingPanel",
         {"Dock to Last Place Again", "Dock Tab Group Elsewhere", control, "-", "Auto Transparency",
          "Auto Caption Bar", "Hide Commands", "-", "Hide"}},
        {TWindowManager::kMenuSlideOutPanel, false, "getSlideOutPanel",
         {"Float Alone", "Dock Tab Group Elsewhere", "-", "Hide Commands", "-", "Hide"}},
        {TWindowManager::kMenuSlideOutPanel, true, "getSlideOutPanel",
         {"Float Alone", "Dock Tab Group Elsewhere", control, "-", "Hide Commands", "-", "Hide"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1, control windows %2").arg(test.kind).arg(test.controlWindows).toStdString());
        const bool controlWindows = test.controlWindows;
        WindowManagerHooks().controlWindowsEnabled = [controlWindows] { return controlWindows; };
        std::unique_ptr<TMenu> menu(manager->CreateDockMenu(window.get(), test.kind, b));
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(test.objectName));
        EXPECT_EQ(WindowManagerMenuEntries(menu.get()), test.entries);
        for (QAction* entry : menu->actions()) {
            if (entry->menu()) {
                EXPECT_EQ(WindowManagerMenuEntries(entry->menu()),
                          QStringList({"Control Window #1", "Control Window #2", "Control Window #3",
                                       "Control Window #4"}));
            }
        }
    }
}

TEST_F(WindowManagerTest, ATabGroupMenuOffersGroupCommandsOnlyForSeveralTabs)
{
    a->setDockFlags(a->dockFlags() | kDockTitleMenu);
    b->setDockFlags(b->dockFlags() | kDockTitleMenu);
    const struct
    {
        const char* name;
        ATabGroup* group;
        bool single;
    } cases[] = {{"one tab", g1, true}, {"two tabs", g2, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto menu = preparedMenu(TWindowManager::kMenuTabGroup, test.group->areaWidget());
        EXPECT_EQ(manager->hotWidget(), test.group->areaWidget());
        EXPECT_EQ(visible(TWindowManager::kCmdDockElsewhere), test.single);
        EXPECT_EQ(visible(TWindowManager::kCmdHide), test.single);
        EXPECT_EQ(visible(TWindowManager::kCmdHideCommands), test.single);
        EXPECT_EQ(visible(TWindowManager::kCmdDockGroupElsewhere), !test.single);
        EXPECT_EQ(visible(TWindowManager::kCmdHideAll), !test.single);
    }
}

TEST_F(WindowManagerTest, MaximizeTurnsIntoRestoreSizeForAMaximizedGroup)
{
    auto plain = preparedMenu(TWindowManager::kMenuPanel, a);
    EXPECT_FALSE(manager->command(TWindowManager::kCmdMaximize)->isEnabled());
    EXPECT_FALSE(visible(TWindowManager::kCmdRestoreSize));

    a->setDockFlags(a->dockFlags() | kDockMaximizable);
    auto before = preparedMenu(TWindowManager::kMenuPanel, a);
    EXPECT_TRUE(manager->command(TWindowManager::kCmdMaximize)->isEnabled());
    EXPECT_TRUE(visible(TWindowManager::kCmdMaximize));
    EXPECT_FALSE(visible(TWindowManager::kCmdRestoreSize));
    // A panel without a title menu has no "Hide Commands".
    EXPECT_FALSE(visible(TWindowManager::kCmdHideCommands));

    manager->command(TWindowManager::kCmdMaximize)->trigger();
    EXPECT_TRUE(manager->IsAreaMaximized(g1));
    auto after = preparedMenu(TWindowManager::kMenuPanel, a);
    EXPECT_FALSE(visible(TWindowManager::kCmdMaximize));
    EXPECT_TRUE(visible(TWindowManager::kCmdRestoreSize));

    manager->command(TWindowManager::kCmdRestoreSize)->trigger();
    EXPECT_FALSE(manager->IsAreaMaximized(g1));
}

TEST_F(WindowManagerTest, MaximizingTwiceShowsEveryAreaAgain)
{
    EXPECT_TRUE(manager->ToggleMaximize(g1));
    EXPECT_TRUE(g2->areaWidget()->isHidden());
    EXPECT_FALSE(g1->areaWidget()->isHidden());
    EXPECT_TRUE(manager->IsAreaMaximized(g1));
    EXPECT_FALSE(manager->IsAreaMaximized(g2));

    EXPECT_FALSE(manager->ToggleMaximize(g1));
    EXPECT_FALSE(g1->areaWidget()->isHidden());
    EXPECT_FALSE(g2->areaWidget()->isHidden());
    EXPECT_FALSE(manager->IsAreaMaximized(g1));

    EXPECT_TRUE(manager->ToggleMaximize(g2));
    EXPECT_TRUE(manager->RestoreMaximizedInDockSite(site));
    EXPECT_FALSE(g1->areaWidget()->isHidden());
    EXPECT_FALSE(manager->RestoreMaximizedInDockSite(site));
}

TEST_F(WindowManagerTest, FloatAloneAndDockBackFromTheMenusReturnThePanelToItsTab)
{
    auto panelMenu = preparedMenu(TWindowManager::kMenuPanel, b);
    manager->command(TWindowManager::kCmdFloatAlone)->trigger();
    TPanelFrame* frame = frameOf(b);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(b->hostGroup(), nullptr);
    EXPECT_FALSE(space->panels().contains(b));
    EXPECT_EQ(g2->tg_numTabs(), 1);
    EXPECT_EQ(manager->PanelMemento("b").tabGroupKey, g2->areaKey());
    settle();
    EXPECT_TRUE(manager->IsVisibleFloatingFrame(frame));
    // A panel that already floats is left where it is.
    const QPoint where = frame->pos();
    EXPECT_EQ(manager->FloatPanel(window.get(), b, QPoint(), false), nullptr);
    EXPECT_EQ(frame->pos(), where);

    std::unique_ptr<TMenu> floatingMenu(manager->CreateDockMenu(nullptr, TWindowManager::kMenuFloatingPanel, frame));
    emit floatingMenu->aboutToShow();
    EXPECT_EQ(manager->hotWidget(), b);
    QAction* dockBack = manager->command(TWindowManager::kCmdDockBack);
    ASSERT_TRUE(dockBack->isEnabled());
    QPointer<TPanelFrame> guarded(frame);
    dockBack->trigger();
    EXPECT_TRUE(guarded.isNull());
    EXPECT_EQ(b->hostGroup(), g2);
    EXPECT_EQ(g2->tg_indexOfPanel(b), 0);
    EXPECT_TRUE(space->panels().contains(b));
}

TEST_F(WindowManagerTest, TheFloatingMenuTogglesTheFrameOptions)
{
    b->setDockFlags(b->dockFlags() | kDockAutoCaptionBar);
    TPanelFrame* frame = manager->FloatPanel(window.get(), b, QPoint(), false);
    ASSERT_NE(frame, nullptr);
    const bool transparent = frame->autoTransparency();
    const bool captionHidden = frame->autoHideCaptionBar();

    auto menu = preparedMenu(TWindowManager::kMenuFloatingPanel, frame);
    QAction* transparency = manager->command(TWindowManager::kCmdAutoTransparency);
    QAction* caption = manager->command(TWindowManager::kCmdAutoCaptionBar);
    EXPECT_EQ(transparency->isChecked(), transparent);
    ASSERT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->isChecked(), captionHidden);
    transparency->trigger();
    caption->trigger();
    EXPECT_EQ(frame->autoTransparency(), !transparent);
    EXPECT_EQ(frame->autoHideCaptionBar(), !captionHidden);

    // Without the panel's flag there is no caption option.
    b->setDockFlags(b->dockFlags() & ~kDockAutoCaptionBar);
    auto plain = preparedMenu(TWindowManager::kMenuFloatingPanel, frame);
    EXPECT_FALSE(caption->isVisible());
}

TEST_F(WindowManagerTest, ALonePanelFloatsAndDocksBackBesideItsNeighbour)
{
    QPointer<QWidget> oldGroup = g1->areaWidget();
    TPanelFrame* frame = manager->FloatPanel(window.get(), a, QPoint(), false);
    ASSERT_NE(frame, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldGroup.isNull()) << "the emptied group goes";
    EXPECT_EQ(space->topWidget(), g2->areaWidget()) << "the one-child splitter collapses";

    ASSERT_TRUE(manager->DockBack(a, true));
    ASSERT_TRUE(manager->DockBack(a, false));
    ATabGroup* group = a->hostGroup();
    ASSERT_NE(group, nullptr);
    auto* root = dynamic_cast<ASplitter*>(space->topWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->orientation(), 1);
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->areaAt(0), group);
    EXPECT_EQ(root->areaAt(1), g2);
}

TEST_F(WindowManagerTest, AHiddenPanelComesBackWhereItWasWhenShownAgain)
{
    manager->RegisterToolPanel("c", c);
    manager->HideToolPanel("c");
    EXPECT_EQ(c->hostGroup(), nullptr);
    EXPECT_EQ(manager->lastHiddenPanels(), QList<QWidget*>({c}));
    int dockState = -1;
    EXPECT_EQ(manager->ToolPanelState("c", &dockState), 1);
    EXPECT_EQ(dockState, 0);

    EXPECT_EQ(manager->ShowToolPanel("c", false), c);
    EXPECT_EQ(c->hostGroup(), g2);
    EXPECT_EQ(g2->tg_indexOfPanel(c), 1);
    c->show(); // the test groups leave their pages to the test
    EXPECT_EQ(manager->ToolPanelState("c", &dockState), 2);
    EXPECT_EQ(dockState, 1);

    // A content the panel factory does not know.
    EXPECT_EQ(manager->ToolPanelState("unknown", &dockState), 1);
    EXPECT_EQ(dockState, 0);
    EXPECT_EQ(manager->ShowToolPanel("unknown", false), nullptr);

    // Hiding a whole group from its menu takes every panel out.
    auto menu = preparedMenu(TWindowManager::kMenuTabGroup, g2->areaWidget());
    manager->command(TWindowManager::kCmdHideAll)->trigger();
    EXPECT_EQ(manager->lastHiddenPanels(), QList<QWidget*>({b, c}));
    EXPECT_EQ(space->topWidget(), g1->areaWidget());
}

TEST_F(WindowManagerTest, ASlideOutPanelFloatsOffsetFromItsEdge)
{
    const struct
    {
        int side;
        QPoint offset;
    } cases[] = {{1, QPoint(-20, 20)}, {3, QPoint(20, -20)}, {0, QPoint(20, 20)}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.side);
        auto* slid = wmPanel("slid" + QByteArray::number(test.side));
        slid->dockWidget()->resize(120, 80);
        site->autoHidePanel(slid, -1, test.side, false);
        ASSERT_NE(site->slidePanel(slid->contentId().key, true, false), nullptr);
        TPanelFrame* frame = frameOf(slid);
        ASSERT_NE(frame, nullptr);
        const QPoint before = frame->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(manager->FloatPanel(window.get(), slid, QPoint(), false), frame);
        EXPECT_TRUE(frame->isWindow());
        EXPECT_EQ(frame->pos(), before + test.offset);
        EXPECT_EQ(site->autoHiddenPanel(slid->contentId().key), nullptr);
        frame->close();
    }
}

TEST_F(WindowManagerTest, DockElsewherePicksThroughTheControllerAndASecondRequestCancels)
{
    auto menu = preparedMenu(TWindowManager::kMenuPanel, b);
    manager->command(TWindowManager::kCmdDockElsewhere)->trigger();
    ASSERT_FALSE(docker.isNull());
    EXPECT_TRUE(manager->IsDockingDragActive());
    EXPECT_EQ(docker->pickMode(), kPickByClick);
    EXPECT_EQ(docker->dockingMode(), kDockingAnywhere);
    EXPECT_EQ(docker->sourceSpace(), space);
    EXPECT_EQ(docker->spaces, QList<TDockSpace*>({space}));
    EXPECT_EQ(b->hostGroup(), nullptr) << "taken out of its group while the user chooses";

    manager->command(TWindowManager::kCmdDockElsewhere)->trigger();
    EXPECT_TRUE(docker.isNull());
    EXPECT_FALSE(manager->IsDockingDragActive());
    EXPECT_EQ(b->hostGroup(), g2);
    EXPECT_EQ(g2->tg_indexOfPanel(b), 0);

    manager->command(TWindowManager::kCmdDockElsewhere)->trigger();
    ASSERT_FALSE(docker.isNull());
    choose(TDockLocation(g1, TDockPlace(QByteArray(), kPlaceEnd)));
    EXPECT_TRUE(docker.isNull());
    EXPECT_EQ(b->hostGroup(), g1);
    EXPECT_EQ(g1->tg_numTabs(), 2);
    EXPECT_EQ(g2->tg_numTabs(), 1);
}

TEST_F(WindowManagerTest, AChoiceWithoutTargetFloatsOrChangesNothing)
{
    manager->LetUserSetDockLocation(space, c, kDockingAnywhere, nullptr, kPickByClick, nullptr);
    choose(TDockLocation());
    EXPECT_EQ(c->hostGroup(), g2);
    EXPECT_EQ(g2->tg_indexOfPanel(c), 1);
    EXPECT_EQ(frameOf(c), nullptr);

    manager->LetUserSetDockLocation(space, c, kDockingAnywhere, nullptr, kPickByClick, nullptr);
    TDockLocation floating;
    floating.floatPosition = QPoint(200, 150);
    choose(floating);
    TPanelFrame* frame = frameOf(c);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(c->hostGroup(), nullptr);
    EXPECT_EQ(g2->tg_numTabs(), 1);
}

TEST_F(WindowManagerTest, ATitleBarHeldStillStartsADockingDrag)
{
    TPanelFrame* frame = manager->FloatPanel(window.get(), a, QPoint(), false);
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    auto* titleBar = qobject_cast<TPanelFrameTitleBar*>(frame->captionBarWidget());
    ASSERT_NE(titleBar, nullptr);
    const QPoint point(20, 5);
    QCursor::setPos(titleBar->mapToGlobal(point));
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, point);
    for (int waited = 0; docker.isNull() && waited < 1500; waited += 50)
        QTest::qWait(50);
    QTest::mouseRelease(titleBar, Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_FALSE(docker.isNull());
    EXPECT_EQ(docker->dockable(), a);
    EXPECT_EQ(docker->pickMode(), kPickByDrag);
    EXPECT_EQ(docker->sourceSpace(), nullptr) << "a floating panel comes from no dock space";
    ASSERT_TRUE(docker->fakeData.has_value());
    EXPECT_EQ(docker->fakeData->sourceWidget.data(), frame);

    QPointer<TPanelFrame> guarded(frame);
    choose(TDockLocation(g2, kDockBottom, -1));
    EXPECT_TRUE(guarded.isNull());
    ATabGroup* group = a->hostGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parentSplitter(), g2->parentSplitter());
    EXPECT_EQ(g2->parentSplitter()->orientation(), 2);
}

TEST_F(WindowManagerTest, AnEdgeTabDraggedStartsADockingDragFromItsSite)
{
    auto* slid = wmPanel("slid");
    site->autoHidePanel(slid, -1, 0, false);
    TEdgeTabBar* bar = site->edgeBar(0);
    settle();
    bar->_DragStart(bar, bar->tabRect(0).center());
    ASSERT_FALSE(docker.isNull());
    EXPECT_EQ(docker->dockable(), slid);
    EXPECT_EQ(docker->sourceSpace(), space);
    EXPECT_EQ(docker->pickMode(), kPickByDrag);
    ASSERT_TRUE(docker->fakeData.has_value());
    EXPECT_TRUE(docker->fakeData->distanceThreshold);

    choose(TDockLocation(g1, TDockPlace(QByteArray(), kPlaceEnd)));
    EXPECT_EQ(slid->hostGroup(), g1);
    EXPECT_EQ(site->autoHiddenPanel("slid"), nullptr);
    EXPECT_EQ(bar->count(), 0);
    EXPECT_EQ(frameOf(slid), nullptr);
}

TEST_F(WindowManagerTest, ChoosingTheEdgeASlideOutPanelSitsOnLeavesItThere)
{
    auto* slid = wmPanel("slid");
    site->autoHidePanel(slid, -1, 1, false);
    TPanelFrame* frame = frameOf(slid);
    manager->LetUserSetDockLocation(space, slid, kDockingOnEdges, nullptr, kPickByClick, nullptr);
    TDockLocation sameEdge(g1, 1);
    choose(sameEdge);
    EXPECT_EQ(frameOf(slid), frame);
    EXPECT_EQ(site->edgeSideOf(slid), 1);
    EXPECT_EQ(site->edgeBar(1)->count(), 1);

    manager->LetUserSetDockLocation(space, slid, kDockingOnEdges, nullptr, kPickByClick, nullptr);
    choose(TDockLocation(g1, 3));
    EXPECT_EQ(site->edgeSideOf(slid), 3);
    EXPECT_EQ(site->edgeBar(1)->count(), 0);
}

TEST_F(WindowManagerTest, LayoutRestorationIsBracketed)
{
    QList<QPair<QWidget*, int>> contexts;
    int finished = 0;
    WindowManagerHooks().applyDocumentContext = [&](QWidget* target, int kind) { contexts.append({target, kind}); };
    WindowManagerHooks().layoutFinished = [&](QWidget* target) {
        EXPECT_EQ(target, window.get());
        EXPECT_FALSE(manager->isBuildingLayout());
        ++finished;
    };
    WindowManagerHooks().activeDocumentKind = [] { return 2; };
    WindowManagerHooks().keepMainWindowHidden = [] { return true; };

    TPanelFrame* floating = manager->FloatPanel(window.get(), a, QPoint(), false);
    QPointer<TPanelFrame> guardedFrame(floating);
    TControlWindow* control = manager->ShowControlWindow(0);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(manager->PanelMemento("a").dockSpaceKey.isEmpty());

    {
        const TScopedInitEnd_RestoreWindowLayout scope(false);
        EXPECT_TRUE(manager->isBuildingLayout());
        EXPECT_TRUE(DockSpaceHooks().isBuildingLayout());
        EXPECT_TRUE(manager->PanelMemento("a").dockSpaceKey.isEmpty()) << "the mementos are forgotten";
        EXPECT_EQ(space->topWidget(), nullptr) << "the main window's layout is cleared";
        EXPECT_TRUE(guardedFrame.isNull()) << "floating frames go";
        EXPECT_EQ(a->dockWidget()->parentWidget(), nullptr) << "their panels stay";
        EXPECT_FALSE(control->isVisible());
        EXPECT_EQ(finished, 0);
    }
    EXPECT_FALSE(manager->isBuildingLayout());
    EXPECT_FALSE(DockSpaceHooks().isBuildingLayout());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(contexts, (QList<QPair<QWidget*, int>>{{window.get(), 2}, {control, 2}}));
}

TEST_F(WindowManagerTest, ControlWindowNamesFillBlanksWithTheDefaults)
{
    int updates = 0;
    QObject::connect(manager.get(), &TWindowManager::signalUpdatedControlWindowNames, [&] { ++updates; });
    TControlWindow* first = manager->ControlWindow(0);
    manager->SetControlWindowNames({"Meters", "  ", "Editing"});
    const QStringList expected{"Meters", "Editing", "Control Window #3", "Control Window #4"};
    EXPECT_EQ(manager->controlWindowNames(), expected);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Meters"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->command(TWindowManager::kCmdControlWindow1 + i)->text(), expected[i]);
    EXPECT_EQ(updates, 1);
}

TEST_F(WindowManagerTest, DockingBackFallsToAnEmptyControlWindowButNotToAFullSpace)
{
    TControlWindow* control = manager->ControlWindow(0);
    TDockSpace* controlSpace = control->dockSite()->dockSpace();
    auto* meter = wmPanel("meter");
    controlSpace->dock(meter, TDockLocation(controlSpace, kDockIntoGroup, -1));
    manager->HidePanel(meter);
    settle();
    EXPECT_EQ(controlSpace->topWidget(), nullptr);
    ASSERT_TRUE(manager->DockBack(meter, false));
    ASSERT_NE(meter->hostGroup(), nullptr);
    EXPECT_EQ(DockSpaceOf(meter->dockWidget()), controlSpace);

    TPanelPlacementMemento gone;
    gone.dockSpaceKey = space->areaKey();
    gone.tabGroupKey = "{gone}";
    gone.previousSiblingKey = "{gone too}";
    manager->StorePanelMemento("lost", gone);
    auto* lost = wmPanel("lost");
    EXPECT_FALSE(manager->DockBack(lost, true));
    EXPECT_FALSE(manager->DockBack(lost, false));
    EXPECT_EQ(lost->hostGroup(), nullptr);
}

TEST_F(WindowManagerTest, DockingToAnEmptyControlWindowMovesThePanelThere)
{
    auto menu = preparedMenu(TWindowManager::kMenuPanel, c);
    manager->command(TWindowManager::kCmdControlWindow1 + 1)->trigger();
    TControlWindow* control = manager->existingControlWindow(1);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(DockSpaceOf(c->dockWidget()), control->dockSite()->dockSpace());
    EXPECT_EQ(g2->tg_numTabs(), 1);
    EXPECT_EQ(dockersMade, 0);
    // Its own control window, which holds it alone, is no target for it.
    auto inControl = preparedMenu(TWindowManager::kMenuPanel, c);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->command(TWindowManager::kCmdControlWindow1 + i)->isEnabled(), i != 1) << i;

    // Into a control window that holds something, the user picks the place.
    auto again = preparedMenu(TWindowManager::kMenuPanel, b);
    manager->command(TWindowManager::kCmdControlWindow1 + 1)->trigger();
    ASSERT_FALSE(docker.isNull());
    EXPECT_EQ(docker->spaces, QList<TDockSpace*>({control->dockSite()->dockSpace()}));
}

TEST_F(WindowManagerTest, ShownSlideOutFramesAreCountedUntilTheyHideOrDie)
{
    auto* first = wmPanel("first");
    auto* second = wmPanel("second");
    site->autoHidePanel(first, -1, 0, false);
    site->autoHidePanel(second, -1, 1, false);
    EXPECT_EQ(manager->shownSlideOutFrames(), 0);
    EXPECT_FALSE(TabGroupHooks().isAutoHidePanelSlidOut());

    site->slidePanel("first", true, false);
    EXPECT_EQ(manager->shownSlideOutFrames(), 1);
    EXPECT_TRUE(TabGroupHooks().isAutoHidePanelSlidOut());
    site->slidePanel("second", true, false);
    EXPECT_EQ(manager->shownSlideOutFrames(), 1) << "the first slid back in";

    // A frame that dies while shown gives its count back.
    delete frameOf(second);
    EXPECT_EQ(manager->shownSlideOutFrames(), 0);
    site->slidePanel("first", true, false);
    EXPECT_EQ(manager->shownSlideOutFrames(), 1);
    site->slidePanel("first", false, false);
    EXPECT_EQ(manager->shownSlideOutFrames(), 0);
}

TEST_F(WindowManagerTest, AHighlightBlinksOverTheRectangleThenHides)
{
    const QRect rect(30, 40, 50, 20);
    manager->HiliteRect(rect);
    QWidget* hilite = manager->hiliteWidget();
    ASSERT_NE(hilite, nullptr);
    EXPECT_TRUE(hilite->isVisible());
    EXPECT_EQ(hilite->geometry(), rect);
    EXPECT_TRUE(hilite->testAttribute(Qt::WA_TransparentForMouseEvents));
    const struct
    {
        qreal value;
        bool shown;
    } steps[] = {{0.0, true}, {0.1, false}, {0.2, true}, {0.34, false}, {0.96, true}};
    for (const auto& step : steps) {
        manager->_HiliteWidget(step.value);
        EXPECT_EQ(hilite->isVisible(), step.shown) << step.value;
    }
    manager->_FinishedHilitingWidget();
    EXPECT_FALSE(hilite->isVisible());
}

TEST(WindowManagerSettings, TheGroupRoundTripsItsOptionsAndMakesTheCommands)
{
    TAutoSetting* group = FindAutoSettingGroup("TWindowManager");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->sortKey, 102);
    EXPECT_EQ(group->kind, 7);

    const bool isolated = TabOfIsolatedToolWindowsVisible();
    const TWindowManagerSettings saved = WindowManagerSettings();
    TabOfIsolatedToolWindowsVisible() = false;
    WindowManagerSettings().animateSlideOutWindows = false;
    WindowManagerSettings().autoHideSlideWindows = true;
    const QByteArray bytes = WrittenGroup(*group);
    TabOfIsolatedToolWindowsVisible() = true;
    WindowManagerSettings() = TWindowManagerSettings();

    {
        TWindowManager manager;
        EXPECT_EQ(manager.command(TWindowManager::kCmdMaximize), nullptr);
        ReadGroup(*group, bytes);
        EXPECT_NE(manager.command(TWindowManager::kCmdMaximize), nullptr) << "reading makes the commands";
        EXPECT_EQ(manager.command(12), nullptr);
        EXPECT_FALSE(TabOfIsolatedToolWindowsVisible());
        EXPECT_FALSE(WindowManagerSettings().animateSlideOutWindows);
        EXPECT_TRUE(WindowManagerSettings().autoHideSlideWindows);

        // Damaged bytes leave the values as they are.
        ReadGroup(*group, QByteArray("\x01\x02garbage", 9));
        EXPECT_FALSE(TabOfIsolatedToolWindowsVisible());
        EXPECT_TRUE(WindowManagerSettings().autoHideSlideWindows);
    }
    TabOfIsolatedToolWindowsVisible() = isolated;
    WindowManagerSettings() = saved;
}

} // namespace
