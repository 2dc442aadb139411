#pragma once

// TAudioObject: the document base of the two audio documents, the audio
// file and the montage. Views, dialogs, the transport, rendering and the
// analyses treat anything that plays and edits on a time line through it:
// a length in frames, an audio format, a selection with an edit cursor,
// markers, a playback entry point, its streaming reader, an event
// publisher, the master-section routing and the playback-position
// listeners. It is also the engine's playback document.
//
// Main thread, except the registry of live objects, which any thread may
// ask.

#include "lib.qtx/source/documents/document.h"
#include "source/audio_engine/hooks/playback_document.h"
#include "source/audio_objects/audio_object_hooks.h"
#include "source/audio_objects/audio_range.h"
#include "source/markers/editable_markers.h"
#include "source/markers/marker_sequence.h"
#include "source/shared/strong_bool.h"

#include "foundation/events/event_publisher.h"

#include <QtCore/QFlags>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

struct BUserAction_tag;
// True when a change comes from the user.
using BUserAction = TStrongBool<BUserAction_tag>;

// Flags of updatePlayStartPosition.
enum class EPlayStartUpdate : uint32_t {
    Skip = 0x1,
    RestoreView = 0x2, // the view restores its saved scroll positions
    Force = 0x4,
    Ignore = 0x8,
};
Q_DECLARE_FLAGS(TPlayStartUpdates, EPlayStartUpdate)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlayStartUpdates)

// Where a stored master-section setting came from.
enum class EMasterSectionPresetContext : int32_t {
    Document = 0,
    Rendering = 1,
};

// The first words of every audio document's edit state.
struct TAudioEditState
{
    int64_t selectionFirst = 0;
    int64_t selectionLast = -1; // before first: no selection
    int64_t cursor = 0;
    uint64_t focusedChannels = ~uint64_t(0);
};

// A view's time format as musical context: tempo, time signature, frame
// rate, ticks per quarter and the sample rate it converts with.
struct TMusicalTimeFormat
{
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    int64_t frameRate = 25;
    int32_t ticksPerQuarter = 480;
    double sampleRate = 44100.0;
};

// The read face of an audio object's markers for the engine's read map builder.
class TMarkerSequenceReader final : public IMarkerSequence
{
public:
    void setSequence(TRetainPtr<TMarkerSequence> sequence) { m_sequence = std::move(sequence); }

    bool isEmpty() const override;
    std::optional<int64_t> lastMarkerAtOrBefore(int64_t frame, int32_t mask, int32_t typeMask) const override;
    std::optional<int64_t> lastMarkerBefore(int64_t frame, int32_t mask, int32_t typeMask) const override;
    std::optional<int64_t> nextMarkerAfter(int64_t frame, int32_t mask, int32_t typeMask) const override;
    int64_t lastMarkerPosition() const override;
    QList<TFrameRange> exclusionRanges() const override;
    QList<TFrameRange> loopRanges() const override;

private:
    const TMarkerSequence& sequence() const;
    QList<TFrameRange> pairs(int32_t startType) const;

    TRetainPtr<TMarkerSequence> m_sequence;
};

class TAudioObject : public TDocument, public IPlaybackDocument, public IMarkerOwner
{
    Q_OBJECT

public:
    // Kinds of documentKindName.
    enum EDocumentKind : int32_t { kWaveKind = 0, kMontageKind = 1 };
    // The master-section routings.
    enum ERouting : int32_t { kAlternativeRouting = 1, kMasterSectionRouting = 2 };

    using TPositionListener = std::function<void(int64_t position)>;

    explicit TAudioObject(TMetaDocument* type, const QString& path = {}, const UntitledNameSpec& untitled = {});
    ~TAudioObject() override;

    // --- registry of live objects (any thread) ---
    // From the end of construction until destruction begins.
    static bool isLiveAudioObject(const TAudioObject* object);
    // A weak reference that is also live by the registry.
    static bool isLiveAudioObject(const QPointer<TAudioObject>& object);
    static int32_t liveAudioObjectCount();

