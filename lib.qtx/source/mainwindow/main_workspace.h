#pragma once

// TMainWorkspace: the program's one main window. The start-up object
// creates it once after the global services and the application's late
// initialisation; it lives until the application quits. It hosts the edit
// area with the file tab groups, the tool windows, the ribbon, the
// transport bar and the backstage view; it owns the action registry of the
// global commands, takes part in the start-up through its two layout
// hooks, carries out or refuses the user's request to close the
// application, and offers the views a few shared services: navigation
// synchronisation between audio views, the cache of track-control icons,
// the blinking master-section indicator and the deferred change
// notification of documents.
//
// Other subsystems reach it through instance(), set from the start of its
// construction to the start of its destruction. What it asks of the audio
// and editor layers above it goes through MainWorkspaceHooks(). Main
// thread only.

#include "foundation/events/connection.h"
#include "foundation/events/event_publisher.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"
#include "lib.qtx/source/mainwindow/dock_factories.h"
#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDocView;
class TEditArea;
class TFileItemTabbedArea;
class TMenu;
class TTransportBar;

// The window's close state: idle, a close under way, closed.
enum class EMainWorkspaceCloseState : int32_t {
    Idle = 0,
    Closing = 1,
    Closed = 2,
};

class TMainWorkspace : public TAppMainWindow, public TEventObserver, public ATimeFormatSupplier
{
    Q_OBJECT

public:
    // The blink timer's period.
    static constexpr int kBlinkPeriodMs = 300;

    TMainWorkspace();
    ~TMainWorkspace() override;

    // The one main workspace; null before its construction and from the
    // start of its destruction.
    static TMainWorkspace* instance();

    // --- services for the views ---
    // Asks the main window to have a clip's envelope edited.
    static void EmitEditEnvelope(qint64 clipId, int envelopeType, int envelopePart);
    // Hands a navigation record to every audio view on the next turn of the
    // event loop; publications before then coalesce into the last one, and
    // publications while the record is being handed out are dropped.
    static void PublishNavigation(const QVariant& record);
    // The icon of one of the track-control icon ids; a null icon otherwise.
    static QIcon TrackControlIcon(quint64 iconId);
    // The edit area's active tab group; null when none.
    static TFileItemTabbedArea* ActiveFileItemTabbedArea();
    static bool IsActiveDocumentNotAudioFile();

    // Carries out a start-up choice (or a later one of the start dialog).
    void ApplyStartupSetup(const TStartupSetup& setup, bool atStart);
    // Emits TDocument::signalDataChanged on every registered object that
    // still exists, in the order of the set, and empties the set.
    void NotifyRegisteredObjects();
    EMainWorkspaceCloseState closeState() const { return m_closeState; }

    // --- members (released in reverse order) ---
    QPointer<QWidget> backstageView;
    TConnectionHandle connectionHandle;
    // Play-session number to the identity of the document whose lead
    // sequence it plays.
    std::shared_ptr<QMap<int, qint64>> leadSequenceState;
    TEditArea* editArea = nullptr;
    TDockFactories dockFactories;
    // Documents in the order they were edited (newest last).
    QList<QPointer<TDocView>> editedFileHistory;
    TTransportBar* transportBar = nullptr;
    TMenu* openFileMenu = nullptr;
    TMenu* newFileMenu = nullptr;
    QVariant pendingNavigation;
    int32_t navigationGuard = 0;
    // Sorted by icon id.
    std::vector<std::pair<quint64, QIcon>> trackIconCache;
    // Sorted by address, at most one entry an object.
    std::vector<std::pair<const QObject*, QPointer<QObject>>> registeredObjects;
    int32_t blinkTimerId = 0;
    int32_t blinkPhase = 0;
    bool focusedAfterRestore = false;

    // --- TMainWindow ---
    QObject* ForwardTarget(const TCommandDescriptor* descriptor, const QVariant& data) override;
    void ActivationChanged(bool active) override;
    void PopupMenuAt(const QPoint& globalPoint) override;
    void PopupAlternateMenuAt(const QPoint& globalPoint) override;
    QObject* AuxiliaryObject() const override;

    // --- TWorkspace ---
    QWidget* wk_backstageView() const override { return backstageView.data(); }
    void wk_open() override;
    // Undoes, resp. redoes, the last view-navigation step.
    void wk_integerHook(int value) override;
    void wk_secondIntegerHook(int value) override;
    void wk_restoredGeneralLayout() override;

