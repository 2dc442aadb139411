#include "source/audio_engine/ae_abstract_plugin.h"

#include "dsp/vector/vector_copy.h"
#include "foundation/containers/object_id.h"
#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/editor_sink.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "source/audio_engine/opcode_pack.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int32_t kTimingCapacity = 100;
// The format word of every element's output: 64-bit float samples.
constexpr int32_t kElementOutputFormat = 0x80111;

int32_t Code(EPluginOpcode opcode)
{
    return static_cast<int32_t>(opcode);
}

const TAudioQueueContext& DefaultContext()
{
    static const TAudioQueueContext context;
    return context;
}

// Half away from zero.
int64_t RoundedPosition(double position)
{
    return int64_t(position < 0.0 ? position - 0.5 : position + 0.5);
}

void LogCaughtInPlugin(const char* file, int line)
{
    qCInfo(LogVst).noquote() << QStringLiteral("%1 (%2)").arg(QLatin1StringView(file)).arg(line);
}

} // namespace

// ---------------------------------------------------------------------------
// TPluginReference

TPluginReference::TPluginReference(APlugin* element, const TPluginDescriptorHandle& descriptor, uint64_t elementId)
    : descriptor(descriptor)
    , elementId(elementId)
    , selfPointer(this, [](TPluginReference*) {})
    , m_element(element)
{
}

TPluginReference::~TPluginReference() = default;

int32_t TPluginReference::send(int32_t opcode, void* pointer, int32_t value, void* second)
{
    APlugin* element = m_element;
    if (opcode == Code(EPluginOpcode::Release)) {
        element->dispatch(opcode, pointer, value, second);
        delete element; // this reference goes with it
        return 1;
    }
    return element->dispatch(opcode, pointer, value, second);
}

void TPluginReference::readState(TOpcodePackHeader* pack, int32_t index)
{
    if (pack && pack->pack)
        pack->pack->setSelectionMode(index);
    m_element->ap_setParameter(pack);
    if (pack && pack->pack)
        pack->pack->setSelectionMode(kSelectChanged);
}

void TPluginReference::writeState(TOpcodePackHeader* pack)
{
    if (pack && pack->pack)
        pack->pack->setSelectionMode(kSelectAccepted);
    m_element->ap_getParameter(pack);
    if (pack && pack->pack)
        pack->pack->setSelectionMode(kSelectChanged);
}

double SoftMuteGain(int32_t i, int32_t n, bool fadingOut) noexcept
{
    const double x = double(fadingOut ? n - 1 - i : i) / double(n - 1);
    return x; // the linear curve
}

void TPluginReference::applySoftMute(TAudioQueueBlock& block, int32_t frames)
{
    APlugin& e = *m_element;
    const bool mute = e.m_mute.load(std::memory_order_relaxed);
    if (frames < 2)
        return; // too short to fade; the state waits for the next block
    double* const* channels = block.writeChannels();
    const int32_t channelCount = e.m_outputChannels;
    if (channels == nullptr)
        return;
    if (mute && e.m_fadedOut) {
        for (int32_t c = 0; c < channelCount; ++c)
            VectorZero(channels[c], frames);
        return;
    }
    const bool fadingOut = mute;
    for (int32_t c = 0; c < channelCount; ++c) {
        double* samples = channels[c];
        for (int32_t i = 0; i < frames; ++i)
            samples[i] *= SoftMuteGain(i, frames, fadingOut);
    }
    e.m_fadedOut = fadingOut;
}

void TPluginReference::sendToMeterThread(double* const* channels, int32_t channelCount, int32_t frames,
                                         int64_t position)
{
    IMeterSink* sink = MeterSink();
    TAudioBufferPool* pool = RealTimeBufferPool();
    if (sink == nullptr || pool == nullptr || channels == nullptr || frames <= 0)
        return;
    APlugin* target = m_element->m_meterTarget ? m_element->m_meterTarget : m_element;
    const int32_t recorded = std::min(channelCount, TLevelRecord::kChannels);
    const int32_t pieceFrames = std::max(pool->framesPerBlock(), 1);
    for (int32_t sent = 0; sent < frames; sent += pieceFrames) {
        const int32_t piece = std::min(pieceFrames, frames - sent);
        TMeterLevelTask task;
        task.buffer = pool->takeBuffer(recorded);
        if (!task.buffer)
            return;
        for (int32_t c = 0; c < recorded; ++c)
            VectorCopy(channels[c] + sent, task.buffer->buffer.channel(c), piece);
        task.history = target->m_levelHistory;
        task.frames = piece;
        task.channels = recorded;
        task.stamp.position = position + sent;
        sink->postLevelTask(std::move(task));
    }
}

