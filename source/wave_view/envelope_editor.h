#pragma once

// The envelope editor that process windows embed: a tool bar, an
// information text, a value ruler and a scene in which the user draws one
// or more envelopes over the waveform of the active file's process range.
// The window owns the envelope list (inside its preset); the editor changes
// it in place, copy-on-write, keeps its own undo stack for it and reports
// every change through TWaveEnvelopeScene::signalEnvelopeChange.
//
// Use by a window, in order: construct the control in the form;
// setEnvelopes with the list and the scale kind; connect the scene's
// signalEnvelopeChange to the preset box; after each preset load call
// refresh (the pitch bend window also sets the ruler's and the scene's
// range, then _EnableButtons). Main thread only.

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/undo/undoable.h"
#include "source/audio_objects/audio_range.h"
#include "source/shared/retain_ptr.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_painter.h"

#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;
class TMouseObserver;
class TWave;
class TWaveEnvelopeControl;
class TWaveEnvelopeScene;
class TWaveScenePeakSource;
class TVerticalRulerControl;

using TEnvelopeList = QList<TRetainPtr<TEnvelope>>;

// Same length and, envelope by envelope, the same kind and points (the
// selection and the flag word's top bit not counted).
bool SameEnvelopeLists(const TEnvelopeList& a, const TEnvelopeList& b);

// What the envelopes of one editor share while they are drawn: each
// envelope's rendered curve (its state's visible flag says whether the
// envelope takes part in hit tests), the screen points the painter keeps
// per envelope id, and the display flags.
struct TEnvelopeViewContext
{
    TEnvelopeRenderCache curves;
    TWaveEnvelopePointCache screenPoints;
    bool repaintNeeded = true; // set by every change, cleared after painting
    bool active = false;       // a range is shown
    bool darkBackground = false;
};

// One undo step: a shared copy of the whole envelope list.
class TEnvelopeMemento final : public TUndoMemento
{
public:
    explicit TEnvelopeMemento(const TEnvelopeList& envelopes);
    bool isSameState(const TUndoMemento& other) const override;

    TEnvelopeList envelopes;
};

// Between envelope values and the scene's pixels. v = value - 1 runs from
// -1 at bottom to +1 at bottom - 2 half.
struct TEnvelopeValueMap
{
    double half = 1.0; // pixels per unit of v
    double bottom = 0.0; // y of v = -1

    // Limited to -1 ... +1.
    double valueAt(double y) const;
};

// Lanes of a usable height up to 39 pixels get no margin, up to 99 pixels 4, above that 8.
int32_t EnvelopeValueMargin(int32_t height);
// The map of a scene laid out with the zoning (one, two, or three and more lanes).
TEnvelopeValueMap EnvelopeValueMapOf(const TWaveZoning& zoning);

// The zoom that shows length samples across width pixels: whole pixels per
// sample when the range is shorter than the width, else length / width + 1
// samples per pixel (per device pixel when the ratio is above 1).
TTimelineZoom EnvelopeSceneZoom(int64_t length, int32_t width, double deviceRatio);

// The value part of the information text for v (without the position):
// kinds as TWaveEnvelopeScene::EScaleKind; sceneRange is the scene's
// range, rulerRange the ruler's (used by the ratio kind).
QString EnvelopeValueText(int32_t scaleKind, double v, double sceneRange, double rulerRange);

// One labelled tick of the value ruler.
struct TEnvelopeRulerTick
{
    int32_t y = 0;      // major line
    int32_t minorY = 0; // half a step toward the middle
    QString label;
};
// The ticks of a ruler between top and bottom; middleLine 0 takes the middle.
std::vector<TEnvelopeRulerTick> EnvelopeRulerTicks(int32_t scaleKind, double range, int32_t top, int32_t bottom,
                                                   int32_t middleLine);

// What lies under a pointer position in the scene.
struct TEnvelopePointerInfo
{
    enum EKind : int32_t { kOutside = 0, kScene = 1, kPoint = 2, kSegment = 3 };

