#pragma once

// A shown dock site with edge bars in a plain window, panels with a
// caption, a description and a content mode, and the hooks the site needs:
// test groups and panels from a table, slides without animation unless a
// test turns it on, and the window's kind from a table.

#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_site_hooks.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/edge_tab_bar.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <memory>

class TSiteTestPanel : public TDockTestPanel
{
public:
    TSiteTestPanel(const QByteArray& key, const QByteArray& tag = "Common")
        : TDockTestPanel(key, QSize(120, 80))
    {
        setContentId(TContentId(tag, key));
    }

    QString contentText(int which) const override
    {
        const QString key = QString::fromLatin1(contentId().key);
        return which == 0 ? key : QStringLiteral("About ") + key;
    }
    int contentMode() const override { return mode; }
    void setContentMode(int newMode) override { mode = newMode; }

    int mode = 2;
};

class TDockSiteTestBase
{
public:
    TDockSiteTestBase()
    {
        DockSiteHooks() = TDockSiteHooks();
        PanelFrameHooks() = TPanelFrameHooks();
        DockSiteHooks().animateSlideOutWindows = [this] { return animate; };
        DockSiteHooks().autoHideSlideWindows = [this] { return slideInElsewhere; };
        DockSiteHooks().windowKind = [this](const QWidget* widget) { return kinds.value(widget, 0); };
        DockSiteHooks().mainDockSite = [this] { return site.data(); };
        InstallDockSiteHooks();

        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        site = new TDockSite(window.get(), true, "Main");
        layout->addWidget(site);
        kinds.insert(window.get(), kDockSiteWorkspace);
        window->resize(640, 480);
        window->show();
        settle();
    }

    virtual ~TDockSiteTestBase()
    {
        window.reset();
        for (const QPointer<TSiteTestPanel>& panel : made)
            delete panel.data();
        DockSiteHooks() = TDockSiteHooks();
        PanelFrameHooks() = TPanelFrameHooks();
    }

    TDockSiteTestBase(const TDockSiteTestBase&) = delete;
    TDockSiteTestBase& operator=(const TDockSiteTestBase&) = delete;

    TSiteTestPanel* panel(const QByteArray& key, const QByteArray& tag = "Common")
    {
        auto* result = new TSiteTestPanel(key, tag);
        made.append(result);
        hooks.panels.insert(key, result);
        return result;
    }

    TPanelFrame* frameOf(APanel* panel) const { return PanelFrameOf(panel->dockWidget()); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TDockTestHooks hooks;
    QHash<const QWidget*, int> kinds;
    std::unique_ptr<QWidget> window;
    QPointer<TDockSite> site;
    QList<QPointer<TSiteTestPanel>> made;
    bool animate = false;
    bool slideInElsewhere = false;
};
