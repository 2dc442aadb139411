#include "lib.qtx/source/docking/popup_widget_handler.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QEvent>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputDevice>
#include <QtGui/QPointingDevice>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdlib>

namespace {

constexpr int kPopupHoverMs = 100;
constexpr int kPopupWatchMs = 50;
constexpr int kPopupMenuMs = 1000;
// Delay code of the leave check: 1400 - 1000 = 400 ms.
constexpr int kPopupLeaveCheckCode = 1400;

bool PopupAutoHideSlidOut()
{
    const auto& hook = TabGroupHooks().isAutoHidePanelSlidOut;
    return hook && hook();
}

// Under the cursor by geometry, so that it holds without enter events too.
bool PopupUnderCursor(const QWidget* widget)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    return widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

bool PopupIsInside(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

std::atomic<int> gHoverPopupPermissionType{-1};

} // namespace

int HoverPopupPermissionEventType()
{
    int type = gHoverPopupPermissionType.load();
    if (type < 0) {
        const int registered = QEvent::registerEventType();
        gHoverPopupPermissionType.compare_exchange_strong(type, registered);
        type = gHoverPopupPermissionType.load();
    }
    return type;
}

bool IsHoverPopupPermitted()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return true;
    QEvent event{QEvent::Type(HoverPopupPermissionEventType())};
    event.setAccepted(true);
    QCoreApplication::sendEvent(application, &event);
    return event.isAccepted();
}

// ---- TPopupWidgetHandler

TPopupWidgetHandler::TPopupWidgetHandler(QWidget* clientWidget, APopupWidgetProvider* provider)
    : m_clientWidget(clientWidget)
    , m_provider(provider)
    , m_currentArea(0, 0, -1, -1)
{
    if (QCoreApplication::instance() != nullptr && m_clientWidget != nullptr)
        m_clientWidget->installEventFilter(this);
}

TPopupWidgetHandler::~TPopupWidgetHandler()
{
    delete m_pendingLeaveCheck.data();
    if (m_deletionDepth == 0)
        delete m_popupWidget.data();
}

void TPopupWidgetHandler::setAttachedMenu(QWidget* menu)
{
    if (menu == nullptr)
        return;
    m_attachedMenu = menu;
    menu->installEventFilter(this);
    if (m_menuTimer == 0)
        m_menuTimer = startTimer(kPopupMenuMs, Qt::CoarseTimer);
}

void TPopupWidgetHandler::stopTimer(int& timerId)
{
    if (timerId != 0) {
        killTimer(timerId);
        timerId = 0;
    }
}

void TPopupWidgetHandler::deletePopupWidget()
{
    if (m_popupWidget.isNull() || m_deletionDepth != 0)
        return;
    ++m_deletionDepth;
    QWidget* popup = m_popupWidget.data();
    popup->hide();
    delete popup;
    --m_deletionDepth;
}

void TPopupWidgetHandler::_CleanupPopupWidgetSystem()
{
    deletePopupWidget();
    stopTimer(m_hoverTimer);
    stopTimer(m_watchTimer);
    m_currentArea = QRect(0, 0, -1, -1);
}

void TPopupWidgetHandler::_reset()
{
    if (QWidget* menu = m_attachedMenu.data()) {
        menu->hide();
        menu->removeEventFilter(this);
    }
    _CleanupPopupWidgetSystem();
}

void TPopupWidgetHandler::_WhenPopupWidgetIsDestroyed()
{
    stopTimer(m_watchTimer);
}

void TPopupWidgetHandler::_ClientWidgetEntered()
{
    deletePopupWidget();
    _MouseMovedInClientWidget();
}

void TPopupWidgetHandler::_MouseMovedInClientWidget()
{
    mouseMoved(cursorInClient());
}

QPoint TPopupWidgetHandler::cursorInClient() const
{
    return m_clientWidget != nullptr ? m_clientWidget->mapFromGlobal(QCursor::pos()) : QPoint();
}

void TPopupWidgetHandler::cancelLeaveCheck()
{
    delete m_pendingLeaveCheck.data();
    m_pendingLeaveCheck = nullptr;
}

void TPopupWidgetHandler::scheduleLeaveCheck()
{
    cancelLeaveCheck();
    m_pendingLeaveCheck = DelayedCall(this, "_DeletePopupWidgetIfMouseAway", kPopupLeaveCheckCode);
}

void TPopupWidgetHandler::mouseMoved(const QPoint& point)
{
    if (m_provider == nullptr)
        return;
    const QRect area = m_provider->popupAreaAt(point);
    if (area.isValid()) {
        if (!m_popupWidget.isNull() || m_hoverTimer != 0) {
            if (area == m_currentArea)
                return;
            _CleanupPopupWidgetSystem();
        }
        startHovering(point);
        return;
    }
    cancelLeaveCheck();
    if (!m_popupWidget.isNull())
        scheduleLeaveCheck();
}

void TPopupWidgetHandler::startHovering(const QPoint& point)
{
    if (PopupAutoHideSlidOut() || m_provider == nullptr)
        return;
    const QRect area = m_provider->popupAreaAt(point);
    if (!area.isValid())
        return;
    _CleanupPopupWidgetSystem();
    m_hoverTimer = startTimer(kPopupHoverMs, Qt::CoarseTimer);
    m_currentArea = area;
    m_restPosition = point;
}

void TPopupWidgetHandler::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_hoverTimer)
        hoverTick();
    else if (id == m_watchTimer)
        watchTick();
    else if (id == m_menuTimer)
        menuTick();
    else
        QObject::timerEvent(event);
}