    // --- document operations ---
    bool doc_togglePlayback() override;
    void doc_stopPlayback() override;
    bool doc_isBeingPlayed() override { return isBeingPlayed(); }
    bool doc_canPlay() override { return true; }
    virtual bool doc_isAudioDocument() const { return true; }
    // Stops and suspends the playback queue when this object plays.
    virtual void doc_releasePlayback();

    // --- the engine's playback document ---
    using TDocument::release;
    using TDocument::retain;
    void retainDocument() override { TDocument::retain(); }
    void releaseDocument() override { TDocument::release(this); }
    int64_t uniqueId() const override { return sessionId().value(); }
    QMetaObject::Connection connectAboutToBeDestroyed(QObject* context, std::function<void()> slot) override;
    bool isBeingPlayed() const override;
    bool play(const TPlaybackRequest& request) override { return startPlayback(request); }
    int64_t* playValue() override { return &m_playValue; }
    const IMarkerSequence* markers() const override;
    int32_t markerTypeMask() const override { return int32_t(markerTypeFilter()); }
    TFrameRange selection() const override { return selectionRange(); }
    bool timeBase(double& tempo, int32_t& numerator, int32_t& denominator, int64_t& frameRate) const override;

    // --- operations of audio documents ---
    virtual void attachSharedContext(const std::shared_ptr<void>& /*context*/) {}
    virtual void prepareStreamingDiagnostics();
    virtual TAudioEditState* editState() = 0;
    virtual const TAudioEditState* editState() const = 0;
    virtual TSamplePattern& writableAudioFormat() = 0;
    virtual bool hasStereoSelection() const;
    virtual bool viewTimeFormat(TMusicalTimeFormat& /*format*/) const { return false; }
    virtual void playedAcrossMarker(TMarkerId /*id*/) {}
    virtual bool fillVariablesContext(int64_t /*first*/, int64_t /*last*/, QVariantMap& /*context*/) const { return false; }
    virtual int64_t snapToZeroCrossing(int64_t position, bool /*towardsEnd*/) const { return position; }
    virtual void notifyViewEvent(int32_t /*number*/) {}
    // Calls the position listeners, then reports a marker that playback crossed.
    virtual void onPlaybackPosition(int64_t position);
    virtual void notifyViewValue(int64_t /*value*/) {}
    virtual void clearSelection() {}
    virtual void selectFrom(int64_t /*position*/) {}
    virtual void selectTo(int64_t /*position*/) {}
    virtual void reservedOperation() {}
    virtual bool startPlayback(const TPlaybackRequest& request) = 0;
    virtual bool ao_startPlaybackSeq();
    virtual bool acceptsMarkerType(int32_t /*type*/) const { return true; }
    virtual bool acceptsMarkerTypeLenient(int32_t /*type*/) const { return true; }
    virtual bool acceptsMarkerTypeStrict(int32_t /*type*/) const { return true; }
    virtual void moveCursorBySteps(int32_t /*steps*/) {}
    virtual void seekPlayback(int64_t /*position*/) {}
    virtual void scrollToPosition(int64_t /*position*/) {}
    TMarkerSequence& writableMarkers() override = 0;
    TRetainPtr<TMarkerSequence> rawMarkers() const override = 0;
    // The markers with clip-bound ones resolved (montage time).
    virtual TRetainPtr<TMarkerSequence> markerSequence() const { return rawMarkers(); }
    // Bit n for type n; all bits: every type.
    virtual uint32_t markerTypeFilter() const { return uint32_t(-1); }
    virtual QString titleText() const = 0;
    virtual void setCursorPosition(int64_t /*position*/) {}
    virtual int64_t displayLength() const { return length(); }
    // The channels an edit or a selection covers.
    virtual uint64_t editChannels() const;
    // Cut to the object and its channels; an empty range clears. The
    // selection as it now is (here: unchanged, the documents select).
    virtual TAudioRange setSelectedRange(TAudioRange::TRange range, uint64_t channels, BUserAction userAction);
    // Resumes a running playback at its position after the engine had to
    // rebuild; the preparation runs under the engine's change guard. False
    // when nothing was restarted.
    virtual bool applyAndRestartPlayback(std::function<void()> preparation = {});
    // The bookkeeping of the next play start.
    virtual void updatePlayStartPosition(int64_t position, int64_t anchor, TPlayStartUpdates flags);
    // The key of the default rendering folder; empty: none of its own.
    virtual QByteArray renderFolderKey() const { return {}; }
    virtual QString mainSourcePath() const { return titleText(); }
    // The title in the form (TDocument::EDisplayNameFlag) with the modified
    // mark; empty when onlyWithPath is set and there is no file.
    virtual QString captionTitle(unsigned form, bool onlyWithPath);
    // In the first view's time format; frames without a view.
    virtual QString timeText(int64_t position) const;
    virtual QString timeTextShort(int64_t position) const;
    // A start and an end marker of a range type at the selection's edges;
    // false without a selection or for a type that is no range start.
    virtual bool addMarkerPair(int32_t startType, const QString& startName, const QString& endName,
                               const QString& comment);
    // Null when the object refuses the type; a negative position is the
    // document's position for new markers.
    virtual TRetainPtr<TMarker> addMarker(int32_t type, const QString& name, const QString& comment,
                                          int64_t position);
    // marker creation
    // A start and an end marker around the selection (the end just after its
    // last frame) as one undo step; the pair becomes the selected markers.
    // Nothing without a selection. The flag goes to a title pair.
    virtual void createMarkerPair(int /*startType*/, int /*endType*/, const QString& /*startName*/,
                                  const QString& /*endName*/, const QString& /*comment*/, bool /*flag*/)
    {
    }
    // One marker as one undo step, snapped by the editing control; a
    // negative position is the document's position for new markers. Null
    // without an editing control, or where it would duplicate a marker.
    virtual TRetainPtr<TMarker> createMarker(int /*type*/, const QString& /*name*/, const QString& /*comment*/,
                                             qint64 /*position*/)
    {
        return {};
    }
    // end of marker creation
    // The request (else the engine's current options for this object)
    // adjusted to the transport settings.
    virtual TPlayOptions playbackOptions(const TPlayOptions* request) const;
    // Kept by the object's version manager; null without history.
    virtual const void* historyToken() const { return nullptr; }

