#include "source/audio_engine/system_plugins/playback_source.h"

#include "audio_types/layout_registry.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/sample_ring.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace {

// Engine error 1002: a nested preparation, a play session that could not be
// set up, a rearrangement that was refused.
constexpr int32_t kPlaybackFailed = 1002;
constexpr int32_t kDocumentGone = 1003;
constexpr int32_t kReaderFailed = -1012;
constexpr int32_t kRestart = -2;

std::atomic<int32_t> lastPlaybackChannels{0};

class TAutoSetting_PlaybackInputPlugin final : public TAutoSetting
{
public:
    TAutoSetting_PlaybackInputPlugin()
        : TAutoSetting(200, "PlaybackInputPlugin", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        lastPlaybackChannels.store(reader.readInt(lastPlaybackChannels.load(), "numChannelsLastPlaybackStart"));
    }
    void write(TArchiveSerializer& writer) override
    {
        writer.writeInt(lastPlaybackChannels.load(), "numChannelsLastPlaybackStart");
    }
};

TAutoSetting_PlaybackInputPlugin playbackInputGroup;

// One lock for the current source's registration and its restart flag, so
// that a restart request never reaches a source whose destruction began.
QMutex& RegistrationMutex()
{
    static QMutex mutex;
    return mutex;
}

TPlaybackSourcePlugin* currentSource = nullptr; // guarded by RegistrationMutex

// The speakers of a layout code; a single speaker for at most two output
// channels is the mono map.
TSpeakerMap::Ptr LayoutMap(int32_t code, int32_t outputChannels)
{
    TSpeakerMap::Ptr map = GetSpeakerMap(code);
    if (map && map->size() == 1 && outputChannels <= 2)
        return MonoSpeakerMap();
    return map;
}

bool SameMap(const TSpeakerMap::Ptr& a, const TSpeakerMap::Ptr& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// Reads the playing document's block through its streamer; spectral reads
// take the settings and the block's float buffers, plain reads apply the
// start mute. real-time: the streamer's own rules
int32_t ReadThroughBlock(TAudioQueueBlock& block, int32_t channelCount, bool spectral,
                         const TSpectrumPluginSettings* settings, int64_t& reported)
{
    TGlobalPlayback* playback = GlobalPlayback();
    AAudioInputStreamer<double>* streamer = playback ? playback->streamer() : nullptr;
    double* const* channels = block.writeChannels();
    const int32_t frames = block.blockFrames;
    if (streamer == nullptr) {
        ClearChannelSamplesDouble(channelCount, channels, 0, frames);
        return frames;
    }
    TStreamerReadOptions options;
    options.passState = block.passState.data();
    options.tempo = &block.tempo;
    options.live = block.live != 0;
    options.meterSelector = &block.monitorFlags[2];
    if (spectral) {
        options.spectralSettings = settings;
        options.spectralBuffer = &block.floatBuffers;
        if (settings == nullptr)
            block.floatValues[0] = 0;
    }
    const int32_t n = streamer->read(channels, 0, frames, reported, options);
    if (n == 0) {
        playback->setEndReachedPosition(streamer->endPosition());
        if (!spectral && block.live)
            return -1;
    }
    if (!spectral && n > 0)
        ApplyStartMute(channels, channelCount, n, block.sampleRate, block.startMuteFrames);
    return n;
}

} // namespace

void ApplyStartMute(double* const* channels, int32_t channelCount, int32_t frames, int32_t sampleRate,
                    int32_t& startMuteFrames)
{
    const int32_t muted = startMuteFrames;
    if (muted <= 0 || frames <= 0)
        return;
    const int32_t fade = sampleRate / 100; // 10 ms
    const int32_t covered = std::min(frames, muted);
    if (muted - frames >= fade) {
        ClearChannelSamplesDouble(channelCount, channels, 0, covered);
        startMuteFrames = muted - covered;
        return;
    }
    const int32_t silent = std::max(0, covered - fade);
    ClearChannelSamplesDouble(channelCount, channels, 0, silent);
    const int32_t ramp = std::min(covered, fade);
    if (ramp >= 2) {
        for (int32_t c = 0; c < channelCount; ++c) {
            double* samples = channels[c] + silent;
            for (int32_t i = 0; i < ramp; ++i)
                samples[i] *= double(i) / double(ramp - 1);
        }
    }
    startMuteFrames = 0;
}

