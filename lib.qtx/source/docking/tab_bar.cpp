#include "lib.qtx/source/docking/tab_bar.h"

#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/tab_menu_drawing.h"
#include "lib.qtx/source/style/widgets/spin_progress.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimerEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionToolButton>

#include <cstdlib>

namespace {

// Drag jitter below this (horizontal plus vertical pixels) keeps the wait.
constexpr int kTabBarSpringJitter = 4;
constexpr int kTabBarMinimumLength = 60;
constexpr int kTabBarBusyDiameter = 12;

bool TabBarWheelInverted()
{
    auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance());
    return application != nullptr && application->wheelMessageRedirected;
}

} // namespace

TRichTabBar::~TRichTabBar() = default;

void InstallTabBarDrawingHooks()
{
    TTabMenuDrawingHooks& hooks = TabMenuDrawingHooks();
    if (!hooks.tabCaption) {
        hooks.tabCaption = [](const QTabBar* tabBar, const QString& text) {
            const auto* rich = dynamic_cast<const TRichTabBar*>(tabBar);
            return rich != nullptr ? rich->richLabels.value(text) : QString();
        };
    }
    if (!hooks.tabTextColor) {
        hooks.tabTextColor = [](const QTabBar* tabBar, int index) {
            const auto* bar = qobject_cast<const TTabBar*>(tabBar);
            if (bar == nullptr || index < 0 || index >= bar->count())
                return QColor();
            return bar->tabColorOf(VariantToKeyBytes(bar->tabData(index))).color;
        };
    }
}

// ---- TTabBar

TTabBar::TTabBar(QWidget* parent, TContextMenuHandler* menuHandler, int kind)
    : QTabBar(parent)
    , APopupWidgetProvider(this)
    , m_menuHandler(menuHandler)
    , m_group(qobject_cast<TTabGroup*>(parent))
    , m_dragObserver(this)
    , m_kind(kind)
{
    InstallTabBarDrawingHooks();
    // The style picks the look of the tabs by this.
    setProperty("mode", kind);
    if (kind == kTabBarToolWindows) {
        SetFlagProperty(this, "_cm_SingleTabIsWide");
        setIconSize(QSize(12, 12));
        setTabsClosable(false);
        setDocumentMode(false);
    } else {
        setDocumentMode(true);
        setTabsClosable(true);
    }
    setMovable(true);
    setUsesScrollButtons(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    SetSkipAutoTabChange(this);

    for (const char* signal : {SIGNAL(currentChanged(int)), SIGNAL(tabBarClicked(int)),
                               SIGNAL(tabBarDoubleClicked(int)), SIGNAL(tabCloseRequested(int))})
        connect(this, signal, popupHandler(), SLOT(_reset()));
    connect(this, &QTabBar::currentChanged, this, &TTabBar::_RefreshBusyIndicators);
}

TTabBar::~TTabBar()
{
    // The indicators die with the widget below; they must not count down here.
    for (TSpinProgress* indicator : findChildren<TSpinProgress*>())
        indicator->disconnect(this);
    if (m_springTimer != 0)
        killTimer(m_springTimer);
}

bool TTabBar::isWideSingleTab() const
{
    return HasProperty(this, "_cm_SingleTabIsWide") && count() == 1;
}

int TTabBar::tabIndexOfData(const QVariant& data) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabData(i) == data)
            return i;
    }
    return -1;
}

void TTabBar::setTabColor(const QByteArray& key, const TTabColor& color)
{
    m_tabColors.insert(key, color);
    update();
}

void TTabBar::removeTabColor(const QByteArray& key)
{
    if (m_tabColors.remove(key) != 0)
        update();
}

QRect TTabBar::popupAreaAt(const QPoint& point)
{
    const int tab = tabAt(point);
    return tab >= 0 ? tabRect(tab) : QRect(0, 0, -1, -1);
}

QWidget* TTabBar::createPopupWidget(const QRect&)
{
    return nullptr;
}

// ---- Busy indicators

bool TTabBar::isTabBusy(int index) const
{
    if (m_group == nullptr || index < 0 || index >= count())
        return false;
    const TTabRecord* record = m_group->tabRecord(VariantToKeyBytes(tabData(index)));
    return record != nullptr && !record->indicator.isNull();
}

