#include "dsp/loudness/true_peak.h"

#include "dsp/float_channel_view.h"
#include "dsp/shifted_channels.h"
#include "dsp/vector/vector_statistics.h"

#include <algorithm>
#include <cmath>

namespace Halvorn::DSP {

void TTruePeakTask::run()
{
    meter->measureChannel(channel, channels[channel], count, perSampleOut ? perSampleOut[channel] : nullptr);
}

TruePeak::TruePeak(double sampleRate, int32_t maxBlockSize, float factor)
    : Algo<double>(sampleRate, maxBlockSize)
    , m_factor(factor)
{
}

TruePeak::~TruePeak()
{
    freeUpsamplers();
}

void TruePeak::freeUpsamplers()
{
    for (auto& upsampler : m_upsamplers)
        (void)upsampler->deactivate();
    m_upsamplers.clear();
}

int32_t TruePeak::setupChannels(int32_t inputs, int32_t outputs, int32_t)
{
    if (inputs != outputs)
        return 1;
    if (!(m_factor >= 1.0f && m_factor <= UpsamplerSinc::kMaxFactor && m_factor == std::floor(m_factor)))
        return 1;
    if (inputs == m_channelCount && !m_upsamplers.empty())
        return 0;
    freeUpsamplers();
    m_channelCount = std::max(inputs, 0);
    for (int32_t c = 0; c < m_channelCount; ++c) {
        auto upsampler = std::make_unique<UpsamplerSinc>(m_sampleRate, m_maxBlockSize, m_factor);
        (void)upsampler->activate();
        upsampler->reset();
        m_upsamplers.push_back(std::move(upsampler));
    }
    m_upsampled.assign(std::size_t(m_channelCount), nullptr);
    m_channelPeaks.assign(std::size_t(m_channelCount), 0.0f);
    m_peakPositions.assign(std::size_t(m_channelCount), -1);
    m_position = 0;
    while (m_tasks.count() < m_channelCount)
        m_tasks.addTask(new TTruePeakTask(this, m_tasks.count()));
    if (m_tasks.count() > m_channelCount) {
        // The set deletes only all of its tasks: keep the first ones by rebuilding it.
        m_tasks.clear();
        for (int32_t c = 0; c < m_channelCount; ++c)
            m_tasks.addTask(new TTruePeakTask(this, c));
    }
    return 0;
}

int32_t TruePeak::getLatency() const
{
    return m_upsamplers.empty() ? 0 : m_upsamplers.front()->getLatency();
}

bool TruePeak::activate()
{
    const bool refused = setupChannels(m_channelCount, m_channelCount, m_channelCount) != 0;
    m_activated = !refused;
    return refused;
}

bool TruePeak::deactivate()
{
    freeUpsamplers();
    m_upsampled.clear();
    m_channelPeaks.clear();
    m_peakPositions.clear();
    m_deactivated = true;
    m_activated = false;
    return false;
}

void TruePeak::reset()
{
    m_truePeak = 0.0f;
    std::fill(m_channelPeaks.begin(), m_channelPeaks.end(), 0.0f);
    std::fill(m_peakPositions.begin(), m_peakPositions.end(), -1);
    m_position = 0;
}

void TruePeak::process(TExecutorRef executor, float* const* channels, int32_t count, float* const* perSampleOut)
{
    if (m_upsamplers.empty() || m_maxBlockSize <= 0)
        return;
    if (count <= m_maxBlockSize) {
        processBlock(executor, channels, count, perSampleOut);
        return;
    }
    // Longer blocks go in pieces that fit the upsamplers' buffers.
    TShiftedChannels<float> shifted(m_channelCount);
    TShiftedChannels<float> shiftedOut(perSampleOut ? m_channelCount : 0);
    for (int32_t offset = 0; offset < count; offset += m_maxBlockSize)
        processBlock(executor, shifted.at(channels, offset), std::min(count - offset, m_maxBlockSize),
                     perSampleOut ? shiftedOut.at(perSampleOut, offset) : nullptr);
}

void TruePeak::process(TExecutorRef executor, const double* const* channels, int32_t count, float* const* perSampleOut)
{
    if (m_upsamplers.empty() || m_maxBlockSize <= 0)
        return;
    TShiftedChannels<const double> shifted(m_channelCount);
    TShiftedChannels<float> shiftedOut(perSampleOut ? m_channelCount : 0);
    for (int32_t offset = 0; offset < count; offset += m_maxBlockSize) {
        const int32_t piece = std::min(count - offset, m_maxBlockSize);
        TFloatChannelView view;
        view.initialise(this, shifted.at(channels, offset), m_channelCount, piece);
        processBlock(executor, view.floatChannels(), piece, perSampleOut ? shiftedOut.at(perSampleOut, offset) : nullptr);
    }
}

void TruePeak::processBlock(TExecutorRef executor, float* const* channels, int32_t count, float* const* perSampleOut)
{
    for (int32_t c = 0; c < m_channelCount; ++c) {
        auto* task = static_cast<TTruePeakTask*>(m_tasks.taskAt(c));
        task->channels = channels;
        task->count = count;
        task->perSampleOut = perSampleOut;
        task->channel = c;
    }
    if (executor.executor && m_channelCount > 1)
        m_tasks.run(executor, m_channelCount, true);
    else
        m_tasks.runSequentially();
    m_position += count;
    for (float peak : m_channelPeaks)
        m_truePeak = std::max(m_truePeak, peak);
}

void TruePeak::measureChannel(int32_t channel, const float* samples, int32_t count, float* perSampleOut)
{
    UpsamplerSinc& upsampler = *m_upsamplers[std::size_t(channel)];
    float* upsampled = upsampler.upsampleToInternal(samples, count);
    m_upsampled[std::size_t(channel)] = upsampled;
    if (!upsampled)
        return;
    const int32_t factor = int32_t(m_factor);
    const int32_t produced = int32_t(float(count) * m_factor);
    if (perSampleOut) {
        for (int32_t k = 0; k < count; ++k) {
            float largest = 0.0f;
            for (int32_t j = 0; j < factor; ++j)
                largest = std::max(largest, std::abs(upsampled[int64_t(k) * factor + j]));
            perSampleOut[k] = largest;
        }
    }
    int index = 0;
    const float largest = VectorMaxAbs32(upsampled, produced, &index);
    if (largest > m_channelPeaks[std::size_t(channel)]) {
        m_channelPeaks[std::size_t(channel)] = largest;
        // The position before this block, plus the input sample of the peak:
        // the interpolator's output lags its input by the kernel's centre.
        const int64_t delayed = int64_t(index) - upsampler.centre();
        const int64_t sample = delayed >= 0 ? delayed / factor : -((-delayed + factor - 1) / factor);
        m_peakPositions[std::size_t(channel)] = std::max<int64_t>(0, m_position + sample);
    }
}

} // namespace Halvorn::DSP
