#pragma once

// The waveform preferences of the settings group "WaveformPref":
// "rmsMilliseconds" (default 500), the time constant of the RMS followers,
// stored in every peak file so that a change makes every peak file stale;
// "rmsAes17" (default on), whether displays show RMS values on the AES17
// scale. Read from any thread (rendering builds peak files too).

#include <cstdint>

int32_t RmsMilliseconds();
void SetRmsMilliseconds(int32_t milliseconds);
bool RmsAes17();
void SetRmsAes17(bool aes17);

// c = exp(-1 / (sampleRate × rmsMilliseconds / 1000)), the weight of the old
// mean square in m = u² × (1 - c) + m × c.
float RmsFollowerCoefficient(int32_t sampleRate, int32_t rmsMilliseconds);
