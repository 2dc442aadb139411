#pragma once

// The further mouse tools of the audio-file display scene: dragging the
// selection out as audio, sliding it over time and channels, changing the
// selected channels, the play tool, the time-ruler tool (cursor, scrub,
// vertical zoom drag), the selection in whole ruler divisions and the hand
// scroll of the marker bar. Conventions as in wave_mouse_tools.h. Main
// thread only.

#include "source/wave_view/wave_mouse_tools.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QDrag;
class QMimeData;

// Press inside the selection (not Shift alone, not Shift+Control with the
// range tool): drags the selection out of the window as audio.
class TDragWaveSelectionAction : public TMouseAction
{
public:
    TDragWaveSelectionAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                             Qt::KeyboardModifiers modifiers);
    ~TDragWaveSelectionAction() override;

    void onStart(int reason) override;
    void onMove() override;
    int onRelease() override;

    // The payload of a drag of the document's selection: a local-file URL
    // of the rendered range and the audio-range record; null when the
    // selection is empty or cannot be written.
    static QMimeData* createMimeData(TWave& document, const QString& temporaryFolder);

    // The drag-out files of this process live in one folder of the
    // temporary area. A receiver may read its file after the drop, so the
    // files of earlier drags go only when the next drag starts; the folder
    // goes when the program ends.
    static QString dragOutFolder();
    // Empties the folder (creating it) for the next drag's file.
    static QString prepareDragOutFolder();
    static void removeDragOutFiles();

    // Runs the drag; replaced by tests, which have no drag-and-drop loop.
    using TDragRunner = std::function<Qt::DropAction(QDrag&)>;
    static void setDragRunner(TDragRunner runner);

private:
    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    TAudioRange::TRange m_dragRange{0, -1};
    int32_t m_pressFlags = 0;
    TWaveHitInfo m_pressHit;
    Qt::KeyboardModifiers m_pressModifiers;
    int32_t m_activeTool = 0;
    bool m_dragStarted = false;
};

// Shift+Control press inside the selection with the range tool: slides the
// selection over time and channels.
class TMoveWaveSelectionAction : public TMouseAction, public TWaveMagneticAction
{
public:
    TMoveWaveSelectionAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                             Qt::KeyboardModifiers modifiers);
    ~TMoveWaveSelectionAction() override;

    void onStart(int reason) override;
    void onMove() override;
    void onHoldTimeout() override;
    int onRelease() override;

private:
    QPointer<TWaveScene> m_scene;
    TAudioRange::TRange m_startRange{0, -1};
    uint64_t m_startMask = 0;
    QPointer<TWave> m_document;
    int64_t m_pressSample = 0;
    int8_t m_pressLane = 0;
};

// Press on the top or bottom channel edge of the selection: resizes the
// selected channel span, or moves it as a block (Shift+Control).
class TWaveVerticalSelectionAction : public TMouseAction
{
public:
    static constexpr int32_t kTopEdge = 128;
    static constexpr int32_t kBottomEdge = 256;

    TWaveVerticalSelectionAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                 Qt::KeyboardModifiers modifiers);
    ~TWaveVerticalSelectionAction() override;

    void onMove() override;
    int onRelease() override;

private:
    QPointer<TWaveScene> m_scene;
    TAudioRange::TRange m_range{0, -1};
    uint64_t m_mask = 0;
    int32_t m_resize = 1;
    int32_t m_edge = kTopEdge;
};

// The play tool (tool 1): plays from the press while the button is held.
class TPlayToolAction : public TMouseAction
{
public:
    TPlayToolAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                    Qt::KeyboardModifiers modifiers);
    ~TPlayToolAction() override;

    int onRelease() override;

    int64_t pressSample() const { return m_pressSample; }
    // What the playback was given: the channels muted for it and the
    // channel mode (4 mid, 5 side, 0 otherwise).
    uint64_t mutedChannels() const { return m_mutedChannels; }
    int32_t channelMode() const { return m_channelMode; }

private:
    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    int64_t m_pressSample = 0;
    bool m_moveCursorOnRelease = true;
    int32_t m_savedFollowMode = 0;
    uint64_t m_mutedChannels = 0;
    int32_t m_channelMode = 0;
};

// Press in the time ruler (or the marker bar outside the two-level ruler):
// places the cursor, scrubs playback and zooms by a vertical drag.
class TWaveTimeRulerMouseAction : public TMouseAction, public TWaveMagneticAction
{
public:
    TWaveTimeRulerMouseAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                              Qt::KeyboardModifiers modifiers);
    ~TWaveTimeRulerMouseAction() override;

    void onPress() override;
    void onMove() override;
    void onModifierKey(int key, bool pressed) override;
    bool wantsKey(int key) const override;
    void onKey(int key) override;
    void onTimer() override;
    int onRelease() override;

    bool isScrubbing() const { return m_scrubbing; }
    bool startedPlayback() const { return m_startedPlayback; }
    int64_t pendingSeek() const { return m_pendingSeek; }
    int64_t lastSeek() const { return m_lastSeek; }

private:
    struct TZoomBand
    {
        int32_t top = 0;
        int32_t bottom = 0;
        double zoom = 0.0;
    };

    void startScrubbing(int64_t position);
    void fitVerticalZoom();
    bool inTwoLevelRuler() const;

    // The navigation step of the control, open while the tool lives.
    QPointer<TWaveControl> m_navigationControl;
    QPointer<TWave> m_document;
    QPointer<TWaveScene> m_scene;
    TZoomBand m_zoomBand;
    int64_t m_pressTime = 0;
    int64_t m_lastSeekTime = 0;
    int64_t m_pendingSeek = -1;
    int64_t m_lastSeek = -1;
    bool m_scrubbing = false;
    bool m_startedPlayback = false;
    bool m_seekingOff = false;
    int32_t m_savedFollowMode = 0;
};

// Alt+press in the time ruler: selects whole ruler divisions.
class TWaveTimeQuantizedSelection : public TMouseAction
{
public:
    TWaveTimeQuantizedSelection(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                                Qt::KeyboardModifiers modifiers);
    ~TWaveTimeQuantizedSelection() override;

    void onStart(int reason) override;
    void onMove() override;
    int onRelease() override;

private:
    void apply(TAudioRange::TRange range);

    QPointer<TWaveScene> m_scene;
    QPointer<TWave> m_document;
    TAudioRange::TRange m_baseRange{0, -1};
    bool m_leftward = false;
};

// Marker bar, or the middle button, with the two-level ruler: scrolls the
// view by hand; marker rename and comment; the vertical-zoom toggle.
class TSlideWaveAction : public TMouseAction
{
public:
    TSlideWaveAction(TWaveScene* scene, const QPoint& press, const TWaveHitInfo& hit,
                     Qt::KeyboardModifiers modifiers);
    ~TSlideWaveAction() override;

    void onPress() override;
    void onMove() override;
    int onRelease() override;

private:
    TMarkerId m_markerId = 0;
    bool m_hasMarker = false;
    int32_t m_pressFlags = 0;
    QPointer<TWaveScene> m_scene;
    int64_t m_startFirst = 0;
};
