// The control windows: look-up by layout id, titles from the window
// manager's names, closing that only hides, closing when the last panel
// left, and the rename dialog's outcomes.

#include "lib.qtx/source/docking/control_window_rename_dialog.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"
#include "tests/support/modal_script.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include <functional>
#include <memory>

namespace {

class ControlWindowTest : public ::testing::Test, public TDockSiteTestBase
{
protected:
    ControlWindowTest()
    {
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        WindowManagerHooks() = TWindowManagerHooks();
        manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(window.get(), site);
        manager->RegisterDockSpace(site->dockSpace());
        manager->CreateCommands();
    }

    ~ControlWindowTest() override
    {
        for (int i = 0; i < TWindowManager::kControlWindowCount; ++i)
            delete manager->existingControlWindow(i);
        manager.reset();
        WindowManagerHooks() = TWindowManagerHooks();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    // Runs the rename command with the dialog answered by answer.
    bool rename(const std::function<void(TDialogRenameControlWindows*)>& answer)
    {
        TModalScript script({[&](QWidget* shown) {
            auto* dialog = qobject_cast<TDialogRenameControlWindows*>(shown);
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        }});
        const bool renamed = LetUserRenameControlWindows(window.get());
        EXPECT_EQ(script.shown(), 1);
        EXPECT_EQ(script.unexpected, 0);
        return renamed;
    }

    std::unique_ptr<TWindowManager> manager;
    bool quitOnLastWindow = true;
};

TEST_F(ControlWindowTest, LayoutIdsFindTheFourWindowsAndNothingElse)
{
    for (int i = 0; i < TWindowManager::kControlWindowCount; ++i) {
        const QByteArray id = "ControlWindow" + QByteArray::number(i + 1);
        SCOPED_TRACE(id.constData());
        EXPECT_EQ(manager->existingControlWindow(i), nullptr);
        TControlWindow* found = ControlWindowById(id);
        ASSERT_NE(found, nullptr) << "made on first request";
        EXPECT_EQ(found, manager->existingControlWindow(i));
        EXPECT_EQ(found->index(), i);
        EXPECT_EQ(found->windowName(), id);
        EXPECT_EQ(found->windowTitle(), QStringLiteral("Control Window #%1").arg(i + 1));
        EXPECT_EQ(ControlWindowById(id), found) << "the same window again";
    }
    for (const char* id : {"ControlWindow5", "ControlWindow0", "controlwindow1", "CONTROLWINDOW2", "ControlWindow1 ",
                           "ControlWindow", "AppMainWindow", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ControlWindowById(QByteArray(id)), nullptr);
    }
}

TEST_F(ControlWindowTest, ClosingHidesAndShowingBringsBackTheSameWindowWithItsPanels)
{
    TControlWindow* control = manager->ShowControlWindow(1);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(qobject_cast<TWorkspace*>(control), nullptr);
    TDockSpace* controlSpace = control->dockSite()->dockSpace();
    TSiteTestPanel* meter = panel("meter");
    controlSpace->dock(meter, TDockLocation(controlSpace, kDockIntoGroup, -1));
    settle();
    const QPointer<TControlWindow> guarded(control);

    EXPECT_TRUE(control->close());
    settle();
    ASSERT_FALSE(guarded.isNull()) << "closing only hides";
    EXPECT_FALSE(control->isVisible());

    EXPECT_EQ(manager->ShowControlWindow(1), control);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(DockSpaceOf(meter->dockWidget()), controlSpace);
}

TEST_F(ControlWindowTest, TheLastPanelLeavingClosesOnlyAControlWindow)
{
    TControlWindow* control = manager->ShowControlWindow(0);
    TDockSpace* controlSpace = control->dockSite()->dockSpace();
    TSiteTestPanel* first = panel("first");
    TSiteTestPanel* second = panel("second");
    controlSpace->dock(first, TDockLocation(controlSpace, kDockIntoGroup, -1));
    controlSpace->dock(second, TDockLocation(first->hostGroup(), kDockRight, -1));
    settle();

    // Floating a panel takes it out of its dock space.
    ASSERT_NE(manager->FloatPanel(window.get(), first, QPoint(), false), nullptr);
    settle();
    EXPECT_TRUE(control->isVisible()) << "one panel is left";

    ASSERT_NE(manager->FloatPanel(window.get(), second, QPoint(), false), nullptr);
    settle();
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(manager->existingControlWindow(0), control) << "closed, not deleted";

    // The main window's site emptied: the main window stays.
    TDockSpace* mainSpace = site->dockSpace();
    TSiteTestPanel* lone = panel("lone");
    mainSpace->dock(lone, TDockLocation(mainSpace, kDockIntoGroup, -1));
    settle();
    ASSERT_NE(manager->FloatPanel(window.get(), lone, QPoint(), false), nullptr);
    settle();
    EXPECT_TRUE(mainSpace->panels().isEmpty());
    EXPECT_TRUE(window->isVisible());
    CloseControlWindowIfEmpty(nullptr);
}

// The window manager's command-bar configuration gives each control window
// made after it its menu bar and command bar; without one it has neither.
TEST_F(ControlWindowTest, CommandBarsComeFromTheWindowManagersConfiguration)
{
    TControlWindow* plain = manager->ControlWindow(0);
    EXPECT_EQ(plain->commandBarBuilder().menuBar(), nullptr);
    EXPECT_EQ(plain->commandBarBuilder().commandBar(), nullptr);

    manager->setControlWindowCommandBars({"ControlWindowRegistry", 1, "MenuBarControlWindow"});
    TControlWindow* barred = manager->ControlWindow(1);
    QMenuBar* menuBar = barred->commandBarBuilder().menuBar();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(barred->menuBar(), menuBar);
    QToolBar* commandBar = barred->commandBarBuilder().commandBar();
    ASSERT_NE(commandBar, nullptr);
    EXPECT_EQ(commandBar->objectName(), QStringLiteral("commandBar"));
    EXPECT_EQ(barred->toolBarArea(commandBar), Qt::TopToolBarArea);
    EXPECT_NE(barred->actionRegistry(), nullptr);
    EXPECT_EQ(manager->ControlWindow(0), plain) << "an existing window is not made again";
}

// While its space is held a control window stays open without panels; the
// first look after the hold closes it.
TEST_F(ControlWindowTest, AHeldSpaceKeepsItsControlWindowOpen)
{
    TControlWindow* control = manager->ShowControlWindow(2);
    TDockSpace* controlSpace = control->dockSite()->dockSpace();
    TSiteTestPanel* last = panel("last");
    controlSpace->dock(last, TDockLocation(controlSpace, kDockIntoGroup, -1));
    settle();
    {
        const TDockSpaceHold outer(controlSpace);
        {
            const TDockSpaceHold inner(controlSpace);
            EXPECT_EQ(controlSpace->holdCount(), 2);
        }
        ASSERT_NE(manager->FloatPanel(window.get(), last, QPoint(), false), nullptr);
        settle();
        EXPECT_TRUE(controlSpace->panels().isEmpty());
        EXPECT_TRUE(control->isVisible()) << "held by the outer scope";
    }
    EXPECT_EQ(controlSpace->holdCount(), 0);
    CloseControlWindowIfEmpty(controlSpace);
    settle();
    EXPECT_FALSE(control->isVisible());

    controlSpace->release();
    EXPECT_EQ(controlSpace->holdCount(), 0) << "never below zero";
}

TEST_F(ControlWindowTest, RenameDialogFormShowsTheCurrentNames)
{
    TDialogRenameControlWindows dialog(nullptr, {"Meters", "Editing", "Control Window #3", "Control Window #4"});
    EXPECT_EQ(dialog.objectName(), QStringLiteral("DialogRenameControlWindows"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename Control Windows"));
    EXPECT_EQ(dialog.size(), QSize(345, 236));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("m_name1")->text(), QStringLiteral("Meters"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("m_name2")->text(), QStringLiteral("Editing"));
    EXPECT_EQ(dialog.findChild<QLabel*>("label_5")->text(),
              QStringLiteral("These names are independent for each layout preset"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>("m_buttonBox");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
}

TEST_F(ControlWindowTest, RenamingStoresTrimmedNamesAndDefaultsForBlankOnes)
{
    TControlWindow* second = manager->ControlWindow(1);
    manager->SetControlWindowNames({"Meters", "Editing", "Video", "Scopes"});
    const struct
    {
        const char* name;
        QString typed;
        QString expected;
    } cases[] = {
        {"empty", QString(), QStringLiteral("Control Window #2")},
        {"blank", QStringLiteral("   "), QStringLiteral("Control Window #2")},
        {"surrounding blanks", QStringLiteral("  Mixing desk \t"), QStringLiteral("Mixing desk")},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        manager->SetControlWindowNames({"Meters", "Editing", "Video", "Scopes"});
        EXPECT_TRUE(rename([&](TDialogRenameControlWindows* dialog) {
            dialog->m_name2->setText(step.typed);
            dialog->m_buttonBox->button(QDialogButtonBox::Ok)->click();
        }));
        EXPECT_EQ(manager->controlWindowNames(),
                  (QStringList{"Meters", step.expected, "Video", "Scopes"}));
        EXPECT_EQ(second->windowTitle(), step.expected);
    }
}

TEST_F(ControlWindowTest, CancellingTheRenameChangesNoName)
{
    TControlWindow* first = manager->ControlWindow(0);
    manager->SetControlWindowNames({"Meters", "Editing"});
    const QStringList before = manager->controlWindowNames();
    for (const bool closeInstead : {false, true}) {
        SCOPED_TRACE(closeInstead ? "closed" : "cancelled");
        EXPECT_FALSE(rename([&](TDialogRenameControlWindows* dialog) {
            dialog->m_name1->setText(QStringLiteral("Changed"));
            if (closeInstead)
                dialog->close();
            else
                dialog->m_buttonBox->button(QDialogButtonBox::Cancel)->click();
        }));
        EXPECT_EQ(manager->controlWindowNames(), before);
        EXPECT_EQ(first->windowTitle(), QStringLiteral("Meters"));
    }
}

} // namespace
