#include "source/audio_io/streaming/output_audio_stream.h"

#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/system_plugins/playback_output.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/streaming/sample_copy.h"

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

// Storage reserved for the live-input ring, which grows beyond it only by need.
constexpr int32_t kLiveInputCapacity = 20;
constexpr int32_t kLiveInputReserve = 120;

std::mutex trackedTaskMutex;
std::weak_ptr<ITrackedTask> trackedTask;

} // namespace

void SetTrackedTask(std::weak_ptr<ITrackedTask> task)
{
    std::lock_guard lock(trackedTaskMutex);
    trackedTask = std::move(task);
}

TOutputAudioStream::TOutputAudioStream(TPatchBay* patchBay)
    : m_patchBay(patchBay ? patchBay : &GlobalPatchBay())
{
    m_live.reserve(kLiveInputReserve);
    m_live.resize(kLiveInputCapacity);
}

TOutputAudioStream::~TOutputAudioStream()
{
    // Every container goes back before its pool does.
    m_current = TStampedContainer();
    liveClear();
    m_outputRing.clear();
    m_inputRing.clear();
}

int32_t TOutputAudioStream::arraysOfEntry(int32_t entry) const
{
    return entry >= 0 && std::size_t(entry) < m_outputs.size() ? arraysPerPort(m_outputs[std::size_t(entry)].index) : 1;
}

// Set-up

void TOutputAudioStream::buildPortLists(IDevice* device)
{
    m_inputs.clear();
    m_outputs.clear();
    ForEachActivePortBuffer(device, kInput, [this](int16_t index, double* samples) {
        m_inputs.push_back({samples, index, int16_t(m_inputs.size())});
    });
    ForEachActivePortBuffer(device, kOutput, [this](int16_t index, double* samples) {
        m_outputs.push_back({samples, index, int16_t(m_outputs.size())});
    });
    m_written.assign(m_outputs.size(), 0);
}

void TOutputAudioStream::prepareStreaming(IDevice* device, int32_t blockSize, int32_t sampleRate,
                                          const TStreamingBlockLayout& sizing,
                                          const std::set<int16_t>& externalSendPorts, bool configurationJustApplied)
{
    m_inputs.clear();
    m_outputs.clear();
    m_externalPorts = externalSendPorts;
    buildPortLists(device);
    prepare(blockSize, sampleRate, sizing.guardBlocks, configurationJustApplied);
    if (const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig()) {
        m_playbackFadeIn = config->playbackFadeIn;
        m_playbackFadeOut = config->playbackFadeOut;
    }
}

void TOutputAudioStream::prepare(int32_t blockSize, int32_t sampleRate, int32_t queueLength, bool justApplied)
{
    setupLogChannels(blockSize, sampleRate);
    m_current = TStampedContainer();
    m_writePosition = 0;
    const int32_t ports = int32_t(std::max(m_inputs.size(), m_outputs.size()));
    queueLength = std::max(queueLength, 1);
    if (justApplied || ports != m_portCount || blockSize != m_blockSize || queueLength != m_queueLength) {
        m_queueLength = queueLength;
        m_outputRing.resize(queueLength);
        m_inputRing.resize(queueLength);
        liveClear();
        m_portCount = ports;
        m_blockSize = blockSize;
        // About a second of blocks and twice the queue length.
        const int32_t second = blockSize > 0 ? std::max(1, sampleRate / blockSize) : 1;
        m_pool.prepare(second + 2 * queueLength, MakePortLayoutWord(ports, blockSize), &m_portLayout);
    }
    // A rate change alone keeps the containers but changes the fades' length.
    m_sampleRate = sampleRate;
    m_previousOutputBus = 0;
    m_processWatch = TStopwatch();
}

