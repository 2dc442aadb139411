#pragma once

// The global playback: the program plays one thing at a time, and what
// plays - the document, its streamer, the play settings, the positions and
// flags of the session - lives in one process-wide TGlobalPlayback.
// GlobalStartPlayback and the documents' play operations start through it,
// StopPlayback and the end of a pass stop through it, the playback source
// sets its session up through it, and views, meters and the transport bar
// ask it where the playback is.
//
// Threads: starting, stopping, relocation, range updates and the position
// pairs run on the main thread. The session set-up and the end of a pass run
// where the queue's actions run, while the playback queue is held; the
// position query runs on any thread (the position and the end position are
// atomic, the device time of the last query is guarded).

#include "audio_types/sample_pattern.h"
#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_engine/queue_state/overwriting_ring.h"
#include "source/audio_engine/read_map/read_map.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class APlugin;
class IAudioQueue;
namespace Transport {
class DefaultAnchor;
}
class TSpectrumPluginSettings;

// The play kinds (playFlags): & 3 non-zero means that a document plays.
enum EPlayFlags : int32_t {
    kPlayAudioFile = 1,
    kPlayMontage = 2,
    kPlayStream = 4, // a stream without a document
    kPlayCdStream = 8,
    kPlayRawFile = 16,
};

// A reader that stands in for a document's streamer: the audio-CD stream
// and the raw-file stream.
class IPlaybackStreamReader
{
public:
    virtual ~IPlaybackStreamReader() = default;
    // The frames delivered into the channels.
    virtual int32_t read(double* const* channels, int32_t channelCount, int32_t frames) = 0;
    // The pass that used the reader ended.
    virtual void finish() {}
};

// What a document's play operation fills to start playback.
class TPlaybackSetup
{
public:
    TPlaybackSetup();

    TRetainPtr<IPlaybackDocument> document;
    TSamplePattern format; // of a stream without document
    TPlayModeSettings playMode;
    int32_t playFlags = kPlayAudioFile;
    int64_t startFrame = -1; // -1: the playback position while playing, else the cursor
    int64_t anchorFrame = -1; // -1: the document's pending anchor
    QVariant streamerVariant;
    int32_t contextPassValue = 0; // frames muted at the start of the stream
    uint8_t stopKeepsCursor = 0;
    uint8_t stopReturnsToAnchor = 0;
    uint8_t restartSource = 0;
    uint8_t alternativeSource = 0;
    uint8_t spontaneousAudio = 0;
    uint8_t followView = 0;
    uint8_t switchMasterSection = 0;
    std::array<uint8_t, 2> streamerFlags{};
    std::optional<TReadMapSystem> readMap;
    uint8_t streamerMode = 0;
    std::shared_ptr<const TSpectrumPluginSettings> spectrumSettings;
    std::function<void(bool)> onTriggered;
    TChannelSelection channelSelection;
    uint64_t mutedMask = 0;
    uint8_t mutedMaskGiven = 0;
    int32_t channelValue = 0;
    uint8_t channelValueGiven = 0;
};

class TGlobalPlayback
{
public:
    static constexpr int32_t kPositionPairs = 50;

    // Starts the program's transport owner.
    TGlobalPlayback();
    // Shuts the transport owner down.
    ~TGlobalPlayback();
    TGlobalPlayback(const TGlobalPlayback&) = delete;
    TGlobalPlayback& operator=(const TGlobalPlayback&) = delete;

    // Starting.
    void startPlayback(TPlaybackSetup& setup);
    TPlayModeSettings playSettingsFor(IPlaybackDocument* document);
    void storePlaySettings(IPlaybackDocument* document, const TPlayModeSettings& settings);
    bool hasPlaySettingsFor(int64_t documentId) const;

    // Stopping and moving.
    int64_t relocate(int64_t frame);
    void updatePlayRange(const TPlayModeSettings* settings);
    void markRestart() noexcept { m_restartInProgress = 1; }
    // The playback source's end of media streaming (its queue's actions).
    void onStopMediaStreaming(APlugin* source);
    // The end of a source's pass: releases the document and the streamer.
    void afterProcessingPass(APlugin* element, bool isSource, bool unused);

    // The session.
    bool preparePlaybackSource(TRetainPtr<IPlaybackDocument> document, const TReadMapSystem* readMap, int32_t playKind,
                               bool freshStart, IAudioQueue* host, double rate, bool rearranging,
                               TSamplePattern& format);
    bool attachRenderDocument(TRetainPtr<IPlaybackDocument> document);
    void releaseStreamer();

    // Where the playback is: the document position, -1 when unknown. Mode 1
    // reads the raw device stream without the latency. Any thread; only the
    // main thread brings the position up to date.
    int64_t playbackPosition(int64_t* outFrame, int32_t mode, TStreamingSnapshot* outSnapshot);
    // (device frame, document position) of the raw stream.
    std::pair<int64_t, int64_t> positionPair(TStreamingSnapshot* outSnapshot);
    // The application's periodic hook: takes the streamer's new pairs.
    void drainPositionPairs();

    // The readers of streams without a document.
    // real-time: forwards to the reader
    int32_t readCdStream(double* const* channels, int32_t channelCount, int32_t frames);
    // real-time: forwards at most a device block to the reader
    int32_t readFileStream(double* const* channels, int32_t channelCount, int32_t frames);
    void setCdStreamReader(IPlaybackStreamReader* reader) noexcept { m_cdStreamReader = reader; }
    void setFileStreamReader(std::unique_ptr<IPlaybackStreamReader> reader) { m_fileStreamReader = std::move(reader); }

