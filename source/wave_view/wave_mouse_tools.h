#pragma once

// The main mouse tools of the audio-file display scene: range selection,
// the edit-cursor drag, the marker move and the pencil. Each is a
// short-lived TMouseAction that the scene creates at a press (from its hit
// test, the window's active tool and the modifiers) and that lives until
// its gesture is over. Tools hold the scene and the document weakly and do
// nothing once either is gone. Main thread only.

#include "source/audio_objects/audio_range.h"
#include "source/markers/marker.h"
#include "source/wave_view/wave_magnetic_action.h"
#include "source/wave_view/wave_scene_pointer.h"

#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/popup_arrow.h"

#include <QtCore/QPoint>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/Qt>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TRubberBand;
class TWave;
class TWaveControl;
class TWaveScene;

// What the tools ask of the program and of the audio processes; a missing
// entry does nothing (or answers no).
struct TWaveMouseToolHooks
{
    // The transient detector's switch of a tool ("d1" range selection, "d2"
    // time ruler, "d3" cursor drag).
    std::function<bool(const char* option)> cuePointOption;
    // The control's edge auto-scroll while a button is held beyond the
    // scene's edges (vertical: also above and below it).
    std::function<void(TWaveControl* control, bool vertical)> beginEdgeAutoScroll;
    std::function<void(TWaveControl* control)> endEdgeAutoScroll;
    // The main window's status hint.
    std::function<void()> clearStatusHint;
    // The markers window ("MarkersWindow") brought up on the marker.
    std::function<void(TWave& document, TMarkerId marker)> showMarkerInMarkersWindow;
    // The transport bar's playback ranges after a loop or exclusion marker moved.
    std::function<void(TWave& document)> refreshPlaybackRanges;
    // Playback: the document that plays, null when nothing plays (default:
    // the engine's document while the device layer plays), a seek of the
    // playing document (default: the engine restarts there) and the stop
    // (default: the engine's stop).
    std::function<const void*()> playingDocument;
    std::function<void(TWave& document, int64_t position)> seekPlayback;
    std::function<void()> stopPlayback;
    // The scene's ruler grid: the grid line at or before a position, or the
    // first one after it; none when there is no such line. Default: the
    // grid columns the scene painted.
    std::function<std::optional<int64_t>(TWaveScene& scene, int64_t position, bool after)> rulerGridLine;
};
TWaveMouseToolHooks& WaveMouseToolHooks();

// Whether playback runs, and whether it plays this document.
bool WaveToolPlaybackRunning();
bool WaveToolIsBeingPlayed(const TWave& document);

// The zoom (samples per pixel) of a vertical drag: the start zoom while the
// pointer is inside the band, halved per 40 pixels above it and doubled per
// 40 pixels below it.
double WaveVerticalDragZoom(int32_t bandTop, int32_t bandBottom, double startZoom, int32_t y);

// The pencil's draw operation: the pairs (sample, value in -1 .. +1) are
// joined by straight lines over every sample from the first to the last
// pair, in one "Samples Redrawn" undo step, on the channel (-1: every
// channel); the other channels keep their samples. Refused (false) while
// the document is being processed.
bool DrawWaveSamples(TWave& document, int32_t channel, const std::vector<std::pair<int64_t, double>>& pairs);

// The snapping side of a scene as the tools and drops hand it to
// TWaveMagneticAction, with the snap indicator they fill: the scene's own
// (TWaveScene::snapIndicator), a child object of the scene.
class TWaveToolSnapScene : public QObject, public IWaveSnapScene
{
    Q_OBJECT

public:
    explicit TWaveToolSnapScene(TWaveScene* scene);
    ~TWaveToolSnapScene() override;

    QWidget* snapWidget() override;
    const TWaveZoning& snapZoning() const override;
    int64_t snapFrameAtX(int32_t x, bool rightEdge) const override;
    void setSnapGuide(int32_t x, int64_t channelMask) override;
    void clearSnapGuideMask() override;
    void clearSnapDropMarks() override;
    void repaintSnapView() override;

