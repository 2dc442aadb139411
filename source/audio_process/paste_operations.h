#pragma once

// Pasting the audio of a range of one audio file into another: inserted,
// over the selection, overwriting, appended or prepended, once or several
// times. The pasted audio is spliced in as segments of the source's channel
// lists; samples are computed only for the crossfades at its two ends. The
// source's markers come along, the destination's later ones move. Main
// thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QFlags>

#include <cstdint>
#include <utility>

class TWave;
class TWaveModel;

// The flag word of a splice; the values are those callers store and pass.
enum EPasteFlag : uint32_t {
    kPasteReplaceSelection = 0x01, // the selection of the edit channels goes; the paste lands at its start
    kPasteOverwrite = 0x02, // the pasted audio replaces as many frames; markers stay
    kPasteAppend = 0x04, // at the end (implied by a position equal to the length)
    kPastePrepend = 0x08, // at frame 0
    kPasteAddTemporaryMarker = 0x10, // a "Temporary" marker at the final position, unless it is 0
    kPasteKeepMarkers = 0x20, // markers neither move nor come along
    kPasteNoSourceMarkers = 0x40, // the source's markers stay behind
    kPasteNoEndCrossfade = 0x80,
};
Q_DECLARE_FLAGS(TPasteFlags, EPasteFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPasteFlags)

// The paste modes of the commands: 0 insert, 1 over the selection, 2
// overwrite, 4 append, 8 prepend.
enum EPasteMode : int32_t {
    kPasteModeInsert = 0,
    kPasteModeReplaceSelection = kPasteReplaceSelection,
    kPasteModeOverwrite = kPasteOverwrite,
    kPasteModeAppend = kPasteAppend,
    kPasteModePrepend = kPastePrepend,
};

struct TPasteTarget
{
    int64_t position = 0;
    uint64_t channelMask = 0;
};

// The crossfade word: low 32 bits the length in frames (0: none), high 32
// bits the fade shape (0 to 6).
struct TCrossfadeSpec
{
    uint64_t word = 0;

    static TCrossfadeSpec make(uint32_t length, uint32_t shape) { return {uint64_t(shape) << 32 | length}; }
    uint32_t length() const { return uint32_t(word & 0xffffffffu); }
    int32_t shape() const { return int32_t(word >> 32); }
};

// Length from "DefFadeTimeAsMs" at the rate (halves away from zero) when
// enabled, else 0; shape "DefFadeShape".
TCrossfadeSpec CrossfadeSpecFromPreferences(bool enabled, int32_t sampleRate);

// Frames from a to the end of r, at most c (0 when none).
int64_t RoomAfter(std::pair<int64_t, int64_t> r, int64_t a, int64_t c);
// Frames from the start of r up to b when b lies inside r, at most c; else 0.
int64_t RoomBefore(std::pair<int64_t, int64_t> r, int64_t b, int64_t c);

// Head and tail crossfade lengths of a paste at a whose former audio
// resumes at b, for a crossfade of c frames, inside the destination r.
std::pair<int64_t, int64_t> ComputePasteCrossfadeLengths(std::pair<int64_t, int64_t> r, const TAudioRange& source,
                                                         int64_t a, int64_t b, int64_t c);

// What the crossfade builder needs for one destination channel. The
// snapshot is the destination as it was before the splice, the source the
// version the pasted lists were taken from.
struct TPasteCrossfadeParams
{
    int32_t length = 0;
    int32_t shape = 0;
    TRetainPtr<TWaveModel> snapshot;
    int32_t destinationChannel = 0;
    int64_t position = 0;
    int64_t endPoint = 0;
    TRetainPtr<TWaveModel> source;
    int64_t first = 0;
    int64_t last = -1;
    int32_t sourceChannel = 0;
    bool head = true;
    bool tail = true;
};

// The head and tail crossfades as one-channel lists of 64-bit samples at
// the destination's rate; the shared empty list for one that is not made.
std::pair<TAudioSegmentList::Ptr, TAudioSegmentList::Ptr> BuildPasteCrossfades(const TPasteCrossfadeParams& params);

// The splice, inside the caller's transaction. False, with nothing changed,
// for one channel of a stereo file shown as mid/side, and for an empty or
// negative source range or one without channels of the source.
bool PasteAudioRange(TWave& destination, TPasteFlags flags, TWave& source, const TAudioRange& sourceRange,
                     const TPasteTarget& target, TCrossfadeSpec crossfade, bool selectResult);

// The clipboard document pasted in a paste mode, copies times in a row, as
// one "Audio Pasted" step. Nothing for a busy destination, a clipboard
// without audio, fewer than one copy, or a sample-rate difference the user
// declines.
void PasteFromClipboard(TWave& destination, TWave* clipboard, int32_t mode, int32_t copies);

// The loop tools' repeated paste of source frames first..last, without the
// source's markers, as one "Audio Pasted" step; crossfaded as the
// preferences say when crossfade is set.
void PasteAudioRangeRepeated(TWave& destination, TWave& source, int64_t first, int64_t last,
                             const TPasteTarget& target, int32_t copies, bool crossfade);

// The text of the mid/side refusal.
QString PasteMidSideRefusalText();
