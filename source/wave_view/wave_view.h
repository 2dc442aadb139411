#pragma once

// TWaveView: the document window of an audio file. Two editing controls in
// a vertical splitter (the overview on top, the main control below) over a
// status bar with the position, cursor, selection, zoom, key and format
// indicators. The window owns the mouse tool of both controls, chooses
// their display styles, remembers its layout in TWaveViewMemento and
// refreshes the cursor- and selection-dependent commands while it is the
// active audio-file window. Main thread only.

#include "source/audio_objects/views/audio_object_view.h"
#include "source/shared/retain_ptr.h"
#include "source/wave/wave_model.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_styles.h"

#include "foundation/events/connection.h"
#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/doc_memento.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

class QGridLayout;
class TAudioFile;
class TMarkerSequence;
class QHBoxLayout;
class QLabel;
class QSplitter;
class QStatusBar;
class QToolButton;
class TDocument;
class TMainWorkspace;
class TMenu;
struct TAudioRange;
class TStatusBarLabel;
class TWave;
class TWaveControl;
class TWaveView;

// The mouse tools of an audio-file window.
enum EWaveTool : int32_t {
    kWaveToolRangeSelection = 0,
    kWaveToolPlay = 1,
    kWaveToolZoom = 2,
    kWaveToolPencil = 3,
    // 4 to 7: the spectrum selection tools.
    kWaveToolFirstSpectral = 4,
    kWaveToolLastSpectral = 7,
};

// How copyRangeToNewDocument treats the channels of the range.
enum EWaveRangeCopyMode : int32_t {
    kWaveCopyAsIs = 0,
    kWaveCopyToStereo = 1, // one channel becomes two
    kWaveCopyMixdown = 3,  // two channels mixed into one by the channel process
};

// The pencil redraws single samples: beyond this zoom there are none to see.
inline constexpr double kWavePencilMaxSamplesPerPixel = 8.0;

// The remembered layout of one audio-file window, kept in the document's memento.
class TWaveViewMemento final : public AViewMemento
{
public:
    int32_t mainSize = 200;
    int32_t overviewSize = 80;
    bool viewsSynchronised = false;
    TWaveSceneState mainState;
    TWaveSceneState overviewState;

    void write(TArchiveSerializer& writer) const override;
    bool read(TArchiveDeserializer& reader) override;
};

// The form of the window, built in code with the object names the rest of
// the editor finds its parts by.
class TWaveViewControls
{
public:
    void setupUi(QWidget* view);

    QGridLayout* m_gridLayout = nullptr;
    QSplitter* m_waveControls = nullptr;
    TWaveControl* m_mainWaveControl = nullptr;
    TWaveControl* m_overviewWaveControl = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QHBoxLayout* m_statusBarLayout = nullptr;
};

// What the window asks of the program beyond its own libraries; without a
// hook the window behaves as noted.
struct TWaveViewHooks
{
    // The application's reduced-interface mode; without it: off.
    std::function<bool()> reducedInterface;
    // The application is quitting (no sequencer notice on close); without it: no.
    std::function<bool()> quitting;
    // Whether the document is being edited for the companion sequencer; without it: no.
    std::function<bool(const TWave& wave)> isSequencerEdit;
    // The companion sequencer's cancelFileEdit with the native path.
    std::function<void(const QString& nativePath)> cancelSequencerFileEdit;
    // The active audio-file window (the notification centre's); without it
    // the centre is asked directly.
    std::function<TWaveView*()> activeWaveView;
    // The application's audio clipboard: its
    // signalAboutToSetExportableAudioRangeClipboard() clears the document's
    // exportable range. Without it only the document's own changes do.
    std::function<QObject*()> audioClipboard;
    // The time-format dialog of the preferences: edits the format in place
    // and answers whether it was accepted. Without it nothing is edited.
    std::function<bool(QWidget* parent, TTimeFormat& format, bool mainControl)> editTimeFormat;
};
TWaveViewHooks& WaveViewHooks();

// The overview starts collapsed when any of these says so, in this order.
struct TWaveOverviewCollapseInputs
{
    bool openWithOverview = true;         // "OpenWaveWithOverView"
    bool reducedInterface = false;
    int32_t channelCount = 2;
    int32_t channelThreshold = 2;         // "waveChannelThresholdToOpenOverview"
    bool overviewInExtraTabGroup = false; // "openWaveWithOverViewInExtraTabGroup"
    // Tab groups of the dock space of the window's file tab area; -1 when
    // the window is not in one or the area has no dock space.
    int32_t tabGroupCount = -1;
};
bool ShouldCollapseWaveOverview(const TWaveOverviewCollapseInputs& inputs);

