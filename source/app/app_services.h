#pragma once

// What the application object and its main-thread messages ask of the
// layers above them: documents, audio objects and markers, playback and
// recording, the device layer, rendering, montages, video, remote control,
// the style and the tool windows. Those layers install their entries at
// start-up; an entry that is not installed gives the neutral answer noted
// beside it, so the application runs with none. Main thread only, except
// where an entry says otherwise.
//
// Documents, audio files, marker sequences and speaker maps are the higher
// layers' types, known here only by name: a retained document travels as a
// TDocumentRef whose deleter releases the reference the document layer took.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TAudioFile;
class TDocument;
class TMarkerSequence;
class ARenderingQueueController;

// One retained document; null when none.
using TDocumentRef = std::shared_ptr<TDocument>;
using TAudioFileRef = std::shared_ptr<TAudioFile>;
using TMarkersRef = std::shared_ptr<TMarkerSequence>;

// A new montage of audio files (or of one document), with its insert options.
struct TNewMontageRequest
{
    QStringList files;
    TDocumentRef document;             // instead of the files when set
    QVariant audioFormat;              // the output format of the rendering, when known
    int32_t channelCount = 0;          // 0: as the files say
    QList<QPair<int64_t, int64_t>> regions; // frame ranges of the files
    int64_t rateNumerator = 1;         // sample-rate ratio of the regions
    int64_t rateDenominator = 1;
};

// Everything a rendering hands back to the document it came from.
struct TWriteBackRequest
{
    QVariant location;
    TDocumentRef sourceDocument;
    int64_t targetId = 0;
    const ARenderingQueueController* controller = nullptr;
    int64_t first = 0;
    int64_t last = -1;
    TAudioFileRef audioFile;
    TMarkersRef markers;
    uint8_t options[4] = {0, 0, 0, 0};
    int32_t routing = 2;
    int32_t mode = 2;
    QString taskText;
    QObject* target = nullptr;
    // The values of the file output task that only the write-back reads.
    std::shared_ptr<const void> passThrough;
};

// An audio-file document over a written file (with or without a window).
struct TRenderedFileRequest
{
    TAudioFileRef audioFile;
    QString path;
    TMarkersRef markers;
    QString title;
    QVariant region;
    bool openFlag = false; // option B
    bool option = false;   // option D
    int64_t targetId = 0;
    QVariant location;
};

// The general preferences of the alarm after long tasks.
struct TAlarmPreferences
{
    bool afterLongTask = false; // "PlayAlarmAfterLongTask"
    bool blockingOnly = false;  // "AlarmForBlockingTasksOnly"
    int minimumSeconds = 0;     // "AlarmTimeAsSeconds"
};

struct TAppServices
{
    // --- documents ---
    // Opens the file (or finds it open) docked at location; null on failure.
    std::function<TDocumentRef(const QString& path, const QVariant& location)> openFile;
    // The document manager's document of that id; null when none.
    std::function<TDocumentRef(int64_t id)> documentById;
    std::function<int64_t(const TDocument*)> documentId; // 0
    // The document as the Qt object views and signals know it; null.
    std::function<QObject*(TDocument*)> documentObject;
    std::function<void(TDocument*, bool end, int32_t value, int64_t key)> backgroundRegistration;
    std::function<bool(const TDocument*)> isAudioObject; // false
    // The channel count of an audio object; 0 for another document.
    std::function<int32_t(const TDocument*)> channelCount;
    // The sample rate of a montage; 0 for another document.
    std::function<int32_t(const TDocument*)> montageSampleRate;
    // Sets the master-section routing mode of an audio object.
    std::function<void(TDocument*, int32_t mode)> setMasterSectionRouting;
    std::function<bool(const TDocument*)> writeBackSuppressed;  // false
    std::function<bool(const TDocument*)> projectContains;      // true
    // The first item of an audio-file document is null (or it has none).
    std::function<bool(const TDocument*)> hasNullFirstItem;     // false
    std::function<bool(const TDocument*)> isUntitled;           // false
    std::function<void(TDocument*, int64_t sourceId)> linkToSource;
    // The document's file is that path.
    std::function<QString(const TDocument*)> documentFilePath;  // empty
    std::function<TMarkersRef(const TDocument*)> currentMarkers; // null
    // The recent-files history under a document type name, with a time and a kind.
    std::function<void(const QString& path, const QString& typeName, int64_t time, int kind)> addToFileHistory;
    // An audio file opened as a document without a window; null on failure.
    std::function<TDocumentRef(const QString& path)> openFileWithoutWindow;
    std::function<int64_t(const TDocument*)> documentLength; // 0
    // The first and last frames of the whole document; (0, -1) when none.
    std::function<QPair<int64_t, int64_t>(const TDocument*)> documentRange;
    // A new audio-file document holding frames first to last of another.
    std::function<TDocumentRef(const TDocument*, const QString& title, int64_t first, int64_t last)>
        copyRegionToNewWave; // null
    std::function<QString(const QObject* document)> documentTitle; // the object's name
    // The open montages and the audio-file documents one of them uses.
    std::function<QList<QObject*>()> openMontages;                     // none
    std::function<QList<QObject*>(QObject* montage)> montageAudioFiles; // none
    // The user's choice among documents (a selection dialog in a mode).
    std::function<QList<QObject*>(QWidget* parent, const QList<QObject*>& documents, int mode)>
        selectDocuments; // none
    // The audio-file document of that file reloads it; the montages that use
    // it refresh their clips.
    std::function<void(const QString& path)> reloadRenderedFile;
    std::function<bool(const QObject*)> isMontage;             // false
    std::function<bool(const QObject*)> isWaveDocument;        // false
    std::function<bool(const QObject*)> montageEffectsCreated; // true
    std::function<void(QObject* montage)> createMontageEffects;

