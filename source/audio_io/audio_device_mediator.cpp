#include "source/audio_io/audio_device_mediator.h"

#include "audio_types/audio_texts.h"
#include "audio_types/sample_pattern.h"
#include "foundation/containers/any.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"
#include "foundation/threads/polling_thread.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device_layer_registrations.h"
#include "source/audio_io/device/device_layer_startup.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/device/tolvex_system.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "source/audio_io/streaming/patch_bay.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutexLocker>

#include <mutex>

namespace {

std::atomic<TAudioDeviceMediator*> installedMediator{nullptr};

// The rate of the chain's resampler when it has one.
int32_t ChainResamplerRate()
{
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    return queue ? queue->resamplerOutputRate(7) : 0;
}

IPlaybackDocument* DocumentOf(int64_t id)
{
    return id != 0 ? PlaybackHooks().findDocument(id) : nullptr;
}

// The leading word of the mediator's own contexts: the first byte set.
TAudioQueueContext OwnContext()
{
    return TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven));
}

} // namespace

// The blocked-device watch reaches the mediator through this link, so that
// a mediator going away never meets a poll that still runs.
struct TAudioDeviceMediator::TWatchLink
{
    std::mutex mutex;
    TAudioDeviceMediator* mediator = nullptr;
};

TAudioDeviceMediator& GlobalAudioDeviceMediator()
{
    static TAudioDeviceMediator* mediator = new TAudioDeviceMediator(); // lives until the process ends
    return *mediator;
}

TAudioDeviceMediator* TheAudioDeviceMediator()
{
    return installedMediator.load(std::memory_order_acquire);
}

TAudioDeviceMediator::TAudioDeviceMediator(QObject* parent)
    : QObject(parent)
    , m_watchLink(std::make_shared<TWatchLink>())
{
    RegisterSampleRateVerdictType();
    qRegisterMetaType<TAccepted>("TAccepted");
    // Links the device layer's start-up registrations into every program with a mediator.
    (void)DeviceLayerMessageTypeIds();
    m_watchLink->mediator = this;
    TAudioDeviceMediator* none = nullptr;
    if (installedMediator.compare_exchange_strong(none, this))
        InstallAudioDeviceHooks(this);
    if (TTolvexProcessor* processor = TolvexProcessor())
        processor->setEmergencyStopHandler([] {
            if (TAudioDeviceMediator* mediator = TheAudioDeviceMediator())
                mediator->triggerEmergencyStop();
        });
}

TAudioDeviceMediator::~TAudioDeviceMediator()
{
    {
        std::lock_guard lock(m_watchLink->mutex);
        m_watchLink->mediator = nullptr;
    }
    TAudioDeviceMediator* self = this;
    if (installedMediator.compare_exchange_strong(self, nullptr) && &AudioDeviceHooks() == this)
        InstallAudioDeviceHooks(nullptr);
}

TPlaybackQueueThread* TAudioDeviceMediator::playbackQueue() const
{
    TAudioEngine* engine = AudioEngine();
    return engine ? engine->playbackQueue() : nullptr;
}

TTolvexFacade* TAudioDeviceMediator::facade() const
{
    return TolvexFacade();
}

int32_t TAudioDeviceMediator::facadeSampleRate() const
{
    TTolvexFacade* device = facade();
    return device ? device->activeSampleRate() : 0;
}

bool TAudioDeviceMediator::startProcessing()
{
    TTolvexFacade* device = facade();
    return device != nullptr && device->startProcessCallback(false);
}

int32_t TAudioDeviceMediator::playbackSampleRateFor(int32_t rate) const
{
    if (const int32_t imposed = DeviceLayerHost().playbackSampleRateFor(rate); imposed > 0)
        return imposed;
    if (const int32_t resampled = ChainResamplerRate(); resampled > 0)
        return resampled;
    return rate > 0 ? rate : 44100;
}

int32_t TAudioDeviceMediator::establishedPlaybackSampleRate() const
{
    if (const int32_t rate = DeviceLayerHost().establishedPlaybackSampleRate(); rate > 0)
        return rate;
    if (TPlaybackQueueThread* queue = playbackQueue()) {
        if (TPluginReference* last = queue->lastActiveElement()) {
            if (const int32_t rate = last->send(EPluginOpcode::GetSampleRate); rate > 0)
                return rate;
        }
    }
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("establishedPlaybackSampleRate", __LINE__);
    return 44100;
}

