#include "source/audio_process/pitch_detection.h"

#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave_view/sample_attributes_tool_window.h"

#include "dsp/fourier/fft_complex.h"
#include "lib.qtx/source/application/message_box.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {

constexpr int32_t kPitchPeakSlots = 16;
// Peaks further than this below the strongest one do not count.
constexpr float kPitchStrongLevelDb = -24.0f;
// Nothing below this is taken for a fundamental.
constexpr float kPitchLowestHz = 20.0f;

struct TPitchPeakSlot
{
    int32_t bin = 0;
    double power = 0.0;
    float level = 0.0f; // dB re the strongest slot, after the scan
};

struct TPitchPeakTable
{
    std::array<TPitchPeakSlot, kPitchPeakSlots> entries{};
    // Slot indexes in the order they were first taken.
    std::array<int32_t, kPitchPeakSlots> filled{};
    int32_t filledCount = 0;
    std::array<bool, kPitchPeakSlots> taken{};
};

int32_t PitchWeakestSlot(const TPitchPeakTable& table)
{
    int32_t weakest = 0;
    for (int32_t i = 1; i < kPitchPeakSlots; ++i) {
        if (table.entries[size_t(i)].power < table.entries[size_t(weakest)].power)
            weakest = i;
    }
    return weakest;
}

// Keeps the strongest local maxima of bins 1 to half - 1, a maximum being one
// that stays unbeaten for window bins; of consecutive maxima only the
// stronger survives, since the target slot stays set after a write.
void PitchScanPeaks(const double* power, int32_t half, int32_t window, TPitchPeakTable& table)
{
    table = TPitchPeakTable();
    window = std::max(window, 1);
    double running = 0.0;
    int32_t runningBin = 0;
    int32_t counter = 0;
    int32_t target = -1;
    for (int32_t k = 1; k < half; ++k) {
        ++counter;
        if (power[k] > running) {
            running = power[k];
            runningBin = k;
        } else if (counter >= window) {
            if (target < 0)
                target = PitchWeakestSlot(table);
            TPitchPeakSlot& slot = table.entries[size_t(target)];
            if (running > slot.power) {
                if (!table.taken[size_t(target)]) {
                    table.taken[size_t(target)] = true;
                    table.filled[size_t(table.filledCount++)] = target;
                }
                slot.bin = runningBin;
                slot.power = running;
            } else {
                target = -1;
            }
            running = 0.0;
            counter = 0;
        }
    }
}

// Levels relative to the strongest filled slot; false when none has power.
bool PitchComputeLevels(TPitchPeakTable& table)
{
    double strongest = 0.0;
    for (int32_t i = 0; i < table.filledCount; ++i)
        strongest = std::max(strongest, table.entries[size_t(table.filled[size_t(i)])].power);
    if (strongest == 0.0)
        return false;
    for (int32_t i = 0; i < table.filledCount; ++i) {
        TPitchPeakSlot& slot = table.entries[size_t(table.filled[size_t(i)])];
        slot.level = float(10.0 * std::log10(slot.power / strongest));
    }
    return true;
}

// The strong filled slot with the lowest bin at or above minimumBin (first
// filled on equal bins); -1 when there is none.
int32_t PitchLowestStrongSlot(const TPitchPeakTable& table, float binWidth, float minimumHz)
{
    int32_t best = -1;
    for (int32_t i = 0; i < table.filledCount; ++i) {
        const int32_t index = table.filled[size_t(i)];
        const TPitchPeakSlot& slot = table.entries[size_t(index)];
        if (slot.level < kPitchStrongLevelDb || binWidth * float(slot.bin) < minimumHz)
            continue;
        if (best < 0 || slot.bin < table.entries[size_t(best)].bin)
            best = index;
    }
    return best;
}

int64_t PitchTransformSize(int64_t frames)
{
    int64_t size = 1;
    while (size < frames)
        size <<= 1;
    return size;
}

} // namespace

std::unique_ptr<double[]> AllocateDoubleArray(int64_t n)
{
    if (n < 0)
        throw std::bad_alloc();
    return std::make_unique<double[]>(size_t(n)); // value-initialised: zeroed
}

void ApplyBlackmanNuttallWindow(double* values, int64_t count)
{
    if (!values || count <= 0)
        return;
    const double step = 2.0 * M_PI / double(count);
    for (int64_t n = 0; n < count; ++n) {
        // cos 2x and cos 3x from cos x: one cosine per point.
        const double c1 = std::cos(step * double(n));
        const double c2 = 2.0 * c1 * c1 - 1.0;
        const double c3 = (4.0 * c1 * c1 - 3.0) * c1;
        values[n] *= 0.3635819267707608 - 0.4891774371450171 * c1 + 0.1365995139786921 * c2 -
                     0.01064112210553003 * c3;
    }
}