    // --- views and transport ---
    IAudioObjectView* firstView() const;
    // Null without a first view.
    const TTransportSettings* transportSettings() const;

    // --- controllable parameters ---
    // "MoveCursor", "CursorForwards", "CursorBackwards", "GotoPrevAnchor",
    // "GotoNextAnchor"; mode is the unit the controller sends.
    void setParameterValue(const TControllableParameter& parameter, double value, int mode) override;
    void triggerParameter(const TControllableParameter& parameter) override;

    // --- selection and cursor ---
    TFrameRange selectionRange() const;
    int64_t selectionStart() const { return selectionRange().first; }
    int64_t selectionEnd() const { return selectionRange().second; }
    bool hasSelection() const;
    // Frames in the selection; 0 for none and for a negative first frame.
    int64_t selectionLength() const;
    bool isCursorAtSelectionStart() const;
    bool isCursorAfterSelectionEnd() const;
    bool isCursorAtSelectionEdge() const { return isCursorAtSelectionStart() || isCursorAfterSelectionEnd(); }
    double durationSeconds() const;
    // 120, 4/4 and 25 without a view that says otherwise.
    TMusicalTimeFormat musicalContext() const;
    static QString documentKindName(int32_t kind);

    // --- playback bookkeeping ---
    void addPlaybackPositionListener(QObject* owner, TPositionListener listener);
    void removePlaybackPositionListeners(QObject* owner);
    TMarkerId lastCrossedMarker() const { return m_lastCrossedMarker; }
    // Every live audio object forgets the marker it crossed last.
    static void forgetCrossedMarkers();
    int64_t lastPlayPosition() const { return m_lastPlayPosition; }
    void setLastPlayPosition(int64_t position) { m_lastPlayPosition = position; }
    void clearLastPlayPosition() { m_lastPlayPosition = -1; }
    int64_t contextPosition() const { return m_contextPosition; }
    void setContextPosition(int64_t position) { m_contextPosition = position; }
    int32_t masterSectionRouting() const { return m_routing; }
    // False when it does not change; else stores it and tells the views
    // (when nothing else plays).
    bool setRouting(int32_t routing);
    int64_t playStartPosition() const { return m_playStartPosition; }
    int64_t lastPlayStart() const { return m_lastPlayStart; }
    int64_t restartPosition() const { return m_restartPosition; }
    int32_t restartPositionKind() const { return m_restartPositionKind; }
    void setRestartPositionValue(int64_t position, int32_t kind)
    {
        m_restartPosition = position;
        m_restartPositionKind = kind;
    }
    TEventPublisher& eventPublisher() { return m_publisher; }

signals:
    void signalNewMasterSectionRouting();
    void signalNewSize();
    void signalUpdatedSelectedRange(TAudioObject* object, BUserAction userAction);
    void signalNewCursorPosition(TAudioObject* object, BUserAction userAction);
    void signalPossibleStyleSwitch();
    void signalUpdatedSampleRate();
    void signalUpdatedBitFormat();
    void signalChannelLayoutChange();
    void signalUpdatedChannels();
    void signalUpdatedPlaybackPattern();
    void signalMarkerUpdate();
    void signalStoredMasterSectionPreset(EMasterSectionPresetContext context);

private slots:
    void _toggleMasterSectionRouting();

protected:
    // The remembered cursor from which the next playback starts.
    int64_t m_playStartPosition = 0;
    int64_t m_lastPlayStart = -1;
    int64_t m_restartPosition = -1;
    int32_t m_restartPositionKind = 0;
    bool m_playStartInitialised = false;
    TFrameRange m_previousSelection{0, -1};

private:
    struct TListenerRecord
    {
        QPointer<QObject> owner;
        TPositionListener call;
    };

