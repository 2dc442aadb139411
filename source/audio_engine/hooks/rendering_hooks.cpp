#include "source/audio_engine/hooks/rendering_hooks.h"

#include <atomic>

namespace {

IRenderingHooks& NoRendering()
{
    static IRenderingHooks hooks;
    return hooks;
}

std::atomic<IRenderingHooks*> installedHooks{nullptr};

} // namespace

void InstallRenderingHooks(IRenderingHooks* hooks)
{
    installedHooks.store(hooks, std::memory_order_release);
}

IRenderingHooks& RenderingHooks()
{
    IRenderingHooks* hooks = installedHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoRendering();
}