int32_t TPlaybackSourcePlugin::lastPlaybackChannels() noexcept
{
    return ::lastPlaybackChannels.load();
}

void TPlaybackSourcePlugin::setLastPlaybackChannels(int32_t channels) noexcept
{
    ::lastPlaybackChannels.store(channels);
}

bool InstallPlaybackSourceDryTap(TSampleRing* ring, uint8_t* ready)
{
    QMutexLocker lock(&RegistrationMutex());
    if (currentSource == nullptr)
        return false;
    currentSource->installDryTap(ring, ready);
    return true;
}

bool PlaybackSourceExists()
{
    QMutexLocker lock(&RegistrationMutex());
    return currentSource != nullptr;
}

void RequestPlaybackSourceRestart()
{
    QMutexLocker lock(&RegistrationMutex());
    if (currentSource)
        currentSource->requestRestart();
}

TPlaybackSourcePlugin::TPlaybackSourcePlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : ASourcePlugin(descriptor, owner)
    , m_forcedMap(EmptySpeakerMap())
{
    QMutexLocker lock(&RegistrationMutex());
    currentSource = this;
}

TPlaybackSourcePlugin::~TPlaybackSourcePlugin()
{
    QMutexLocker own(&m_mutex);
    QMutexLocker lock(&RegistrationMutex());
    if (currentSource == this)
        currentSource = nullptr;
}

void TPlaybackSourcePlugin::installDryTap(TSampleRing* ring, uint8_t* ready) noexcept
{
    m_dryTapReady.store(ready);
    m_dryTap.store(ring);
}

int32_t TPlaybackSourcePlugin::dispatch(int32_t opcode, void* pointer, int32_t value, void* second)
{
    if (opcode == int32_t(EPluginOpcode::RefreshSourceFormat))
        refreshSourceFormat();
    return APlugin::dispatch(opcode, pointer, value, second);
}

void BuildSpeakerRouting(const TSpeakerMap::Ptr& wanted, int32_t sourceLayoutCode, TInlineArray<uint8_t, 64>& routing)
{
    routing.clear();
    if (!wanted || wanted->isEmpty())
        return;
    const TSpeakerMap::Ptr layout = GetSpeakerMap(sourceLayoutCode);
    uint64_t mask = 0;
    for (ESpeaker speaker : *wanted) {
        const int32_t index = layout ? layout->indexOf(speaker) : -1;
        if (index >= 0 && index < 64)
            mask |= uint64_t(1) << index;
    }
    for (int32_t bit = 0; bit < 64; ++bit) {
        if (mask & (uint64_t(1) << bit))
            routing.append(uint8_t(bit));
    }
}

void ApplySpeakerRouting(const TInlineArray<uint8_t, 64>& routing, double* const* channels, int32_t channelCount,
                         int32_t frames)
{
    if (routing.isEmpty() || frames <= 0)
        return;
    // routing[i] >= i: copying upwards never overwrites a channel still to be read.
    const int32_t routed = routing.size();
    for (int32_t i = 0; i < routed; ++i) {
        if (routing[i] != i)
            CopyChannelSamplesDouble(1, channels + routing[i], 0, frames, channels + i, 0);
    }
    for (int32_t c = routed; c < channelCount; ++c)
        ClearChannelSamplesDouble(1, channels + c, 0, frames);
}

void TPlaybackSourcePlugin::rebuildRouting()
{
    BuildSpeakerRouting(m_forcedMap, m_sourceLayoutCode, m_routing);
}

