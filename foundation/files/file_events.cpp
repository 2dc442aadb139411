#include "foundation/files/file_events.h"

#include "foundation/threads/thread_context.h"

#include <atomic>

namespace {

std::atomic<TFileEventHook> g_fileEventHook{nullptr};

} // namespace

void SetFileEventHook(TFileEventHook hook)
{
    g_fileEventHook.store(hook, std::memory_order_release);
}

TFileEventHook FileEventHook()
{
    return g_fileEventHook.load(std::memory_order_acquire);
}

void SendFileEvent(const TPath& path, int event, const TPackedFileOpenFlags& flags)
{
    if (CurrentThreadContext().fileEventSuppression != 0)
        return;
    if (const TFileEventHook hook = FileEventHook())
        hook(path, event, flags);
}