    // --- TDocWorkspace ---
    TFileGroupId wk_currentFileGroupId() const override;
    TDocument* wk_previousDocumentOfType(const QByteArray& typeKey) const override;
    TDocument* wk_activeDocumentOfType(const QByteArray& typeKey) const override;
    bool wk_dropFiles(int kind, const TDocViewPlacement& placement, const QMimeData* mimeData, int action) override;
    bool wk_canAcceptMime(const QMimeData* mimeData) const override;
    QList<TRetainPtr<TDocument>> wk_openFiles(const TPathVector& paths, TMetaDocument* documentType,
                                              bool userRequest) override;

    // --- TAppMainWindow ---
    void instantiateProjectTabGroups() override;
    QByteArray hostTabGroupKey(TFileGroupId& group, bool inGroupSite, int documentKind, bool wider) override;
    void keyReleased(int key) override;
    void afterProjectLoaded() override;
    TMenu* openMenuOfDocumentKinds(QWidget* parent, const TOpenPathsCallback& callback) override;
    IPrevNextTabBar* currentFileTabGroup() const override;
    void initApplicationWindow() override;
    void doBeforeRestoreLayout() override;
    void doAfterRestoreLayout(const std::optional<TStartupSetup>& setup) override;
    void quitApplication() override;
    void applyDefaultLayout() override;
    void beforeStartupDialog() override;
    TStartupDialogResult execStartupDialog(QWidget* parent, int flags, const TStartupSetup& current) override;
    void showOnlineHelp() override;

    // --- AControllableParameterProxy ---
    void setParameterValue(const TControllableParameter& parameter, double value, int mode) override;
    void triggerParameter(const TControllableParameter& parameter) override;

    // --- ATimeFormatSupplier ---
    int timeFormatFlags(const QWidget* widget) const override;
    TTimeFormatContext timeMetrics(const QWidget* widget) const override;
    // Takes the format of the current audio object's focused view; false
    // without such a view.
    virtual bool currentTimeFormat();
    virtual QString lengthText(qint64 value);
    virtual QString positionText(qint64 position, bool addOffset);

    // The numeric pad's functors: the n-th file tab of the active file tab
    // area, resp. the n-th ribbon tab (0 toggles the backstage).
    std::function<void(int)> getActivateFileTabFunctor();
    std::function<void(int)> getActivateRibbonTabFunctor();

    QSize sizeHint() const override;

signals:
    void signalMetaDataChanged();
    void signalEditEnvelope(qint64 clipId, int envelopeType, int envelopePart);
    void signalActiveDocChange();
    void signalActiveClipChange();
    void signalAfterRestoreLayout();
    void signalXJExConnectionChange(bool connected);

public slots:
    void _SetBestFocus() override;
    bool _WantedFiles(EFileAction action, EDocType type, const TPathVector& paths) override;
    void _ActFolderPref(int page = 0) override;