TAudioQueueResult TPlaybackSourcePlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                          TSpeakerMap::Ptr& speakerMap)
{
    TGlobalPlayback* playback = GlobalPlayback();
    IPlaybackDocument* document = playback ? playback->document() : nullptr;
    if (document == nullptr)
        document = PlaybackHooks().activeAudioObject();
    int32_t rate = 44100;
    int32_t channels = TPlaybackSourcePlugin::lastPlaybackChannels();
    const bool streamPlays = playback && (playback->playFlags() & 3) == 0 && playback->format().sampleRate > 0;
    if (document) {
        const TSamplePattern pattern = document->audioFormat();
        rate = pattern.sampleRate;
        channels = pattern.channelLayout.channelCount;
        m_sourceLayoutCode = pattern.channelLayout.layout;
    } else if (streamPlays) {
        // A stream without document keeps the format it was started with.
        const TSamplePattern& pattern = playback->format();
        rate = pattern.sampleRate;
        channels = pattern.channelLayout.channelCount;
        m_sourceLayoutCode = pattern.channelLayout.layout;
    } else {
        m_sourceLayoutCode = DefaultLayoutForChannelCount(channels <= 0 ? 2 : channels, false);
    }
    if (channels <= 0)
        channels = 2;
    // The source's input is what it reports, so that a reconnection with an
    // unchanged document only passes the format on.
    m_inputSampleRate = rate;
    m_outputSampleRate = rate;
    m_inputChannels = channels;
    sampleRate = rate;
    if (m_forcedMap && !m_forcedMap->isEmpty()) {
        speakerMap = StereoSpeakerMap();
        m_outputChannels = m_forcedMap->size();
    } else {
        m_outputChannels = channels;
        speakerMap = LayoutMap(m_sourceLayoutCode, channels);
        if (!speakerMap || speakerMap->size() != channels)
            speakerMap = GetSpeakerMap(DefaultLayoutForChannelCount(channels, false));
    }
    channelCount = m_outputChannels;
    rebuildRouting();
    return 0;
}

void TPlaybackSourcePlugin::refreshSourceFormat()
{
    TGlobalPlayback* playback = GlobalPlayback();
    IPlaybackDocument* document = playback ? playback->document() : nullptr;
    if (document == nullptr)
        document = PlaybackHooks().activeOrLastAudioObject();
    if (document == nullptr)
        return;
    const TSamplePattern pattern = document->audioFormat();
    m_sourceLayoutCode = pattern.channelLayout.layout;
    m_inputChannels = pattern.channelLayout.channelCount;
    m_inputSampleRate = pattern.sampleRate;
    m_outputSampleRate = pattern.sampleRate;
    if (m_forcedMap && !m_forcedMap->isEmpty()) {
        m_outputChannels = 2;
        setSpeakerMap(StereoSpeakerMap());
    } else {
        m_outputChannels = m_inputChannels;
        setSpeakerMap(LayoutMap(m_sourceLayoutCode, m_outputChannels));
    }
    rebuildRouting();
}

TAudioQueueResult TPlaybackSourcePlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    if (m_prepareDepth++ >= 1) {
        --m_prepareDepth;
        return kPlaybackFailed;
    }
    QMutexLocker lock(&m_mutex);
    struct TDepth
    {
        int32_t& depth;
        ~TDepth() { --depth; }
    } depth{m_prepareDepth};
    // The element writes back into the queue's own context (owner code 7).
    auto& queueContext = const_cast<TAudioQueueContext&>(context);

    wantsSpectralInput = context.sourceKind == 1 || context.sourceKind == 2 ? 1 : 0;
    m_restart.store(0);
    TGlobalPlayback* playback = GlobalPlayback();
    if (playback)
        playback->clearEndReachedPosition();

    int32_t playKind = context.passValues[3];
    TRetainPtr<IPlaybackDocument> document;
    if ((playKind & 3) != 0 || playKind == 0) {
        IPlaybackDocument* found = PlaybackHooks().findDocument(context.mediatorKey);
        const EDocumentType type = found ? found->documentType() : EDocumentType::Other;
        if (type == EDocumentType::Wave || type == EDocumentType::AudioMontage) {
            document = TRetainPtr<IPlaybackDocument>(found);
            playKind = int32_t(type);
            queueContext.passValues[3] = playKind;
        }
    }
    if ((playKind & 3) != 0 && !document)
        return kDocumentGone;
    if (context.option(EQueueOption::SpontaneousAudio))
        AudioDeviceHooks().resetPlayPositions();

    TSpeedInformation speed;
    notifyOwner(int32_t(EOwnerCode::SpeedInformation), &speed);
    TSamplePattern pattern = kFloatSamplePattern;
    if (playback == nullptr
        || !playback->preparePlaybackSource(document, context.readMap.get(), playKind,
                                            context.option(EQueueOption::SpontaneousAudio), owner(), speed.speed,
                                            m_rearranging != 0, pattern)) {
        return kPlaybackFailed;
    }

    m_playedFrames = 0;
    TSpeakerMap::Ptr sessionMap = GetSpeakerMap(pattern.channelLayout.layout);
    const bool mono = sessionMap && *sessionMap == *MonoSpeakerMap();
    queueContext.tailFlags[1] = mono ? 1 : 0;
    if ((!sessionMap || sessionMap->isEmpty()) && document)
        sessionMap = document->speakerMap();
    if (context.sharedRecord && context.sharedRecord.get() != SharedRecord::sharedNull()
        && context.sharedRecord->length > 0) {
        // The record is a speaker map forced for this document.
        m_forcedMap = TSpeakerMap::Ptr(static_cast<TSpeakerMap*>(context.sharedRecord.get()));
        queueContext.sharedRecord = TRetainPtr<SharedRecord>(SharedRecord::sharedNull());
    }
    const bool forced = m_forcedMap && !m_forcedMap->isEmpty();
    if (forced)
        sessionMap = StereoSpeakerMap();

    const int32_t newRate = pattern.sampleRate;
    const int32_t newChannels = pattern.channelLayout.channelCount;
    const int32_t newCode = pattern.channelLayout.layout;
    const bool changed = newRate != m_outputSampleRate || newRate != m_preparedRate || newChannels != m_inputChannels
        || newChannels != m_preparedChannels || newCode != m_sourceLayoutCode || !SameMap(sessionMap, speakerMap());
    int32_t result = 0;
    if (changed) {
        const int32_t oldInputRate = m_inputSampleRate;
        const int32_t oldOutputRate = m_outputSampleRate;
        const int32_t oldInputs = m_inputChannels;
        const int32_t oldOutputs = m_outputChannels;
        m_sourceLayoutCode = newCode;
        rebuildRouting();
        m_inputSampleRate = newRate;
        m_outputSampleRate = newRate;
        m_inputChannels = newChannels;
        m_outputChannels = forced ? 2 : newChannels;
        setSpeakerMap(sessionMap);
        if (notifyOwner(int32_t(EOwnerCode::Rearrange)) == 0) {
            m_inputSampleRate = oldInputRate;
            m_outputSampleRate = oldOutputRate;
            m_inputChannels = oldInputs;
            m_outputChannels = oldOutputs;
            result = kPlaybackFailed;
        }
    } else {
        rebuildRouting();
    }
    m_trailingSilence = -1;
    m_preparedChannels = newChannels;
    m_preparedRate = newRate;
    TPlaybackSourcePlugin::setLastPlaybackChannels(m_inputChannels);
    return result;
}

