#pragma once

// Reading a range of an audio file's current version into a sample buffer
// (the silence generator's crossfades and ambience, the bleep censor), the
// refusal text of tools that need a minimum length, and the process test of
// the audio-file window. Main thread.

#include "source/audio_objects/audio_range.h"

#include "audio_types/sample_buffer.h"

#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TWave;

// The buffer gets the range's length and the channels of the mask (mask 0:
// every channel); frames outside the file read as silence. Always true:
// callers still treat false as a failed operation.
bool ReadWaveRangeFloat(const TWave& wave, const TAudioRange& range, TSampleBuffer<float>& buffer);
// As ReadWaveRangeFloat; in mid/side mode the buffer holds two channels,
// mid = (l + r) / 2 and side = (l - r) / 2.
bool ReadWaveRangeFloatEx(const TWave& wave, const TAudioRange& range, TSampleBuffer<float>& buffer,
                          int32_t editMode);
// The 64-bit twin, through ReadVersionRange.
bool ReadWaveRangeDouble(const TWave& wave, const TAudioRange& range, TSampleBuffer<double>& buffer,
                         int32_t editMode);

// "This process must be applied to at least 100 milliseconds of audio."
QString MinimumLengthMessage();

// The process test of the audio-file window: the process range through the
// runner, every sample replaced by its magnitude, as one "Process Test"
// step. False when the runner fails; a cancel raises the runner's silent
// TException for the command handler.
bool RunProcessTest(QWidget* parent, TWave& wave, int32_t editMode);
