#include "lib.qtx/source/actions/action_map.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include "test_commands.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

class ActionUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearKeyShortcuts();
    }

    TAction* connected(const char* key)
    {
        TAction* action = window.registry()->createAction(key);
        window.registry()->connectActions();
        return action;
    }

    TTestWindow window;
};

TEST_F(ActionUpdate, ReportsApplyOnlyDuringAnUpdate)
{
    struct TCase
    {
        const char* key;
        TAnswer answer;
        bool enabled;
        bool checked;
    };
    const TCase cases[] = {
        {"ActTPlain", {true, 255, {}}, true, false},
        {"ActTPlain", {false, 255, {}}, false, false},
        // A checked state counts only for checkable commands.
        {"ActTPlain", {true, 1, {}}, true, false},
        {"ActTCheck", {true, 1, {}}, true, true},
        {"ActTCheck", {true, 0, {}}, true, false},
        {"ActTCheck", {false, 255, {}}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " enabled " << c.answer.enabled << " checked "
                                        << int(c.answer.checked));
        TAction* action = connected(c.key);
        action->setEnabled(!c.enabled);
        window.answers[c.key] = c.answer;
        const int runs = window.runs(c.key);
        window.registry()->updateOneAction(action);
        EXPECT_EQ(action->isEnabled(), c.enabled);
        EXPECT_EQ(action->isChecked(), c.checked);
        EXPECT_EQ(window.runs(c.key), runs) << "an update never runs the command";
        action->setChecked(false);
    }
    EXPECT_TRUE(TActionRegistry::reportActionState(window.registry(), true, 1));
    EXPECT_FALSE(TActionRegistry::reportActionState(window.registry(), false, 1));
    EXPECT_FALSE(window.registry()->action("ActTCheck")->isChecked()) << "outside an update nothing changes";
}

TEST_F(ActionUpdate, UnansweredActionsAreDisabledUnconnectedOnesKept)
{
    TAction* silent = connected("ActTSilent");
    window.registry()->updateOneAction(silent);
    EXPECT_FALSE(silent->isEnabled());

    TAction* loose = window.registry()->createAction("ActTKeyA");
    window.registry()->updateOneAction(loose);
    EXPECT_FALSE(loose->isConnected());
    EXPECT_TRUE(loose->isEnabled());
}

TEST_F(ActionUpdate, CommandsTakingTheirStateGetNoUpdateRequest)
{
    TAction* state = connected("ActTState");
    window.registry()->updateOneAction(state);
    EXPECT_FALSE(state->isEnabled());
    EXPECT_TRUE(window.states.isEmpty());
}

TEST_F(ActionUpdate, ReportedTextsAndIconText)
{
    TAction* check = connected("ActTCheck"); // icon text "Chk"
    TAction* plain = connected("ActTPlain"); // none of its own
    window.answers["ActTCheck"].text = QStringLiteral("Check Now");
    window.answers["ActTPlain"].text = QStringLiteral("Run &Plain");
    window.registry()->updateOneAction(check);
    window.registry()->updateOneAction(plain);
    EXPECT_EQ(check->text(), "Check Now");
    EXPECT_EQ(check->iconText(), "Check Now");
    EXPECT_EQ(plain->text(), "Run &Plain");
    EXPECT_EQ(plain->iconText(), "Run Plain") << "still derived from the text";
}

TEST_F(ActionUpdate, BoundButtonsFollowWithoutSignals)
{
    TAction* check = connected("ActTCheck");
    QPushButton button(&window);
    button.setCheckable(true);
    check->setBoundButton(&button);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::toggled, [&] { ++clicks; });
    window.answers["ActTCheck"] = {false, 1, QStringLiteral("Checked")};
    window.registry()->updateOneAction(check);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.text(), "Checked");
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.signalsBlocked()) << "restored";
}

TEST_F(ActionUpdate, UnavailableContextsAreDisabledWithoutAsking)
{
    TTestInformer informer;
    informer.unavailable.insert(0x200);
    TAction* plain = connected("ActTPlain");
    window.answers["ActTPlain"].enabled = true;
    EXPECT_EQ(window.registry()->updateAction("ActTPlain"), plain);
    EXPECT_FALSE(plain->isEnabled());
    informer.unavailable.clear();
    window.registry()->updateAction("ActTPlain");
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_EQ(window.registry()->updateAction("ActTNoSuch"), nullptr);
}

