#pragma once

// The crash reporter's entries, by the names the start-up calls: an exception
// filter installed and removed, the texts of the report, and logs that are
// opened on a file, cleared, appended to, flushed, closed and attached to
// every report. Here they are served by our own crash signal handlers, which
// write the report beside the first attached log.
//
// Texts are NUL-terminated 16-bit text. A log handle is a pointer-sized
// number, 0 for none. The filter, the texts and opening and closing logs
// belong to the main thread; log entries come from any thread.

#include <QtCore/QString>

#include <cstdint>

using TCrashLogHandle = intptr_t;

// The longest log entry, in bytes of the line.
inline constexpr int kCrashLogLineMax = 500;

// The filter: the crash signal handlers. Removing it also forgets the texts
// and the attached files, which only served its reports.
void BT_InstallSehFilter();
void BT_UninstallSehFilter();
// Kept for the report; our handlers have no options.
bool BT_SetFlags(uint32_t flags);
bool BT_SetAppName(const char16_t* name);
bool BT_SetAppVersion(const char16_t* version);
bool BT_SetSupportEMail(const char16_t* address);
bool BT_SetSupportURL(const char16_t* url);
// Kind 1 is the first line of a report, kind 2 the explanation after it.
bool BT_SetDialogMessage(int kind, const char16_t* text);

// Opens (creates) the file for appending; 0 when it cannot be opened or
// every log slot is taken. The format is kept; lines are plain text.
TCrashLogHandle BT_OpenLogFile(const char16_t* path, int format);
bool BT_CloseLogFile(TCrashLogHandle handle);
// Entries go to the file as they come; nothing waits in a buffer.
bool BT_FlushLogFile(TCrashLogHandle handle);
// Valid until the log is closed; null for a handle that names no open log.
const char16_t* BT_GetLogFileName(TCrashLogHandle handle);
bool BT_SetLogFlags(TCrashLogHandle handle, uint32_t flags);
// Empties the file.
bool BT_ClearLog(TCrashLogHandle handle);
// One line: each 16-bit unit carries one byte of the text (units above 0xFF
// are written as "?"), at most kCrashLogLineMax of them, then CR LF. Lines of
// several threads never interleave.
bool BT_AppLogEntry(TCrashLogHandle handle, int level, const char16_t* text);
// The file's end goes into every report (at most four files; the same file
// twice counts once).
bool BT_AddLogFile(const char16_t* path);

// Where the installed filter writes its report; empty while none is installed.
QString CrashHookReportPath();
