#pragma once

// Windowed and gated loudness from the squared, K-weighted samples of the
// loudness meter. CollectorIntegrated: momentary loudness of 400 ms windows
// and the integrated loudness (absolute gate -70 LUFS, relative gate
// -10 LU). CollectorLoudnessRange: short-term loudness of 3 s windows and the
// loudness range (absolute gate -70 LUFS, relative gate -20 LU, 10th and
// 95th percentiles). Both keep histograms of 0.1 LU bins (bin k holds the
// windows with trunc(0.5 - 10 L) = k, bin 0 at 0 LUFS, bin 700 at -70 LUFS),
// so memory does not grow with the programme.
//
// A programme that stays quiet is measured all the same: when the relative
// gate lies at or below the absolute one, every window that passed the
// absolute gate counts, so a steady -65 LUFS programme reads -65 LUFS and
// its range is measured.
//
// With `threaded` set at activation, each collector hands its statistics to
// a worker thread of its own ("CIThread", "LRThread"); the processing thread
// never waits for it: a window that finds the worker busy is skipped.

#include "base/counting_semaphore.h"
#include "base/semaphore.h"
#include "base/thread.h"
#include "dsp/framing/sample_collector.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace Halvorn::DSP {

// The weighted mean square of a window from the per-hop mean squares of its
// channels.
class Collector : public Algo<double>
{
public:
    Collector(int32_t ringLength, int32_t channelCount);

    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    // Sums and z to 0.
    void reset() override;

    // From the first count entries of each channel's ring. False, leaving z
    // as it was, until count reaches the ring length.
    bool evaluate(float* const* ring, int32_t count);
    void setWeights(const float* weights, int32_t count);

    float z() const { return m_z; }
    int32_t channelCount() const { return m_channelCount; }
    const float* weights() const { return m_weights.data(); }

private:
    int32_t m_ringLength;
    bool m_activated = false;
    bool m_deactivated = false;
    int32_t m_channelCount;
    float m_z = 0.0f;
    std::vector<float> m_sums;
    std::vector<float> m_weights;
};

class CollectorOverlap;

// The worker of a threaded collector.
class CollectorProcessThread : public Halvorn::Base::Thread::FThread
{
public:
    CollectorProcessThread(CollectorOverlap* collector, const char* name);
    ~CollectorProcessThread() override;

    uint32 run() override;

    // Any thread: one more round of the worker.
    void signal();
    void requestStop();
    void requestReset();

private:
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_resetRequested {false};
    CollectorOverlap* m_collector;
    Halvorn::Base::Thread::SemaphoreHandle m_semaphore = nullptr;
};

class CollectorOverlap : public Overlap
{
public:
    static constexpr int32_t kBins = 701;

    // window and overlap in samples; hop = window - overlap.
    CollectorOverlap(double sampleRate, int32_t maxBlockSize, int32_t channelCount, int32_t window, int32_t overlap,
                     bool threaded);
    ~CollectorOverlap() override;

    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    // The squared samples of one hop.
    void windowStep(float** block, int32_t count) override { onSteadyHop(block, count); }
    void warmUpStep(float** block, int32_t count) override { onFillHop(block, count); }
    void processWindow(float**, int32_t) override {}

    virtual void evaluateWindow(float* const* ring, int32_t count);
    virtual void onSteadyHop(float** hop, int32_t count);
    virtual void onFillHop(float** hop, int32_t count);
    virtual void workerEvaluate() {}
    virtual void workerReset() {}

    // Copies the weights when count does not exceed the channel count.
    void setWeights(const float* weights, int32_t count);

    int32_t ringLength() const { return m_ringLength; }
    int32_t windowLength() const { return m_windowLength; }
    float current() const { return m_current.load(std::memory_order_relaxed); }
    int32_t gatedCount() const { return m_gatedCount; }
    const Collector* subCollector() const { return m_sub.get(); }
    // Any thread: a window was handed to the worker and is not measured yet.
    bool windowPending() const { return m_snapshotPending.load() || m_busy.load() != 0; }

protected:
    // Before the derived part goes: the worker calls into it.
    void stopWorker();
    // Stores the hop's mean squares in the ring and moves it on.
    void storeHop(float** hop, int32_t count);
    void clearHistogram();
    bool tryTakeBusy();
    void releaseBusy();
    // Under busy: the snapshot is new, and whether it still was.
    void markSnapshotPending() { m_snapshotPending.store(true); }
    bool takeSnapshotPending() { return m_snapshotPending.exchange(false); }
    // The first count entries of every channel's ring, oldest position first or not.
    float* const* ring() const { return m_ring.pointers(); }

