#pragma once

// Operations on blocks given as an array of channel pointers (one array of
// double samples per channel), a frame offset and a frame count, shared by
// the queue elements. Copies and fills of more than 32 samples go through
// the dispatched kernels, shorter ones through plain loops.
//
// real-time: none of them locks or allocates.

#include <cstdint>

// The gain that makes the copying operations copy; any other gain, 1.0
// included, mixes (adds the source times the gain to the target).
inline constexpr double kNoGainMarker = 9007199254740992.0; // 2^53

// Zeroes n samples from the offset in every channel; nothing for a null
// array or n <= 0.
void ClearChannelSamplesDouble(int32_t channelCount, double* const* channels, int32_t offset, int32_t n);
// Moves n samples of every channel from one offset to another; the ranges
// may overlap.
void MoveChannelSamplesDouble(int32_t channelCount, double* const* channels, int32_t from, int32_t n, int32_t to);
void CopyChannelSamplesDouble(int32_t channelCount, const double* const* source, int32_t sourceOffset, int32_t n,
                              double* const* target, int32_t targetOffset);
// Copies with the no-gain marker, mixes with any other gain.
void CopyOrMixChannelSamples(double gain, int32_t channelCount, const double* const* source, int32_t sourceOffset,
                             int32_t n, double* const* target, int32_t targetOffset);