// ---------------------------------------------------------------------------
// Hooking up

void TAudioDeviceMediator::initStakeholderConnections()
{
    IDeviceLayerHost& host = DeviceLayerHost();
    if (host.noDeviceLayer() || m_connected)
        return;
    m_connected = true;
    if (TPollingThread* polling = host.pollingThread()) {
        std::shared_ptr<TWatchLink> link = m_watchLink;
        polling->addPollFunction([link] {
            std::lock_guard lock(link->mutex);
            if (link->mediator)
                link->mediator->watchForAbnormalTolvexBlocking();
        });
    }
    StartDeviceLayer();
    TPlaybackQueueThread* queue = playbackQueue();
    m_queueStatus.store(queue ? queue->status() : 0);
    if (queue)
        connect(queue, &TAudioQueueThread::signalNewStatus, this,
                [this](EAudioQueueStatus status) { onPlaybackQueueNewStatus(int(status)); });
    if (TTolvexFacade* device = facade()) {
        connect(device, &TTolvexFacade::signalStateChange, this, &TAudioDeviceMediator::onStateChange);
        connect(device, &TTolvexFacade::signalAudioConnectionsConfigApplied, this,
                &TAudioDeviceMediator::onValidatedTolvexConnectionConfig);
        connect(device, &TTolvexFacade::signalSampleRateMessage, this, &TAudioDeviceMediator::onSampleRateMessage);
        // Processing may already run (the first-run set-up started it).
        const int32_t blockSize = device->processingBlockSize();
        TTolvexSystem* system = TolvexSystem();
        if (system && system->isStarted() && blockSize > 0)
            onStateChange(blockSize, device->activeSampleRate());
    }
}

// ---------------------------------------------------------------------------
// Slots

void TAudioDeviceMediator::onPlaybackQueueNewStatus(int status)
{
    m_queueStatus.store(status);
    IDeviceLayerHost& host = DeviceLayerHost();
    if (status == kQueueMediaStreaming) {
        ++m_playSessionId;
        emit signalPlaybackStarted();
        emit signalPlaybackStartOrStopped();
        TGlobalPlayback* playback = GlobalPlayback();
        IPlaybackDocument* played = playback ? playback->document() : nullptr;
        host.playbackStarted(played ? played->uniqueId() : 0);
    } else {
        host.playbackStopped();
        TGlobalPlayback* playback = GlobalPlayback();
        emit signalPlaybackStopped(m_playSessionId, playback ? playback->position() : -1);
        emit signalPlaybackStartOrStopped();
        if (m_recordingMontage != 0) {
            const bool alive = DocumentOf(m_recordingMontage) != nullptr;
            m_recordingMontage = 0;
            if (alive)
                emit signalRecordingMontage(false);
        }
    }
    emit signalPlaybackQueueNewStatus(status);
}

void TAudioDeviceMediator::onStateChange(int blockSize, int sampleRate)
{
    m_deviceState.store(blockSize != 0 ? 2 : 1);
    bool blockSizeChanged = false;
    if (blockSize != 0 && blockSize != m_lastKnownAsioBlockSize) {
        m_lastKnownAsioBlockSize = blockSize;
        qCInfo(LogAudioStreaming, "m_lastKnownAsioBlockSize %d", blockSize);
        blockSizeChanged = true;
    }
    const bool rateChanged = sampleRate != m_activeSampleRate.load();
    if (rateChanged)
        m_activeSampleRate.store(sampleRate);
    updateStreamingBlockLayout();
    if (blockSizeChanged)
        emit signalAsioBlockSize(blockSize);
    if (rateChanged)
        emit signalActiveSampleRate(sampleRate);
    if (blockSizeChanged || rateChanged)
        emit signalActiveSampleRateAndAsioBlockSize(m_activeSampleRate.load(), m_lastKnownAsioBlockSize);
}

void TAudioDeviceMediator::updateStreamingBlockLayout()
{
    const int32_t rate = m_activeSampleRate.load();
    if (rate != 0 && m_lastKnownAsioBlockSize != 0) {
        TAudioConnectionsConfig defaults;
        const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
        m_streamingBlockLayout = (config ? *config : defaults).streamingBlockLayout(rate, m_lastKnownAsioBlockSize);
    } else {
        m_streamingBlockLayout = TStreamingBlockLayout();
    }
}

