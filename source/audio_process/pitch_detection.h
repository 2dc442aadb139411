#pragma once

// The fundamental frequency of the audio in a range of an audio file: one
// windowed spectrum of at most its first second on the first channel, the
// strongest peaks of it, and the lowest strong peak refined by the
// harmonics that fit it. Main thread, synchronous, no progress display.

#include "source/audio_objects/audio_range.h"

#include <cstdint>
#include <memory>

class TWave;

// An owned array of n doubles, zeroed; std::bad_alloc when it cannot be had.
std::unique_ptr<double[]> AllocateDoubleArray(int64_t n);

// Multiplies sample n of the count by the periodic Blackman-Nuttall window
// over count points.
void ApplyBlackmanNuttallWindow(double* values, int64_t count);

// The pitch in Hz of count samples at the rate, padded with zeros to the
// next power of two; 0 when the spectrum holds no peak (silence, no
// samples). The samples are copied, not changed. std::bad_alloc when the
// transform's buffers cannot be had.
float DetectPitchInSamples(const double* samples, int64_t count, int32_t sampleRate);

// The pitch in Hz of the frames of the range (at most the first second) on
// the document's first channel, or mid in mid/side mode; 0 when no peak was
// found, -1 when the analysis failed (allocation, reading).
float DetectPitch(TWave& wave, TAudioRange::TRange range, int32_t midSideMode);

// DetectPitch over the selection; with an empty one the user is asked to
// select a range and the answer is -1.
float DetectPitchInSelection(TWave& wave, int32_t midSideMode);

// Fills the sample-attributes panel's pitch hook. Called once at start-up.
void InstallPitchDetectionHooks();
