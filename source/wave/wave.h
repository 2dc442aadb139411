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
#include "source/wave/wave_model.h"
#include "source/wave/wave_version.h"
#include "source/wave/wave_document_info.h"
#include "source/wave/wave_version_manager.h"

#include "foundation/events/subject.h"
#include "lib.qtx/source/documents/doc_memento.h"

#include <QtCore/QRecursiveMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMarkerPositionAdjuster;
class IProgressObserver;
class TAudioFile;
class TAudioFileFormatConfig;
class TMemoryFile;

// Raised while a montage that is being discarded releases its audio
// sources; the montage keeps it, audio files read it on release of data.
std::atomic<int32_t>& MontageDiscardCounter();

// The prepared export of a selection: the range with its channels and the
// file it was rendered to. Empty (0, -1, 0) when none is prepared.
struct TExportableRangeCache
{
    int64_t first = 0;
    int64_t last = -1;
    uint64_t channelMask = 0;
    QString path;

    bool isEmpty() const { return last < first; }
    void reset() { *this = TExportableRangeCache(); }
};

struct BUntitledCopy_tag;
using BUntitledCopy = TStrongBool<BUntitledCopy_tag>;

// The editing control a cursor step is measured in; the editing control of
// the view layer implements it.
class IWaveCursorControl
{
public:
    virtual ~IWaveCursorControl() = default;
    // Frames covered by that many steps (steps > 0).
    virtual int64_t framesForSteps(int64_t steps) const = 0;
    virtual void centreOn(int64_t position) = 0;
    // Scrolls only when the position is outside the visible range, keeping
    // the margin in pixels to the edge the cursor moves towards.
    virtual void keepVisible(int64_t position, int32_t marginPixels, bool towardsRight) = 0;
};

class TWave : public TAudioObject
{
    Q_OBJECT

public:
    explicit TWave(TMetaDocument* type, const QString& path = {});
    ~TWave() override;

    // The document over an opened file: the file is root file 0, one
    // segment per channel over the whole file, and the given markers.
    // With untitledCopy: an untitled document in the format (else the
    // file's own) that holds the file's audio, not bound to the file.
    static TRetainPtr<TWave> createFromAudioFile(TMetaDocument* type, std::shared_ptr<TAudioFile> file,
                                                 TRetainPtr<TMarkerSequence> markers = {},
                                                 BUntitledCopy untitledCopy = BUntitledCopy(false),
                                                 const std::optional<TSamplePattern>& format = {});
    // Over audio data held in memory (raw frames of the format); the
    // memory file is taken over.
    static TRetainPtr<TWave> createFromMemory(TMetaDocument* type, std::unique_ptr<TMemoryFile> data,
                                              const TSamplePattern& format, BUntitledCopy untitledCopy);
    // An untitled document holding the range of the source on the masked
    // channels (an empty range: the whole source; mask 0: every channel).
    // One channel becomes two with monoToStereo. Markers after the range's
    // first frame, up to its last, come along with new ids, moved by the
    // range's start; a range of one frame takes none.
    static TRetainPtr<TWave> createCopyOfRange(TMetaDocument* type, const QString& name, TWave& source,
                                               const TAudioRange& range, bool monoToStereo);
    // Empty and untitled; a two-channel format as dual mono gets one mono
    // root file per channel.
    static TRetainPtr<TWave> createEmpty(TMetaDocument* type, const TSamplePattern& format, bool dualMono = false);
    // "$temp" over a new scratch file of the length (64 or more channels: all
    // 64 mask bits); a negative bit depth is floating point.
    static TRetainPtr<TWave> createTemporary(TMetaDocument* type, const QString& nearPath, int64_t frames,
                                             int32_t channels, int32_t sampleRate, int32_t signedBitDepth);

    QRecursiveMutex& mutex() const { return m_mutex; }