// The tool a press uses: the override, else Alt alone plays; the overview
// is a zoom strip (Ctrl alone selects), the main control zooms with Ctrl alone.
int32_t WaveEffectiveTool(int32_t tool, int32_t toolOverride, bool mainControl, Qt::KeyboardModifiers modifiers);

struct TWaveSelectionIndicator
{
    QString text;
    QByteArray icon;
};
// The selection's length, or the file's with the ruler icon when nothing is
// selected; the file-size kind counts the bytes the frames take.
TWaveSelectionIndicator WaveSelectionIndicator(int64_t first, int64_t last, int64_t length, const TTimeFormat& format,
                                               const TSamplePattern& pattern);
// "Stereo 16 bit 44.1 kHz", then " [128 kbps]" for a bit rate in bits per second.
QString WaveAudioPropertiesText(const TSamplePattern& pattern, int64_t bitRate);

// What a change of the document refreshes: the cursor commands, the
// selection commands (with a repaint).
struct TWaveChangeRefresh
{
    bool cursorCommands = false;
    bool selectionCommands = false;
};
TWaveChangeRefresh WaveChangeRefresh(bool seenBefore, const TAudioEditState& previous, uint64_t previousFileMask,
                                     const TAudioEditState& current, uint64_t currentFileMask);

class TWaveView : public TAudioObjectView, protected TWaveViewControls
{
    Q_OBJECT

public:
    TWaveView(QWidget* parent, TWave* document, const TWaveViewMemento* memento);
    ~TWaveView() override;

    TWave* wave() const { return m_wave.get(); }
    TWaveControl* mainControl() const { return m_mainWaveControl; }
    TWaveControl* overviewControl() const { return m_overviewWaveControl; }
    QSplitter* splitter() const { return m_waveControls; }
    TWaveScene* mainScene() const;
    TWaveScene* overviewScene() const;

    // --- tools ---
    int32_t tool() const { return m_tool; }
    int32_t toolOverride() const { return m_toolOverride; }
    // The override when set, else the tool.
    int32_t currentTool() const;
    // For a press in the main control (or the overview), with the current
    // keyboard modifiers.
    int32_t effectiveTool(bool mainControl) const;
    int32_t effectiveTool(bool mainControl, Qt::KeyboardModifiers modifiers) const;
    void setTool(int32_t tool, bool notify, bool spectral);
    // -1 clears it.
    void setToolOverride(int32_t tool);

    bool viewsSynchronised() const { return m_viewsSynchronised; }
    void setViewsSynchronised(bool on, TWaveControl* requester);

    TWaveViewMemento* captureMemento() const;
    const QList<int>& userSplitterSizes() const { return m_userSplitterSizes; }

    // --- the window's own operations ---
    // 1 when no control needed a zoom step, 0 when one took it (the overview's answer).
    int32_t refreshHorizontalZoom(double ratio);
    // Always 1: the document goes on to its next view.
    int32_t documentNotification(int32_t code, int64_t value, bool flag);
    void setTransportMarks(const TPlaybackRanges& ranges, int32_t flags);
    TMainWorkspace* mainWorkspace() const;
    // The status-bar indicators in their left-to-right order.
    QLabel* mousePositionLabel() const { return m_mousePosition; }
    TStatusBarLabel* editCursorIndicator() const { return m_editCursor; }
    TStatusBarLabel* selectionIndicator() const { return m_selection; }
    TStatusBarLabel* samplerKeyIndicator() const { return m_samplerKey; }
    TStatusBarLabel* zoomIndicator() const { return m_zoom; }
    TStatusBarLabel* audioPropertiesIndicator() const { return m_audioProperties; }
    // Refreshes the states of "ActScrollTo..." and similar commands.
    void broadcastNavigationPosition() { publishNavigationState(); }

    // --- the base view's operations ---
    void dv_storeMemento() override;
    void dv_setEnabled(bool enabled) override;
    // Undo and redo of the main window reach the editing control.
    void dv_updateUndo(const TActionRegistry* registry) override;
    void dv_updateRedo(const TActionRegistry* registry) override;
    QStatusBar* dv_statusBar() override;
    QPixmap dv_grab() override;
    void cursorBlinkTick(bool active) override;
    bool ensurePositionVisible(int64_t position, int mode) override;
    void applyNavigationState(const TNavigationState& state) override;
    void updateCursor(bool visible) override;
    void publishNavigationState() override;
    bool isNavigationSyncOn() const override;
    void setNavigationSyncOff() override;
    TNavigationStatePtr captureNavigationState() const override;
    QToolButton* masterSectionButton() const override;
    void onNewTimeFormat(int format, const TTimeFormatContext& metrics) override;
    void showPlaybackLocation(const TPlaybackLocation& location, int32_t flags) override;
    void moveCursorBy(int32_t direction, int64_t amount, int32_t unit) override;
    QString timeText(int64_t position, bool formatted) const override;