    // The snap targets as the scene shows them now: the fixed records,
    // the shown markers and the cue points.
    const TWaveMagnetArray& magnets();

    // The indicator: marked positions (a range's two edges), guide x and mask.
    void markRange(TAudioRange::TRange range);
    void clearMarks();
    const std::vector<int64_t>& marks() const { return m_marks; }
    int32_t guideX() const { return m_guideX; }
    int64_t guideMask() const { return m_guideMask; }

private:
    TWaveScene* m_scene;
    TWaveMagnetArray m_magnets;
    std::vector<int64_t> m_marks;
    int32_t m_guideX = 0;
    int64_t m_guideMask = 0;
};
TWaveToolSnapScene* WaveToolSnapScene(TWaveScene* scene);

// The frame for a pointer under snapping to the magnets that suit the
// dragged kind in the lane of laneChannel (-1: none); the magnetic part
// remembers whether it snapped.
int64_t WaveToolSnap(TWaveMagneticAction& magnetic, TWaveScene& scene, QPoint pointer, EMagnetKind dragged,
                     bool rightSide, int32_t laneChannel, const void* excludedOwner, bool showChannels,
                     int32_t hintLifetime = 0);

// Time-range selection (tool 0) and its zoom mode (tool 2); also driven by
// the keyboard selection commands (mode 1).
class TSelectWaveRangeAction : public TMouseAction, public TWaveMagneticAction
{
public:
    static constexpr int32_t kMouseMode = 0;
    static constexpr int32_t kKeyboardMode = 1;

    // tool: 0 range selection, 2 zoom (also for a press on the range box).
    TSelectWaveRangeAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                           Qt::KeyboardModifiers modifiers, int32_t tool, int32_t mode = kMouseMode,
                           bool channelRange = true);
    ~TSelectWaveRangeAction() override;

    void onPress() override;
    void onMove() override;
    void onModifierKey(int key, bool pressed) override;
    bool wantsKey(int key) const override;
    void onKey(int key) override;
    void onHoldTimeout() override;
    void onStart(int reason) override;
    int onRelease() override;

    int32_t tool() const { return m_tool; }
    int32_t mode() const { return m_mode; }
    bool isRegionMode() const { return m_regionMode; }
    int32_t regionKind() const { return m_regionKind; }

    // The region around a position: cue points first, then the region
    // markers; kind 4 (cue points), 3 (markers) or 0 (empty file).
    static TAudioRange::TRange regionAt(const TWave& document, int64_t position, int32_t* kind);

    // Keyboard mode: the selection command drives the tool without the
    // mouse observer (which only passes moves while a button is held): a
    // press at the tool's press point, moves to the command's points, the
    // release.
    void keyboardPress();
    void keyboardMoveTo(QPoint point);
    void keyboardRelease();
    uint64_t activeSelectionId() const { return m_activeSelectionId; }

private:
    // The pointer: the command's point in keyboard mode.
    QPoint pointerPosition() const;
    bool isDraggingSelection() const;

    struct TZoomBand
    {
        int32_t top = 0;
        int32_t bottom = 0;
        double zoom = 0.0;
    };

    void applyRange(TAudioRange::TRange range);
    uint64_t channelsForPointer() const;
    void moveDragStep();
    void moveRegionStep();
    void moveZoomDrag();
    void moveZoomBand();
    int releaseZoom();
    // Zooms the main view to the band's columns; whether it zoomed.
    bool zoomToBand(const QRect& band);
    bool snapAllowed() const;

    TZoomBand m_zoomBand;
    bool m_zoomDragActive = false;
    int32_t m_savedFollowMode = 0;
    TAudioRange::TRange m_lastRange{0, -1};
    TWaveHitInfo m_pressHit;
    TWaveHitInfo m_currentHit;
    int64_t m_anchor = 0;
    int32_t m_edgeOffset = 0;
    int32_t m_regionKind = 0;
    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    bool m_movingStart = false;
    bool m_extendMode = false;
    bool m_channelsFollow = true;
    bool m_regionMode = false;
    int32_t m_mode = kMouseMode;
    bool m_hadSelection = false;
    bool m_zoomApplied = false;
    bool m_channelRange = true;
    QPointer<TRubberBand> m_rubberBand;
    int32_t m_tool = 0;
    int32_t m_boxLeft = 0;
    int32_t m_boxTop = 0;
    int32_t m_boxRight = 0;
    int32_t m_boxBottom = 0;
    TAudioRange::TRange m_boxRange{0, -1};
    uint64_t m_selectedMask = 0;
    uint64_t m_pressMask = 0;
    uint64_t m_activeSelectionId = 0;
    bool m_snapEngaged = false;
    std::optional<QPoint> m_keyboardPoint;
    bool m_keyboardPressed = false;
    bool m_keyboardDragging = false;
};