    bool m_collectorActivated = false;
    bool m_collectorDeactivated = false;
    const bool m_threaded;
    int32_t m_gatedCount = 0;
    int32_t m_windowLength;
    int32_t m_ringLength = 1;
    int32_t m_ringPosition = 0;
    std::atomic<float> m_current {-144.0f};
    std::atomic<float> m_gatedResult {-144.0f};
    float m_inverseHop = 1.0f;
    std::array<float, kBins> m_energy {};
    std::array<int32_t, kBins> m_counts {};
    ChannelBuffers<float> m_ring;
    std::unique_ptr<Collector> m_sub;
    int32_t m_fillCount = 0;
    std::atomic<int32_t> m_busy {0};
    // Two windows handed over before the worker woke would otherwise have
    // the newer one measured twice.
    std::atomic<bool> m_snapshotPending {false};
    std::unique_ptr<CollectorProcessThread> m_worker;
    std::vector<float> m_pendingWeights;
};

class CollectorIntegrated : public CollectorOverlap
{
public:
    using ResultCallback = std::function<void(float momentary, float integrated)>;

    CollectorIntegrated(double sampleRate, int32_t maxBlockSize, int32_t channelCount, int32_t window, int32_t overlap,
                        bool threaded);
    ~CollectorIntegrated() override;

    [[nodiscard]] bool activate() override;
    void reset() override;
    void evaluateWindow(float* const* ring, int32_t count) override;
    void workerEvaluate() override;
    void workerReset() override;

    // The latest window's loudness, -144.0 before the first full window.
    float momentary() const { return current(); }
    // The gated programme loudness, -144.0 until a window passed the gates.
    float integrated() const { return m_gatedResult.load(std::memory_order_relaxed); }
    bool belowGate() const { return m_belowGate; }
    void setResultCallback(ResultCallback callback) { m_callback = std::move(callback); }

private:
    void evaluateIntegrated(float z);

    bool m_belowGate = false;
    int32_t m_snapshotCount = 0;
    float m_snapshotZ = 0.0f;
    float m_total = 0.0f;
    ResultCallback m_callback;
};

class CollectorLoudnessRange : public CollectorOverlap
{
public:
    using ResultCallback = std::function<void(float shortTerm, float low, float high)>;

    CollectorLoudnessRange(double sampleRate, int32_t maxBlockSize, int32_t channelCount, int32_t window,
                           int32_t overlap, bool threaded);
    ~CollectorLoudnessRange() override;

    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;
    void evaluateWindow(float* const* ring, int32_t count) override;
    void workerEvaluate() override;
    void workerReset() override;

    // The latest short-term loudness, moved by +-0.001 LU from report to report.
    float reportedShortTerm() const { return m_reportedShortTerm.load(std::memory_order_relaxed); }
    float loudnessRange() const { return m_loudnessRange.load(std::memory_order_relaxed); }
    // Mean energies at the 10th and 95th percentile.
    float E10() const { return m_e10.load(std::memory_order_relaxed); }
    float E95() const { return m_e95.load(std::memory_order_relaxed); }
    void setResultCallback(ResultCallback callback) { m_callback = std::move(callback); }
    // Optional histories of short-term, high and low percentile values; the
    // owner keeps the arrays (capacity entries each) alive.
    void setHistory(float* shortTerm, float* high, float* low, int32_t capacity);
    int32_t shortTermHistoryCount() const { return m_shortTermHistoryCount; }
    int32_t percentileHistoryCount() const { return m_percentileHistoryCount; }

private:
    void evaluateRange(float* const* ring, int32_t count);
    void clearStatistics();

    bool m_jitterToggle = false;
    int32_t m_snapshotCount = 0;
    int32_t m_shortTermHistoryCount = 0;
    int32_t m_percentileHistoryCount = 0;
    int32_t m_historyCapacity = 0;
    std::atomic<float> m_loudnessRange {0.0f};
    std::atomic<float> m_e10 {0.0f};
    std::atomic<float> m_e95 {0.0f};
    std::atomic<float> m_reportedShortTerm {-144.0f};
    static constexpr float kJitter[2] = {0.001f, -0.001f};
    float* m_shortTermHistory = nullptr;
    float* m_highHistory = nullptr;
    float* m_lowHistory = nullptr;
    ChannelBuffers<float> m_snapshot;
    double m_total = 0.0;
    int32_t m_minBin = 2147483647;
    int32_t m_maxBin = 0;
    ResultCallback m_callback;
};

} // namespace Halvorn::DSP
