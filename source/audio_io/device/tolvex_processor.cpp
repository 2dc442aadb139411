#include "source/audio_io/device/tolvex_processor.h"

#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/events/queue_events.h"

#include <QtCore/QMutexLocker>

#include <new>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

std::atomic<TTolvexProcessor*> processorInstance{nullptr};
std::atomic<bool> noBufferWarned{false};

// Created when the settings load at start, deleted when they are saved at exit.
class TAutoSetting_TolvexProcessor final : public TAutoSetting
{
public:
    TAutoSetting_TolvexProcessor()
        : TAutoSetting(200, "TolvexProcessor", &TAutoSetting_TolvexProcessor::create,
                       &TAutoSetting_TolvexProcessor::destroy, nullptr)
    {
    }

private:
    static void* create(void* /*owner*/, TArchiveDeserializer* /*reader*/)
    {
        if (processorInstance.load() == nullptr)
            processorInstance.store(new TTolvexProcessor());
        return processorInstance.load();
    }
    static void destroy(void* /*owner*/, bool /*force*/, TArchiveSerializer* /*writer*/)
    {
        delete processorInstance.exchange(nullptr);
    }
};

TAutoSetting_TolvexProcessor tolvexProcessorGroup;

} // namespace

TTolvexProcessor* TolvexProcessor()
{
    return processorInstance.load(std::memory_order_acquire);
}

TTolvexProcessor* SetTolvexProcessor(TTolvexProcessor* processor)
{
    return processorInstance.exchange(processor);
}

bool PostEventToDeviceThread(const TAny& event)
{
    TTolvexProcessor* processor = TolvexProcessor();
    return processor != nullptr && processor->postEvent(event);
}

void DrainProcessorEvents()
{
    if (TTolvexProcessor* processor = TolvexProcessor())
        processor->drainEvents();
}

TTolvexProcessor::TTolvexProcessor(TOutputAudioStream& stream)
    : m_timer(&Transport::RealtimeProcessTimer::global())
    , m_stream(stream)
{
    for (TRetainPtr<TTimeValueMonitoredChannel>* slot : {&m_durationChannel, &m_intervalChannel}) {
        const char* name = slot == &m_durationChannel ? "a5: Tolvex callback duration" : "a4: Tolvex interval";
        *slot = TRetainPtr<TTimeValueMonitoredChannel>(new TTimeValueMonitoredChannel(LogAudioStreamingTiming(), name, 100));
        (*slot)->setSmoothing(0, 0.5);
        RegisterLogChannel(CurrentAsyncLogger(), TRetainPtr<ALogChannel>(slot->get()));
    }
}

TTolvexProcessor::~TTolvexProcessor()
{
    drainEvents();
}

