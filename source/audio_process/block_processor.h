#pragma once

// The block processors of the offline processes and analyses, driven by the
// runners in blocks of up to 4096 frames, in one or more passes; and the
// read cursor the in-memory runners take their input through.
//
// Processors are plain objects owned by the code that runs them (usually on
// its stack); the interfaces have no virtual destructor on purpose.

#include "audio_types/sample_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Frames per block of the runners.
inline constexpr int32_t kProcessBlockFrames = 4096;

// What the view handed to process holds.
enum EProcessInput : int32_t {
    kBlock = 0, // 1 to 4096 frames of input
    kDrain = 1, // no new input: called again after kMoreOutput
    kEndOfInput = 2, // the input of this pass is exhausted; 0 frames
};

// What the runner does after a process call.
enum EProcessResult : int32_t {
    kNeedInput = 0, // nothing written: read the next block
    kOutputReady = 1, // write the output, read the next block
    kMoreOutput = 2, // write the output, call again with kDrain
    kFinished = 3, // write the output, end the pass with success
    kNextPass = 4, // nothing written: run a further pass over the whole range
    kFailed = 6, // nothing written: the run fails
};

// A block of input as the processor sees it.
template <typename T>
struct TProcessBlockViewOf
{
    T* const* channels = nullptr;
    int32_t channelCount = 0;
    int32_t frameCount = 0;
};
using TProcessBlockView = TProcessBlockViewOf<double>;
using TProcessBlockViewFloat = TProcessBlockViewOf<float>;

// The buffer's channel pointers, channel count and current frame count.
template <typename T>
TProcessBlockViewOf<T> MakeProcessBlockView(const TSampleBuffer<T>& buffer)
{
    return {buffer.channelPointers(), buffer.channelCount(), buffer.length()};
}

template <typename T>
class IReadWriteProcessor
{
public:
    // Writes its frames from frame 0 of output and sets output's length to
    // the number written (at most 4096: with more to give it answers
    // kMoreOutput).
    virtual EProcessResult process(const TProcessBlockViewOf<T>& input, TSampleBuffer<T>& output,
                                   EProcessInput flag) = 0;
    // The user cancelled the run.
    virtual void cancel() {}

protected:
    ~IReadWriteProcessor() = default;
};

template <typename T>
class IReadOnlyProcessor
{
public:
    // Only kBlock and kEndOfInput are passed; kFailed, kNextPass and
    // kFinished are acted on, every other answer lets the run go on.
    virtual EProcessResult process(const TProcessBlockViewOf<T>& input, EProcessInput flag) = 0;
    // Frames per block wanted; asked once per run, before the first pass.
    virtual int32_t blockSize() { return kProcessBlockFrames; }
    virtual void cancel() {}

protected:
    ~IReadOnlyProcessor() = default;
};

// Copies every block through unchanged (batch conversion, plain copies).
class TJustCopyProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;
};

// A read cursor over existing channel arrays: frames from position up to
// limit may be read.
template <typename T>
class TChannelCursor
{
public:
    // Cursor channel i reads source channel (i modulo the source's count)
    // from frameOffset on; every pointer is null for a null or empty source.
    void assign(T* const* source, int32_t sourceChannels, int32_t channels, int32_t frameOffset)
    {
        pointers.assign(size_t(std::max(channels, 0)), nullptr);
        channelCount = std::max(channels, 0);
        if (!source || sourceChannels <= 0)
            return;
        for (int32_t i = 0; i < channelCount; ++i) {
            T* channel = source[i % sourceChannels];
            pointers[size_t(i)] = channel ? channel + frameOffset : nullptr;
        }
    }

    int32_t available() const { return std::max(limit - position, 0); }

    int32_t limit = 0;
    int32_t position = 0;
    int32_t channelCount = 0;
    int32_t frameCount = 0;
    std::vector<T*> pointers;
};

// Copies min(available, room) frames of every destination channel from the
// cursor's position to the destination's end (its length grows, within the
// frames it has allocated) and advances the cursor; returns the frames
// copied. Destination channels beyond the cursor's, or with a null source,
// get zeros.
template <typename T>
int32_t AppendFrom(TSampleBuffer<T>& destination, TChannelCursor<T>& source)
{
    const int32_t at = destination.length();
    const int32_t room = std::max(destination.allocatedFrames() - at, 0);
    const int32_t frames = std::min(source.available(), room);
    if (frames <= 0)
        return 0;
    destination.setSize(destination.channelCount(), at + frames);
    for (int32_t c = 0; c < destination.channelCount(); ++c) {
        T* out = destination.channel(c) + at;
        const T* in = c < source.channelCount ? source.pointers[size_t(c)] : nullptr;
        if (in)
            std::memcpy(out, in + source.position, sizeof(T) * size_t(frames));
        else
            std::fill_n(out, frames, T(0));
    }
    source.position += frames;
    return frames;
}
