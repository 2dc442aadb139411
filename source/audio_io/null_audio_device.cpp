#include "source/audio_io/null_audio_device.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/threads/thread.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <algorithm>

TNullAudioDevice::TNullAudioDevice(TDeviceOutputStream& stream)
    : m_stream(stream)
{
    configure(m_sampleRate, m_blockSize, m_bufferCount, m_channels);
}

TNullAudioDevice::~TNullAudioDevice()
{
    stop();
}

void TNullAudioDevice::configure(int32_t sampleRate, int32_t blockSize, int32_t bufferCount, int32_t channels)
{
    m_sampleRate = sampleRate;
    m_blockSize = std::max(blockSize, 1);
    m_bufferCount = std::max(bufferCount, 1);
    m_channels = std::max(channels, 1);
    m_buffers.assign(std::size_t(m_channels), std::vector<double>(std::size_t(m_blockSize), 0.0));
    m_pointers.clear();
    for (std::vector<double>& buffer : m_buffers)
        m_pointers.push_back(buffer.data());
    m_stream.configure(m_channels, 4096, m_bufferCount);
    m_session = 0;
    m_sessionFrames = 0;
    QMutexLocker lock(&m_statisticsMutex);
    m_snapshot = TStreamingSnapshot();
}

void TNullAudioDevice::start(EClock clock)
{
    if (isRunning())
        return;
    m_running.store(true, std::memory_order_release);
    if (clock == EClock::Manual)
        return;
    m_stopClock.store(false);
    m_clock = std::make_unique<TThread>("Tolvex Thread");
    m_clock->setEntryFunction(nullptr, [this, clock] { clockLoop(clock); });
    m_clock->startWithPriority(kProAudioThreadPriority);
}

void TNullAudioDevice::stop()
{
    m_running.store(false, std::memory_order_release);
    if (m_clock) {
        m_stopClock.store(true);
        m_clock->wait();
        m_clock.reset();
    }
    QMutexLocker lock(&m_statisticsMutex);
    m_snapshot.running = 0;
}

void TNullAudioDevice::clockLoop(EClock clock)
{
    const int64_t period = int64_t(m_blockSize) * 1000000000 / std::max(m_sampleRate, 1);
    int64_t due = ElapsedNanoseconds();
    while (!m_stopClock.load()) {
        if (clock == EClock::FreeRunning) {
            if (m_stream.isEmpty()) {
                QThread::usleep(50);
                continue;
            }
        } else {
            due += period;
            const int64_t wait = due - ElapsedNanoseconds();
            if (wait > 0)
                QThread::usleep(unsigned(wait / 1000));
        }
        processBlock();
    }
}

void TNullAudioDevice::processBlock()
{
    const TDeviceOutputStream::TReadInfo info = m_stream.read(m_pointers.data(), m_channels, m_blockSize);
    if (info.streamFrames > 0) {
        if (info.session != m_session) {
            m_session = info.session;
            m_sessionFrames = 0;
        }
        m_sessionFrames += info.streamFrames;
    }
    if (m_statisticsMutex.tryLock()) {
        m_snapshot.externalPosition = info.position;
        m_snapshot.deviceTime = m_sessionFrames * 1000000000 / std::max(m_sampleRate, 1);
        m_snapshot.third = m_sessionFrames;
        m_snapshot.playSession = m_session;
        m_snapshot.running = 1;
        m_statisticsMutex.unlock();
    }
    m_blocksPlayed.fetch_add(1);
    if (m_sink)
        m_sink(m_pointers.data(), m_channels, m_blockSize, info);
}

TStreamingSnapshot TNullAudioDevice::snapshot() const
{
    QMutexLocker lock(&m_statisticsMutex);
    return m_snapshot;
}
