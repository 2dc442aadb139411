#include "source/audio_engine/hooks/playback_hooks.h"

#include <atomic>

namespace {

IPlaybackHooks& NoPlaybackHooks()
{
    static IPlaybackHooks hooks;
    return hooks;
}

std::atomic<IPlaybackHooks*> installedPlaybackHooks{nullptr};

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
    installedPlaybackHooks.store(hooks, std::memory_order_release);
}

IPlaybackHooks& PlaybackHooks()
{
    IPlaybackHooks* hooks = installedPlaybackHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoPlaybackHooks();
}
