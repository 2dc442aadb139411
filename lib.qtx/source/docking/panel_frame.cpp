#include "lib.qtx/source/docking/panel_frame.h"

#include "lib.qtx/source/dialogs/widget_resize_handler.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/docking/panel_frame_layout.h"
#include "lib.qtx/source/docking/panel_frame_title_bar.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include "foundation/events/event_loop.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <memory>

namespace {

constexpr TPanelFrame::EFeatures kPanelFrameInitialFeatures(TPanelFrame::kFrameClosable | TPanelFrame::kFrameMovable
                                                            | TPanelFrame::kFrameFloatable
                                                            | TPanelFrame::kFrameFoldable);
constexpr int kPanelFrameCaptionHideDelayMs = 500;
constexpr int kPanelFrameFadeInMs = 100;
constexpr int kPanelFrameFadeOutMs = 400;

// A popup menu or a drag source is a window of its own: walk the parents
// across window borders.
bool PanelFrameHolds(const QWidget* frame, const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == frame)
            return true;
    }
    return false;
}

QWidget* PanelFrameDockSiteOf(QWidget* frame)
{
    if (PanelFrameHooks().dockSiteOf)
        return PanelFrameHooks().dockSiteOf(frame);
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->inherits("TDockSite"))
            return w;
    }
    return nullptr;
}

bool PanelFrameHasStoredSize(const TFloatingWindowMemento& memento)
{
    return !memento.geometry.isEmpty() && memento.size.width() >= 0 && memento.size.height() >= 0
           && memento.size != QSize(0, 0);
}

} // namespace

// A caption drag that waits for the start distance, then moves the frame.
struct TFrameDragState
{
    QPoint pressPosition;
    bool dragging = false;
};

class TPanelFramePrivate
{
public:
    explicit TPanelFramePrivate(TPanelFrame* frame)
        : frame(frame)
    {
    }

    // Rebuilds the window flags: frameless, a tool window (caption-only
    // frames a tool tip) when floating, a sub-window otherwise.
    void setWindowState(bool floating, bool unplug, const QRect& rect)
    {
        const bool wasWindow = frame->isWindow();
        const bool wasHidden = frame->isHidden();
        if (!wasHidden)
            frame->hide();
        Qt::WindowFlags flags = Qt::FramelessWindowHint;
        if (unplug)
            flags |= Qt::X11BypassWindowManagerHint;
        if (floating)
            flags |= frame->isCaptionOnly() ? Qt::ToolTip : Qt::Tool;
        else
            flags |= Qt::SubWindow;
        frame->setWindowFlags(flags);
        if (!rect.isNull())
            frame->setGeometry(rect);
        frame->updateButtons();
        if (!wasHidden)
            frame->show();
        if (wasWindow != frame->isWindow())
            emit frame->signalTopLevelChanged(floating);
    }

    void endDrag()
    {
        if (!drag)
            return;
        if (drag->dragging)
            frame->releaseMouse();
        drag.reset();
    }

    TPanelFrame* frame;
    std::unique_ptr<TFrameDragState> drag;
    TPanelFrame::EFeatures features = kPanelFrameInitialFeatures;
    TWidgetResizeHandler* resizeHandler = nullptr;
    QAction* toggleViewAction = nullptr;
    QString title;
    TPanelFrameLayout* layout = nullptr;
    QPointer<QWidget> captionBar;
    bool foldButtonAllowed = true;
};

TPanelFrame::TPanelFrame(QWidget* parent, APanel* panel, bool captionOnly)
    : QWidget(parent)
    , m_captionOnly(captionOnly)
    , d(new TPanelFramePrivate(this))
{
    d->layout = new TPanelFrameLayout(this);
    d->layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    if (!captionOnly)
        d->resizeHandler = new TWidgetResizeHandler(this);
    d->toggleViewAction = new QAction(windowTitle(), this);
    d->toggleViewAction->setCheckable(true);
    connect(d->toggleViewAction, &QAction::triggered, this, &TPanelFrame::_ToggleView);
    updateButtons();
    if (panel)
        setPanel(panel);
    setAutoFillBackground(true);
    if (!captionOnly) {
        m_sizeGrip = new QSizeGrip(this);
        m_sizeGrip->resize(m_sizeGrip->sizeHint());
        if (PanelFrameHooks().registerFrame)
            PanelFrameHooks().registerFrame(this);
    }
}

TPanelFrame::~TPanelFrame()
{
    delete d;
    d = nullptr;
    if (!m_captionOnly && PanelFrameHooks().unregisterFrame)
        PanelFrameHooks().unregisterFrame(this);
    if (m_opacityAnimation)
        m_opacityAnimation->stop();
}

