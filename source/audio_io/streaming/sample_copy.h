#pragma once

// The copies, additions and zero-fills of the streaming path: runs of more
// than 32 samples go through the processor-dispatched vector kernels, short
// ones are plain loops. real-time: no locks, no allocation

#include <cstdint>

void CopySamples(const double* source, double* destination, int32_t n);
void AddSamples(const double* source, double* destination, int32_t n);
void ZeroSamples(double* destination, int32_t n);
// Zeroes unless every sample is zero already (checked 64 samples at a time).
void ZeroSamplesUnlessSilent(double* destination, int32_t n);
bool IsSilent(const double* samples, int32_t n);
void ScaleSamples(double gain, double* samples, int32_t n);
double PeakOfSamples(const double* samples, int32_t n);
