#pragma once

// Conversion between interleaved raw samples in any of the program's stored
// formats (the format words of TSamplePattern) and per-channel arrays of
// float or double samples in -1..1. Decoding cleans floating-point input:
// NaN becomes 0 and an infinity +1 or -1, so that no value that is not
// finite reaches the engine. A format word that matches no known encoding
// leaves the destination unwritten. Nothing happens for n <= 0.

#include <cstdint>

// Reads n frames from frame frameOffset of an interleaved block of
// sourceChannels channels. sourceChannel >= 0: that channel goes to
// dst[dstChannel] (a negative dstChannel means 0); sourceChannel < 0: every
// channel c goes to dst[c]. Samples are written from element dstOffset on.
// A null src writes silence.
// real-time: no locks, no allocation
void DecodeInterleavedToFloat(const void* src, int64_t frameOffset, int32_t sourceChannels, int32_t sourceChannel,
                              int32_t n, float* const* dst, int32_t dstOffset, int32_t dstChannel, int32_t format);
// real-time: no locks, no allocation
void DecodeInterleavedToDouble(const void* src, int64_t frameOffset, int32_t sourceChannels, int32_t sourceChannel,
                               int32_t n, double* const* dst, int32_t dstOffset, int32_t dstChannel, int32_t format);

// Writes n frames of channelCount channels, each read from element srcOffset on.
// real-time: no locks, no allocation
void EncodeFloatToInterleaved(const float* const* src, int32_t srcOffset, int32_t channelCount, int32_t n, void* dst,
                              int32_t format);
// real-time: no locks, no allocation
void EncodeDoubleToInterleaved(const double* const* src, int32_t srcOffset, int32_t channelCount, int32_t n, void* dst,
                               int64_t dstFrameOffset, int32_t format);

// The sample at element frame x channels of raw as a 16-bit value for
// drawing; 0 for a null pointer or an unknown format word.
int16_t ReadSampleAsInt16(const void* raw, int64_t frame, int32_t channels, int32_t format);

// NaN becomes 0.0 and an infinity +1.0 or -1.0 by its sign; finite values
// keep every bit. real-time: no locks, no allocation
void SanitizeFloats(float* x, int32_t n);
void SanitizeDoubles(double* x, int32_t n);

// The G.711 codes of a 16-bit value, and back.
uint8_t MuLawFromInt16(int32_t value);
uint8_t ALawFromInt16(int32_t value);
int16_t Int16FromMuLaw(uint8_t code);
int16_t Int16FromALaw(uint8_t code);