void TPanelFrame::setPanel(APanel* panel)
{
    m_panel = panel;
    if (!panel)
        return;
    setWidget(panel->dockWidget());
    setWindowTitle(panel->contentText(0));
}

QWidget* TPanelFrame::widget() const
{
    return d->layout->widgetForRole(TPanelFrameLayout::kRoleContent);
}

void TPanelFrame::setWidget(QWidget* widget)
{
    d->layout->setWidgetForRole(TPanelFrameLayout::kRoleContent, widget);
}

TPanelFrame::EFeatures TPanelFrame::features() const
{
    return d->features;
}

QAction* TPanelFrame::toggleViewAction() const
{
    return d->toggleViewAction;
}

TPanelFrameLayout* TPanelFrame::frameLayout() const
{
    return d->layout;
}

TWidgetResizeHandler* TPanelFrame::resizeHandler() const
{
    return d->resizeHandler;
}

void TPanelFrame::updateButtons()
{
    d->layout->invalidate();
}

// ---------------------------------------------------------------- caption bar

void TPanelFrame::setCaptionBar(QWidget* captionBar)
{
    d->layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, captionBar);
    d->captionBar = captionBar;
    updateButtons();
    // Rebuilds the window flags for the new caption.
    if (isWindow())
        d->setWindowState(true, true, QRect());
}

QWidget* TPanelFrame::captionBarWidget() const
{
    return d->layout->widgetForRole(TPanelFrameLayout::kRoleCaptionBar);
}

void TPanelFrame::setCaptionBarShown(bool shown)
{
    d->layout->setWidgetForRole(TPanelFrameLayout::kRoleCaptionBar, shown ? d->captionBar.data() : nullptr);
}

bool TPanelFrame::isCaptionBarShown() const
{
    const QWidget* caption = captionBarWidget();
    return caption && caption->isVisible();
}

int TPanelFrame::captionThickness() const
{
    const QWidget* caption = captionBarWidget();
    return caption ? caption->minimumSizeHint().height() : 20;
}

void TPanelFrame::setFoldButtonAllowed(bool allowed)
{
    d->foldButtonAllowed = allowed;
    updateButtons();
    if (auto* titleBar = qobject_cast<TPanelFrameTitleBar*>(d->captionBar.data()))
        titleBar->SetFoldButtonAllowed(allowed);
}

void TPanelFrame::initStyleOption(QStyleOptionDockWidget* option) const
{
    if (!option)
        return;
    option->initFrom(this);
    option->rect = d->layout->captionArea;
    option->title = d->title;
    option->closable = !m_captionOnly && (d->features & kFrameClosable);
    option->movable = !m_captionOnly && (d->features & kFrameMovable);
    option->floatable = !m_captionOnly && (d->features & kFrameFloatable);
    option->verticalTitleBar = false;
}

// ---------------------------------------------------------------- window state

void TPanelFrame::setFloating(bool floating)
{
    d->endDrag();
    d->setWindowState(floating, false, QRect());
    if (floating) {
        if (x() < 0 || y() < 0)
            move(0, 0);
        setAttribute(Qt::WA_Moved, false);
        if (!m_captionOnly) {
            const TFloatingWindowMemento memento = floatingMemento();
            m_autoTransparency = memento.transparency;
            const double opacity = m_autoTransparency ? inactiveOpacity() : 1.0;
            if (!qFuzzyCompare(windowOpacity(), opacity))
                setWindowOpacity(opacity);
            setAutoHideCaptionBar(memento.captionHidden);
        }
    }
    if (PanelFrameHooks().setWasFloating)
        PanelFrameHooks().setWasFloating(m_panel ? m_panel->contentId().key : QByteArray(), floating);
}

void TPanelFrame::_ToggleView(bool show)
{
    if (show != isHidden())
        return;
    if (show)
        this->show();
    else
        close();
}

void TPanelFrame::_ToggleTopLevel()
{
    setFloating(!isWindow());
}

// ---------------------------------------------------------------- folding

void TPanelFrame::setFolded(bool folded)
{
    if (folded != m_folded)
        _Fold();
}

void TPanelFrame::_Fold()
{
    if (!isWindow())
        return;
    m_folded = !m_folded;
    d->layout->foldedLength = m_folded ? width() : 0;
    QWidget* content = widget();
    if (content && content->isVisible())
        m_unfoldedSize = size();
    if (content)
        content->setVisible(!m_folded);
    if (m_sizeGrip)
        m_sizeGrip->setVisible(!m_folded);
    if (QWidget* caption = captionBarWidget())
        caption->update();
    updateGeometry();
    // The size limits of the folded frame go before the old size comes back.
    d->layout->invalidate();
    d->layout->activate();
    if (m_unfoldedSize.width() >= 0 && m_unfoldedSize.height() >= 0 && content && content->isVisible())
        resize(m_unfoldedSize);
    emit signalFolded(m_folded);
}

