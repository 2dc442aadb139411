// Stopping, moving and restarting what the global playback plays.

#include "source/audio_engine/playback/global_playback.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/warn_once.h"
#include "foundation/tasks/main_thread_message.h"
#include "foundation/threads/thread_context.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/engine_task_scopes.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_engine/playback/stop_playback_message.h"
#include "source/audio_engine/read_map/build_read_map.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>

#include <atomic>

namespace {

// 1 while a replay after a plug-in restart is queued and has not run.
std::atomic<int32_t> replayGuard{0};

bool IsMontage(const IPlaybackDocument* document)
{
    return document && document->documentType() == EDocumentType::AudioMontage;
}

// Asks a montage, on the main thread, to end every recording task.
void QueueRecordingStop(const TRetainPtr<IPlaybackDocument>& montage)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [montage] { montage->requestStopAllRecordingTasks(); }, Qt::QueuedConnection);
}

} // namespace

void TMessStopPlayback::execute()
{
    const IEngineApplicationHooks& application = EngineApplicationHooks();
    if (application.isQuitting() || application.isClosingMainWindow())
        return;
    if (!document || PlaybackHooks().findDocument(documentId) == nullptr)
        return;
    document->onPlaybackStopped(anchor, stopPosition, restarting != 0, true, stopReturnsToAnchor != 0,
                                stopKeepsCursor != 0);
}

bool StopPlayback(bool quiet)
{
    IAudioDeviceHooks& device = AudioDeviceHooks();
    if (!quiet)
        device.emitPlayStopCommand();
    if (!device.isPlaying())
        return true;
    if (IPlaybackDocument* montage = device.montageBeingRecorded()) {
        qCInfo(LogRecording) << "StopPlayback() while montageBeingRecorded";
        // The playback goes on until the recording ends.
        if (montage->requestStopAllRecordingTasks())
            return true;
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "StopPlayback", 918);
    }
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    if (queue == nullptr)
        return true;
    TGlobalPlayback* playback = GlobalPlayback();
    const bool fadeNeeded =
        !(playback && playback->restartInProgress()) && queue->hasActiveElementNamed(kTimeStretchName);
    IPlaybackDocument* document = playback ? playback->document() : nullptr;
    EQueueAction action = EQueueAction::Suspend;
    const bool documentPlays = playback && (playback->playFlags() & 3) != 0;
    if ((document == nullptr || document->hasView()) && !EngineApplicationHooks().isQuitting() && documentPlays) {
        if (fadeNeeded)
            device.postFadeOutRequest();
        else
            action = EQueueAction::StartLiveStreaming; // the queue goes on with live input
    } else if (fadeNeeded) {
        device.postFadeOutRequest();
    }
    queue->executeAction(action);
    return true;
}