void TTabBar::setTabBusy(int index, bool busy)
{
    if (m_group == nullptr || index < 0 || index >= count())
        return;
    TTabRecord* record = m_group->tabRecord(VariantToKeyBytes(tabData(index)));
    if (record == nullptr)
        return;
    if (busy) {
        const ButtonPosition side = tabButton(index, RightSide) != nullptr ? RightSide : LeftSide;
        QWidget* button = tabButton(index, side);
        if (button != nullptr && button == record->indicator.data())
            return;
        record->side = side;
        record->savedButton = button;
        if (button == nullptr) {
            record->savedIcon = tabIcon(index);
            setTabIcon(index, QIcon());
        }
        auto* indicator = new TSpinProgress(index == currentIndex());
        ++m_busyCount;
        connect(indicator, &QObject::destroyed, this, [this] { --m_busyCount; });
        indicator->setSide(button != nullptr ? button->height() : kTabBarBusyDiameter);
        indicator->_StartSpinning();
        record->indicator = indicator;
        setTabButton(index, side, indicator);
        return;
    }
    const auto side = ButtonPosition(record->side);
    if (!record->indicator.isNull() && tabButton(index, side) == record->indicator.data()) {
        setTabButton(index, side, record->savedButton.data());
        if (!record->savedIcon.isNull()) {
            setTabIcon(index, record->savedIcon);
            record->savedIcon = QIcon();
        }
    }
    record->savedButton = nullptr;
    delete record->indicator.data();
}

void TTabBar::_RefreshBusyIndicators()
{
    if (m_busyCount <= 0 || m_group == nullptr)
        return;
    for (int i = 0; i < count(); ++i) {
        if (TTabRecord* record = m_group->tabRecord(VariantToKeyBytes(tabData(i)))) {
            if (TSpinProgress* indicator = record->indicator.data())
                indicator->setActiveColours(i == currentIndex());
        }
    }
}

// ---- Wide single tab

void TTabBar::setWideTabDockMenu(int index, bool on)
{
    if (index < 0 || index >= count())
        return;
    QWidget* button = tabButton(index, RightSide);
    if (on) {
        if (button != nullptr)
            return;
        auto* menuButton = new TDockTabMenuButton(this);
        connect(menuButton, &QAbstractButton::pressed, this, &TTabBar::_WideTabDockMenu);
        setTabButton(index, RightSide, menuButton);
    } else if (button != nullptr) {
        setTabButton(index, RightSide, nullptr);
        delete button;
    }
}

void TTabBar::_WideTabDockMenu()
{
    if (auto* button = qobject_cast<QAbstractButton*>(sender()))
        button->setDown(false);
    QWidget* button = count() > 0 ? tabButton(0, RightSide) : nullptr;
    if (button == nullptr)
        return;
    QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
    rect.setBottom(rect.bottom() + 2);
    _PopupMenuForTab(0, rect);
}

void TTabBar::_PopupMenuForTab(int iTab, const QRect& refRect)
{
    if (m_menuHandler == nullptr)
        return;
    const QPoint position = refRect.isEmpty() ? QCursor::pos() : refRect.bottomLeft();
    m_menuHandler->showTabMenu(this, this, iTab, position, iTab >= 0 ? popupHandler() : nullptr);
}

void TTabBar::_HideTabIcon(const TAsynchroProcedure& proc)
{
    const int index = tabIndexOfData(proc.arguments.value(0));
    if (index < 0)
        return;
    m_hiddenIconData = tabData(index);
    m_hiddenIconSaved = tabIcon(index);
    setTabIcon(index, GetNamedIcon("nil 16"));
    if (QWidget* watch = m_hiddenIconWatch.data())
        watch->installEventFilter(this);
}

bool TTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_hiddenIconWatch.data() && event->type() == QEvent::Hide) {
        const int index = tabIndexOfData(m_hiddenIconData);
        if (index >= 0)
            setTabIcon(index, m_hiddenIconSaved);
        m_hiddenIconData = QVariant();
        m_hiddenIconSaved = QIcon();
        watched->removeEventFilter(this);
        delete m_hiddenIconCompanion.data();
    }
    return QTabBar::eventFilter(watched, event);
}

// ---- Mouse and context menu

void TTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    _PopupMenuForTab(tabAt(event->pos()), QRect());
}

void TTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0)
            emit tabCloseRequested(tab);
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->accept();
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0)
            emit tabBarClicked(tab);
        return;
    }
    QTabBar::mouseReleaseEvent(event);
    emit signalMouseReleaseEvent();
}

void TTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->position().toPoint());
    if (tab >= 0) {
        if (QWidget* button = tabButton(tab, RightSide))
            button->update();
    }
    QTabBar::mouseMoveEvent(event);
}

void TTabBar::trackHover(int tab)
{
    if (tab == m_hoveredTab)
        return;
    const int old = m_hoveredTab;
    m_hoveredTab = tab;
    // The pane frame corner below the bar's left end looks different while
    // tab 0 is hovered or current.
    if ((old == 0 || tab == 0) && m_group != nullptr)
        m_group->update(QRect(mapTo(m_group, QPoint(0, height())), QSize(3, 3)));
}

bool TTabBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        trackHover(tabAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
        trackHover(-1);
        break;
    default:
        break;
    }
    return QTabBar::event(event);
}

// ---- Wheel

int TTabBar::nextSwitchableTab(bool forward) const
{
    const int current = currentIndex();
    const int n = count();
    for (int step = 1; step < n; ++step) {
        const int candidate = ((current + (forward ? step : -step)) % n + n) % n;
        if (isTabEnabled(candidate) && isTabVisible(candidate))
            return candidate;
    }
    return current;
}

void TTabBar::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || count() < 2) {
        event->ignore();
        return;
    }
    event->accept();
    // Each switch is painted before the next one is taken.
    if (m_inWheel || !TabBarPaintSeen())
        return;
    m_inWheel = true;
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    bool forward = false;
    if (m_wheel.step(delta, forward, kWheelStepUnits) > 0) {
        if (TabBarWheelInverted())
            forward = !forward;
        const int target = nextSwitchableTab(forward);
        if (target != currentIndex()) {
            setCurrentIndex(target);
            TabBarPaintSeen() = false;
        }
    }
    m_inWheel = false;
}

// ---- Spring-loaded tabs and drops

void TTabBar::stopSpringTimer()
{
    if (m_springTimer != 0) {
        killTimer(m_springTimer);
        m_springTimer = 0;
    }
}

void TTabBar::springOver(QDragMoveEvent* event)
{
    const QPoint position = event->position().toPoint();
    const int tab = tabAt(position);
    if (tab < 0) {
        stopSpringTimer();
    } else if (tab != currentIndex()) {
        const QPoint moved = position - m_springPoint;
        const bool keep = m_springTimer != 0 && m_springTab == tab &&
                          std::abs(moved.x()) + std::abs(moved.y()) < kTabBarSpringJitter;
        if (!keep) {
            stopSpringTimer();
            m_springTimer = startTimer(kSpringMs);
            m_springTab = tab;
            m_springPoint = position;
        }
    }
    event->accept();
    RecordDropAction(event);
}

void TTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_kind == kTabBarToolWindows) {
        event->ignore();
        return;
    }
    springOver(event);
}

void TTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_kind == kTabBarToolWindows) {
        event->ignore();
        return;
    }
    springOver(event);
}

void TTabBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    stopSpringTimer();
    event->accept();
}

void TTabBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_springTimer || m_springTimer == 0) {
        QTabBar::timerEvent(event);
        return;
    }
    stopSpringTimer();
    if (m_springTab >= 0 && tabAt(mapFromGlobal(QCursor::pos())) == m_springTab)
        setCurrentIndex(m_springTab);
}

void TTabBar::dropEvent(QDropEvent* event)
{
    stopSpringTimer();
    TDeferredDrop drop(this, event);
    if (MayPostDrop(drop)) {
        drop.post();
        return;
    }
    if (m_kind == kTabBarToolWindows) {
        drop.decline();
        return;
    }
    const auto& hook = TabGroupHooks().dropOnWorkspace;
    const int tab = tabAt(event->position().toPoint());
    if (m_kind == kTabBarFiles) {
        const QByteArray areaKey = m_group != nullptr ? m_group->areaKey() : QByteArray();
        if (hook)
            hook(this, m_kind, areaKey, tab >= 0 ? tab : int(kPlaceEnd), QVariant(), event->mimeData());
        return;
    }
    int named = tab >= 0 ? tab : currentIndex();
    if (named < 0)
        named = 0;
    const QVariant fileGroup = named < count() ? tabData(named) : QVariant();
    if (!fileGroup.isValid())
        return;
    if (hook)
        hook(this, m_kind, QByteArray(), kPlaceEnd, fileGroup, event->mimeData());
}

