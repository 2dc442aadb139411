#pragma once

// The reading pass behind every image build: the frames of an audio file
// block by block, as floats, into a block processor. The pass reads through
// a handle of its own (a disk file opened again for reading, or the memory
// file's bytes), so that it never moves the position of the file object
// that displays and players share.

#include <cstdint>

class IProgressObserver;
class TAudioFile;

class IImageBlockProcessor
{
public:
    virtual ~IImageBlockProcessor() = default;

    // phase 0: the first block, 1: the following ones, 2: the end of the
    // pass (no samples). A negative answer fails the pass.
    virtual int32_t process(const float* const* channels, int32_t frames, int32_t phase) = 0;
    virtual int32_t preferredBlockSize() const { return 4096; }
};

struct TImagePassRange
{
    int64_t first = 0;
    int64_t last = -1; // inclusive; -1: the file's last frame
    int64_t margin = 0; // frames read before and after the range; silence outside the file
    bool midSide = false; // the first two channels as (L + R) / 2 and (L - R) / 2
};

// Every channel of the range; progress in at most 100 steps to the observer
// (null: none), whose answer 1 cancels. False when cancelled, on a read error
// and when the processor fails; the processor then gets no end phase.
bool RunImageBuildPass(const TAudioFile& file, const TImagePassRange& range, IImageBlockProcessor& processor,
                       IProgressObserver* observer);