    // --- rendering, files and markers ---
    std::function<TDocumentRef(const TWriteBackRequest&)> writeBackRendering; // null
    std::function<TDocumentRef(const TRenderedFileRequest&)> createWaveFromRenderedFile; // null
    std::function<TDocumentRef(const TRenderedFileRequest&)> openRenderedAudioFile; // null
    std::function<QString(const TAudioFileRef&)> audioFilePath; // empty: no file object
    std::function<bool(const TMarkersRef&, const QString& path)> writeMarkerFile; // false
    // The peak file of a path; mode 2 for a temporary rendering, 0 for a target.
    std::function<QString(const QString& path, int mode)> peakFilePath; // empty: no peak file
    // The process-wide option to write markers beside replaced files.
    std::function<bool()> markerExportEnabled; // false

    // --- montages ---
    std::function<TDocumentRef(const TNewMontageRequest&)> createNewMontage; // null
    std::function<TDocumentRef(const QString& montage, const QString& cuePath)> importCueSheet; // null
    // Clears the montage clipboard; whether it held something.
    std::function<bool()> clearMontageClipboard;

    // --- playback, recording, devices ---
    std::function<void(int flag)> stopPlayback;
    std::function<bool()> isPlaying;             // false
    std::function<QObject*()> playingDocument;   // null
    // The transport's loop option for the kind of the document.
    std::function<bool(const QObject* document)> isLoopOn; // false
    // Playback restarts from the document's playback position (its edit
    // cursor when it does not play).
    std::function<void(QObject* document)> storeRestartPosition;
    // The recording dialog's state; 2 while recording.
    std::function<int()> recordingState; // -1
    std::function<void()> playAlarmSound;
    std::function<bool()> isRecording; // false
    std::function<void()> showRecordingWindow;
    std::function<void()> closeRecordingWindow;
    std::function<void()> stopRecording;
    std::function<int()> processingBlockSize; // 0: no device facade
    std::function<void()> deviceCheck;         // the facade's periodic check and idle step
    std::function<void()> resetDeviceAfterStop;
    std::function<void()> stopBuiltInDeviceTest;
    std::function<void()> releaseDeviceIfInactive;
    // Suspends the playback queue, then the device facade (the driver goes
    // to another program). Any thread.
    std::function<bool()> deviceFacadeExists; // false
    std::function<void()> suspendPlaybackQueue;
    std::function<void()> suspendDeviceFacade; // releases the driver to another program; any thread
    // The user's VST 3 preset folder.
    std::function<QString()> vst3UserPresetFolder; // empty
    // The VST 3 preset folder of a plug-in of a vendor (empty names: the root).
    std::function<QString(const QString& plugin, const QString& vendor)> pluginPresetFolder; // empty

    // --- video ---
    std::function<void(const QString& path, ARenderingQueueController* controller)> replaceVideoAudio;

    // --- remote control ---
    std::function<void()> sequencerPoll;
    // The remote control's modifier mask and one of its bits.
    std::function<uint32_t()> remoteModifierWord;               // 0
    std::function<void(int bit, bool on)> setRemoteModifierBit;
    // Sends a parameter's current value to the devices.
    std::function<void(const QByteArray& context, const QByteArray& name)> sendParameterFeedback;
    // Sends the current values of those parameters (every one of the
    // context for an empty list).
    std::function<void(const QByteArray& context, const QList<QByteArray>& names)> refreshRemoteParameters;
    std::function<bool()> masterSectionBypassed; // false
    std::function<void()> toggleMasterSectionBypass;
    // The keyboard's modifier bits (1 Shift, 2 Alt, 4 Control, 8 Meta)
    // combined with remote control's own held buttons. Any thread.
    std::function<void(uint32_t keyboardBits)> setRemoteKeyboardModifiers;

