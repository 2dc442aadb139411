#include "source/audio_engine/ae_audio_queue.h"

#include "dsp/shared_scratch.h"
#include "foundation/containers/object_id.h"
#include "foundation/events/event_loop.h"
#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/system/elapsed_time.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/ae_plugin_reference.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/frequency_mask_settings.h"
#include "source/audio_engine/system_plugins/playback_output.h"
#include "source/audio_engine/system_plugins/spi_vst_wrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int32_t kCommandQueueCapacity = 20;
constexpr int32_t kSharedCommandCapacity = 64;
constexpr int32_t kLargestBlock = 4096;
constexpr int32_t kBlockFrames = 0x4000;
constexpr int32_t kBlockChannels = 6;
constexpr int32_t kWorkChannels = 6;
constexpr int32_t kWorkFrames = 192000;
constexpr int32_t kScratchFrames = 0x8000;
constexpr int32_t kStageKindAny = 7;
constexpr int32_t kStageKindSpecial = 6;

const int kStatusMetaTypeRegistered = qRegisterMetaType<EAudioQueueStatus>("EAudioQueueStatus");

int32_t Send(TPluginReference* reference, EPluginOpcode opcode, void* pointer = nullptr, int32_t value = 0,
             void* second = nullptr)
{
    return reference->send(opcode, pointer, value, second);
}

void LogQueueFatal(int line, const char* what)
{
    qCWarning(LogAudioQueue).noquote() << "Fatal"
                                       << QStringLiteral("%1 (%2)").arg(QLatin1StringView("ae_audio_queue")).arg(line)
                                       << what;
}

// Owner codes answer through the caller's pointer, which holds a T; a null
// pointer asks for nothing.
template <typename T>
void AnswerInto(void* pointer, const T& answer)
{
    if (pointer)
        *static_cast<T*>(pointer) = answer;
}

// Runs work on the queue's own thread, the main thread, unless the queue
// is gone by the time it would run.
template <typename Work>
void OnMainThreadWhileAlive(TAudioQueueThread* queue, Qt::ConnectionType type, Work work)
{
    QPointer<TAudioQueueThread> self(queue);
    QMetaObject::invokeMethod(
        queue,
        [self, work] {
            if (self)
                work(*self);
        },
        type);
}

// The thread key under which the command queue of a queue is registered.
int64_t ThreadKey()
{
    const TThreadSessionId id = CurrentThreadId();
    return id.isValid() ? id.value() : int64_t(CurrentNativeThreadId());
}

} // namespace

const char* QueueStatusLogName(int32_t status)
{
    switch (status) {
    case kQueueSuspended:
        return "Suspended";
    case kQueueMediaStreaming:
        return "MediaStreaming";
    case kQueueLiveStreaming:
        return "LiveStreaming";
    default:
        return "Nil";
    }
}

// ---------------------------------------------------------------------------
// Construction

