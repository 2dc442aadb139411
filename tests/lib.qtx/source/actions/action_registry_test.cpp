#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include "test_commands.h"

#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWhatsThis>

namespace {

class ActionRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestCommands();
        ClearKeyShortcuts();
    }
    void TearDown() override { SetMainWindowRegistry(nullptr); }
};

TEST_F(ActionRegistry, VariantsCreateTheirTemplateOnce)
{
    TTestWindow window;
    TActionRegistry* registry = window.registry();
    TAction* variant = registry->createAction("ActTPreset>2");
    ASSERT_NE(variant, nullptr);
    TAction* templateAction = registry->action("ActTPreset");
    ASSERT_NE(templateAction, nullptr);
    EXPECT_TRUE(templateAction->isTemplate());
    EXPECT_FALSE(templateAction->isVisible());

    EXPECT_EQ(variant->objectName(), "ActTPreset");
    EXPECT_EQ(variant->key(), "ActTPreset>2");
    EXPECT_TRUE(variant->text().isEmpty()) << "the variant's own record has no text";
    EXPECT_EQ(variant->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)) << "the variant's own default";

    TAction* other = registry->createAction("ActTPreset>1");
    EXPECT_EQ(registry->action("ActTPreset"), templateAction) << "one template for all variants";
    EXPECT_EQ(other->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    EXPECT_EQ(registry->createAction("ActTPreset>2"), variant) << "the same key gives the same action";
    EXPECT_EQ(registry->createAction("ActTPreset>9"), nullptr) << "no record, no action";
}

TEST_F(ActionRegistry, CreationFollowsTheOptions)
{
    TTestWindow window;
    TActionRegistry* registry = window.registry();
    struct TCase
    {
        const char* key;
        bool checkable;
        bool forwardSimple;
    };
    const TCase cases[] = {
        {"ActTPlain", false, false},
        {"ActTCheck", true, false},
        {"ActTState", true, false},
    };
    for (const TCase& c : cases) {
        TAction* action = registry->createAction(c.key);
        ASSERT_NE(action, nullptr) << c.key;
        EXPECT_EQ(action->isCheckable(), c.checkable) << c.key;
        EXPECT_EQ(action->isForwardSimple(), c.forwardSimple) << c.key;
        EXPECT_TRUE(window.actions().contains(action)) << "added to the target widget";
    }
    TAction* indirect = registry->createAction("ActTSilent", "ActTSilent", nullptr, false, nullptr);
    EXPECT_TRUE(indirect->isForwardSimple()) << "an indirect command runs through the window";
    EXPECT_EQ(registry->createAction("ActTDev"), nullptr) << "developer commands need DeveloperUi";
    EXPECT_EQ(registry->createAction("ActNoSuchCommand"), nullptr);

    registry->excludeContext(0x999);
    EXPECT_EQ(registry->createAction("ActTOther"), nullptr);
}

TEST_F(ActionRegistry, StatusTipOfAMultiLineHelpIsOneLine)
{
    TTestWindow window;
    TAction* action = window.registry()->createAction("ActTHelp");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->statusTip(), "First line Second line");
    EXPECT_EQ(action->whatsThis(), "First line<br>Second line<ul><li>item</li></ul>");
}

TEST_F(ActionRegistry, GlobalCommandsLiveInTheMainRegistry)
{
    TTestWindow mainWindow;
    SetMainWindowRegistry(mainWindow.registry());
    TTestWindow toolWindow;
    TActionRegistry* tool = toolWindow.registry();

    TAction* global = tool->createAction("ActTGlobal");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(tool->action("ActTGlobal"), nullptr);
    EXPECT_EQ(mainWindow.registry()->action("ActTGlobal"), global);
    EXPECT_TRUE(tool->kind() & TActionRegistry::UsesMainRegistry);

    TAction* document = tool->createAction("ActTDoc");
    EXPECT_EQ(mainWindow.registry()->action("ActTDoc"), document) << "document commands too";
    TActionRegistry keeping(&toolWindow, "Keeping", TActionRegistry::KeepsDocumentCommands, QIcon());
    EXPECT_EQ(keeping.action("ActTDoc"), nullptr);
    EXPECT_NE(keeping.createAction("ActTDoc"), document) << "unless the registry keeps them";

    EXPECT_FALSE(global->isConnected());
    tool->connectActions();
    EXPECT_TRUE(global->isConnected()) << "connecting the tool window connects the main registry";
}