void TAudioDeviceMediator::onValidatedTolvexConnectionConfig()
{
    qCInfo(LogAudioConnections) << "TAudioDeviceMediator::onValidatedTolvexConnectionConfig";
    updateStreamingBlockLayout();
    DeviceLayerHost().audioConnectionsApplied();
}

// ---------------------------------------------------------------------------
// Starting

void TAudioDeviceMediator::reportInvalidConnections()
{
    RaiseException(TErrorPolicy{true},
                   AudioText("The audio connections are not valid. Check the <b>Audio Connections</b> dialog."), 0);
}

void TAudioDeviceMediator::triggerPlayback(const TAudioQueueContext& context, EStreamingSource source,
                                           const TCompletion& completion)
{
    qCInfo(LogAudioStreaming) << "TAudioDeviceMediator::triggerPlayback";
    TAudioQueueContext copy = context;
    IPlaybackDocument* object = DocumentOf(copy.mediatorKey);
    if (m_pendingSampleRateChange)
        return;
    if (source == kStreamMedia && (copy.passValues[3] & 3) != 0 && object == nullptr)
        return;
    TTolvexFacade* device = facade();
    if (device == nullptr || !device->ensureActiveAudioDevice()) {
        reportInvalidConnections();
        return;
    }
    const bool recordsIntoMontage = object != nullptr && IsMontageRecordingDocument(copy.mediatorKey);
    if (recordsIntoMontage || object == nullptr || (isPlaying() && !isPlayingAudioObject(object)))
        SuspendPlaybackQueue();
    const int32_t target =
        object ? playbackSampleRateFor(object->audioFormat().sampleRate) : establishedPlaybackSampleRate();
    int64_t montage = 0;
    if (recordsIntoMontage) {
        montage = object->documentType() == EDocumentType::AudioMontage ? copy.mediatorKey : 0;
        copy.passValues[2] = 0; // the field before the play flags
    }
    const int32_t action =
        int32_t(source != kStreamMedia ? EQueueAction::StartLiveStreaming : EQueueAction::StartMediaStreaming);
    auto step = [this, action, copy, montage, completion](bool ok) {
        startStep(ok, action, copy, montage, completion);
    };
    const int32_t active = device->activeSampleRate();
    if (target == active) {
        step(true);
        return;
    }
    SuspendPlaybackQueue();
    auto change = TRetainPtr<TPendingSampleRateChange>(new TPendingSampleRateChange(copy, target));
    change->completion = step;
    setPendingSampleRateChange(change);
    qCInfo(LogSampleRate, "Call async_setSampleRate from triggerPlayback (active sr: %d)", active);
    async_setSampleRate(target);
}

void TAudioDeviceMediator::startStep(bool ok, int32_t action, const TAudioQueueContext& context,
                                     int64_t recordingMontage,
                                     const TCompletion& completion)
{
    if (!ok) {
        if (completion)
            completion(false);
        return;
    }
    if (!startProcessing()) {
        // The rate is settled but the device does not process: the start
        // failed, and the caller hears so.
        if (completion)
            completion(false);
        return;
    }
    if (m_lastKnownAsioBlockSize == 0) {
        qCWarning(LogAudioStreaming) << "triggerPlayback -> AsioBlockSize == 0!!!";
        return;
    }
    bool result = false;
    if (TPlaybackQueueThread* queue = playbackQueue()) {
        queue->executeAction(EQueueAction(action), &context);
        result = queueStatusMatches(action);
    }
    if (result && recordingMontage != 0) {
        m_recordingMontage = recordingMontage;
        emit signalRecordingMontage(DocumentOf(recordingMontage) != nullptr);
    }
    if (completion)
        completion(result);
}