tresult TTolvexProcessor::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IProcessor::iid) || SameUid(iid, FUnknown::iid)) {
        *obj = static_cast<IProcessor*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TTolvexProcessor::doBeforeLaunchingThread()
{
    qCInfo(LogAudioStreaming) << "doBeforeLaunchingThread setFlagClientReadyToProcess FALSE";
    m_clientReadyToProcess.store(0);
    m_emergencyLatched.store(0);
    m_checksDone = 0;
    m_threadContext = nullptr; // the thread is named again
    m_knownBlockSize = 0;
}

bool TTolvexProcessor::postEvent(const TAny& event)
{
    if (m_deviceManager == nullptr || !m_deviceManager->isStarted())
        return false;
    TAny copy(event);
    return m_inbound.push(std::move(copy));
}

int TTolvexProcessor::drainEvents()
{
    int drained = 0;
    TAny event;
    while (m_outbound.pop(event)) {
        ++drained;
        if (event.holds<EventId::EmergencyStopEvent_tag>() && m_emergencyStop)
            m_emergencyStop();
        event.reset(); // retired speaker maps, sinks and pair lists go here, on the main thread
    }
    return drained;
}

TProcessorStatistics TTolvexProcessor::statistics() const
{
    QMutexLocker lock(&m_statisticsMutex);
    return m_statistics;
}

void TTolvexProcessor::retire(TAny&& value)
{
    if (!m_outbound.push(std::move(value)))
        value.reset(); // the queue is full: released on this thread after all
}

void TTolvexProcessor::log(const char* message)
{
    TStreamingLogChannel* channel = m_stream.messageChannel();
    if (channel != nullptr && channel->isEnabled())
        channel->add(TStreamingLogEntry(ElapsedNanoseconds(), uint64_t(m_blockCount.load()), m_session, message));
}

void TTolvexProcessor::handleEvent(TAny& event)
{
    const int64_t blocks = m_blockCount.load(std::memory_order_relaxed);
    if (auto* translation = event.get<TOutputTranslation::Ptr>()) {
        if (m_translation)
            retire(TAny(std::move(m_translation)));
        m_translation = std::move(*translation);
    } else if (auto* registration = event.get<TEventRegisterLiveInputSink>()) {
        // More than the inline room grows the array here: a rare registration, not a block.
        m_sinks.append(registration->sink);
    } else if (auto* removal = event.get<TEventUnregisterLiveInputSink>()) {
        for (int i = 0; i < m_sinks.size(); ++i) {
            if (m_sinks[i] != removal->sink)
                continue;
            if (i == m_sinks.size() - 1) {
                m_sinks[i].reset();
                m_sinks.erase(i, i + 1);
            } else {
                m_sinks.erase(i, i + 1);
            }
            break;
        }
        retire(std::move(event)); // the sink's last reference goes on the main thread
    } else if (auto* map = event.get<TEventTolvexBufferTransMap>()) {
        m_stream.setPortPairs(*map);
        retire(std::move(event)); // now holding the old pairs
    } else if (auto* session = event.get<TEventNewPlaySession>()) {
        m_stream.overrideFadeOut(blocks);
        if (m_stream.isFadeOutPending()) {
            m_deferred.append(std::move(event));
            return;
        }
        if (session->session != m_session) {
            const uint8_t previous = m_session;
            m_session = session->session;
            m_stream.setRegulate(m_session, previous);
        }
        log("TEventNewPlaySession received");
    } else if (event.holds<EventId::FadeOutTransition_tag>()) {
        log("EventId::FadeOutTransition received");
        if (m_session != 0)
            m_stream.requestFadeOut(blocks);
    } else if (auto* dropOut = event.get<TEventDropOutPotential>()) {
        log(dropOut->potential ? "TEventDropOutPotential 1 received" : "TEventDropOutPotential 0 received");
        m_stream.setDropOutPending(dropOut->potential);
    }
}

bool TTolvexProcessor::preliminaryChecks()
{
    if (m_emergencyLatched.load(std::memory_order_relaxed) != 0 || m_clientReadyToProcess.load() == 0
        || m_holdProcessing.load() != 0 || m_deviceManager == nullptr)
        return false;
    const int32_t blockSize = m_deviceManager->getBlockSize();
    if (blockSize != m_knownBlockSize) {
        if (m_knownBlockSize != 0) {
            qCInfo(LogAudioStreaming, "emergency: block size has changed LATE %d / %d", m_knownBlockSize, blockSize);
            m_emergencyLatched.store(1);
            retire(TAny(EventId::EmergencyStopEvent_tag{}));
            return false;
        }
        m_knownBlockSize = blockSize;
    }
    if (m_checksDone == 0) {
        // Once per start: naming the thread and its pool stack may lock and allocate.
        if (m_threadContext == nullptr) {
            m_threadContext = &CurrentThreadContext();
            RegisterThreadName(CurrentNativeThreadId(), "Tolvex Thread");
        }
        m_stream.attachDeviceThread();
        m_checksDone = 1;
        m_lapWatch.restart(ElapsedNanoseconds());
        qCInfo(LogAudioStreaming) << "preliminaryChecks done";
    }
    return true;
}

tresult TTolvexProcessor::handleNoBuffer()
{
    if (TTextLogChannel* warnings = m_stream.warningsChannel(); warnings != nullptr && warnings->isEnabled())
        warnings->add(TLogEntry<const char*>(ElapsedNanoseconds(), "TTolvexProcessor::No Buffer", 2));
    if (!noBufferWarned.exchange(true))
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("handleNoBuffer", __LINE__);
    return 0;
}

tresult TTolvexProcessor::process(int64 timeStamp, int64 deviceTime)
{
    if (!preliminaryChecks())
        return 0;
    int64_t now = ElapsedNanoseconds();
    if (m_intervalChannel->isEnabled()) {
        const int64_t lap = m_lapWatch.restart(now).first;
        m_intervalChannel->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(lap)));
    }

    // Deferred events first, the most recent first; one deferred again waits for the next call.
    TInlineArray<TAny, 4> deferred;
    deferred.swap(m_deferred);
    for (int i = deferred.size() - 1; i >= 0; --i)
        handleEvent(deferred[i]);
    TAny event;
    while (m_inbound.pop(event)) {
        handleEvent(event);
        event.reset();
    }

    if (m_timer != nullptr)
        m_timer->tick(timeStamp, deviceTime, m_stream.blockSize());

    int32_t consumed = 0;
    int32_t fadeMode = TOutputAudioStream::Plain;
    TStampedContainer block = m_stream.takeNextBlock(m_blockCount.load(), consumed, fadeMode, m_session);
    if (!block)
        return handleNoBuffer();
    TPortBufferContainer& container = *block.container;
    m_stream.writeToDevice(container, fadeMode, m_translation.get());
    m_stream.captureInput(container);

    const int64_t blocks = m_blockCount.load(std::memory_order_relaxed) + 1;
    m_blockCount.store(blocks, std::memory_order_relaxed);
    TContainerStamp& stamp = block.stamp;
    stamp.blockNumber = blocks;
    stamp.setSession(blocks >= m_stream.regulationDoneBlock() ? m_session : 0);
    const uint8_t state = stamp.state();
    if (state == 1 || state == 2) {
        m_referenceTime = now;
        m_referenceDeviceTime = deviceTime;
        stamp.setState(uint8_t(state + 2));
    }
    if (m_statisticsMutex.tryLock()) {
        m_statistics.elapsed = now - m_referenceTime;
        m_statistics.deviceTime = deviceTime - m_referenceDeviceTime;
        m_statistics.position = container.position;
        m_statistics.session = stamp.session();
        m_statistics.flags = stamp.state();
        m_statisticsMutex.unlock();
    }

    // The loop-back goes into the container before the queue side can see it.
    m_stream.loopBackOutputs(container);
    m_stream.pushInput(block);
    m_stream.meterAndMonitor();

    if (m_sinks.size() == 1) {
        m_sinks[0]->receiveInput(std::move(block));
    } else {
        for (const std::shared_ptr<ILiveInputSink>& sink : m_sinks)
            sink->receiveInput(TStampedContainer(block));
    }
    m_stream.blockCountSignal().publish(blocks);

    if (m_durationChannel->isEnabled()) {
        now = ElapsedNanoseconds();
        const int64_t lap = m_lapWatch.restart(now).first;
        m_durationChannel->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(lap)));
    }
    return 0;
}
