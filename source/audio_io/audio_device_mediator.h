#pragma once

// TAudioDeviceMediator: the one object through which playback and live
// streaming start, through which the user interface learns that playback
// started or stopped, and through which the device's sample rate and block
// size reach the rest of the program. It sits between the documents (which
// ask it to play and listen to its signals), the playback queue thread of
// the engine (which it tells to stream or suspend and whose status it
// mirrors) and the device facade (whose state and sample-rate messages it
// turns into signals). Before a start it makes sure the device runs at the
// rate the material needs; it watches for a device that stays blocked and
// recovers from it, and it offers the emergency stop that the device system
// triggers when the device disappears.
//
// It is also the engine's device layer (IAudioDeviceHooks): the playback
// output hands its blocks to the patch bay and the output audio stream
// through it, and the engine's play, restart and live-streaming requests
// arrive here.
//
// One instance serves the program (GlobalAudioDeviceMediator); the instance
// that lives installs itself as the engine's device layer. Main thread,
// except the real-time operations marked so and the sample-rate worker.

#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device/sample_rate_verdict.h"
#include "source/audio_io/streaming/output_stream_queue.h"
#include "foundation/threads/thread_event.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class IPlaybackDocument;
class TPlaybackQueueThread;
class TTolvexFacade;

// 0: media streaming (playback of a document); any other value: live streaming.
enum EStreamingSource : int32_t {
    kStreamMedia = 0,
    kStreamLive = 1,
};
// Who asks for live streaming: 1 a document's view, 2 the engine after it
// found that a sample-rate change is needed; other values take 44100 Hz.
enum EAudioSouce : int32_t {
    kLiveForDocument = 1,
    kLiveAfterRateChange = 2,
};

// A sample-rate change that runs: the context of the start that needs the
// rate, the rate, and what to do with the outcome (empty: restart media
// streaming with the context when the change succeeded).
class TPendingSampleRateChange final : public TRefCounted<TAtomicReferenceCounter>
{
public:
    TPendingSampleRateChange(const TAudioQueueContext& context, int32_t rate)
        : context(context)
        , requestedRate(rate)
    {
    }
    ~TPendingSampleRateChange()
    {
        completion = nullptr; // the completion goes before the context
    }

    TAudioQueueContext context;
    int32_t requestedRate;
    std::function<void(bool)> completion;
};

class TAudioDeviceMediator final : public QObject, public IAudioDeviceHooks
{
    Q_OBJECT

public:
    using TCompletion = std::function<void(bool)>;

    explicit TAudioDeviceMediator(QObject* parent = nullptr);
    ~TAudioDeviceMediator() override;

    // ---- Start operations (main thread; they report through the completion and the signals).
    void triggerPlayback(const TAudioQueueContext& context, EStreamingSource source, const TCompletion& completion);
    void ensureLiveStreaming(const TCompletion& completion, EAudioSouce source, TAudioQueueContext context);
    void async_restartPlayback();
    void triggerEmergencyStop();
    // Once, when the main window has restored its layout: creates the device
    // layer and connects the mediator to the queue and the facade.
    void initStakeholderConnections();
    // Blocks (pumping events) until the device runs at the rate or the
    // change failed; true when it runs at the rate. Recording uses it.
    bool sync_changeSampleRate(int rate);

    // ---- Queries.
    bool isPlaying() const override;
    bool isLiveStreaming() const;
    bool isStreaming() const;
    bool isStreamingAudioObject(const IPlaybackDocument* object) const;
    bool isLiveStreamingDocument(int64_t documentId) const;
    bool isLiveStreamingAudioObject(const IPlaybackDocument* object) const;
    bool isPlayingAudioObject(const IPlaybackDocument* object) const;
    // Whether the queue status mirror is what the action leads to (1 -> 2, 2 -> 3, 3 -> 1).
    bool queueStatusMatches(int32_t action) const;
    bool isPlayingOrLiveStreaming() const;
    bool isAudioQueueStreaming() const { return m_queueStatus.load() >= 2; }
    int32_t queueBlockSize() const { return m_streamingBlockLayout.queueBlockSize; }
    int32_t guardFrames() const { return m_streamingBlockLayout.guardBlocks * m_lastKnownAsioBlockSize; }
    int32_t recordingLatencyFrames(bool withBlock) const;
    int32_t activeSampleRateOrDefault() const;
    // The master section's guard: a live stream of one object while another
    // of a different channel layout is active suspends the queue.
    void suspendOnChannelLayoutMismatch();