    // --- versions ---
    TRetainPtr<TWaveModel> currentModel() const;
    TWaveVersionManager& versionManager() { return m_versions; }
    const TWaveVersionManager& versionManager() const { return m_versions; }
    // The current version made private for a change.
    TWaveModel& writableModel();
    TChannelLists& writableChannelLists();
    // Channel i's list, itself private; null beyond the channel lists.
    TAudioSegmentList* writableChannelSegments(int32_t channel);
    // The place of channel i's list (the lists grow to hold it).
    TAudioSegmentList::Ptr& writableChannelSlot(int32_t channel);
    QList<std::shared_ptr<TAudioFile>>& writableRootFiles();
    // The place of root file i; the list grows to i + 1 entries.
    std::shared_ptr<TAudioFile>& writableRootFileSlot(int32_t index);
    TRetainPtr<TMarkerSequence>& writableMarkersField();
    // Hands the current version to the streaming readers.
    void publishCurrent();
    // A private copy of the last published version, kept for the requester
    // until another key asks (its lists stay shared copy-on-write).
    TRetainPtr<TWaveModel> versionSnapshot(int32_t requesterKey);
    // Key 0: whatever requester holds it.
    void dropVersionSnapshot(int32_t requesterKey);
    const TRetainPtr<TWaveModelSource>& versionSource() const { return m_versions.sourceHandle(); }
    // Renewed by every writable access to the format or the channel lists.
    int64_t changeStamp() const { return m_changeStamp; }
    void renewChangeStamp();

    // Observers of every committed change: (current, edit state, previous).
    // An observer is called until its connection ends; a window holds it
    // in a TSubjectConnection so that nothing is left behind when it goes.
    using TVersionObserver = std::function<void(const TWaveModel&, const TWaveEditState&, const TWaveModel&)>;
    [[nodiscard]] TLatentSubjectConnection addVersionObserver(TVersionObserver observer);
    int64_t versionObserverCount() const { return m_versionObservers.observerCount(); }
    // Run by the version manager when a committing use ends with a change.
    void announceVersionChange();
    // The signals between the old model and the current one; a snapshot goes
    // to the window, a routing word (not 5) sets the master-section routing.
    void applyModelChange(const TRetainPtr<TWaveModel>& oldModel, const TWaveEditState& announcedSelection,
                          const TWaveViewSnapshotPtr& snapshot, const int32_t* routingWord);
    const void* historyToken() const override { return m_versions.historyToken(); }

    // One segment per channel over its root file; a negative channel: all
    // of them, then equal lengths and the edit state cut to the new length.
    void rebuildChannelSegments(int32_t channel);
    // Pads the shorter channels with silence (after trimming trailing
    // silence with trimSilence); whether anything changed.
    static bool equalizeChannelLengths(TWaveModel& version, bool trimSilence);
    // New root files for the whole document (several files: one channel
    // each); the edit state, markers and history start again. Refused
    // while the document is busy.
    void replaceRootFiles(const QList<std::shared_ptr<TAudioFile>>& files);
    void releaseData();
    // The saved state restored through doc_restoreMemento; without one, or
    // when it cannot be restored, selection, cursor and focus go back to
    // their start (the two first channels). The version is emptied of its
    // root files and the state word goes back to 0.
    void resetEditState(const TDocMementoPtr& savedState = {});
    // The version's metadata from the file, and a copy kept by the document.
    void copyMetadataFromRootFile(const TAudioFile& file);
    const std::optional<TWaveMetadata>& metadataCopy() const { return m_metadataCopy; }
    // On release of data the marker file beside the audio goes as well
    // while a discarded montage releases its sources (MontageDiscardCounter).
    void setDeleteMarkerFileOnRelease(bool on) { m_markerFileFlags[0] = on; }
    // On release of data the marker file goes in any case.
    void setDiscardMarkerFile(bool on) { m_markerFileFlags[1] = on; }

