// Psychoacoustic model 2 of the Layer II encoder: two 1024-point analyses a
// frame, the unpredictability of each line from the two spectra before it,
// 63 threshold partitions with the spreading function, no pre-echo control.
// It works in 16-bit sample units, the units of its threshold in quiet.

#include "source/codecs/mp2/mp2_encoder_state.h"

#include "dsp/fourier/fft_complex.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using Halvorn::DSP::Tool::Transform::FFTComplexDouble;

constexpr int32_t kModel2Lines = 513;
constexpr double kThresholdCeiling = 60802371420160.0;
constexpr double kEdges[] = {0,    100,  200,  300,  400,  510,  630,  770,  920,  1080,  1270,  1480,  1720,  2000,
                             2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 25000, 30000};
constexpr double kMinimumSnr[27] = {20,  20,  20,  20,  20,  17,  15,  10,  7,   4.4, 4.5, 4.5, 4.5, 4.5,
                                    4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 3.5, 3.5, 3.5};
// The first three lines of each rate as the standard gives them.
constexpr float kFirstQuiet[3][3] = {{1.0156e10f, 3.3708e7f, 3.9878e6f},
                                     {4.8836e8f, 5.8984e6f, 1.1317e6f},
                                     {2.4759e8f, 3.9878e6f, 8.5258e5f}};

double CriticalBandRate(double frequency)
{
    int32_t k = 1;
    while (k < 26 && frequency > kEdges[k])
        ++k;
    return k - 1 + (frequency - kEdges[k - 1]) / (kEdges[k] - kEdges[k - 1]);
}

// The threshold in quiet of a line as an energy of this FFT: Terhardt's
// curve, placed so that the 44.1 kHz line 1 gets the standard's energy.
float QuietEnergy(double frequency)
{
    const double khz = std::max(frequency, 1.0) / 1000.0;
    const double db = 3.64 * std::pow(khz, -0.8) - 6.5 * std::exp(-0.6 * (khz - 3.3) * (khz - 3.3))
        + 1e-3 * std::pow(khz, 4.0);
    const double offset = 10.0 * std::log10(5.8984e6) - 45.05;
    return float(std::min(std::pow(10.0, (db + offset) / 10.0), kThresholdCeiling));
}

} // namespace

TMp2Model2::TMp2Model2() = default;
TMp2Model2::~TMp2Model2() = default;

void Mp2PsychoModel2Init(TMp2EncoderState& state, double samplingFrequency)
{
    TMp2Model2& m = *state.model2;
    const int32_t rate = int32_t(std::lround(samplingFrequency));
    switch (rate) {
    case 32000: m.samplingNumber = 0; break;
    case 44100: m.samplingNumber = 1; break;
    case 48000: m.samplingNumber = 2; break;
    default: throw std::invalid_argument("psychoacoustic model 2 needs 32, 44.1 or 48 kHz");
    }
    for (int32_t j = 0; j < kModel2Lines; ++j)
        m.quiet[size_t(j)] = j < 3 ? kFirstQuiet[m.samplingNumber][j] : QuietEnergy(j * double(rate) / 1024.0);
    for (int32_t i = 0; i < 1024; ++i)
        m.window[size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i - 0.5) / 1024.0)));
    double opened = CriticalBandRate(0.0);
    int32_t partition = 0;
    std::array<double, 63> rateSum{};
    for (int32_t j = 0; j < kModel2Lines; ++j) {
        const double z = CriticalBandRate(j * double(rate) / 1024.0);
        if (j > 0 && z - opened > 0.33 && partition < 62) {
            ++partition;
            opened = z;
        }
        m.partitionOfLine[size_t(j)] = partition;
        ++m.lineCount[size_t(partition)];
        rateSum[size_t(partition)] += z;
    }
    m.partitions = partition + 1;
    for (int32_t b = 0; b < 63; ++b)
        m.cbval[size_t(b)] = m.lineCount[size_t(b)] ? rateSum[size_t(b)] / m.lineCount[size_t(b)] : 0.0;
    for (int32_t i = 0; i < 63; ++i) {
        double norm = 0.0;
        for (int32_t j = 0; j < 63; ++j) {
            const double t = (m.cbval[size_t(i)] - m.cbval[size_t(j)]) * 1.05;
            const double x = t >= 0.5 && t <= 2.5 ? 8.0 * ((t - 0.5) * (t - 0.5) - 2.0 * (t - 0.5)) : 0.0;
            const double tt = t + 0.474;
            const double y = 15.811389 + 7.5 * tt - 17.5 * std::sqrt(1.0 + tt * tt);
            const double spread = y <= -100.0 ? 0.0 : std::pow(10.0, (x + y) / 10.0);
            m.spreading[size_t(i)][size_t(j)] = spread;
            norm += spread;
        }
        m.rnorm[size_t(i)] = norm;
        m.tmn[size_t(i)] = std::max(15.5 + m.cbval[size_t(i)], 24.5);
    }
    for (auto& thresholds : m.previousThresholds)
        thresholds.fill(float(kThresholdCeiling));
    m.newest = 0;
    m.previous = 1;
    m.oldest = 0;
    m.fft = std::make_unique<FFTComplexDouble>(FFTComplexDouble::EDirection::Forward, false);
    m.fft->setLength(1024);
    if (m.fft->activate())
        throw std::bad_alloc();
    m.real.assign(1024, 0.0);
    m.imag.assign(1024, 0.0);
}