void TPluginReference::feedMonitors(double* const* channels, int32_t channelCount, int32_t frames, uint8_t selector,
                                    bool toMeterThread, bool toMeters)
{
    APlugin& e = *m_element;
    const bool tap = e.m_meterTap.load(std::memory_order_relaxed);
    const bool metering = toMeters && e.ap_isMetered();
    if (!tap && !metering)
        return;
    int64_t position = e.m_framesDelivered;
    if (e.m_speed != 1.0)
        position = RoundedPosition(double(position) * e.m_speed);
    TLevelTimeStamp stamp;
    stamp.position = position;
    if (toMeterThread && tap)
        sendToMeterThread(channels, channelCount, frames, position);
    if (metering && selector != 0) {
        if (IMeterSink* sink = MeterSink())
            sink->meterPlaybackBlock(channels, frames, e.m_outputPattern, stamp);
    }
}

int32_t TPluginReference::process(TAudioQueueBlock& block)
{
    APlugin& e = *m_element;
    int32_t answer = kEndOfStream;
    try {
        const bool monitored = block.isAudible() && !block.skipMonitors();
        const bool metered = e.m_metered.load(std::memory_order_relaxed);
        const bool meterInput = e.m_meterInput.load(std::memory_order_relaxed);
        if (monitored && metered && meterInput)
            feedMonitors(block.inputChannels, e.m_inputChannels, block.blockFrames, block.meterSelector(), false, true);

        e.m_framesReceived += block.blockFrames;
        answer = e.ap_process(block).code;

        if (answer > 0 && (e.m_mute.load(std::memory_order_relaxed) || e.m_fadedOut))
            applySoftMute(block, answer);
        if (answer > 0)
            e.m_framesDelivered += answer;

        if (monitored) {
            const bool tap = e.m_meterTap.load(std::memory_order_relaxed);
            const bool toMeters = metered && !meterInput;
            if ((tap || toMeters) && answer > 0 && !(tap && block.monitoredOutputSent())) {
                feedMonitors(block.writeChannels(), e.m_outputChannels, answer, block.meterSelector(), tap, toMeters);
                if (tap)
                    block.monitorFlags[1] = 1; // only the first tapping element sends a block
            }
        }

        TTimeValueMonitoredChannel* timing = e.m_timingChannel.get();
        if (timing && timing->isEnabled()) {
            const int64_t now = ElapsedNanoseconds();
            timing->add(TLogEntry<std::chrono::nanoseconds>(now, std::chrono::nanoseconds(block.timing.read(now))));
        }
    } catch (...) {
        LogCaughtInPlugin("ae_abstract_plugin", 105);
        answer = -ToCode(EAudioEngineError::PluginException);
    }
    return answer;
}

int32_t TPluginReference::processFinal(TAudioQueueBlock& block)
{
    APlugin& e = *m_element;
    int32_t answer = kEndOfStream;
    const bool monitored = block.isAudible() && !block.skipMonitors();
    const bool metered = e.m_metered.load(std::memory_order_relaxed);
    const bool meterInput = e.m_meterInput.load(std::memory_order_relaxed);
    if (monitored && metered && meterInput)
        feedMonitors(block.inputChannels, e.m_inputChannels, block.blockFrames, block.meterSelector(), false, true);

    if (isBypassed()) {
        answer = block.blockFrames;
        double* const* out = block.writeChannels();
        if (out && block.inputChannels) {
            for (int32_t c = std::max(e.m_inputChannels, 1); c < e.m_outputChannels; ++c)
                VectorCopy(block.inputChannels[0], out[c], block.blockFrames);
        }
    } else {
        answer = e.ap_processFinal(block).code;
        if (answer < 0)
            return answer;
    }

    if (monitored) {
        const bool tap = e.m_meterTap.load(std::memory_order_relaxed);
        const bool toMeters = metered && !meterInput;
        if ((tap || toMeters) && answer > 0 && !(tap && block.monitoredOutputSent())) {
            feedMonitors(block.writeChannels(), e.m_outputChannels, answer, block.meterSelector(), tap, toMeters);
            if (tap)
                block.monitorFlags[1] = 1;
        }
    }
    return answer;
}