void TTabBar::_postedDropEvent(TMimeDataPtr mimeData)
{
    TMimeData::replayDropEvent(mimeData.get(), [this](QDropEvent* event) { dropEvent(event); });
}

// ---- Drag start

void TTabBar::_DragStart(QWidget*, const QPoint& position)
{
    if (m_group == nullptr)
        return;
    const int tab = tabAt(position);
    APanel* panel = m_group->tg_panelAt(tab);
    if (panel == nullptr || isTabBusy(tab))
        return;
    QWidget* widget = panel->dockWidget();
    if (widget == nullptr)
        return;
    const auto& isDocView = TabGroupHooks().isDocView;
    if (isDocView && isDocView(widget)) {
        QMimeData* mimeData = m_group->createDragMimeData(tab);
        if (mimeData == nullptr)
            return;
        QPointer<TDrag> drag = new TDrag(TDragImage(widget, widget->rect(), TDragImage::kSmallLimits, 1.0), mimeData);
        ExecDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        if (!drag.isNull())
            drag->deleteLater();
        return;
    }
    if (DockSpaceOf(this) == nullptr)
        return;
    // The picture keeps the widget where it was under the cursor.
    const QPoint offset = widget->mapToGlobal(QPoint(0, 0)) - mapToGlobal(position) - QPoint(0, height());
    const TDragImage image(widget, widget->rect(), TDragImage::kKeepSize, 0.5);
    if (const auto& choose = TabGroupHooks().chooseDockLocation)
        choose(panel, this, image, offset);
}

// ---- Show, hide, size, paint

void TTabBar::callDocViewHook()
{
    if (m_group == nullptr)
        return;
    QWidget* content = m_group->currentWidget();
    const TTabGroupHooks& hooks = TabGroupHooks();
    if (content != nullptr && hooks.isDocView && hooks.isDocView(content) && hooks.docViewShownOrHidden)
        hooks.docViewShownOrHidden(content);
}

void TTabBar::showEvent(QShowEvent* event)
{
    QTabBar::showEvent(event);
    callDocViewHook();
}

void TTabBar::hideEvent(QHideEvent* event)
{
    QTabBar::hideEvent(event);
    callDocViewHook();
}

QSize TTabBar::minimumSizeHint() const
{
    // A single tab is never squeezed.
    QSize size = count() == 1 ? sizeHint() : QTabBar::minimumSizeHint();
    if (shape() == RoundedNorth || shape() == RoundedSouth)
        size.setWidth(std::max(size.width(), kTabBarMinimumLength));
    else
        size.setHeight(std::max(size.height(), kTabBarMinimumLength));
    return size;
}

void TTabBar::paintEvent(QPaintEvent* event)
{
    TabBarPaintSeen() = true;
    QTabBar::paintEvent(event);
}

// ---- TDockTabMenuButton

TDockTabMenuButton::TDockTabMenuButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(16, 16);
    setIcon(GetNamedIcon("dock_menu 16"));
}

void TDockTabMenuButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        setIcon(GetNamedIcon("dock_menu 16"));
    QAbstractButton::changeEvent(event);
}

void TDockTabMenuButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::enterEvent(event);
}

void TDockTabMenuButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::leaveEvent(event);
}

void TDockTabMenuButton::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.icon = icon();
    option.iconSize = sizeHint();
    option.state |= QStyle::State_AutoRaise;
    if (isEnabled() && underMouse() && !isChecked() && !isDown())
        option.state |= QStyle::State_Raised;
    if (isChecked())
        option.state |= QStyle::State_On;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (const auto* bar = qobject_cast<const QTabBar*>(parentWidget())) {
        const int current = bar->currentIndex();
        if (current >= 0 && bar->tabButton(current, QTabBar::RightSide) == this)
            option.state |= QStyle::State_Selected;
    }
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PrimitiveElement(QStyle::PE_CustomBase + 10), &option, &painter, this);
}
