#pragma once

// The peak finder: per channel of a range, the largest absolute sample
// (sample peak) or the largest inter-sample level at 4 times oversampling
// (true peak), as linear values (1.0 = full scale). It runs as a float
// analysis with the progress display "Finding peaks". Main thread; the true
// peak spreads its per-channel work over the shared pool.

#include "source/audio_objects/audio_range.h"
#include "source/audio_process/block_processor.h"

#include "foundation/tasks/parallel_task_set.h"

#include <QtCore/QList>

#include <cstdint>
#include <memory>

class QWidget;
class TWave;

namespace Halvorn::DSP {
class TruePeak;
}

// 1 true peak; any other value sample peak.
enum EPeakFindMode : int32_t {
    kSamplePeakMode = 0,
    kTruePeakMode = 1,
};

class TPeakFindProcessor final : public IReadOnlyProcessor<float>
{
public:
    TPeakFindProcessor(int32_t mode, int32_t sampleRate, int32_t channelCount, TExecutorRef executor);
    ~TPeakFindProcessor();
    TPeakFindProcessor(const TPeakFindProcessor&) = delete;
    TPeakFindProcessor& operator=(const TPeakFindProcessor&) = delete;

    EProcessResult process(const TProcessBlockViewFloat& input, EProcessInput flag) override;

    // One value per channel; true peaks arrive at the end of input.
    const QList<float>& peaks() const { return m_peaks; }

private:
    int32_t m_channelCount;
    std::unique_ptr<Halvorn::DSP::TruePeak> m_truePeak;
    QList<float> m_peaks;
    TExecutorRef m_executor;
};

// The peaks of the range's channels (mid and side in mid/side mode), in
// channel order; empty when the run failed or was cancelled. Holds the
// document for the call. A TException of the runner passes through.
QList<float> FindPeaks(QWidget* owner, TWave& document, int32_t mode, const TAudioRange& range,
                       int32_t stereoMode);
