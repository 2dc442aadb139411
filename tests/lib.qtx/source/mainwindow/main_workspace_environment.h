#pragma once

// What a main workspace needs around it in a test: the command tables, a
// started project with its document manager and the window manager; the
// state changed for the test is put back at the end.

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"

#include <QtGui/QGuiApplication>

#include <memory>

struct TMainWorkspaceEnvironment
{
    void setUp()
    {
        if (!FindActionDescriptor(QByteArrayLiteral("ActOpenWave")))
            RegisterProgramCommandTables();
        // The framework's own commands, which the GUI application registers.
        if (!FindActionDescriptor(QByteArrayLiteral("ActSave")))
            RegisterActionDescriptors(kCommandTable6);
        // Questions answer with their default button and log their text.
        SetRunModeFromFirstArgument(u"--unit_test");
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        project = std::make_unique<TProject>(nullptr, false);
        manager = std::make_unique<TDocManager>(project.get(), false);
        project->start();
        windowManager = std::make_unique<TWindowManager>();
        savedMainWindowHooks = MainWindowHooks();
    }

    // After the workspace is gone.
    void tearDown()
    {
        MainWindowHooks() = savedMainWindowHooks;
        MainWorkspaceHooks() = TMainWorkspaceHooks();
        windowManager.reset();
        project.reset();
        manager.reset();
        SetRunModeFromFirstArgument(u"");
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    std::unique_ptr<TProject> project;
    std::unique_ptr<TDocManager> manager;
    std::unique_ptr<TWindowManager> windowManager;
    TMainWindowHooks savedMainWindowHooks;
    bool quitOnLastWindow = true;
};