    // general commands
    // The new-document-like hook: with no document the backstage's New page
    // for the triggering action's kind.
    void wk_quickNewDocument(TDocument* document) override;
    void _ActNew();
    void _ActNewWave();
    void _ActNewMontage();
    void _ActOpen();
    void _ActOpenWave();
    void _ActOpenMontage();
    void _ActOpenSpecifiedWave();
    void _ActOpenSpecifiedMontage();
    void _ActImportBk();
    void _ActSaveAsBk();
    void _ActExportBk();
    void _ActExplicitOpenTemplate();
    void _ActCreateAudioMontageFromOpenWaves();
    void _ActAddToMontage();
    void _ActCopyOpenFilePathsToClipboard();
    void _ActEditMetaData();
    void _ActMarkerNaming();
    void _ActEditWaveSamplePattern();
    void _ActMontageMetaNormalizer();
    void _ActEditColors();
    void _ActSwitchToWaveWorkspace();
    void _ActSwitchToMontageWorkspace();
    void _ActLastEditedFile();
    void _ActToggleEditedFile();
    void _ActOpenStartupWindow();
    void _ActToggleBackstageView();
    void _ActSwitchToControlWindow();
    void _ActEditPreferences();
    void _ActEditGlobalPreferences();
    void _ActVariablesAndSnippets();
    void _ActEditWavePreferences();
    void _ActMontagePrefs();
    void _ActRemoteControlDevices();
    void _ActEditAudioConnectionsConfig();
    void _ActEditAudioDeviceInputConfig(const TActionRegistry* registry = nullptr);
    void _ActEditShortcuts();
    void _ActTools();
    void _ActAudioPluginSettings();
    void _ActImportFromAudioCd();
    void _ActImportFromAudioCdEx();
    void _ActBatchFileConversion();
    void _ActEditSpectrumDisplaySettings();
    void _ActEditRainbowSettings();
    void _ActShowSpectrumEditTip();
    void _ActAutoPlaySpectralEdits();
    void _ActCancelDefaultInsertAction();
    void _ActKeepUndoneVersions();
    void _ActAcceptanceTesting();
    void _ActExplicitGain();
    void _ActExplicitNormalize();
    void _ActExplicitLevelEnvelope();
    void _ActExplicitLoudnessNormalizing();
    void _ActExplicitPitchBend();
    void _ActExplicitTimeStretch();
    void _ActExplicitSilence();
    void _ActExplicitBleepCensor();
    void _ActExplicitPitchCorrection();
    void _ActFacebook();
    void _ActTwitter();
    void _ActYouTube();
    void _ActSoundcloud();
    void _ActInstagram();
    void _ActGoogle();
    void _ActForum();
    void _ActUrlSupport();
    void _ActUrlUpdate();
    void _ActUrlKorvaneProductPage();
    void _ActUrlHalvornHome();
    void _ActCopyrights();
    void _ActShowWaveClipboard();
    void _ActShowMontageClipboard();
    void _ActRunAllTests();
    void _ActRunAllUiTests();
    void _ActRunAllBenchmarks();
    void _ActRunSpecificTest();
    void _ActDefineSpecificTest();
    void _ActGenerateScriptDoc();
    void _ActOpenMidiProtocolTester();
    void _ActValueMonitoring();
    void _ActAudioQueueMonitoring();
    void _ActDumpWaveInternals();
    void _ActDumpMontageTree();
    void _ActGenerateNextObjectIds();
    void _ActDumpActiveEnvelopeInfo();
    void _ActShowMarkerControl();
    void _ActShowClipList();
    void _ActShowMontageFiles();
    void _ActShowMontageVideo();
    void _ActShowHistory();
    void _ActShowClipEditor();
    void _ActShowMontageWaveMatchingControl();
    void _ActShowCdTracks();
    void _ActShowGroups();
    void _ActShowNotes();
    void _ActShowSampleAttributes();
    void _ActShowFileBrowser();
    void _ActShowLog();
    void _ActShowBackgroundTasks();
    void _ActShowProject();
    void _ActShowMetaData();
    void _ActShowMasterSection();
    void _ActShowInspector();
    void _ActShowWatchFolders();
    void _ActShowBatchPlugins();
    void _ActShowTimeCodeWindow();
    void _ActShowTimeCodeWindow2();
    void _ActAudioLevelMeter();
    void _ActAudioSpectrometer();
    void _ActAudioBitMeter();
    void _ActAudioPhasescope();
    void _ActAudioWavescope();
    void _ActAudioOscilloscope();
    void _ActAudioSpectroscope();
    void _ActShowHideMasterSection();
    void _ActToggleFloatingMeters();
    void _ActControlWindow1();
    void _ActControlWindow2();
    void _ActControlWindow3();
    void _ActControlWindow4();
    void _ActRenameControlWindows();
    void _ActSwitchToPluginWindow();
    void _ActDropCreateBatch();
    void _ActDropCreateMontage();
    void _ActActivateRibbonView();
    void _ActActivateRibbonEdit();
    void _ActActivateRibbonInsert();
    void _ActActivateRibbonProcess();
    void _ActActivateRibbonFade();
    void _ActActivateRibbonEnvelope();
    void _ActActivateRibbonRender();
    void _ActAnimatedVideoInLanes();
    void _ActPlayVideoInLanes();
    void _ActPlayVideoInLanesOnlyIfNoView();
    void _ActLayoutDefault();
    void _ActLayoutComplete();
    void _ActLayoutSmallLaptop();
    void _ActLayoutMiniLaptop();
    void _ActLayoutNoToolWindow();
    void _ActLayoutCd();
    void _ActLayoutAudioEditing();
    void _ActLayoutAudioAnalysis();
    void _ActLayoutRadioWorks();
    void _ActLayoutHugeSceen();
    void _ActLayout2Screens();
    void _ActLayout3Screens();
    void _ActSplitVertically();
    void _ActSplitHorizontally();
    void _ActNewFileGroupAsActiveFileGroup();
    void _ActNewFileGroupSingleTabGroup();
    void _ActNewFileGroupTwoTabGroupsHorz();
    void _ActNewFileGroupTwoTabGroupsVert();
    void _ActNewFileGroupThreeTabGroupsHorz();
    void _ActNewFileGroupThreeTabGroupsVert();
    void _ActNewFileGroupThreeTabGroupsExt();
    void _ActImmobileView();
    void _ActViewFollowsCursor();
    void _ActScrollAudioAlways();
    void _ActMonFxClip();
    void _ActMonFxTrack();
    void _ActMonFxMasterTrack();

