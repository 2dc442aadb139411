#pragma once

// TWaveControl: the editing widget of an audio-file window. It frames one
// display scene; the overview flag, fixed at construction, marks the upper
// control of a window, which acts as a zoom strip. Main thread only.

#include "source/shared/retain_ptr.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "foundation/undo/chief_operator.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>

class QToolButton;
class TActionRegistry;
class TWave;
class TWaveScene;
class TWaveView;
struct TWaveSceneState;

// The chief operator is the control's navigation history ("Apply Snapshot"
// operations, at most kNavigationHistorySize).
class TWaveControl : public QWidget, public TChiefOperator
{
    Q_OBJECT

public:
    TWaveControl(QWidget* parent, bool overview);
    ~TWaveControl() override;

    bool isOverview() const { return m_overview; }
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
    int32_t styleIndex() const { return m_styleIndex; }
    void setStyleIndex(int32_t index) { m_styleIndex = index; }
    bool midSideDisplay() const { return m_stereoDisplayMode == 1; }
    int32_t stereoDisplayMode() const { return m_stereoDisplayMode; }
    double verticalZoomFactor() const { return m_verticalZoom; }
    void setVerticalZoom(double zoom);
    bool editIndicators() const { return m_editIndicators; }
    void setEditIndicators(bool on) { m_editIndicators = on; }
    void repaintLevelRuler();

    // Centre of the vertical scroll range as a fraction of it.
    double verticalPosition() const { return m_verticalPosition; }
    void setVerticalPosition(double position);
    bool automaticVerticalZoom() const { return m_automaticVerticalZoom; }
    void setAutomaticVerticalZoom(bool on) { m_automaticVerticalZoom = on; }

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

    // --- scrolling and cursor ---
    // side: 0 either, 1 left, 2 right; centres a position outside the view.
    void scrollToShow(int64_t frame, int32_t side);
    // Moves the document's edit cursor by pixels of the scene (left when negative).
    void moveCursorByPixels(int64_t pixels);
    // One step in and one back of the horizontal zoom.
    void nudgeHorizontalZoom();

signals:
    void signalNavigationEvent();
    void signalVerticalZoomChange();

public slots:
    void _SyncViews(bool on);
    // The document's cursor moved: one immediate navigation entry.
    void _NewCursorPosition();
    // Steps through the navigation history of the main control.
    void _ActNavigateBackwards(const TActionRegistry* registry);
    void _ActNavigateForwards(const TActionRegistry* registry);
    // Commands the status bar calls; they act only when triggered.
    void _ActSynchronizeCursor(const TActionRegistry* registry);
    void _ActEditCursorPosition(const TActionRegistry* registry);
    void _ZoomOutSelectionOrAll(const TActionRegistry* registry);
    void _TimeZoomMenu(const TActionRegistry* registry);
    void _ActZoomCustom(const TActionRegistry* registry);

private:
    // Folds the newest run of like navigation entries made within the merge window.
    void collapseRecentNavigation();

    TRetainPtr<TWave> m_document;
    TWaveView* m_window = nullptr;
    TWaveControl* m_linked = nullptr;
    TWaveScene* m_scene = nullptr;
    QWidget* m_levelRuler = nullptr;
    int32_t m_styleIndex = 0;
    double m_verticalZoom = 1.0;
    int32_t m_stereoDisplayMode = 0;
    bool m_overview = false;
    bool m_editIndicators = true;
    double m_verticalPosition = 1.0;
    bool m_automaticVerticalZoom = false;
    bool m_applyingSnapshot = false;
    TNavigationStep m_navigationStep;
    TWaveViewSnapshotPtr m_baselineSnapshot;
    TWaveViewSnapshotPtr m_latestSnapshot;
    QToolButton* m_navigationSyncButton = nullptr;
};