int32_t TPlaybackSourcePlugin::readBlock(TAudioQueueBlock& block)
{
    TGlobalPlayback* playback = GlobalPlayback();
    const int32_t channels = std::max(m_inputChannels, m_outputChannels);
    double* const* target = block.writeChannels();
    int64_t reported = -2;
    int32_t produced = -1;
    AAudioInputStreamer<double>* streamer = playback ? playback->streamer() : nullptr;
    if (block.readMapSystem && streamer && (block.passValue == kPlayAudioFile || block.passValue == kPlayMontage)) {
        // A new play range of the running playback, taken between two reads.
        streamer->replaceReadMapSystem(*block.readMapSystem);
        block.readMapSystem.reset();
    }
    switch (block.passValue) {
    case kPlayAudioFile:
        if (block.live) {
            ClearChannelSamplesDouble(channels, target, 0, block.blockFrames);
            produced = block.blockFrames;
        } else {
            if (streamer)
                streamer->setEndReached(false);
            const TSpectrumPluginSettings* settings =
                wantsSpectralInput ? ownerContext().spectrumSettings.get() : nullptr;
            if (settings) {
                block.floatValues[1] = 0;
                block.floatValues[2] = settings->blockLength;
                block.floatValues[3] = settings->binCount;
            }
            produced = ReadThroughBlock(block, m_inputChannels, true, settings, reported);
            if (streamer && streamer->endReached())
                block.monitorFlags[0] = 1;
        }
        break;
    case kPlayMontage:
        if (streamer)
            streamer->setEndReached(false);
        produced = ReadThroughBlock(block, m_inputChannels, false, nullptr, reported);
        if (streamer && streamer->endReached())
            block.monitorFlags[0] = 1;
        break;
    case kPlayCdStream:
        block.monitorFlags[2] = 1;
        produced = playback ? playback->readCdStream(target, m_inputChannels, block.blockFrames) : -1;
        break;
    case kPlayRawFile:
        produced = playback ? playback->readFileStream(target, m_inputChannels, block.capacityFrames) : -1;
        break;
    default:
        break;
    }

    ApplySpeakerRouting(m_routing, target, m_inputChannels, produced);
    block.endPosition = reported;
    if (block.firstOfStream()) {
        block.position = reported;
        block.setFirstOfStream(false);
    }
    if (IAudioQueue* queue = owner())
        queue->pushPosition(TPositionPair{m_playedFrames, reported});
    return produced;
}