void TOutputAudioStream::setupLogChannels(int32_t blockSize, int32_t sampleRate)
{
    if (sampleRate < 1)
        return;
    if (!m_warnings) {
        m_warnings = TRetainPtr<TTextLogChannel>(
            new TTextLogChannel(LogAudioStreamingTiming(), "Warnings", 100, ALogChannel::kTextChannel));
        m_messages = TRetainPtr<TStreamingLogChannel>(
            new TStreamingLogChannel(LogAudioStreamingState(), "TolvexMess", 100, ALogChannel::kTextChannel));
        for (TRetainPtr<TFloatValueMonitoredChannel>* slot : {&m_guardBlocks, &m_liveInputLevel}) {
            const char* name = slot == &m_guardBlocks ? "Guard Blocks" : "Live Input Queue";
            CreateFloatValueChannel(*slot, LogAudioStreamingTiming(), name, true, 100);
            (*slot)->setSmoothing(0, 0.9);
            (*slot)->setFormatter(&FormatQueueLevel);
        }
        for (TRetainPtr<TTimeValueMonitoredChannel>* slot : {&m_fileStageTime, &m_processTime, &m_blockingTime}) {
            const char* name = slot == &m_fileStageTime ? "a1: File Stage Time"
                             : slot == &m_processTime  ? "a2: Process Time"
                                                       : "a3: Blocking Time";
            *slot = TRetainPtr<TTimeValueMonitoredChannel>(
                new TTimeValueMonitoredChannel(LogAudioStreamingTiming(), name, 100));
            (*slot)->setSmoothing(0, 0.9);
        }
        TAsyncLogger* logger = CurrentAsyncLogger();
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_warnings.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_messages.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_guardBlocks.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_liveInputLevel.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_fileStageTime.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_processTime.get()));
        RegisterLogChannel(logger, TRetainPtr<ALogChannel>(m_blockingTime.get()));
    }
    const std::chrono::nanoseconds blockTime(int64_t(blockSize) * 1000000000 / sampleRate);
    for (TTimeValueMonitoredChannel* channel : {m_fileStageTime.get(), m_processTime.get(), m_blockingTime.get()})
        channel->setReference(blockTime);
    TAudioConnectionsConfig defaults;
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    const double queueLength = (config ? *config : defaults).streamingBlockLayout(sampleRate, blockSize).guardBlocks;
    m_guardBlocks->setReference(queueLength);
    m_liveInputLevel->setReference(queueLength);
}

void TOutputAudioStream::endStreaming()
{
    m_current = TStampedContainer();
    m_inputs.clear();
    m_outputs.clear();
    m_written.clear();
    m_outputRing.resize(1);
    m_inputRing.resize(1);
    liveClear();
    // The pooled containers go; those still held elsewhere are deleted when released.
    m_pool.startNewGeneration();
    // A device layer started again sizes everything anew.
    m_portCount = 0;
    m_blockSize = 0;
    m_queueLength = 0;
}

// Queue side

void TOutputAudioStream::beginMediaStreaming(bool rawExternalSends)
{
    m_rawExternalSends = rawExternalSends;
    m_current = TStampedContainer();
    m_writePosition = 0;
    m_signal.restart();
}

void TOutputAudioStream::prepareQueueThreadStack()
{
    m_pool.attachCurrentThread();
}

void TOutputAudioStream::writeFromReader(IAudioStreamReader& reader, int64_t position, int32_t frames, uint32_t flags)
{
    reader.beginRead(0, position, frames);
    const bool positioned = ((flags >> 16) & 0xFF) != 0;
    fillBlocks(reader, position, frames, flags);
    reader.endRead(positioned);
}

void TOutputAudioStream::fillBlocks(IAudioStreamReader& reader, int64_t position, int32_t frames, uint32_t& flags)
{
    int32_t done = 0;
    while (!m_signal.isStopped() && done < frames) {
        if (!fillCurrentContainer(reader, position, frames, flags, done))
            break;
        if (m_writePosition < m_blockSize)
            continue;
        if (m_signal.isStopped())
            break;
        AddIfEnabled(m_guardBlocks.get(), TLogEntry<double>(ElapsedNanoseconds(), double(m_outputRing.size())));
        if (stageTimes(EWait::Room))
            break;
        m_outputRing.push(std::move(m_current)); // the wait made room
        m_writePosition = 0;
        collectInput();
        // The first container of a session is marked; the ones after it are stamped.
        const uint32_t state = (flags >> 8) & 0xFF;
        if (state == 1 || state == 2)
            flags = (flags & ~0xFF00u) | ((state + 2) << 8);
    }
}

