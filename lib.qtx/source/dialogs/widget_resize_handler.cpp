#include "lib.qtx/source/dialogs/widget_resize_handler.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

// The smallest size a layout would give the widget: its hints under its size
// policy, overridden by an explicit minimum size, bounded by the maximum.
QSize ResizeHandlerSmartMinSize(const QWidget* widget)
{
    const QSize hint = widget->sizeHint();
    const QSize minimumHint = widget->minimumSizeHint();
    const QSizePolicy policy = widget->sizePolicy();
    QSize result(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
        result.setWidth((policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
                            ? minimumHint.width()
                            : std::max(hint.width(), minimumHint.width()));
    }
    if (policy.verticalPolicy() != QSizePolicy::Ignored) {
        result.setHeight((policy.verticalPolicy() & QSizePolicy::ShrinkFlag)
                             ? minimumHint.height()
                             : std::max(hint.height(), minimumHint.height()));
    }
    const QSize minimum = widget->minimumSize();
    if (minimum.width() > 0)
        result.setWidth(minimum.width());
    if (minimum.height() > 0)
        result.setHeight(minimum.height());
    return result.expandedTo(QSize(0, 0)).boundedTo(widget->maximumSize());
}

// The dialogs layer lies below the docking engine: a panel frame is known by
// its class name only.
int ResizeHandlerRange(QWidget* widget)
{
    int range = 4;
    if (widget->inherits("TPanelFrame"))
        range = widget->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, widget);
    else if (auto* frame = qobject_cast<QFrame*>(widget))
        range = frame->frameWidth();
    return std::max(range, 4);
}

} // namespace

TWidgetResizeHandler::TWidgetResizeHandler(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
    , m_childWidget(widget)
{
    widget->setMouseTracking(true);
    m_range = ResizeHandlerRange(widget);
    widget->installEventFilter(this);
    // Tells other code that Ctrl with the mouse moves this widget.
    widget->setProperty("_cm_KeyModMouseMove", true);
}

TWidgetResizeHandler::~TWidgetResizeHandler() = default;

int TWidgetResizeHandler::positionOf(const QPoint& globalPoint, Qt::KeyboardModifiers modifiers) const
{
    if (m_widget->isMinimized())
        return kCenter;
    if ((modifiers & Qt::ControlModifier) && m_movingEnabled)
        return kCenter;
    if (!m_activeForResize)
        return m_movingEnabled ? kCenter : kNowhere;

    const QPoint p = m_widget->mapFromGlobal(globalPoint);
    const int width = m_widget->width();
    const int height = m_widget->height();
    const int r = m_range;
    if (p.y() <= r && p.x() <= r)
        return kTopLeft;
    if (p.y() >= height - r && p.x() >= width - r)
        return kBottomRight;
    if (p.y() >= height - r && p.x() <= r)
        return kBottomLeft;
    if (p.y() <= r && p.x() >= width - r)
        return kTopRight;
    if (p.y() <= r)
        return kTop;
    if (p.y() >= height - r)
        return kBottom;
    if (p.x() <= r)
        return kLeft;
    if (p.x() >= width - r)
        return kRight;
    if (m_widget->rect().contains(p))
        return kCenter;
    return kNowhere;
}

void TWidgetResizeHandler::setCursorFor(int position)
{
#ifndef QT_NO_CURSOR
    const QList<QWidget*> children = m_widget->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (!child->testAttribute(Qt::WA_SetCursor))
            child->setCursor(Qt::ArrowCursor);
    }
    switch (position) {
    case kTopLeft:
    case kBottomRight:
        m_widget->setCursor(Qt::SizeFDiagCursor);
        break;
    case kBottomLeft:
    case kTopRight:
        m_widget->setCursor(Qt::SizeBDiagCursor);
        break;
    case kTop:
    case kBottom:
        m_widget->setCursor(Qt::SizeVerCursor);
        break;
    case kLeft:
    case kRight:
        m_widget->setCursor(Qt::SizeHorCursor);
        break;
    default:
        m_widget->setCursor((position == kCenter && m_movingEnabled) ? Qt::OpenHandCursor : Qt::ArrowCursor);
        break;
    }
#else
    Q_UNUSED(position);
#endif
}

