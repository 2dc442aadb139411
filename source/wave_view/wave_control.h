#pragma once

// TWaveControl: the editing widget of an audio-file window. It frames one
// display scene with the level ruler, the scroll bars, the zoom and opacity
// wheels, the display-type tabs and a row of switches. The overview flag,
// fixed at construction, marks the upper control of a window, which acts as
// a zoom strip: no navigation history, no navigation sync, no document
// events. Main thread only.

#include "source/shared/retain_ptr.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "lib.qtx/source/widgets/mouse_input.h"
#include "lib.qtx/source/widgets/scroll_bar.h"

#include "foundation/curves/math_map.h"
#include "foundation/events/event_publisher.h"
#include "foundation/undo/chief_operator.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QHBoxLayout;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QtThumbWheel;
class TActionRegistry;
class TArchiveDeserializer;
class TArchiveSerializer;
class TMenu;
class TScrollBar;
class TWave;
class TWaveLevelRuler;
class TWaveScene;
class TWaveView;
struct TPeak;
struct TWaveSceneState;

// --- settings of the editing controls ("WaveControl", "LevelRulerFormat") ---

// The overlays of one control kind (0 main, 1 overview).
struct TWaveControlOverlays
{
    float spectrogramOpacity = 0.0f; // "spo": the waveform over the spectral displays
    bool spectrogramOn = false;      // "spa"
    float waveformOpacity = 0.0f;    // "rwo": the loudness RMS over the waveform
    bool waveformOn = false;         // "rwa"
    float rainbowOpacity = 0.0f;     // "rro": the loudness RMS over the rainbow waveform
    bool rainbowOn = false;          // "rra"
    bool faz = false;                // "faz": kept, not used
    bool editIndicators = true;      // "edm": false after every load

    // The record of a display type: 0 waveform, 4 rainbow, the spectral ones otherwise.
    float& opacity(int32_t displayType);
    bool& enabled(int32_t displayType);
};

struct TWaveControlSettings
{
    std::array<TWaveControlOverlays, 2> views = [] {
        std::array<TWaveControlOverlays, 2> records;
        records[1].editIndicators = false;
        return records;
    }();
    // "lastSelectedWaveformType": 0 waveform, 2 rainbow (the main control's last choice).
    int32_t lastSelectedWaveformType = 0;
    // "LevelRulerFormat": the level-ruler unit of main and overview controls.
    int32_t mainLevelUnit = 0; // "defWaveMainLevelUnit"
    int32_t altLevelUnit = 0;  // "defWaveAltLevelUnit"
};
TWaveControlSettings& WaveControlSettings();
// The group sections' bodies: section "wsc" with "vw" 0 and 1, then
// "lastSelectedWaveformType"; and the two level-ruler units.
void ReadWaveControlSettings(TArchiveDeserializer& reader);
void WriteWaveControlSettings(TArchiveSerializer& writer);
void ReadLevelRulerFormatSettings(TArchiveDeserializer& reader);
void WriteLevelRulerFormatSettings(TArchiveSerializer& writer);

// One entry of the display-mode table: a tab of the editing controls.
struct TWaveDisplayMode
{
    int32_t displayType;
    QString name;
    QString toolTip;
};
// Waveform, Rainbow, Spectrogram: the tabs in their order.
const QList<TWaveDisplayMode>& WaveDisplayModes();

// --- what the controls ask of the program ---
struct TWaveControlHooks
{
    // The application's wheel option (the left button zooms with the wheel,
    // zoom directions turned round); without it: off.
    std::function<bool()> wheelOption;
    // Milliseconds since the application last reported an input gesture of
    // the kind; negative or without it: none.
    std::function<int64_t(int32_t kind)> msSinceInputGesture;
    // A command's state to refresh; without it nothing is refreshed.
    std::function<void(const char* commandKey)> updateCommand;
    // Display settings of a display type (0 style page of the preferences,
    // 1 and 2 spectrogram settings, 4 rainbow settings); without it: nothing.
    std::function<void(TWaveControl* control, int32_t displayType)> showDisplaySettings;
};
TWaveControlHooks& WaveControlHooks();

// The largest peak magnitude of the columns (maximum and minimum, half
// floats) as a fraction of full scale: the running maximum and minimum start
// at 0. The pointers may be null (no data for that channel).
double WaveVisiblePeakMagnitude(const TPeak* const* channels, int32_t channelCount, int32_t count);

// The form of the control, built in code with the object names the rest of
// the editor finds its parts by.
class Ui_WaveControl
{
public:
    void setupUi(QWidget* control, TWaveControl* owner, int32_t overviewIndex);

    QHBoxLayout* hboxLayout = nullptr;
    TWaveLevelRuler* m_levelRuler = nullptr;
    TWaveScene* m_scene = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    TScrollBar* m_vertScrollBar = nullptr;
    QToolButton* m_buttonAutoVertZoom = nullptr;
    QtThumbWheel* m_vertZoomWheel = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QToolButton* m_midSide = nullptr;
    QTabBar* m_sceneSwitches = nullptr;
    QtThumbWheel* m_opacityWheel = nullptr;
    QToolButton* m_viewSettings = nullptr;
    QToolButton* m_sync = nullptr;
    QToolButton* m_viewEditMarks = nullptr;
    TScrollBar* m_horzScrollBar = nullptr;
    QToolButton* m_navigationSyncButton = nullptr;
    QtThumbWheel* m_horzZoomControl = nullptr;
};