void TAudioDeviceMediator::ensureLiveStreaming(const TCompletion& completion, EAudioSouce source,
                                               TAudioQueueContext context)
{
    qCInfo(LogAudioStreaming) << "TAudioDeviceMediator::ensureLiveStreaming";
    if (m_pendingSampleRateChange)
        return;
    TTolvexFacade* device = facade();
    if (device == nullptr || !device->ensureActiveAudioDevice()) {
        reportInvalidConnections();
        return;
    }
    int32_t documentRate = 44100;
    if (source == kLiveForDocument || source == kLiveAfterRateChange) {
        documentRate = 0;
        if (IPlaybackDocument* object = DocumentOf(context.mediatorKey))
            documentRate = object->audioFormat().sampleRate;
        if (documentRate == 0) {
            if (IPlaybackDocument* active = PlaybackHooks().activeAudioObject())
                documentRate = active->audioFormat().sampleRate;
        }
    }
    const int32_t target = playbackSampleRateFor(documentRate);
    const int32_t active = device->activeSampleRate();
    if (target != active) {
        SuspendPlaybackQueue();
        auto change = TRetainPtr<TPendingSampleRateChange>(new TPendingSampleRateChange(OwnContext(), target));
        change->completion = [this, completion, context](bool ok) {
            if (ok) {
                if (TPlaybackQueueThread* queue = playbackQueue())
                    queue->executeAction(EQueueAction::StartLiveStreaming, &context);
            }
            if (completion)
                completion(ok && queueStatusMatches(int32_t(EQueueAction::StartLiveStreaming)));
        };
        setPendingSampleRateChange(change);
        qCInfo(LogSampleRate, "Call async_setSampleRate from ensureLiveStreaming (active sr: %d)", active);
        async_setSampleRate(target);
        return;
    }
    if (startProcessing()) {
        if (TPlaybackQueueThread* queue = playbackQueue())
            queue->executeAction(EQueueAction::StartLiveStreaming, &context);
        if (completion)
            completion(queueStatusMatches(int32_t(EQueueAction::StartLiveStreaming)));
    } else if (completion) {
        completion(false);
    }
}

void TAudioDeviceMediator::async_restartPlayback()
{
    qCInfo(LogAudioStreaming) << "TAudioDeviceMediator::async_restartPlayback";
    if (m_pendingSampleRateChange)
        return;
    TPlaybackQueueThread* queue = playbackQueue();
    if (queue == nullptr)
        return;
    const TAudioQueueContext context = queue->context();
    IPlaybackDocument* object = DocumentOf(context.mediatorKey);
    if (object == nullptr)
        return;
    const int32_t target = playbackSampleRateFor(object->audioFormat().sampleRate);
    if (target == facadeSampleRate()) {
        // The chain and the device agree already; the queue restarts with its own context.
        if (startProcessing())
            queue->executeAction(EQueueAction::StartMediaStreaming, nullptr);
        return;
    }
    SuspendPlaybackQueue();
    setPendingSampleRateChange(TRetainPtr<TPendingSampleRateChange>(new TPendingSampleRateChange(context, target)));
    qCInfo(LogSampleRate) << "Call async_setSampleRate from TAudioDeviceMediator::async_restartPlayback";
    async_setSampleRate(target);
}

void TAudioDeviceMediator::setPendingSampleRateChange(TRetainPtr<TPendingSampleRateChange> change)
{
    m_pendingSampleRateChange = std::move(change);
}

// ---------------------------------------------------------------------------
// Stopping and the blocked device

void TAudioDeviceMediator::watchForAbnormalTolvexBlocking()
{
    if (m_sampleRateChangesInProgress.load() != 0)
        return;
    TOutputAudioStream& stream = GlobalOutputAudioStream();
    if (!stream.isDeviceAbnormallyBlocked())
        return;
    qCInfo(LogAudioStreaming) << "TAudioDeviceMediator::watchForAbnormalTolvexBlocking";
    TPlaybackQueueThread* queue = playbackQueue();
    if (queue == nullptr || queue->isEmergencyStopRequested())
        return;
    queue->requestEmergencyStop();
    stream.stopBlockCountWaits();
    // Delivered on the main thread; dropped when the mediator is gone by then.
    QMetaObject::invokeMethod(this, &TAudioDeviceMediator::recoverFromBlockedDevice, Qt::QueuedConnection);
}

void TAudioDeviceMediator::recoverFromBlockedDevice()
{
    SuspendPlaybackQueue();
    if (TTolvexFacade* device = facade())
        device->releaseAudioDevice();
    qWarning() << "Recovering from blocked audio connection";
}

void TAudioDeviceMediator::triggerEmergencyStop()
{
    qCInfo(LogAudioStreaming) << "TAudioDeviceMediator::triggerEmergencyStop";
    if (TPlaybackQueueThread* queue = playbackQueue())
        queue->requestEmergencyStop();
    GlobalOutputAudioStream().stopBlockCountWaits();
    SuspendPlaybackQueue();
    if (TTolvexFacade* device = facade())
        device->stopProcessCallback(false);
}

