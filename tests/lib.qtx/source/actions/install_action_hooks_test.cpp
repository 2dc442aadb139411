#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/install_action_hooks.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include "test_commands.h"

#include <gtest/gtest.h>

namespace {

const TActionDescriptor kApplicationTable[] = {
    {"ActSaveAll", "Save All", nullptr, nullptr, nullptr, "Ctrl+Shift+S", 0},
    {"ActHookExtra", "Extra", "Ex", "An extra command", "extra", "Ctrl+Alt+E", 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

TEST(InstallActionHooks, TheFrameworkTableBecomesTheSixthTable)
{
    const TGuiHooks saved = GuiHooks();
    InstallActionHooks();
    ASSERT_TRUE(GuiHooks().registerActionTable);
    GuiHooks().registerActionTable(kApplicationTable);

    const TCommandDescriptor* full = kCommandTable6;
    while (full->key && qstrcmp(full->key, "ActSaveAll") != 0)
        ++full;
    EXPECT_EQ(FindActionDescriptor("ActSaveAll"), full) << "the full record, not the short one";
    EXPECT_EQ(FindActionDescriptor("ActSaveAll")->context, 0x300u);
    const TCommandDescriptor* extra = FindActionDescriptor("ActHookExtra");
    ASSERT_NE(extra, nullptr) << "a command only the application declares is kept";
    EXPECT_STREQ(extra->text, "Extra");
    EXPECT_STREQ(extra->iconText, "Ex");
    EXPECT_STREQ(extra->toolTip, "An extra command");
    EXPECT_EQ(DefaultKeySequence(*extra), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));

    // Ambiguous shortcuts reach the window search through the hook.
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTPlain");
    window.registry()->connectActions();
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    EXPECT_TRUE(GuiHooks().triggerShortcutInWindow(action->shortcut(), &window));
    EXPECT_EQ(window.runs("ActTPlain"), 1);
    GuiHooks() = saved;
}

} // namespace
