#pragma once

// The program-wide Qt message handler and its destinations: the error log,
// the acceptance-test harness, the log window, the debugger output and the
// external log viewer.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <functional>

// Warnings, critical and fatal messages, formatted.
using LogErrorHook = std::function<void(const QString& formatted)>;
// Every message, formatted, with its type.
using LogTestHook = std::function<void(QtMsgType type, const QString& formatted)>;
using LogWindowHook = std::function<void(QtMsgType type, const QString& formatted)>;

// Hooks are installed on the main thread and read by every logging thread.
void SetLogErrorHook(LogErrorHook hook);
// passOn: whether a message goes on to the later destinations after the hook took it.
void SetLogTestHook(LogTestHook hook, bool passOn);
// Also sets the pass-on flag.
void SetLogWindowHook(LogWindowHook hook);

// Runs on whatever thread produced the message, concurrently.
void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Known harmless Qt warnings that must not reach the error log.
bool IsIgnoredQtWarning(const QString& text);
// Debugger output in pieces of at most 32766 characters, under one mutex.
void WriteDebuggerOutput(const QString& text);
// The crash reporter's log first, then the external viewer.
void TraceToExternal(const QByteArray& utf8Text);

// While one lives, the messages of its thread skip the debugger output
// (standard error here) and reach only the other destinations: for a step
// that tells the user its outcome itself, once and plainly. Nests.
class TDebuggerOutputMute
{
public:
    TDebuggerOutputMute();
    ~TDebuggerOutputMute();
    TDebuggerOutputMute(const TDebuggerOutputMute&) = delete;
    TDebuggerOutputMute& operator=(const TDebuggerOutputMute&) = delete;
};

// Receives each NUL-terminated piece of debugger output; the default writes
// to standard error. Returns the writer it replaces.
using DebuggerOutputWriter = void (*)(const char16_t* text);
DebuggerOutputWriter SetDebuggerOutputWriter(DebuggerOutputWriter writer);

// Where the crash reporter's log and the tracer channel plug in when they
// start; empty until then. Set on the main thread before other threads log.
using ExternalLogWriter = void (*)(const QByteArray& utf8Text);
void SetCrashReporterLogWriter(ExternalLogWriter writer);
void SetTracerWriter(ExternalLogWriter writer);