void GlobalPlayStop(IPlaybackDocument* object)
{
    IAudioDeviceHooks& device = AudioDeviceHooks();
    device.emitPlayStopCommand();
    IPlaybackHooks& editors = PlaybackHooks();
    if (object && !editors.knowsDocument(object))
        object = nullptr;
    if (device.isPlaying()) {
        const bool recording = device.montageBeingRecorded() != nullptr;
        StopPlayback(false);
        if (!recording)
            PumpEventLoop("void __cdecl GlobalPlayStop(class TAudioObject *)", 2, QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // A stop while stopped moves the cursor as a stop would.
    if (object && object == editors.activeAudioObject())
        object->onPlaybackStopped(0, -1, false, false, false, false);
}

void TGlobalPlayback::onStopMediaStreaming(APlugin* source)
{
    (void)source;
    if (FindEngineScope<kRestartingPlayback_tag>()) {
        m_restartInProgress = 0;
        return;
    }
    if (!m_document || EngineApplicationHooks().isQuitting())
        return;
    if (IsMontage(m_document.get()) && m_document->hasRunningTrackRecording()) {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "onStopMediaStreaming", 674);
        QueueRecordingStop(m_document);
    }
    auto* message = new TMessStopPlayback;
    message->document = m_document;
    message->documentId = m_document->uniqueId();
    message->anchor = m_anchorPosition;
    const int64_t endReached = m_endReachedPosition.load();
    const int64_t position = m_position.load();
    message->stopPosition = endReached > 0 ? endReached : position >= 0 ? position : m_document->cursorPosition();
    message->stopKeepsCursor = m_stopKeepsCursor;
    message->restarting = m_restartInProgress;
    message->stopReturnsToAnchor = m_stopReturnsToAnchor;
    QueueMainThreadTaskMessage(message, 1);
    m_restartInProgress = 0;
}

void TGlobalPlayback::afterProcessingPass(APlugin* element, bool isSource, bool unused)
{
    (void)element;
    (void)unused;
    m_passEnded = 1;
    if (m_playFlags == kPlayRawFile && m_fileStreamReader) {
        m_fileStreamReader->finish();
        m_fileStreamReader.reset();
    }
    if (m_document && isSource && IsMontage(m_document.get()) && m_document->hasRunningTrackRecording()) {
        static std::atomic<bool> warned{false};
        WarnOnce(warned, "afterProcessingPass", 732);
        QueueRecordingStop(m_document);
    }
    m_document = nullptr;
    m_streamer.reset();
    m_passEnded = 0;
    if (m_masterSectionSwitch != 255 && m_masterSectionSwitch != 0) {
        m_masterSectionSwitch = 255;
        SetMasterSectionPlaybackSwitch(false);
    }
}

int64_t TGlobalPlayback::relocate(int64_t frame)
{
    if (EngineApplicationHooks().isDeviceLessMode())
        return frame;
    IAudioDeviceHooks& device = AudioDeviceHooks();
    device.emitPlayStopCommand();
    if (device.montageBeingRecorded() || (m_playFlags & 3) == 0)
        return frame;
    TAudioEngine* engine = AudioEngine();
    TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr;
    if (queue == nullptr)
        return frame;
    // No pass reads the streamer while its read position moves.
    TScopedQueueCommand command(queue->handshake());
    if (m_passEnded || !m_streamer)
        return frame;
    if (IMeterSink* meters = MeterSink())
        meters->resetPlaybackMeters();
    TReadMapSystem& system = m_streamer->readMapSystem();
    if (frame < 0) {
        for (const TReadMapEntry& entry : system.map().entries()) {
            if (!entry.isLoop()) {
                frame = entry.first;
                break;
            }
        }
        if (frame < 0)
            frame = 0;
    }
    m_positionPairs.clear();
    forgetDeviceTime();
    system.locate(frame, false, false);
    system.streamedFrames = 0;
    system.clearLoopCounters();

    TRetainPtr<IPlaybackDocument> document = m_document;
    m_restartInProgress = 1;
    StopPlayback(false);
    QTimer::singleShot(100, QCoreApplication::instance(), [frame, document] { RestartPlaybackAt(frame, document.get()); });
    if (IsMontage(document.get()))
        PlaybackHooks().moveMontageTo(document->uniqueId(), frame);
    return frame;
}

void RestartPlaybackAt(int64_t frame, IPlaybackDocument* document)
{
    if (document == nullptr)
        return;
    TPlaybackRequest request(EPlaybackRequestKind::FromFrame, frame, 0);
    request.anchorMayReplaceStart = false; // resume at exactly that frame
    document->play(request);
}

void TGlobalPlayback::updatePlayRange(const TPlayModeSettings* settings)
{
    if (!m_document)
        return;
    IPlaybackDocument* document = m_document.get();
    const int64_t position = GetPlaybackOrCursorPosition(document, nullptr);
    const int64_t anchor = document->pendingAnchor(1, position);
    if (!m_streamer)
        return;
    if (settings)
        storePlaySettings(document, *settings);
    const TPlayModeSettings current = playSettingsFor(document);
    TReadMapSystem system;
    BuildReadMap(system, document->markers(), document->markerTypeMask(), document->extentLength(),
                 document->selection(), current, anchor, position, -1, false, 2, false);
    system.firstFlag = 0;
    system.secondFlag = GetTransportLoopExitFlag(document) ? 1 : 0;
    if (int64_t* playValue = document->playValue())
        *playValue = system.frame;
    TAudioEngine* engine = AudioEngine();
    if (TPlaybackQueueThread* queue = engine ? engine->playbackQueue() : nullptr)
        queue->postEvent(TAny(TEventUpdateReadMapSystem{std::make_shared<TReadMapSystem>(system)}));
    if (IsMontage(document))
        PlaybackHooks().setMontageReadMap(document->uniqueId(), system);
}

void OnSelectionChangedWhilePlaying(IPlaybackDocument* object)
{
    if (object == nullptr || !GetTransportLoopState(object, nullptr))
        return;
    IPlaybackHooks& editors = PlaybackHooks();
    if (editors.transportBarLoopDecision(object)) {
        object->updateRunningPlayRange();
        return;
    }
    if (TGlobalPlayback* playback = GlobalPlayback()) {
        const TPlayModeSettings settings = object->playModeSettings();
        playback->updatePlayRange(&settings);
    }
    editors.refreshTransportBarPlayRange();
}

void ReplayAfterPluginRestart()
{
    // Taken on the calling thread, so that a burst from any threads gives one replay.
    int32_t idle = 0;
    if (!replayGuard.compare_exchange_strong(idle, 1))
        return;
    const auto decide = [] {
        IPlaybackDocument* object = PlaybackHooks().activeAudioObject();
        if (object == nullptr) {
            replayGuard.store(0);
            return;
        }
        // The call finds the document again by id: it may be gone by then.
        const int64_t id = object->uniqueId();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [id] {
                if (IPlaybackDocument* document = PlaybackHooks().findDocument(id)) {
                    qCInfo(LogTemp) << "*** Replay after audio object RestartVstComponent";
                    document->replay({});
                }
                replayGuard.store(0);
            },
            Qt::QueuedConnection);
    };
    // The hooks and the documents belong to the main thread.
    if (IsMainThread())
        decide();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), decide, Qt::QueuedConnection);
}
