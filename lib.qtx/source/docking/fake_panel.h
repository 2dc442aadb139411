#pragma once

// The look-alikes that the docking controller shows while the user drags a
// panel: TFakePanel is a panel whose content is a picture and whose title
// and icon are those of the real panel; TFakePanelCaptionBar is a floating,
// caption-only panel frame that carries one, made only to be looked at
// (mouse events pass through it). With a picture it folds to a caption as
// wide as the picture. Main thread only.

#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include <QtGui/QPixmap>

class TPanelFrameTitleBar;

class TFakePanel : public TPixmapWidget, public APanel
{
public:
    // The real panel is not owned; it must outlive the fake one.
    TFakePanel(QWidget* parent, APanel* realPanel, const QPixmap& pixmap);
    ~TFakePanel() override;

    // Always in a floating frame.
    int dockState() const override { return 3; }
    QString contentText(int which) const override;
    QIcon contentIcon() const override;
    int contentMode() const override;

    APanel* realPanel() const { return m_realPanel; }

private:
    APanel* m_realPanel = nullptr;
};

class TFakePanelCaptionBar : public TPanelFrame
{
public:
    TFakePanelCaptionBar(APanel* realPanel, const QPixmap& pixmap);
    ~TFakePanelCaptionBar() override;

    TFakePanel* fakePanel() const { return m_fakePanel; }
    TPanelFrameTitleBar* titleBar() const { return m_titleBar; }

private:
    TFakePanel* m_fakePanel = nullptr;
    TPanelFrameTitleBar* m_titleBar = nullptr;
};
