#include "source/audio_files/peaks/rainbow/rainbow_analyser.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/rainbow/rainbow_config.h"
#include "dsp/fourier/fft_complex.h"
#include "dsp/vector/vector_statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kStep = 256;

// The power spectrum of n real samples (n a power of two): bins 0 to n/2 - 1
// of the unscaled forward transform, |X|².
class TPowerSpectrum
{
public:
    explicit TPowerSpectrum(int32_t size)
        : m_size(size)
        , m_real(size_t(size))
        , m_imaginary(size_t(size))
    {
        m_transform.setLength(size);
        m_active = !m_transform.activate();
    }

    void compute(const double* input, float* power)
    {
        std::copy(input, input + m_size, m_real.begin());
        std::fill(m_imaginary.begin(), m_imaginary.end(), 0.0);
        if (m_active)
            m_transform.transform(m_real.data(), m_imaginary.data(), m_real.data(), m_imaginary.data());
        else
            std::fill(m_real.begin(), m_real.end(), 0.0); // no plan: a silent spectrum
        for (int32_t k = 0; k < m_size / 2; ++k)
            power[k] = float(m_real[size_t(k)] * m_real[size_t(k)] + m_imaginary[size_t(k)] * m_imaginary[size_t(k)]);
    }

private:
    int32_t m_size;
    Halvorn::DSP::Tool::Transform::FFTComplexDouble m_transform;
    bool m_active = false;
    std::vector<double> m_real;
    std::vector<double> m_imaginary;
};

uint16_t RoundedHertz(double value)
{
    if (!(value > 0.0))
        return 0;
    // Beyond the field (only above 131 kHz sample rates) the field's largest value.
    return uint16_t(std::min(std::floor(value + 0.5), 65535.0));
}

// Cuts the padded stream into the analysis windows (window k starts at
// k × 256 of the stream, which begins half a window before the range) and
// fills the report.
class TRainbowFrameProcessor final : public IImageBlockProcessor
{
public:
    TRainbowFrameProcessor(int32_t channels, int32_t fftSize, int64_t frameCount, double binWidth,
                           std::vector<float> weights, std::vector<float> gains, bool filtered, TRainbowReport& report)
        : m_channels(channels)
        , m_fftSize(fftSize)
        , m_frameCount(frameCount)
        , m_binWidth(binWidth)
        , m_weights(std::move(weights))
        , m_gains(std::move(gains))
        , m_filtered(filtered)
        , m_report(report)
        , m_history(size_t(channels))
        , m_spectrum(fftSize)
        , m_windowTable(size_t(fftSize))
        , m_input(size_t(fftSize))
        , m_power(size_t(fftSize / 2))
        , m_weighted(size_t(fftSize / 2))
    {
        for (int32_t i = 0; i < fftSize; ++i) {
            const double x = 2.0 * std::numbers::pi * double(i) / double(fftSize);
            m_windowTable[size_t(i)] =
                0.3635819 - 0.4891775 * std::cos(x) + 0.1365995 * std::cos(2.0 * x) - 0.0106411 * std::cos(3.0 * x);
        }
    }

    int32_t process(const float* const* channels, int32_t frames, int32_t phase) override
    {
        if (phase == 2)
            return 0;
        for (int32_t c = 0; c < m_channels; ++c)
            m_history[size_t(c)].insert(m_history[size_t(c)].end(), channels[c], channels[c] + frames);
        m_received += frames;
        while (m_nextFrame < m_frameCount && m_nextFrame * kStep + m_fftSize <= m_received) {
            const int64_t start = m_nextFrame * kStep - m_historyStart;
            for (int32_t c = 0; c < m_channels; ++c)
                analyse(m_history[size_t(c)].data() + start, c);
            ++m_nextFrame;
        }
        // Drop what no later window needs, in large steps.
        const int64_t needed = m_nextFrame * kStep - m_historyStart;
        if (needed > 4 * m_fftSize) {
            for (std::vector<float>& history : m_history)
                history.erase(history.begin(), history.begin() + needed);
            m_historyStart += needed;
        }
        return 0;
    }

private:
    void analyse(const float* samples, int32_t channel)
    {
        for (int32_t i = 0; i < m_fftSize; ++i)
            m_input[size_t(i)] = double(samples[i]) * m_windowTable[size_t(i)];
        m_spectrum.compute(m_input.data(), m_power.data());
        const int32_t bins = m_fftSize / 2;
        const float total = VectorSum32(m_power.data(), bins);
        float weightedSum = 0.0f;
        VectorDotProduct32(m_weights.data(), m_power.data(), bins, &weightedSum);
        // A NaN sum divides too; only an exact zero gives 0.
        const double average = total != 0.0f ? double(weightedSum) * m_binWidth / double(total) : 0.0;
        const float* candidates = m_power.data();
        if (m_filtered) {
            for (int32_t i = 0; i < bins; ++i)
                m_weighted[size_t(i)] = m_gains[size_t(i)] * m_power[size_t(i)];
            candidates = m_weighted.data();
        }
        int index = 0;
        VectorMax32(candidates, bins, &index);
        TRainbow& entry = m_report.channels[size_t(channel)][size_t(m_nextFrame)];
        entry.average = RoundedHertz(average);
        entry.dominant = RoundedHertz(double(index) * m_binWidth);
    }

