#include "lib.qtx/source/docking/dock_site.h"

#include "lib.qtx/source/docking/dock_site_hooks.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/edge_tab_bar.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/style/colors/color_catalogue_table.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/widgets/eye_catcher.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/qdrawutil.h>

#include <algorithm>

namespace {

// Every live site, for the count of shown slide-out frames.
QList<TDockSite*>& DockSiteRegistry()
{
    static QList<TDockSite*> sites;
    return sites;
}

// Shared by all sites: a slide may hide another site's panel, which must
// not start a slide of its own.
int g_dockSiteSlideDepth = 0;

struct TDockSiteSlideGuard
{
    TDockSiteSlideGuard() { ++g_dockSiteSlideDepth; }
    ~TDockSiteSlideGuard() { --g_dockSiteSlideDepth; }
    TDockSiteSlideGuard(const TDockSiteSlideGuard&) = delete;
    TDockSiteSlideGuard& operator=(const TDockSiteSlideGuard&) = delete;
};

int DockSiteWindowKind(const QWidget* widget)
{
    if (widget == nullptr)
        return kDockSiteOtherWidget;
    if (const auto& hook = DockSiteHooks().windowKind)
        return hook(widget);
    if (widget->inherits("TDocWorkspace"))
        return kDockSiteDocWorkspace;
    if (widget->inherits("TControlWindow"))
        return kDockSiteControlWindow;
    if (widget->inherits("TWorkspace"))
        return kDockSiteWorkspace;
    return kDockSiteOtherWidget;
}

bool DockSiteAnimates()
{
    const auto& hook = DockSiteHooks().animateSlideOutWindows;
    return !hook || hook();
}

bool DockSiteSlidesInElsewhere()
{
    const auto& hook = DockSiteHooks().autoHideSlideWindows;
    return hook && hook();
}

int DockSiteShownSlideOutFrames()
{
    if (const auto& hook = DockSiteHooks().shownSlideOutFrames)
        return hook();
    int shown = 0;
    for (TDockSite* site : DockSiteRegistry()) {
        APanel* panel = site->slidOutPanel();
        TPanelFrame* frame = panel ? PanelFrameOf(panel->dockWidget()) : nullptr;
        if (frame && frame->isVisible())
            ++shown;
    }
    return shown;
}

bool DockSiteHolds(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// A slide-out frame, not a floating one, holds the widget.
bool DockSiteInsideSlideOutFrame(QWidget* widget)
{
    if (qobject_cast<TPanelFrame*>(widget) && !widget->isWindow())
        return true;
    TPanelFrame* frame = PanelFrameOf(widget);
    return frame && !frame->isWindow();
}

bool DockSiteSharesTag(const QList<QByteArray>& tags, const QList<QByteArray>& accepted)
{
    return std::any_of(tags.begin(), tags.end(), [&](const QByteArray& tag) {
        return std::binary_search(accepted.begin(), accepted.end(), tag);
    });
}

void DockSiteInsertSorted(QList<QByteArray>& list, const QByteArray& tag)
{
    const auto at = std::lower_bound(list.begin(), list.end(), tag);
    if (at == list.end() || *at != tag)
        list.insert(at, tag);
}

TDockSite* DockSiteOfMainWindow()
{
    if (const auto& hook = DockSiteHooks().mainDockSite)
        return hook();
    for (TDockSite* site : DockSiteRegistry()) {
        if (site->parentWidget() && site->parentWidget()->inherits("TMainWorkspace"))
            return site;
    }
    return nullptr;
}

} // namespace

TDockSiteHooks& DockSiteHooks()
{
    static TDockSiteHooks hooks;
    return hooks;
}

TDockSite::TDockSite(QWidget* parent, bool withEdgeBars, const QByteArray& key)
    : QWidget(parent)
{
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setSpacing(0);
    m_dockSpace = new TDockSpace(this, key);
    m_dockSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (withEdgeBars) {
        m_frameWidth = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
        m_gridLayout->setContentsMargins(m_frameWidth, m_frameWidth, m_frameWidth, m_frameWidth);
        for (int side = 0; side < 4; ++side)
            m_edgeBars.insert(side, new TEdgeTabBar(this, this, side));
        m_gridLayout->addWidget(m_edgeBars[2], 0, 0, 1, 3);
        m_gridLayout->addWidget(m_edgeBars[0], 1, 0);
        m_gridLayout->addWidget(m_edgeBars[1], 1, 2);
        m_gridLayout->addWidget(m_edgeBars[3], 2, 0, 1, 3);
    } else {
        m_gridLayout->setContentsMargins(0, 0, 0, 0);
    }
    m_gridLayout->addWidget(m_dockSpace, 1, 1);
    connect(qApp, &QApplication::focusChanged, this, &TDockSite::_FocusChanged);
    DockSiteRegistry().append(this);
    RegisterDockLists(this);
}

TDockSite::~TDockSite()
{
    UnregisterDockLists(this);
    DockSiteRegistry().removeAll(this);
    m_autoHidden.clear();
    m_slidOut = nullptr;
}

void TDockSite::updateMargins()
{
    QWidget* owner = parentWidget();
    const int kind = DockSiteWindowKind(owner);
    if (kind == kDockSiteOtherWidget)
        return;
    if (kind == kDockSiteDocWorkspace || m_dockSpace->tabGroups().size() > 1)
        m_frameWidth = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    // A control window with one group of tabs shows the group's own frame.
    if (kind == kDockSiteControlWindow && m_dockSpace->tabGroups().size() == 1 && m_dockSpace->panels().size() > 1)
        m_gridLayout->setContentsMargins(0, 2, 0, 0);
    else
        m_gridLayout->setContentsMargins(m_frameWidth, m_frameWidth, m_frameWidth, m_frameWidth);
    update();
}

void TDockSite::paintEvent(QPaintEvent*)
{
    if (m_frameWidth == 0)
        return;
    QPainter painter(this);
    const QColor color = CurrentStyleColors()->color(EStyleColor::WindowElements_DockSplitter);
    qDrawPlainRect(&painter, rect(), color, m_frameWidth + 3);
}

// ---- Accepted contents

bool TDockSite::accepts(ADockable* dockable) const
{
    if (auto* panel = dynamic_cast<APanel*>(dockable))
        return DockSiteSharesTag(panel->contentId().tags, m_acceptedTags);
    if (auto* center = dynamic_cast<ACenter*>(dockable))
        return DockSiteSharesTag(center->contentId().tags, m_acceptedTags);
    if (auto* group = dynamic_cast<ATabGroup*>(dockable)) {
        if (group->tg_numTabs() > 0)
            return DockSiteSharesTag(group->tg_contentIdAt(0).tags, m_acceptedTags);
        return m_dockSpace->acceptsEmptyGroups();
    }
    return false;
}

void TDockSite::acceptTags(const QList<QByteArray>& tags, bool forControlWindows)
{
    for (const QByteArray& tag : tags)
        acceptTag(tag, forControlWindows);
}

void TDockSite::acceptTag(const QByteArray& tag, bool forControlWindows)
{
    DockSiteInsertSorted(m_acceptedTags, tag);
    if (forControlWindows)
        DockSiteInsertSorted(m_controlWindowTags, tag);
}

void TDockSite::setActiveProjectItem(TFileItemId project)
{
    if (project == m_activeProjectItem)
        return;
    const auto& isFileArea = DockSpaceHooks().isFileItemArea;
    const auto& projectOf = DockSiteHooks().projectItemOfArea;
    const auto& setProject = DockSiteHooks().setProjectItemOfArea;
    if (isFileArea && projectOf && setProject) {
        for (ATabGroup* group : m_dockSpace->tabGroups()) {
            if (isFileArea(group) && projectOf(group) == m_activeProjectItem)
                setProject(group, project);
        }
    }
    m_activeProjectItem = project;
}

// ---- Auto-hidden panels

void TDockSite::autoHidePanel(APanel* panel, int contentMode, int side, bool animate)
{
    if (panel == nullptr)
        return;
    if (contentMode != -1)
        panel->setContentMode(contentMode);
    TEdgeTabBar* bar = edgeBar(side);
    if (bar == nullptr)
        return;

    const QByteArray key = panel->contentId().key;
    const QString caption = panel->contentText(0);
    const QString description = panel->contentText(1);
    const int index = bar->addTab(panel->contentIcon(), caption);
    if (caption != description)
        bar->richLabels.insert(caption, description);
    bar->setTabData(index, QVariant(key));
    bar->show();

    m_autoHidden.insert(key, panel);
    panel->setEdgeSide(side);

    TPanelFrame* frame = PanelFrameOf(panel->dockWidget());
    if (frame) {
        frame->setParent(m_dockSpace);
    } else {
        if (const auto& create = DockSiteHooks().createPanelFrame)
            frame = create(m_dockSpace, panel);
        else
            frame = TPanelFrameFactory().create(m_dockSpace, panel);
        frame->restoreStoredSize();
    }
    frame->setFoldButtonAllowed(false);
    frame->setFloating(false);
    frame->hide();

    if (animate) {
        frame->showThenSlideOut();
        if (const auto& hilite = DockSiteHooks().hiliteRect)
            hilite(QRect(bar->mapToGlobal(bar->tabRect(index).topLeft()), bar->tabRect(index).size()));
    }
}

int TDockSite::removeFromEdge(APanel* panel, int mode)
{
    if (panel == nullptr)
        return -1;
    const QByteArray key = panel->contentId().key;
    for (int side = 0; side < 4; ++side) {
        TEdgeTabBar* bar = edgeBar(side);
        const int index = bar ? bar->IndexOfPanel(key) : -1;
        if (index < 0)
            continue;
        bar->removeTab(index);
        if (bar->count() == 0)
            bar->hide();
        m_autoHidden.remove(key);
        if (m_slidOut == panel)
            m_slidOut = nullptr;
        panel->setEdgeSide(4);
        if (mode == 1) {
            TPanelFrame* frame = PanelFrameOf(panel->dockWidget());
            panel->dockWidget()->setParent(nullptr);
            delete frame;
        }
        return side;
    }
    return -1;
}

void TDockSite::forgetPanel(APanel* panel)
{
    const QByteArray key = panel->contentId().key;
    if (m_autoHidden.value(key, nullptr) != panel)
        return;
    for (TEdgeTabBar* bar : std::as_const(m_edgeBars)) {
        const int index = bar->IndexOfPanel(key);
        if (index >= 0) {
            bar->removeTab(index);
            if (bar->count() == 0)
                bar->hide();
        }
    }
    m_autoHidden.remove(key);
    if (m_slidOut == panel)
        m_slidOut = nullptr;
}

TPanelFrame* TDockSite::autoHiddenFrame(const QByteArray& key) const
{
    APanel* panel = autoHiddenPanel(key);
    return panel ? PanelFrameOf(panel->dockWidget()) : nullptr;
}

TEdgeTabBar* TDockSite::edgeBarOf(APanel* panel) const
{
    if (panel == nullptr)
        return nullptr;
    TPanelFrame* frame = PanelFrameOf(panel->dockWidget());
    if (frame && frame->isWindow())
        return nullptr;
    for (int side = 0; side < 4; ++side) {
        TEdgeTabBar* bar = edgeBar(side);
        if (bar && bar->IndexOfPanel(panel->contentId().key) >= 0)
            return bar;
    }
    return nullptr;
}

int TDockSite::edgeSideOf(APanel* panel) const
{
    TEdgeTabBar* bar = edgeBarOf(panel);
    return bar ? bar->edge() : -1;
}

QPoint TDockSite::slidePosition(int side, QSize size) const
{
    const QRect area = m_dockSpace->rect();
    switch (side) {
    case 1:
        return QPoint(area.right() - size.width(), 0);
    case 3:
        return QPoint(0, area.bottom() - size.height());
    default:
        return QPoint(0, 0);
    }
}

APanel* TDockSite::slidePanel(const QByteArray& key, bool show, bool animate)
{
    if (g_dockSiteSlideDepth > 0)
        return autoHiddenPanel(key);
    const TDockSiteSlideGuard guard;
    APanel* panel = autoHiddenPanel(key);
    if (panel == nullptr || !panel->dockWidget()->isEnabled())
        return nullptr;
    if (show) {
        window()->raise();
        window()->activateWindow();
        if (m_slidOut && m_slidOut != panel)
            slideOne(m_slidOut, false, animate);
    }
    slideOne(panel, show, animate);
    m_slidOut = show ? panel : nullptr;
    return panel;
}

void TDockSite::slideOne(APanel* panel, bool show, bool animate)
{
    const bool animated = animate && DockSiteAnimates();
    TPanelFrame* frame = PanelFrameOf(panel->dockWidget());
    if (frame == nullptr)
        return;
    if (show) {
        if (IsSlidingIn(frame)) {
            FinishSlideIn(frame);
        } else if (IsSlidingOut(frame) || animated) {
            SlidePanelFrame(frame, true);
        } else {
            frame->move(slidePosition(panel->edgeSide(), frame->size()));
            frame->show();
            frame->raise();
        }
    } else if (!IsSlidingOut(frame) && frame->isVisible()) {
        if (animated)
            SlidePanelFrame(frame, false);
        else
            frame->hide();
    }
}

void TDockSite::hideSlidOutPanel(bool animate)
{
    if (m_slidOut)
        slidePanel(m_slidOut->contentId().key, false, animate);
}

bool TDockSite::hideSlidOutPanelNow()
{
    if (m_slidOut == nullptr)
        return false;
    slidePanel(m_slidOut->contentId().key, false, false);
    return true;
}

// ---- Revealing, layouts

APanel* TDockSite::revealPanel(const QByteArray& key, bool eyeCatcher)
{
    APanel* panel = m_dockSpace->findPanel(key);
    if (panel == nullptr)
        return nullptr;
    if (ATabGroup* group = panel->hostGroup()) {
        const int index = group->tg_indexOfPanel(panel);
        if (index >= 0) {
            group->tg_setCurrentIndex(index);
            group->tg_setTabLabelHidden(index, false);
        }
    }
    QWidget* widget = panel->dockWidget();
    widget->window()->raise();
    widget->window()->activateWindow();
    if (eyeCatcher)
        FlashWidget(widget, false, 500);
    return panel;
}

void TDockSite::captureLayout(TDockSiteLayout& layout) const
{
    m_dockSpace->captureLayout(layout.dockSpace);
    layout.autoHidden.clear();
    for (int side = 0; side < 4; ++side) {
        TEdgeTabBar* bar = edgeBar(side);
        for (int i = 0; bar && i < bar->count(); ++i) {
            APanel* panel = autoHiddenPanel(bar->tabData(i).toByteArray());
            if (panel == nullptr)
                continue;
            TAutoHideEntry entry;
            entry.content = panel->content();
            entry.side = side;
            entry.geometry = panel->dockWidget()->frameGeometry();
            layout.autoHidden.append(entry);
        }
    }
}

void TDockSite::applyLayout(const TDockSiteLayout& layout, bool pendingInFileAreas, bool blockTabSignals)
{
    m_dockSpace->restoreLayout(layout.dockSpace, pendingInFileAreas, blockTabSignals);
    const auto& createPanel = DockSpaceHooks().createPanel;
    if (!createPanel)
        return;
    for (const TAutoHideEntry& entry : layout.autoHidden) {
        // A panel made for an edge that this site lacks would be left
        // floating without a parent.
        if (edgeBar(entry.side) == nullptr || m_autoHidden.contains(entry.content.id.key))
            continue;
        bool pending = false;
        APanel* panel = createPanel(entry.content, pending);
        if (panel == nullptr)
            continue;
        panel->dockWidget()->setGeometry(entry.geometry);
        panel->restoreContentState(entry.content.custom);
        autoHidePanel(panel, -1, entry.side, false);
    }
}

// ---- Sliding in when the user works elsewhere

TDockSite* TDockSite::siteOfWindow(QWidget* window)
{
    if (DockSiteWindowKind(window) == kDockSiteOtherWidget)
        return nullptr;
    // The window's own site comes before those of its edit area.
    return window->findChild<TDockSite*>();
}

void TDockSite::_FocusChanged(QWidget*, QWidget* newWidget)
{
    if (newWidget == nullptr || m_slidOut == nullptr || !DockSiteSlidesInElsewhere())
        return;
    if (!DockSiteHolds(m_slidOut->dockWidget(), newWidget))
        hideSlidOutPanel(true);
}

void TDockSite::onMousePress(QWidget* pressed, QPoint globalPosition)
{
    if (pressed == nullptr || !DockSiteSlidesInElsewhere() || DockSiteShownSlideOutFrames() < 1)
        return;
    if (auto* bar = qobject_cast<TEdgeTabBar*>(pressed)) {
        const int tab = bar->tabAt(bar->mapFromGlobal(globalPosition));
        if (tab >= 0 && bar->isTabEnabled(tab))
            return;
    }
    QWidget* window = pressed;
    while (window && DockSiteWindowKind(window) == kDockSiteOtherWidget)
        window = window->parentWidget();
    if (window == nullptr || DockSiteInsideSlideOutFrame(pressed))
        return;
    if (TDockSite* site = siteOfWindow(window))
        site->hideSlidOutPanel(true);
}

void TDockSite::onWindowShown(QWidget* window)
{
    if (window == nullptr || !window->isWindow() || !DockSiteSlidesInElsewhere() || DockSiteShownSlideOutFrames() < 1)
        return;
    QWidget* reachedFrom = nullptr;
    for (QWidget* w = window; w;) {
        if (w->windowType() == Qt::ToolTip)
            return;
        if (DockSiteWindowKind(w) != kDockSiteOtherWidget) {
            // Opened from inside the slid-out panel: it stays out.
            if (reachedFrom && DockSiteInsideSlideOutFrame(reachedFrom))
                return;
            if (TDockSite* site = siteOfWindow(w))
                site->hideSlidOutPanel(true);
            return;
        }
        reachedFrom = w->parentWidget();
        w = reachedFrom ? reachedFrom->window() : nullptr;
    }
}

bool TDockSiteEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            TDockSite* site = DockSiteOfMainWindow();
            if (site && site->hideSlidOutPanelNow())
                return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            TDockSite::onMousePress(widget, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Show:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            TDockSite::onWindowShown(widget);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void InstallDockSiteHooks()
{
    TDockSpaceHooks& space = DockSpaceHooks();
    if (!space.updateSiteMargins) {
        space.updateSiteMargins = [](TDockSpace* dockSpace) {
            if (auto* site = qobject_cast<TDockSite*>(dockSpace ? dockSpace->parentWidget() : nullptr))
                site->updateMargins();
        };
    }
    if (!space.autoHidePanel) {
        space.autoHidePanel = [](TDockSpace* dockSpace, APanel* panel, int side) {
            if (auto* site = qobject_cast<TDockSite*>(dockSpace ? dockSpace->parentWidget() : nullptr))
                site->autoHidePanel(panel, -1, side, true);
        };
    }
    TPanelFrameHooks& frames = PanelFrameHooks();
    if (!frames.slidePosition) {
        frames.slidePosition = [](QWidget* dockSite, int side, const QSize& size) {
            auto* site = qobject_cast<TDockSite*>(dockSite);
            return site ? site->slidePosition(side, size) : QPoint();
        };
    }
    if (!frames.slidePanel) {
        frames.slidePanel = [](QWidget* dockSite, APanel* panel, bool show, bool animate) {
            if (auto* site = qobject_cast<TDockSite*>(dockSite); site && panel)
                site->slidePanel(panel->contentId().key, show, animate);
        };
    }
}
