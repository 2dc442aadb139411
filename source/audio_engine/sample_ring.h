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

    // Ring use: copies (or mixes, by the gain) the oldest min(n, fill)
    // frames to the target from its offset, target channel i taking ring
    // channel i mod the ring's channels; consume drops them. The frames read.
    // real-time: no locks, no allocation
    int32_t read(double* const* target, int32_t targetChannels, int32_t targetOffset, int32_t n, bool consume,
                 double gain = kNoGainMarker);
    // Ring use: forgets the oldest min(n, fill) frames. real-time: no locks, no allocation
    int32_t drop(int32_t n) noexcept;
    // Ring use: a larger capacity keeping the content, which is first
    // rotated to start at 0; the new room is cleared. Not real-time.
    void grow(int32_t capacity);

    int32_t writePosition() const noexcept { return m_writePosition; }
    int32_t fill() const noexcept { return m_fill; }
    void setFill(int32_t fill) noexcept { m_fill = fill; }
    void setWritePosition(int32_t position) noexcept { m_writePosition = position; }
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

// A delay of length frames over a ring. Primed, output starts once the
// first length frames have gone in (the block that swallows them outputs
// fewer frames); unprimed, the ring starts full of length zero frames, so
// output starts at once, delayed by length. Sized outside the audio path.
class TDelayLine
{
public:
    void configure(int32_t channelCount, int32_t length, bool primed);
    // Takes n frames and writes the delayed frames that are due to the
    // output from its offset; answers how many. The output may be the
    // input. real-time: no locks; grows its ring only for a block longer
    // than any before
    int32_t process(const double* const* input, double* const* output, int32_t outputOffset, int32_t n);
    void clear();

    int32_t length() const noexcept { return m_length; }
    int32_t toSwallow() const noexcept { return m_toSwallow; }

private:
    TSampleRing m_ring;
    int32_t m_length = 0;
    int32_t m_toSwallow = 0;
    bool m_primed = false;
};