    const int32_t m_channels;
    const int32_t m_fftSize;
    const int64_t m_frameCount;
    const double m_binWidth;
    const std::vector<float> m_weights;
    const std::vector<float> m_gains;
    const bool m_filtered;
    TRainbowReport& m_report;
    std::vector<std::vector<float>> m_history;
    int64_t m_historyStart = 0; // stream frame of every history's first sample
    int64_t m_received = 0;
    int64_t m_nextFrame = 0;
    TPowerSpectrum m_spectrum;
    std::vector<double> m_windowTable;
    std::vector<double> m_input;
    std::vector<float> m_power;
    std::vector<float> m_weighted;
};

} // namespace

int32_t RainbowFftSize(int32_t sampleRate)
{
    const int64_t frames = (int64_t(std::max(sampleRate, 1)) * 40 + 999) / 1000;
    int32_t size = 1;
    while (size < frames && size < (1 << 20))
        size <<= 1;
    return std::max(size, 2);
}

TRainbowAnalyser::TRainbowAnalyser(IProgressObserver* observer, const TAudioFile& file, int64_t first, int64_t last,
                                   bool midSide, uint32_t filter)
    : m_observer(observer)
    , m_file(file)
    , m_first(first)
    , m_last(last)
    , m_midSide(midSide)
    , m_filter(filter)
{
    const int32_t rate = file.samplePattern.sampleRate;
    m_fftSize = RainbowFftSize(rate);
    m_binWidth = rate > 0 ? double(rate) / double(m_fftSize) : 0.0;
    m_upperBin = RainbowUpperBin(m_fftSize, rate);
}

std::optional<TRainbowReport> TRainbowAnalyser::run()
{
    const int32_t channels = int32_t(m_file.channelCount());
    const int64_t last = m_last < 0 ? m_file.frameCount() - 1 : m_last;
    const int64_t frames = last - m_first + 1;
    if (channels <= 0 || frames <= 0 || m_binWidth <= 0.0)
        return std::nullopt;
    const int64_t frameCount = (frames + kStep - 1) / kStep;
    const int32_t bins = m_fftSize / 2;

    std::vector<float> weights(size_t(bins), 0.0f);
    std::vector<float> gains(size_t(bins), 0.0f);
    for (int32_t i = 0; i <= m_upperBin && i < bins; ++i)
        weights[size_t(i)] = float(i);
    const bool filtered = m_filter != 0;
    if (filtered) {
        const TRainbowFilterGains dB = RainbowFilterGains(int32_t(m_filter));
        const double logUpper = std::log(double(m_upperBin) + 1.0);
        for (int32_t i = 0; i <= m_upperBin && i < bins; ++i) {
            const double shape = logUpper > 0.0 ? std::log(double(i) + 1.0) / logUpper : 0.0;
            gains[size_t(i)] = float(std::pow(10.0, (dB.low + (dB.high - dB.low) * shape) / 20.0));
            weights[size_t(i)] *= gains[size_t(i)];
        }
    }

    TRainbowReport report;
    report.step = kStep;
    report.channels.assign(size_t(channels), std::vector<TRainbow>(size_t(frameCount), TRainbow{0, 0}));
    TRainbowFrameProcessor processor(channels, m_fftSize, frameCount, m_binWidth, std::move(weights), std::move(gains),
                                     filtered, report);
    TImagePassRange range;
    range.first = m_first;
    range.last = last;
    range.margin = m_fftSize / 2;
    range.midSide = m_midSide;
    if (!RunImageBuildPass(m_file, range, processor, m_observer))
        return std::nullopt;
    return report;
}