    int64_t m_contextPosition = -1;
    TMarkerId m_lastCrossedMarker = 0;
    int32_t m_routing = kMasterSectionRouting;
    TEventPublisher m_publisher;
    int64_t m_lastPlayPosition = -1;
    int64_t m_playValue = 0;
    QList<TListenerRecord> m_listeners;
    mutable TMarkerSequenceReader m_markerReader;
};

// The audio object that playback plays, tracked weakly by the application.
void SetPlayingAudioObject(TAudioObject* object);
TAudioObject* PlayingAudioObject();

// Whether crossed markers are reported: the montage preferences
// "markersFollowPlayback" and "cdTracksFollowPlayback" (either on). Their
// settings group installs the query; without it both count as on.
using TFollowPlaybackQuery = bool (*)();
void SetFollowPlaybackQuery(TFollowPlaybackQuery query);

// The device layer's stream diagnostics: the patch bay's monitored value
// and the streaming log's stream count; installed by the device layer.
using TStreamingDiagnosticsHook = void (*)(int64_t monitoredValue, int32_t streamCount);
void SetStreamingDiagnosticsHook(TStreamingDiagnosticsHook hook);

// The settings group "AudioObjectOptions": whether found cue points stay
// shown after a jump.
bool StickyAudioCuePoints();
void SetStickyAudioCuePoints(bool sticky);

// While it lives, text variables refer to the object (metadata and encoder
// settings being edited); the previous object comes back at its end.
class TScopedVariablesObject
{
public:
    explicit TScopedVariablesObject(TAudioObject* object);
    ~TScopedVariablesObject();
    TScopedVariablesObject(const TScopedVariablesObject&) = delete;
    TScopedVariablesObject& operator=(const TScopedVariablesObject&) = delete;

    static TAudioObject* current();

private:
    QPointer<TAudioObject> m_previous;
};

Q_DECLARE_METATYPE(BUserAction)