    // --- audio properties and channels between documents ---
    // A new rate or bit depth is written without touching the samples; a
    // new arrangement maps the old channels by speaker (or by index). One
    // undo entry; nothing when all three are unchanged.
    void setAudioProperties(const TSamplePattern& format);
    // The masked channels present in both, inserted at position of the same channel.
    static void insertChannelsFrom(TWave& destination, TWave& source, int64_t position, uint64_t mask);
    // Destination channels from the lowest to the highest masked one take
    // the source's channels in order; the source is left without audio.
    static void moveChannelsFrom(TWave& destination, TWave& source, int64_t position, uint64_t mask);
    // The range of the masked channels is replaced by the source's audio
    // (cut to maxLength frames when positive), matched by speaker.
    static void replaceChannelsFrom(TWave& destination, TWave& source, const TAudioRange& range, int64_t maxLength);

    // The "bext" time reference in samples; -1 without one.
    int64_t bwfTimeReference() const;
    // Whether it changed (one undo entry); false for files without RIFF chunks.
    bool setBwfTimeReference(int64_t samples);
    void emitDataAndSizeChanged();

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

    // --- the document: names, files, renaming, reverting ---
    // Flags of doc_displayName beside the framework's.
    enum EWaveDisplayNameFlag : unsigned {
        kNameDecorations = 0x2, // " [Decoded]", " [LOCKED WHILE SAVING]"
        kNameDualMonoCommon = 0x10, // the common start of a dual-mono pair's names
    };
    // A decoded copy of a compressed file stands for the document's file.
    bool isDecoded() const;
    // Two mono root files, one per channel.
    bool isDualMono() const;
    // 0 while built, 1 set up, 2 while a background save runs.
    uint32_t stateWord() const { return m_stateWord; }
    // The processes that mark their own changes hide the modified mark.
    void setSuppressModifiedMark(bool suppress) { m_suppressModifiedMark = suppress; }
    const std::shared_ptr<ADocMemento>& lastMemento() const { return m_lastMemento; }

    TDocMementoPtr doc_createMemento() override;
    bool doc_restoreMemento(const TDocMementoPtr& memento) override;
    bool doc_doRenameAs(const QString& newPath, QStringList* oldPaths, QStringList* newPaths, int index) override;
    bool doc_canRenameTo(const QString& path, QString* existing) override;
    bool doc_prepareRename() override;
    bool doc_canRename(bool interactive) override;
    // The base check, then every file with its image files and its marker
    // file (listed even when it does not exist).
    bool doc_canDelete(bool verbose, QStringList* paths) override;
    bool doc_isFile(const QString& path) override;
    QString doc_displayName(unsigned flags) override;
    bool doc_isModified() override;
    QString doc_closeQuestion(unsigned flags) override;
    void doc_discardChanges() override;
    void doc_revert(bool ask) override;
    // The base list, then the existing marker file beside every audio file.
    bool doc_savedFilePaths(bool verbose, QStringList* paths) override;
    bool doc_setFilePaths(const QStringList& paths) override;
    bool doc_isNewLocation(const QStringList& paths) override;
    QString doc_infoText() override;

    // --- cropping ---
    // The range's frames leave the masked channels (at most 64); with the
    // file's whole mask its markers go too and later ones move back.
    void deleteRangeInChannels(const TAudioRange& range, bool keepEndMarkersAtStart);
    // Only the range stays (a part of the channels: the rest of them is
    // silenced); returns the range that stays selected.
    TAudioRange cropToRange(const TAudioRange& range, bool withFades);

    // --- document information ---
    // True at once for equal rates, else the user's answer to pasting anyway.
    static bool confirmPasteSampleRate(const TWave& destination, const TWave& source);
    // Whether a file saved this way can take the place of the document's audio.
    bool isSaveKindCompatible(int32_t saveKind, const TAudioFileFormatConfig& config) const;
    QString formatDescription() const;
    // Note, octave and cents of the root key; empty without sampler data.
    QString rootKeyText() const;
    // Read from the iXML chunk on first request.
    const TSequencerProjectInfo& sequencerProjectInfo();
    bool hasSequencerProject() { return !sequencerProjectInfo().projectPath.isEmpty(); }
    void reloadRenderedSequencerProject();

