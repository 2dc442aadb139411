#include "source/audio_engine/ae_playback_queue_thread.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/master_section_state.h"

namespace {

void LogCaught(int line)
{
    qCInfo(LogVst).noquote() << QStringLiteral("%1 (%2)").arg(QLatin1StringView("ae_playback_queue_thread")).arg(line);
}

} // namespace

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
        try {
            reference->send(EPluginOpcode::AfterProcessingPass, nullptr, 1);
            reference->send(EPluginOpcode::RemovedFromQueue);
        } catch (...) {
            LogCaught(229);
            ReportAudioEngineError(key, reference->descriptor, ToCode(EAudioEngineError::PluginException));
        }
        if (release) {
            try {
                reference->send(EPluginOpcode::Release);
            } catch (...) {
                LogCaught(240);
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
