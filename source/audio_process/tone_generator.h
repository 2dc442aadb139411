#pragma once

// The beep of the bleep censor: a sine tone of a frequency, gain and
// duration, as raw samples or as an in-memory audio file whose channels all
// carry it. Any thread for GenerateTone; documents on the main thread.

#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>

#include <cstdint>

class TWave;

// duration x rate frames, halves away from zero; -1 when the parameters
// make no tone (rate below 1, a negative or non-finite duration).
int64_t ToneFrameCount(int32_t sampleRate, double durationSeconds);

// The mono tone as 64-bit floats: gain x sin(2 pi f n / rate) from phase 0.
// A frequency of 0 gives the default 220 Hz. Empty for a rate below 1, a
// duration that is negative or not finite, a gain or frequency that is not
// finite, or a tone too long to hold in memory.
QByteArray GenerateTone(int32_t sampleRate, float gain, double durationSeconds, float frequencyHz);

// An untitled in-memory audio file of 64-bit float samples with the tone on
// every channel. Null when GenerateTone refuses or the channel count is not
// 1 to 64.
TRetainPtr<TWave> CreateToneWave(int32_t channels, int32_t sampleRate, float gain, double durationSeconds,
                                 float frequencyHz);
