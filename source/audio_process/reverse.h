#pragma once

// Reversing a range of a mono or stereo audio file: the range's samples are
// copied backwards, block by block, into a scratch file, whose audio then
// replaces the range, so the result is new audio data rather than reversed
// references to the old segments. The copy keeps 64-bit precision, so
// reversing twice gives back every sample exactly. Markers stay. Main
// thread.

#include "source/audio_objects/audio_range.h"

class QWidget;
class TWave;

// The range's first two channels of the mask (mask 0: every channel) as one
// "Audio Reversed" step; parent owns the progress display. A file of three
// or more channels is refused with a critical message; a busy document or a
// range of one frame or less is left alone. A cancel, like any exception,
// leaves nothing of the edit and equal channel lengths, and goes on to the
// caller.
void ReverseWaveRange(QWidget* parent, TWave& wave, const TAudioRange& range);