// ---------------------------------------------------------------------------
// APlugin

APlugin::APlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, int32_t optionD, int32_t channelHint,
                 uint64_t elementId)
    : m_reference(this, descriptor, elementId)
    , m_owner(owner)
    , m_levelHistory(new TLevelHistory)
    , m_optionD(optionD)
    , m_speakerMap(StereoSpeakerMap())
    , m_outputPattern(kElementOutputFormat, TChannelLayout(m_speakerMap), 44100)
    , m_channelHint(channelHint)
    , m_selfPointer(this, [](APlugin*) {})
{
    m_timingChannel = TRetainPtr<TTimeValueMonitoredChannel>(
        new TTimeValueMonitoredChannel(LogAudioStreamingTiming(), DescriptorName(descriptor).toUtf8(), kTimingCapacity));
    RegisterLogChannel(CurrentAsyncLogger(), TRetainPtr<ALogChannel>(m_timingChannel));
}

APlugin::APlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, EElementRole role)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
{
    m_role = role;
}

APlugin::~APlugin()
{
    // The reference owns the pack; it goes with the element.
    if (m_reference.ownsPack && m_opcodePack)
        DestroyOpcodePack(&m_opcodePack->header);
}

ASourcePlugin::ASourcePlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : APlugin(descriptor, owner, EElementRole::Source)
{
}

void ASourcePlugin::ap_setOutputSpeakerMap(const TSpeakerMap::Ptr&)
{
}

void ASourcePlugin::ap_clearOutputSpeakerMap()
{
}

ASinkPlugin::ASinkPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : APlugin(descriptor, owner, EElementRole::Sink)
{
}

void APlugin::setOpcodePack(AOpcodePack* pack, bool owned)
{
    m_opcodePack = pack;
    m_reference.ownsPack = owned;
}

int64_t APlugin::notifyOwner(int32_t code, void* pointer, int64_t value)
{
    return m_owner ? m_owner->notify(code, pointer, value) : 0;
}

uint64_t APlugin::ownerOptions()
{
    uint64_t options = 0;
    notifyOwner(static_cast<int32_t>(EOwnerCode::ContextOptions), &options);
    return options;
}

bool APlugin::isLivePlaybackQueue()
{
    return IsRealTimeDeviceQueue(ownerOptions());
}

const TAudioQueueContext& APlugin::ownerContext()
{
    const TAudioQueueContext* context = nullptr;
    notifyOwner(static_cast<int32_t>(EOwnerCode::Context), &context);
    return context ? *context : DefaultContext();
}

void APlugin::setSpeakerMap(const TSpeakerMap::Ptr& speakerMap)
{
    m_speakerMap = speakerMap ? speakerMap : EmptySpeakerMap();
    rebuildOutputPattern();
}

void APlugin::logStep(const char* step)
{
    if (!LogAudioQueue().isInfoEnabled())
        return;
    const QByteArray ownerName = m_owner ? m_owner->queueName() : QByteArray();
    qCInfo(LogAudioQueue, "\t%s %s %s", ownerName.constData(), step, DescriptorName(descriptor()).toUtf8().constData());
}

void APlugin::clearCounters() noexcept
{
    m_framesReceived = 0;
    m_framesDelivered = 0;
}

void APlugin::resetFrameCounters()
{
    QMutexLocker lock(&m_passLock);
    clearCounters();
}

void APlugin::rebuildOutputPattern()
{
    m_outputPattern = TSamplePattern(kElementOutputFormat, TChannelLayout(m_speakerMap), m_outputSampleRate);
}