    // ---- The mirrors, for the panels and tests.
    int32_t deviceState() const noexcept { return m_deviceState.load(); }
    int32_t queueStatus() const noexcept { return m_queueStatus.load(); }
    int32_t playSessionId() const noexcept { return m_playSessionId; }
    int32_t lastKnownAsioBlockSize() const noexcept { return m_lastKnownAsioBlockSize; }
    int32_t activeSampleRateMirror() const noexcept { return m_activeSampleRate.load(); }
    const TStreamingBlockLayout& streamingBlockLayout() const noexcept { return m_streamingBlockLayout; }
    bool hasPendingSampleRateChange() const noexcept { return bool(m_pendingSampleRateChange); }
    const TRetainPtr<TPendingSampleRateChange>& pendingSampleRateChange() const noexcept
    {
        return m_pendingSampleRateChange;
    }
    // The configuration's time-out, and a second more right after the ports were activated.
    int sampleRateChangeTimeoutMs() const;
    int32_t sampleRateChangesInProgress() const noexcept { return m_sampleRateChangesInProgress.load(); }
    TReadMapSystem& readMapSystem() noexcept { return m_readMapSystem; }

    // ---- The blocked-device watch (the polling thread) and its recovery (main thread).
    void watchForAbnormalTolvexBlocking();
    void recoverFromBlockedDevice();

    // ---- Sample-rate changes (see sample_rate_change.cpp).
    // On the worker thread; the outcome.
    bool setSampleRateWithCallbacks(int rate, int timeoutMs);
    bool askForSampleRateChange(int rate, bool& notSupported);
    // Main thread, queued by the change's task when it goes.
    void releasePendingSampleRateChange();

    // ---- IAudioDeviceHooks: what the engine asks of the device layer.
    int32_t deviceBlockSize() const override { return m_lastKnownAsioBlockSize; }
    int32_t deviceSampleRate() const override { return m_activeSampleRate.load(); }
    int32_t streamingMode() const override { return m_deviceState.load() == 2 ? 2 : 0; }
    bool masterSectionPlaySetting() const override;
    void postToProcessingSide(TAny&& event) override;
    void postFadeOutRequest() override;
    void prepareThreadObjectPools() override;
    void prepareStreamBufferPool() override;
    void buildPortIndexCache() override;
    void resetPlayPositions() override;
    void processingPassPrepared() override;
    void restartPlayback(const TAudioQueueContext& context) override;
    void ensureLiveStreaming(const TAudioQueueContext& context) override;
    void emitPlayStopCommand() override { emit signalPlayStopCommand(); }
    IPlaybackDocument* montageBeingRecorded() const override;
    void triggerPlayback(const TAudioQueueContext& context, int32_t streamingSource,
                         std::function<void(bool)> onTriggered) override;
    void setCurrentReadMapSystem(const TReadMapSystem& system) override { m_readMapSystem = system; }
    bool hasRecordingTracks(int64_t documentId) const override { return IsMontageRecordingDocument(documentId); }
    bool isPlayingObjectKey(int64_t key) const override;
    void setLastPlaybackStartTime(int64_t nanoseconds) override;
    TStreamingSnapshot streamingSnapshot() const override;
    bool acceptPlaybackPattern(const TSamplePattern& pattern) override;
    bool mainPlaybackBusHasMono() const override;
    int32_t activeSampleRate() const override { return m_activeSampleRate.load(); }
    int32_t deviceOutputLatency() const override;
    void dropPlayPositionsBefore(int64_t position) override;
    void trimPlayPositions() override;
    void startBlockTiming() override;
    void accountDeliveredBlock(int64_t position, int32_t frames, const TStreamState& state) override;
    int64_t takeStallTime() override { return 0; }
    bool routeBlock(int32_t outputId, uint8_t session, double* const* channels, const TSpeakerMap::Ptr& speakers,
                    int32_t offset, int32_t frames, uint8_t positionValid, int64_t position) override;
    bool readReturnStream(double* const* channels, const TSpeakerMap::Ptr& speakers, int32_t offset, int32_t frames,
                          uint8_t positionValid, int64_t position) override;