TEST_F(ActionUpdate, NotificationsAtOnceAndCoalesced)
{
    TAction* now = connected("ActTNow");
    TAction* later = connected("ActTLater");
    int nowSignals = 0;
    int laterSignals = 0;
    QObject::connect(now, &TAction::signalUpdated, [&] { ++nowSignals; });
    QObject::connect(later, &TAction::signalUpdated, [&] { ++laterSignals; });

    window.registry()->updateOneAction(now);
    EXPECT_EQ(nowSignals, 1);

    window.registry()->updateOneAction(later);
    window.registry()->updateOneAction(later);
    EXPECT_EQ(laterSignals, 0) << "deferred to the event loop";
    EXPECT_TRUE(PumpUntil([&] { return laterSignals == 2; }));
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(laterSignals, 2) << "one call, one signal per queued update";

    window.answers["ActTLater"].enabled = false;
    window.registry()->updateOneAction(later);
    EXPECT_TRUE(PumpUntil([&] { return laterSignals == 3; })) << "a refusal is an answer too";
}

TEST_F(ActionUpdate, QueuedHandlersAnswerUpdatesAtOnceAndNeverRun)
{
    // A queued update would reach the handler after the update ended, where
    // it reads as a real trigger: updating "exit" would quit the program.
    TAction* queued = connected("ActTQueued");
    queued->setEnabled(false);
    window.registry()->updateOneAction(queued);
    EXPECT_TRUE(queued->isEnabled()) << "answered during the update";
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(window.runs("ActTQueued"), 0);

    queued->trigger();
    EXPECT_EQ(window.runs("ActTQueued"), 0) << "a trigger still runs after the triggering event";
    EXPECT_TRUE(PumpUntil([&] { return window.runs("ActTQueued") == 1; }));
}

TEST_F(ActionUpdate, ThrowingHandlersLeaveTheStackBalanced)
{
    TAction* failing = connected("ActTThrow");
    window.registry()->updateOneAction(failing);
    EXPECT_EQ(TActionRegistry::currentUpdatingAction(window.registry()), nullptr);
    EXPECT_FALSE(failing->isEnabled()) << "it never answered";
    EXPECT_TRUE(TActionRegistry::isExecuting(window.registry()));
}

TEST_F(ActionUpdate, MenusAreUpdatedDepthFirst)
{
    TAction* plain = connected("ActTPlain");
    TAction* check = connected("ActTCheck");
    TAction* silent = connected("ActTSilent");
    QMenu menu;
    QMenu sub;
    menu.addAction(plain);
    menu.addMenu(&sub);
    sub.addAction(check);
    sub.addAction(silent);
    window.answers["ActTPlain"].enabled = false;
    window.answers["ActTCheck"].checked = 1;
    window.registry()->UpdateMenuActions(&menu);
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(silent->isEnabled());

    window.answers["ActTCheck"].checked = 0;
    window.answers["ActTPlain"].enabled = true;
    window.registry()->UpdateCheckableActions(&menu);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(plain->isEnabled()) << "only the checkable ones";
}

TEST_F(ActionUpdate, ActionMapsFollowTheirSignal)
{
    TAction* plain = connected("ActTPlain");
    TAction* check = connected("ActTCheck");
    QObject source;
    TActionRegistry* registry = window.registry();
    registry->addUpdateTrigger(&source, SIGNAL(destroyed()), "ActTPlain", false, true);
    TActionMap* map = registry->actionMap(&source, SIGNAL(destroyed()), false);
    registry->addUpdateTrigger(&source, SIGNAL(destroyed()), "ActTPlain", false, false);
    registry->addUpdateTriggers(&source, SIGNAL(destroyed()), {"ActTCheck"});
    EXPECT_EQ(map->keys(), (QList<QByteArray>{"ActTPlain", "ActTCheck"}));
    EXPECT_EQ(registry->actionMaps().size(), 1) << "one map per signal of a source";

    window.answers["ActTPlain"].enabled = false;
    window.answers["ActTCheck"].checked = 1;
    map->_UpdateActions();
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(check->isChecked());

    registry->unlinkActionMaps(&source, nullptr, true);
    EXPECT_FALSE(map->isActive());
    window.answers["ActTPlain"].enabled = true;
    map->_UpdateActions();
    EXPECT_FALSE(plain->isEnabled()) << "an inactive map does nothing";

    QObject next;
    EXPECT_EQ(registry->actionMap(&next, SIGNAL(objectNameChanged(QString)), false), map) << "reused";
    map->addKey("ActTPlain");
    next.setObjectName("changed");
    EXPECT_TRUE(plain->isEnabled()) << "the signal updates the keys";
}

