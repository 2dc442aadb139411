#pragma once

// A single-precision view of double-precision channels, converted once, on
// first access, into the calling thread's first scratch buffer: no block
// allocates once a thread has seen its largest block. The view must be read
// on the thread that made it, and holds until that thread converts again.

#include <cstdint>

struct TFloatChannelView
{
    // source may be null: the view then has no channels.
    void initialise(void* callerPointer, const double* const* sourceChannels, int32_t channelCount, int32_t frameCount);
    // Null without a source.
    float** floatChannels();

    float** converted = nullptr;
    int32_t state = -1;
    const double* const* source = nullptr;
    int32_t readiness = -1; // 0 with a source, -1 without
    int32_t channels = 0;
    int32_t frames = 0;
    void* caller = nullptr;
};