    void clearEndReachedPosition() noexcept { m_endReachedPosition.store(0); }
    void setEndReachedPosition(int64_t frame) noexcept { m_endReachedPosition.store(frame); }
    int64_t endReachedPosition() const noexcept { return m_endReachedPosition.load(); }

    IPlaybackDocument* document() const noexcept { return m_document.get(); }
    // The reader of the playing document; used by the source's blocks only.
    AAudioInputStreamer<double>* streamer() const noexcept { return m_streamer.get(); }
    int32_t playFlags() const noexcept { return m_playFlags; }
    const TSamplePattern& format() const noexcept { return m_format; }
    int64_t position() const noexcept { return m_position.load(); }
    int64_t startPosition() const noexcept { return m_startPosition; }
    int64_t anchorPosition() const noexcept { return m_anchorPosition; }
    bool restartInProgress() const noexcept { return m_restartInProgress != 0; }
    bool passEnded() const noexcept { return m_passEnded != 0; }
    double rate() const noexcept { return m_rate; }
    const TOverwritingRing<TPositionPair>& positionPairs() const noexcept { return m_positionPairs; }

private:
    struct TStoredSettings
    {
        int64_t documentId;
        TPlayModeSettings settings;
    };

    TStoredSettings* findSettings(int64_t documentId);
    void forgetSettings(int64_t documentId);
    void forgetDeviceTime();

    IPlaybackStreamReader* m_cdStreamReader = nullptr;
    std::unique_ptr<IPlaybackStreamReader> m_fileStreamReader;
    std::atomic<int64_t> m_position{-1};
    std::atomic<int64_t> m_endReachedPosition{0};
    mutable QMutex m_deviceTimeMutex; // guards the two device time fields
    int64_t m_lastDeviceStamp = 0;
    int64_t m_lastDeviceTime = -1;
    TRetainPtr<IPlaybackDocument> m_document;
    int32_t m_playFlags = kPlayAudioFile;
    TSamplePattern m_format;
    std::vector<TStoredSettings> m_playSettingsStore; // sorted by document id
    QVariant m_streamerVariant;
    intptr_t m_streamerValue = 0;
    uint8_t m_stopKeepsCursor = 0;
    uint8_t m_stopReturnsToAnchor = 0;
    uint8_t m_masterSectionSwitch = 255;
    std::shared_ptr<AAudioInputStreamer<double>> m_streamer;
    uint8_t m_restartInProgress = 0;
    uint8_t m_sameDocumentRestart = 0;
    int64_t m_startPosition = 0;
    int64_t m_anchorPosition = 0;
    uint8_t m_passEnded = 0;
    double m_rate = 1.0;
    int32_t m_deviceBlockSize = 0;
    TOverwritingRing<TPositionPair> m_positionPairs{kPositionPairs};
    int32_t m_pendingUpdates = 0;
    std::array<uint8_t, 2> m_streamerFlags{};
    uint8_t m_streamerMode = 0;
    QObject m_connections; // context of the documents' destruction connections
    // The transport's tie to the device's sample counter, shared with the transport owner.
    std::shared_ptr<Transport::DefaultAnchor> m_anchor;
};

// The global object; null before the settings are loaded and after shutdown.
TGlobalPlayback* GlobalPlayback() noexcept;
// The load hook of the settings group "Playback" creates it; the
// application's shutdown deletes it after the engine stopped.
TGlobalPlayback* CreateGlobalPlayback();
void DeleteGlobalPlayback();

// Play commands of views, the transport bar and keys.
void GlobalStartPlayback(IPlaybackDocument* object, QObject* widget, TPlayRangeOptions options);
// The one stop of the program; always true.
bool StopPlayback(bool quiet);
void GlobalPlayStop(IPlaybackDocument* object);
// Plays the document from exactly that frame (the relocation's restart).
void RestartPlaybackAt(int64_t frame, IPlaybackDocument* document);
void OnSelectionChangedWhilePlaying(IPlaybackDocument* object);
// Any thread: a hosted plug-in asked its host for a restart; a burst gives
// one replay of the active document.
void ReplayAfterPluginRestart();
// True once playing; waits at most 3000 ms.
bool WaitUntilPlaying();

// The identity of a play command, compared with the previous one's.
QString MakePlayIdentityText(IPlaybackDocument* object, TFrameRange range, int32_t options);
QString MakePlayIdentityText(IPlaybackDocument* object, int64_t position, int32_t value);
QString MakePlayIdentityText(const QString& path, int32_t value);

// The playback position while the object plays (flag 1), else its cursor (flag 0).
int64_t GetPlaybackOrCursorPosition(IPlaybackDocument* object, int32_t* flag);

// The transport options of a document's view (false or neutral without).
bool GetTransportLoopState(IPlaybackDocument* object, int32_t* loopCount);
bool ReturnsToStartAfterPlayback(IPlaybackDocument* object);
bool GetTransportLoopExitFlag(IPlaybackDocument* object);
// Hands the played range and the loop state to the video playback.
void SyncVideoToReadMap(TRetainPtr<TReadMap> readMap, double sampleRate, bool loop);

// Connects the device mediator's signalPlaybackStartOrStopped(bool) to the
// application's handler that refreshes the remote-control feedback of the
// transport controls; member is a SLOT() of the receiver. False when either
// side lacks its end.
bool ConnectPlaybackRemoteFeedback(QObject* mediator, QObject* receiver, const char* member);