    // --- saving ---
    // Whether "BackgroundFileSaving" is off: saving while closing waits.
    bool doc_syncSaveOnClose() override;
    bool doc_save(QWidget* parent, const QString& helpToken, bool wait) override;
    bool doc_isSavingInBackground() override { return m_stateWord == 2; }
    bool doc_adjustPathForFormat(QString* path, const TFileFormatPtr& format) override;
    // The format proposed for saving (the stored one, the file's own or the
    // global default).
    TFileFormatPtr doc_defaultFileFormat(const TSaveRequest& request, const QString& path) override;
    QString doc_defaultSaveName() override;
    bool doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                         const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options,
                         bool wait) override;
    // The format kept for the next saves; none: the file's own.
    void setSaveFormat(std::shared_ptr<TAudioFileFormatConfig> format) { m_saveFormat = std::move(format); }
    // The whole save of one document, in the caller's thread (the main
    // thread, or the saving thread with inBackground). The request's mode may
    // become 4 (a copy the document does not take) or 8 (encoded). In the
    // foreground a pending "Audio File Rewritten" transaction goes into the
    // slot when one is given, else it closes before the return.
    bool performSave(QWidget* parent, std::shared_ptr<TAudioFileFormatConfig> format, const QString& target,
                     TSaveRequest& request, IProgressObserver* observer, bool inBackground, bool reportErrors,
                     std::unique_ptr<TScopedWaveTransaction>* transactionSlot);
    // Writes the whole document (file index -1) or one file of a two-file
    // document / one channel (index 0 or more) into the target; the paths
    // written are appended.
    bool writeAudioFile(QWidget* parent, const TAudioFileFormatConfig& format, const QString& target,
                        int32_t fileIndex, const TSaveRequest& request, IProgressObserver* observer,
                        QStringList& writtenPaths);
    // The end of a background save on the main thread: the written files
    // become the document's, and the pending transaction closes as the saved
    // version.
    void afterSaving(int32_t mode, const std::shared_ptr<TAudioFileFormatConfig>& format,
                     const QStringList& writtenPaths, const QStringList& oldPaths, const QString& displayName,
                     std::unique_ptr<TScopedWaveTransaction> transaction);
    // With unsaved changes, the interactive save; true at once otherwise.
    bool saveIfModified(QWidget* parent);
    // 1 idle, 2 while a background save is queued or running.
    void setSavingState(uint32_t state);
    // The last save that went through the encoding route.
    const std::shared_ptr<TAudioFileFormatConfig>& lastEncodedFormat() const { return m_lastEncodedFormat; }
    const QString& lastEncodedPath() const { return m_lastEncodedPath; }
    // The open audio files at the path that the current model or a version
    // of the history reads.
    QList<std::shared_ptr<TAudioFile>> openFilesAt(const QString& path) const;

    // --- background tasks ---
    // Registers (running) or removes a background task of a kind and id;
    // the views hear when the set stops or starts being empty.
    void setBackgroundTask(bool running, int32_t kind, int64_t id);
    bool hasBackgroundTask(int32_t kind, int64_t id) const;
    bool hasBackgroundTasks() const { return !m_backgroundTasks.empty(); }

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
    // Every client (each window of the document) hears the codes in turn
    // until its connection ends.
    [[nodiscard]] TLatentSubjectConnection addClientNotifier(TClientNotifier notifier);
    int64_t clientNotifierCount() const { return m_notifiers.observerCount(); }

    // --- the exportable range ---
    // The prepared export of the selection (drag-out, clipboard); cleared by
    // any change of selection, edit channels or data.
    const TExportableRangeCache& exportableRange() const { return m_exportableRange; }
    void setExportableRange(const TExportableRangeCache& cache) { m_exportableRange = cache; }

    // Every channel with cursor mode 1; else the focused channels within
    // the file, or all of them when none is.
    uint64_t editChannelMask() const;
    uint64_t editChannels() const override { return editChannelMask(); }

    // --- mute and solo ---
    uint64_t muteMask() const { return m_muteMask; }
    void setMuteMask(uint64_t mask) { m_muteMask = mask; }
    uint64_t playableChannels() const;
    uint64_t mutedChannels() const { return channelMask() & ~playableChannels(); }
    void applyMuteSolo();
    // While this document plays, hands the mask to the playback queue.
    void sendMutedChannelsToPlayback(uint64_t muted, int32_t midSideFlag);
    int32_t midSideMuteFlag(uint64_t muted) const;
    uint64_t playingChannels() const { return m_playingChannels; }
    // The editing control's flag for the channels that still play (stereo).
    using TMidSideFlagSource = std::function<int32_t(const TWave&, uint64_t playing)>;
    void setMidSideFlagSource(TMidSideFlagSource source) { m_midSideFlag = std::move(source); }

    // --- transients ---
    struct TTransients
    {
        std::vector<int64_t> first;
        std::vector<int64_t> second;
    };
    // The detector the processing layer installs; it fills both lists.
    using TTransientDetector =
        std::function<void(const TWave&, int64_t start, uint64_t channels, int32_t midSideMode, TTransients&)>;
    static void setTransientDetector(TTransientDetector detector);
    void detectTransients(int64_t start, uint64_t channels, int32_t midSideMode);
    const TTransients& transients() const { return m_transients; }
    // Cue points found in the background replace the cached lists.
    void setTransients(TTransients lists) { m_transients = std::move(lists); }
    void clearTransientCache() { m_transients = {}; }
    struct TTransientSelection
    {
        int64_t position = 0;
        int64_t first = 0;
        int64_t last = -1; // -1: nothing found
    };
    // Qt::Key_Left or Qt::Key_Right: the selection grown to the nearest
    // transient on that side.
    TTransientSelection selectToTransient(int32_t key, int64_t cursor, TAudioRange::TRange selection,
                                          int32_t midSideMode);

    // --- selection ---
    // Cut to the file and its channels (all of them when the mask holds
    // none); an empty range clears. The selection as it now is.
    TAudioRange setSelectedRange(TAudioRange::TRange range, uint64_t channels, BUserAction userAction) override;
    void clearSelection() override;
    void selectFrom(int64_t position) override;
    void selectTo(int64_t position) override;
    // The one way the cursor moves; whether the position or the channels changed.
    bool setCursor(uint64_t channels, int64_t position, bool refresh, BUserAction userAction);
    void setFocusedChannels(uint64_t channels, bool notify);
    // Cycles the focused channel (with cursor mode 0 and more than one channel).
    void toggleEditChannel(bool backwards, bool skipAll);
    // By steps of the control; right stops just after the last frame.
    void moveCursorLeft(IWaveCursorControl& control, int64_t steps, bool centre);
    void moveCursorRight(IWaveCursorControl& control, int64_t steps, bool centre);
    // The editing control of the document's first view; installed by the view layer.
    using TCursorControlLookup = std::function<IWaveCursorControl*(TWave&)>;
    static void setCursorControlLookup(TCursorControlLookup lookup);
    void moveCursorBySteps(int32_t steps) override;
    // Just after the last frame.
    void moveCursorToEnd();
    void moveCursorToSelectionStart();
    void moveCursorToSelectionEnd();
    void onPlaybackPosition(int64_t position) override;
    void notifyViewEvent(int32_t number) override { notify(kNotifyRefresh + number, 0, 0); }
    void notifyViewValue(int64_t value) override { notify(kNotifyViewValue, value, 0); }

    // --- zero crossings and new markers ---
    // The nearest rising zero crossing within the scan range, searched
    // towards the end (forward) or the start; the position when none.
    int64_t snapToZeroCrossing(int64_t position, bool forward) const override;
    // After a selection gesture: the start moves back and the end on to a
    // rising zero crossing, when "SnapToZeroCrossing" is on and the control
    // shows a waveform (display type 0 or 4). The editing control calls it.
    void snapSelectionToZeroCrossings(bool snapStart, bool snapEnd, int32_t displayType);
    // One "New Marker" undo step; a negative position is the document's
    // position for new markers. Snapped by the editing control the lookup
    // finds.
    TRetainPtr<TMarker> addMarker(int32_t type, const QString& name, const QString& comment,
                                  int64_t position) override;
    using TMarkerAdjusterLookup = std::function<const IMarkerPositionAdjuster*(TWave&)>;
    // Installed by the view layer; without it new markers are not snapped.
    static void setMarkerAdjusterLookup(TMarkerAdjusterLookup lookup);
    // marker creation
    // "New Marker Pair", named after the range kind of the start type.
    void createMarkerPair(int startType, int endType, const QString& startName, const QString& endName,
                          const QString& comment, bool flag) override;
    // Snapped by the editing control the marker-adjuster lookup finds; null without one.
    TRetainPtr<TMarker> createMarker(int type, const QString& name, const QString& comment,
                                     qint64 position) override;
    // The marker lists and the views take the markers, the filter and the
    // marker selection again (document event 0).
    void notifyMarkersChanged();
    // end of marker creation
    // Writes the whole current model into a new file at path, block by block
    // on the calling thread, without the master section; throws TException.
    void exportToFile(const TAudioFileFormatConfig& format, const QString& path, int32_t option,
                      int64_t* frameCounter) const;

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
    // The set of running background tasks became non-empty (true) or empty.
    void signalBackgroundTasks(bool running);

