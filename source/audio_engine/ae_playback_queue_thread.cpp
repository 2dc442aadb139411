#include "source/audio_engine/ae_playback_queue_thread.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

namespace {

void LogCaughtInQueueThread(int line)
{
    qCInfo(LogVst).noquote() << QStringLiteral("%1 (%2)").arg(QLatin1StringView("ae_playback_queue_thread")).arg(line);
}

} // namespace

// ---------------------------------------------------------------------------
// The playback queue

TPlaybackQueueThread::TPlaybackQueueThread(const TAudioQueueContext& context)
    : TAudioQueueThread(context, "Playback Audio Queue")
{
}

// The pipelines go with their member, before the common thread.
TPlaybackQueueThread::~TPlaybackQueueThread() = default;

int32_t TPlaybackQueueThread::handleEvent(TAny event)
{
    if (auto* audio = event.get<TEventSpontaneousAudioBlock>()) {
        TAudioEngine* engine = AudioEngine();
        m_pipelines.deliverBlock(audio->pipelineId, std::move(audio->block), AudioDeviceHooks().deviceBlockSize(),
                                 engine ? &engine->realTimeBufferPool() : nullptr);
        return 2;
    }
    if (auto* removal = event.get<TEventDeleteSpontaneousPipeline>()) {
        m_pipelines.removeOwner(removal->pipelineId);
        return 0;
    }
    return TAudioQueueThread::handleEvent(std::move(event));
}

void TPlaybackQueueThread::onElementsInstantiated()
{
    TQueueElementList& list = elements();
    const auto find = [&list](const char* name) -> TPluginReference* {
        for (TQueueEntry& entry : list) {
            if (DescriptorNamed(entry.reference->descriptor, name))
                return entry.reference;
        }
        return nullptr;
    };
    m_liveSource = find(kLiveSourceName);
    m_playbackSource = find(kPlaybackSourceName);
    m_audioSkipper = find(kAudioSkipperName);
    m_timeStretch = find(kTimeStretchName);
    if (m_liveSource) {
        // A playback queue starts with its live input off.
        m_liveSource->bypassed.store(true);
        m_liveSource->element()->ap_onBypassChanged(true);
    }
}

void TPlaybackQueueThread::onStartMediaStreaming()
{
    if (m_audioSkipper) {
        const bool off = context().passValues[2] == 0;
        m_audioSkipper->bypassed.store(off);
        if (m_timeStretch)
            m_timeStretch->bypassed.store(off);
    }
    if (m_playbackSource) {
        if (auto* source = dynamic_cast<ASourcePlugin*>(m_playbackSource->element()))
            source->ap_clearOutputSpeakerMap();
    }
}

TPluginReference* TPlaybackQueueThread::createElementForInsertion(const TElementInsertion& record,
                                                                  TPluginReference* fallback)
{
    TPluginReference* element = record.element ? record.element : fallback;
    if (element == nullptr)
        return nullptr;
    if (record.before && !elements().contains(record.before))
        return nullptr; // nowhere to go
    elements().insertBefore(record.before, element, record.stageKind);
    return element;
}

void TPlaybackQueueThread::onElementRemoved(TPluginReference* reference)
{
    for (TPluginReference** cached : {&m_liveSource, &m_playbackSource, &m_audioSkipper, &m_timeStretch}) {
        if (*cached == reference)
            *cached = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Removal from a running queue

int QueueChangedEventType()
{
    static std::atomic<int> slot{-1};
    return RegisterEventTypeOnce(slot);
}

bool RemoveElementFromRunningQueue(TAudioQueueThread& queue, TPluginReference* reference, bool release)
{
    if (reference == nullptr)
        return false;
    int64_t key = 0;
    queue.sessionKey(key);
    TScopedQueueCommand command(queue.handshake());
    try {
        TQueueElementList& elements = queue.elements();
        if (!elements.contains(reference))
            throw TAudioEngineError(EAudioEngineError::ElementNotInQueue, reference->descriptor);

        TPluginReference* first = elements.firstActive().reference;
        TInsertionRequest request;
        request.maxBlockSize = 4096;
        request.sampleRate = first->send(EPluginOpcode::GetSampleRate);
        request.channelCount = first->send(EPluginOpcode::GetOutputChannels);
        first->send(EPluginOpcode::GetSpeakerMap, &request.speakerMap);
        const int32_t sampleRate = request.sampleRate;
        const int32_t channels = request.channelCount;
        for (int32_t i = 0; i < elements.size(); ++i) {
            TPluginReference* other = elements[i].reference;
            if (other == reference || other == first || other->isBypassed())
                continue;
            const int32_t code = other->send(EPluginOpcode::ReconnectInQueue, &request);
            if (code != 0)
                ReportAudioEngineError(key, other->descriptor, code, sampleRate, channels);
        }
        if (queue.isLivePlaybackQueue()) {
            if (QObject* masterSection = MasterSectionEventTarget())
                PostEventToObject(masterSection, QueueChangedEventType());
        }

        elements.remove(reference);
        queue.onElementRemoved(reference);
        try {
            reference->send(EPluginOpcode::AfterProcessingPass, nullptr, 1);
            reference->send(EPluginOpcode::RemovedFromQueue);
        } catch (...) {
            LogCaughtInQueueThread(229);
            ReportAudioEngineError(key, reference->descriptor, ToCode(EAudioEngineError::PluginException));
        }
        if (release) {
            try {
                reference->send(EPluginOpcode::Release);
            } catch (...) {
                LogCaughtInQueueThread(240);
                ReportAudioEngineError(key, reference->descriptor, ToCode(EAudioEngineError::PluginException));
            }
        }
        queue.recomputePasses();
        return true;
    } catch (const TAudioEngineError& error) {
        ReportAudioEngineError(key, error.descriptor, error.code);
        return false;
    }
}