// ---------------------------------------------------------------- auto behaviours

float TPanelFrame::inactiveOpacity() const
{
    const int percent = PanelFrameHooks().toolWindowTransparency ? PanelFrameHooks().toolWindowTransparency() : 10;
    return float(100 - percent) / 100.0f;
}

void TPanelFrame::setAutoHideCaptionBar(bool on)
{
    if (on && m_folded) {
        setFolded(false);
        PumpEventLoop("TPanelFrame::setAutoHideCaptionBar", 3, QEventLoop::ExcludeUserInputEvents);
    }
    m_autoHideCaptionBar = on;
    TFloatingWindowMemento memento = floatingMemento();
    memento.captionHidden = on;
    storeFloatingMemento(memento);
    setCaptionBarShown(!on);
}

void TPanelFrame::toggleAutoTransparency()
{
    m_autoTransparency = !m_autoTransparency;
    TFloatingWindowMemento memento = floatingMemento();
    memento.transparency = m_autoTransparency;
    storeFloatingMemento(memento);
    _UpdateTransparency();
}

void TPanelFrame::_UpdateCaptionVisibility()
{
    const bool hide =
        isWindow() && isVisible() && m_autoHideCaptionBar && !frameGeometry().contains(QCursor::pos());
    setCaptionBarShown(!hide);
}

void TPanelFrame::_UpdateTransparency()
{
    const bool translucent =
        isVisible() && isWindow() && m_autoTransparency && !frameGeometry().contains(QCursor::pos());
    setWindowOpacity(translucent ? inactiveOpacity() : 1.0);
}

void TPanelFrame::_UpdateAutoHideCaptionBar()
{
}

void TPanelFrame::enterOrLeave(bool entering)
{
    if (m_autoHideCaptionBar && !m_menuOpen && isWindow() && entering != isCaptionBarShown()) {
        if (entering)
            setCaptionBarShown(true);
        else
            QTimer::singleShot(kPanelFrameCaptionHideDelayMs, this, &TPanelFrame::_UpdateCaptionVisibility);
    }
    if (!m_autoTransparency || m_menuOpen || !isWindow())
        return;
    if (m_opacityAnimation)
        m_opacityAnimation->stop(); // deletes itself when stopped
    if (entering) {
        m_opacityAnimation = AnimateWindowOpacity(this, 1.0f, kPanelFrameFadeInMs);
        return;
    }
    const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (PanelFrameHolds(this, menu))
        return;
    if (PanelFrameHolds(this, DragSource()))
        return;
    m_opacityAnimation = AnimateWindowOpacity(this, inactiveOpacity(), kPanelFrameFadeOutMs);
}

void TPanelFrame::_ExecSystemMenu()
{
    if (auto* titleBar = qobject_cast<TPanelFrameTitleBar*>(captionBarWidget())) {
        if (titleBar->testAttribute(Qt::WA_UnderMouse)
            && !titleBar->rect().contains(titleBar->mapFromGlobal(QCursor::pos()))) {
            titleBar->setAttribute(Qt::WA_UnderMouse, false);
            titleBar->update();
        }
    }
    const bool menuWasOpen = m_menuOpen;
    m_menuOpen = true;
    QPointer<QMenu> menu =
        PanelFrameHooks().createDockMenu ? PanelFrameHooks().createDockMenu(this, isWindow() ? 3 : 4) : nullptr;
    if (menu) {
        menu->exec(QCursor::pos());
        if (menu)
            menu->deleteLater();
    }
    m_menuOpen = menuWasOpen;
}

// ---------------------------------------------------------------- mementos

TFloatingWindowMemento TPanelFrame::floatingMemento() const
{
    const QByteArray key = m_panel ? m_panel->contentId().key : QByteArray();
    if (const TFloatingMementoStore* store = FloatingMementoStore()) {
        const auto found = store->constFind(key);
        if (found != store->cend())
            return found.value();
    }
    TFloatingWindowMemento memento;
    memento.captionHidden = m_panel && (m_panel->dockFlags() & kDockAutoCaptionBar);
    return memento;
}

void TPanelFrame::storeFloatingMemento(const TFloatingWindowMemento& memento)
{
    InsertFloatingMemento(m_panel ? m_panel->contentId().key : QByteArray(), memento);
    SaveFloatingMementos();
}