void TOutputAudioStream::currentContainer(uint32_t flags, int64_t position)
{
    TContainerStamp& stamp = m_current.stamp;
    if (m_current) {
        stamp.setSession(uint8_t(flags & 0xFF));
        stamp.setPositioned(((flags >> 16) & 0xFF) != 0);
        const uint8_t state = stamp.state();
        if (state != 1 && state != 2)
            stamp.setState(uint8_t((flags >> 8) & 0xFF));
        return;
    }
    m_current.container = m_pool.take();
    stamp.flags = flags;
    stamp.blockNumber = 0;
    m_current->position = position;
}

bool TOutputAudioStream::fillCurrentContainer(IAudioStreamReader& reader, int64_t position, int32_t frames,
                                              uint32_t flags, int32_t& done)
{
    if (m_blockSize <= 0)
        return false;
    const bool positioned = ((flags >> 16) & 0xFF) != 0;
    while (done < frames) {
        const int64_t at = positioned ? position + done : position;
        currentContainer(flags, at);
        const int32_t n = std::min(m_blockSize - m_writePosition, frames - done);
        TPortBufferContainer& container = *m_current.container;
        for (const TDevicePort& port : m_outputs) {
            const int32_t arrays = ContainerArrayCount(container, port.running);
            for (int32_t j = 0; j < arrays; ++j) {
                double* destination = ContainerArray(container, port.running, j) + m_writePosition;
                if (!reader.readPort(port.index, j, at, positioned, destination, n, done, m_blockSize - m_writePosition))
                    ZeroSamplesUnlessSilent(destination, n);
            }
        }
        m_writePosition += n;
        done += n;
        if (m_writePosition >= m_blockSize)
            break;
    }
    return true;
}

bool TOutputAudioStream::stageTimes(EWait wait)
{
    const bool timed = m_processTime && m_processTime->isEnabled();
    const int64_t now = ElapsedNanoseconds();
    const int64_t sinceWait = m_processWatch.restart(now).first;
    if (timed) {
        m_processTime->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(sinceWait)));
        const int64_t fileStage = m_fileStageWatch.stop(now).first;
        m_fileStageTime->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(fileStage)));
    }
    m_waitingSince.store(now);
    if (!m_blockingWatch.isRunning())
        m_blockingWatch.start(now);
    const bool stopped = wait == EWait::Room ? m_signal.waitForRoom() : m_signal.waitForCountAbove(m_lastInputBlock);
    const int64_t after = ElapsedNanoseconds();
    m_blockingWatch.stop(after);
    m_waitingSince.store(0);
    const int64_t waited = m_processWatch.restart(after).first;
    if (timed) {
        m_blockingTime->add(TLogEntry<std::chrono::nanoseconds>(after, std::chrono::nanoseconds(waited)));
        if (!m_fileStageWatch.isRunning())
            m_fileStageWatch.start(after);
    }
    return stopped;
}

void TOutputAudioStream::startFileStageTimer()
{
    if (m_fileStageTime && m_fileStageTime->isEnabled())
        m_fileStageWatch.restart(ElapsedNanoseconds());
}

bool TOutputAudioStream::waitForInput()
{
    const bool stopped = stageTimes(EWait::Input);
    if (!stopped)
        collectInput();
    return stopped;
}

void TOutputAudioStream::collectInput()
{
    AddIfEnabled(m_liveInputLevel.get(), TLogEntry<double>(ElapsedNanoseconds(), double(m_inputRing.size())));
    TStampedContainer container;
    while (m_inputRing.pop(container)) {
        m_lastInputBlock = container.stamp.blockNumber;
        liveAppend(std::move(container));
    }
}