    // Busy state with flags: on 1 keeps the status-bar message.
    void setInteractive(int32_t on, int32_t flags);

    // 0 left/right, 1 mid/side; 0 without a window.
    static int32_t activeStereoDisplayMode();
    static int32_t stereoDisplayModeOf(TDocument* document);
    // The main scene's time-format kind; 0 without a window.
    static int32_t timeFormatKindOf(TDocument* document);
    // A document over an opened audio file with its markers; joinProject 1
    // inserts it into the project and activates it, another non-zero value
    // only inserts it. Null when the file is not valid or building it throws.
    static TRetainPtr<TWave> createDocumentForAudioFile(std::shared_ptr<TAudioFile> file, int32_t joinProject,
                                                        TRetainPtr<TMarkerSequence> markers = {});
    // A new document over the range of this window's document, inserted
    // into the project; a mixdown of a two-channel file goes through the
    // channel process (an empty range: the whole file), subtract giving
    // left minus right. Null when nothing was made: an empty file, an empty
    // range to copy, a refused mixdown.
    TRetainPtr<TWave> copyRangeToNewDocument(const TAudioRange& range, int32_t mode, bool subtract = false);
    // The time-format dialog on the control's scene format; when accepted
    // the scene repaints and, for the main control, the window takes the
    // new format. Whether it was accepted.
    bool editControlTimeFormat(QWidget* parent, TWaveControl* control);
    // The menu group "Wave", with the icon "wave_ribbon 16" when flags has
    // bit 1; the caller owns it.
    static TMenu* buildAudioFileMenu(QWidget* parent, int32_t id, int32_t flags);

    // The document's first audio-file window; null when it has none.
    static TWaveView* viewOf(TDocument* document);

    // The command lists the change rule refreshes.
    static const QList<QByteArray>& cursorDependentCommands();
    static const QList<QByteArray>& selectionDependentCommands();
    // The change rule of the document's change notifier, given the current
    // model and selection; only the active audio-file window reacts.
    void onModelChange(const TWaveModel& current, const TAudioEditState& selection);

    // The indicator texts, as the status bar shows them.
    QString selectionIndicatorText() const;
    QString audioPropertiesText() const;

signals:
    void signalSpectrumEditing(bool on);
    void signalWaveRepresentationChange(EWaveRepresentation main, EWaveRepresentation overview);

public slots:
    void _UpdatedMainControlXZoom();
    void _SelectStyle();
    void _UpdatedWaveStyle(EChangeScope change);
    void _ChangedMouseFramePosition(TWaveScene* scene, frame_t iFrame, int y);
    void _UpdatedCursorPosition();
    void _UpdatedSelectionRange();
    void _UpdatedAudioProperties();
    void _UpdatedSceneZoomingX();
    void _UpdatedMusicKey();
    void _updateMasterSectionRoutingButtonLook();
    void _OperationDone(const QString& mess, int recommendedReadTimeAsMs, int nElapsedSeconds);

protected slots:
    void _DragStart();
    void _UserResizedSplitter();

private slots:
    // The audio clipboard's notice before a new export.
    void _ResetExportedRange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    // The tool commands' states, after the tool or the display type changed.
    void refreshToolCommands();

private:
    void collapseOverviewIfNeeded(QWidget* parent);
    void buildStatusBar();
    void installDocumentNotifier();

    TRetainPtr<TWave> m_wave;
    bool m_viewsSynchronised = false;
    QLabel* m_mousePosition = nullptr;
    TStatusBarLabel* m_editCursor = nullptr;
    TStatusBarLabel* m_selection = nullptr;
    TStatusBarLabel* m_samplerKey = nullptr;
    TStatusBarLabel* m_zoom = nullptr;
    TStatusBarLabel* m_audioProperties = nullptr;
    QToolButton* m_bypass = nullptr;
    int32_t m_tool = kWaveToolRangeSelection;
    int32_t m_toolOverride = -1;
    QList<int> m_userSplitterSizes;
    // Each window holds its own: two windows on one document both hear it,
    // and a closed one is never called again.
    TSubjectConnection m_notifierSubscription;
    TSubjectConnection m_changeSubscription;
    TRetainPtr<TWaveModel> m_lastModel;
    TAudioEditState m_lastSelection;
};

// The view factory of the audio-file document type: reads the ancillary
// file when the document has no memento yet and builds the window.
TWaveView* CreateWaveView(QWidget* parent, TWave& wave);
// Fills WaveMetaDocumentHooks().createView with CreateWaveView.
void InstallWaveViewHooks();
