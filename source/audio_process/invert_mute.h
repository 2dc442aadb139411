#pragma once

// Three small edits of an audio file: inverting the phase of a range (a
// block processor through the runner), muting a range (plainly, or with
// crossfades into the audio around it) and inserting silence into channels.
// Muting and insertion splice silence segments into the channel lists and
// compute no samples, except the crossfades of a crossfaded mute. Each
// muting or inversion is one undo step. Main thread.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"
#include "source/markers/marker.h"

#include <cstdint>

class QWidget;
class TWave;

// Flips the sign bit of every sample: 0.0 becomes -0.0 and a NaN changes
// sign, so inverting twice gives back the same bits.
class TInvertPhaseProcessor final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override;
};

// Inverts the range as one "Phase Inverted" step; stereoMode 1 works on mid
// and side. Nothing for a busy document. Raises the runner's TException (a
// cancel too), with nothing committed.
void InvertPhase(QWidget* parent, TWave& document, const TAudioRange& range, int32_t stereoMode);

// Replaces the range with silence on the range's channels of the document's
// writable version (mask 0: every channel), keeping every channel's length;
// inside the caller's transaction.
void SilenceWaveRange(TWave& document, const TAudioRange& range);

// Inserts range-length silence at the range's first frame into the range's
// channels, inside the caller's transaction. With equaliseChannels the other
// channels are padded to the same length. Markers after the first frame
// move (all but the spared one) only when every channel of the file takes
// the silence. Refused while the document is busy, so the caller must not
// hold a TDocumentLocker on it. An exception leaves equal channel lengths
// and goes on to the caller.
void InsertSilence(TWave& document, const TAudioRange& range, bool equaliseChannels, TMarkerId spared = {});

// Silences the document's process range as one "Audio Muted" step. In
// mid/side mode with one component selected only that component goes
// (through the gain run). Nothing for a busy document or an empty range;
// a TException is logged and commits nothing.
void MuteRange(QWidget* parent, TWave& document, int32_t stereoMode);
// As MuteRange, with the preference crossfades at both edges, inside the
// range: the range is replaced explicitly, with or without a selection, and
// becomes the selection; markers stay. Crossfades longer than half the
// range are shortened.
void MuteRangeCrossfaded(QWidget* parent, TWave& document, int32_t stereoMode);
// The mute command: crossfaded when "canXFadePasteOperations" is on.
void MuteAudioRange(QWidget* parent, TWave& document, int32_t stereoMode);