TEST_F(ActionUpdate, AllActionsThroughTheMaps)
{
    TAction* doc = connected("ActTDoc"); // updated on document changes
    window.answers["ActTDoc"].enabled = false;
    emit window.registry()->signalActiveDocChange();
    EXPECT_FALSE(doc->isEnabled());
    window.answers["ActTDoc"].enabled = true;
    window.registry()->_updateAllActions();
    EXPECT_TRUE(doc->isEnabled());
    window.answers["ActTDoc"].enabled = false;
    window.registry()->updateActionsForKey("ActTDoc");
    EXPECT_FALSE(doc->isEnabled());
}

TEST_F(ActionUpdate, ForwardedCommandsAnswerThroughTheirTarget)
{
    TTestWindow other;
    TActionRegistry* registry = window.registry();
    TAction* forwarded = registry->createAction("ActTForward");
    window.forwardTarget = [&](TAction*, const QVariant&) -> QObject* { return &other; };
    registry->connectActions();
    other.answers["ActTForward"].enabled = false;
    registry->updateOneAction(forwarded);
    EXPECT_FALSE(forwarded->isEnabled());
    EXPECT_EQ(other.runs("ActTForward"), 0);
}

TEST_F(ActionUpdate, CheckableCommandsAreUpdatedAfterTheyRan)
{
    TActionRegistry* registry = window.registry();
    TAction* toggle = registry->createAction("ActTForwardCheck");
    window.forwardTarget = [&](TAction*, const QVariant&) -> QObject* { return &window; };
    registry->connectActions();
    // Qt flips the checked state on trigger; the handler's own state wins.
    window.toggleState = true;
    toggle->trigger();
    EXPECT_FALSE(window.toggleState);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(window.toggleState);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(ActionUpdate, PopupMenusAreConnectedUpdatedAndAnswerTheChosenKey)
{
    TActionRegistry* registry = window.registry();
    TActionUiHooks& hooks = ActionUiHooks();
    const TActionUiHooks saved = hooks;
    QVariant dataWhileShown;
    hooks.buildMenu = [&](const TActionKey& menuKey, TActionRegistry* owner, QWidget* parent) {
        EXPECT_EQ(menuKey, "PopupMenuTest");
        auto* menu = new QMenu(parent);
        menu->addAction(owner->createAction("ActTPlain"));
        menu->addAction(owner->createAction("ActTCheck"));
        return menu;
    };
    hooks.execMenu = [&](QMenu* menu, const QPoint&) -> QAction* {
        dataWhileShown = registry->forwardData();
        return menu->actions().value(1);
    };
    window.answers["ActTPlain"].enabled = false;
    bool customised = false;
    const TActionKey chosen = registry->popupMenu("PopupMenuTest", &window, QStringLiteral("clip 7"),
                                                  [&](QMenu*) { customised = true; });
    EXPECT_EQ(chosen, "ActTCheck");
    EXPECT_TRUE(customised);
    EXPECT_EQ(dataWhileShown, QVariant(QStringLiteral("clip 7")));
    EXPECT_FALSE(registry->forwardData().isValid()) << "popped afterwards";
    EXPECT_TRUE(registry->action("ActTPlain")->isConnected());
    EXPECT_FALSE(registry->action("ActTPlain")->isEnabled()) << "updated before it showed";

    hooks.buildMenu = nullptr;
    EXPECT_TRUE(registry->popupMenu("PopupMenuTest", &window).isEmpty()) << "no menu layer, no menu";
    hooks = saved;
}

} // namespace