public slots:
    // Clears the exportable range (the audio clipboard calls it before a new export).
    void resetExportedRange() { m_exportableRange.reset(); }

private:
    // A file written for a file index, to become the document's when the
    // save is in place (applied on the main thread).
    struct TWrittenFile
    {
        int32_t fileIndex = -1;
        QString path;
    };
    void adoptWrittenFiles(TScopedWaveTransaction* transaction);

    void notify(int32_t code, int64_t value, int64_t value2);
    void moveCursorTo(int64_t target);
    void moveCursorBy(IWaveCursorControl& control, int64_t target, bool centre, bool towardsRight);

    TSubject<void(int32_t, int64_t, int64_t)> m_notifiers;
    mutable QRecursiveMutex m_mutex;
    TWaveVersionManager m_versions;
    TSubject<void(const TWaveModel&, const TWaveEditState&, const TWaveModel&)> m_versionObservers;
    TExportableRangeCache m_exportableRange;
    TWaveEditState m_editState;
    uint64_t m_muteMask = 0;
    uint64_t m_playingChannels = 0;
    TMidSideFlagSource m_midSideFlag;
    TTransients m_transients;
    uint32_t m_stateWord = 0;
    TQuickMarkers m_quickMarkers;
    int64_t m_changeStamp = 0;
    TRetainPtr<TWaveModel> m_snapshot;
    int32_t m_snapshotKey = 0;
    std::optional<TWaveMetadata> m_metadataCopy;
    bool m_markerFileFlags[2] = {false, false};
    bool m_suppressModifiedMark = false;
    std::shared_ptr<ADocMemento> m_lastMemento;
    std::shared_ptr<TAudioFileFormatConfig> m_saveFormat;
    std::shared_ptr<TAudioFileFormatConfig> m_lastEncodedFormat;
    QString m_lastEncodedPath;
    QList<TWrittenFile> m_writtenFiles; // under m_mutex
    std::vector<std::pair<int32_t, int64_t>> m_backgroundTasks;
    std::optional<TSequencerProjectInfo> m_sequencerProject;
};
