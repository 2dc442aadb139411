#include "source/audio_engine/hooks/application_hooks.h"

#include "foundation/system/exception.h"

#include <atomic>

namespace {

IEngineApplicationHooks& NoApplication()
{
    static IEngineApplicationHooks hooks;
    return hooks;
}

std::atomic<IEngineApplicationHooks*> installedApplicationHooks{nullptr};

} // namespace

void IEngineApplicationHooks::showNoAudioInputsNotice(const QString& text)
{
    ShowEngineErrorText(text);
}

void InstallEngineApplicationHooks(IEngineApplicationHooks* hooks)
{
    installedApplicationHooks.store(hooks, std::memory_order_release);
}

IEngineApplicationHooks& EngineApplicationHooks()
{
    IEngineApplicationHooks* hooks = installedApplicationHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoApplication();
}

void ShowEngineErrorText(const QString& text)
{
    TErrorPolicy policy;
    policy.noThrow = true;
    RaiseException(policy, text, 0);
}