void Mp2PsychoModel2(TMp2EncoderState& state, const float* samples, int32_t channel, float smr[32])
{
    TMp2Model2& m = *state.model2;
    std::array<float, 1056>& kept = m.kept[size_t(channel)];
    float ratios[2][32];
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::copy(kept.begin() + 576, kept.end(), kept.begin());
        for (int32_t i = 0; i < 576; ++i)
            kept[size_t(480 + i)] = samples[pass * 576 + i] * 32768.0f;
        for (int32_t i = 0; i < 1024; ++i) {
            m.real[size_t(i)] = double(kept[size_t(i)] * m.window[size_t(i)]);
            m.imag[size_t(i)] = 0.0;
        }
        m.fft->transform(m.real.data(), m.imag.data(), m.real.data(), m.imag.data());
        float energy[kModel2Lines];
        float phase[kModel2Lines];
        for (int32_t j = 0; j < kModel2Lines; ++j) {
            energy[j] = float(m.real[size_t(j)] * m.real[size_t(j)] + m.imag[size_t(j)] * m.imag[size_t(j)]);
            phase[j] = float(std::atan2(m.imag[size_t(j)], m.real[size_t(j)]));
            if (j < 512 && energy[j] <= 0.0005f) {
                energy[j] = 0.0005f;
                phase[j] = 0.0f;
            }
            if (j == 512 && energy[j] == 0.0f)
                phase[j] = 0.0f;
        }
        // The slot indices are shared by the channels and age at every pass.
        m.newest = m.oldest = 1 - m.newest;
        m.previous = 1 - m.previous;
        auto& magnitudes = m.magnitude[size_t(channel)];
        auto& phases = m.phase[size_t(channel)];
        float unpredictability[kModel2Lines];
        for (int32_t j = 0; j < kModel2Lines; ++j) {
            const double predictedR = 2.0 * magnitudes[size_t(m.previous)][size_t(j)]
                - magnitudes[size_t(m.oldest)][size_t(j)];
            const double predictedPhase = 2.0 * phases[size_t(m.previous)][size_t(j)]
                - phases[size_t(m.oldest)][size_t(j)];
            const double r = std::sqrt(double(energy[j]));
            magnitudes[size_t(m.newest)][size_t(j)] = float(r);
            phases[size_t(m.newest)][size_t(j)] = phase[j];
            const double divisor = r + std::abs(predictedR);
            const double dx = r * std::cos(phase[j]) - predictedR * std::cos(predictedPhase);
            const double dy = r * std::sin(phase[j]) - predictedR * std::sin(predictedPhase);
            unpredictability[j] = divisor != 0.0 ? float(std::sqrt(dx * dx + dy * dy) / divisor) : 0.0f;
        }
        double eb[63] = {};
        double cb[63] = {};
        for (int32_t j = 0; j < kModel2Lines; ++j) {
            const int32_t b = m.partitionOfLine[size_t(j)];
            eb[b] += energy[j];
            cb[b] += double(energy[j]) * unpredictability[j];
        }
        double nb[63] = {};
        for (int32_t b = 0; b < 63; ++b) {
            double ecb = 0.0, ct = 0.0;
            for (int32_t k = 0; k < 63; ++k) {
                ecb += m.spreading[size_t(b)][size_t(k)] * eb[k];
                ct += m.spreading[size_t(b)][size_t(k)] * cb[k];
            }
            const double ratio = std::clamp(ecb != 0.0 ? ct / ecb : 0.0, 0.05, 0.5);
            const double tonality = -0.434294482 * std::log(ratio) - 0.301029996;
            double snr = tonality * m.tmn[size_t(b)] + (1.0 - tonality) * 5.5;
            snr = std::max(snr, kMinimumSnr[std::clamp(int32_t(m.cbval[size_t(b)] + 0.5), 0, 26)]);
            const double bc = std::pow(10.0, -snr / 10.0);
            const double divisor = m.rnorm[size_t(b)] * m.lineCount[size_t(b)];
            nb[b] = divisor != 0.0 ? ecb * bc / divisor : 0.0;
        }
        double threshold[kModel2Lines];
        for (int32_t j = 0; j < kModel2Lines; ++j) {
            threshold[j] = std::max(nb[m.partitionOfLine[size_t(j)]], double(m.quiet[size_t(j)]));
            m.previousThresholds[size_t(channel)][size_t(j)] = float(32.0 * threshold[j]);
        }
        for (int32_t sb = 0; sb < 32; ++sb) {
            double sum = 0.0, thresholdSum = 0.0, smallest = kThresholdCeiling;
            for (int32_t j = 16 * sb; j <= 16 * sb + 16; ++j) {
                sum += energy[j];
                thresholdSum += threshold[j];
                smallest = std::min(smallest, threshold[j]);
            }
            ratios[pass][sb] = float(sb <= 12 ? 10.0 * std::log10(sum / (17.0 * smallest))
                                              : 10.0 * std::log10(sum / thresholdSum));
        }
    }
    for (int32_t sb = 0; sb < 32; ++sb)
        smr[sb] = std::max(ratios[0][sb], ratios[1][sb]);
}