TAudioQueueThread::TAudioQueueThread(const TAudioQueueContext& context, const QByteArray& threadName,
                                     const TMetaPassRecord* metaRecord, int32_t metaPassNumber)
    : TThread(threadName)
    , m_eventQueues(IsRealTimeDeviceQueue(context.options) ? 10 : 1)
    , m_block(44100, 0, 0, EBlockBufferMode::Unset)
    , m_context(context)
    , m_sharedRecord(SharedRecord::sharedNull())
    , m_sharedCommands(std::make_unique<LockFree::TMpScBoundedQueue<TAny>>(kSharedCommandCapacity))
    , m_handshake(IsRealTimeDeviceQueue(context.options))
    , m_lifetimeClock(2)
    , m_metaPassNumber(metaPassNumber)
{
    (void)kStatusMetaTypeRegistered;
    if (metaRecord)
        m_metaRecord = *metaRecord;
    m_block.bufferMode = EBlockBufferMode::InPlace;
    if (m_context.option(EQueueOption::DeviceDriven))
        m_block.workBuffer.reserve(kWorkChannels, kWorkFrames);
    if (isLivePlaybackQueue()) {
        m_timingChannel = TRetainPtr<TTimeValueMonitoredChannel>(
            new TTimeValueMonitoredChannel(LogAudioStreamingTiming(), "Playback Queue", 100));
        RegisterLogChannel(CurrentAsyncLogger(), TRetainPtr<ALogChannel>(m_timingChannel));
    }
    if (isCreatorDriven())
        m_lifetimeClock.start(ElapsedNanoseconds());
    if (QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
    // The loop's end hands the object to the main thread for deletion.
    setDeleteAfterRun(true);
}

TAudioQueueThread::~TAudioQueueThread()
{
    // The elements go while the queue is still known: their clean-up may ask for it.
    if (!m_elements.isEmpty())
        cleanupPlugins();
    TAudioEngine* engine = AudioEngine();
    if (engine)
        engine->forgetQueue(id(), this);
    if (isCreatorDriven()) {
        qCInfo(LogBenchmark).noquote() << "audio thread ID" << id().value() << "duration:"
                                       << m_lifetimeClock.elapsedText();
    }
    if (m_countsAsLiveSource && engine)
        engine->addLiveSourceQueue(-1);
}

QByteArray TAudioQueueThread::logName() const
{
    return (isLivePlaybackQueue() ? QByteArrayLiteral("PQ") : QByteArrayLiteral("RQ")) + QByteArray::number(id().value());
}

void TAudioQueueThread::report(int32_t code, TPluginReference* element, int32_t sampleRate, int32_t channels)
{
    ReportAudioEngineError(queueKey(), element ? element->descriptor : TPluginDescriptorHandle(), code, sampleRate,
                           channels);
}

// ---------------------------------------------------------------------------
// Launch

void TAudioQueueThread::buildElements(const QList<TPluginNodeGerm>& germs)
{
    const bool tolerant = isLivePlaybackQueue();
    m_elements.reserve(int32_t(germs.size()));
    for (const TPluginNodeGerm& germ : germs) {
        TTaskScope creating(EngineScopeKey<kCreatingPluginWithDefaultPreset_tag>());
        TElementConstruction construction;
        construction.owner = this;
        construction.pack = germ.pack;
        construction.optionD = germ.optionD;
        construction.channelHint = germ.channelHint;
        construction.elementId = uint64_t(NewUniqueId());
        TPluginReference* reference = CreateQueueElement(germ.descriptor, construction);
        if (reference == nullptr) {
            if (!tolerant)
                throw TAudioEngineError(EAudioEngineError::PluginNotLoaded, germ.descriptor);
            continue;
        }
        m_elements.append(reference, germ.stageKind);
    }
    onElementsInstantiated();
}

void TAudioQueueThread::insertElements()
{
    const bool tolerant = isLivePlaybackQueue();
    TInsertionRequest request;
    request.maxBlockSize = kLargestBlock;
    request.sampleRate = 44100;
    request.channelCount = 2;
    request.speakerMap = StereoSpeakerMap();
    for (int32_t i = 0; i < m_elements.size(); ++i) {
        TPluginReference* reference = m_elements[i].reference;
        if (reference->isBypassed())
            continue;
        const int32_t code = Send(reference, EPluginOpcode::InsertInQueue, &request);
        if (code == 0)
            continue;
        if (!tolerant && (code == ToCode(EAudioEngineError::BadFrequency) || code == ToCode(EAudioEngineError::CdNeedsStereo)))
            throw TAudioEngineError(code, reference->descriptor);
        m_error = ToCode(EAudioEngineError::PluginNotLoaded);
        report(m_error, reference, request.sampleRate, request.channelCount);
        m_elements.remove(reference);
        reference->send(EPluginOpcode::Release);
        break; // the elements after it wait for the next rearrangement
    }
}

void TAudioQueueThread::setUpPasses()
{
    int32_t metaIndex = 0;
    bool noMetaPassRemains = false;
    for (int32_t i = 0; i < m_elements.size(); ++i) {
        TQueueEntry& entry = m_elements[i];
        if (entry.reference->isBypassed())
            continue;
        entry.firstPass = noMetaPassRemains ? m_totalPasses : m_totalPasses - 1;
        if (noMetaPassRemains)
            continue;
        const TPluginDescriptorHandle& descriptor = entry.reference->descriptor;
        const int32_t kind = descriptor ? descriptor->kind : 0;
        if (kind != kPluginKindSystem && (kind & 8) == 0)
            continue;
        int32_t remaining = 0;
        if (kind == kPluginKindMetaPass) {
            remaining = m_metaPassNumber - metaIndex;
            Send(entry.reference, EPluginOpcode::AboutToStartMetaProcessPass, &m_metaRecord, remaining, &metaIndex);
            ++metaIndex;
            if (remaining <= 0)
                noMetaPassRemains = true;
        }
        const int32_t passes = Send(entry.reference, EPluginOpcode::GetPassCount, nullptr, remaining);
        if (passes > 1)
            m_totalPasses += passes - 1;
    }
}

void TAudioQueueThread::recomputePasses()
{
    m_totalPasses = 1;
    setUpPasses();
}

bool TAudioQueueThread::setupPluginsAndLaunchThread(const QList<TPluginNodeGerm>& germs, TThreadPriority priority)
{
    const QByteArray name = logName();
    qCInfo(LogAudioQueue, "%s ===============================", name.constData());
    qCInfo(LogAudioQueue, "%s TAudioQueueThread::setupPluginsAndLaunchThread", name.constData());

    m_commandQueue = TEventQueue::create(kCommandQueueCapacity);
    m_commandProducer = QThread::currentThread();
    m_eventQueues.registerQueue(ThreadKey(), m_commandQueue);
    if (m_context.option(EQueueOption::SpontaneousAudio)) {
        IAudioDeviceHooks& device = AudioDeviceHooks();
        const int32_t blockSize = device.deviceBlockSize();
        const int32_t blocksPerFifth = blockSize > 0 ? device.deviceSampleRate() / blockSize / 5 : 0;
        m_spontaneousQueue = TEventQueue::create(std::max(8, blocksPerFifth));
        TAudioEngine* engine = AudioEngine();
        if (TAudioQueueThread* playback = engine ? engine->playbackQueue() : nullptr)
            playback->postEvent(TAny(TEventRegisterEventQueue{queueKey(), m_spontaneousQueue}));
    }

    try {
        buildElements(germs);
        insertElements();
        setUpPasses();
        setStatus(kQueueSuspended);
        if (m_error == 0)
            updateLatencies();
        qCInfo(LogAudioQueue, "%s instantiate queue plugins", name.constData());
        (void)m_block.resize(kBlockFrames, kBlockChannels);
    } catch (const TAudioEngineError& error) {
        cleanupPlugins();
        m_error = error.code;
        ReportAudioEngineError(queueKey(), error.descriptor, error.code);
        return false;
    }

    if (m_context.option(EQueueOption::CreatorDriven) && hasActiveElementNamed(kLiveSourceName)) {
        if (TAudioEngine* engine = AudioEngine()) {
            m_countsAsLiveSource = true;
            engine->addLiveSourceQueue(1);
        }
    }

    startWithPriority(priority);
    if (!isRunning())
        return false;

    if (isCreatorDriven()) {
        IEngineApplicationHooks& application = EngineApplicationHooks();
        application.beginResponsiveWait();
        while (!m_handshake.waitForSuspendStateEntered(1))
            PumpEventLoop("setupPluginsAndLaunchThread", 1);
        application.endResponsiveWait();
    } else {
        m_handshake.waitForSuspendStateEntered();
    }
    return true;
}

// ---------------------------------------------------------------------------
// The loop

int TAudioQueueThread::execLoop()
{
    const QByteArray name = logName();
    qCInfo(LogAudioQueue, "%s Enter New Audio Queue Loop", name.constData());
    if (m_context.option(EQueueOption::DeviceDriven)) {
        if (TAudioBufferPool* pool = RealTimeBufferPool())
            pool->prepareCurrentThread();
        // The stack of parameter value vectors that this thread takes from.
        if (TAudioEngine* engine = AudioEngine())
            engine->parameterVectorPool().currentThreadStack();
        AudioDeviceHooks().prepareStreamBufferPool();
        TThreadScratchBuffers& scratch = ThreadScratchBuffers();
        for (int32_t i = 0; i < 2; ++i) {
            scratch.floats[std::size_t(i)].buffer.setSize(kBlockChannels, kScratchFrames);
            scratch.doubles[std::size_t(i)].buffer.setSize(kBlockChannels, kScratchFrames);
        }
    }
    emit signalMonitorNeedsUpdate();

    try {
        while (!m_stop) {
            // Events wait while a controller holds the queue: the actions
            // change what the events change.
            if (m_handshake.pendingCommands() == 0)
                drainEvents();
            if (m_stop)
                break;
            switch (status()) {
            case kQueueSuspended:
                m_handshake.enterSuspendStateAndWaitForBreak();
                break;
            case kQueueMediaStreaming:
            case kQueueLiveStreaming:
                if (!m_handshake.waitForPassOrBreak()) {
                    const int32_t result = runPass();
                    m_handshake.endPass();
                    handlePassResult(result);
                }
                break;
            default:
                break;
            }
        }
        setStatus(kQueueNil);
        publishStatus();
    } catch (const TAudioEngineError& error) {
        m_error = error.code;
        ReportAudioEngineError(queueKey(), error.descriptor, error.code);
    }

    if (m_spontaneousQueue) {
        for (TQueueEntry& entry : m_elements) {
            if (DescriptorNamed(entry.reference->descriptor, kAudioBroadcasterName))
                entry.reference->element()->ap_queueLoopEnded();
        }
    }
    cleanupPlugins();
    return m_error.load();
}

void TAudioQueueThread::drainEvents()
{
    m_eventQueues.drain([this](TAny&& event) { return handleEvent(std::move(event)); });
    TAny event;
    while (m_sharedCommands->pop(event))
        handleEvent(std::move(event));
    const uint32_t sticky = m_stickyRequests.exchange(0);
    if (sticky & kStickyCancel)
        m_cancel = true;
    if (sticky & kStickyCondemn)
        m_stop = true;
    if (sticky & kStickyFinish)
        endOfStream(true);
}

void TAudioQueueThread::postEvent(TAny event)
{
    // A request that carries no data is a flag, not a ring slot: it cannot
    // be lost to a full ring, and it is handled once.
    uint32_t sticky = 0;
    if (event.holds<EventId::CancelProcessing_tag>())
        sticky = kStickyCancel;
    else if (event.holds<EventId::CondemnThread_tag>())
        sticky = kStickyCondemn;
    else if (event.holds<EventId::FinishProcessingWithSuccess_tag>())
        sticky = kStickyFinish;
    if (sticky != 0) {
        m_stickyRequests.fetch_or(sticky);
    } else if (m_commandQueue && QThread::currentThread() == m_commandProducer) {
        m_commandQueue->push(std::move(event));
    } else {
        m_sharedCommands->push(std::move(event));
    }
    m_handshake.kickEventLoop();
}

int32_t TAudioQueueThread::handleEvent(TAny event)
{
    if (auto* registration = event.get<TEventRegisterEventQueue>()) {
        m_eventQueues.registerQueue(registration->key, registration->queue);
        return 1;
    }
    if (auto* removal = event.get<TEventUnregisterEventQueue>()) {
        m_eventQueues.unregisterQueue(removal->key);
        return 1;
    }
    if (event.holds<EventId::CancelProcessing_tag>()) {
        m_cancel = true;
    } else if (event.holds<EventId::CondemnThread_tag>()) {
        m_stop = true;
    } else if (event.holds<EventId::FinishProcessingWithSuccess_tag>()) {
        endOfStream(true);
    } else if (event.holds<EventId::BuildPortIndexCache_tag>()) {
        AudioDeviceHooks().buildPortIndexCache();
    } else if (event.holds<EventId::PrepareThreadObjectPool_tag>()) {
        AudioDeviceHooks().prepareThreadObjectPools();
        if (TAudioEngine* engine = AudioEngine())
            engine->portBufferContainerPool().attachCurrentThread();
    } else if (auto* readMap = event.get<TEventUpdateReadMapSystem>()) {
        m_block.readMapSystem = readMap->readMap;
    } else if (auto* mask = event.get<TEventUpdateMutedChannelMask>()) {
        m_block.mutedChannelMask = mask->mask;
        m_block.mutedChannelWord = mask->word;
    } else if (auto* stop = event.get<TEventStopPosition>()) {
        m_block.stopPosition = stop->position;
    } else if (auto* session = event.get<TEventNewPlaySession>()) {
        m_playSession.store(session->session);
    } else if (auto* metrics = event.get<TVstTimeMetrics>()) {
        m_block.tempo = metrics->tempo;
        m_block.timeSignatureNumerator = metrics->timeSignatureNumerator;
        m_block.timeSignatureDenominator = metrics->timeSignatureDenominator;
        m_block.frameRate = metrics->frameRate;
    } else if (auto* settings = event.get<std::shared_ptr<const TSpectrumPluginSettings>>()) {
        m_context.spectrumSettings = *settings;
        const bool spectralSource = m_context.sourceKind == 2;
        const bool off = !*settings || !(*settings)->enabled;
        if (spectralSource == off)
            EngineApplicationHooks().stopThenPlayAgain();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// A pass

bool TAudioQueueThread::takesPart(int32_t index, EPassFilter filter) const
{
    const TQueueEntry& entry = m_elements[index];
    const bool special = entry.stageKind == kStageKindSpecial && m_context.option(EQueueOption::DeviceDriven)
        && m_context.option(EQueueOption::CreatorDriven)
        && !(!m_context.option(EQueueOption::PassFilter) && m_context.option(EQueueOption::SpontaneousAudio));
    if (!special)
        return m_currentPass >= entry.firstPass;
    const bool output = DescriptorNamed(entry.reference->descriptor, kPlaybackOutputName);
    switch (filter) {
    case EPassFilter::Prepare:
        return !(output && m_currentPass > 0);
    case EPassFilter::Process:
    case EPassFilter::PushThrough:
        return true;
    case EPassFilter::Finalize:
        return !output;
    case EPassFilter::AfterPass:
        return !output || m_currentPass == m_totalPasses - 1;
    case EPassFilter::PassCount:
        return false;
    }
    return false;
}

int32_t TAudioQueueThread::runPass()
{
    const int64_t now = ElapsedNanoseconds();
    const int64_t sincePrevious = m_passClock.read(now);
    m_passClock.start(now);
    if (m_keyOwnersActive)
        m_keyOwners.clear();

    TAudioQueueBlock& block = m_block;
    const int32_t currentStatus = status();
    const bool live = currentStatus == kQueueLiveStreaming;
    block.passValue = m_context.passValues[3];
    block.streamStatus = currentStatus;
    block.live = live ? 1 : 0;
    block.passState[1] = live ? 1 : 0;
    block.monitorFlags[0] = 0;
    block.monitorFlags[1] = 0;
    block.endPosition = -1;
    block.flags[2] = 0;
    block.flags[3] = 1;
    block.resetFlag = block.firstOfStream();
    if (block.resetFlag) {
        block.passMark = 0;
        block.position = -1;
        AudioDeviceHooks().resetPlayPositionCache();
    }
    (void)block.setFrames(m_blockSize);
    block.blockFrames = m_blockSize;
    if (!m_elements.isEmpty())
        block.sampleRate = Send(m_elements.firstActive().reference, EPluginOpcode::GetSampleRate);
    if (m_applyMeteredWanted.exchange(false)) {
        for (TQueueEntry& entry : m_elements)
            entry.reference->element()->applyMeteredWanted();
    }

    TTimeValueMonitoredChannel* timing = m_timingChannel.get();
    if (timing && timing->isEnabled())
        timing->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(sincePrevious)));
    block.timing.start(ElapsedNanoseconds());

    int32_t result = 0;
    m_resultElement = nullptr;
    for (int32_t i = 0; i < m_elements.size(); ++i) {
        if (!takesPart(i, EPassFilter::Process)) {
            result = 0;
            break;
        }
        TPluginReference* reference = m_elements[i].reference;
        if (reference->isBypassed())
            continue;
        result = reference->process(block);
        if (result < 1) {
            m_resultElement = reference;
            break;
        }
    }
    if (result > 0)
        block.setFirstOfStream(true);
    return result;
}

void TAudioQueueThread::handlePassResult(int32_t result)
{
    if (m_hold.load() != 0) {
        m_handshake.kickEventLoop();
        return;
    }
    if (m_cancel) {
        m_cancel = false;
        m_error = ToCode(EAudioEngineError::Cancelled);
        m_handshake.beginCommandNoWait();
        handStopToMainThread();
        return;
    }
    if (result == kEndOfStream || result == kStopped) {
        endOfStream(result == kEndOfStream);
        return;
    }
    const int32_t code = -result;
    if (code < 1000)
        return; // frame counts and small negatives mean nothing here
    m_error = code;
    report(code, m_resultElement);
    m_handshake.beginCommandNoWait();
    handStopToMainThread();
}

void TAudioQueueThread::handStopToMainThread()
{
    OnMainThreadWhileAlive(this, Qt::QueuedConnection, [](TAudioQueueThread& queue) { queue.stopOnMainThread(); });
}

void TAudioQueueThread::stopOnMainThread()
{
    TScopedQueueCommand command(m_handshake);
    suspend();
    if (isLivePlaybackQueue()) {
        if (TAudioEngine* engine = AudioEngine())
            engine->setPlaying(false);
    } else {
        destroyQueue();
    }
    m_handshake.endCommand(); // the one the queue thread raised
}

void TAudioQueueThread::endOfStream(bool success)
{
    if (!isLivePlaybackQueue() && success && !m_elements.isEmpty()) {
        TPluginReference* element = nullptr;
        try {
            const int32_t first = m_elements.firstActiveIndex();
            TPluginReference* source = m_elements.firstActive().reference;
            const auto finish = [&](TPluginReference* reference, EPluginOpcode opcode) {
                element = reference;
                const int32_t code = Send(reference, opcode);
                if (code != 0 && m_error != ToCode(EAudioEngineError::Cancelled)) {
                    report(code, reference);
                    m_error = code;
                }
            };
            finish(source, EPluginOpcode::FinalizeSourcePass);
            for (int32_t i = 1; i < m_elements.size(); ++i) {
                if (m_elements[i].reference->isBypassed() || i == first)
                    continue;
                if (!takesPart(i, EPassFilter::Finalize))
                    break;
                finish(m_elements[i].reference, EPluginOpcode::FinalizeProcessingPass);
            }
            finish(source, EPluginOpcode::FinalizeProcessingPass);
        } catch (...) {
            LogQueueFatal(1852, "finalising");
            m_error = ToCode(EAudioEngineError::PluginException);
            report(m_error, element);
        }
    }
    m_handshake.beginCommandNoWait();
    OnMainThreadWhileAlive(this, Qt::QueuedConnection,
                           [success](TAudioQueueThread& queue) { queue.finishOnMainThread(success); });
}

void TAudioQueueThread::finishOnMainThread(bool success)
{
    TScopedQueueCommand command(m_handshake);
    if (isLivePlaybackQueue()) {
        if (success)
            startLiveStreaming(nullptr);
        else
            suspend();
        if (TAudioEngine* engine = AudioEngine())
            engine->setPlaying(false);
    } else {
        bool anotherPass = false;
        if (success || m_error != 0) {
            suspend();
            if (success)
                anotherPass = updatePassCount();
        } else {
            m_error = ToCode(EAudioEngineError::Cancelled);
            suspend();
        }
        if (!anotherPass)
            destroyQueue();
    }
    m_handshake.endCommand(); // the one the queue thread raised
}

bool TAudioQueueThread::updatePassCount()
{
    if (m_totalPasses - m_currentPass - 1 >= 2) {
        for (int32_t i = 0; i + 1 < m_elements.size(); ++i) {
            if (!takesPart(i, EPassFilter::PassCount))
                continue;
            const TQueueEntry& next = m_elements[i + 1];
            if (next.firstPass > m_currentPass && Send(m_elements[i].reference, EPluginOpcode::CanSkipRemainingPasses) == 1)
                m_currentPass = next.firstPass - 1;
        }
    }
    if (m_currentPass >= m_totalPasses - 1)
        return false;
    ++m_currentPass;
    startMediaStreaming(nullptr);
    if (status() != kQueueMediaStreaming) {
        destroyQueue();
        return true;
    }
    qCInfo(LogAudioQueue, "%s updatePassCount pass #%d out of %d", logName().constData(), m_currentPass + 1,
           m_totalPasses);
    return true;
}

// ---------------------------------------------------------------------------
// Status

void TAudioQueueThread::setStatus(int32_t newStatus)
{
    const int32_t old = status();
    if (old == newStatus)
        return;
    qCInfo(LogAudioQueue, "%s New Status: %s (old: %s)", logName().constData(), QueueStatusLogName(newStatus),
           QueueStatusLogName(old));
    m_status.store(newStatus, std::memory_order_relaxed);
    m_handshake.notifyNewStatus(newStatus);
}

void TAudioQueueThread::publishStatus()
{
    const int32_t current = status();
    if (current == m_publishedStatus)
        return;
    m_publishedStatus = current;
    emit signalMonitorNeedsUpdate();
    if (isLivePlaybackQueue())
        emit signalNewStatus(EAudioQueueStatus(current));
}

// ---------------------------------------------------------------------------
// Actions

int32_t TAudioQueueThread::executeAction(EQueueAction action, const TAudioQueueContext* context)
{
    if (!IsMainThread() && action == EQueueAction::DestroyQueue) {
        destroyQueue(); // carried out later on the main thread
        return 0;
    }
    if (!IsMainThread()) {
        int32_t reached = 0;
        OnMainThreadWhileAlive(this, Qt::BlockingQueuedConnection,
                               [&](TAudioQueueThread& queue) { reached = queue.executeAction(action, context); });
        return reached;
    }
    QPointer<TAudioQueueThread> self(this);
    TScopedQueueCommand command(m_handshake);
    switch (action) {
    case EQueueAction::StartMediaStreaming:
        startMediaStreaming(context);
        break;
    case EQueueAction::StartLiveStreaming:
        startLiveStreaming(context);
        break;
    case EQueueAction::Suspend:
        suspend();
        break;
    case EQueueAction::DestroyQueue:
        destroyQueue();
        break;
    }
    if (!self) {
        command.setReleased();
        return 0;
    }
    if (isLivePlaybackQueue() && status() > kQueueSuspended) {
        if (TAudioEngine* engine = AudioEngine())
            engine->setPlaying(true);
    }
    return action == EQueueAction::DestroyQueue ? 0 : status();
}

void TAudioQueueThread::takeContext(const TAudioQueueContext& context)
{
    context.applyTo(m_context);
    m_blockSize = std::min(m_context.blockSize, kLargestBlock);
}

void TAudioQueueThread::prepareStreamingState()
{
    m_keyOwnersActive = m_context.option(EQueueOption::DeviceDriven);
    if (m_keyOwnersActive) {
        m_keyOwners.clear();
        m_keyOwners.reserve(m_elements.size() + 8);
    }
}

void TAudioQueueThread::tearDownStreamingState()
{
    if (m_keyOwnersActive) {
        m_keyOwners.clear();
        m_keyOwnersActive = false;
    }
}

void TAudioQueueThread::startMediaStreaming(const TAudioQueueContext* context)
{
    qCInfo(LogAudioQueue, "%s Action: StartMediaStreaming", logName().constData());
    if (status() == kQueueMediaStreaming)
        return;
    TAudioEngine* engine = AudioEngine();
    if (engine)
        engine->setPendingStart(0);
    if (context)
        takeContext(*context);
    const int32_t savedStatusValue = m_context.passValues[1];
    m_context.passValues[1] = kQueueMediaStreaming;

    const bool hasOutput = hasActiveElementNamed(kPlaybackOutputName);
    if (hasOutput) {
        IAudioDeviceHooks& device = AudioDeviceHooks();
        if (device.hasRecordingTracks(m_context.mediatorKey))
            device.postFadeOutRequest();
        // The session is this queue's at once: a pass that runs before the
        // thread drains its events must not stamp the old one.
        if (engine)
            m_playSession.store(engine->renewPlaySession());
    }
    m_error = 0;
    m_positionOffset.store(0);
    m_block.startMuteFrames = m_context.passValues[0];
    m_block.mutedChannelMask = m_context.mutedChannelMask;
    m_block.mutedChannelWord = m_context.mutedChannelWord;
    m_block.tempo = m_context.tempo;
    m_block.timeSignatureNumerator = m_context.timeSignatureNumerator;
    m_block.timeSignatureDenominator = m_context.timeSignatureDenominator;
    m_block.frameRate = m_context.frameRate;
    m_block.readMapSystem.reset();
    prepareStreamingState();
    onStartMediaStreaming();

    bool started = false;
    if (isLivePlaybackQueue() && status() == kQueueLiveStreaming) {
        m_positionHistory.reset();
        started = true;
        for (TQueueEntry& entry : m_elements) {
            if (entry.reference->isBypassed())
                continue;
            if (Send(entry.reference, EPluginOpcode::SwitchToMediaStreaming, &m_context) != 0) {
                started = false;
                break;
            }
        }
        if (started) {
            PlaybackPositionRequest().store(-1);
            setStatus(kQueueMediaStreaming);
            updateLatencies();
            m_block.setFirstOfStream(true);
        }
    } else {
        started = prepareAudioQueueStreaming(false);
    }
    if (hasOutput)
        AudioDeviceHooks().setCreatorDriven(isCreatorDriven());
    if (started) {
        publishStatus();
        beginInputFeeding();
        m_handshake.kickEventLoop();
    }
    m_context.passValues[1] = savedStatusValue;
}

void TAudioQueueThread::beginInputFeeding()
{
    if (m_feedingInput || !m_context.option(EQueueOption::DeviceDriven) || !isCreatorDriven()
        || !m_context.option(EQueueOption::SpontaneousAudio))
        return;
    TAudioEngine* engine = AudioEngine();
    if (IEngineMasterSection* masterSection = engine ? engine->masterSection() : nullptr) {
        masterSection->beginInputFeeding();
        m_feedingInput = true;
    }
}

void TAudioQueueThread::endInputFeeding()
{
    if (!m_feedingInput)
        return;
    m_feedingInput = false;
    TAudioEngine* engine = AudioEngine();
    if (IEngineMasterSection* masterSection = engine ? engine->masterSection() : nullptr)
        masterSection->endInputFeeding();
}

void TAudioQueueThread::armFadeOutTimer()
{
    int32_t lead = 0;
    if (TPluginReference* source = m_elements.findByName(kPlaybackSourceName))
        lead = Send(source, EPluginOpcode::GetSourceLead);
    const int64_t frames = int64_t(lead) + m_processingLatency + 2 * int64_t(AudioDeviceHooks().deviceBlockSize());
    int32_t rate = m_elements.isEmpty() ? 0 : Send(m_elements.lastActive().reference, EPluginOpcode::GetSampleRate);
    if (rate <= 0)
        rate = 44100;
    const int delay = int(std::max<int64_t>(0, frames * 1000 / rate));
    const int64_t key = m_context.mediatorKey;
    QTimer::singleShot(delay, delay >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, this, [key] {
        IAudioDeviceHooks& device = AudioDeviceHooks();
        if (!device.hasRecordingTracks(key) || !device.isPlayingObjectKey(key))
            return;
        if (TAudioEngine* engine = AudioEngine())
            engine->renewPlaySession();
    });
}

void TAudioQueueThread::startLiveStreaming(const TAudioQueueContext* context)
{
    qCInfo(LogAudioQueue, "%s Action: StartLiveStreaming", logName().constData());
    if (status() == kQueueLiveStreaming || AudioDeviceHooks().streamingMode() != 2)
        return;
    if (context)
        takeContext(*context);
    const int32_t savedStatusValue = m_context.passValues[1];
    m_context.passValues[1] = kQueueLiveStreaming;
    TAudioEngine* engine = AudioEngine();
    if (status() == kQueueSuspended && engine && hasActiveElementNamed(kPlaybackOutputName))
        m_playSession.store(engine->renewPlaySession());
    m_error = 0;
    m_positionOffset.store(0);
    m_block.readMapSystem.reset();
    m_block.mutedChannelMask = m_context.mutedChannelMask;
    m_block.mutedChannelWord = m_context.mutedChannelWord;
    prepareStreamingState();
    if (status() == kQueueMediaStreaming) {
        // Hand-over: a playback start under way will fade the output itself.
        if (!engine || engine->pendingStart() == 0) {
            IAudioDeviceHooks& device = AudioDeviceHooks();
            device.postFadeOutRequest();
            if (device.hasRecordingTracks(m_context.mediatorKey))
                armFadeOutTimer();
        }
        for (int32_t i = m_elements.size() - 1; i >= 0; --i) {
            if (!m_elements[i].reference->isBypassed())
                Send(m_elements[i].reference, EPluginOpcode::SwitchToLiveStreaming, &m_context);
        }
    }
    if (prepareAudioQueueStreaming(true)) {
        setStatus(kQueueLiveStreaming);
        publishStatus();
        beginInputFeeding();
        m_handshake.kickEventLoop();
    }
    m_context.passValues[1] = savedStatusValue;
}

void TAudioQueueThread::suspend()
{
    qCInfo(LogAudioQueue, "%s Action: Suspend", logName().constData());
    if (status() == kQueueSuspended)
        return;
    m_context.mediatorKey = 0;
    const int32_t savedStatusValue = m_context.passValues[1];
    m_context.passValues[1] = kQueueSuspended;
    if (isLivePlaybackQueue()) {
        if (IMeterSink* meters = MeterSink())
            meters->dropWaitingTasks();
        if (TGlobalPlayback* playback = GlobalPlayback())
            playback->releaseStreamer();
    }
    tearDownStreamingState();
    if (status() == kQueueMediaStreaming && isLivePlaybackQueue()) {
        for (int32_t i = m_elements.size() - 1; i >= 0; --i) {
            if (!m_elements[i].reference->isBypassed())
                Send(m_elements[i].reference, EPluginOpcode::StopMediaStreaming);
        }
    }
    uint8_t failed = m_error != 0 ? 1 : 0;
    const int32_t lastPass = m_currentPass == m_totalPasses - 1 ? 1 : 0;
    for (int32_t i = 0; i < m_elements.size(); ++i) {
        TPluginReference* reference = m_elements[i].reference;
        if (reference->isBypassed())
            continue;
        if (!takesPart(i, EPassFilter::AfterPass))
            break;
        try {
            const int32_t code = Send(reference, EPluginOpcode::AfterProcessingPass, &failed, lastPass);
            if (code != 0) {
                report(code, reference);
                m_error = code;
            }
        } catch (...) {
            LogQueueFatal(1895, "after pass");
            m_error = ToCode(EAudioEngineError::PluginException);
            report(m_error, reference);
            break;
        }
    }
    setStatus(kQueueSuspended);
    if (hasActiveElementNamed(kPlaybackOutputName))
        AudioDeviceHooks().postFadeOutRequest();
    m_hold.store(0);
    publishStatus();
    endInputFeeding();
    m_context.passValues[1] = savedStatusValue;
}

void TAudioQueueThread::destroyQueue()
{
    qCInfo(LogAudioQueue, "%s Action: DestroyQueue", logName().constData());
    if (!IsMainThread()) {
        OnMainThreadWhileAlive(this, Qt::QueuedConnection,
                               [](TAudioQueueThread& queue) { queue.executeAction(EQueueAction::DestroyQueue); });
        return;
    }
    TScopedQueueCommand command(m_handshake);
    suspend();
    m_stop = true;
    m_handshake.kickEventLoop();
}

bool TAudioQueueThread::prepareAudioQueueStreaming(bool live)
{
    const QByteArray name = logName();
    qCInfo(LogAudioQueue, "%s prepareAudioQueueStreaming pass #%d out of %d", name.constData(), m_currentPass + 1,
           m_totalPasses);
    qCInfo(LogAudioQueue, "%s ----------------------------------------------", name.constData());
    const int32_t statusBefore = status();
    m_error = 0;
    int32_t failing = -1;
    const int32_t lastActive = m_elements.lastActiveIndex();
    int32_t i = 0;
    try {
        for (; i < m_elements.size(); ++i) {
            TPluginReference* reference = m_elements[i].reference;
            if (reference->isBypassed())
                continue;
            if (!takesPart(i, EPassFilter::Prepare))
                break;
            if (i == lastActive)
                updateLatencies();
            const int32_t code = Send(reference, EPluginOpcode::PrepareProcessingPass, &m_context);
            if (code != 0) {
                if (code == ToCode(EAudioEngineError::SampleRateChangeNeeded)) {
                    qCInfo(LogSampleRate,
                           "TAudioQueueThread::prepareAudioQueueStreaming / EAudioEngineError::SampleRateChangeNeeded");
                }
                report(code, reference);
                m_error = code;
                setStatus(kQueueSuspended);
                failing = i;
                break;
            }
        }
    } catch (...) {
        LogQueueFatal(1597, "preparing");
        m_error = ToCode(EAudioEngineError::PluginException);
        setStatus(kQueueSuspended);
        report(m_error, i < m_elements.size() ? m_elements[i].reference : nullptr);
        failing = i;
    }

    if (m_error == 0 && m_context.option(EQueueOption::DeviceDriven)) {
        int32_t rate = m_elements.isEmpty() ? 0 : Send(m_elements.lastActive().reference, EPluginOpcode::GetSampleRate);
        if (rate < 1)
            rate = 44100;
        const int32_t blocks = int32_t(std::ceil(2.0 * rate / std::max(m_blockSize, 1)));
        m_positionHistory.setCapacity(blocks + 10);
        m_positionHistory.reset();
    }

    if (failing >= 0) {
        for (int32_t j = 0; j < failing; ++j) {
            TPluginReference* reference = m_elements[j].reference;
            if (reference->element()->isPrepared())
                Send(reference, EPluginOpcode::AfterProcessingPass, nullptr, 1);
        }
        if (m_error == ToCode(EAudioEngineError::SampleRateChangeNeeded)) {
            qCInfo(LogSampleRate, "EAudioEngineError::SampleRateChangeNeeded from TAudioQueueThread::prepareAudioQueueStreaming");
            m_error = 0;
            const TAudioQueueContext copy = m_context;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [statusBefore, copy] {
                    if (statusBefore == kQueueLiveStreaming)
                        AudioDeviceHooks().ensureLiveStreaming(copy);
                    else
                        AudioDeviceHooks().restartPlayback(copy);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    AudioDeviceHooks().processingPassPrepared();
    if (isLivePlaybackQueue())
        PlaybackPositionRequest().store(-1);
    setStatus(live ? kQueueLiveStreaming : kQueueMediaStreaming);
    updateLatencies();
    m_block.setFirstOfStream(true);
    return true;
}

void TAudioQueueThread::cleanupPlugins()
{
    if (!IsMainThread()) {
        OnMainThreadWhileAlive(this, Qt::BlockingQueuedConnection,
                               [](TAudioQueueThread& queue) { queue.cleanupPlugins(); });
        return;
    }
    TScopedQueueCommand command(m_handshake);
    qCInfo(LogAudioQueue, "%s TAudioQueueThread::cleanupPlugins", logName().constData());
    const bool failed = m_error != 0;
    for (TQueueEntry& entry : m_elements) {
        TPluginReference* reference = entry.reference;
        try {
            if (!reference->isBypassed()) {
                Send(reference, EPluginOpcode::RemovedFromQueue);
                const int32_t kind = reference->descriptor ? reference->descriptor->kind : 0;
                const bool lastMetaPass = m_metaRecord.count > 1 && m_metaRecord.count == m_metaPassNumber + 1;
                if (kind == kPluginKindMetaPass && (lastMetaPass || failed))
                    Send(reference, EPluginOpcode::AfterEndOfLastMetaProcessPass, &m_metaRecord, failed ? 1 : 0);
            }
        } catch (...) {
            // The element is released all the same.
            qCWarning(LogAudioQueue).noquote() << logName() << "removal failed:" << DescriptorName(reference->descriptor);
        }
        reference->send(EPluginOpcode::Release);
    }
    m_elements.clear();
    if (m_spontaneousQueue) {
        TAudioEngine* engine = AudioEngine();
        if (TAudioQueueThread* playback = engine ? engine->playbackQueue() : nullptr)
            playback->postEvent(TAny(TEventUnregisterEventQueue{queueKey()}));
    }
}

void TAudioQueueThread::cancelProcessing()
{
    if (m_context.option(EQueueOption::DeviceDriven) && hasActiveElementNamed(kAudioBroadcasterName))
        AudioDeviceHooks().postFadeOutRequest();
    postEvent(TAny(EventId::CancelProcessing_tag{}));
}

// ---------------------------------------------------------------------------
// Latency and speed

void TAudioQueueThread::updateLatencies()
{
    m_outputLatency = 0;
    m_processingLatency = 0;
    m_latencyBefore = 0;
    bool afterStage6 = false;
    for (TQueueEntry& entry : m_elements) {
        if (entry.reference->isBypassed())
            continue;
        if (entry.stageKind >= kStageKindSpecial)
            afterStage6 = true;
        double factor = 1.0;
        Send(entry.reference, EPluginOpcode::GetSpeedFactor, &factor);
        if (factor > 0 && factor != 1.0) {
            m_processingLatency = int32_t(m_processingLatency / factor);
            if (!afterStage6)
                m_latencyBefore = int32_t(m_latencyBefore / factor);
        }
        m_outputLatency += Send(entry.reference, EPluginOpcode::GetOutputLatency);
        const int32_t latency = Send(entry.reference, EPluginOpcode::GetLatency);
        m_processingLatency += latency;
        if (!afterStage6)
            m_latencyBefore += latency;
    }
    const int32_t total = m_outputLatency + m_processingLatency;
    if (total == 0)
        return;
    double chainSpeed = 1.0;
    for (TQueueEntry& entry : m_elements) {
        if (entry.reference->isBypassed())
            continue;
        double factor = 1.0;
        Send(entry.reference, EPluginOpcode::GetSpeedFactor, &factor);
        if (factor > 0)
            chainSpeed *= factor;
    }
    int32_t accumulatedLatency = 0;
    double accumulatedSpeed = 1.0;
    for (TQueueEntry& entry : m_elements) {
        double factor = 1.0;
        if (!entry.reference->isBypassed())
            Send(entry.reference, EPluginOpcode::GetSpeedFactor, &factor);
        if (factor > 0 && factor != 1.0)
            accumulatedLatency = int32_t(accumulatedLatency / factor);
        const int32_t after = std::min(total, accumulatedLatency);
        accumulatedSpeed *= factor;
        TStreamTiming timing;
        timing.totalLatency = total;
        timing.latencyAfter = total - after;
        timing.speedRatio = accumulatedSpeed / chainSpeed;
        timing.accumulatedSpeed = accumulatedSpeed;
        timing.blockSize = m_blockSize;
        Send(entry.reference, EPluginOpcode::SetStreamTiming, &timing);
        accumulatedLatency = Send(entry.reference, EPluginOpcode::GetLatency) + after;
    }
}

TSpeedInformation TAudioQueueThread::speedInformation()
{
    TSpeedInformation information;
    bool differed = false;
    double speed = 1.0;
    for (TQueueEntry& entry : m_elements) {
        if (entry.reference->isBypassed())
            continue;
        double factor = 1.0;
        Send(entry.reference, EPluginOpcode::GetSpeedFactor, &factor);
        if (factor == 1.0)
            continue;
        differed = true;
        if (factor < 0)
            speed = -1.0;
        else if (speed > 0)
            speed *= factor;
    }
    if (!differed)
        information.speed = 1.0;
    else
        information.speed = speed == 1.0 ? 0.999 : speed;
    if (!m_elements.isEmpty()) {
        information.firstSampleRate = Send(m_elements.firstActive().reference, EPluginOpcode::GetSampleRate);
        information.lastSampleRate = Send(m_elements.lastActive().reference, EPluginOpcode::GetSampleRate);
    }
    return information;
}

// ---------------------------------------------------------------------------
// The queue interface

int64_t TAudioQueueThread::notify(int32_t code, void* pointer, int64_t value)
{
    switch (static_cast<EOwnerCode>(code)) {
    case EOwnerCode::PushThrough:
        return pointer ? pushThrough(*static_cast<const TPushRequest*>(pointer)) : 0;
    case EOwnerCode::ProcessingLatency:
        return m_processingLatency;
    case EOwnerCode::LatencyBefore:
        return m_latencyBefore;
    case EOwnerCode::Context:
        AnswerInto<const TAudioQueueContext*>(pointer, &m_context);
        return 1;
    case EOwnerCode::ContextOptions:
        AnswerInto<uint64_t>(pointer, m_context.options);
        return 1;
    case EOwnerCode::SetFlag13:
        m_flag13.store(value != 0);
        return 1;
    case EOwnerCode::GetFlag13:
        return m_flag13.load() ? 1 : 0;
    case EOwnerCode::ApplyMeteredWanted:
        // A flag that the next pass reads: set on any thread.
        m_applyMeteredWanted.store(true);
        return 0;
    case EOwnerCode::RestartHostedPlugin:
        return restartHostedPlugin(pointer, value != 0);
    default:
        break;
    }
    if (IsMainThread())
        return answerOnMainThread(code, pointer, value);
    int64_t answer = 0;
    OnMainThreadWhileAlive(this, Qt::BlockingQueuedConnection,
                           [&](TAudioQueueThread& queue) { answer = queue.answerOnMainThread(code, pointer, value); });
    return answer;
}

int64_t TAudioQueueThread::answerOnMainThread(int32_t code, void* pointer, int64_t value)
{
    (void)value;
    switch (static_cast<EOwnerCode>(code)) {
    case EOwnerCode::Rearrange:
        return rearrangeQueue().succeeded ? 1 : 0;
    case EOwnerCode::SpeedInformation:
        if (pointer) // asks every element: only when someone listens
            *static_cast<TSpeedInformation*>(pointer) = speedInformation();
        return 1;
    case EOwnerCode::MetaRecord:
        AnswerInto<TMetaPassRecord>(pointer, m_metaRecord);
        return 0;
    case EOwnerCode::TakeSharedRecord:
        if (pointer)
            m_sharedRecord = *static_cast<TRetainPtr<SharedRecord>*>(pointer);
        return 1;
    case EOwnerCode::GiveSharedRecord:
        AnswerInto<TRetainPtr<SharedRecord>>(pointer, m_sharedRecord);
        return 1;
    case EOwnerCode::ForcedSpeakerMap: {
        TScopedQueueCommand command(m_handshake);
        TPluginReference* source = m_elements.findByName(kPlaybackSourceName);
        auto* element = source ? dynamic_cast<ASourcePlugin*>(source->element()) : nullptr;
        if (element && pointer)
            element->ap_setOutputSpeakerMap(*static_cast<const TSpeakerMap::Ptr*>(pointer));
        return 1;
    }
    default:
        return 0;
    }
}

int64_t TAudioQueueThread::restartHostedPlugin(const void* wrapper, bool ioChanged)
{
    if (wrapper == nullptr)
        return 0;
    TScopedQueueCommand command(m_handshake);
    TVstAudioQueueElement* hosted = nullptr;
    for (TQueueEntry& entry : m_elements) {
        auto* element = dynamic_cast<TVstAudioQueueElement*>(entry.reference->element());
        if (element && static_cast<const void*>(element->vst3Effect()) == wrapper) {
            hosted = element;
            break;
        }
    }
    if (hosted == nullptr)
        return 0;
    // A layout the user enforces survives the restart; otherwise the
    // re-insertion below takes the plug-in's new output layout as the hint.
    const bool takeNewLayout = ioChanged && !FindEngineScope<kUserEnforcingChannelOutputLayout_tag>();
    if (takeNewLayout)
        hosted->setChannelHint(-1);
    const TTaskScope ioChange(EngineScopeKey<kPluginRestartingWithIoChange_tag>(), takeNewLayout);
    hosted->vst3Effect()->restartComponent();
    hosted->markReinsertNeeded();
    notify(int32_t(EOwnerCode::Rearrange), nullptr, 0);
    return 1;
}

bool TAudioQueueThread::pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock&& event)
{
    return m_spontaneousQueue && m_spontaneousQueue->emplace(std::move(event));
}

bool TAudioQueueThread::pushDeleteSpontaneousPipeline(int64_t pipelineId)
{
    return m_spontaneousQueue && m_spontaneousQueue->emplace(TEventDeleteSpontaneousPipeline{pipelineId});
}

bool TAudioQueueThread::claimKey(int64_t key, const void* owner)
{
    return m_keyOwners.claim(key, owner);
}

// ---------------------------------------------------------------------------
// Look-ups

TPluginReference* TAudioQueueThread::firstActiveElement()
{
    return m_elements.isEmpty() ? nullptr : m_elements.firstActive().reference;
}

TPluginReference* TAudioQueueThread::lastActiveElement()
{
    return m_elements.isEmpty() ? nullptr : m_elements.lastActive().reference;
}

TPluginReference* TAudioQueueThread::elementOf(const TPluginDescriptorHandle& descriptor)
{
    return m_elements.findByDescriptor(descriptor);
}

TPluginReference* TAudioQueueThread::elementOfStageKind(int32_t stageKind)
{
    for (TQueueEntry& entry : m_elements) {
        if (entry.stageKind == stageKind)
            return entry.reference;
    }
    return nullptr;
}

int32_t TAudioQueueThread::resamplerOutputRate(int32_t stageKind)
{
    for (TQueueEntry& entry : m_elements) {
        if (entry.reference->isBypassed() || !DescriptorNamed(entry.reference->descriptor, kResamplerName))
            continue;
        if (stageKind == kStageKindAny || entry.stageKind == stageKind)
            return Send(entry.reference, EPluginOpcode::GetSampleRate);
    }
    return 0;
}

bool TAudioQueueThread::hasActiveElementNamed(const char* name)
{
    const bool deviceOnly = qstrcmp(name, kAudioBroadcasterName) == 0 || qstrcmp(name, kPlaybackOutputName) == 0;
    if (deviceOnly && !m_context.option(EQueueOption::DeviceDriven))
        return false;
    for (TQueueEntry& entry : m_elements) {
        if (!entry.reference->isBypassed() && DescriptorNamed(entry.reference->descriptor, name))
            return true;
    }
    return false;
}