    int32_t kind = kOutside;
    QRect hitBox; // the 9 x 9 box of the point hit
    const char* cursor = nullptr; // a standard cursor's name; null: the ordinary arrow
    int64_t position = 0; // samples from the start of the shown range
    int32_t pointIndex = -1; // the point, or the segment's start point
    int64_t envelopeId = 0;
    QPoint foot{-1, -1}; // segments: nearest point of the line
    float value = 0.0f;  // v, -1 ... +1
};

// The hit test's answer.
struct TEnvelopeHit
{
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kPoint = 1024;
    static constexpr int32_t kSegment = 2048;

    int32_t kind = kNothing;
    int32_t pointIndex = -1;
    int64_t envelopeId = 0;
    QRect hitBox;
    QPoint foot{-1, -1};
};

// The scene's layout, from the last paint.
struct TEnvelopeSceneLayout
{
    QRect area; // drawing area: widget minus frame, top lowered by 16
    TWaveZoning zoning; // one lane per channel of the file
    QString title;
    QRect titleRect;
};

// The value scale left of the scene.
class TVerticalRulerControl : public QFrame
{
    Q_OBJECT

public:
    explicit TVerticalRulerControl(QWidget* parent = nullptr);
    ~TVerticalRulerControl() override;

    double range() const { return m_range; }
    int32_t middleLine() const { return m_middleLine; }
    void setMiddleLine(int32_t y);
    int32_t scaleKind() const { return m_scaleKind; }
    // Kinds other than 1 to 4 are shown as kind 0.
    void setScaleKind(int32_t kind);
    TWaveEnvelopeControl* control() const { return m_control; }
    void setControl(TWaveEnvelopeControl* control) { m_control = control; }

public slots:
    // Stores a new range and repaints the ruler and the scene; the scene's
    // own range stays.
    void _SetScale(double range);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_range = 1.0;
    int32_t m_middleLine = 0;
    int32_t m_scaleKind = 0;
    TWaveEnvelopeControl* m_control = nullptr;
};

// The drawing and editing surface; owner of the editor's undo stack.
class TWaveEnvelopeScene : public QFrame, public TUndoable
{
    Q_OBJECT

public:
    enum EScaleKind : int32_t { Semitones = 0, Gain = 1, Proportion = 2, Ratio = 3, Percent = 4 };

    explicit TWaveEnvelopeScene(QWidget* parent = nullptr);
    ~TWaveEnvelopeScene() override;

    // The window's list; never owned. Null until the control's setEnvelopes.
    TEnvelopeList* envelopes() const { return m_envelopes; }
    void setEnvelopes(TEnvelopeList* envelopes, int32_t scaleKind);
    int32_t scaleKind() const { return m_scaleKind; }

    TWaveEnvelopeControl* control() const { return m_control; }
    void setControl(TWaveEnvelopeControl* control) { m_control = control; }
    TVerticalRulerControl* verticalRuler() const { return m_verticalRuler; }
    void setVerticalRuler(TVerticalRulerControl* ruler) { m_verticalRuler = ruler; }

    TEnvelopeViewContext& viewContext() { return m_viewContext; }
    const TEnvelopeViewContext& viewContext() const { return m_viewContext; }
    bool isActive() const { return m_viewContext.active; }
    const TAudioRange& shownRange() const { return m_shownRange; }
    int64_t firstShownSample() const { return m_firstShown; }
    int64_t lastShownSample() const { return m_lastShown; }
    const TTimelineZoom& zoom() const { return m_zoom; }
    const TEnvelopeSceneLayout& layout() const { return m_layout; }
    bool relayoutPending() const { return m_relayout; }
    TMouseObserver* mouseObserver() const { return m_mouseObserver.get(); }

    // Marks the envelopes for new screen points and repaints.
    void markForRepaint();
    // Records an undo step from the state before unless nothing changed;
    // true when one was recorded.
    bool recordUndoStep(const TEnvelopeList& before);
    // Detaches the list and the envelope at the index (copy-on-write).
    TEnvelope* writableEnvelope(int index);
    // The index of the envelope with the id in the list; -1.
    int envelopeIndexOf(int64_t envelopeId) const;

