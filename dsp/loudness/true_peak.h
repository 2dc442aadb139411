#pragma once

// True peak of a multi-channel stream: every channel is oversampled by a
// sinc interpolator and the largest magnitude of the oversampled signal is
// kept per channel, with the input position where it occurred, and over all
// channels. Channels are measured in parallel, one task per channel on the
// caller's executor; the owner reads the results after process returns.
//
// Order of use: construct, activate, reset, setupChannels, process ...,
// deactivate.

#include "dsp/framing/algo.h"
#include "dsp/framing/upsampler_sinc.h"
#include "foundation/tasks/parallel_task_set.h"

#include <memory>
#include <vector>

namespace Halvorn::DSP {

class TruePeak;

class TTruePeakTask : public AJoinableTask
{
public:
    TTruePeakTask(TruePeak* meter, int32_t channel)
        : meter(meter)
        , channel(channel)
    {
    }
    void run() override;

    TruePeak* meter;
    float* const* channels = nullptr;
    float* const* perSampleOut = nullptr;
    int32_t channel;
    int32_t count = 0;
};

class alignas(64) TruePeak : public Algo<double>
{
public:
    // factor: whole oversampling factors from 1 to 25.
    TruePeak(double sampleRate, int32_t maxBlockSize, float factor);
    ~TruePeak() override;

    // 1 when the counts differ, or for a factor outside 1 to 25 (nothing is
    // built then). The same count again changes nothing; another rebuilds
    // the upsamplers and clears the maxima.
    int32_t setupChannels(int32_t inputs, int32_t outputs, int32_t sideChains) override;
    // The first upsampler's latency in input samples.
    int32_t getLatency() const override;
    // False unless the factor is refused.
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    // One float array per channel; perSampleOut is null or one array of
    // count entries per channel (the largest magnitude around each input
    // sample). Blocks longer than the maximum block size are measured in
    // pieces. Without an executor the channels run on the calling thread.
    void process(TExecutorRef executor, float* const* channels, int32_t count, float* const* perSampleOut = nullptr);
    // Double channels through the calling thread's scratch buffer.
    void process(TExecutorRef executor, const double* const* channels, int32_t count,
                 float* const* perSampleOut = nullptr);

    // Linear, 1.0 = full scale.
    float truePeak() const { return m_truePeak; }
    float channelPeak(int32_t channel) const { return m_channelPeaks[std::size_t(channel)]; }
    // -1 when no peak was seen.
    int64_t peakPosition(int32_t channel) const { return m_peakPositions[std::size_t(channel)]; }
    int64_t position() const { return m_position; }
    int32_t channelCount() const { return m_channelCount; }
    float factor() const { return m_factor; }

private:
    friend class TTruePeakTask;
    void processBlock(TExecutorRef executor, float* const* channels, int32_t count, float* const* perSampleOut);
    void measureChannel(int32_t channel, const float* samples, int32_t count, float* perSampleOut);
    void freeUpsamplers();

    bool m_activated = false;
    bool m_deactivated = false;
    int32_t m_channelCount = 1;
    float m_truePeak = 0.0f;
    float m_factor;
    std::vector<float> m_channelPeaks;
    std::vector<int64_t> m_peakPositions;
    int64_t m_position = 0;
    std::vector<float*> m_upsampled;
    std::vector<std::unique_ptr<UpsamplerSinc>> m_upsamplers;
    TParallelTaskSet m_tasks {true, false};
};

} // namespace Halvorn::DSP
