#include "source/audio_process/peak_finder.h"

#include "source/audio_process/offline_runner.h"

#include "source/wave/wave.h"

#include "dsp/loudness/true_peak.h"
#include "foundation/threads/named_thread_pools.h"
#include "foundation/threads/thread_pool.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int32_t kPeakFinderBlockFrames = 4096;
constexpr float kPeakFinderOversampling = 4.0f;
// The shared pool's priority class for the meter's per-channel tasks.
constexpr uint8_t kPeakFinderTaskPriority = 2;
constexpr int32_t kPeakFinderCancellableProgress = 1;

} // namespace

TPeakFindProcessor::TPeakFindProcessor(int32_t mode, int32_t sampleRate, int32_t channelCount, TExecutorRef executor)
    : m_channelCount(std::max(channelCount, 0))
    , m_peaks(m_channelCount, 0.0f)
    , m_executor(executor)
{
    if (mode != kTruePeakMode || m_channelCount == 0)
        return;
    m_truePeak = std::make_unique<Halvorn::DSP::TruePeak>(double(sampleRate), kPeakFinderBlockFrames,
                                                         kPeakFinderOversampling);
    (void)m_truePeak->activate();
    m_truePeak->reset();
    m_truePeak->setupChannels(m_channelCount, m_channelCount, 0);
}

TPeakFindProcessor::~TPeakFindProcessor()
{
    if (m_truePeak)
        (void)m_truePeak->deactivate();
}

EProcessResult TPeakFindProcessor::process(const TProcessBlockViewFloat& input, EProcessInput flag)
{
    if (flag == kEndOfInput) {
        if (m_truePeak) {
            for (int32_t c = 0; c < m_channelCount && c < m_truePeak->channelCount(); ++c)
                m_peaks[c] = m_truePeak->channelPeak(c);
        }
        return kFinished;
    }
    const int32_t channels = std::min(m_channelCount, input.channelCount);
    if (m_truePeak) {
        // With one mid/side component the runner hands both; the first is the one asked for.
        if (input.channelCount >= m_channelCount)
            m_truePeak->process(m_executor, input.channels, input.frameCount);
        return kNeedInput;
    }
    for (int32_t c = 0; c < channels; ++c) {
        const float* samples = input.channels[c];
        float peak = m_peaks[c];
        for (int32_t i = 0; i < input.frameCount; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        m_peaks[c] = peak;
    }
    return kNeedInput;
}

QList<float> FindPeaks(QWidget* owner, TWave& document, int32_t mode, const TAudioRange& range, int32_t stereoMode)
{
    const TDocumentLocker locker(&document);
    const TRetainPtr<TWaveModel> version = document.currentModel();
    const uint64_t all = version ? version->channelMask() : 0;
    const uint64_t mask = range.channelMask == 0 ? all : range.channelMask & all;
    const int32_t sampleRate = document.audioFormat().sampleRate;
    TPeakFindProcessor processor(mode, sampleRate, std::popcount(mask),
                                 TExecutorRef{ConcurrentTasksThreadPool(), kPeakFinderTaskPriority});
    TAudioRange analysed = range;
    analysed.channelMask = mask;
    if (!AnalyseWaveRangeFloat(owner, version, analysed, 0, processor, stereoMode,
                               QCoreApplication::translate("Audio", "Finding peaks"), nullptr, kPeakFinderCancellableProgress))
        return {};
    return processor.peaks();
}