float DetectPitchInSamples(const double* samples, int64_t count, int32_t sampleRate)
{
    if (!samples || count <= 0 || sampleRate <= 0)
        return 0.0f;
    const int64_t size = PitchTransformSize(count);
    if (size > (int64_t(1) << 30))
        throw std::bad_alloc();
    std::unique_ptr<double[]> real = AllocateDoubleArray(size);
    std::copy_n(samples, count, real.get());
    // The window spans the whole transform, zero tail included.
    ApplyBlackmanNuttallWindow(real.get(), size);

    const int32_t n = int32_t(size);
    const int32_t half = n / 2;
    std::unique_ptr<double[]> imag = AllocateDoubleArray(size);
    Halvorn::DSP::Tool::Transform::FFTComplexDouble fft;
    fft.setLength(n);
    if (fft.activate())
        throw std::bad_alloc();
    fft.transform(real.get(), imag.get(), real.get(), imag.get());
    for (int32_t k = 0; k < half; ++k)
        real[size_t(k)] = real[size_t(k)] * real[size_t(k)] + imag[size_t(k)] * imag[size_t(k)];
    const double* power = real.get();

    const float binWidth = float(sampleRate) / float(n);
    TPitchPeakTable table;
    // First pass: maxima 20 Hz apart; the second looks with half the lowest
    // strong peak's bin, so that harmonics stay apart and noise merges.
    PitchScanPeaks(power, half, int32_t(std::trunc(20.0f / binWidth)), table);
    int32_t window = 0;
    if (PitchComputeLevels(table)) {
        const int32_t lowest = PitchLowestStrongSlot(table, binWidth, -1.0f);
        window = lowest >= 0 ? table.entries[size_t(lowest)].bin / 2 : 0;
    }
    PitchScanPeaks(power, half, window, table);
    if (!PitchComputeLevels(table))
        return 0.0f; // no peak at all

    const int32_t candidate = std::max(PitchLowestStrongSlot(table, binWidth, kPitchLowestHz), 0);
    const int32_t candidateBin = table.entries[size_t(candidate)].bin;
    if (candidateBin <= 0)
        return 0.0f;
    float sum = 0.0f;
    int32_t harmonics = 0;
    for (int32_t i = 0; i < table.filledCount; ++i) {
        const TPitchPeakSlot& slot = table.entries[size_t(table.filled[size_t(i)])];
        if (slot.level < kPitchStrongLevelDb)
            continue;
        const float ratio = float(slot.bin) / float(candidateBin);
        const long harmonic = std::lround(ratio);
        if (harmonic <= 0 || std::fabs(ratio - float(harmonic)) >= 0.1f)
            continue;
        const float fundamentalBin = float(slot.bin) / float(harmonic);
        if (binWidth * fundamentalBin < kPitchLowestHz)
            continue;
        sum += fundamentalBin;
        ++harmonics;
    }
    const float bins = sum == 0.0f ? float(candidateBin) : sum / float(harmonics);
    return binWidth * bins;
}

float DetectPitch(TWave& wave, TAudioRange::TRange range, int32_t midSideMode)
{
    try {
        const TRetainPtr<TWaveModel> version = wave.currentModel();
        if (!version)
            return -1.0f;
        const int32_t sampleRate = version->audioFormat.sampleRate;
        if (sampleRate <= 0)
            return -1.0f;
        const int64_t frames = std::min<int64_t>(TAudioRange(range).length(), sampleRate);
        if (frames <= 0)
            return 0.0f;
        // The first channel only (mid in mid/side mode).
        const uint64_t all = version->channelMask();
        const uint64_t first = all & (~all + 1);
        TSampleBuffer<double> buffer;
        ReadVersionRange(version, TAudioRange({range.first, range.first + frames - 1}, first), &buffer, midSideMode);
        if (buffer.channelCount() < 1 || buffer.length() < frames)
            return -1.0f;
        return DetectPitchInSamples(buffer.channel(0), frames, sampleRate);
    } catch (...) {
        return -1.0f;
    }
}

float DetectPitchInSelection(TWave& wave, int32_t midSideMode)
{
    if (!wave.hasSelection()) {
        ShowWarningMessage(QCoreApplication::translate("Audio", "Please select a range in the Audio File window."));
        return -1.0f;
    }
    return DetectPitch(wave, wave.selectionRange(), midSideMode);
}

void InstallPitchDetectionHooks()
{
    // The panel asks for the selection of the file it shows; it has already
    // refused an empty one. Its channels do not matter: the first is analysed.
    SampleAttributesHooks().detectPitch = [](TWave& wave, uint64_t) -> double {
        return DetectPitch(wave, wave.selectionRange(), kStereoLeftRight);
    };
}
