#pragma once

// The docking controller's surroundings: the main window's site with four
// groups, [a] on the left, [b, c] at the top right, and [d] and [f] side by
// side below it, a floating panel e to dock, and the window manager without a controller
// hook, so that it makes the real one.

#include "lib.qtx/source/docking/dock_sticker_widget.h"
#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <memory>

class TDockerTestBase : public TDockSiteTestBase
{
public:
    TDockerTestBase()
    {
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerSettings() = TWindowManagerSettings();
        WindowManagerSettings().animateSlideOutWindows = false;
        site->acceptTag("Common", true);
        manager = std::make_unique<TWindowManager>();
        manager->SetMainWindow(window.get(), site);
        manager->RegisterDockSpace(site->dockSpace());
        window->move(0, 0);

        space = site->dockSpace();
        a = panel("DockerA");
        b = panel("DockerB");
        c = panel("DockerC");
        d = panel("DockerD");
        e = panel("DockerE");
        f = panel("DockerF");
        space->dock(a, TDockLocation(space, kDockIntoGroup, -1));
        g1 = a->hostGroup();
        space->dock(b, TDockLocation(g1, kDockRight, -1));
        g2 = b->hostGroup();
        space->dock(c, TDockLocation(g2, TDockPlace(QByteArray(), kPlaceEnd)));
        space->dock(d, TDockLocation(g2, kDockBottom, -1));
        g3 = d->hostGroup();
        space->dock(f, TDockLocation(g3, kDockRight, -1));
        g4 = f->hostGroup();
        // The test groups that moved into a new splitter come back hidden.
        for (ATabGroup* group : {g1, g2, g3, g4})
            group->areaWidget()->show();
        settle();
        // Even shares, so that every group has room for its stickers.
        root = space->horizontalRoot();
        row = g4->parentSplitter();
        column = row ? row->parentSplitter() : nullptr;
        for (ASplitter* splitter : {root, column, row}) {
            if (splitter && splitter->count() == 2) {
                const int length = splitter->orientation() == Qt::Horizontal ? splitter->areaWidget()->width()
                                                                              : splitter->areaWidget()->height();
                splitter->setSizes({length / 2, length / 2});
                settle();
            }
        }
    }

    ~TDockerTestBase() override
    {
        delete docker.data();
        manager.reset();
        WindowManagerHooks() = TWindowManagerHooks();
        WindowManagerSettings() = TWindowManagerSettings();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    static QPoint centerOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    static QPoint centerOf(const ATabGroup* group) { return centerOf(group->areaWidget()); }

    // A controller of its own (not the window manager's) over the main space.
    TDocker* startDocker(ADockable* dockable, EPickMode pick, const TFakePanelData* data = nullptr,
                         EDockingMode mode = kDockingAnywhere)
    {
        docker = new TDocker(nullptr, space, dockable, mode, pick, data);
        docker->Start({space});
        return docker.data();
    }

    // The current sticker widget offering the location, and its entry.
    TDockStickerWidget* stickerFor(const TDockLocation& location, int* entry = nullptr) const
    {
        for (TDockStickerWidget* widget : docker->stickers()) {
            for (int i = 0; i < widget->entryCount(); ++i) {
                if (widget->entry(i).location == location) {
                    if (entry)
                        *entry = i;
                    return widget;
                }
            }
        }
        return nullptr;
    }

    // A release of the left button at the global point, as the grab delivers it.
    void release(const QPoint& global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* receiver = window.get();
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(receiver->mapFromGlobal(global)), QPointF(global),
                          Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(receiver, &event);
        settle();
    }

    void pressKey(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        settle();
    }

    std::unique_ptr<TWindowManager> manager;
    QPointer<TDocker> docker;
    TDockSpace* space = nullptr;
    TSiteTestPanel* a = nullptr;
    TSiteTestPanel* b = nullptr;
    TSiteTestPanel* c = nullptr;
    TSiteTestPanel* d = nullptr;
    TSiteTestPanel* e = nullptr;
    TSiteTestPanel* f = nullptr;
    ATabGroup* g1 = nullptr;
    ATabGroup* g2 = nullptr;
    ATabGroup* g3 = nullptr;
    ATabGroup* g4 = nullptr;
    ASplitter* root = nullptr;   // [g1 | column]
    ASplitter* column = nullptr; // [g2 / row]
    ASplitter* row = nullptr;    // [g3 | g4]
};