void TPanelFrame::saveFloatingMemento()
{
    if (m_folded)
        return;
    TFloatingWindowMemento memento = floatingMemento();
    memento.geometry = saveGeometry();
    memento.size = size();
    storeFloatingMemento(memento);
}

void TPanelFrame::restoreStoredSize()
{
    const TFloatingWindowMemento memento = floatingMemento();
    if (PanelFrameHasStoredSize(memento))
        resize(memento.size);
    else
        adjustSize();
}

TPanelFrameLayoutMemento TPanelFrame::captureLayoutMemento() const
{
    TPanelFrameLayoutMemento memento;
    if (!m_panel)
        return memento;
    memento.key = m_panel->contentId().key;
    memento.geometry = saveGeometry();
    memento.contentData = m_panel->saveContentState();
    memento.unfoldedSize = m_unfoldedSize;
    memento.folded = m_folded;
    memento.hidden = isHidden();
    return memento;
}

void TPanelFrame::applyLayoutMemento(const TPanelFrameLayoutMemento& memento)
{
    setFloating(true);
    restoreGeometry(memento.geometry);
    if (m_panel)
        m_panel->restoreContentState(memento.contentData);
    m_unfoldedSize = memento.unfoldedSize;
    setFolded(memento.folded);
    setVisible(!memento.hidden);
}

// ---------------------------------------------------------------- caption drag

void TPanelFrame::abortDrag()
{
    d->endDrag();
}

bool TPanelFrame::handleCaptionMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !d->layout->captionArea.contains(mouse->position().toPoint()))
            return false;
        if (!((d->features & kFrameMovable) || isWindow()) || d->drag)
            return false;
        d->drag = std::make_unique<TFrameDragState>();
        d->drag->pressPosition = mouse->position().toPoint();
        return true;
    case QEvent::MouseMove: {
        if (!d->drag)
            return false;
        if (!d->drag->dragging) {
            if ((mouse->position().toPoint() - d->drag->pressPosition).manhattanLength()
                <= QApplication::startDragDistance())
                return true;
            d->drag->dragging = true;
            // Under a window manager the move is the system's own.
            if (isWindow() && windowHandle() && windowHandle()->startSystemMove()) {
                d->drag.reset();
                return true;
            }
            grabMouse();
        }
        QPoint position = mouse->globalPosition().toPoint() - d->drag->pressPosition;
        if (!isWindow())
            position = mapToParent(mapFromGlobal(position));
        move(position);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !d->drag)
            return false;
        d->endDrag();
        return true;
    case QEvent::MouseButtonDblClick:
        if (!(d->features & kFrameDoubleClickFloats) || mouse->button() != Qt::LeftButton
            || !d->layout->captionArea.contains(mouse->position().toPoint()) || !(d->features & kFrameFloatable))
            return false;
        setFloating(!isWindow());
        return true;
    default:
        return false;
    }
}

bool TPanelFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (!m_captionOnly && handleCaptionMouse(event))
            return true;
        break;
    case QEvent::ContextMenu:
        if (d->drag) {
            event->accept();
            return true;
        }
        break;
    case QEvent::ParentChange:
    case QEvent::ApplicationLayoutDirectionChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        updateButtons();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update(d->layout->captionArea);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- events

void TPanelFrame::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    enterOrLeave(true);
}

void TPanelFrame::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    enterOrLeave(false);
}

void TPanelFrame::paintEvent(QPaintEvent*)
{
    if (m_captionOnly)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameDockWidget, &option, &painter, this);
}

void TPanelFrame::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isWindow() && m_moveCallback && event->pos() != event->oldPos())
        m_moveCallback(event->pos() - event->oldPos());
}

void TPanelFrame::placeSizeGrip()
{
    if (!m_sizeGrip)
        return;
    // The grip reaches 2 pixels beyond the frame's corner.
    m_sizeGrip->move(rect().bottomRight() - m_sizeGrip->rect().bottomRight() + QPoint(2, 2));
    m_sizeGrip->raise();
}

void TPanelFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSizeGrip();
}

void TPanelFrame::closeEvent(QCloseEvent* event)
{
    d->endDrag();
    QWidget::closeEvent(event);
    if (isWindow())
        emit signalClosedWhileFloating(this);
}

void TPanelFrame::showEvent(QShowEvent* event)
{
    if (!m_captionOnly) {
        if (m_restoreGeometryOnShow) {
            const TFloatingWindowMemento memento = floatingMemento();
            if (memento.geometry.isEmpty())
                adjustSize();
            else
                restoreGeometry(memento.geometry);
        } else if (m_restoreSizeOnShow) {
            restoreStoredSize();
        }
    }
    m_restoreGeometryOnShow = false;
    m_restoreSizeOnShow = false;
    if (m_sizeGrip) {
        placeSizeGrip();
        if (!m_folded)
            m_sizeGrip->show();
    }
    QWidget::showEvent(event);
    if (isWindow())
        emit signalVisibleAndFloating(this);
}

