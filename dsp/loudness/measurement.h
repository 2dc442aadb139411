#pragma once

// Loudness and true peak of long double-precision blocks, in pieces of the
// meters' maximum block size, both meters at once: loudness on the calling
// thread, true peak on one executor thread (which spreads its channels over
// the executor again). The two meters share only the read-only input.
// Also the adapters between the double blocks of the program and the float
// block algorithms of the library.

#include "dsp/framing/block_algorithm.h"
#include "dsp/loudness/loudness.h"
#include "dsp/loudness/true_peak.h"
#include "dsp/fourier/block_processor.h"
#include "audio_types/sample_buffer.h"

#include <memory>

namespace Halvorn::DSP {

template <typename T>
class TLoudnessTask;

template <>
class TLoudnessTask<double> : public AJoinableTask
{
public:
    void run() override;

    Loudness* meter = nullptr;
    const double* const* channels = nullptr;
    int32_t count = 0;
};

template <typename T>
class TTruePeakFinderTask;

template <>
class TTruePeakFinderTask<double> : public AJoinableTask
{
public:
    explicit TTruePeakFinderTask(TExecutorRef executor)
        : executor(executor)
    {
    }
    void run() override;

    TruePeak* meter = nullptr;
    TExecutorRef executor;
    const double* const* channels = nullptr;
    float* const* perSampleOut = nullptr; // always null here
    int32_t count = 0;
};

// Either meter may be null. With both and a task set they run in parallel
// (the set is filled on its first use and kept); otherwise one after the
// other on the calling thread.
void MeasureLoudnessAndTruePeak(TExecutorRef executor, TParallelTaskSet* tasks, Loudness* loudness, TruePeak* truePeak,
                                const double* const* channels, int32_t channelCount, int64_t sampleCount);

// Runs a float block algorithm over double channels.
class TFloatProcessorAdapter
{
public:
    TFloatProcessorAdapter(BlockAlgorithm* algorithm, int32_t channelCount)
        : m_algorithm(algorithm)
        , m_channelCount(channelCount)
    {
    }

    // Samples offset ... offset + count - 1 of every channel, processed in place.
    void processRange(double* const* channels, int64_t offset, int32_t count);

private:
    BlockAlgorithm* m_algorithm;
    TSampleBuffer<float> m_working;
    int32_t m_channelCount;
};

// The block spectral processor of the spectrum editor and the audio-file
// document, set up for a channel count and a rate.
class TSpectralProcessorHolder
{
public:
    TSpectralProcessorHolder(int32_t channelCount, double sampleRate);
    ~TSpectralProcessorHolder();
    TSpectralProcessorHolder(const TSpectralProcessorHolder&) = delete;
    TSpectralProcessorHolder& operator=(const TSpectralProcessorHolder&) = delete;

    Spectral::BlockSpectralProcessor& processor() { return *m_processor; }
    // One value per channel, zeroed; its owners decide what it holds.
    double* channelValues() { return m_channelValues.data(); }
    int32_t channelCount() const { return m_channelCount; }

private:
    std::unique_ptr<Spectral::BlockSpectralProcessor> m_processor;
    std::vector<double> m_channelValues;
    int32_t m_channelCount;
};

} // namespace Halvorn::DSP
