#pragma once

// Reading a frame range of an audio file's version into memory, writing a
// processed buffer back over a range as one undoable edit, copying the data
// of a version, and storing one sample in a file's sample format. For
// processes that work on a range in memory instead of streaming it through
// the runner. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_buffer.h"

#include <QtCore/QString>

#include <cstdint>

class TWave;
class TWaveModel;

// The stereo modes of the range readers: the channels as they are, or the
// first two as mid = (l + r) / 2 and side = (l - r) / 2.
enum EStereoMode : int32_t {
    kStereoLeftRight = 0,
    kStereoMidSide = 1,
};

// Reads frames [first, first + frames) of the masked channels into the
// channel pointers from offset on, in the sample type of the pointers (double
// or float); what the file does not deliver stays as it was.
template <typename T>
void ReadVersionFramesInto(const TRetainPtr<TWaveModel>& version, uint64_t mask, int64_t first, int32_t frames,
                           T* const* channels, int32_t channelCount, int32_t offset);

// Sizes the buffer to the range's length and its channels (mask 0: every
// channel of the version; bits beyond the version's channels count for
// nothing), or to two channels in mid/side mode, and reads the range. Frames
// outside the version read as silence. Always 1.
int32_t ReadVersionRange(const TRetainPtr<TWaveModel>& version, const TAudioRange& range, TSampleBuffer<double>* buffer,
                         int32_t midSideMode);

// What the file writer of a large write-back passes on when it finishes.
struct TWriteBackFinalize
{
    std::pair<int64_t, int64_t> range{0, -1};
    double startTime = 0.0;
    int32_t flag = 0;
};

// Replaces frames first..last of the masked channels with the buffer's first
// last - first + 1 frames, channel i of the buffer going to the i-th channel
// of the mask; one undo step. In mid/side mode with two channels the buffer
// is turned back into left/right in place first. Small buffers are edited in
// memory as "Audio Processed"; large ones as a 64-bit edit named by the
// title. False, with the document unchanged, for an empty or negative range,
// a range that starts beyond the end, a mask without channels of the file,
// or a buffer too small for the range.
[[nodiscard]] bool WriteBufferIntoWaveRange(TWave* wave, int32_t midSideMode, TSampleBuffer<float>* buffer,
                                            int64_t first, int64_t last, const TWriteBackFinalize& finalize,
                                            uint64_t channelMask, const QString& title);

// The buffer bytes up to which a write-back stays in memory.
inline constexpr int64_t kWriteBackMemoryLimit = 0xffc0;

// Shares every part of the source's data: segment lists, format description,
// sample pattern, markers, root files and sampler data.
void CopyWaveVersionData(TWaveModel& destination, const TWaveModel& source);

// Stores the value at sample index a x b of the buffer in the sample format
// of the format word; nothing for a word it does not know.
void StoreSampleInFormat(void* buffer, int32_t a, int32_t b, int32_t formatWord, double value);
// The bytes StoreSampleInFormat writes per sample for the word; 0 when it writes none.
int32_t StoredSampleBytes(int32_t formatWord);