void TPanelFrame::hideEvent(QHideEvent* event)
{
    if (PanelFrameHooks().setWasFloating)
        PanelFrameHooks().setWasFloating(m_panel ? m_panel->contentId().key : QByteArray(), isWindow());
    saveFloatingMemento();
    QWidget::hideEvent(event);
}

void TPanelFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) {
        update(d->layout->captionArea);
        d->title = windowTitle();
        d->toggleViewAction->setText(d->title);
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- slide-out frames

void TPanelFrame::showThenSlideOut()
{
    QWidget* site = PanelFrameDockSiteOf(this);
    if (!site || !m_panel || !PanelFrameHooks().slidePanel)
        return;
    PanelFrameHooks().slidePanel(site, m_panel, true, false);
    PanelFrameHooks().slidePanel(site, m_panel, false, true);
}

TWidgetMover* EnsureSlideMover(TPanelFrame* frame)
{
    if (!frame)
        return nullptr;
    if (auto* mover = frame->findChild<TWidgetMover*>(QString(), Qt::FindDirectChildrenOnly))
        return mover;
    auto* mover = new TWidgetMover(frame);
    QObject::connect(mover, &TWidgetMover::signalEndProgressiveShow, frame, &TPanelFrame::signalEndProgressiveShow);
    QObject::connect(mover, &TWidgetMover::signalEndProgressiveHide, frame, &TPanelFrame::signalEndProgressiveHide);
    return mover;
}

bool IsSlidingIn(TPanelFrame* frame)
{
    auto* mover = frame ? frame->findChild<TWidgetMover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return mover && mover->isShowing();
}

bool IsSlidingOut(TPanelFrame* frame)
{
    auto* mover = frame ? frame->findChild<TWidgetMover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return mover && mover->isHiding();
}

void FinishSlideIn(TPanelFrame* frame)
{
    if (auto* mover = frame ? frame->findChild<TWidgetMover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        mover->finishShowing();
}

QPoint SlideStartPosition(TPanelFrame* frame, const QPoint& target, int side)
{
    if (!frame)
        return target;
    switch (side) {
    case 0:
        return target - QPoint(frame->width(), 0);
    case 1:
        return target + QPoint(frame->width(), 0);
    case 2:
        return target - QPoint(0, frame->height());
    case 3:
        return target + QPoint(0, frame->height());
    default:
        return target;
    }
}

QSize SlideSize(TPanelFrame* frame)
{
    if (!frame)
        return {};
    if (frame->restoreSizeOnShow()) {
        const TFloatingWindowMemento memento = frame->floatingMemento();
        if (PanelFrameHasStoredSize(memento))
            return memento.size;
    }
    return frame->size();
}

void SlidePanelFrame(TPanelFrame* frame, bool show)
{
    QWidget* site = PanelFrameDockSiteOf(frame);
    if (!site || !frame->panel())
        return;
    if (show && PanelFrameHooks().isDockingDragActive && PanelFrameHooks().isDockingDragActive())
        return;
    if (!PanelFrameHooks().slidePosition)
        return;
    TWidgetMover* mover = EnsureSlideMover(frame);
    const int side = frame->panel()->edgeSide();
    const QPoint target = PanelFrameHooks().slidePosition(site, side, SlideSize(frame));
    const QPoint end = frame->isVisible() ? frame->pos() : target;
    const QPoint start = SlideStartPosition(frame, target, side);
    mover->slide(frame, frame->panel()->dockWidget(), start, end, show);
}

// ---------------------------------------------------------------- free functions

TPanelFrameFactory::~TPanelFrameFactory() = default;

TPanelFrame* TPanelFrameFactory::create(QWidget* parent, APanel* panel)
{
    auto* frame = new TPanelFrame(parent, panel, false);
    frame->setCaptionBar(new TPanelFrameTitleBar(frame));
    return frame;
}

TPanelFrame* PanelFrameOf(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<TPanelFrame*>(w))
            return frame;
    }
    return nullptr;
}

void SetPanelFrameMoveCallback(TPanelFrame* frame, const std::function<void(const QPoint&)>& callback)
{
    if (frame)
        frame->setMoveCallback(callback);
}

void ApplyRoundedFrameMask(QWidget* widget)
{
    if (widget && !widget->size().isEmpty())
        SetRoundedPanelMask(widget, 7, 5, false);
}
