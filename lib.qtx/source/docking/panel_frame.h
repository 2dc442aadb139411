#pragma once

// The frame that carries a panel whenever it is not docked in a dock space:
// a floating window of its own, or the slide-out window of an auto-hidden
// panel over a dock site. It puts a caption bar above the panel's widget,
// offers a size grip and resizable borders, folds down to its caption, can
// hide its caption or turn translucent while the cursor is elsewhere, and
// remembers per panel how it floated. Main thread only.

#include "lib.qtx/source/docking/panel_frame_mementos.h"

#include <QtCore/QFlags>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

#include <functional>

class APanel;
class QAction;
class QSizeGrip;
class QStyleOptionDockWidget;
class TPanelFrameLayout;
class TPanelFramePrivate;
class TWidgetMover;
class TWidgetResizeHandler;

class TPanelFrame : public QWidget
{
    Q_OBJECT

public:
    enum EFeature : int {
        kFrameClosable = 0x01,
        kFrameMovable = 0x02, // a docked frame may be dragged by its caption area
        kFrameFloatable = 0x04,
        kFrameDoubleClickFloats = 0x08,
        kFrameFoldable = 0x10,
        kFrameVerticalCaption = 0x20,
    };
    Q_DECLARE_FLAGS(EFeatures, EFeature)

    // Caption-only frames are the drag previews: no size grip, no resize
    // handler, no painting, no caption drag.
    TPanelFrame(QWidget* parent, APanel* panel, bool captionOnly);
    ~TPanelFrame() override;

    // The panel's widget goes into the content role; the title follows the
    // panel's caption.
    void setPanel(APanel* panel);
    APanel* panel() const { return m_panel; }
    QWidget* widget() const;
    void setWidget(QWidget* widget);
    EFeatures features() const;
    bool isCaptionOnly() const { return m_captionOnly; }
    QAction* toggleViewAction() const;
    TPanelFrameLayout* frameLayout() const;
    TWidgetResizeHandler* resizeHandler() const;
    QSizeGrip* sizeGrip() const { return m_sizeGrip; }

    void setCaptionBar(QWidget* captionBar);
    // Null while the caption bar is hidden.
    QWidget* captionBarWidget() const;
    void setCaptionBarShown(bool shown);
    bool isCaptionBarShown() const;
    // 20 without a caption bar.
    int captionThickness() const;
    void setFoldButtonAllowed(bool allowed);
    void initStyleOption(QStyleOptionDockWidget* option) const;

    void setFloating(bool floating);
    void setFolded(bool folded);
    bool isFolded() const { return m_folded; }
    QSize unfoldedSize() const { return m_unfoldedSize; }

    void setAutoHideCaptionBar(bool on);
    bool autoHideCaptionBar() const { return m_autoHideCaptionBar; }
    void toggleAutoTransparency();
    bool autoTransparency() const { return m_autoTransparency; }
    bool isMenuOpen() const { return m_menuOpen; }
    // The running fade of the window opacity, if any.
    QPropertyAnimation* opacityAnimation() const { return m_opacityAnimation.data(); }

    // The window manager sets these before showing a floating frame; the
    // next show clears both.
    void setRestoreSizeOnShow(bool on) { m_restoreSizeOnShow = on; }
    bool restoreSizeOnShow() const { return m_restoreSizeOnShow; }
    void setRestoreGeometryOnShow(bool on) { m_restoreGeometryOnShow = on; }

    // The memento of the panel's content key (the empty key without panel).
    TFloatingWindowMemento floatingMemento() const;
    void storeFloatingMemento(const TFloatingWindowMemento& memento);
    // Unless folded: the current geometry and size into the memento.
    void saveFloatingMemento();
    void rememberGeometry() { saveFloatingMemento(); }
    void restoreStoredSize();

    TPanelFrameLayoutMemento captureLayoutMemento() const;
    void applyLayoutMemento(const TPanelFrameLayoutMemento& memento);

    // The dock site slides the panel in at once, then out with animation.
    void showThenSlideOut();
    // Ends a pending caption drag.
    void abortDrag();

    // Receives the new minus the old position whenever the window moves.
    void setMoveCallback(const std::function<void(const QPoint&)>& callback) { m_moveCallback = callback; }

signals:
    void signalFeaturesChanged(TPanelFrame::EFeatures features);
    void signalTopLevelChanged(bool topLevel);
    void signalEndProgressiveShow(QWidget* widget);
    void signalEndProgressiveHide(QWidget* widget);
    void signalFolded(bool folded);
    void signalVisibleAndFloating(TPanelFrame* frame);
    void signalClosedWhileFloating(TPanelFrame* frame);

public slots:
    void _Fold();
    void _UpdateTransparency();
    void _UpdateCaptionVisibility();
    void _ExecSystemMenu();
    void _UpdateAutoHideCaptionBar();
    void _ToggleView(bool show);
    void _ToggleTopLevel();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TPanelFramePrivate;
    void updateButtons();
    void placeSizeGrip();
    void enterOrLeave(bool entering);
    bool handleCaptionMouse(QEvent* event);
    float inactiveOpacity() const;

    std::function<void(const QPoint&)> m_moveCallback;
    QSize m_unfoldedSize{-1, -1};
    QSizeGrip* m_sizeGrip = nullptr;
    APanel* m_panel = nullptr;
    QPointer<QPropertyAnimation> m_opacityAnimation;
    bool m_folded = false;
    bool m_captionOnly = false;
    bool m_restoreSizeOnShow = false;
    bool m_restoreGeometryOnShow = false;
    bool m_menuOpen = false;
    bool m_autoTransparency = false;
    bool m_autoHideCaptionBar = false;
    TPanelFramePrivate* d = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TPanelFrame::EFeatures)

// Makes panel frames; the window manager keeps one among its factories.
class TPanelFrameFactory
{
public:
    virtual ~TPanelFrameFactory();
    // A frame with a title bar.
    virtual TPanelFrame* create(QWidget* parent, APanel* panel);
};

// The nearest panel frame among the widget's ancestors (not the widget).
TPanelFrame* PanelFrameOf(QWidget* widget);
void SetPanelFrameMoveCallback(TPanelFrame* frame, const std::function<void(const QPoint&)>& callback);
// Rounds the top corners by 7 pixels and the bottom ones by 5.
void ApplyRoundedFrameMask(QWidget* widget);

// The slide-out animation of frames of auto-hidden panels.
TWidgetMover* EnsureSlideMover(TPanelFrame* frame);
bool IsSlidingIn(TPanelFrame* frame);
bool IsSlidingOut(TPanelFrame* frame);
void FinishSlideIn(TPanelFrame* frame);
// The target shifted off the edge by the frame's size (0 left, 1 right,
// 2 top, 3 bottom).
QPoint SlideStartPosition(TPanelFrame* frame, const QPoint& target, int side);
QSize SlideSize(TPanelFrame* frame);
// Refused while a docking drag runs when showing; needs an enclosing dock site.
void SlidePanelFrame(TPanelFrame* frame, bool show);