void TAudioDeviceMediator::suspendOnChannelLayoutMismatch()
{
    TGlobalPlayback* playback = GlobalPlayback();
    IPlaybackDocument* played = playback ? playback->document() : nullptr;
    IPlaybackDocument* active = PlaybackHooks().activeAudioObject();
    if (played == nullptr || active == nullptr || active == played || !isLiveStreamingAudioObject(played))
        return;
    if (played->audioFormat().channelLayout.layout != active->audioFormat().channelLayout.layout)
        SuspendPlaybackQueue();
}

// ---------------------------------------------------------------------------
// Queries

bool TAudioDeviceMediator::isPlaying() const
{
    return (m_deviceState.load() == 2 && m_queueStatus.load() == kQueueMediaStreaming)
        || TOutputAudioStream::isTrackedTaskActive();
}

bool TAudioDeviceMediator::isLiveStreaming() const
{
    return m_deviceState.load() == 2 && m_queueStatus.load() == kQueueLiveStreaming;
}

bool TAudioDeviceMediator::isStreaming() const
{
    if (m_deviceState != 2)
        return false;
    const int32_t status = m_queueStatus.load();
    if (status == kQueueMediaStreaming)
        return true;
    TPlaybackQueueThread* queue = playbackQueue();
    return status == kQueueLiveStreaming && queue != nullptr && queue->context().mediatorKey != 0;
}

bool TAudioDeviceMediator::isStreamingAudioObject(const IPlaybackDocument* object) const
{
    TPlaybackQueueThread* queue = playbackQueue();
    return isStreaming() && object != nullptr && queue != nullptr && object->uniqueId() == queue->context().mediatorKey;
}

bool TAudioDeviceMediator::isLiveStreamingDocument(int64_t documentId) const
{
    TPlaybackQueueThread* queue = playbackQueue();
    return isLiveStreaming() && queue != nullptr && documentId == queue->context().mediatorKey;
}

bool TAudioDeviceMediator::isLiveStreamingAudioObject(const IPlaybackDocument* object) const
{
    return object != nullptr && isLiveStreamingDocument(object->uniqueId());
}

bool TAudioDeviceMediator::isPlayingAudioObject(const IPlaybackDocument* object) const
{
    TPlaybackQueueThread* queue = playbackQueue();
    return isPlaying() && object != nullptr && !isLiveStreamingAudioObject(object) && queue != nullptr
        && object->uniqueId() == queue->context().mediatorKey;
}

bool TAudioDeviceMediator::queueStatusMatches(int32_t action) const
{
    const int32_t status = m_queueStatus.load();
    switch (action) {
    case int32_t(EQueueAction::StartMediaStreaming):
        return status == kQueueMediaStreaming;
    case int32_t(EQueueAction::StartLiveStreaming):
        return status == kQueueLiveStreaming;
    case int32_t(EQueueAction::Suspend):
        return status == kQueueSuspended;
    default:
        return false;
    }
}

bool TAudioDeviceMediator::isPlayingOrLiveStreaming() const
{
    const int32_t status = m_queueStatus.load();
    return (m_deviceState.load() == 2 && (status == kQueueMediaStreaming || status == kQueueLiveStreaming))
        || TOutputAudioStream::isTrackedTaskActive();
}

int32_t TAudioDeviceMediator::recordingLatencyFrames(bool withBlock) const
{
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    const int32_t latency = config && config->adjustRecordingLatency ? config->recordingLatency : 0;
    return latency + (withBlock ? m_lastKnownAsioBlockSize : 0);
}

int32_t TAudioDeviceMediator::activeSampleRateOrDefault() const
{
    if (const int32_t rate = m_activeSampleRate.load(); rate != 0)
        return rate;
    if (facade() != nullptr)
        return facadeSampleRate();
    return 44100;
}

bool TAudioDeviceMediator::IsMontageRecordingDocument(int64_t documentId)
{
    IPlaybackDocument* document = DocumentOf(documentId);
    return document != nullptr && document->documentType() == EDocumentType::AudioMontage
        && document->recordingTrackCount() > 0;
}

// ---------------------------------------------------------------------------
// The engine's device layer

bool TAudioDeviceMediator::masterSectionPlaySetting() const
{
    return AudioStreamingSettings().masterSectionPlayback;
}