TAudioQueueResult TPlaybackSourcePlugin::ap_process(TAudioQueueBlock& block)
{
    if (m_restart.exchange(0) != 0) {
        (void)block.setFrames(0);
        return kRestart;
    }
    if (m_trailingSilence == -1) {
        m_trailingSilence = int32_t(notifyOwner(int32_t(EOwnerCode::ProcessingLatency)));
        if (TSampleRing* tap = m_dryTap.load()) {
            tap->resize(m_inputChannels, m_trailingSilence + maxBlockSize());
            tap->clear();
            if (uint8_t* ready = m_dryTapReady.load())
                *ready = 1;
        }
    }

    int32_t produced = readBlock(block);
    if (produced == 0 && m_trailingSilence > 0) {
        // The material has ended: silence flushes the chain's latency.
        const int32_t silence = std::min(block.blockFrames, m_trailingSilence);
        ClearChannelSamplesDouble(std::max(m_inputChannels, m_outputChannels), block.writeChannels(), 0, silence);
        m_trailingSilence -= silence;
        produced = silence;
    } else if (produced > 0) {
        m_playedFrames += produced;
        if (TSampleRing* tap = m_dryTap.load())
            tap->write(block.writeChannels(), 0, produced, true);
    }

    if (produced < 0) {
        (void)block.setFrames(0);
        return produced == -3 ? -3 : kReaderFailed;
    }
    (void)block.setFrames(produced);
    return produced == 0 ? kEndOfStream : produced;
}

TAudioQueueResult TPlaybackSourcePlugin::ap_afterProcessingPass(bool, bool)
{
    if (m_rearranging == 0) {
        if (TGlobalPlayback* playback = GlobalPlayback())
            playback->afterProcessingPass(this, true, false);
    }
    return 0;
}

TAudioQueueResult TPlaybackSourcePlugin::ap_switchToLiveStreaming()
{
    if (TGlobalPlayback* playback = GlobalPlayback())
        playback->onStopMediaStreaming(this);
    return 0;
}

TAudioQueueResult TPlaybackSourcePlugin::ap_stopMediaStreaming()
{
    if (TGlobalPlayback* playback = GlobalPlayback())
        playback->onStopMediaStreaming(this);
    return 0;
}

TAudioQueueResult TPlaybackSourcePlugin::ap_switchToMediaStreaming()
{
    APlugin::ap_switchToMediaStreaming();
    return ap_prepareProcessingPass(ownerContext());
}

int32_t TPlaybackSourcePlugin::ap_getSourceLead()
{
    TGlobalPlayback* playback = GlobalPlayback();
    AAudioInputStreamer<double>* streamer = playback ? playback->streamer() : nullptr;
    return streamer ? streamer->sourceLead() : 0;
}

bool TPlaybackSourcePlugin::ap_getSourceState()
{
    TGlobalPlayback* playback = GlobalPlayback();
    AAudioInputStreamer<double>* streamer = playback ? playback->streamer() : nullptr;
    return streamer ? streamer->sourceState() : false;
}

void TPlaybackSourcePlugin::ap_setOutputSpeakerMap(const TSpeakerMap::Ptr& speakerMap)
{
    const TSpeakerMap::Ptr map = speakerMap ? speakerMap : EmptySpeakerMap();
    if (SameMap(map, m_forcedMap))
        return;
    m_forcedMap = map;
    rebuildRouting();
    if (owner() == nullptr)
        return;
    // The queue's own context (owner code 7): the output treats the stream
    // as going on, and the running streamer stays.
    auto& context = const_cast<TAudioQueueContext&>(ownerContext());
    struct TMarks
    {
        TAudioQueueContext& context;
        uint8_t& rearranging;
        ~TMarks()
        {
            context.tailFlags[0] = 0;
            rearranging = 0;
        }
    } marks{context, m_rearranging};
    context.tailFlags[0] = 1;
    m_rearranging = 1;
    notifyOwner(int32_t(EOwnerCode::Rearrange));
}

void TPlaybackSourcePlugin::ap_clearOutputSpeakerMap()
{
    m_forcedMap = EmptySpeakerMap();
    rebuildRouting();
}
