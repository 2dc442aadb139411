#include "dsp/loudness/loudness.h"

#include "dsp/float_channel_view.h"
#include "dsp/shifted_channels.h"
#include "dsp/vector/vector_arithmetic.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Halvorn::DSP {

namespace {

constexpr float kFloor = -144.0f;

// 10 log10(E) - 0.691; an energy of exactly 0 is the floor.
float EnergyLoudness(float energy)
{
    return energy == 0.0f ? kFloor : 10.0f * std::log10(energy) - 0.691f;
}

void StoreMax(std::atomic<float>& extreme, float value)
{
    if (value > extreme.load())
        extreme.exchange(value);
}

void StoreMin(std::atomic<float>& extreme, float value)
{
    if (value < extreme.load())
        extreme.exchange(value);
}

std::unique_ptr<KWeightingStage> MakeStage(const BiquadCoefficients& coefficients)
{
    auto stage = std::make_unique<KWeightingStage>();
    (void)stage->filter.activate();
    stage->filter.reset();
    stage->filter.setCoefficients(float(coefficients.b0), float(coefficients.b1), float(coefficients.b2),
                                  float(coefficients.a1), float(coefficients.a2));
    stage->initialised = true;
    return stage;
}

} // namespace

BiquadCoefficients KWeightingPreFilter(double sampleRate)
{
    if (sampleRate == 48000.0)
        return {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    const double a = std::pow(10.0, 0.1);
    const double w = (1.0 / sampleRate) * 9424.77796076938;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double beta = 2.0 * std::sqrt(a) * s * std::max(0.1, 1.0 - 6.0 * 0.12 * std::pow(std::abs(4.0) / 24.0, 0.5));
    const double a0 = (a + 1.0) - (a - 1.0) * c + beta;
    return {a * ((a + 1.0) + (a - 1.0) * c + beta) / a0, -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
            a * ((a + 1.0) + (a - 1.0) * c - beta) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
            ((a + 1.0) - (a - 1.0) * c - beta) / a0};
}

BiquadCoefficients KWeightingHighPass(double sampleRate)
{
    if (sampleRate == 48000.0)
        return {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    const double w = (1.0 / sampleRate) * 238.76104167282426;
    const double q = 0.5 + 9.5 * std::pow(0.052631578945, 4.0);
    const double alpha = std::sin(w) / (2.0 * q);
    const double n = 1.0 / (1.0 + alpha);
    const double c = std::cos(w);
    return {(1.0 + c) / 2.0 * n, -(1.0 + c) * n, (1.0 + c) / 2.0 * n, -2.0 * c * n, (1.0 - alpha) * n};
}

Loudness::Loudness(int32_t rangeMode, double sampleRate, int32_t maxBlockSize)
    : Algo<double>(sampleRate, maxBlockSize)
    , m_rangeMode(rangeMode != 0)
{
}

Loudness::~Loudness() = default;

void Loudness::tearDown()
{
    for (auto& stage : m_preFilters) {
        (void)stage->filter.deactivate();
        stage->freed = true;
    }
    m_preFilters.clear();
    for (auto& stage : m_highPassFilters) {
        (void)stage->filter.deactivate();
        stage->freed = true;
    }
    m_highPassFilters.clear();
    m_weights.clear();
    if (m_rangeCollector) {
        (void)m_rangeCollector->deactivate();
        m_rangeCollector.reset();
    }
    if (m_integratedCollector) {
        (void)m_integratedCollector->deactivate();
        m_integratedCollector.reset();
    }
    m_work.release();
}

void Loudness::build()
{
    tearDown();
    const int32_t channels = std::max(m_channelCount, 0);
    const BiquadCoefficients pre = KWeightingPreFilter(m_sampleRate);
    for (int32_t c = 0; c < channels; ++c)
        m_preFilters.push_back(MakeStage(pre));
    const BiquadCoefficients highPass = KWeightingHighPass(m_sampleRate);
    for (int32_t c = 0; c < channels; ++c)
        m_highPassFilters.push_back(MakeStage(highPass));
    m_weights.assign(std::size_t(channels), 1.0f);

    const double rate = m_sampleRate;
    const int32_t rangeWindow = int32_t(3.0 * rate);
    const int32_t rangeOverlap = m_rangeMode ? int32_t(2.0 * rate) : int32_t(3.0 * rate - rate / 10.0);
    m_rangeCollector = std::make_unique<CollectorLoudnessRange>(rate, m_maxBlockSize, channels, rangeWindow,
                                                                rangeOverlap, threaded);
    (void)m_rangeCollector->activate();
    m_rangeCollector->reset();
    m_rangeCollector->setWeights(m_weights.data(), channels);

    const double momentaryWindow = rate * 0.4000000059604645;
    m_integratedCollector = std::make_unique<CollectorIntegrated>(
        rate, m_maxBlockSize, channels, int32_t(momentaryWindow), int32_t(0.75 * momentaryWindow), threaded);
    (void)m_integratedCollector->activate();
    m_integratedCollector->reset();
    m_integratedCollector->setWeights(m_weights.data(), channels);

    m_work.allocate(channels, m_maxBlockSize);
}

bool Loudness::activate()
{
    build();
    m_activated = true;
    return false;
}

bool Loudness::deactivate()
{
    tearDown();
    m_deactivated = true;
    return false;
}

void Loudness::reset()
{
    for (auto& stage : m_preFilters)
        stage->filter.reset();
    for (auto& stage : m_highPassFilters)
        stage->filter.reset();
    if (m_rangeCollector)
        m_rangeCollector->reset();
    if (m_integratedCollector)
        m_integratedCollector->reset();
    m_maxShortTerm.exchange(kFloor);
    m_minShortTerm.exchange(48.0f);
    m_maxMomentary.exchange(kFloor);
    m_minMomentary.exchange(48.0f);
    m_momentary.exchange(kFloor);
    m_shortTerm.exchange(kFloor);
    m_integrated.exchange(kFloor);
    m_loudnessRange.exchange(0.0f);
    m_highLoudness.exchange(0.0f);
    m_lowLoudness.exchange(0.0f);
}

int32_t Loudness::setupArrangement(int32_t inputs, int32_t, int32_t, uint64_t arrangement)
{
    if (inputs != m_channelCount) {
        m_channelCount = inputs;
        build();
        reset();
    }
    // Every weight is set anew, so that a new arrangement of the same count
    // does not keep the weights of the last one.
    std::fill(m_weights.begin(), m_weights.end(), 1.0f);
    auto weigh = [this, arrangement](int bit, float weight) {
        const uint64_t speaker = uint64_t(1) << bit;
        if ((arrangement & speaker) == 0)
            return;
        const int index = std::popcount(arrangement & (speaker - 1));
        if (index < int(m_weights.size()))
            m_weights[std::size_t(index)] = weight;
    };
    weigh(kSpeakerBitLfe, 0.0f);
    weigh(kSpeakerBitLfe2, 0.0f);
    weigh(kSpeakerBitLeftSurround, 1.41f);
    weigh(kSpeakerBitRightSurround, 1.41f);
    if (m_rangeCollector)
        m_rangeCollector->setWeights(m_weights.data(), int32_t(m_weights.size()));
    if (m_integratedCollector)
        m_integratedCollector->setWeights(m_weights.data(), int32_t(m_weights.size()));
    return 0;
}

void Loudness::process(float* const* channels, int32_t count)
{
    if (m_work.empty() || m_maxBlockSize <= 0)
        return;
    if (count <= m_maxBlockSize) {
        processBlock(channels, count);
        return;
    }
    // Longer blocks go in pieces that fit the work buffers.
    TShiftedChannels<float> shifted(m_channelCount);
    for (int32_t offset = 0; offset < count; offset += m_maxBlockSize)
        processBlock(shifted.at(channels, offset), std::min(count - offset, m_maxBlockSize));
}

void Loudness::process(const double* const* channels, int32_t count)
{
    if (m_work.empty() || m_maxBlockSize <= 0)
        return;
    TShiftedChannels<const double> shifted(m_channelCount);
    for (int32_t offset = 0; offset < count; offset += m_maxBlockSize) {
        const int32_t piece = std::min(count - offset, m_maxBlockSize);
        TFloatChannelView view;
        view.initialise(this, shifted.at(channels, offset), m_channelCount, piece);
        processBlock(view.floatChannels(), piece);
    }
}

void Loudness::processBlock(float* const* channels, int32_t count)
{
    for (int32_t c = 0; c < m_channelCount; ++c) {
        float* work = m_work[c];
        m_preFilters[std::size_t(c)]->filter.filter(channels[c], work, count);
        m_highPassFilters[std::size_t(c)]->filter.filter(work, work, count);
        VectorMultiply32(work, work, work, count);
    }

    m_rangeCollector->processInPlace(m_work.pointers(), count);
    const float shortTerm = m_rangeCollector->reportedShortTerm();
    m_shortTerm.exchange(shortTerm);
    if (shortTerm != kFloor) {
        StoreMax(m_maxShortTerm, shortTerm);
        StoreMin(m_minShortTerm, shortTerm);
    }
    m_loudnessRange.exchange(m_rangeCollector->loudnessRange());
    m_lowLoudness.exchange(EnergyLoudness(m_rangeCollector->E10()));
    m_highLoudness.exchange(EnergyLoudness(m_rangeCollector->E95()));

    m_integratedCollector->processInPlace(m_work.pointers(), count);
    m_integrated.exchange(m_integratedCollector->integrated());
    const float momentary = m_integratedCollector->momentary();
    m_momentary.exchange(momentary);
    if (momentary != kFloor) {
        StoreMax(m_maxMomentary, momentary);
        StoreMin(m_minMomentary, momentary);
    }
}

} // namespace Halvorn::DSP
