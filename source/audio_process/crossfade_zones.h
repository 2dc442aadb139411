#pragma once

// The crossfade kinds of the level processes (gain, muting, silencing) and
// the fade lengths they give: an outer crossfade lies in zones just outside
// the range, an inner one inside the range's ends. Main thread for the box;
// the rest is plain arithmetic.

#include "source/audio_objects/audio_range.h"

#include <cstdint>

class QComboBox;

// The values the crossfade type box carries and presets store.
enum ECrossfadeType : int32_t {
    kNoCrossfade = 0,
    kOuterCrossfade = 1,
    kInnerCrossfade = 2,
};

// Fills the box with "No Crossfade" (0), "Inner Crossfade" (2) and
// "Outer Crossfade" (1), each with its help text as tool tip and What's
// This, and selects the item whose data is value.
void FillCrossfadeTypeBox(QComboBox* box, int32_t value);

// With x = MillisecondsToSamples(timeMs, rate):
// [max(first - x, file first), min(file last, first - 1)]; empty when the
// range starts at the file's first frame.
TAudioRange::TRange OuterZoneBefore(TAudioRange::TRange file, TAudioRange::TRange range, int32_t timeMs,
                                    int32_t rate);
// [max(last + 1, file first), min(file last, last + x)]; empty when the
// range ends at the file's last frame.
TAudioRange::TRange OuterZoneAfter(TAudioRange::TRange file, TAudioRange::TRange range, int32_t timeMs,
                                   int32_t rate);

// The inner fades of the range: fade-in in the low 32 bits, fade-out in the
// high 32 bits. No fade at a file end; fades that would overlap share the
// range between them.
uint64_t InnerCrossfadeLengths(const TAudioRange& file, const TAudioRange& range, int32_t timeMs, int32_t rate);

inline int32_t FadeInOfLengths(uint64_t lengths)
{
    return int32_t(uint32_t(lengths & 0xFFFF'FFFFu));
}
inline int32_t FadeOutOfLengths(uint64_t lengths)
{
    return int32_t(uint32_t(lengths >> 32));
}

// Fades of one length at the ends of a range (a fade of 0 is none): when the
// range is shorter than the fades together, the length shrinks in
// proportion and every fade there takes it.
void FitFadesToRange(int64_t rangeLength, int64_t& length, int64_t& fadeIn, int64_t& fadeOut);