// The live-input ring

const TStampedContainer& TOutputAudioStream::live(int32_t index) const
{
    return m_live[std::size_t((m_liveHead + index) % int32_t(m_live.size()))];
}

void TOutputAudioStream::liveAppend(TStampedContainer&& container)
{
    if (m_liveCount == int32_t(m_live.size())) {
        // Never overwrites: a full ring grows by one container (its storage
        // grows geometrically, so a long run of growth stays cheap).
        if (m_liveHead != 0) {
            std::rotate(m_live.begin(), m_live.begin() + m_liveHead, m_live.end());
            m_liveHead = 0;
        }
        m_live.emplace_back();
    }
    m_live[std::size_t((m_liveHead + m_liveCount) % int32_t(m_live.size()))] = std::move(container);
    ++m_liveCount;
}

void TOutputAudioStream::liveDropOldest()
{
    if (m_liveCount == 0)
        return;
    m_live[std::size_t(m_liveHead)] = TStampedContainer();
    m_liveHead = (m_liveHead + 1) % int32_t(m_live.size());
    if (--m_liveCount == 0)
        m_liveHead = 0;
}

void TOutputAudioStream::liveClear()
{
    while (m_liveCount > 0)
        liveDropOldest();
}

int32_t TOutputAudioStream::liveOldestOfSession(uint8_t session) const
{
    for (int32_t i = 0; i < m_liveCount; ++i) {
        if (live(i).stamp.session() == session)
            return i;
    }
    return -1;
}

void TOutputAudioStream::trimLiveInput()
{
    while (m_liveCount > m_queueLength)
        liveDropOldest();
}

int32_t TOutputAudioStream::resetInput()
{
    int32_t dropped = m_liveCount;
    liveClear();
    TStampedContainer container;
    while (m_inputRing.pop(container)) {
        container = TStampedContainer();
        ++dropped;
    }
    return dropped;
}

void TOutputAudioStream::resetOutput()
{
    m_patchBay->resetQueues();
    m_current = TStampedContainer();
    m_writePosition = 0;
}

void TOutputAudioStream::requestLiveInputBlock(int64_t block)
{
    std::atomic<int64_t>& lowest = PlaybackPositionRequest();
    const int64_t current = lowest.load();
    if (current < 0 || (block >= 0 && block < current))
        lowest.store(block);
}

int64_t TOutputAudioStream::lowestRequestedLiveInputBlock() const
{
    return PlaybackPositionRequest().load();
}

void TOutputAudioStream::dropLiveInputBefore(int64_t block)
{
    while (m_liveCount > 0 && live(0).stamp.blockNumber < block)
        liveDropOldest();
}

