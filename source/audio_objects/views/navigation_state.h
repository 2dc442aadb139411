#pragma once

// TNavigationState: the position, selection, visible range and zoom of one
// audio editor, as synced editors exchange them. Counted; shared through
// TRetainPtr and never changed once published. Main thread.

#include "source/shared/retain_ptr.h"

#include <atomic>
#include <cstdint>

struct TNavigationState
{
    std::atomic<int32_t> refCount{0};
    // The editing control that captured the state; its own view ignores it.
    const void* source = nullptr;
    // The capturing editor's display kind; the montage writes -10.
    int32_t kind = 0;
    int64_t cursor = 0;
    // {0, -1}: no selection.
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1;
    int64_t visibleFirst = 0;
    // The last frame shown, or the extent: the editors settle which.
    int64_t visibleSecond = 100;
    int64_t secondaryPosition = 0;
    double horizontalZoom = 1.0;
    double verticalZoom = 1.0;
    // Of the capturing document, to convert positions.
    int32_t sampleRate = 0;

    void retain() noexcept { refCount.fetch_add(1); }
    static void release(TNavigationState* state) noexcept
    {
        if (state && state->refCount.fetch_sub(1) == 1)
            delete state;
    }
};

using TNavigationStatePtr = TRetainPtr<TNavigationState>;

// The main workspace's coalescing of published states: while states are
// being applied a new one is dropped; otherwise it replaces the pending
// one, and one queued call gives the last pending state to every audio
// editor. The main window takes this over once it exists.
void PublishNavigationState(TNavigationStatePtr state);
// The state waiting for the queued call; null when none.
TNavigationStatePtr PendingNavigationState();
