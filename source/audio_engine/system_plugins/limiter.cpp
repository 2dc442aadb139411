#include "source/audio_engine/system_plugins/limiter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLimiterReleaseMs[TLimiter::kSoftnessSteps] = {5.0,   10.0,  20.0,  35.0,  60.0, 100.0,
                                                                 150.0, 220.0, 320.0, 450.0, 650.0};
constexpr double kLimiterLookAheadMs = 1.5;

// Catmull-Rom between p1 and p2 at t.
double LimiterCubic(double p0, double p1, double p2, double p3, double t) noexcept
{
    return 0.5
        * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
           + (3.0 * (p1 - p2) + p3 - p0) * t * t * t);
}

} // namespace

double TLimiter::ReleaseMilliseconds(int32_t softness) noexcept
{
    return kLimiterReleaseMs[std::clamp(softness, -5, 5) + 5];
}

void TLimiter::initialise(double inputGain, double ceiling, int32_t softness, bool linkChannels, bool truePeak)
{
    m_inputGain = inputGain;
    m_ceiling = ceiling > 0.0 ? ceiling : 0.0;
    m_softness = std::clamp(softness, -5, 5);
    m_link = linkChannels;
    m_truePeak = truePeak;
}

void TLimiter::prepare(int32_t sampleRate, int32_t channelCount)
{
    const double rate = sampleRate > 0 ? double(sampleRate) : 44100.0;
    m_channels = std::max(channelCount, 0);
    m_lookAhead = std::max(1, int32_t(std::lround(rate * kLimiterLookAheadMs / 1000.0)));
    m_latency = m_lookAhead + (m_truePeak ? 1 : 0);
    m_release = 1.0 - std::exp(-1000.0 / (ReleaseMilliseconds(m_softness) * rate));
    m_framesIn = 0;

    const size_t channels = size_t(m_channels);
    m_delay.assign(channels * size_t(m_latency + 1), 0.0);
    m_history.assign(channels * 4, 0.0);
    m_levels.assign(channels, 0.0);
    m_frame.assign(channels, 0.0);
    m_delayWrite = 0;
    m_delayCount = 0;
    const size_t gainChannels = m_link ? std::min<size_t>(channels, 1) : channels;
    m_needed.assign(gainChannels * size_t(m_lookAhead + 1), 1.0);
    m_gains.assign(gainChannels, 1.0);
    m_reducing.assign(gainChannels, 0);
    m_neededWrite = 0;
    m_neededCount = 0;
}

bool TLimiter::detect(const double* frame)
{
    if (!m_truePeak) {
        for (int32_t c = 0; c < m_channels; ++c)
            m_levels[size_t(c)] = std::abs(frame[c]);
        return true;
    }
    // History holds x[k-3] .. x[k]; the level found belongs to x[k-1].
    for (int32_t c = 0; c < m_channels; ++c) {
        double* h = m_history.data() + size_t(c) * 4;
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        h[3] = frame[c];
        double level = std::abs(h[2]);
        for (double t : {0.25, 0.5, 0.75})
            level = std::max(level, std::abs(LimiterCubic(h[0], h[1], h[2], h[3], t)));
        m_levels[size_t(c)] = level;
    }
    return m_framesIn > 1;
}

void TLimiter::pushFrame(const double* frame, double* const* output, int32_t outputIndex, int32_t& written)
{
    ++m_framesIn;
    // The delay line first, so that output may be the input arrays.
    const int32_t delaySize = m_latency + 1;
    for (int32_t c = 0; c < m_channels; ++c)
        m_delay[size_t(c) * size_t(delaySize) + size_t(m_delayWrite)] = frame[c];
    if (++m_delayWrite == delaySize)
        m_delayWrite = 0;
    if (m_delayCount < delaySize)
        ++m_delayCount;

    if (!detect(frame))
        return;
    const int32_t neededSize = m_lookAhead + 1;
    const size_t gainChannels = m_gains.size();
    for (size_t g = 0; g < gainChannels; ++g) {
        double level = 0.0;
        if (m_link) {
            for (int32_t c = 0; c < m_channels; ++c)
                level = std::max(level, m_levels[size_t(c)]);
        } else {
            level = m_levels[g];
        }
        double& slot = m_needed[g * size_t(neededSize) + size_t(m_neededWrite)];
        m_reducing[g] -= slot < 1.0 ? 1 : 0;
        slot = level > m_ceiling ? m_ceiling / level : 1.0;
        m_reducing[g] += slot < 1.0 ? 1 : 0;
    }
    if (++m_neededWrite == neededSize)
        m_neededWrite = 0;
    if (m_neededCount < neededSize)
        ++m_neededCount;
    if (m_neededCount < neededSize || m_delayCount < m_latency + 1)
        return;

    // The oldest needed entry is the frame leaving now; a later frame's
    // need ramps in over the look-ahead.
    const int32_t oldestDelay = m_delayWrite; // slot written latency + 1 frames ago
    for (int32_t c = 0; c < m_channels; ++c) {
        const size_t g = m_link ? 0 : size_t(c);
        if (m_link && c > 0) {
            output[c][outputIndex] = m_delay[size_t(c) * size_t(delaySize) + size_t(oldestDelay)] * m_gains[0];
            continue;
        }
        const double* needed = m_needed.data() + g * size_t(neededSize);
        double ramp = 1.0;
        if (m_reducing[g] > 0) {
            // Entry i of the window is i frames ahead of the frame leaving now.
            const double step = 1.0 / double(m_lookAhead);
            int32_t slot = m_neededWrite;
            for (int32_t i = 0; i <= m_lookAhead; ++i) {
                const double r = needed[size_t(slot)];
                if (r < 1.0)
                    ramp = std::min(ramp, r + (1.0 - r) * double(i) * step);
                if (++slot == neededSize)
                    slot = 0;
            }
        }
        double gain = m_gains[g];
        gain = std::min(ramp, gain + (1.0 - gain) * m_release);
        m_gains[g] = gain;
        output[c][outputIndex] = m_delay[size_t(c) * size_t(delaySize) + size_t(oldestDelay)] * gain;
    }
    ++written;
}

int32_t TLimiter::process(const double* const* input, double* const* output, int32_t frames)
{
    int32_t written = 0;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < m_channels; ++c)
            m_frame[size_t(c)] = input[c][i] * m_inputGain;
        pushFrame(m_frame.data(), output, written, written);
    }
    return written;
}

int32_t TLimiter::flush(double* const* output)
{
    int32_t written = 0;
    std::fill(m_frame.begin(), m_frame.end(), 0.0);
    for (int32_t i = 0; i < m_latency; ++i)
        pushFrame(m_frame.data(), output, written, written);
    return written;
}