void TPopupWidgetHandler::hoverTick()
{
    if (PopupAutoHideSlidOut()) {
        _reset();
        return;
    }
    // The pop-up opens only once the mouse rested for one whole tick.
    const QPoint position = cursorInClient();
    if (position != m_restPosition) {
        m_restPosition = position;
        return;
    }
    stopTimer(m_hoverTimer);
    deletePopupWidget();
    cancelLeaveCheck();
    QWidget* popup = m_provider != nullptr ? m_provider->createPopupWidget(m_currentArea) : nullptr;
    m_popupWidget = popup;
    if (popup == nullptr)
        return;
    m_creationTime = ElapsedMilliseconds();
    connect(popup, SIGNAL(destroyed(QObject*)), this, SLOT(_WhenPopupWidgetIsDestroyed()));
    if (m_watchTimer == 0)
        m_watchTimer = startTimer(kPopupWatchMs, Qt::CoarseTimer);
}

bool TPopupWidgetHandler::isNearPopup() const
{
    QWidget* popup = m_popupWidget.data();
    if (popup == nullptr)
        return false;
    if (PopupUnderCursor(popup))
        return true;
    if (!popup->isWindow())
        return false;
    const QPoint delta = QCursor::pos() - popup->frameGeometry().center();
    return std::abs(delta.x()) + std::abs(delta.y()) <= kNearDistance;
}

void TPopupWidgetHandler::watchTick()
{
    QWidget* popup = m_popupWidget.data();
    if (popup == nullptr) {
        stopTimer(m_hoverTimer);
        return;
    }
    const bool menuOpen = !m_attachedMenu.isNull() && m_attachedMenu->isVisible();
    if (!menuOpen && ElapsedMilliseconds() - m_creationTime > kPopupLifeMs) {
        _reset();
        return;
    }
    if (PopupUnderCursor(popup)) {
        stopTimer(m_hoverTimer);
        return;
    }
    QWidget* underCursor = QApplication::widgetAt(QCursor::pos());
    if (underCursor == nullptr || PopupIsInside(underCursor, m_clientWidget)) {
        stopTimer(m_hoverTimer);
        return;
    }
    if (menuOpen) {
        stopTimer(m_hoverTimer);
        return;
    }
    if (popup->isWindow() && isNearPopup())
        return;
    deletePopupWidget();
    stopTimer(m_hoverTimer);
}

void TPopupWidgetHandler::menuTick()
{
    QWidget* menu = m_attachedMenu.data();
    if (menu == nullptr || !menu->isVisible())
        return;
    if (QWidget* active = QApplication::activePopupWidget()) {
        if (PopupUnderCursor(active) || PopupUnderCursor(active->parentWidget()))
            return;
    }
    QWidget* underCursor = QApplication::widgetAt(QCursor::pos());
    if (underCursor == nullptr || underCursor == m_popupWidget.data())
        return;
    if (!PopupIsInside(underCursor, menu)) {
        menu->hide();
        menu->removeEventFilter(this);
    }
}

void TPopupWidgetHandler::_DeletePopupWidgetIfMouseAway()
{
    QWidget* popup = m_popupWidget.data();
    if (popup == nullptr || !m_attachedMenu.isNull() || PopupUnderCursor(popup))
        return;
    const QRect area = m_provider != nullptr ? m_provider->popupAreaAt(cursorInClient()) : QRect();
    if (!area.isValid() && (!popup->isWindow() || !isNearPopup()))
        _CleanupPopupWidgetSystem();
}

bool TPopupWidgetHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (PopupAutoHideSlidOut())
        return false;
    if (watched == m_clientWidget && m_deletionDepth == 0) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            DelayedCall(this, "_CleanupPopupWidgetSystem", 0);
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton && IsHoverPopupPermitted())
                DelayedCall(this, "_MouseMovedInClientWidget", 0);
            break;
        case QEvent::Enter:
            if (IsHoverPopupPermitted())
                DelayedCall(this, "_ClientWidgetEntered", 0);
            break;
        case QEvent::Leave:
            scheduleLeaveCheck();
            break;
        default:
            break;
        }
    } else if (watched == m_attachedMenu.data() && event->type() == QEvent::Hide) {
        m_attachedMenu->removeEventFilter(this);
        stopTimer(m_menuTimer);
        if (m_clientWidget != nullptr) {
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1),
                              QGuiApplication::keyboardModifiers(), QPointingDevice::primaryPointingDevice());
            QCoreApplication::sendEvent(m_clientWidget, &leave);
            m_clientWidget->update();
        }
        DelayedCall(this, "_MouseMovedInClientWidget", 0);
    }
    return false;
}

// ---- APopupWidgetProvider

APopupWidgetProvider::APopupWidgetProvider(QWidget* clientWidget)
    : m_handler(std::make_unique<TPopupWidgetHandler>(clientWidget, this))
{
}

APopupWidgetProvider::~APopupWidgetProvider() = default;

// ---- VariantToKeyBytes

QByteArray VariantToKeyBytes(const QVariant& value)
{
    const auto bytesOf = [](qint64 number) {
        return QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
    };
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return bytesOf(value.toLongLong());
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        break;
    }
    if (value.isValid()) {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (ok && value.canConvert<qlonglong>())
            return bytesOf(number);
        if (value.canConvert<QByteArray>()) {
            const QByteArray bytes = value.toByteArray();
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    // One buffer for the process, reused; main thread only.
    static QByteArray* streamBytes = [] {
        auto* bytes = new QByteArray;
        bytes->reserve(100);
        return bytes;
    }();
    streamBytes->clear();
    QBuffer buffer(streamBytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << value;
    return QByteArray(streamBytes->constData(), int(buffer.pos()));
}