// The chief operator is the control's navigation history ("Apply Snapshot"
// operations, at most kNavigationHistorySize).
class TWaveControl : public QWidget,
                     protected Ui_WaveControl,
                     public TEventPublisher,
                     public TEventObserver,
                     public TChiefOperator,
                     public IMarkerPositionAdjuster
{
    Q_OBJECT

public:
    TWaveControl(QWidget* parent, bool overview);
    ~TWaveControl() override;

    bool isOverview() const { return m_overview != 0; }
    TWaveScene* scene() const { return m_scene; }
    // The audio-file window (QWidget::window() stays the top-level widget).
    TWaveView* waveView() const { return m_window; }
    TWave* document() const { return m_document.get(); }

    // Once per control, by the window; savedState may be null.
    void attach(TWaveView* window, TWave* document, const TWaveSceneState* savedState);
    // The window's other control.
    TWaveControl* otherControl() const;
    // The tool a press in this control uses (the window decides).
    int32_t effectiveTool() const;

    // --- linking (synchronised views) ---
    // Null unlinks.
    void linkTo(TWaveControl* other);
    TWaveControl* linkedControl() const { return m_linked; }
    // The linked control shows this control's visible range.
    void followLinked();

    // --- the display ---
    // Switches the scene when the type differs (or forced) and sets the
    // wheels, tool tips and commands up for it.
    void applyDisplayType(int32_t type, bool force);
    int32_t lastWaveformDisplayType() const { return m_lastWaveformType; }
    int32_t styleIndex() const { return m_styleIndex; }
    void setStyleIndex(int32_t index) { m_styleIndex = index; }
    bool midSideDisplay() const { return m_stereoDisplayMode == 1; }
    int32_t stereoDisplayMode() const { return m_stereoDisplayMode; }
    // 4 (kind 1) or 5 (kind 2) in the mid/side display, 0 otherwise.
    int32_t mixedChannelIndex(int32_t kind) const;
    bool editIndicators() const { return m_editIndicators; }
    void setEditIndicators(bool on) { m_editIndicators = on; }
    void repaintLevelRuler();
    // This control's overlay record ("vw" 0 main, 1 overview).
    TWaveControlOverlays& overlays() const;
    // The window's edit cursor is in the visible part of its blink cycle.
    bool cursorVisible() const;

    // --- vertical zoom: one state for the waveform types, one for the spectral ones ---
    double verticalZoomFactor() const { return verticalState().zoom; }
    // Clamped to the current display type's wheel map; centres the vertical
    // scroll range and repaints.
    void setVerticalZoom(double zoom);
    // Waveform types: the zoom that fits the largest visible peak.
    void fitVerticalZoom();
    const IMathMap& verticalZoomMap() const;
    const IMathMap& horizontalZoomMap() const { return m_horzZoomMap; }
    const TScrollBarRange& verticalScrollRange() const { return verticalState().range; }
    // Centre of the vertical scroll range as a fraction of it.
    double verticalPosition() const { return m_verticalPosition; }
    void setVerticalPosition(double position);
    bool automaticVerticalZoom() const { return m_automaticVerticalZoom; }
    void setAutomaticVerticalZoom(bool on) { m_automaticVerticalZoom = on; }
    // The zoom direction of the next horizontal wheel change: 1 in, 2 out, 0 none.
    int32_t horizontalZoomHint() const { return m_horzZoomHint; }

    // --- navigation history and sync ---
    static constexpr int32_t kNavigationHistorySize = 300;
    // The step under way, from the first begin to the matching end.
    struct TNavigationStep
    {
        std::unique_ptr<TOp_ApplyWaveControlSnapshot> pending;
        int32_t nesting = 0;
    };
    TNavigationStep& navigationStep() { return m_navigationStep; }
    bool isApplyingSnapshot() const { return m_applyingSnapshot; }
    void setApplyingSnapshot(bool on) { m_applyingSnapshot = on; }
    // Taken when attached to the document.
    const TWaveViewSnapshotPtr& baselineSnapshot() const { return m_baselineSnapshot; }
    // The state after the last navigation step or cursor move (kind 2).
    const TWaveViewSnapshotPtr& latestSnapshot() const { return m_latestSnapshot; }
    void setLatestSnapshot(TWaveViewSnapshotPtr snapshot) { m_latestSnapshot = std::move(snapshot); }
    bool canNavigateBackwards() const { return lastDoneOperation() != nullptr; }
    bool canNavigateForwards() const { return firstUndone() != nullptr; }
    bool navigateBackwards();
    bool navigateForwards();
    // Hidden in the overview.
    QToolButton* navigationSyncButton() const { return m_navigationSyncButton; }
    bool isNavigationSyncChecked() const;
    bool isInitialised() const { return m_initialised; }

    // --- scrolling and cursor ---
    // side: 0 either, 1 left, 2 right; centres a position outside the view.
    void scrollToShow(int64_t frame, int32_t side);
    // Moves the document's edit cursor by pixels of the scene (left when negative).
    void moveCursorByPixels(int64_t pixels);
    // Sets the document's cursor (negative channels: the document's cursor
    // channels), then scrolls its main control to show it.
    static void setCursorAndShow(TWave& document, int64_t position, int64_t channels, bool centre);
    // One step in and one back of the horizontal zoom.
    void nudgeHorizontalZoom();
    // The frames a number of pixels covers at the scene's zoom.
    int64_t pixelsToFrames(int64_t pixels) const;
    // A frame in the scene's time format.
    QString frameText(int64_t frame) const;

    // The frame clamped to the file; snapped to a zero crossing for the
    // marker and edit kinds that start (0, 6, 8, 11: backwards) or end
    // (7, 9, 12: forwards) something, when that preference is on and the
    // scene shows a waveform.
    int64_t clampAndSnap(int32_t kind, int64_t frame) const;
    int64_t adjustMarkerPosition(int32_t type, int64_t position) const override;

    // --- the form's parts ---
    TWaveLevelRuler* levelRuler() const { return m_levelRuler; }
    TScrollBar* verticalScrollBar() const { return m_vertScrollBar; }
    TScrollBar* horizontalScrollBar() const { return m_horzScrollBar; }
    QtThumbWheel* verticalZoomWheel() const { return m_vertZoomWheel; }
    QtThumbWheel* horizontalZoomWheel() const { return m_horzZoomControl; }
    QtThumbWheel* opacityWheel() const { return m_opacityWheel; }
    QTabBar* displayTabs() const { return m_sceneSwitches; }
    QToolButton* syncButton() const { return m_sync; }
    QToolButton* settingsButton() const { return m_viewSettings; }

    void onObservedEvent(int32_t eventNumber, int64_t value, double number, int64_t value2, const QVariant& variant,
                         TEventPublisher* publisher, int32_t extra) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalNavigationEvent();
    void signalVerticalZoomChange();

private slots:
    void _OnNewAudioObjectSize();

public slots:
    // The document's cursor moved: one immediate navigation entry.
    void _NewCursorPosition();
    void _InitializationFullyDone();
    void _NewWaveRepresentation(int tab);
    void _ViewSettings();
    void _SyncViews(bool on);
    void _TimeZoomMenu(const TActionRegistry* registry);
    void _ResetVerticalOffset();
    void _ResetVerticalZoom();
    void _ResetHorizontalZoom();
    void _OnHorzZoomWheelChange(int index);
    void _OnVertZoomWheelChange(int index);
    void _GuiOnHorzScrolling(int64_t pos);
    void _GuiOnVertScrolling(int64_t pos);
    void _GuiOnResizedRange(EAbsolutePosition fixedEdge, double rangePercent, double posMovedEdge);
    // Steps through the navigation history of the main control.
    void _ActNavigateBackwards(const TActionRegistry* registry);
    void _ActNavigateForwards(const TActionRegistry* registry);
    void _ActNavigateBackwards2(const TActionRegistry* registry);
    void _ActNavigateForwards2(const TActionRegistry* registry);
    void _ActNavigateBackwards3(const TActionRegistry* registry);
    void _ActNavigateForwards3(const TActionRegistry* registry);
    // Commands the status bar calls; they act only when triggered.
    void _ActSynchronizeCursor(const TActionRegistry* registry);
    void _ActEditCursorPosition(const TActionRegistry* registry);
    void _ZoomOutSelectionOrAll(const TActionRegistry* registry);
    void _ActZoomCustom(const TActionRegistry* registry);
    // Spectral editing is not available: these do nothing.
    void _ActWaveToolSpectrumSelection(const TActionRegistry* registry);
    void _ActWaveToolSpectrumSelectionSwitch(const TActionRegistry* registry);
    void _ActWaveToolSpectrumLasso(const TActionRegistry* registry);
    void _ActWaveToolSpectrumBrush(const TActionRegistry* registry);
    void _ActWaveToolSpectrumMagicWand(const TActionRegistry* registry);
    // The display types of the main and the overview control, and the sync switch.
    void _ActOverViewSpectrum(const TActionRegistry* registry);
    void _ActMainViewSpectrum(const TActionRegistry* registry);
    void _ActOverViewWaveform(const TActionRegistry* registry);
    void _ActMainViewWaveform(const TActionRegistry* registry);
    void _ActMainViewSync(const TActionRegistry* registry);
    void _ActMainViewRainbow(const TActionRegistry* registry);
    void _ActOverViewRainbow(const TActionRegistry* registry);

    // marker commands
    // Each reports its state to the registry that asks for it, and acts
    // only when it is triggered. The registry calls them with itself (as
    // the control's other commands); the markers window without.
    void _ActInsertGenericMarker(const TActionRegistry* registry = nullptr);
    void _ActInsertLoopStartMarker(const TActionRegistry* registry = nullptr);
    void _ActInsertLoopEndMarker(const TActionRegistry* registry = nullptr);
    void _ActInsertRegionStartMarker(const TActionRegistry* registry = nullptr);
    void _ActInsertRegionEndMarker(const TActionRegistry* registry = nullptr);
    void _ActCreateLoopFromSelection(const TActionRegistry* registry = nullptr);
    void _ActCreateGenericRegionFromSelection(const TActionRegistry* registry = nullptr);
    void _ActDeleteSelectedMarkers(const TActionRegistry* registry = nullptr);
    void _ActSelectedAllMarkers(const TActionRegistry* registry = nullptr);
    void _ActSelectMarkersInRange(const TActionRegistry* registry = nullptr);
    void _ActInvertMarkerSelection(const TActionRegistry* registry = nullptr);
    void _ActDeselectMarkers(const TActionRegistry* registry = nullptr);
    void _ActLockMarker(const TActionRegistry* registry = nullptr);
    void _ActMarkerFollowPlayback(const TActionRegistry* registry = nullptr);
    void _ActGenerateChapters(const TActionRegistry* registry = nullptr);
    void _ActMarkerNaming(const TActionRegistry* registry = nullptr);
    void _ActFilterGenericMarker(const TActionRegistry* registry = nullptr);
    void _ActFilterLoopMarkers(const TActionRegistry* registry = nullptr);
    void _ActFilterRegionMarkers(const TActionRegistry* registry = nullptr);

public:
    // A marker of the type at the document's position for new markers,
    // named by the naming defaults and snapped by this control; null when
    // none was made.
    TRetainPtr<TMarker> insertMarkerOfType(int32_t type);
    // The type groups of the bits appear or disappear in the marker lists.
    void toggleMarkerFilter(uint32_t bits);
    // end of marker commands

    // zoom and scrolling
    // Positions and lengths in frames, widths in pixels. Every change of
    // what is visible goes through these, so that one user command makes
    // one navigation step.
    // A factor of 0 or less counts as 1. anchor -1: none.
    bool setZoomFactor(double factor, int64_t anchor, int32_t anchorPixel, bool centre, bool wheelSync);
    // wholeFile: the file length and a twentieth more (a few seconds of an
    // empty file); else the document's display length.
    int64_t zoomableLength(bool wholeFile) const;
    // The horizontal wheel's map and steps for a width and length.
    void configureZoomWheel(int32_t width, int64_t length, double factor);
    // [1/32, ceil(display length / width)].
    double clampedZoomFactor(double factor) const;
    // marginPercent widens both ends; a range shorter than ceil(width / 32)
    // frames grows around its middle. command: a separate navigation step.
    void zoomToRange(int64_t first, int64_t last, int32_t marginPercent, bool command);
    void showRange(int64_t first, int64_t last);
    void setZoomFactorAsCommand(double factor);
    // unit 0 tenths, 1 plain, 2 five-fold.
    void zoomStep(double amount, int32_t unit);
    // Keeps the visible length; returns the first frame used.
    int64_t scrollTo(int64_t position, bool command);
    void scrollToPixel(int64_t pixel, int32_t width);
    void scrollToPixelPosition(int64_t pixel);
    void centerOn(int64_t position, bool force);
    // direction 0 centre, 1 moving left, 2 moving right.
    void ensureVisible(int64_t position, int32_t direction);
    void ensureCursorVisible();
    void ensurePositionVisible(int64_t position);
    void scrollToPosition(int64_t position, bool repaint);
    // unit 0 scroll-bar units, 1 two single steps, 2 page steps.
    void scrollBy(double amount, int32_t unit);
    void startDragAutoScroll(bool extended);
    void stopDragAutoScroll();
    // unit 0 tenths, 1 plain, 2 five-fold.
    void zoomVerticallyBy(double amount, int32_t unit);
    // unit 0 single step, 1 four single steps, 2 page step.
    void scrollVerticallyBy(double amount, int32_t unit);
    bool isVerticalZoomReset() const;
    // fit: the zoom is refitted so that the range fills the width.
    void setVisibleRange(int64_t first, int64_t last, bool fit);
    // Range and zoom (samples per pixel) in one step: the other view's,
    // when synchronised.
    void applyRangeAndZoom(int64_t first, int64_t last, double factor);
    // 1 when the factor is exactly 1 or the view is at 1 or zoomed in; else
    // the wheel moves one step and back, which snaps the zoom again, and 0.
    int32_t fitWheelToZoom(double factor);
    // The spectral displays are built for 1 ms to 10 ms per pixel: outside
    // that the view is moved to such a range around the cursor. True then.
    bool checkSpectrogramZoomLimits();
    // The Zoom dialog; when accepted, factor takes the chosen one.
    static bool RunZoomDialog(QWidget* parent, double& factor, double maximum, int32_t width, int32_t sampleRate);
    // The Zoom dialog for this control; one navigation step when accepted.
    void runZoomDialog();
    // Opens the main window's "PoupMenuWaveZoom" at the widget.
    void showZoomMenu(QWidget* at);

public slots:
    // Each reports its state to the registry that asks for it, and acts
    // only when it is triggered.
    void _ActZoomInAudio(const TActionRegistry* registry);
    void _ActZoomInAudio2(const TActionRegistry* registry);
    void _ActZoomOutAudio(const TActionRegistry* registry);
    void _ActZoomOutAudio2(const TActionRegistry* registry);
    void _ActZoomInAudio10(const TActionRegistry* registry);
    void _ActZoomOutAudio10(const TActionRegistry* registry);
    void _ActZoomForOverview(const TActionRegistry* registry);
    void _ActZoomSelection(const TActionRegistry* registry);
    void _ActZoom1_1(const TActionRegistry* registry);
    void _ActZoomMicroscope(const TActionRegistry* registry);
    void _ActZoom_20MS(const TActionRegistry* registry);
    void _ActZoom_100MS(const TActionRegistry* registry);
    void _ActZoom_500MS(const TActionRegistry* registry);
    void _ActZoom_2SEC(const TActionRegistry* registry);
    void _ActZoom_10SEC(const TActionRegistry* registry);
    void _ActZoom_30SEC(const TActionRegistry* registry);
    void _ActZoom_1MIN(const TActionRegistry* registry);
    void _ActZoom_4MIN(const TActionRegistry* registry);
    void _ActZoom_20MIN(const TActionRegistry* registry);
    void _ActZoom_6dB(const TActionRegistry* registry);
    void _ActZoom_12dB(const TActionRegistry* registry);
    void _ActZoom_24dB(const TActionRegistry* registry);
    void _ActZoom_48dB(const TActionRegistry* registry);
    void _ActZoom_96dB(const TActionRegistry* registry);
    void _ActZoomInVertical(const TActionRegistry* registry);
    void _ActZoomOutVertical(const TActionRegistry* registry);
    void _ActZoomResetVertical(const TActionRegistry* registry);
    void _ActScrollToStart(const TActionRegistry* registry);
    void _ActScrollToEnd(const TActionRegistry* registry);
    void _ActScrollToSelectionStart(const TActionRegistry* registry);
    void _ActScrollToSelectionEnd(const TActionRegistry* registry);
    // One page step of the horizontal zoom wheel up (in) or down (out).
    void _OneZoomInTrigger();
    void _OneZoomOutTrigger();

private:
    void zoomKeyCommand(const TActionRegistry* registry, bool zoomIn);
    void zoomDurationCommand(const TActionRegistry* registry, int64_t milliseconds);
    void zoomLevelCommand(const TActionRegistry* registry, double decibels);
    int32_t sceneWidth() const;
    int64_t m_zoomRepeatCount = 0;
    int64_t m_zoomLastCommandMs = -1;
    // end of zoom and scrolling

    // cursor and selection commands
public:
    // The frames of the scene's big step (a tenth of its width, 5 to 30 pixels).
    int32_t bigStepPixels() const;
    // Remote control and key parameters: unit 0 pixels (the amount
    // truncated), 1 big steps, 2 ten big steps; direction 2 moves left.
    void moveCursor(int32_t direction, double amount, int32_t unit);
    // The cursor-position dialog over the main window, opened on the
    // position; true with the entered position written back, false on cancel.
    static bool EditCursorPosition(int64_t& position);
    // 0 left/right, 1 mid/side (two-channel files only); the displays, the
    // level ruler and the channel commands follow.
    void setStereoDisplayMode(int32_t mode);

public slots:
    void _ActMoveCursorToStart(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToEnd(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToStartSel(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToEndSel(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToPrevMarker(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToNextMarker(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToPrevRegionEdge(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorToNextRegionEdge(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorLeftOnePoint(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorRightOnePoint(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorLeftBigStep(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorLeftBigStep2(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorRightBigStep(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorRightBigStep2(const TActionRegistry* registry = nullptr);
    // The selection edge at the cursor moves by one point or one big step,
    // as a selection drag would, and the cursor stays in view.
    void _ActMoveCursorLeftOnePointSel(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorRightOnePointSel(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorLeftBigStepSel(const TActionRegistry* registry = nullptr);
    void _ActMoveCursorRightBigStepSel(const TActionRegistry* registry = nullptr);
    void _ActSnapCursor(const TActionRegistry* registry = nullptr);
    void _ActGotoPrevTransient(const TActionRegistry* registry = nullptr);
    void _ActGotoNextTransient(const TActionRegistry* registry = nullptr);
    void _ActClearAudioCuePoints(const TActionRegistry* registry = nullptr);
    void _ActStickyAudioCuePoints(const TActionRegistry* registry = nullptr);
    void _ActSelectAllWave(const TActionRegistry* registry = nullptr);
    void _ActToggleWaveSelection(const TActionRegistry* registry = nullptr);
    void _ActSelectFromPlaybackHeadToEnd(const TActionRegistry* registry = nullptr);
    void _ActSelectFromStartToPlaybackHead(const TActionRegistry* registry = nullptr);
    void _ActSelectRangeFromCursorTillStart(const TActionRegistry* registry = nullptr);
    void _ActSelectRangeFromCursorTillEnd(const TActionRegistry* registry = nullptr);
    void _ActSelectRangeFromCursorTillPrevEdge(const TActionRegistry* registry = nullptr);
    void _ActSelectRangeFromCursorTillNextEdge(const TActionRegistry* registry = nullptr);
    void _ActExtendSelectedRangeTillStart(const TActionRegistry* registry = nullptr);
    void _ActExtendSelectedRangeTillEnd(const TActionRegistry* registry = nullptr);
    void _ActExtendSelectedRangeTillPrevEdge(const TActionRegistry* registry = nullptr);
    void _ActExtendSelectedRangeTillNextEdge(const TActionRegistry* registry = nullptr);
    void _ActExtendSelectedRangeTillCursor(const TActionRegistry* registry = nullptr);
    void _ActShiftSelectedRangeLeft(const TActionRegistry* registry = nullptr);
    void _ActShiftSelectedRangeRight(const TActionRegistry* registry = nullptr);
    void _ActDoubleSelectedRange(const TActionRegistry* registry = nullptr);
    void _ActHalveSelectedRange(const TActionRegistry* registry = nullptr);
    void _ActSelectAllWaveChannels(const TActionRegistry* registry = nullptr);
    void _ActSelectLeftChannelOnly(const TActionRegistry* registry = nullptr);
    void _ActSelectRightChannelOnly(const TActionRegistry* registry = nullptr);
    void _ActSelectWaveLoopRegion(const TActionRegistry* registry = nullptr);
    void _ActSelectWaveMuteRegion(const TActionRegistry* registry = nullptr);
    void _ActSelectWaveGenericRegion(const TActionRegistry* registry = nullptr);
    void _ActToggleCursorChannel(const TActionRegistry* registry = nullptr);
    void _ActToggleCursorChannelInv(const TActionRegistry* registry = nullptr);
    void _ActWaveCursorMode(const TActionRegistry* registry = nullptr);
    void _ActPlayChannelAtCursor(const TActionRegistry* registry = nullptr);
    // The automatic vertical zoom of the main control, and of the overview
    // under the overview's key.
    void _ActWaveMainViewAutoVertZoom(const TActionRegistry* registry = nullptr);
    void _ActShowOverViewEditMarks(const TActionRegistry* registry = nullptr);

private:
    void selectionStepCommand(const TActionRegistry* registry, const char* key, int32_t direction, bool bigStep);
    void cursorStepCommand(const TActionRegistry* registry, const char* key, int32_t direction, bool bigStep);
    void markerMoveCommand(const TActionRegistry* registry, const char* key, bool previous, uint32_t typeMask);
    void extendToFileEdgeCommand(const TActionRegistry* registry, const char* key, bool toStart);
    void extendToMarkerEdgeCommand(const TActionRegistry* registry, const char* key, bool previous);
    void channelOnlyCommand(const TActionRegistry* registry, const char* key, uint64_t mask);
    void regionSelectCommand(const TActionRegistry* registry, const char* key, int32_t startType);
    void autoVerticalZoomCommand(const TActionRegistry* registry, const char* key, bool onOverview);
    // Refreshes the channel commands, whose texts follow the stereo display mode.
    void refreshChannelCommands();
    // The stereo-mode and automatic-zoom buttons, once attached.
    void connectDisplaySwitches();
    // A new scene's ruler starts from the saved default of its kind.
    void applySavedTimeRulerDefault();
    // The scene column under the pointer of the wheel event being handled.
    int32_t m_wheelPointerX = 0;
    // end of cursor and selection commands

    // ruler, display, tool and snapping commands
public:
    // The time ruler's type (1 clock, 2 time code, 3 samples, 4 bars and
    // beats, 5 file size, 6 frame-snapped clock) with the display flags of
    // that type; the clock and time-code flags in use are kept for the way back.
    void setTimeRulerType(int32_t type);
    // The origin: frames added to positions before they are shown.
    void setTimeRulerOrigin(int64_t offset);
    // New rulers of this control's kind start from its format; tells the
    // user once (unless told not to).
    void saveTimeRulerDefault();
    void setLevelRulerUnit(int32_t unit);
    // user: switching on fits the vertical zoom to the audio, off resets it.
    void toggleAutoVerticalZoom(bool user);

public slots:
    // Commands with "2" (and the overview display commands) act on the
    // other control of the window. Each reports its state to the registry
    // that asks and acts only when it is triggered.
    void _ActTimeRulerClock(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerTimeCode(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerSamples(const TActionRegistry* registry = nullptr);
    void _ActTimeBarBeat(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerFileSize(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerClock2(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerTimeCode2(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerSamples2(const TActionRegistry* registry = nullptr);
    void _ActTimeBarBeat2(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerFileSize2(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerFormat(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerFormat2(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerOffset0(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerOffsetCursor(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerOffsetBwf(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerSaveDef(const TActionRegistry* registry = nullptr);
    void _ActTimeRulerSaveDef2(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerDB(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerPercent(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerNorm(const TActionRegistry* registry = nullptr);
    void _ActLevelRuler16bit(const TActionRegistry* registry = nullptr);
    void _ActLevelRuler24bit(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerDB2(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerPercent2(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerNorm2(const TActionRegistry* registry = nullptr);
    void _ActLevelRuler16bit2(const TActionRegistry* registry = nullptr);
    void _ActLevelRuler24bit2(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerSaveDef(const TActionRegistry* registry = nullptr);
    void _ActLevelRulerSaveDef2(const TActionRegistry* registry = nullptr);
    void _ActShowGridMainView(const TActionRegistry* registry = nullptr);
    void _ActShowGridOverView(const TActionRegistry* registry = nullptr);
    void _ActNavigationSync(const TActionRegistry* registry = nullptr);
    void _ActNavigationSyncBroadcast(const TActionRegistry* registry = nullptr);
    void _ActNavigationSyncAllOff(const TActionRegistry* registry = nullptr);
    void _ActWaveToolTimeRangeSelection(const TActionRegistry* registry = nullptr);
    void _ActWaveToolPlay(const TActionRegistry* registry = nullptr);
    void _ActWaveToolZoom(const TActionRegistry* registry = nullptr);
    void _ActWaveToolPen(const TActionRegistry* registry = nullptr);
    void _ActSnapToUserMagnets(const TActionRegistry* registry = nullptr);
    void _ActXFadePasteOperations(const TActionRegistry* registry = nullptr);
    void _ActSnapToZeroCrossing(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeTime(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeMarkers(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeSelectionEdges(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeCursor(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeStart(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeEnd(const TActionRegistry* registry = nullptr);
    void _ActMagnetizeEditMarks(const TActionRegistry* registry = nullptr);
    void _ActWaveMagnetizeAudioStarts(const TActionRegistry* registry = nullptr);
    void _ActWaveMagnetizeAudioEnds(const TActionRegistry* registry = nullptr);

private:
    void timeRulerTypeCommand(const TActionRegistry* registry, const char* key, bool other, int32_t type);
    void levelUnitCommand(const TActionRegistry* registry, const char* key, bool other, int32_t unit);
    void timeRulerOriginCommand(const TActionRegistry* registry, const char* key, int32_t origin);
    void toolCommand(const TActionRegistry* registry, const char* key, int32_t tool);
    void magnetCommand(const TActionRegistry* registry, const char* key, uint32_t bits);
    void switchCommand(const TActionRegistry* registry, const char* key, bool& value);
    // The flags of the last clock-like and time-code formats this ruler showed.
    uint32_t m_rulerClockFlags = 961;
    uint32_t m_rulerTimeCodeFlags = 0x42;
    // end of ruler, display, tool and snapping commands

    // edit commands
public:
    // Where an audio file goes in: 0 the start, 1 the end, 2 the edit cursor.
    enum EInsertPlace : int32_t { kInsertAtStart = 0, kInsertAtEnd = 1, kInsertAtCursor = 2 };
    // The position of a place in the document now.
    int64_t insertPosition(int32_t place) const;
    // Asks for an audio file and inserts it at the place ("Audio File
    // Inserted"). Nothing for a locked document, no file or a sample rate
    // the user declines.
    void insertAudioFileAt(int32_t place);
    // The chosen entry of a recent-file menu (payload: its index in
    // entries, or its path) inserted at the place into the active
    // audio-file window's document ("Audio Pasted").
    static void InsertRecentAudioFile(const QStringList& entries, int32_t place, const QVariant& payload);
    // The menu of the selection's commands from the window's registry;
    // the caller owns it.
    TMenu* buildAudioSelectionMenu(QWidget* parent) const;
    // Opens that menu at a global position (a context click in the selection).
    void ShowAudioSelectionMenu(QPoint globalPosition);

public slots:
    void _ActCutWave(const TActionRegistry* registry = nullptr);
    void _ActCopyWave(const TActionRegistry* registry = nullptr);
    void _ActPasteWave(const TActionRegistry* registry = nullptr);
    void _ActPasteOverwrite(const TActionRegistry* registry = nullptr);
    void _ActPasteAppend(const TActionRegistry* registry = nullptr);
    void _ActPastePrepend(const TActionRegistry* registry = nullptr);
    void _ActTrimWave(const TActionRegistry* registry = nullptr);
    void _ActRemoveWaveRange(const TActionRegistry* registry = nullptr);
    void _ActMuteAudioRange(const TActionRegistry* registry = nullptr);
    void _ActWaveNudgeLeft(const TActionRegistry* registry = nullptr);
    void _ActWaveNudgeRight(const TActionRegistry* registry = nullptr);
    void _ActInsertWaveAtStart(const TActionRegistry* registry = nullptr);
    void _ActInsertWaveAtEnd(const TActionRegistry* registry = nullptr);
    void _ActInsertWaveAtCursor(const TActionRegistry* registry = nullptr);
    void _ActWaveCopyAsIs(const TActionRegistry* registry = nullptr);
    void _ActWaveCopyToStereo(const TActionRegistry* registry = nullptr);
    void _ActWaveCopyToMono(const TActionRegistry* registry = nullptr);
    void _ActWaveCopyToMonoAlt(const TActionRegistry* registry = nullptr);
    void _ActWaveLeftChannelCopy(const TActionRegistry* registry = nullptr);
    void _ActWaveRightChannelCopy(const TActionRegistry* registry = nullptr);
    void _ActWaveEmptyCopy(const TActionRegistry* registry = nullptr);
    void _ActCreateAudioMontageFromWave(const TActionRegistry* registry = nullptr);
    void _ActCopyRenderingToSystemClipboard(const TActionRegistry* registry = nullptr);
    void _ActCopyRenderingNoFxToSystemClipboard(const TActionRegistry* registry = nullptr);
    void _ActSilence(const TActionRegistry* registry = nullptr);
    void _ActBleepCensor(const TActionRegistry* registry = nullptr);
    void _ActSwapChannels(const TActionRegistry* registry = nullptr);
    void _ActWaveLevelEnvelope(const TActionRegistry* registry = nullptr);
    void _ActPitchBend(const TActionRegistry* registry = nullptr);
    void _ActGain(const TActionRegistry* registry = nullptr);
    void _ActNormalizer(const TActionRegistry* registry = nullptr);
    void _ActLoudnessNormalizer(const TActionRegistry* registry = nullptr);
    void _ActInvertPhase(const TActionRegistry* registry = nullptr);
    void _ActReverseWave(const TActionRegistry* registry = nullptr);
    void _ActEliminateDcOffset(const TActionRegistry* registry = nullptr);
    void _ActTimeStretching(const TActionRegistry* registry = nullptr);
    void _ActPitchCorrection(const TActionRegistry* registry = nullptr);
    void _ActConvertSampleRate(const TActionRegistry* registry = nullptr);
    void _ActGlobalAnalysis(const TActionRegistry* registry = nullptr);
    void _ActSpectrum3D(const TActionRegistry* registry = nullptr);
    void _ActRebuildPeakDisplay(const TActionRegistry* registry = nullptr);
    void _ActUndo(const TActionRegistry* registry = nullptr);
    void _ActUndo2(const TActionRegistry* registry = nullptr);
    void _ActRedo(const TActionRegistry* registry = nullptr);
    void _ActRedo2(const TActionRegistry* registry = nullptr);
    void _ActOpenSelectedVersion(const TActionRegistry* registry = nullptr);
    void _ActRestoreSelectedVersion(const TActionRegistry* registry = nullptr);
    void _ActDeleteSelectedVersion(const TActionRegistry* registry = nullptr);
    void _ActClearHistory(const TActionRegistry* registry = nullptr);
    void _ActPlayThoughMasterSection(const TActionRegistry* registry = nullptr);
    void _ActCancelRendering(const TActionRegistry* registry = nullptr);
    void _ActTriggerDrovarnEventUpdate(const TActionRegistry* registry = nullptr);
    void _ActEditDrovarnProjectFromRenderedWave(const TActionRegistry* registry = nullptr);
    void _ActSimulateDrovikRender(const TActionRegistry* registry = nullptr);

private:
    void pasteCommand(const TActionRegistry* registry, const char* key, int32_t mode);
    void insertCommand(const TActionRegistry* registry, const char* key, int32_t place);
    void rangeCopyCommand(const TActionRegistry* registry, const char* key, bool enabled, int32_t copyMode,
                          uint64_t channelMask, bool subtract);
    void renderingCopyCommand(const TActionRegistry* registry, const char* key, bool withEffects);
    void processWindowCommand(const TActionRegistry* registry, const char* key, const std::function<void()>& show);
    void undoCommand(const TActionRegistry* registry, const char* key, bool redo);
    // end of edit commands

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct TVerticalZoomState
    {
        double zoom = 1.0;
        TScrollBarRange range;
    };
    TVerticalZoomState& verticalState();
    const TVerticalZoomState& verticalState() const;
    // Folds the newest run of like navigation entries made within the merge window.
    void collapseRecentNavigation();
    void layoutForWidth(int32_t width);
    // The horizontal scroll bar, the zoom wheel's map and position for the
    // scene's width and the file's extent.
    void recomputeHorizontal(int32_t width);
    void syncHorizontalWidgets();
    // The vertical scroll bar and the zoom wheel for the current state.
    void setUpVerticalZoom();
    void applyVerticalZoom();
    void showVerticalRange(const TScrollBarRange& range);
    void setUpDisplayTabs();
    void setDisplayTabToolTips();
    void onOpacityWheelChange(int value);
    void onOpacityWheelDoubleClick();
    void onVertZoomWheelPressed();
    void onVertZoomWheelDoubleClick();
    void displayCommand(const TActionRegistry* registry, bool onOtherControl, int32_t displayType);
    int64_t displayExtent() const;

    // In the order of the fields.
    TRetainPtr<TWave> m_document;
    TLogMap m_horzZoomMap;
    TLogMap m_vertZoomMapWaveform;
    TLinearMap m_vertZoomMapSpectral;
    TWaveView* m_window = nullptr;
    TWaveControl* m_linked = nullptr;
    TWheelAccumulator m_wheel{0};
    int32_t m_styleIndex = 0;
    int32_t m_lastWaveformType = 0;
    std::array<TVerticalZoomState, 2> m_verticalStates;
    bool m_applyingSnapshot = false;
    bool m_initialised = false;
    int32_t m_lastSceneWidth = -1;
    TNavigationStep m_navigationStep;
    TWaveViewSnapshotPtr m_latestSnapshot;
    int32_t m_overview = 0;
    int32_t m_layoutNesting = 0;
    int32_t m_wheelNesting = 0;
    TWaveViewSnapshotPtr m_baselineSnapshot;
    int32_t m_stereoDisplayMode = 0;
    bool m_editIndicators = true;
    bool m_automaticVerticalZoom = false;
    double m_verticalPosition = 1.0;
    int32_t m_horzZoomHint = 0;
    bool m_subscribed = false;
};

// Lets new markers of a document snap through its window's main control.
void InstallWaveMarkerAdjuster();