    // transport and playback commands
    void _ActGlobalPlayStart();
    void _ActGlobalPlay(int playRangeOptions);
    void _ActGlobalPlayStop();
    void _ActStartPlayback();
    void _ActTogglePlayback();
    void _ActStopPlayback();
    void _ActStop();
    void _ActPlayRange();
    void _ActPlayRange2();
    void _ActPlayFrom();
    void _ActPlayFromAnchor();
    void _ActPlayTo();
    void _ActPlayTillAnchor();
    void _ActLoopPlayback();
    void _ActLoop();
    void _ActTranspAnchCursor();
    void _ActTranspAnchStartOfFile();
    void _ActTranspAnchEnvPoint();
    void _ActTranspAnchSelStart();
    void _ActTranspAnchSelEnd();
    void _ActTranspAnchAnyMarker();
    void _ActTranspAnchRegionStart();
    void _ActTranspAnchRegionEnd();
    void _ActTranspAnchClipStart();
    void _ActTranspAnchClipEnd();
    void _ActTranspRangeSel();
    void _ActTranspRangeMarkers();
    void _ActTranspRangeClip();
    void _ActTranspRangeXFade();
    void _ActTranspRangeFadeIn();
    void _ActTranspRangeFadeOut();
    void _ActAutoSelectRange();
    void _ActAutoSelectAnchor();
    void _ActMoveCursorBack();
    void _ActSkipMode();
    void _ActTogglePreRoll();
    void _ActTogglePostRoll();
    void _ActToggleTransportExtension();
    void _ActPrevAnchor();
    void _ActNextAnchor();
    void _ActShowPlaybackRange();
    void _ActShowPlaybackAnchor();
    void _ActShowPlaybackRollTimes();
    void _ActApplyTransportPreset();
    void _ActStartLeadSequence();
    void _ActResumeLeadSequence();
    void _ActSimulShift(bool pressed);
    void _ActSimulAlt(bool pressed);
    void _ActSimulControl(bool pressed);
    void _ActSimulMeta(bool pressed);
    void _ActLockParamAtMouse(bool lock);
    void _ActStartRender();
    void _ActStartRenderRealTime();
    void _ActRecordButton();
    void _ActStandardRecordBox();
    void _ActRecord();

private slots:
    // Playback started or stopped; a stop with its last position.
    void _PlayStopChange();
    void _OnPlaybackStop(int playSessionId, frame_t lastPlayPos);
    // A file tab area's remove button; the control windows were renamed.
    void _RemoveTabGroup();
    void _UpdatedControlWindowNames();
    void _DeliverNavigation();
    void _DrovarnAudioEventFileChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    QObject* currentTabDocument() const override;

private:
    void addGlobalActions();
    void connectPlayback();
    // Posted by ApplyStartupSetup for an empty document of the setup's kind.
    void createEmptyDocumentOfKind(const TStartupSetup& setup, bool atStart);

    EMainWorkspaceCloseState m_closeState = EMainWorkspaceCloseState::Idle;
};

// The ids of the track-control icons TrackControlIcon knows (process-wide,
// taken when the program starts).
quint64 TrackSoloIconId();
quint64 TrackSoloDefeatIconId();
quint64 TrackMuteIconId();

// Registers an object for the change notification that follows the next
// playback stop; nothing without a main workspace.
void RegisterWithMainWorkspace(QObject* object);

// The application's handling of its last window closed reads the main
// workspace's close state; where still empty, a new view's dock place
// (and its file group when none was given) comes from the main
// workspace's host search.
void InstallMainWorkspaceHooks();

// The factory layouts built into the program: "def", "complete", "laptop",
// "mini_laptop". A name this edition does not ship, or a resource that does
// not read as a window layout, changes nothing.
void ApplyFactoryWindowLayout(const char* name);
