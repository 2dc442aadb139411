#pragma once

// A panel with a widget of a fixed size hint, and a style with known frame
// metrics, for the tests of panel frames and their title bars.

#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/docking/panel_frame_mementos.h"

#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QWidget>

// A widget that asks for a fixed size.
class TPanelFrameTestContent : public QWidget
{
public:
    explicit TPanelFrameTestContent(QSize hint = QSize(200, 100), QWidget* parent = nullptr)
        : QWidget(parent)
        , hint(hint)
    {
    }
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return QSize(40, 30); }

    QSize hint;
};

// The panel is its own content widget.
class TPanelFrameTestPanel : public TPanelFrameTestContent, public APanel
{
public:
    explicit TPanelFrameTestPanel(const QByteArray& key, int flags = kDockFitsWide | kDockFitsTall | kDockFloatable)
        : TPanelFrameTestContent(QSize(200, 100))
        , APanel(this, flags, TContentId(QByteArray("Common"), key))
    {
    }

    QString contentText(int which) const override { return which == 0 ? QStringLiteral("Markers") : QString(); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return 3; }
    QByteArray saveContentState() const override { return state; }
    void restoreContentState(const QByteArray& bytes) override { state = bytes; }

    QByteArray state;
};

// Frame width 1, caption margin 2, title-bar button margin 2.
class TPanelFrameTestStyle : public QProxyStyle
{
public:
    TPanelFrameTestStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_DockWidgetFrameWidth:
            return 1;
        case PM_DockWidgetTitleMargin:
        case PM_DockWidgetTitleBarButtonMargin:
            return 2;
        case PM_SmallIconSize:
            return 16;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Every test starts without mementos and hooks and leaves none behind.
class TPanelFrameTestScope
{
public:
    TPanelFrameTestScope()
    {
        ReleaseFloatingMementos();
        PanelFrameHooks() = TPanelFrameHooks();
    }
    ~TPanelFrameTestScope()
    {
        ReleaseFloatingMementos();
        PanelFrameHooks() = TPanelFrameHooks();
    }
};