int32_t APlugin::dispatch(int32_t opcode, void* pointer, int32_t value, void* second)
{
    IPluginEditorSink& editors = PluginEditorSink();
    switch (static_cast<EPluginOpcode>(opcode)) {
    case EPluginOpcode::Release:
        if (!m_reference.keepEditor) {
            m_reference.releaseNotified = true;
            editors.closeAndDelete(elementId());
        }
        return 1;
    case EPluginOpcode::InsertInQueue:
        logStep("InsertInQueue");
        return insert(*static_cast<TInsertionRequest*>(pointer));
    case EPluginOpcode::RemovedFromQueue:
        logStep("RemovedFromQueue");
        return remove();
    case EPluginOpcode::ReconnectInQueue:
        logStep("ReconnectInQueue");
        return reconnect(*static_cast<TInsertionRequest*>(pointer));
    case EPluginOpcode::SetBypass:
        return setBypass(value != 0);
    case EPluginOpcode::PrepareProcessingPass:
        logStep("PrepareProcessingPass");
        return prepare(pointer ? *static_cast<const TAudioQueueContext*>(pointer) : ownerContext());
    case EPluginOpcode::SwitchToLiveStreaming:
        ap_switchToLiveStreaming();
        return 0;
    case EPluginOpcode::SwitchToMediaStreaming:
        m_lastResult = ap_switchToMediaStreaming().code;
        return m_lastResult;
    case EPluginOpcode::StopMediaStreaming:
        ap_stopMediaStreaming();
        return 0;
    case EPluginOpcode::FinalizeSourcePass:
        logStep("FinalizeSourcePass");
        if (isBypassed())
            return 0;
        m_lastResult = ap_finalizeSourcePass().code;
        return m_lastResult;
    case EPluginOpcode::FinalizeProcessingPass:
        logStep("FinalizeProcessingPass");
        if (isBypassed())
            return 0;
        m_lastResult = ap_finalizeProcessingPass(nullptr).code;
        return m_lastResult;
    case EPluginOpcode::AfterProcessingPass:
        logStep("AfterProcessingPass");
        return afterPass(value != 0, pointer != nullptr && *static_cast<const uint8_t*>(pointer) != 0);
    case EPluginOpcode::GetPassCount:
        return ap_getPassCount(value);
    case EPluginOpcode::AfterEndOfLastMetaProcessPass:
        logStep("AfterEndOfLastMetaProcessPass");
        ap_afterEndOfLastMetaProcessPass(pointer ? *static_cast<const TMetaPassRecord*>(pointer) : TMetaPassRecord());
        return 1;
    case EPluginOpcode::CanSkipRemainingPasses:
        return ap_canSkipRemainingPasses() ? 1 : 0;
    case EPluginOpcode::AboutToStartMetaProcessPass:
        logStep("AboutToStartMetaProcessPass");
        ap_aboutToStartMetaProcessPass(pointer ? *static_cast<const TMetaPassRecord*>(pointer) : TMetaPassRecord());
        return 1;
    case EPluginOpcode::GetOutputLatency:
        return isBypassed() ? 0 : ap_getOutputLatency();
    case EPluginOpcode::GetSourceLead:
        return isBypassed() ? 0 : ap_getSourceLead();
    case EPluginOpcode::GetLatency:
        return isBypassed() ? 0 : ap_getLatency();
    case EPluginOpcode::SetStreamTiming:
        if (pointer)
            setStreamTiming(*static_cast<const TStreamTiming*>(pointer));
        return 1;
    case EPluginOpcode::RefreshSourceFormat:
        return 0;
    case EPluginOpcode::GetInputChannels:
        return m_inputChannels;
    case EPluginOpcode::GetOutputChannels:
        return m_outputChannels;
    case EPluginOpcode::GetSpeakerMap:
        if (pointer)
            *static_cast<TSpeakerMap::Ptr*>(pointer) = m_speakerMap;
        return 0;
    case EPluginOpcode::GetSampleRate:
        return m_outputSampleRate;
    case EPluginOpcode::GetSpeedFactor:
        if (isBypassed() || pointer == nullptr)
            return 0;
        *static_cast<double*>(pointer) = ap_getSpeedFactor();
        return 1;
    case EPluginOpcode::GetSourceState:
        return ap_getSourceState() ? 1 : 0;
    case EPluginOpcode::GetParameter: {
        auto* pack = static_cast<TOpcodePackHeader*>(pointer);
        if (pack && pack->pack)
            pack->pack->setSelectionMode(value);
        ap_getParameter(pack);
        if (pack && pack->pack)
            pack->pack->setSelectionMode(kSelectChanged);
        return 1;
    }
    case EPluginOpcode::SetParameter:
        m_reference.readState(static_cast<TOpcodePackHeader*>(pointer), value);
        return 1;
    case EPluginOpcode::TakeLevels: {
        TLevelTimeStamp until;
        if (second) {
            const auto* words = static_cast<const int64_t*>(second);
            until.position = words[0];
            until.second = words[1];
        }
        return takeLevels(static_cast<double*>(pointer), value, until);
    }
    case EPluginOpcode::EnableMetering: {
        QMutexLocker lock(&m_optionLock);
        m_metered.store(true, std::memory_order_relaxed);
        return 0;
    }
    case EPluginOpcode::DisableMetering: {
        QMutexLocker lock(&m_optionLock);
        m_metered.store(false, std::memory_order_relaxed);
        return 0;
    }
    case EPluginOpcode::SetOptions:
        return pointer ? setOptions(*static_cast<const TElementOptions*>(pointer)) : 0;
    case EPluginOpcode::GetOptions: {
        if (pointer == nullptr)
            return 0;
        QMutexLocker lock(&m_optionLock);
        auto* options = static_cast<TElementOptions*>(pointer);
        options->optionA = m_optionA.load() ? 1 : 0;
        options->mute = m_mute.load() ? 1 : 0;
        options->optionC = m_optionC.load();
        options->optionD = m_optionD.load();
        return 1;
    }
    case EPluginOpcode::GetLastResult:
        return m_lastResult;
    case EPluginOpcode::GetParameterThroughEditor: {
        auto* pack = static_cast<TOpcodePackHeader*>(pointer);
        if (pack == nullptr)
            return 0;
        if (!editors.readParameterThroughEditor(elementId(), pack, value))
            dispatch(Code(EPluginOpcode::GetParameter), pack, value, nullptr);
        return 0;
    }
    }
    return 0;
}

