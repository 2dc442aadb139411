#pragma once

// The caption strip of a panel frame: the panel's title and up to three
// buttons (fold, panel menu, close). A right click opens the panel menu, a
// double click folds the frame, Ctrl with a double click re-docks the panel
// or lets the user pick a place, and holding the left button still for half
// a second starts a docking drag. Main thread only.

#include "lib.qtx/source/docking/panel_frame.h"

#include <QtCore/QPoint>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <cstdint>

class QGridLayout;
class QSpacerItem;

class TTitleBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TTitleBarButton(QWidget* titleBar);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPanelFrameTitleBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 500;       // still time before a docking drag
    static constexpr int kHoldTickMs = 100;

    explicit TPanelFrameTitleBar(TPanelFrame* frame);
    ~TPanelFrameTitleBar() override;

    TPanelFrame* frame() const { return m_frame; }
    TTitleBarButton* foldButton() const { return m_foldButton; }
    TTitleBarButton* menuButton() const { return m_menuButton; }
    TTitleBarButton* closeButton() const { return m_closeButton; }
    bool isFolded() const { return m_folded; }
    bool rememberedFoldState() const { return m_rememberedFoldState; }
    bool isHolding() const { return m_holdTimerId != 0; }

    // Whether the fold state changed.
    bool SetFolded(bool folded);
    void SetFoldButtonAllowed(bool allowed);
    // Rounded top corners; the application style calls it on each resize.
    static void SetRoundedTopMask(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void _ToggleFoldState();
    void _SyncAutoFoldState();
    void _SyncAutoFoldStateEx(bool topLevel);
    void _Folded(bool folded);
    void _FeaturesChanged(TPanelFrame::EFeatures features);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setButtonIcons();
    void updateButtonVisibility();
    void stopHoldTimer();
    void startPanelDrag();
    bool isPreview() const { return m_frame->isCaptionOnly(); }

    TPanelFrame* m_frame = nullptr;
    QGridLayout* m_layout = nullptr;
    QSpacerItem* m_spacer = nullptr;
    TTitleBarButton* m_foldButton = nullptr;
    TTitleBarButton* m_menuButton = nullptr;
    TTitleBarButton* m_closeButton = nullptr;
    int m_foldChangeDepth = 0;
    int m_holdTimerId = 0;
    int64_t m_holdStartTime = 0; // ms, when the cursor was last seen moving
    QPoint m_lastCursorPosition; // global
    bool m_rememberedFoldState = false;
    bool m_folded = false;
    bool m_foldButtonAllowed = true;
};
