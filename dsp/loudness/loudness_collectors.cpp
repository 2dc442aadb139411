#include "dsp/loudness/loudness_collectors.h"

#include "dsp/vector/vector_statistics.h"

#include <algorithm>
#include <cmath>

namespace Halvorn::DSP {

namespace {

// trunc(0.5 - 10 L): the histogram bin of a loudness between -70 and 0 LUFS.
int32_t BinOf(float loudness)
{
    return int32_t(0.5f - 10.0f * loudness);
}

float EnergyToLoudness(float energy)
{
    return 10.0f * std::log10(energy) - 0.691f;
}

} // namespace

Collector::Collector(int32_t ringLength, int32_t channelCount)
    : Algo<double>(44100.0, ringLength)
    , m_ringLength(ringLength)
    , m_channelCount(std::max(channelCount, 0))
{
}

bool Collector::activate()
{
    m_sums.assign(std::size_t(m_channelCount), 0.0f);
    m_weights.assign(std::size_t(m_channelCount), 1.0f);
    m_activated = true;
    return false;
}

bool Collector::deactivate()
{
    m_sums.clear();
    m_weights.clear();
    m_deactivated = true;
    return false;
}

void Collector::reset()
{
    std::fill(m_sums.begin(), m_sums.end(), 0.0f);
    m_z = 0.0f;
}

bool Collector::evaluate(float* const* ring, int32_t count)
{
    if (count < m_ringLength || int32_t(m_sums.size()) < m_channelCount)
        return false;
    float weighted = 0.0f;
    for (int32_t c = 0; c < m_channelCount; ++c) {
        float sum = 0.0f;
        if (count > 4) {
            sum = VectorSum32(ring[c], count);
        } else {
            for (int32_t i = 0; i < count; ++i)
                sum += ring[c][i];
        }
        m_sums[std::size_t(c)] = sum;
        weighted += m_weights[std::size_t(c)] * sum;
    }
    m_z = weighted / float(m_ringLength);
    return true;
}

void Collector::setWeights(const float* weights, int32_t count)
{
    if (count > m_channelCount || int32_t(m_weights.size()) < count)
        return;
    std::copy(weights, weights + count, m_weights.begin());
}

CollectorProcessThread::CollectorProcessThread(CollectorOverlap* collector, const char* name)
    : FThread(name)
    , m_collector(collector)
{
    Halvorn::Base::Thread::createSemaphore(m_semaphore, 0, "waitForData");
}

CollectorProcessThread::~CollectorProcessThread()
{
    Halvorn::Base::Thread::closeSemaphore(m_semaphore);
}

uint32 CollectorProcessThread::run()
{
    if (!Halvorn::Base::Thread::isValid(m_semaphore))
        return 1;
    while (!m_stop.load() && m_collector) {
        Halvorn::Base::Thread::waitSemaphore(m_semaphore, -1);
        if (m_resetRequested.exchange(false))
            m_collector->workerReset();
        else if (!m_stop.load())
            m_collector->workerEvaluate();
    }
    return 0;
}

void CollectorProcessThread::signal()
{
    Halvorn::Base::Thread::releaseSemaphore(m_semaphore, 1);
}

void CollectorProcessThread::requestStop()
{
    m_stop.store(true);
    signal();
}

void CollectorProcessThread::requestReset()
{
    m_resetRequested.store(true);
    signal();
}

CollectorOverlap::CollectorOverlap(double sampleRate, int32_t maxBlockSize, int32_t channelCount, int32_t window,
                                   int32_t overlap, bool threaded)
    : Overlap(float(sampleRate), channelCount, maxBlockSize, window, overlap)
    , m_threaded(threaded)
    , m_windowLength(window)
{
}

CollectorOverlap::~CollectorOverlap()
{
    stopWorker();
}

void CollectorOverlap::stopWorker()
{
    if (!m_worker)
        return;
    m_worker->requestStop();
    m_worker->join(-1);
    m_worker.reset();
}

bool CollectorOverlap::activate()
{
    (void)Overlap::activate();
    m_ringLength = std::max(1, int32_t(float(m_hop + m_overlap) / float(m_hop)));
    m_inverseHop = 1.0f / float(m_hop);
    m_ring.allocate(m_channelCount, m_ringLength);
    m_sub = std::make_unique<Collector>(m_ringLength, m_channelCount);
    (void)m_sub->activate();
    m_sub->reset();
    if (!m_pendingWeights.empty())
        m_sub->setWeights(m_pendingWeights.data(), int32_t(m_pendingWeights.size()));
    m_collectorActivated = true;
    return false;
}

bool CollectorOverlap::deactivate()
{
    stopWorker();
    m_ring.release();
    if (m_sub) {
        (void)m_sub->deactivate();
        m_sub.reset();
    }
    (void)Overlap::deactivate();
    m_collectorDeactivated = true;
    return false;
}

void CollectorOverlap::reset()
{
    m_fillCount = 0;
    Overlap::reset();
    m_ring.zero();
    m_ringPosition = 0;
    if (!m_worker) {
        m_gatedResult.store(-144.0f, std::memory_order_relaxed);
        m_current.store(-144.0f, std::memory_order_relaxed);
        if (m_sub)
            m_sub->reset();
        clearHistogram();
    }
}

void CollectorOverlap::clearHistogram()
{
    m_energy.fill(0.0f);
    m_counts.fill(0);
}

void CollectorOverlap::setWeights(const float* weights, int32_t count)
{
    if (count > m_channelCount)
        return;
    m_pendingWeights.assign(weights, weights + count);
    if (m_sub)
        m_sub->setWeights(weights, count);
}

bool CollectorOverlap::tryTakeBusy()
{
    int32_t expected = 0;
    return m_busy.compare_exchange_strong(expected, 1);
}

void CollectorOverlap::releaseBusy()
{
    m_busy.store(0);
}

void CollectorOverlap::storeHop(float** hop, int32_t count)
{
    for (int32_t c = 0; c < m_channelCount; ++c)
        m_ring[c][m_ringPosition] = VectorSum32(hop[c], count) * m_inverseHop;
    if (++m_ringPosition >= m_ringLength)
        m_ringPosition = 0;
}

void CollectorOverlap::onSteadyHop(float** hop, int32_t count)
{
    if (m_bypass != 0 || m_ring.empty())
        return;
    storeHop(hop, count);
    evaluateWindow(m_ring.pointers(), m_ringLength);
}

void CollectorOverlap::onFillHop(float** hop, int32_t count)
{
    if (m_bypass != 0 || m_ring.empty())
        return;
    storeHop(hop, count);
    ++m_fillCount;
    evaluateWindow(m_ring.pointers(), m_fillCount);
    if (m_fillCount >= m_ringLength)
        skipWarmUp();
}

void CollectorOverlap::evaluateWindow(float* const*, int32_t)
{
}

CollectorIntegrated::CollectorIntegrated(double sampleRate, int32_t maxBlockSize, int32_t channelCount, int32_t window,
                                         int32_t overlap, bool threaded)
    : CollectorOverlap(sampleRate, maxBlockSize, channelCount, window, overlap, threaded)
{
}

bool CollectorIntegrated::activate()
{
    (void)CollectorOverlap::activate();
    if (m_threaded) {
        m_worker = std::make_unique<CollectorProcessThread>(this, "CIThread");
        m_worker->start();
    }
    return false;
}

CollectorIntegrated::~CollectorIntegrated()
{
    stopWorker();
}

void CollectorIntegrated::reset()
{
    CollectorOverlap::reset();
    // The sub-collector runs on the processing thread here, threaded or not.
    if (m_sub)
        m_sub->reset();
    if (m_worker) {
        m_worker->requestReset();
        return;
    }
    m_gatedCount = 0;
    m_total = 0.0f;
    m_belowGate = false;
}

void CollectorIntegrated::evaluateWindow(float* const* ring, int32_t count)
{
    m_sub->evaluate(ring, count);
    if (!m_worker) {
        evaluateIntegrated(m_sub->z());
        return;
    }
    if (!tryTakeBusy())
        return; // the worker is still on the last window: this one is skipped
    m_snapshotZ = m_sub->z();
    m_snapshotCount = count;
    markSnapshotPending();
    releaseBusy();
    m_worker->signal();
}

void CollectorIntegrated::workerEvaluate()
{
    if (!tryTakeBusy())
        return;
    if (takeSnapshotPending())
        evaluateIntegrated(m_snapshotZ);
    releaseBusy();
}

void CollectorIntegrated::workerReset()
{
    while (!tryTakeBusy()) {
    }
    m_gatedResult.store(-144.0f, std::memory_order_relaxed);
    m_current.store(-144.0f, std::memory_order_relaxed);
    m_snapshotCount = 0;
    m_snapshotZ = 0.0f;
    (void)takeSnapshotPending();
    m_gatedCount = 0;
    m_total = 0.0f;
    m_belowGate = false;
    clearHistogram();
    releaseBusy();
}

void CollectorIntegrated::evaluateIntegrated(float z)
{
    float loudness = z > 0.0f ? EnergyToLoudness(z) : -144.0f;
    float current = loudness;
    if (loudness > -70.0f) {
        if (loudness > 0.0f) {
            current = 0.0f;
            loudness = 0.0f;
        }
        const int32_t bin = BinOf(loudness);
        m_energy[std::size_t(bin)] += z;
        m_counts[std::size_t(bin)] += 1;
        m_total += z;
        ++m_gatedCount;
    }
    m_current.store(current, std::memory_order_relaxed);
    if (m_gatedCount > 0) {
        const float gate = EnergyToLoudness(0.1f * m_total / float(m_gatedCount));
        const int32_t gateBin = BinOf(gate);
        float energy = 0.0f;
        int32_t count = 0;
        if (gateBin >= kBins - 1 || gateBin <= 0) {
            // The relative gate lies at or below the absolute gate (or above
            // the loudest bin): whole bins count, none halved.
            const int32_t last = gateBin <= 0 ? 0 : kBins - 1;
            for (int32_t k = 0; k <= last; ++k) {
                energy += m_energy[std::size_t(k)];
                count += m_counts[std::size_t(k)];
            }
        } else {
            for (int32_t k = 0; k < gateBin; ++k) {
                energy += m_energy[std::size_t(k)];
                count += m_counts[std::size_t(k)];
            }
            energy += 0.5f * m_energy[std::size_t(gateBin)];
            count += m_counts[std::size_t(gateBin)] / 2;
        }
        if (count != 0)
            m_gatedResult.store(EnergyToLoudness(energy / float(count)), std::memory_order_relaxed);
        m_belowGate = gate > current;
    }
    if (m_callback)
        m_callback(current, m_gatedResult.load(std::memory_order_relaxed));
}

CollectorLoudnessRange::CollectorLoudnessRange(double sampleRate, int32_t maxBlockSize, int32_t channelCount,
                                               int32_t window, int32_t overlap, bool threaded)
    : CollectorOverlap(sampleRate, maxBlockSize, channelCount, window, overlap, threaded)
{
}

CollectorLoudnessRange::~CollectorLoudnessRange()
{
    stopWorker();
}

bool CollectorLoudnessRange::activate()
{
    (void)CollectorOverlap::activate();
    m_snapshot.allocate(m_channelCount, m_ringLength);
    if (m_threaded) {
        m_worker = std::make_unique<CollectorProcessThread>(this, "LRThread");
        m_worker->start();
    }
    return false;
}

bool CollectorLoudnessRange::deactivate()
{
    (void)CollectorOverlap::deactivate();
    m_snapshot.release();
    return false;
}

void CollectorLoudnessRange::setHistory(float* shortTerm, float* high, float* low, int32_t capacity)
{
    m_shortTermHistory = shortTerm;
    m_highHistory = high;
    m_lowHistory = low;
    m_historyCapacity = std::max(capacity, 0);
    m_shortTermHistoryCount = 0;
    m_percentileHistoryCount = 0;
}

void CollectorLoudnessRange::clearStatistics()
{
    clearHistogram();
    if (m_sub)
        m_sub->reset();
    m_total = 0.0;
    m_gatedCount = 0;
    m_minBin = 2147483647;
    m_maxBin = 0;
    m_current.store(-144.0f, std::memory_order_relaxed);
    m_loudnessRange.store(0.0f, std::memory_order_relaxed);
}

void CollectorLoudnessRange::reset()
{
    CollectorOverlap::reset();
    if (m_worker) {
        m_worker->requestReset();
        return;
    }
    clearStatistics();
    m_e10.store(0.0f, std::memory_order_relaxed);
    m_e95.store(0.0f, std::memory_order_relaxed);
    m_reportedShortTerm.store(-144.0f, std::memory_order_relaxed);
}

void CollectorLoudnessRange::evaluateWindow(float* const* ring, int32_t count)
{
    if (!m_worker) {
        evaluateRange(ring, count);
        return;
    }
    if (!tryTakeBusy())
        return; // the worker is still on the last window: this one is skipped
    for (int32_t c = 0; c < m_channelCount; ++c)
        std::copy(ring[c], ring[c] + count, m_snapshot[c]);
    m_snapshotCount = count;
    markSnapshotPending();
    releaseBusy();
    m_worker->signal();
}

void CollectorLoudnessRange::workerEvaluate()
{
    if (!tryTakeBusy())
        return;
    if (takeSnapshotPending())
        evaluateRange(m_snapshot.pointers(), m_snapshotCount);
    releaseBusy();
}

void CollectorLoudnessRange::workerReset()
{
    while (!tryTakeBusy()) {
    }
    m_snapshot.zero();
    m_snapshotCount = 0;
    (void)takeSnapshotPending();
    clearStatistics();
    releaseBusy();
}

void CollectorLoudnessRange::evaluateRange(float* const* ring, int32_t count)
{
    m_sub->evaluate(ring, count);
    const float z = m_sub->z();
    float loudness = z > 0.0f ? EnergyToLoudness(z) : -144.0f;
    float current = loudness;
    if (z > 0.0f) {
        m_reportedShortTerm.store(loudness + kJitter[m_jitterToggle ? 1 : 0], std::memory_order_relaxed);
        m_jitterToggle = !m_jitterToggle;
    } else {
        m_reportedShortTerm.store(-144.0f, std::memory_order_relaxed);
    }
    if (m_shortTermHistory && m_shortTermHistoryCount < m_historyCapacity)
        m_shortTermHistory[m_shortTermHistoryCount++] = loudness;

    if (loudness > -70.0f) {
        loudness = std::min(loudness, 0.0f);
        current = std::min(current, 0.0f);
        const int32_t bin = BinOf(loudness);
        m_energy[std::size_t(bin)] += z;
        m_counts[std::size_t(bin)] += 1;
        ++m_gatedCount;
        m_minBin = std::min(m_minBin, bin);
        m_maxBin = std::max(m_maxBin, bin);
        m_total += z;
    }
    m_current.store(current, std::memory_order_relaxed);

    float low = 0.0f;
    float high = 0.0f;
    if (m_gatedCount >= 1) {
        float e10 = 1.0f;
        float e95 = 1.0f;
        const float gate = float(10.0 * std::log10(0.01 * m_total / m_gatedCount) - 0.691);
        // A gate below the absolute one lets every window that passed it count.
        const int32_t gateBin = std::min(BinOf(gate), kBins - 1);
        if (gateBin >= 1) {
            const int32_t upper = std::min(m_maxBin, gateBin);
            int32_t windows = 0;
            for (int32_t k = m_minBin; k <= upper; ++k)
                windows += m_counts[std::size_t(k)];
            if (windows != 0) {
                const int32_t lowCount = int32_t(0.1 * windows + 0.5);
                int32_t running = 0;
                for (int32_t k = upper; k >= m_minBin; --k) {
                    const int32_t n = m_counts[std::size_t(k)];
                    if (n == 0)
                        continue;
                    running += n;
                    if (running > lowCount) {
                        e10 = m_energy[std::size_t(k)] / float(n);
                        break;
                    }
                }
                const int32_t highCount = int32_t(0.95 * windows + 0.5);
                int32_t remaining = windows;
                for (int32_t k = m_minBin; k <= upper; ++k) {
                    const int32_t n = m_counts[std::size_t(k)];
                    if (n == 0)
                        continue;
                    remaining -= n;
                    if (remaining < highCount) {
                        e95 = m_energy[std::size_t(k)] / float(n);
                        break;
                    }
                }
            }
        }
        m_e10.store(e10, std::memory_order_relaxed);
        m_e95.store(e95, std::memory_order_relaxed);
        low = EnergyToLoudness(e10);
        high = EnergyToLoudness(e95);
        m_loudnessRange.store(high - low, std::memory_order_relaxed);
        if (m_highHistory && m_lowHistory && m_percentileHistoryCount < m_historyCapacity) {
            m_lowHistory[m_percentileHistoryCount] = low;
            m_highHistory[m_percentileHistoryCount] = high;
            ++m_percentileHistoryCount;
        }
    }
    if (m_callback)
        m_callback(m_reportedShortTerm.load(std::memory_order_relaxed), low, high);
}

} // namespace Halvorn::DSP
