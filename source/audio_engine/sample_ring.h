#pragma once

// TSampleRing: a multi-channel buffer of doubles that the queue elements
// use as a ring (a dry-signal tap, the copy of a tail) or as a linear buffer
// (the copy of a head, a crossfade). Sized outside the audio path; writing
// and dropping never allocate. One thread at a time.

#include "audio_types/sample_buffer.h"
#include "source/audio_engine/sample_blocks.h"

#include <cstdint>

class TSampleRing
{
public:
    // Room for channelCount channels of capacity frames, emptied. Not real-time.
    void resize(int32_t channelCount, int32_t capacity);
    void clear() noexcept
    {
        m_writePosition = 0;
        m_fill = 0;
    }

    // Linear use: writes (copies or mixes, by the gain) what fits before the
    // end, without wrapping; fill is left alone. The frames written.
    // real-time: no locks, no allocation
    int32_t append(const double* const* source, int32_t sourceOffset, int32_t n, double gain = kNoGainMarker);
    // All n frames or nothing: without overwrite a ring with too little
    // room writes nothing (false). real-time: no locks, no allocation
    bool push(const double* const* source, int32_t sourceOffset, int32_t n, bool overwrite);
    // Ring use: writes run by run until n frames are written or no room is
    // left, wrapping at the capacity; fill grows up to the capacity. The
    // frames written. real-time: no locks, no allocation
    int32_t write(const double* const* source, int32_t sourceOffset, int32_t n, bool overwrite,
                  double gain = kNoGainMarker);
    // The frames that can be written at the write position in one run.
    int32_t contiguousSpace(bool overwrite) const noexcept;
    // Linear use: moves the frames from fill up to the write position to the
    // front and forgets the first fill frames; false when fill <= 0.
    // real-time: no locks, no allocation
    bool dropFront();

    int32_t writePosition() const noexcept { return m_writePosition; }
    int32_t fill() const noexcept { return m_fill; }
    void setFill(int32_t fill) noexcept { m_fill = fill; }
    int32_t channelCount() const noexcept { return m_channelCount; }
    int32_t capacity() const noexcept { return m_capacity; }
    double* const* channels() const noexcept { return m_channels.channelPointers(); }

private:
    int32_t m_writePosition = 0;
    int32_t m_fill = 0;
    TSampleBuffer<double> m_channels;
    int32_t m_channelCount = 0;
    int32_t m_capacity = 0;
};