void TAudioDeviceMediator::postToProcessingSide(TAny&& event)
{
    // real-time: no locks, no allocation (the copy lands in a bounded queue)
    PostEventToDeviceThread(event);
    TAny dropped(std::move(event));
}

void TAudioDeviceMediator::postFadeOutRequest()
{
    GlobalOutputAudioStream().postFadeOutRequest();
}

void TAudioDeviceMediator::prepareThreadObjectPools()
{
    GlobalOutputAudioStream().prepareQueueThreadStack();
}

void TAudioDeviceMediator::prepareStreamBufferPool()
{
    GlobalPatchBay().bufferPool().prepareCurrentThread();
}

void TAudioDeviceMediator::buildPortIndexCache()
{
    GlobalPatchBay().buildRouteCache();
}

void TAudioDeviceMediator::resetPlayPositions()
{
    // A new stream begins: what the previous one left queued would play first.
    TOutputAudioStream& stream = GlobalOutputAudioStream();
    stream.resetOutput();
    stream.resetInput();
}

void TAudioDeviceMediator::processingPassPrepared()
{
    // Called while the queue prepares a start, before its status changes.
    // A start begins afresh (and the block-count waits work again after an
    // emergency stop), except a switch from media to live input: the block
    // being filled still holds the material's last frames.
    TOutputAudioStream& stream = GlobalOutputAudioStream();
    TPlaybackQueueThread* queue = playbackQueue();
    const bool mediaToLive = queue != nullptr && queue->status() == kQueueMediaStreaming
        && queue->context().passValues[1] == kQueueLiveStreaming;
    if (mediaToLive)
        stream.blockCountSignal().restart();
    else
        stream.beginMediaStreaming(false);
    emit signalAfterSuccessfullProcessingPass();
}

void TAudioDeviceMediator::restartPlayback(const TAudioQueueContext& /*context*/)
{
    async_restartPlayback();
}

void TAudioDeviceMediator::ensureLiveStreaming(const TAudioQueueContext& context)
{
    ensureLiveStreaming(TCompletion(), kLiveAfterRateChange, context);
}

IPlaybackDocument* TAudioDeviceMediator::montageBeingRecorded() const
{
    return DocumentOf(m_recordingMontage);
}

void TAudioDeviceMediator::triggerPlayback(const TAudioQueueContext& context, int32_t streamingSource,
                                           std::function<void(bool)> onTriggered)
{
    triggerPlayback(context, EStreamingSource(streamingSource), onTriggered);
}

bool TAudioDeviceMediator::isPlayingObjectKey(int64_t key) const
{
    TPlaybackQueueThread* queue = playbackQueue();
    return isPlaying() && queue != nullptr && key == queue->context().mediatorKey;
}

void TAudioDeviceMediator::setLastPlaybackStartTime(int64_t nanoseconds)
{
    GlobalOutputAudioStream().setLastPlayRequestTime(nanoseconds);
}

TStreamingSnapshot TAudioDeviceMediator::streamingSnapshot() const
{
    TStreamingSnapshot snapshot;
    TTolvexProcessor* processor = TolvexProcessor();
    const int32_t rate = m_activeSampleRate.load();
    if (processor == nullptr || rate <= 0)
        return snapshot;
    const TProcessorStatistics statistics = processor->statistics();
    if (statistics.deviceTime < 0)
        return snapshot;
    // The block of the last container is played when the callback returns.
    const int64_t frames = statistics.deviceTime + GlobalOutputAudioStream().blockSize();
    snapshot.externalPosition = statistics.position;
    snapshot.deviceTime = frames * 1000000000 / rate;
    snapshot.third = frames;
    snapshot.playSession = statistics.session;
    snapshot.running = processor->isClientReadyToProcess() && m_deviceState.load() == 2 ? 1 : 0;
    return snapshot;
}

bool TAudioDeviceMediator::acceptPlaybackPattern(const TSamplePattern& pattern)
{
    TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    return config == nullptr || config->checkMainPlaybackBusForStream(pattern.channelLayout);
}

bool TAudioDeviceMediator::mainPlaybackBusHasMono() const
{
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    const TPlaybackBus* main = config ? config->playbackBuses.find(kMainPlaybackBusId) : nullptr;
    return main != nullptr && main->ports.hasChannel(kSpeakerMono);
}