// Shift+press on the edit cursor: drags it, with snapping.
class TWaveCursorMouseAction : public TMouseAction, public TWaveMagneticAction
{
public:
    TWaveCursorMouseAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                           Qt::KeyboardModifiers modifiers);
    ~TWaveCursorMouseAction() override;

    std::optional<QCursor> actionCursor() const override;
    void onMove() override;
    bool wantsKey(int key) const override;
    void onKey(int key) override;
    int onRelease() override;

private:
    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    int32_t m_cursorOffset = 0;
    int32_t m_savedFollowMode = 0;
    uint64_t m_pressMask = 0;
};

// Press on a movable marker's label: selects it, moves, copies (Shift at
// release) or deletes it (released above the marker bar).
class TMoveWaveMarkerAction : public TMouseAction, public TWaveMagneticAction
{
public:
    TMoveWaveMarkerAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                          Qt::KeyboardModifiers modifiers);
    ~TMoveWaveMarkerAction() override;

    std::optional<QCursor> actionCursor() const override;
    void onPress() override;
    void onMove() override;
    int onRelease() override;
    void toolTip(QString& text, int& first, int& second, int& placement, QPoint& position) override;

    TMarkerId markerId() const { return m_markerId; }
    // The position the marker would take; -1 before the first move.
    int64_t newPosition() const { return m_newPosition; }

private:
    bool inDeleteZone() const;

    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    TMarkerId m_markerId = {};
    Qt::CursorShape m_shownCursor = Qt::ArrowCursor;
    int32_t m_savedFollowMode = 0;
    int64_t m_newPosition = -1;
    bool m_snapEngaged = false;
    bool m_locked = false;
};

// The pencil (tool 3): a stroke of one point per pixel column, written to
// the document as one undo step at the release.
class TDrawWaveAction : public TMouseAction
{
public:
    TDrawWaveAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                    Qt::KeyboardModifiers modifiers);
    ~TDrawWaveAction() override;

    void onMove() override;
    int onRelease() override;

    int32_t channel() const { return m_channel; }
    bool drawsAllChannels() const { return m_allChannels; }
    // The stroke in the scene (empty once the scene is gone): sorted by x,
    // at most one point per pixel column; emptied at the release.
    const QList<QPoint>& stroke() const;

private:
    QPointer<TWaveScene> m_scene;
    QPointer<TWave> m_document;
    QPoint m_previousPoint;
    int32_t m_channel = 0;
    int8_t m_lane = 0;
    bool m_allChannels = false;
};

// Helpers the audio-file tools share.
int32_t WaveToolChannelCount(const TWave& wave);
// Channels first to last (either order), within 0 to 63.
uint64_t WaveToolChannelSpan(int32_t first, int32_t last);
// Replaces the tool's cursor, or installs it when it has none.
void WaveToolInstallCursor(TOverrideCursorStack& cursors, const QCursor& cursor);
// The control's edge auto-scroll while a button is held.
void WaveToolBeginAutoScroll(TWaveScene* scene, bool vertical);
void WaveToolEndAutoScroll(TWaveScene* scene);
