#pragma once

// The crash reporter: when the user switched crash reports on, the program
// keeps its main log file "Log/MainLog.txt" (cleared at start; every line
// that reaches the external log channel is appended) and installs handlers
// that write a crash report beside that file, with the backtrace and the end
// of the log.
//
// Start and stop run on the main thread; log lines come from any thread.

#include <QtCore/QString>

// Once per run, from the application's constructor. The log file's folder
// must exist. Without a usable log file the handlers are installed all the
// same and no log is kept. Stopped by itself at process exit.
void StartCrashReporter(const QString& applicationName, const QString& applicationVersion,
                        const QString& logFilePath);
// Closes the log and removes the handlers; nothing when never started.
void StopCrashReporter();

// Appends one line: at most 500 bytes of the text, then CR LF. Nothing when
// no log is open or the text is null.
void CrashReporterLogLine(const char* utf8Text);
// Lines go to the file as they come, so the file is always current; kept for
// callers that show the file.
void FlushCrashReporterLog();
// The open log's path, or a null string when no log is open.
QString CrashReporterLogFileName();

// The path of the report a crash would write now; empty when not started.
QString CrashReportFilePath();

inline constexpr int kCrashLogLineMax = 500;
// Named in every report, for the user who sends it in.
inline constexpr const char* kCrashSupportEMail = "support@halvorn.net";
inline constexpr const char* kCrashSupportUrl = "https://www.halvorn.net/support";