int32_t TOutputAudioStream::readLiveInput(const uint16_t* entries, int32_t entryCount, double* const* destination,
                                          int32_t channels, int32_t destinationOffset, int32_t frames,
                                          TLiveReadPosition& position, uint8_t session, int64_t* streamPosition)
{
    bool streamPositionSet = false;
    if (streamPosition)
        *streamPosition = -1;
    int32_t index = 0;
    int32_t offset = 0;
    bool mayWait = true;
    if (session != 0) {
        index = liveOldestOfSession(session);
        if (index < 0) {
            position = {-1, -1};
            mayWait = false;
            index = m_liveCount;
        }
    }
    if (position.block >= 0) {
        int32_t walk = index;
        for (; walk < m_liveCount; ++walk) {
            const int64_t number = live(walk).stamp.blockNumber;
            if (number == position.block) {
                index = walk;
                offset = position.offset;
                break;
            }
            if (number > position.block) {
                // The requested block is gone.
                if (session != 0) {
                    const int32_t oldest = liveOldestOfSession(session);
                    if (oldest >= 0) {
                        index = oldest;
                        offset = 0;
                    }
                }
                break;
            }
        }
        if (walk == m_liveCount && mayWait)
            index = m_liveCount;
    }
    const int32_t used = entries != nullptr && destination != nullptr ? std::min(entryCount, channels) : 0;
    int32_t at = destinationOffset;
    int32_t delivered = 0;
    if (frames > 0 && used > 0) {
        while (delivered < frames) {
            if (index < m_liveCount) {
                const TStampedContainer& stamped = live(index);
                TPortBufferContainer& container = *stamped.container;
                if (streamPosition && !streamPositionSet && session != 0 && stamped.stamp.session() == session) {
                    *streamPosition = container.position;
                    streamPositionSet = true;
                }
                const int32_t count = std::min(container.blockFrames - offset, frames - delivered);
                for (int32_t j = 0; j < used; ++j) {
                    if (const double* samples = ContainerArray(container, entries[j], 0))
                        CopySamples(samples + offset, destination[j] + at, count);
                    else
                        ZeroSamples(destination[j] + at, count);
                }
                at += count;
                delivered += count;
                if (offset + count >= container.blockFrames) {
                    position = {stamped.stamp.blockNumber + 1, 0};
                    offset = 0;
                    ++index;
                } else {
                    position = {stamped.stamp.blockNumber, offset + count};
                    offset += count;
                }
            } else {
                if (!mayWait)
                    break;
                if (waitForInput())
                    return -1;
            }
        }
    }
    if (delivered == 0)
        position = {-1, -1};
    if (delivered < frames && !mayWait) {
        for (int32_t j = 0; j < used; ++j)
            ZeroSamples(destination[j] + at, frames - delivered);
    }
    for (int32_t j = std::max(used, 0); j < channels && destination != nullptr; ++j)
        ZeroSamples(destination[j] + destinationOffset, frames);
    return delivered;
}

// Other threads

void TOutputAudioStream::postFadeOutRequest()
{
    qCInfo(LogAudioStreamingState) << "post FadeOutRequest";
    PostEventToDeviceThread(TAny(EventId::FadeOutTransition_tag{}));
}

void TOutputAudioStream::postDropOutPotential(bool potential)
{
    PostEventToDeviceThread(TAny(TEventDropOutPotential{potential}));
}

uint8_t TOutputAudioStream::renewPlaySession()
{
    TAudioEngine* engine = AudioEngine();
    return engine ? engine->renewPlaySession() : 0;
}

bool TOutputAudioStream::isDeviceAbnormallyBlocked() const
{
    const int64_t since = m_waitingSince.load();
    if (since == 0)
        return false;
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    const int64_t timeout = (config ? config->sampleRateTimeout : 1000) + 500;
    return ElapsedNanoseconds() - since >= timeout * 1000000;
}

void TOutputAudioStream::setInputMeterPorts(const TMeterPorts& meter)
{
    m_inputMeter.enabled.store(meter.enabled);
    m_inputMeter.peak.store(meter.peak);
    for (std::size_t i = 0; i < meter.ports.size(); ++i)
        m_inputMeter.ports[i].store(meter.ports[i]);
}

void TOutputAudioStream::setOutputMeterPorts(const TMeterPorts& meter)
{
    m_outputMeter.enabled.store(meter.enabled);
    m_outputMeter.peak.store(meter.peak);
    for (std::size_t i = 0; i < meter.ports.size(); ++i)
        m_outputMeter.ports[i].store(meter.ports[i]);
}

bool TOutputAudioStream::isTrackedTaskActive()
{
    std::lock_guard lock(trackedTaskMutex);
    const std::shared_ptr<ITrackedTask> task = trackedTask.lock();
    return task && task->isActive();
}

void TOutputAudioStream::finishTrackedTask(bool wait)
{
    std::shared_ptr<ITrackedTask> task;
    {
        std::lock_guard lock(trackedTaskMutex);
        task = trackedTask.lock();
    }
    if (task)
        task->finish(wait);
}

TOutputAudioStream& GlobalOutputAudioStream()
{
    static TOutputAudioStream stream;
    return stream;
}

#include "source/audio_io/streaming/output_audio_stream.test"
