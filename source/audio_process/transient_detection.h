#pragma once

// Audio cue points near a position of an audio file: onsets, where the
// sound rises sharply, and ends, where it falls away, each placed on a
// nearby zero crossing. DetectAudioCuePoints works only on the version it
// is given and its own buffers, so the views run it on a pool thread with a
// snapshot of the file's version.

#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"

#include "audio_types/sample_buffer.h"

#include <cstdint>
#include <vector>

class TWaveModel;

// The settings group "TransientDetectorConfig": which tools ask for
// detection and how many cue points remain on each side of the position.
struct TTransientDetectorConfig
{
    int32_t maxTransients = 2;                      // "num2"
    bool detectTransients_whenSelecting = true;     // "d1"
    bool detectTransients_whenTimeRulerCursor = true; // "d2"
    bool detectTransients_whenCursorShift = true;   // "d3"
};
TTransientDetectorConfig& TransientDetectorConfig();

// Bits of the view's snapping option word that ask for detection.
inline constexpr int32_t kCuePointOnsetBit = 15;
inline constexpr int32_t kCuePointEndBit = 16;

struct TCuePointRequest
{
    int64_t position = 0;     // the reference frame
    uint64_t channelMask = 0; // the channels read; 0: every channel
    int32_t midSideMode = 0;  // 0 left/right, 1 mid/side
    int64_t radius = 5;       // half the analysis window, in seconds
    int32_t count = 2;        // cue points kept on each side of the position; 0 or less: all
    bool detectOnsets = false;
    bool detectEnds = false;
};

struct TCuePointResult
{
    std::vector<int64_t> onsets; // ascending
    int32_t onsetAfter = -1;     // first onset above the position
    int32_t onsetBefore = -1;    // last onset below it
    std::vector<int64_t> ends;   // ascending
    int32_t endAfter = -1;
    int32_t endBefore = -1;

    bool hasCuePoints() const { return !onsets.empty() || !ends.empty(); }
};

// Radius 5 and the configured count; the detection bits from the options.
TCuePointRequest MakeCuePointRequest(int64_t position, uint64_t channelMask, int32_t midSideMode,
                                     uint32_t snappingOptions);

// Any thread. Reader exceptions pass to the caller.
TCuePointResult DetectAudioCuePoints(const TRetainPtr<TWaveModel>& version, const TCuePointRequest& request);

// The analysis window [position - R, position + R - 1] with R = radius x
// rate, moved right when it starts before the file, cut at the file's end,
// the whole file when nothing of it is left; read into the buffer. {0, -1}
// when nothing could be read.
TAudioRange::TRange ReadCuePointWindow(const TRetainPtr<TWaveModel>& version, const TCuePointRequest& request,
                                       TSampleBuffer<float>* buffer);

// Sizes the buffer to the range's channels (mask 0: all; two in mid/side
// mode) and frames and reads the range in float, the first two channels as
// mid = (l + r) / 2 and side = (l - r) / 2 in mid/side mode. Frames outside
// the version read as silence. Reader exceptions pass to the caller.
bool ReadRangeFloat(const TRetainPtr<TWaveModel>& version, const TAudioRange& range, TSampleBuffer<float>* buffer,
                    int32_t midSideMode);

// Index operations on ascending frame lists; -1 when there is none.
int32_t FirstCuePointAbove(const std::vector<int64_t>& list, int64_t position);
int32_t LastCuePointBelow(const std::vector<int64_t>& list, int64_t position);
int32_t FirstCuePointAtOrAbove(const std::vector<int64_t>& list, int64_t position);

// Keeps at most count entries on each side of the position (count 0 or
// less: all of them) and answers the indexes of the nearest entry above and
// below it in the list that remains.
void TrimCuePoints(std::vector<int64_t>& list, int64_t position, int32_t count, int32_t* after, int32_t* before);

// Fills the audio-file scene's cue-point hook and the document's transient
// detector (selection to the next transient). Called once at start-up.
void InstallTransientDetectionHooks();
