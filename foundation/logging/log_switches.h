#pragma once

// The logging switches of the start-up settings file "Startup.ini": read at
// start, edited by the preferences and the test harness, written back on save.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <atomic>
#include <functional>

class QSettings;

struct TLogSwitches
{
    // Read by the message handler on every logging thread; changed on the main thread.
    std::atomic<bool> logging{false};
    std::atomic<bool> logWindow{true};
    std::atomic<bool> logExternal{false}; // info messages also go to the debugger output and viewer
    std::atomic<bool> diagExtreme{false};
    // Negative is off and keeps the magnitude; 1 starts the error log, 2 also
    // drops the warning "Unable to open default EUDC font".
    std::atomic<int> errorLogging{-1};

    // Main thread only.
    QByteArray logRules; // the user's switch text, UTF-8
    QString diagCode1;
    QString diagCode2;
};

// The process-wide switches.
TLogSwitches& LogSwitches();
// The switch text "LogRules" of LogSwitches().
QByteArray& LogRulesSwitchText();

// Reads "logging", "logWindow", "logExternal", "LogRules", "diagExtreme",
// "diagCode1", "diagCode2" and "errorLogging" (an absent key keeps its
// value), then installs LogMessageHandler and, when given, calls
// previousHandlerCallback with the handler that was installed before.
void ReadLogSwitches(QSettings& settings,
                     const std::function<void(QtMessageHandler previous)>& previousHandlerCallback = {});
// Writes "logging", "logWindow", "logExternal", "LogRules" and "diagExtreme".
void WriteLogSwitches(QSettings& settings);

// The stored form of "errorLogging": "true" is 1; 0 and texts that are not
// decimal numbers are -1.
int ParseErrorLoggingLevel(const QString& text);