    // ---- Mouse tools (envelope_editor_tools.cpp).
    TEnvelopePointerInfo pointerInfo(QPoint position) const;
    TEnvelopeHit hitTest(QPoint position) const;
    // Pixels per unit of v and the y of v = -1 of the current layout.
    TEnvelopeValueMap valueMap() const;
    // The sample (from the shown range's start) of the first sample of the pixel column.
    int64_t sampleAtX(int32_t x) const;
    int64_t lastSampleAtX(int32_t x) const;
    // Updates the control's information text from a pointer information.
    void showPointerInfo(const TEnvelopePointerInfo& info);

    // Public: the pitch bend window writes it together with the ruler's range.
    double range = 1.0;

signals:
    void signalEnvelopeChange();

public slots:
    void _Undo();
    void _Redo();
    void _DeselectPoints();
    void _DeleteSelectedPoints();
    void _ResetSelectedPoints();
    void _ResetWholeEnvelope();
    void _FlipVertically();
    void _FlipHorizontally();
    void _SmoothEnvelope();
    void _NewWave();

protected:
    TUndoMemento* applyMemento(TUndoMemento* memento, bool redo) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <class TOperation>
    void runOnAllEnvelopes(TOperation operation, bool signal);
    // Toggles the smoothing of every envelope; true when it was turned on somewhere.
    bool toggleSmoothing(bool warn);
    void followActiveWave();
    void layoutScene(TWave& wave);
    void rescaleEnvelopes();
    void resetPainterCache();

    TEnvelopeList* m_envelopes = nullptr;
    TEnvelopeViewContext m_viewContext;
    uint64_t m_peakVersion = 0;
    bool m_relayout = true;
    TAudioRange m_shownRange;
    int32_t m_scaleKind = Gain;
    std::unique_ptr<TMouseObserver> m_mouseObserver;
    TWaveEnvelopeControl* m_control = nullptr;
    std::unique_ptr<TWaveScenePeakSource> m_painterCache;
    TEnvelopeSceneLayout m_layout;
    TTimelineZoom m_zoom;
    int64_t m_firstShown = 0;
    int64_t m_lastShown = -1;
    TVerticalRulerControl* m_verticalRuler = nullptr;
};

// The control's form, built in code.
class Ui_WaveEnvelopeControl
{
public:
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* toolBarLayout = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QFrame* line = nullptr;
    QToolButton* m_deselectPoints = nullptr;
    QToolButton* m_deleteSelectedPoints = nullptr;
    QToolButton* m_resetSelectedPoints = nullptr;
    QToolButton* m_resetWholeEnvelope = nullptr;
    QFrame* line_2 = nullptr;
    QToolButton* m_flipVertically = nullptr;
    QToolButton* m_flipHorizontally = nullptr;
    QFrame* line_3 = nullptr;
    QToolButton* m_smoothEnvelope = nullptr;
    QFrame* line_4 = nullptr;
    QLabel* m_infoText = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QFrame* m_sceneFrame = nullptr;
    QHBoxLayout* sceneLayout = nullptr;
    TVerticalRulerControl* m_verticalRuler = nullptr;
    TWaveEnvelopeScene* m_envelopeScene = nullptr;

    void setupUi(QWidget* control);
    void retranslateUi(QWidget* control);
};

// The widget a process window places in its form.
class TWaveEnvelopeControl : public QWidget, public Ui_WaveEnvelopeControl
{
    Q_OBJECT

public:
    explicit TWaveEnvelopeControl(QWidget* parent = nullptr);
    ~TWaveEnvelopeControl() override;

    // Once, after the window built its form: the list (never owned) and the
    // scale kind (TWaveEnvelopeScene::EScaleKind).
    void setEnvelopes(TEnvelopeList* envelopes, int32_t scaleKind);
    // After a preset was loaded into the list.
    void refresh();

    TWaveEnvelopeScene* scene() const { return m_envelopeScene; }
    TVerticalRulerControl* ruler() const { return m_verticalRuler; }
    // The audio file whose range the scene shows; null when none.
    TWave* shownWave() const { return m_shownWave.data(); }
    void setShownWave(TWave* wave);

    // The information text for a pointer at the sample (from the shown
    // range's start) with value v; empty while disabled or without a file.
    QString infoTextFor(int64_t position, double v) const;
    void updateInfoText(const TEnvelopePointerInfo& info);

public slots:
    void _EnableButtons();

private:
    QPointer<TWave> m_shownWave;
};
