#pragma once

// TWave: the document of one audio file. Its audio is the current
// copy-on-write version (segment lists per channel over root audio files,
// the format and the markers); writers detach the version first, and
// publishing hands the current version to the streaming readers, which
// pick it up at their next block.
//
// Main thread, except published(), which streaming threads reach through
// the version source.

#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/audio_range.h"
#include "source/markers/marker_selection.h"
#include "source/markers/quick_markers.h"
#include "source/wave/wave_version.h"

#include <QtCore/QRecursiveMutex>

#include <memory>

class TAudioFile;

// The edit state of an audio file: the audio object's words, then the
// selected markers, the marker type mask, a second range and one word.
struct TWaveEditState : TAudioEditState
{
    TMarkerIdSelection selectedMarkers;
    int32_t markerTypeMask = -1;
    int64_t secondFirst = 0;
    int64_t secondLast = -1;
    uint64_t word = 0;
};

class TWave : public TAudioObject
{
    Q_OBJECT

public:
    explicit TWave(TMetaDocument* type, const QString& path = {});
    ~TWave() override;

    // The document over an opened file: the file is root file 0, one
    // segment per channel over the whole file, and the given markers.
    static TRetainPtr<TWave> createFromAudioFile(TMetaDocument* type, std::shared_ptr<TAudioFile> file,
                                                 TRetainPtr<TMarkerSequence> markers = {});

    QRecursiveMutex& mutex() const { return m_mutex; }

    // --- versions ---
    TRetainPtr<TWaveVersion> currentVersion() const;
    // The current version made private for a change.
    TWaveVersion& writableVersion();
    TChannelLists& writableChannelLists();
    // Hands the current version to the streaming readers.
    void publishCurrentVersion();
    const TRetainPtr<TWaveVersionSource>& versionSource() const { return m_source; }
    // Renewed by every writable access to the format or the channel lists.
    int64_t changeStamp() const { return m_changeStamp; }

    std::shared_ptr<TAudioFile> rootAudioFile(int32_t index) const;
    // Out of range: root file 0; null without root files.
    TAudioFile* rootAudioFileAt(int32_t index) const;
    bool usesAudioFile(const TAudioFile* file) const;

    // Refreshed for the current markers before it answers.
    TQuickMarkers& quickMarkers();

    // --- the engine's playback document ---
    EDocumentType documentType() const override { return EDocumentType::Wave; }
    TSamplePattern audioFormat() const override;
    TSpeakerMap::Ptr speakerMap() const override { return {}; }
    uint64_t channelMask() const override;
    int64_t length() const override;
    int64_t cursorPosition() const override { return m_editState.cursor; }
    TPlayModeSettings playModeSettings() const override;
    bool hasView() const override { return hasViews(); }
    void replay(std::function<void()> callback) override;
    // A streamer over the published versions, through the given read map
    // or one over the whole file.
    std::shared_ptr<AAudioInputStreamer<double>> createInputStreamer(const TStreamerArguments& arguments) override;
    void onPlaybackStopped(int64_t anchor, int64_t stopPosition, bool restarting, bool fromStopMessage,
                           bool returnToAnchor, bool keepCursor) override;

    // --- the audio object ---
    TAudioEditState* editState() override { return &m_editState; }
    const TAudioEditState* editState() const override { return &m_editState; }
    TWaveEditState& waveEditState() { return m_editState; }
    TSamplePattern& writableAudioFormat() override;
    bool startPlayback(const TPlaybackRequest& request) override;
    TMarkerSequence& writableMarkers() override;
    TRetainPtr<TMarkerSequence> rawMarkers() const override;
    uint32_t markerTypeFilter() const override { return uint32_t(m_editState.markerTypeMask); }
    QString titleText() const override;
    void setCursorPosition(int64_t position) override;
    // The file length plus a display margin of max(0.4 x length, 60 s),
    // the total at least 10 s.
    int64_t displayLength() const override;

    // --- cursor and edit channels ---
    // Codes of the notifications to the document's clients.
    enum ENotification : int32_t {
        kNotifyRefresh = 1001,
        kNotifyCursorMoved = 1002,
        kNotifyPlayPosition = 1003,
        kNotifyNoPlayPosition = 1004,
        kNotifyCursorSet = 1005,
        kNotifyViewValue = 1007,
    };
    using TClientNotifier = std::function<void(int32_t code, int64_t value, int64_t value2)>;
    // The document's clients hear the codes through it (views install it).
    void setClientNotifier(TClientNotifier notifier) { m_notifier = std::move(notifier); }

    // Every channel with cursor mode 1; else the focused channels within
    // the file, or all of them when none is.
    uint64_t editChannelMask() const;
    uint64_t editChannels() const override { return editChannelMask(); }

    // --- selection ---
    // Cut to the file and its channels (all of them when the mask holds
    // none); an empty range clears. The selection as it now is.
    TAudioRange setSelectedRange(TAudioRange::TRange range, uint64_t channels, BUserAction userAction);
    void clearSelection() override;
    void selectFrom(int64_t position) override;
    void selectTo(int64_t position) override;
    // The one way the cursor moves; whether the position or the channels changed.
    bool setCursor(uint64_t channels, int64_t position, bool refresh, BUserAction userAction);
    void setFocusedChannels(uint64_t channels, bool notify);
    // Cycles the focused channel (with cursor mode 0 and more than one channel).
    void toggleEditChannel(bool backwards, bool skipAll);
    // Just after the last frame.
    void moveCursorToEnd();
    void moveCursorToSelectionStart();
    void moveCursorToSelectionEnd();
    void onPlaybackPosition(int64_t position) override;
    void notifyViewEvent(int32_t number) override { notify(kNotifyRefresh + number, 0, 0); }
    void notifyViewValue(int64_t value) override { notify(kNotifyViewValue, value, 0); }

signals:
    void signalNewEditCursorChannel();
    void signalUpdatedMusicKey();
    void signalMarkerSelection();
    void signalMarkerRenameRequest(TMarkerId id);
    void signalMarkerCommentRequest(TMarkerId id);
    void signalOperationDone(const QString& text, int recommendedReadTimeAsMs, int nElapsedSeconds);
    void signalTrivialStateChange();
    void signalHistoryCursorChange();
    void signalPlayedAccrossMarker(TMarkerId id);
    void signalMuteSoloChange();
    void signalNewAnalysis();

private:
    void notify(int32_t code, int64_t value, int64_t value2);
    void moveCursorTo(int64_t target);

    TClientNotifier m_notifier;
    mutable QRecursiveMutex m_mutex;
    TRetainPtr<TWaveVersion> m_current;
    TRetainPtr<TWaveVersionSource> m_source;
    TWaveEditState m_editState;
    TQuickMarkers m_quickMarkers;
    int64_t m_changeStamp = 0;
};
