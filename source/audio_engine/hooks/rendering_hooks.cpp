#include "source/audio_engine/hooks/rendering_hooks.h"

#include <atomic>

namespace {

IRenderingHooks& NoRendering()
{
    static IRenderingHooks hooks;
    return hooks;
}

std::atomic<IRenderingHooks*> installedRenderingHooks{nullptr};

} // namespace

void InstallRenderingHooks(IRenderingHooks* hooks)
{
    installedRenderingHooks.store(hooks, std::memory_order_release);
}

IRenderingHooks& RenderingHooks()
{
    IRenderingHooks* hooks = installedRenderingHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoRendering();
}
