#pragma once

// A chain of test elements for queue threads: a source of a known signal,
// a gain stage and a sink that keeps what reaches it. What they do is
// recorded in a probe that outlives them.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_queue_block.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// The known signal: deterministic doubles that differ per frame and channel.
inline double SignalValue(int64_t frame, int32_t channel)
{
    return std::sin(double(frame) * 0.01 * double(channel + 1)) * 0.7 + double(channel) * 1e-3;
}

struct TStageLog
{
    std::atomic<int> prepares{0};
    std::atomic<int> afterPasses{0};
    std::atomic<bool> lastFailed{false};
    std::atomic<bool> lastPass{false};
    std::atomic<int> finalizeSource{0};
    std::atomic<int> finalizeProcessing{0};
    std::atomic<int> removed{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> processed{0};
    std::atomic<int> timings{0};
    std::atomic<int32_t> lastLatencyAfter{-1};
};

struct TChainProbe
{
    explicit TChainProbe(int64_t frames = -1, int32_t channelCount = 2)
        : totalFrames(frames)
        , channels(channelCount)
    {
        if (frames > 0)
            captured.assign(std::size_t(channelCount), std::vector<double>(std::size_t(frames), 0.0));
    }

    // Source
    int64_t totalFrames; // -1: endless
    int32_t channels;
    int32_t sampleRate = 48000;
    std::atomic<int64_t> produced{0};
    std::atomic<bool> gateClosed{false}; // the source waits inside its pass while closed
    std::atomic<bool> inGate{false};
    std::atomic<int64_t> lastStopPosition{0};
    // Gain
    double gain = 0.5;
    int32_t gainAnswerOnCall = -1; // the call whose answer is gainAnswer
    int32_t gainAnswer = 0;
    int32_t gainKind = kPluginKindMasterSectionBuiltIn;
    int32_t gainPasses = 1;
    int32_t gainPrepareResult = 0;
    int32_t gainLatency = 0;
    double gainSpeed = 1.0;
    // Sink
    std::vector<std::vector<double>> captured;
    std::atomic<int64_t> consumed{0};
    // In-situ check: opened by the source on call checkOnCall, closed by the sink.
    int32_t checkOnCall = -1;
    std::optional<TRealTimeCheck> check;
    std::atomic<int64_t> checkedAllocations{-1};
    std::atomic<int64_t> checkedLocks{-1};

    TStageLog source;
    TStageLog gainStage;
    TStageLog sink;
};

// Element operations that only record.
template <typename Base>
class TProbeElement : public Base
{
public:
    template <typename... Args>
    TProbeElement(TChainProbe& probe, TStageLog& log, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , m_probe(probe)
        , m_log(log)
    {
    }
    ~TProbeElement() override { ++m_log.destroyed; }

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        if (this->role() == EElementRole::Source) {
            sampleRate = m_probe.sampleRate;
            channelCount = m_probe.channels;
        }
        this->m_inputChannels = channelCount;
        this->m_outputChannels = channelCount;
        this->m_outputSampleRate = sampleRate;
        return 0;
    }
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext&) override
    {
        ++m_log.prepares;
        return preparationResult();
    }
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override
    {
        ++m_log.afterPasses;
        m_log.lastPass = lastPass;
        m_log.lastFailed = failed;
        return 0;
    }
    TAudioQueueResult ap_finalizeSourcePass() override
    {
        ++m_log.finalizeSource;
        return 0;
    }
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput*) override
    {
        ++m_log.finalizeProcessing;
        return 0;
    }
    TAudioQueueResult ap_removedFromQueue() override
    {
        ++m_log.removed;
        return 0;
    }
    void ap_setStreamTiming(int32_t latencyAfter, double) override
    {
        ++m_log.timings;
        m_log.lastLatencyAfter = latencyAfter;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

protected:
    virtual int32_t preparationResult() { return 0; }

    TChainProbe& m_probe;
    TStageLog& m_log;
};

