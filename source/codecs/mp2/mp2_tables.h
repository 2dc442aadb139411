#pragma once

// The constant tables of the program's MPEG audio Layer I and II codec:
// the Layer II allocation tables, scalefactors, bit rates, sampling
// frequencies, quantiser classes with their signal-to-noise ratios and
// coefficients, the polyphase windows and cosine matrices of the filter
// banks. Built once on first use (std::call_once) and read-only afterwards.

#include <array>
#include <cstdint>

// One allocation step of a subband: its step count, the bits of a code, the
// grouping (3: one sample a code, 1: three samples packed in a code) and the
// quantiser class (0 for 3 steps ... 16 for 65535 steps).
struct TMp2AllocationStep
{
    int32_t steps = 0;
    int32_t bits = 0;
    int32_t grouping = 0;
    int32_t quantiserClass = -1;
};

struct TMp2AllocationTable
{
    int32_t number = -1;
    int32_t subbandLimit = 0;
    std::array<int32_t, 32> allocationBits{}; // width of the allocation field per subband
    // [subband][allocation index]; index 0 is "no allocation".
    std::array<std::array<TMp2AllocationStep, 16>, 32> steps{};
};

inline constexpr int32_t kMp2FrameSamples = 1152;
inline constexpr int32_t kMp2QuantiserClasses = 17;

// Table 0 (27 subbands), 1 (30), 2 (8), 3 (12) of MPEG-1 and 4 (30) of the
// lower sampling frequencies.
const TMp2AllocationTable& Mp2AllocationTable(int32_t number);
// The table of a version-1 frame: from the bit rate per channel in kbit/s
// and the sampling frequency in whole kHz (44, 48, 32).
int32_t Mp2ChooseAllocationTable(int32_t version, int32_t bitRatePerChannel, int32_t samplingKhz);

// 2.0 × 2^(-i/3) for i = 0 to 62; index 63 reads 1e-20.
double Mp2Scalefactor(int32_t index);
// kbit/s of a Layer II bit-rate index for version 1 (MPEG-1) or 0.
int32_t Mp2BitRate(int32_t version, int32_t index);
// Hz of a sampling-frequency index (0 to 2) for version 1 or 0.
int32_t Mp2SamplingFrequency(int32_t version, int32_t index);
// Joint-stereo bound of a mode extension: 4, 8, 12, 16.
int32_t Mp2JointStereoBound(int32_t modeExtension);
// dB by class + 1 (index 0: no allocation).
double Mp2SignalToNoise(int32_t index);
// Encoder coefficients A and B of a class; decoder constants C and D.
double Mp2QuantiserA(int32_t quantiserClass);
double Mp2QuantiserB(int32_t quantiserClass);
double Mp2RequantiserC(int32_t quantiserClass);
double Mp2RequantiserD(int32_t quantiserClass);

// The analysis window (512 coefficients) and the synthesis window
// (32 × the analysis window).
const std::array<double, 512>& Mp2AnalysisWindow();
const std::array<double, 512>& Mp2SynthesisWindow();
// M[i][k] = cos((2i + 1)(16 - k)π/64), rounded to nine decimals.
const std::array<std::array<double, 64>, 32>& Mp2AnalysisMatrix();
// N[i][k] = cos((16 + i)(2k + 1)π/64), rounded to nine decimals.
const std::array<std::array<double, 32>, 64>& Mp2SynthesisMatrix();