    // --- periodic steps of other layers (10 Hz) ---
    std::function<void()> flushLogging;
    // Moves the cursor of the audio object's view one step: direction 1
    // forwards, 2 backwards.
    std::function<void(QObject* audioObject, int direction, int modifierMode)> stepCursorMove;
    // The montages' periodic step, once a minute while a window is active.
    std::function<void(int64_t now)> montagePeriodicStep;
    std::function<void()> widgetUtilitiesStep;
    std::function<void(int stage)> audioFileDocumentsStep;
    std::function<void()> audioFileLayerStep;

    // --- the edit cursor of the active audio object ---
    std::function<QObject*()> activeAudioObject;                    // null
    std::function<void(QObject* audioObject, bool blink)> editCursorTick;
    std::function<bool(QObject*)> isOpenDocument;                    // false

    // --- windows and style ---
    std::function<QString()> pluginVersionText;  // empty
    std::function<QStringList()> aboutCredits;    // none
    std::function<void()> ensureMasterSection;
    std::function<void()> closeMonitorWindows;
    std::function<QPixmap(const QString& name, int size)> fadeShapePixmap; // null pixmap
    std::function<QIcon(const QString& name)> namedIcon;                  // empty icon
    std::function<bool()> isDarkColorScheme;                              // false
    std::function<bool()> isDefaultColorScheme;                           // false
    std::function<QColor(int role)> paletteColor;                         // invalid
    // The style's own colours: "tabBarIcon", "montageIcon", "tab0" to "tab3".
    std::function<QColor(const QString& name)> styleColor;                // invalid
    std::function<void()> refreshThemeTables;
    // Opens the effect editor of a clip ("clip") or a track ("track") of the
    // montage shown by widget.
    std::function<void(QWidget* widget, const QString& kind, int64_t id)> editEffects;
    // The main workspace's transport bar takes the Space key itself.
    std::function<bool()> transportTakesSpace; // false
    // The main window reports an operation in progress.
    std::function<bool()> mainWindowBusy; // false
    // The backstage view of the main window, when visible inside it; closes it.
    std::function<bool()> closeVisibleBackstage; // false
    // The focus widget lies in a backstage view.
    std::function<bool(QWidget*)> inBackstageView; // false
    // A visible, enabled default button of the active dialog takes Enter,
    // or (returnKey) Return.
    std::function<bool(bool returnKey)> activeDialogTakesKey; // false
    std::function<bool(QWidget*)> takesTextInput;             // false: only the Qt text widgets
    // The hand-over of a "protocol-uri" value to the service that asked for it.
    std::function<void(const QString& value)> handleProtocolUri;

    // --- views, preferences and dialogs of other layers ---
    std::function<TAlarmPreferences()> alarmPreferences;     // no alarm
    std::function<bool()> waveDisplaysFileExtensions;        // false
    std::function<void(int page)> openBackstagePage;
    // The plug-in window whose caption bar was pressed last, while it exists.
    std::function<QWidget*()> pressedPluginWindow;           // null
    // The modal dialog of text variables and snippets on a page.
    std::function<void(QWidget* parent, const QByteArray& page)> showVariablesDialog;
    // The name of the plug-in registered under a key; empty when none is.
    std::function<QString(const QString& key)> pluginName;
    // The active audio-file and montage views (their view widgets); null.
    std::function<QWidget*()> activeWaveView;
    std::function<QWidget*()> activeMontageView;
    // The main window's control window is the active top-level window.
    std::function<bool()> controlWindowActive;                // false
    std::function<bool(const QObject* view)> isWaveView;      // false
    std::function<bool(const QObject* view)> isMontageView;   // false
    // The notification centres: the current view, and the active view.
    std::function<void(QObject* view)> setWaveCurrentView;
    std::function<void(QObject* view)> setMontageCurrentView;
    std::function<void(QObject* view)> setActiveView;         // both centres and the edit area
    std::function<void(QObject* view)> announceNewActiveView; // the document manager's signal
    // The type of the main edit area's current document; empty.
    std::function<QString()> editAreaCurrentType;
    std::function<bool(const QString& typeName)> projectHasActiveDocumentOfType; // false
    std::function<bool(const QString& typeName)> fileGroupsHoldDocumentOfType;   // false
};
TAppServices& AppServices();
