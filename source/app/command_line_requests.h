#pragma once

// What the early pass over the command line records for later: the general
// layout to restore or apply at start and the acceptance-test requests.
// Written during the start-up, read afterwards; main thread.

// The layout requests go to the main window's start-up procedure
// (commandLineStartupSetup, setCommandLineLayoutName).

#include "lib.qtx/source/application/command_line_results.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TAcceptanceTestOptions
{
    int quitAfterTesting = 0; // 0 never, 1 "always", 2 "ifsuccess"
    QStringList tests;
    QString sourceRoot;
    QString destinationRoot;
    bool openTestUi = true;
    bool silentTesting = false;
    bool profilerContext = false;
    bool persistentTestLogging = false;
};
TAcceptanceTestOptions& AcceptanceTestOptions();

// The early pass over the process's own command line: a switch or an
// option value found by the parser, recorded for the start-up. A refused
// value gives an error, which ends the start-up.
void RecordEarlySwitch(const QString& name);
ECommandLineResults RecordEarlyParameter(const QString& name, const QString& value);
