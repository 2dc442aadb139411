#pragma once

// What the early pass over the command line records for later: the general
// layout to restore or apply at start and the acceptance-test requests.
// Written during the start-up, read afterwards; main thread.

#include "lib.qtx/source/application/command_line_results.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// 0 nothing; 5 restore the factory general layout; 4 restore the default one.
extern int commandLineStartupSetup;

// The general layout preset given with "layout", for the main window.
QString& CommandLineLayoutName();
void setCommandLineLayoutName(const QString& name);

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
