#pragma once

// The per-thread context: every thread gets one on its first request, with
// its native id, its name, a main-thread flag and per-thread state of other
// parts. A context is used by its own thread only, so nothing in it is
// locked. The main thread is the one that runs the program's static
// initialisation.

#include "foundation/logging/error_report_scope.h"
#include "source/shared/inline_array.h"

#include <QtCore/QByteArray>

#include <cstdint>

class QThread;
class TThread;

class TThreadContext
{
public:
    // Registers "Unknown Thread" for the calling thread's id.
    explicit TThreadContext(bool isMainThread);
    // A context other than the main thread's takes its id out of the table
    // of thread names.
    ~TThreadContext();
    TThreadContext(const TThreadContext&) = delete;
    TThreadContext& operator=(const TThreadContext&) = delete;

    const uint64_t threadId;
    // Empty until a TThread copies its name in when it starts.
    QByteArray name;
    // While not 0, file deletion and renaming on this thread skip the file-event hook.
    int32_t fileEventSuppression = 0;
    // Nesting depth of configuration-key comparisons on this thread.
    int32_t keyCompareDepth = 0;
    const bool isMainThread;
    // Task scopes entered on this thread, innermost last.
    TInlineArray<const void*, 16> taskScopes;
    TErrorReportScope errorReportScope;
};

// The calling thread's context. After the first call on a thread: a thread-id
// comparison and one thread-local look-up, no allocation. A thread's context
// is deleted when the thread ends.
TThreadContext& CurrentThreadContext();
bool IsMainThread() noexcept;

// The TThread object that stands for the main thread, named "MainThread".
TThread* MainThreadObject();
// The main thread's QThread.
QThread* MainQThread();