int32_t APlugin::insert(TInsertionRequest& request)
{
    QMutexLocker lock(&m_passLock);
    m_maxBlockSize = request.maxBlockSize;
    try {
        if (m_inserted)
            dispatch(Code(EPluginOpcode::RemovedFromQueue), nullptr, 0, nullptr);
        m_levelHistory->clear();
        m_reinsertNeeded = false;
        m_inputSampleRate = request.sampleRate;
        m_speakerMap = request.speakerMap ? request.speakerMap : EmptySpeakerMap();
        rebuildOutputPattern();

        int32_t sampleRate = request.sampleRate;
        int32_t channelCount = request.channelCount;
        TSpeakerMap::Ptr speakerMap = m_speakerMap;
        try {
            m_lastResult = ap_insertInQueue(sampleRate, channelCount, speakerMap).code;
        } catch (...) {
            LogCaughtInPlugin("ae_abstract_plugin", 619);
            m_lastResult = ToCode(EAudioEngineError::PluginException);
            return m_lastResult;
        }
        if (m_lastResult != 0 && m_lastResult != ToCode(EAudioEngineError::UnsupportedInputLayout))
            return m_lastResult;

        m_speakerMap = speakerMap ? speakerMap : EmptySpeakerMap();
        rebuildOutputPattern();
        request.sampleRate = sampleRate;
        request.channelCount = channelCount;
        request.speakerMap = m_speakerMap;
        m_reference.packState = m_opcodePack ? &m_opcodePack->header : nullptr;
        m_inserted = true;
    } catch (...) {
        m_lastResult = ToCode(EAudioEngineError::InsertionBookkeeping);
    }
    return m_lastResult;
}

int32_t APlugin::remove()
{
    if (!m_inserted)
        return 0;
    QMutexLocker lock(&m_passLock);
    if (m_opcodePack)
        m_reference.writeState(&m_opcodePack->header);
    m_inserted = false;
    if (m_prepared) {
        ap_afterProcessingPass(true, false);
        if (isLivePlaybackQueue())
            PluginEditorSink().refreshAfterPass(elementId());
    }
    m_lastResult = ap_removedFromQueue().code;
    m_levelHistory->clear();
    if (isMetered() && !meteredWanted())
        notifyOwner(static_cast<int32_t>(EOwnerCode::ApplyMeteredWanted));
    return m_lastResult;
}

