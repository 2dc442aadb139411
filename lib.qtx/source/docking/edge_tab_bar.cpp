#include "lib.qtx/source/docking/edge_tab_bar.h"

#include "foundation/events/event_loop.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/fake_panel_data.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/style/tab_menu_drawing.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionTabBarBase>

namespace {

struct TEdgeTabBarLook
{
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
    QTabBar::Shape shape;
};

TEdgeTabBarLook EdgeTabBarLookOf(int edge)
{
    switch (edge) {
    case 0:
        return {QSizePolicy::Maximum, QSizePolicy::Expanding, QTabBar::RoundedWest};
    case 1:
        return {QSizePolicy::Maximum, QSizePolicy::Expanding, QTabBar::RoundedEast};
    case 2:
        return {QSizePolicy::Expanding, QSizePolicy::Maximum, QTabBar::RoundedNorth};
    default:
        return {QSizePolicy::Expanding, QSizePolicy::Maximum, QTabBar::RoundedSouth};
    }
}

bool EdgeTabBarIsVertical(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest
           || shape == QTabBar::TriangularEast;
}

} // namespace

void InstallEdgeTabBarDrawingHooks()
{
    TTabMenuDrawingHooks& hooks = TabMenuDrawingHooks();
    if (hooks.edgeTabSelected)
        return;
    hooks.edgeTabSelected = [](const QTabBar* tabBar, const QRect& tabRect) {
        const auto* bar = qobject_cast<const TEdgeTabBar*>(tabBar);
        if (bar == nullptr)
            return false;
        const int position = EdgeTabBarIsVertical(bar->shape()) ? tabRect.top() : tabRect.left();
        return bar->openPanelPositions().contains(position);
    };
}

TEdgeTabBar::TEdgeTabBar(QWidget* parent, TDockSite* site, int edge)
    : QTabBar(parent)
    , m_site(site)
    , m_edge(edge)
    , m_dragObserver(this)
{
    InstallTabBarDrawingHooks();
    InstallEdgeTabBarDrawingHooks();
    setExpanding(false);
    setAttribute(Qt::WA_MouseTracking);
    setAutoFillBackground(true);
    setDrawBase(false);
    setIconSize(QSize(12, 12));
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &TEdgeTabBar::_OnTime);
    connect(this, &QTabBar::tabBarClicked, this, &TEdgeTabBar::_TabClicked);
    const TEdgeTabBarLook look = EdgeTabBarLookOf(edge);
    setSizePolicy(look.horizontal, look.vertical);
    setShape(look.shape);
    hide();
}

TEdgeTabBar::~TEdgeTabBar() = default;

int TEdgeTabBar::IndexOfPanel(const QByteArray& panelId) const
{
    const QVariant wanted(panelId);
    for (int i = 0; i < count(); ++i) {
        if (tabData(i) == wanted)
            return i;
    }
    return -1;
}

void TEdgeTabBar::SetPanelTabEnabled(APanel* panel, bool enabled)
{
    if (panel == nullptr)
        return;
    const QByteArray& key = panel->contentId().key;
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toByteArray() == key) {
            setTabEnabled(i, enabled);
            return;
        }
    }
}

TPanelFrame* TEdgeTabBar::PanelFrameAt(int index) const
{
    if (index < 0 || index >= count() || m_site == nullptr)
        return nullptr;
    return m_site->autoHiddenFrame(tabData(index).toByteArray());
}

bool TEdgeTabBar::isVerticalShape() const
{
    return EdgeTabBarIsVertical(shape());
}

void TEdgeTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->position().toPoint());
    if (tab != m_hoveredTab) {
        if (tab == -1)
            m_hoverTimer.stop();
        else
            m_hoverTimer.start();
    }
    m_hoveredTab = tab;
    QTabBar::mouseMoveEvent(event);
}

void TEdgeTabBar::_OnTime()
{
    m_hoverTimer.stop();
    const int tab = tabAt(mapFromGlobal(QCursor::pos()));
    // An open menu or dialog owns the pointer; a slide would cover it.
    if (tab != -1 && tab == m_hoveredTab && QApplication::activePopupWidget() == nullptr
        && QApplication::activeModalWidget() == nullptr) {
        TPanelFrame* frame = PanelFrameAt(tab);
        if (frame && !IsSlidingIn(frame) && !IsSlidingOut(frame) && frame->isHidden())
            m_site->slidePanel(tabData(tab).toByteArray(), true, true);
    }
    m_hoveredTab = -1;
}

void TEdgeTabBar::_TabClicked(int index)
{
    TPanelFrame* frame = PanelFrameAt(index);
    if (frame == nullptr || IsSlidingIn(frame) || IsSlidingOut(frame))
        return;
    m_site->slidePanel(tabData(index).toByteArray(), frame->isHidden(), true);
}

void TEdgeTabBar::_DragStart(QWidget*, const QPoint& position)
{
    const int tab = tabAt(position);
    TPanelFrame* frame = PanelFrameAt(tab);
    if (frame == nullptr)
        return;
    const QByteArray key = tabData(tab).toByteArray();
    APanel* panel = m_site->autoHiddenPanel(key);
    if (panel == nullptr)
        return;

    // The preview is a picture of the laid-out panel.
    m_site->slidePanel(key, true, false);
    PumpEventLoop("void __cdecl TEdgeTabBar::_DragStart(class XJ::QWidget *,const class XJ::QPoint &) const", 1);

    TFakePanelData data;
    data.preview = panel->dockWidget()->grab();
    data.startPoint = mapToGlobal(tabRect(tab).center());
    data.sourceWidget = frame;
    data.distanceThreshold = true;
    QPoint offset = frame->mapToGlobal(QPoint(0, 0)) - data.startPoint;
    switch (m_edge) {
    case 0:
        offset.rx() -= width();
        break;
    case 1:
        offset.rx() += width();
        break;
    case 2:
        offset.ry() -= height();
        break;
    case 3:
        offset.ry() += height();
        break;
    default:
        break;
    }
    data.offset = offset;
    if (const auto& start = PanelFrameHooks().startPanelDrag)
        start(panel, data);

    m_site->slidePanel(key, false, false);
}

void TEdgeTabBar::paintEvent(QPaintEvent* event)
{
    m_openPanelPositions.clear();
    const bool vertical = isVerticalShape();
    for (int i = 0; i < count(); ++i) {
        TPanelFrame* frame = PanelFrameAt(i);
        if (frame && frame->isVisible())
            m_openPanelPositions.insert(vertical ? tabRect(i).top() : tabRect(i).left());
    }
    {
        QPainter painter(this);
        QStyleOptionTabBarBase option;
        option.initFrom(this);
        option.rect = rect();
        option.shape = shape();
        style()->drawPrimitive(QStyle::PE_FrameTabBarBase, &option, &painter, this);
    }
    QTabBar::paintEvent(event);
}

void TEdgeTabBar::showEvent(QShowEvent* event)
{
    QTabBar::showEvent(event);
}

void TEdgeTabBar::hideEvent(QHideEvent* event)
{
    QTabBar::hideEvent(event);
}
