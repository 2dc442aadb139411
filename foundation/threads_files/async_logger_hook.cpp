#include "foundation/threads_files/async_logger_hook.h"

#include <atomic>

namespace {

// Set on the main thread; channel writers read it on any thread.
std::atomic<TKorvaneAsyncLogger*> g_asyncLogger{nullptr};

} // namespace

void SetAsyncLogger(TKorvaneAsyncLogger* logger)
{
    g_asyncLogger.store(logger, std::memory_order_release);
}

TKorvaneAsyncLogger* AsyncLogger()
{
    return g_asyncLogger.load(std::memory_order_acquire);
}