TEST_F(ActionRegistry, HandlersRunOnTrigger)
{
    TTestWindow window;
    TActionRegistry* registry = window.registry();
    TAction* plain = registry->createAction("ActTPlain");
    TAction* state = registry->createAction("ActTState");
    registry->connectActions();
    EXPECT_TRUE(plain->isConnected());
    EXPECT_EQ(plain->registry(), registry);

    plain->trigger();
    EXPECT_EQ(window.runs("ActTPlain"), 1);
    state->trigger();
    state->trigger();
    EXPECT_EQ(window.states, (QList<bool>{true, false})) << "the handler receives the new checked state";
    emit state->signalUpdateRequest();
    EXPECT_EQ(window.states.size(), 2) << "not connected to update requests";

    window.answers["ActTPlain"].enabled = false;
    plain->trigger();
    EXPECT_EQ(window.runs("ActTPlain"), 1) << "a refusing handler does not run the command";
}

TEST_F(ActionRegistry, MissingHandlersLeaveTheActionDisconnectedButMarked)
{
    TTestWindow window;
    TActionRegistry* registry = window.registry();
    TAction* orphan = registry->createAction("ActTHelp"); // the window has no _ActTHelp
    EXPECT_FALSE(registry->connectAction(orphan, "ActTHelp", false));
    EXPECT_TRUE(orphan->isConnected()) << "not retried";
    EXPECT_TRUE(registry->connectAction(orphan, "ActTHelp", false));
}

TEST_F(ActionRegistry, ForwardedCommandsRunOnTheChosenTarget)
{
    TTestWindow window;
    TTestWindow other;
    window.forwardTarget = [&](TAction*, const QVariant&) -> QObject* { return &other; };
    TActionRegistry* registry = window.registry();
    TAction* forwarded = registry->createAction("ActTForward");
    registry->connectActions();
    forwarded->trigger();
    EXPECT_EQ(window.runs("ActTForward"), 0);
    EXPECT_EQ(other.runs("ActTForward"), 1);

    forwarded->setData(QStringLiteral("payload"));
    forwarded->trigger();
    EXPECT_EQ(other.forwardedData.last(), QVariant(QStringLiteral("payload"))) << "the form with data";

    window.forwardTarget = [](TAction*, const QVariant&) -> QObject* { return nullptr; };
    forwarded->trigger();
    EXPECT_EQ(other.runs("ActTForward"), 2) << "no target, nothing runs";
    registry->updateOneAction(forwarded);
    EXPECT_FALSE(forwarded->isEnabled()) << "and the update disables it";
}

TEST_F(ActionRegistry, SimpleCommandsAWindowCannotHandleGoWhereItsForwardedOnesGo)
{
    // The main window registers the editors' commands without handling
    // them: the focused editor carries them out.
    QWidget plainWindow;
    TTestWindow editor;
    TActionRegistry registry(&plainWindow, "PlainWindow", 0, QIcon());
    TAction* simple = registry.createAction("ActTPlain", "ActTPlain", nullptr, false, nullptr);
    ASSERT_TRUE(simple->isForwardSimple());
    const auto toEditor = [&](TAction*, const QVariant&) -> QObject* { return &editor; };
    ForwardAction(&registry, simple, true, toEditor);
    EXPECT_EQ(editor.runs("ActTPlain"), 1);

    TTestWindow handling;
    TActionRegistry own(&handling, "Handling", 0, QIcon());
    TAction* handled = own.createAction("ActTPlain", "ActTPlain", nullptr, false, nullptr);
    ForwardAction(&own, handled, true, toEditor);
    EXPECT_EQ(handling.runs("ActTPlain"), 1) << "a window with the handler runs it itself";
    EXPECT_EQ(editor.runs("ActTPlain"), 1);
}

