#include "source/audio_engine/hooks/playback_hooks.h"

#include <atomic>

namespace {

IPlaybackHooks& NoEditors()
{
    static IPlaybackHooks hooks;
    return hooks;
}

std::atomic<IPlaybackHooks*> installedHooks{nullptr};

} // namespace

TFrameRange IPlaybackHooks::playRangeFor(IPlaybackDocument* document, TPlayRangeOptions options) const
{
    if (document == nullptr)
        return {0, -1};
    TFrameRange range = document->selection();
    const bool rolls = options.testAnyFlags(TPlayRangeOptions(EPlayRangeOption::PreRoll) | EPlayRangeOption::PostRoll);
    if (range.second < range.first && rolls) {
        const int64_t cursor = document->cursorPosition();
        range = {cursor, cursor};
    }
    return range;
}

void InstallPlaybackHooks(IPlaybackHooks* hooks)
{
    installedHooks.store(hooks, std::memory_order_release);
}

IPlaybackHooks& PlaybackHooks()
{
    IPlaybackHooks* hooks = installedHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoEditors();
}
