#pragma once

// The process-wide file-event hook: the log of files being recorded learns
// through it which files are opened, closed, deleted and renamed.

#include "foundation/files/file_open_flags.h"

class TPath;

enum EFileEvent : int {
    kFileOpened = 0,  // by the file object; the file's flags
    kFileClosed = 1,  // by the file object; the file's flags
    kFileDeleted = 2, // by DeleteFileWithMessage; zero flags
    kFileRenamed = 3, // by RenameWithMessage, with the new path; zero flags
};

// Called on the thread that did the operation.
using TFileEventHook = void (*)(const TPath& path, int event, const TPackedFileOpenFlags& flags);

// Installed once during start-up, before other threads touch files.
void SetFileEventHook(TFileEventHook hook);
TFileEventHook FileEventHook();

// Hands the event to the hook unless there is none or this thread suppresses
// file events (TThreadContext::fileEventSuppression is not 0).
void SendFileEvent(const TPath& path, int event, const TPackedFileOpenFlags& flags = {});
