// The audio-file editor's commands join the main window's registry while the
// window is built: after the modules' commands and before the window's own
// playback and workspace commands.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "lib.qtx/source/actions/action_registry.h"

#include "tests/lib.qtx/source/mainwindow/main_workspace_environment.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

TEST(MainWorkspaceEditorActions, RegisteredBetweenModulesAndTheWindowsOwnCommands)
{
    TMainWorkspaceEnvironment environment;
    environment.setUp();
    QStringList order;
    QObject* givenRegistry = nullptr;
    bool ownCommandsPresent = true;
    TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    hooks.addModuleActions = [&order](QWidget*) { order.append(QStringLiteral("modules")); };
    hooks.addWaveEditorActions = [&](QObject* registry) {
        order.append(QStringLiteral("audio-file editor"));
        givenRegistry = registry;
        auto* actions = qobject_cast<TActionRegistry*>(registry);
        ownCommandsPresent = actions && actions->action("ActStartPlayback");
        if (actions)
            actions->createAction(TActionKey("ActNormalizer"));
    };

    QPointer<TMainWorkspace> window = new TMainWorkspace;
    EXPECT_EQ(order, QStringList({QStringLiteral("modules"), QStringLiteral("audio-file editor")}));
    EXPECT_EQ(givenRegistry, window->actionRegistry());
    EXPECT_FALSE(ownCommandsPresent) << "the window's own commands came first";
    ASSERT_NE(window->actionRegistry(), nullptr);
    EXPECT_NE(window->actionRegistry()->action("ActNormalizer"), nullptr);
    EXPECT_NE(window->actionRegistry()->action("ActStartPlayback"), nullptr);

    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    environment.tearDown();
}
