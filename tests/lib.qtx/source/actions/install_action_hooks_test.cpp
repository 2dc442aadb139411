#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/install_action_hooks.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include "test_commands.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallActionHooks, TheFrameworkCommandsAreTheSixthTable)
{
    const TGuiHooks saved = GuiHooks();
    InstallActionHooks();
    ASSERT_TRUE(GuiHooks().registerFrameworkActions);
    GuiHooks().registerFrameworkActions();

    const TCommandDescriptor* full = kCommandTable6;
    while (full->key && qstrcmp(full->key, "ActSaveAll") != 0)
        ++full;
    EXPECT_EQ(FindActionDescriptor("ActSaveAll"), full);
    EXPECT_EQ(FindActionDescriptor("ActSaveAll")->context, 0x300u);

    // Ambiguous shortcuts reach the window search through the hook.
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTPlain");
    window.registry()->connectActions();
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    EXPECT_TRUE(GuiHooks().triggerShortcutInWindow(action->shortcut(), &window));
    EXPECT_EQ(window.runs("ActTPlain"), 1);

    // A window reaches its own commands: outside an update a report says
    // whether to run; a window without registry gets nothing.
    EXPECT_EQ(GuiHooks().windowAction(&window, "ActTPlain"), action);
    QObject stranger;
    EXPECT_EQ(GuiHooks().windowAction(&stranger, "ActTPlain"), nullptr);
    EXPECT_TRUE(GuiHooks().reportActionState(&window, true, 255));
    EXPECT_FALSE(GuiHooks().reportActionState(&stranger, false, 255));
    GuiHooks() = saved;
}

} // namespace
