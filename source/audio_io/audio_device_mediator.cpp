#include "source/audio_io/audio_device_mediator.h"

#include "audio_types/sample_pattern.h"
#include "foundation/containers/any.h"
#include "foundation/logging/log_categories.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/streaming/output_audio_stream.h"

namespace {

constexpr int32_t kPlaybackOutput = 1;

} // namespace

TAudioDeviceMediator::TAudioDeviceMediator(QObject* parent)
    : QObject(parent)
    , m_device(m_stream)
{
    InstallAudioDeviceHooks(this);
    if (TTolvexProcessor* processor = TolvexProcessor())
        processor->setEmergencyStopHandler([this] { triggerEmergencyStop(); });
}

TAudioDeviceMediator::~TAudioDeviceMediator()
{
    m_device.stop();
    if (TTolvexProcessor* processor = TolvexProcessor())
        processor->setEmergencyStopHandler({});
    if (&AudioDeviceHooks() == this)
        InstallAudioDeviceHooks(nullptr);
}

Halvorn::tresult TAudioDeviceMediator::queryInterface(const Halvorn::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Halvorn::E_INVALIDARG;
    if (Halvorn::SameUid(iid, Halvorn::IMessageReceiver::iid) || Halvorn::SameUid(iid, Halvorn::FUnknown::iid)) {
        *obj = static_cast<Halvorn::IMessageReceiver*>(this);
        return Halvorn::S_OK;
    }
    *obj = nullptr;
    return Halvorn::E_NOINTERFACE;
}

Halvorn::tresult TAudioDeviceMediator::notify(Halvorn::IMessage* message)
{
    if (message == nullptr)
        return 1;
    const QByteArray id(message->getId());
    qCInfo(LogAudioConnections).noquote() << "MESS from Tolvex:" << id;
    m_deviceMessages.append(id);
    emit signalDeviceMessage(id);
    if (message->isId("deviceWasRemoved") || message->isId("tolvexStopped"))
        triggerEmergencyStop();
    return 1;
}

void TAudioDeviceMediator::triggerEmergencyStop()
{
    ++m_emergencyStops;
    qCWarning(LogAudioStreaming) << "emergency stop of the audio device";
    // The queue thread may wait for a device that will never take its blocks.
    GlobalOutputAudioStream().stopBlockCountWaits();
    m_device.stop();
    if (AudioEngine() != nullptr)
        SuspendPlaybackQueue();
    emit signalEmergencyStop();
}

void TAudioDeviceMediator::configureDevice(int32_t sampleRate, int32_t blockSize, int32_t bufferCount)
{
    m_device.stop();
    m_device.configure(sampleRate, blockSize, bufferCount, 2);
}

void TAudioDeviceMediator::startDevice(TNullAudioDevice::EClock clock)
{
    m_device.start(clock);
}

void TAudioDeviceMediator::stopDevice()
{
    m_device.stop();
}

TPlaybackQueueThread* TAudioDeviceMediator::playbackQueue() const
{
    TAudioEngine* engine = AudioEngine();
    return engine ? engine->playbackQueue() : nullptr;
}

void TAudioDeviceMediator::postToProcessingSide(TAny&& event)
{
    // The null device keeps no processing-side state: the event is dropped.
    TAny dropped(std::move(event));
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

void TAudioDeviceMediator::postFadeOutRequest()
{
    m_fadeOuts.fetch_add(1);
    qCInfo(LogAudioStreamingState) << "post FadeOutRequest";
}

bool TAudioDeviceMediator::isPlaying() const
{
    const TPlaybackQueueThread* queue = playbackQueue();
    return m_device.isRunning() && queue && queue->status() == kQueueMediaStreaming;
}

bool TAudioDeviceMediator::acceptPlaybackPattern(const TSamplePattern& pattern)
{
    return pattern.channelLayout.channelCount <= m_busChannels;
}

bool TAudioDeviceMediator::startMediaStreaming(const TAudioQueueContext& context)
{
    TPlaybackQueueThread* queue = playbackQueue();
    if (queue == nullptr)
        return false;
    if (!m_device.isRunning())
        m_device.start(TNullAudioDevice::EClock::RealTime);
    const bool started = queue->executeAction(EQueueAction::StartMediaStreaming, &context) == kQueueMediaStreaming;
    if (started) {
        emit signalAfterSuccessfullProcessingPass();
        emit signalPlaybackStartOrStopped(true);
    }
    return started;
}

void TAudioDeviceMediator::triggerPlayback(const TAudioQueueContext& context, int32_t streamingSource,
                                           std::function<void(bool)> onTriggered)
{
    (void)streamingSource;
    const bool started = startMediaStreaming(context);
    if (onTriggered)
        onTriggered(started);
}

void TAudioDeviceMediator::restartPlayback(const TAudioQueueContext& context)
{
    TPlaybackQueueThread* queue = playbackQueue();
    if (queue == nullptr || m_restarting)
        return;
    // The chain's end says at which rate the stream wants to play.
    TPluginReference* last = queue->lastActiveElement();
    const int32_t wanted = last ? last->send(EPluginOpcode::GetSampleRate) : 0;
    if (wanted > 0 && wanted != m_device.sampleRate()) {
        qCInfo(LogSampleRate) << "device sample rate" << m_device.sampleRate() << "->" << wanted;
        const int32_t blockSize = m_device.blockSize();
        const int32_t buffers = m_device.bufferCount();
        m_device.stop();
        m_device.configure(wanted, blockSize, buffers, 2);
        ++m_rateChanges;
    } else if (wanted == m_device.sampleRate()) {
        // The rate is right already: starting again would ask again for ever.
        return;
    }
    m_restarting = true;
    startMediaStreaming(context);
    m_restarting = false;
}

void TAudioDeviceMediator::ensureLiveStreaming(const TAudioQueueContext& context)
{
    if (TPlaybackQueueThread* queue = playbackQueue()) {
        if (!m_device.isRunning())
            m_device.start(TNullAudioDevice::EClock::RealTime);
        queue->executeAction(EQueueAction::StartLiveStreaming, &context);
    }
}

bool TAudioDeviceMediator::routeBlock(int32_t outputId, uint8_t session, double* const* channels,
                                      const TSpeakerMap::Ptr& speakers, int32_t offset, int32_t frames, uint8_t positionValid,
                                      int64_t position)
{
    if (outputId != kPlaybackOutput)
        return false;
    const int32_t channelCount = speakers && !speakers->isEmpty() ? speakers->size() : m_stream.channels();
    m_stream.write(session, channels, channelCount, offset, frames, positionValid, position, m_device.runningFlag());
    return true;
}