int32_t APlugin::reconnect(TInsertionRequest& request)
{
    if (isBypassed())
        return 0;
    QMutexLocker lock(&m_passLock);
    const bool sameMap = request.speakerMap && m_speakerMap && *request.speakerMap == *m_speakerMap;
    if (request.sampleRate == m_inputSampleRate && request.channelCount == m_inputChannels && sameMap
        && !m_reinsertNeeded) {
        request.sampleRate = m_outputSampleRate;
        request.channelCount = m_outputChannels;
        request.speakerMap = m_speakerMap;
        return m_lastResult;
    }
    if (m_inserted)
        dispatch(Code(EPluginOpcode::RemovedFromQueue), nullptr, 0, nullptr);
    const int32_t code = dispatch(Code(EPluginOpcode::InsertInQueue), &request, 0, nullptr);
    if (code != 0) {
        const bool keepsRunning = descriptor() && descriptor()->kind == kPluginKindSystem;
        if (!keepsRunning && !DescriptorNamed(descriptor(), kLiveSourceName)) {
            // The chain keeps running without the element rather than breaking.
            m_reference.bypassed.store(true, std::memory_order_relaxed);
            ap_onBypassChanged(true);
        }
        return m_lastResult;
    }
    if (m_inputChannels != 2)
        m_optionD.store(0);
    PluginEditorSink().channelsChanged(elementId(), m_inputChannels, request.channelCount, request.speakerMap);
    if (m_prepared && !isBypassed()) {
        clearCounters();
        // The answer stays the insertion's: an element that prepares itself
        // and asks for a rearrangement meanwhile refuses this nested call.
        const int32_t prepared = ap_prepareProcessingPass(ownerContext()).code;
        if (prepared == 0 && isLivePlaybackQueue())
            PluginEditorSink().refresh(elementId());
    }
    return m_lastResult;
}

int32_t APlugin::setBypass(bool bypassed)
{
    bool wasBypassed = false;
    {
        QMutexLocker lock(&m_optionLock);
        wasBypassed = m_reference.bypassed.exchange(bypassed, std::memory_order_relaxed);
        ap_onBypassChanged(bypassed);
    }
    m_lastResult = 0;
    if (!wasBypassed && m_prepared) {
        m_lastResult = ap_afterProcessingPass(true, false).code;
        if (isLivePlaybackQueue())
            PluginEditorSink().refreshAfterPass(elementId());
    }
    if (!bypassed && m_prepared) {
        {
            QMutexLocker lock(&m_passLock);
            clearCounters();
        }
        const int32_t code = ap_prepareProcessingPass(ownerContext()).code;
        if (code == 0) {
            if (isLivePlaybackQueue())
                PluginEditorSink().refresh(elementId());
        } else {
            m_lastResult = code;
        }
    }
    return m_lastResult;
}

int32_t APlugin::prepare(const TAudioQueueContext& context)
{
    QMutexLocker lock(&m_passLock);
    m_lastResult = 0;
    clearCounters();
    m_levelHistory->clear();
    if (m_prepared)
        return 0;
    if (isBypassed()) {
        m_prepared = true;
        return 0;
    }
    const int32_t code = ap_prepareProcessingPass(context).code;
    if (code == 0) {
        m_prepared = true;
        if (isLivePlaybackQueue())
            PluginEditorSink().refresh(elementId());
    }
    m_lastResult = code;
    return code;
}

int32_t APlugin::afterPass(bool lastPass, bool failed)
{
    if (!m_prepared)
        return 0;
    m_prepared = false;
    if (isBypassed())
        return 0;
    if (isLivePlaybackQueue())
        PluginEditorSink().refreshAfterPass(elementId());
    m_lastResult = ap_afterProcessingPass(lastPass, failed).code;
    return m_lastResult;
}

int32_t APlugin::setStreamTiming(const TStreamTiming& timing)
{
    if (isBypassed())
        return 0;
    QMutexLocker lock(&m_passLock);
    m_latencyAfter = timing.latencyAfter;
    if (meterTap() && timing.blockSize > 0) {
        // About two seconds of blocks.
        const double blocks = std::ceil(2.0 * double(m_outputSampleRate) / double(timing.blockSize));
        m_levelHistory->reset(int32_t(blocks) + 10);
    } else {
        m_levelHistory->reset(0);
    }
    m_speed = timing.accumulatedSpeed;
    ap_setStreamTiming(timing.latencyAfter, timing.speedRatio);
    return 1;
}