TEST_F(ActionRegistry, ExecActionTracksRepetitionAndWhatsThisMode)
{
    TTestWindow window;
    TTestWindow other;
    window.forwardTarget = [&](TAction*, const QVariant&) -> QObject* { return &other; };
    TActionRegistry* registry = window.registry();
    TAction* forwarded = registry->createAction("ActTForward");
    registry->connectActions();

    TAction* second = registry->createAction("ActTForward2");
    registry->connectActions();
    forwarded->trigger();
    EXPECT_FALSE(registry->isRepeated());
    forwarded->trigger();
    EXPECT_TRUE(registry->isRepeated());
    second->trigger();
    EXPECT_FALSE(registry->isRepeated());
    forwarded->trigger();
    EXPECT_FALSE(registry->isRepeated()) << "another command in between";

    QWhatsThis::enterWhatsThisMode();
    forwarded->trigger();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode()) << "the mode ends";
    EXPECT_EQ(other.runs("ActTForward"), 3) << "help instead of the command";
}

TEST_F(ActionRegistry, ExecuteByKeyPrefersTheWidgetsEnabledAction)
{
    TTestWindow first;
    TTestWindow second;
    TAction* outside = first.registry()->createAction("ActTPlain");
    TAction* inside = second.registry()->createAction("ActTPlain");
    first.registry()->connectActions();
    second.registry()->connectActions();

    EXPECT_TRUE(ExecuteActionByKey("ActTPlain", &second));
    EXPECT_EQ(second.runs("ActTPlain"), 1);
    EXPECT_EQ(first.runs("ActTPlain"), 0);

    inside->setEnabled(false);
    EXPECT_TRUE(ExecuteActionByKey("ActTPlain", &second));
    EXPECT_EQ(first.runs("ActTPlain"), 1) << "falls back to the action outside";

    outside->setEnabled(false);
    EXPECT_FALSE(ExecuteActionByKey("ActTPlain", &second));
    EXPECT_FALSE(ExecuteActionByKey("ActTNoSuch", nullptr));
}

TEST_F(ActionRegistry, ListedInOrderAndRemovedOnDestruction)
{
    auto first = std::make_unique<TTestWindow>();
    auto second = std::make_unique<TTestWindow>();
    first->registry()->createAction("ActTCheck");
    TAction* last = second->registry()->createAction("ActTCheck");
    TActionRegistry* found = nullptr;
    EXPECT_EQ(FindActionInAnyRegistry("ActTCheck", &found), last);
    EXPECT_EQ(found, second->registry());
    TActionRegistry* secondRegistry = second->registry();
    second.reset();
    EXPECT_FALSE(AllActionRegistries().contains(secondRegistry));
    EXPECT_NE(FindActionInAnyRegistry("ActTCheck", &found), nullptr);
    EXPECT_EQ(found, first->registry());
}

TEST_F(ActionRegistry, ButtonsBindToTheirCommands)
{
    TTestWindow window;
    auto* button = new QPushButton(QStringLiteral("Plain"), &window);
    button->setObjectName("m_ActTPlain");
    button->setWhatsThis(QStringLiteral("Button help"));
    auto* skipped = new QPushButton(&window);
    skipped->setObjectName("m_ActTCheck");
    skipped->setProperty("_cm_NoActionToConnect", true);
    TActionRegistry* registry = window.registry();
    registry->bindButtons(&window);
    registry->connectActions();

    TAction* action = registry->action("ActTPlain");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->boundButton(), button);
    EXPECT_EQ(registry->action("ActTCheck"), nullptr);
    EXPECT_EQ(registry->actionOf(button), action);
    EXPECT_EQ(registry->actionOf(action), action);
    button->click();
    EXPECT_EQ(window.runs("ActTPlain"), 1);

    QPushButton nameless(&window);
    EXPECT_EQ(registry->createActionForButton(&nameless), nullptr);
}

TEST_F(ActionRegistry, RecordingRegistryHoldsItsTable)
{
    QWidget recordingWindow;
    std::unique_ptr<TActionRegistry> registry(CreateRecordingRegistry(&recordingWindow));
    EXPECT_EQ(registry->name(), "RecordingRegistry");
    EXPECT_EQ(registry->kind(), TActionRegistry::OwnShortcutScope);
    EXPECT_EQ(registry->title(), "Record Window");
    EXPECT_EQ(registry->actions().size(), 11);
    ASSERT_NE(registry->action("ActStartRecord"), nullptr);
    EXPECT_EQ(registry->action("ActStartRecord")->shortcut(), QKeySequence(Qt::Key_Asterisk));
}

} // namespace