void TWidgetResizeHandler::mouseMoveTo(const QPoint& globalPoint, Qt::KeyboardModifiers modifiers)
{
    if (!m_buttonDown) {
        m_mode = positionOf(globalPoint, modifiers);
        setCursorFor(m_mode);
        return;
    }
    if (m_mode == kCenter && !m_movingEnabled)
        return;
    if (m_widget->testAttribute(Qt::WA_WState_ConfigPending))
        return;
    // Under a window manager a window is moved by the system: X11 and
    // Wayland refuse or fight client-side moves of frameless windows.
    if (m_mode == kCenter && m_widget->isWindow() && m_widget->windowHandle()
        && m_widget->windowHandle()->startSystemMove()) {
        m_buttonDown = false;
        return;
    }

    QWidget* parent = m_widget->parentWidget();
    const bool child = !m_widget->isWindow() && parent;
    QPoint g = globalPoint;
    if (child) {
        g = parent->mapFromGlobal(globalPoint);
        if (!parent->rect().contains(g)) {
            g = QPoint(std::max(g.x(), 0), std::max(g.y(), 0));
            if (m_sizeProtection)
                g = QPoint(std::min(g.x(), parent->width()), std::min(g.y(), parent->height()));
        }
    }

    const QPoint p = g + m_invertedMoveOffset;
    const QPoint pp = g - m_moveOffset;

    QSize smallest = ResizeHandlerSmartMinSize(m_childWidget);
    QSize largest = m_childWidget->maximumSize();
    if (m_childWidget != m_widget) {
        smallest += QSize(2 * m_frameWidth, 2 * m_frameWidth + m_extraHeight);
        largest += QSize(2 * m_frameWidth, 2 * m_frameWidth + m_extraHeight);
    }

    const QRect geometry = m_widget->geometry();
    const QSize keptBottomRight = QSize(geometry.right() - pp.x() + 1, geometry.bottom() - pp.y() + 1)
                                      .expandedTo(m_widget->minimumSize())
                                      .expandedTo(smallest)
                                      .boundedTo(largest);
    const QPoint mp(geometry.right() - keptBottomRight.width() + 1, geometry.bottom() - keptBottomRight.height() + 1);

    QRect result = geometry;
    switch (m_mode) {
    case kTopLeft:
        result = QRect(mp, geometry.bottomRight());
        break;
    case kBottomRight:
        result = QRect(geometry.topLeft(), p);
        break;
    case kBottomLeft:
        result = QRect(QPoint(mp.x(), geometry.y()), QPoint(geometry.right(), p.y()));
        break;
    case kTopRight:
        result = QRect(QPoint(geometry.x(), mp.y()), QPoint(p.x(), geometry.bottom()));
        break;
    case kTop:
        result = QRect(QPoint(geometry.left(), mp.y()), geometry.bottomRight());
        break;
    case kBottom:
        result = QRect(geometry.topLeft(), QPoint(geometry.right(), p.y()));
        break;
    case kLeft:
        result = QRect(QPoint(mp.x(), geometry.top()), geometry.bottomRight());
        break;
    case kRight:
        result = QRect(geometry.topLeft(), QPoint(p.x(), geometry.bottom()));
        break;
    case kCenter:
        result.moveTopLeft(pp);
        break;
    default:
        break;
    }
    result.setSize(result.size().expandedTo(m_widget->minimumSize()).expandedTo(smallest).boundedTo(largest));

    if (result == geometry)
        return;
    if (!m_widget->isWindow() && !(parent && result.intersects(parent->rect())))
        return;
    if (m_mode == kCenter)
        m_widget->move(result.topLeft());
    else
        m_widget->setGeometry(result);
}

bool TWidgetResizeHandler::isPressOnDraggableSpot(const QPoint& widgetPoint) const
{
    const QWidget* hit = m_widget->childAt(widgetPoint);
    return !(hit && hit->property("_cm_DeafToDragWindow").toBool());
}

bool TWidgetResizeHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_movingEnabled && !m_activeForResize)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);

    if (QApplication::activePopupWidget()) {
        if (type == QEvent::MouseButtonRelease)
            m_buttonDown = false;
        return false;
    }
    if (m_widget->isMaximized())
        return false;

    const QPoint global = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress: {
        const QPoint local = m_widget->mapFromGlobal(global);
        if (mouse->button() != Qt::LeftButton || !m_widget->rect().contains(local))
            return false;
        m_buttonDown = false;
        emit activate();
        m_pressOnDraggableSpot = isPressOnDraggableSpot(local);
        const bool movingEnabled = m_movingEnabled;
        m_movingEnabled = movingEnabled && watched == m_widget && m_pressOnDraggableSpot;
        mouseMoveTo(global, mouse->modifiers());
        m_movingEnabled = movingEnabled;
        m_buttonDown = true;
        m_moveOffset = local;
        m_invertedMoveOffset = m_widget->rect().bottomRight() - m_moveOffset;
        return !(m_mode == kCenter && !m_movingEnabled);
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_buttonDown = false;
        m_widget->releaseMouse();
        m_widget->releaseKeyboard();
        const bool consumed = m_mode != kCenter || (m_movingEnabled && m_pressOnDraggableSpot);
        m_pressOnDraggableSpot = true;
        return consumed;
    }
    default: {
        m_buttonDown = m_buttonDown && (mouse->buttons() & Qt::LeftButton);
        const bool movingEnabled = m_movingEnabled;
        m_movingEnabled = movingEnabled && watched == m_widget && m_buttonDown && m_pressOnDraggableSpot;
        mouseMoveTo(global, mouse->modifiers());
        m_movingEnabled = movingEnabled;
        return !(m_mode == kCenter && !m_movingEnabled);
    }
    }
}