int32_t APlugin::takeLevels(double* peaks, int32_t count, const TLevelTimeStamp& until)
{
    if (peaks == nullptr || count <= 0)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        peaks[i] = 0.0;
    if (!meterTap())
        return 0;
    QMutexLocker lock(&m_passLock);
    return m_levelHistory->take(peaks, count, std::min(count, m_outputChannels), until) ? 1 : 0;
}

int32_t APlugin::setOptions(const TElementOptions& options)
{
    const bool optionA = options.optionA != 0;
    const bool mute = options.mute != 0;
    if (m_optionA.load() != optionA) {
        m_optionA.store(optionA);
        ap_onOptionAChanged(optionA);
    }
    if (m_mute.load() != mute) {
        m_mute.store(mute);
        ap_onMuteChanged(mute);
    }
    if (m_optionC.load() != options.optionC) {
        m_optionC.store(options.optionC);
        ap_onOptionCChanged(options.optionC);
    }
    if (m_optionD.load() != options.optionD) {
        m_optionD.store(options.optionD);
        ap_onOptionDChanged(options.optionD);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Base behaviour of the ap_ operations

TAudioQueueResult APlugin::ap_prepareProcessingPass(const TAudioQueueContext&)
{
    return 0;
}

TAudioQueueResult APlugin::ap_processFinal(TAudioQueueBlock& block)
{
    return ap_process(block);
}

TAudioQueueResult APlugin::ap_finalizeProcessingPass(const TPassOutput*)
{
    return 0;
}

TAudioQueueResult APlugin::ap_finalizeSourcePass()
{
    return 0;
}

TAudioQueueResult APlugin::ap_afterProcessingPass(bool, bool)
{
    return 0;
}

TAudioQueueResult APlugin::ap_removedFromQueue()
{
    return 0;
}

TAudioQueueResult APlugin::ap_switchToLiveStreaming()
{
    return 0;
}

TAudioQueueResult APlugin::ap_stopMediaStreaming()
{
    return 0;
}

TAudioQueueResult APlugin::ap_switchToMediaStreaming()
{
    QMutexLocker lock(&m_passLock);
    clearCounters();
    m_levelHistory->clear();
    return 0;
}

void APlugin::ap_aboutToStartMetaProcessPass(const TMetaPassRecord&)
{
}

TAny APlugin::ap_handleEvent(const TAny&)
{
    return {};
}

bool APlugin::ap_isMetered()
{
    return isMetered() && IsMasterSectionPlaybackOn();
}

void APlugin::ap_setStreamTiming(int32_t, double)
{
}

int32_t APlugin::ap_getOutputLatency()
{
    return 0;
}

int32_t APlugin::ap_getLatency()
{
    return 0;
}

bool APlugin::ap_getSourceState()
{
    return false;
}

int32_t APlugin::ap_getSourceLead()
{
    return 0;
}

double APlugin::ap_getSpeedFactor()
{
    return 1.0;
}

void APlugin::ap_queueLoopEnded()
{
}

void APlugin::ap_clearPluginBypass()
{
}

void APlugin::ap_onOptionAChanged(bool)
{
}

void APlugin::ap_onMuteChanged(bool)
{
}

void APlugin::ap_onOptionCChanged(int32_t)
{
}

void APlugin::ap_onOptionDChanged(int32_t)
{
    PluginEditorSink().refreshWindow(elementId());
}

void APlugin::ap_onBypassChanged(bool bypassed)
{
    if (bypassed && isMetered() && !meteredWanted())
        notifyOwner(static_cast<int32_t>(EOwnerCode::ApplyMeteredWanted));
}

int32_t APlugin::ap_getPassCount(int32_t)
{
    return 1;
}

bool APlugin::ap_canSkipRemainingPasses()
{
    return false;
}

void APlugin::ap_afterEndOfLastMetaProcessPass(const TMetaPassRecord&)
{
}

TEditLink APlugin::ap_getControllerLink()
{
    return {nullptr, false};
}

TEditLink APlugin::ap_getActiveEditLink()
{
    return {nullptr, false};
}
