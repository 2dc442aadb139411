#include "source/codecs/mp2/mp2_tables.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kQuantiserSteps[kMp2QuantiserClasses] = {3,   5,    7,    9,    15,   31,    63,    127,  255,
                                                           511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr double kSignalToNoise[kMp2QuantiserClasses + 1] = {0.00,  7.00,  11.00, 16.00, 20.84, 25.28,
                                                             31.59, 37.75, 43.84, 49.89, 55.93, 61.96,
                                                             67.98, 74.01, 80.03, 86.05, 92.01, 98.01};
constexpr int32_t kMp2BitRates[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}};
constexpr int32_t kSamplingFrequencies[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// A run of subbands that share one allocation width and step list.
struct TSubbandRun
{
    int32_t first;
    int32_t last;
    int32_t bits;
    std::vector<int32_t> steps; // for allocation indices 1, 2, ...
};

const std::vector<int32_t> kStepsA0{3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
const std::vector<int32_t> kStepsA1{3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
const std::vector<int32_t> kStepsA2{3, 5, 7, 9, 15, 31, 65535};
const std::vector<int32_t> kStepsA3{3, 5, 65535};
const std::vector<int32_t> kStepsC0{3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
const std::vector<int32_t> kStepsC1{3, 5, 9, 15, 31, 63, 127};
const std::vector<int32_t> kStepsL0{3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
const std::vector<int32_t> kStepsL1{3, 5, 9, 15, 31, 63, 127};
const std::vector<int32_t> kStepsL2{3, 5, 9};

TMp2AllocationStep StepOf(int32_t steps)
{
    TMp2AllocationStep step;
    step.steps = steps;
    for (int32_t c = 0; c < kMp2QuantiserClasses; ++c) {
        if (kQuantiserSteps[c] == steps)
            step.quantiserClass = c;
    }
    switch (steps) {
    case 3: step.bits = 5; step.grouping = 1; break;
    case 5: step.bits = 7; step.grouping = 1; break;
    case 9: step.bits = 10; step.grouping = 1; break;
    default:
        step.grouping = 3;
        while ((1 << step.bits) < steps + 1)
            ++step.bits;
    }
    return step;
}

TMp2AllocationTable MakeTable(int32_t number, std::initializer_list<TSubbandRun> runs)
{
    TMp2AllocationTable table;
    table.number = number;
    for (const TSubbandRun& run : runs) {
        for (int32_t sb = run.first; sb <= run.last; ++sb) {
            table.allocationBits[sb] = run.bits;
            for (size_t i = 0; i < run.steps.size(); ++i)
                table.steps[sb][i + 1] = StepOf(run.steps[i]);
            table.subbandLimit = sb + 1;
        }
    }
    return table;
}

struct TTables
{
    std::array<TMp2AllocationTable, 5> allocation;
    std::array<double, 64> scalefactors{};
    std::array<double, 512> analysis{};
    std::array<double, 512> synthesis{};
    std::array<std::array<double, 64>, 32> analysisMatrix{};
    std::array<std::array<double, 32>, 64> synthesisMatrix{};
};

double RoundNineDecimals(double value)
{
    return std::round(value * 1e9) / 1e9; // std::round: halves away from zero
}

double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The prototype low-pass filter of the 32-band filter bank: 513 taps,
// symmetric about tap 256, a Kaiser-windowed sinc whose cut-off is set so
// that neighbouring bands cross at half power, which makes the analysis and
// synthesis banks reconstruct their input.
std::vector<double> Prototype()
{
    constexpr int32_t kTaps = 513;
    constexpr double kBeta = 9.0;
    const double pi = std::numbers::pi;
    const auto design = [&](double cutoff) {
        std::vector<double> h(kTaps);
        for (int32_t n = 0; n < kTaps; ++n) {
            const double t = n - 256.0;
            const double sinc = t == 0.0 ? cutoff / pi : std::sin(cutoff * t) / (pi * t);
            const double r = t / 256.0;
            h[n] = sinc * BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(kBeta);
        }
        return h;
    };
    const auto response = [&](const std::vector<double>& h, double omega) {
        double sum = 0.0;
        for (int32_t n = 0; n < kTaps; ++n)
            sum += h[n] * std::cos(omega * (n - 256.0));
        return std::abs(sum);
    };
    double low = 0.8 * pi / 64, high = 1.2 * pi / 64;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        const std::vector<double> h = design(mid);
        if (response(h, pi / 64) < response(h, 0.0) / std::sqrt(2.0))
            low = mid;
        else
            high = mid;
    }
    return design(0.5 * (low + high));
}

TTables MakeTables()
{
    TTables t;
    t.allocation[0] = MakeTable(0, {{0, 2, 4, kStepsA0}, {3, 10, 4, kStepsA1}, {11, 22, 3, kStepsA2},
                                    {23, 26, 2, kStepsA3}});
    t.allocation[1] = MakeTable(1, {{0, 2, 4, kStepsA0}, {3, 10, 4, kStepsA1}, {11, 22, 3, kStepsA2},
                                    {23, 29, 2, kStepsA3}});
    t.allocation[2] = MakeTable(2, {{0, 1, 4, kStepsC0}, {2, 7, 3, kStepsC1}});
    t.allocation[3] = MakeTable(3, {{0, 1, 4, kStepsC0}, {2, 11, 3, kStepsC1}});
    t.allocation[4] = MakeTable(4, {{0, 3, 4, kStepsL0}, {4, 10, 3, kStepsL1}, {11, 29, 2, kStepsL2}});
    for (int32_t i = 0; i < 63; ++i)
        t.scalefactors[i] = 2.0 * std::pow(2.0, -i / 3.0);
    t.scalefactors[63] = 1e-20;

    const std::vector<double> h = Prototype();
    double peak = 0.0;
    for (double value : h)
        peak = std::max(peak, std::abs(value));
    // The analysis window peaks at 0.035780907 in tap 256, as in the standard.
    const double scale = 0.035780907 / peak;
    for (int32_t i = 0; i < 512; ++i) {
        const double sign = (i / 64) % 2 == 0 ? 1.0 : -1.0;
        t.analysis[i] = i == 0 ? 0.0 : sign * h[i] * scale;
        t.synthesis[i] = 32.0 * t.analysis[i];
    }
    const double pi = std::numbers::pi;
    for (int32_t i = 0; i < 32; ++i) {
        for (int32_t k = 0; k < 64; ++k)
            t.analysisMatrix[i][k] = RoundNineDecimals(std::cos((2 * i + 1) * (16 - k) * pi / 64));
    }
    for (int32_t i = 0; i < 64; ++i) {
        for (int32_t k = 0; k < 32; ++k)
            t.synthesisMatrix[i][k] = RoundNineDecimals(std::cos((16 + i) * (2 * k + 1) * pi / 64));
    }
    return t;
}

const TTables& Tables()
{
    static std::once_flag once;
    static TTables* tables = nullptr;
    std::call_once(once, [] { tables = new TTables(MakeTables()); });
    return *tables;
}

} // namespace

const TMp2AllocationTable& Mp2AllocationTable(int32_t number)
{
    return Tables().allocation[size_t(std::clamp(number, 0, 4))];
}

int32_t Mp2ChooseAllocationTable(int32_t version, int32_t bitRatePerChannel, int32_t samplingKhz)
{
    if (version == 0)
        return 4;
    const int32_t r = bitRatePerChannel;
    if ((samplingKhz == 48 && r >= 56) || (r >= 56 && r <= 80))
        return 0;
    if (r >= 96)
        return 1;
    if (samplingKhz != 32 && r <= 48)
        return 2;
    return 3;
}

double Mp2Scalefactor(int32_t index)
{
    return Tables().scalefactors[size_t(std::clamp(index, 0, 63))];
}

int32_t Mp2BitRate(int32_t version, int32_t index)
{
    return index >= 0 && index < 15 ? kMp2BitRates[version == 1 ? 1 : 0][index] : 0;
}

int32_t Mp2SamplingFrequency(int32_t version, int32_t index)
{
    return index >= 0 && index < 3 ? kSamplingFrequencies[version == 1 ? 1 : 0][index] : 0;
}

int32_t Mp2JointStereoBound(int32_t modeExtension)
{
    return 4 * (std::clamp(modeExtension, 0, 3) + 1);
}

double Mp2SignalToNoise(int32_t index)
{
    return kSignalToNoise[std::clamp(index, 0, kMp2QuantiserClasses)];
}

double Mp2QuantiserA(int32_t quantiserClass)
{
    const int32_t steps = kQuantiserSteps[std::clamp(quantiserClass, 0, kMp2QuantiserClasses - 1)];
    int32_t n = 1;
    while (n < steps)
        n <<= 1;
    return double(steps) / double(n);
}

double Mp2QuantiserB(int32_t quantiserClass)
{
    return Mp2QuantiserA(quantiserClass) - 1.0;
}

double Mp2RequantiserC(int32_t quantiserClass)
{
    return 1.0 / Mp2QuantiserA(quantiserClass);
}

double Mp2RequantiserD(int32_t quantiserClass)
{
    const int32_t steps = kQuantiserSteps[std::clamp(quantiserClass, 0, kMp2QuantiserClasses - 1)];
    int32_t n = 1;
    while (n < steps)
        n <<= 1;
    return double(n - steps + 1) / double(n);
}

const std::array<double, 512>& Mp2AnalysisWindow()
{
    return Tables().analysis;
}

const std::array<double, 512>& Mp2SynthesisWindow()
{
    return Tables().synthesis;
}

const std::array<std::array<double, 64>, 32>& Mp2AnalysisMatrix()
{
    return Tables().analysisMatrix;
}

const std::array<std::array<double, 32>, 64>& Mp2SynthesisMatrix()
{
    return Tables().synthesisMatrix;
}