    // A montage document whose track recording has active entries.
    static bool IsMontageRecordingDocument(int64_t documentId);

signals:
    void signalPlaybackStarted();
    void signalPlaybackStopped(int playSessionId, qint64 lastPlayPos);
    void signalPlaybackStartOrStopped();
    void signalPlayStopCommand();
    void signalJogAndShuttleChange();
    void signalActiveSampleRate(int sampleRate);
    void signalActiveSampleRateAndAsioBlockSize(int sampleRate, int blockSize);
    void signalWaitingForSampleRate(bool waiting);
    void signalAsioBlockSize(int blockSize);
    void signalPlaybackQueueNewStatus(int status);
    void signalAfterSuccessfullProcessingPass();
    void signalRecordingMontage(bool recording);
    void signalAraStopCommand();

public:
    // ---- Slots of the connections (member functions, connected by initStakeholderConnections).
    void onPlaybackQueueNewStatus(int status);
    void onStateChange(int blockSize, int sampleRate);
    void onValidatedTolvexConnectionConfig();
    void onSampleRateMessage(TAccepted verdict, int sampleRate);
    void onSampleRateChangeResult(bool outcome, bool notSupported);

private:
    struct TWatchLink;

    TPlaybackQueueThread* playbackQueue() const;
    TTolvexFacade* facade() const;
    int32_t facadeSampleRate() const;
    bool startProcessing();
    void updateStreamingBlockLayout();
    void reportInvalidConnections();
    int32_t playbackSampleRateFor(int32_t rate) const;
    int32_t establishedPlaybackSampleRate() const;
    // The start step of triggerPlayback.
    void startStep(bool ok, int32_t action, const TAudioQueueContext& context, int64_t recordingMontage,
                   const TCompletion& completion);
    void setPendingSampleRateChange(TRetainPtr<TPendingSampleRateChange> change);
    void async_setSampleRate(int rate);
    // The worker's steps on the main thread.
    int warmUpDeviceOnMainThread();
    int idleAndReadSampleRate();
    bool retrySetSampleRate(int rate);
    template <typename Result, typename Step>
    Result onMainThread(Step step);
    TChannelList channelListFor(const TSpeakerMap::Ptr& speakers);

    TReadMapSystem m_readMapSystem;
    TRetainPtr<TPendingSampleRateChange> m_pendingSampleRateChange;
    TThreadEvent m_sampleRateAnswerEvent{false, false, true};
    std::atomic<int32_t> m_deviceState{0}; // read by the engine's position queries
    int32_t m_playSessionId = 0;
    TStreamingBlockLayout m_streamingBlockLayout;
    std::atomic<int32_t> m_queueStatus{0};
    std::atomic<int32_t> m_activeSampleRate{0};
    int32_t m_lastKnownAsioBlockSize = 0;
    int64_t m_recordingMontage = 0; // document id; 0 none
    std::atomic<uint8_t> m_sampleRateAnswer{TAccepted::None};
    std::atomic<int32_t> m_requestedSampleRate{0};
    std::atomic<int32_t> m_sampleRateChangesInProgress{0};
    bool m_connected = false;
    std::shared_ptr<TWatchLink> m_watchLink;
    // The playback output's speaker map and its bus channel list; queue thread only.
    TSpeakerMap::Ptr m_listSpeakers;
    TChannelList m_channelList;
};

// The instance that serves the program: made on first use.
TAudioDeviceMediator& GlobalAudioDeviceMediator();
// The mediator that lives and is installed as the engine's device layer
// (the global one, or a test's); null without one.
TAudioDeviceMediator* TheAudioDeviceMediator();

// The free queries over that mediator (false or defaults without one).
bool IsPlaying();
bool IsPlayingOrLiveStreaming();
bool IsStreamingAudioObject(const IPlaybackDocument* object);
bool IsAudioQueueStreaming();
int32_t QueueBlockSize();
int32_t StreamingBlockSize(bool fromDevice);
int32_t GuardFrames();
int32_t RecordingLatencyFrames(bool withBlock);
int32_t ActiveSampleRateOrDefault();
void SuspendOnChannelLayoutMismatch();
// The playback queue thread streams media or live input.
bool IsPlaybackQueueStreaming();
