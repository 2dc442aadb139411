#include "dsp/loudness/measurement.h"

#include "dsp/shifted_channels.h"
#include "dsp/vector/vector_conversion.h"

#include <algorithm>

namespace Halvorn::DSP {

namespace {

void MeasurePiece(TExecutorRef executor, TParallelTaskSet* tasks, Loudness* loudness, TruePeak* truePeak,
                  const double* const* channels, int32_t count)
{
    if (loudness && truePeak && tasks) {
        if (tasks->count() == 0) {
            tasks->addTask(new TLoudnessTask<double>);
            tasks->addTask(new TTruePeakFinderTask<double>(executor));
        }
        auto* loudnessTask = static_cast<TLoudnessTask<double>*>(tasks->taskAt(0));
        auto* truePeakTask = static_cast<TTruePeakFinderTask<double>*>(tasks->taskAt(1));
        loudnessTask->meter = loudness;
        loudnessTask->channels = channels;
        loudnessTask->count = count;
        truePeakTask->meter = truePeak;
        truePeakTask->executor = executor;
        truePeakTask->channels = channels;
        truePeakTask->perSampleOut = nullptr;
        truePeakTask->count = count;
        if (executor.executor)
            tasks->run(executor, 2, true);
        else
            tasks->runSequentially();
        return;
    }
    if (loudness)
        loudness->process(channels, count);
    if (truePeak)
        truePeak->process(executor, channels, count, nullptr);
}

} // namespace

void TLoudnessTask<double>::run()
{
    if (meter)
        meter->process(channels, count);
}

void TTruePeakFinderTask<double>::run()
{
    if (meter)
        meter->process(executor, channels, count, perSampleOut);
}

void MeasureLoudnessAndTruePeak(TExecutorRef executor, TParallelTaskSet* tasks, Loudness* loudness, TruePeak* truePeak,
                                const double* const* channels, int32_t channelCount, int64_t sampleCount)
{
    if (!loudness && !truePeak)
        return;
    const int32_t piece = loudness ? loudness->maxBlockSize() : truePeak->maxBlockSize();
    if (piece <= 0 || sampleCount <= 0)
        return;
    if (sampleCount <= piece) {
        MeasurePiece(executor, tasks, loudness, truePeak, channels, int32_t(sampleCount));
        return;
    }
    TShiftedChannels<const double> shifted(channelCount);
    for (int64_t offset = 0; offset < sampleCount; offset += piece)
        MeasurePiece(executor, tasks, loudness, truePeak, shifted.at(channels, offset),
                     int32_t(std::min<int64_t>(piece, sampleCount - offset)));
}

void TFloatProcessorAdapter::processRange(double* const* channels, int64_t offset, int32_t count)
{
    if (count <= 0 || !m_algorithm)
        return;
    m_working.setSize(m_channelCount, count);
    float* const* working = m_working.channelPointers();
    for (int32_t c = 0; c < m_channelCount; ++c)
        VectorDoubleToFloat(channels[c] + offset, working[c], count);
    float** buffers = const_cast<float**>(working);
    m_algorithm->process(buffers, buffers, count);
    for (int32_t c = 0; c < m_channelCount; ++c)
        VectorFloatToDouble(working[c], channels[c] + offset, count);
}

TSpectralProcessorHolder::TSpectralProcessorHolder(int32_t channelCount, double sampleRate)
    : m_processor(std::make_unique<Spectral::BlockSpectralProcessor>(float(sampleRate)))
    , m_channelValues(std::size_t(std::max(channelCount, 0)), 0.0)
    , m_channelCount(channelCount)
{
    m_processor->setSampleRate(float(sampleRate));
    m_processor->setChannels(channelCount, channelCount);
    (void)m_processor->activate();
    m_processor->reset();
}

TSpectralProcessorHolder::~TSpectralProcessorHolder()
{
    (void)m_processor->deactivate();
}

} // namespace Halvorn::DSP