class TProbeSource final : public TProbeElement<ASourcePlugin>
{
public:
    TProbeSource(TChainProbe& probe, const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
        : TProbeElement(probe, probe.source, descriptor, owner)
    {
    }

    // Every pass reads the signal from its start.
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override
    {
        m_probe.produced = 0;
        return TProbeElement::ap_prepareProcessingPass(context);
    }

    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        const int call = m_log.processed++;
        if (call == m_probe.checkOnCall)
            m_probe.check.emplace();
        m_probe.lastStopPosition = block.stopPosition;
        while (m_probe.gateClosed.load()) {
            m_probe.inGate = true;
            QThread::usleep(200);
        }
        m_probe.inGate = false;
        const int64_t start = m_probe.produced.load();
        int32_t n = block.blockFrames;
        if (m_probe.totalFrames >= 0)
            n = int32_t(std::min<int64_t>(n, m_probe.totalFrames - start));
        if (n <= 0)
            return kEndOfStream;
        for (int32_t c = 0; c < m_outputChannels; ++c)
            for (int32_t i = 0; i < n; ++i)
                block.inputChannels[c][i] = SignalValue(start + i, c);
        (void)block.setFrames(n);
        m_probe.produced = start + n;
        return n;
    }
};

class TProbeGain final : public TProbeElement<APlugin>
{
public:
    TProbeGain(TChainProbe& probe, const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
        : TProbeElement(probe, probe.gainStage, descriptor, owner, 0, -1, 7)
    {
    }

    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        const int call = m_log.processed++;
        for (int32_t c = 0; c < m_outputChannels; ++c)
            for (int32_t i = 0; i < block.blockFrames; ++i)
                block.inputChannels[c][i] *= m_probe.gain;
        if (call == m_probe.gainAnswerOnCall)
            return m_probe.gainAnswer;
        return block.blockFrames;
    }
    int32_t ap_getPassCount(int32_t) override { return m_probe.gainPasses; }
    int32_t ap_getLatency() override { return m_probe.gainLatency; }
    double ap_getSpeedFactor() override { return m_probe.gainSpeed; }

protected:
    int32_t preparationResult() override { return m_probe.gainPrepareResult; }
};

class TProbeSink final : public TProbeElement<ASinkPlugin>
{
public:
    TProbeSink(TChainProbe& probe, const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
        : TProbeElement(probe, probe.sink, descriptor, owner)
    {
    }

    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        ++m_log.processed;
        const int64_t at = m_probe.consumed.load();
        const int32_t n = block.blockFrames;
        if (!m_probe.captured.empty()) {
            for (int32_t c = 0; c < m_inputChannels; ++c)
                for (int32_t i = 0; i < n && at + i < m_probe.totalFrames; ++i)
                    m_probe.captured[std::size_t(c)][std::size_t(at + i)] = block.inputChannels[c][i];
        }
        m_probe.consumed = at + n;
        if (m_probe.check) {
            m_probe.checkedAllocations = m_probe.check->allocations();
            m_probe.checkedLocks = m_probe.check->blockingLocks();
            m_probe.check.reset();
        }
        return n;
    }
};

// Descriptors whose factories make the probe's elements.
inline TPluginDescriptorHandle ProbeSourceDescriptor(TChainProbe& probe)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make("Test Source", kPluginKindSystem, "test.source");
    descriptor->elementFactory = [&probe](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TProbeSource(probe, d, c.owner))->reference();
    };
    return descriptor;
}

inline TPluginDescriptorHandle ProbeGainDescriptor(TChainProbe& probe, const char* key = "test.gain")
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make("Test Gain", probe.gainKind, key);
    descriptor->elementFactory = [&probe](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TProbeGain(probe, d, c.owner))->reference();
    };
    return descriptor;
}

inline TPluginDescriptorHandle ProbeSinkDescriptor(TChainProbe& probe)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make("Test Sink", kPluginKindSystem, "test.sink");
    descriptor->elementFactory = [&probe](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TProbeSink(probe, d, c.owner))->reference();
    };
    return descriptor;
}

inline QList<TPluginNodeGerm> ProbeChain(TChainProbe& probe)
{
    return {TPluginNodeGerm(ProbeSourceDescriptor(probe), 0), TPluginNodeGerm(ProbeGainDescriptor(probe), 1),
            TPluginNodeGerm(ProbeSinkDescriptor(probe), 8)};
}