int32_t TAudioDeviceMediator::deviceOutputLatency() const
{
    TTolvexSystem* system = TolvexSystem();
    Halvorn::Tolvex::IDevice* device = system ? system->firstLoadedDevice() : nullptr;
    if (device == nullptr)
        return 0;
    Halvorn::int32 input = 0;
    Halvorn::int32 output = 0;
    return device->getLatencies(input, output) == Halvorn::S_OK ? std::max<int32_t>(output, 0) : 0;
}

void TAudioDeviceMediator::dropPlayPositionsBefore(int64_t position)
{
    GlobalOutputAudioStream().dropLiveInputBefore(position);
}

void TAudioDeviceMediator::trimPlayPositions()
{
    GlobalOutputAudioStream().trimLiveInput();
}

void TAudioDeviceMediator::startBlockTiming()
{
    GlobalOutputAudioStream().startFileStageTimer();
}

TChannelList TAudioDeviceMediator::channelListFor(const TSpeakerMap::Ptr& speakers)
{
    // The playback output's speakers change only when the chain is rebuilt:
    // the list is made again then, not per block.
    if (m_channelList && speakers.get() == m_listSpeakers.get())
        return m_channelList;
    std::vector<uint8_t> channels;
    if (speakers && !speakers->isEmpty()) {
        for (int32_t i = 0; i < speakers->size(); ++i)
            channels.push_back(uint8_t(speakers->data()[i]));
    } else {
        channels = {kSpeakerLeft, kSpeakerRight};
    }
    m_listSpeakers = speakers;
    m_channelList = MakeChannelList(std::move(channels));
    return m_channelList;
}

bool TAudioDeviceMediator::routeBlock(int32_t outputId, uint8_t session, double* const* channels,
                                      const TSpeakerMap::Ptr& speakers, int32_t offset, int32_t frames,
                                      uint8_t positionValid, int64_t position)
{
    // real-time: no locks; the channel list is made only when the speakers change
    TOutputAudioStream& stream = GlobalOutputAudioStream();
    const int64_t bus = outputId == kMainPlaybackBusId ? stream.outputBus() : outputId;
    GlobalPatchBay().writeBus(bus, session, channels, channelListFor(speakers), offset, frames, positionValid != 0,
                              position);
    return true;
}

void TAudioDeviceMediator::accountDeliveredBlock(int64_t position, int32_t frames, const TStreamState& state)
{
    // real-time: no locks, no allocation (waits only on the block-count signal)
    const uint32_t flags = uint32_t(state[0]) | (uint32_t(state[1]) << 8) | (uint32_t(state[2]) << 16);
    GlobalOutputAudioStream().writeFromReader(GlobalPatchBay(), position, frames, flags);
}

bool TAudioDeviceMediator::readReturnStream(double* const* channels, const TSpeakerMap::Ptr& speakers, int32_t offset,
                                            int32_t frames, uint8_t positionValid, int64_t position)
{
    return GlobalPatchBay().readMonitor(channels, channelListFor(speakers), offset, frames, positionValid != 0,
                                        position);
}

// ---------------------------------------------------------------------------
// Free functions

bool IsPlaying()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->isPlaying() : TOutputAudioStream::isTrackedTaskActive();
}

bool IsPlayingOrLiveStreaming()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->isPlayingOrLiveStreaming() : TOutputAudioStream::isTrackedTaskActive();
}

bool IsStreamingAudioObject(const IPlaybackDocument* object)
{
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    return IsPlayingOrLiveStreaming() && object != nullptr && queue != nullptr
        && object->uniqueId() == queue->context().mediatorKey;
}

bool IsAudioQueueStreaming()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator && mediator->isAudioQueueStreaming();
}

int32_t QueueBlockSize()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->queueBlockSize() : 0;
}

int32_t StreamingBlockSize(bool fromDevice)
{
    return fromDevice ? QueueBlockSize() : 4096;
}

int32_t GuardFrames()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->guardFrames() : 0;
}

int32_t RecordingLatencyFrames(bool withBlock)
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->recordingLatencyFrames(withBlock) : 0;
}

int32_t ActiveSampleRateOrDefault()
{
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    return mediator ? mediator->activeSampleRateOrDefault() : 44100;
}

void SuspendOnChannelLayoutMismatch()
{
    if (TAudioDeviceMediator* mediator = TheAudioDeviceMediator())
        mediator->suspendOnChannelLayoutMismatch();
}

bool IsPlaybackQueueStreaming()
{
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    return queue != nullptr && queue->status() >= kQueueMediaStreaming;
}
