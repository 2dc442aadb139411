#include "lib.qtx/source/widgets/popup_text.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/application/font_registry.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

QPointer<TPopupText>& GlobalPopup()
{
    static QPointer<TPopupText> popup;
    return popup;
}

QFont PopupFont()
{
    if (const TFontRegistry* registry = TFontRegistry::instance())
        return registry->font(TFontRegistry::kDefaultRole, TFontRegistry::Regular);
    return QApplication::font();
}

QRect ScreenGeometryAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

constexpr int kColorFlags[] = {PopupTextFlag::Warning, PopupTextFlag::LightGreen, PopupTextFlag::LightCyan,
                               PopupTextFlag::Yellow};

} // namespace

TPopupText::TPopupText(const QString& text, QWidget* owner, const QRect& area, int showDelay, int hideDelay,
                       int flags)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_text(text)
    , m_flags(flags & ~PopupTextFlag::PlaceAnew)
    , m_owner(owner)
    , m_area(area)
    , m_showDelay(showDelay)
    , m_hideDelay(hideDelay)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(PopupFont());
    qApp->installEventFilter(this);
    measure();
    if (m_showDelay >= 1) {
        m_showTimer = startTimer(m_showDelay, Qt::CoarseTimer);
        m_pointerAtShowTimer = QCursor::pos();
    }
}

TPopupText::~TPopupText()
{
    if (GlobalPopup().data() == this)
        GlobalPopup().clear();
}

bool TPopupText::isMultiLine() const
{
    return m_text.contains(QLatin1Char('\n')) || Qt::mightBeRichText(m_text);
}

void TPopupText::measure()
{
    const int alignment = isMultiLine() ? int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)
                                        : int(Qt::AlignCenter);
    const QRect bounds = QFontMetrics(font()).boundingRect(QRect(0, 0, 1000, 1000), alignment, m_text);
    const QSize size(bounds.width() + 8, bounds.height() + 4);
    // Small changes of the text keep the window, so that it does not jitter.
    const bool keep = m_size.isValid() && size.width() <= m_size.width() && size.height() <= m_size.height()
                      && m_size.width() - size.width() <= 12 && m_size.height() - size.height() <= 2;
    if (!keep)
        m_size = size;
}

void TPopupText::setPlacement(const QPoint& position, int anchor, int distance)
{
    m_position = position;
    m_anchor = anchor;
    m_distance = distance;
}

void TPopupText::setContent(const QString& text, int flags, const QRect& area, bool placeAnew)
{
    flags &= ~PopupTextFlag::PlaceAnew;
    if (text == m_text && flags == m_flags && area == m_area && !placeAnew)
        return;
    m_text = text;
    m_flags = flags;
    m_area = area;
    if (isVisible()) {
        if (placeAnew) {
            m_hasFirstPlacement = false;
            m_firstWidth = -1;
        }
        measure();
        positionText();
        repaint();
    } else if (m_showDelay == 0) {
        showNow();
    }
}

void TPopupText::restartHideTimer()
{
    if (m_hideDelay <= 0)
        return;
    if (m_hideTimer != 0)
        killTimer(m_hideTimer);
    m_hideTimer = startTimer(m_hideDelay, Qt::CoarseTimer);
}

void TPopupText::placeAgain()
{
    if (!isVisible())
        return;
    positionText();
    repaint();
}

bool TPopupText::pointerInsideArea() const
{
    if (m_area.isEmpty())
        return true;
    if (!m_owner)
        return false;
    const QPoint pointer = m_owner->mapFromGlobal(QCursor::pos());
    // right and bottom exclusive
    return pointer.x() >= m_area.left() && pointer.x() < m_area.left() + m_area.width()
           && pointer.y() >= m_area.top() && pointer.y() < m_area.top() + m_area.height();
}

void TPopupText::showNow()
{
    if (m_closing || !pointerInsideArea() || m_text.isEmpty())
        return;
    positionText();
    show();
    repaint();
    restartHideTimer();
}

void TPopupText::positionText()
{
    static std::atomic<bool> warned{false};
    const QPoint pointer = QCursor::pos();
    m_pointerAtPlacement = pointer;
    QPoint target = m_position;
    bool firstX = false;
    if (target.isNull()) {
        target = pointer;
        if (m_hasFirstPlacement) {
            if (m_flags & PopupTextFlag::KeepFirstX) {
                target.setX(m_firstPosition.x());
                firstX = true;
            }
            if (m_flags & PopupTextFlag::KeepFirstY)
                target.setY(m_firstPosition.y());
        }
    }
    if (!m_hasFirstPlacement) {
        m_hasFirstPlacement = true;
        m_firstPosition = target;
    }
    if (m_firstWidth < 0)
        m_firstWidth = m_size.width();

    const int width = m_size.width();
    const int height = m_size.height();
    const int centreWidth = firstX ? m_firstWidth : width;
    const int d = m_distance;
    QPoint topLeft;
    switch (m_anchor) {
    case PopupTextAnchor::BelowPointer:
        topLeft = QPoint(pointer.x() - 2, pointer.y() + 25);
        break;
    case PopupTextAnchor::Above:
        topLeft = QPoint(target.x() - centreWidth / 2, target.y() - d - height);
        break;
    case PopupTextAnchor::Below:
        topLeft = QPoint(target.x() - centreWidth / 2, target.y() + d);
        break;
    case PopupTextAnchor::Right:
        topLeft = QPoint(target.x() + d, target.y() - height / 2);
        break;
    case PopupTextAnchor::AboveRight:
        topLeft = QPoint(target.x() + d, target.y() - d - height);
        break;
    case PopupTextAnchor::BelowRight:
        topLeft = QPoint(target.x() + d, target.y() + d);
        break;
    case PopupTextAnchor::Left:
        topLeft = QPoint(target.x() - d - width, target.y() - height / 2);
        break;
    default:
        WarnOnce(warned, "PositionText", 461);
        topLeft = QPoint(0, 0);
        break;
    }
    QRect window(topLeft, m_size);
    const QRect screen = ScreenGeometryAt(target);
    if (!screen.isEmpty()) {
        if (window.left() < screen.left())
            window.moveLeft(screen.left() + 2);
        else if (window.right() > screen.right())
            window.moveRight(screen.right() - 2);
        if (!(m_flags & PopupTextFlag::MayCoverPointer) && window.contains(pointer)) {
            const bool horizontallyInside = window.left() >= screen.left() && window.right() <= screen.right();
            QRect above = window;
            above.moveBottom(pointer.y() - 2);
            QRect below = window;
            below.moveTop(pointer.y() + 2);
            QRect right = window;
            right.moveLeft(pointer.x() + 2);
            QRect left = window;
            left.moveRight(pointer.x() - 2);
            if (horizontallyInside && screen.contains(above))
                window = above;
            else if (horizontallyInside && screen.contains(below))
                window = below;
            else if (screen.contains(right))
                window = right;
            else if (screen.contains(left))
                window = left;
        }
    }
    setGeometry(window);
}

void TPopupText::closeLater()
{
    if (m_closing)
        return;
    m_closing = true;
    if (GlobalPopup().data() == this)
        GlobalPopup().clear();
    deleteLater();
}

bool TPopupText::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closing)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (!watched->isWidgetType())
            break;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint offset = global - m_pointerAtPlacement;
        if (std::hypot(double(offset.x()), double(offset.y())) >= 8.0)
            closeLater();
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        closeLater();
        break;
    case QEvent::MouseMove:
        if (!m_area.isEmpty()) {
            const bool buttonHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
            if (buttonHeld ? !(m_flags & PopupTextFlag::StayWhileButtonHeld) : (m_owner && !pointerInsideArea()))
                closeLater();
        }
        break;
    default:
        break;
    }
    return false;
}

void TPopupText::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_showTimer) {
        killTimer(m_showTimer);
        m_showTimer = 0;
        if (isVisible())
            return;
        const QPoint moved = QCursor::pos() - m_pointerAtShowTimer;
        if (moved.manhattanLength() < 3)
            showNow();
        else
            HidePopupText(nullptr);
    } else if (id == m_hideTimer) {
        killTimer(m_hideTimer);
        m_hideTimer = 0;
        HidePopupText(nullptr);
    }
}

void TPopupText::paintEvent(QPaintEvent*)
{
    QColor background;
    QColor foreground = Qt::black;
    int colorFlag = 0;
    for (int flag : kColorFlags)
        if (m_flags & flag) {
            colorFlag = flag;
            break;
        }
    switch (colorFlag) {
    case PopupTextFlag::Warning:
        background = QColor::fromRgba(0xffff0000);
        foreground = Qt::white;
        break;
    case PopupTextFlag::LightGreen:
        background = QColor::fromRgba(0xff80ff00);
        break;
    case PopupTextFlag::LightCyan:
        background = QColor::fromRgba(0xff80ffff);
        break;
    case PopupTextFlag::Yellow:
        background = QColor::fromRgba(0xffffff00);
        break;
    default:
        background = QApplication::palette().color(QPalette::ToolTipBase);
        foreground = QApplication::palette().color(QPalette::ToolTipText);
        break;
    }
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    if (colorFlag == 0) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.rect = rect();
        option.palette.setColor(QPalette::ToolTipBase, background);
        painter.fillRect(frame, background);
        style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
    } else {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(background);
        painter.drawRect(frame);
    }
    painter.setPen(foreground);
    painter.setFont(font());
    if (isMultiLine())
        painter.drawText(frame.translated(4, 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    else
        painter.drawText(frame, Qt::AlignCenter, m_text);
}

TPopupText* CurrentPopupText()
{
    TPopupText* popup = GlobalPopup().data();
    return popup && !popup->isClosing() ? popup : nullptr;
}

TPopupText* FindPopupText(QWidget* owner, const QString& text, int flags)
{
    TPopupText* popup = CurrentPopupText();
    if (!popup)
        return nullptr;
    flags &= ~PopupTextFlag::PlaceAnew;
    if (popup->isVisible() && owner && popup->owner() == owner && (popup->flags() == flags || popup->text() == text))
        return popup;
    popup->closeLater();
    return nullptr;
}

namespace {

TPopupText* ShowPopup(const QString& text, QWidget* owner, const QRect& area, const QPoint& position, int anchor,
                      int distance, bool placeAtOnce, int showDelay, int hideDelay, int flags)
{
    // An empty text asks for no owner: any live popup is replaced.
    QWidget* effectiveOwner = text.isEmpty() ? nullptr : owner;
    if (TPopupText* popup = FindPopupText(effectiveOwner, text, flags)) {
        popup->restartHideTimer();
        if (placeAtOnce)
            popup->setPlacement(position, anchor, distance);
        popup->setContent(text, flags, area, (flags & PopupTextFlag::PlaceAnew) != 0);
        if (placeAtOnce)
            popup->placeAgain();
        return popup;
    }
    if (text.isEmpty())
        return nullptr;
    auto* popup = new TPopupText(text, owner, area, showDelay, hideDelay, flags);
    popup->setPlacement(position, anchor, distance);
    GlobalPopup() = popup;
    if (showDelay == 0)
        popup->showNow();
    return popup;
}

} // namespace

TPopupText* ShowPopupText(const QString& text, QWidget* owner, const QRect& area, int showDelay, int hideDelay,
                          int flags)
{
    return ShowPopup(text, owner, area, QPoint(0, 0), PopupTextAnchor::Above, 30, false, showDelay, hideDelay,
                     flags);
}

TPopupText* ShowPopupTextAt(const QString& text, QWidget* owner, const QPoint& globalPosition, int anchor,
                            int distance, int showDelay, int hideDelay, int flags)
{
    return ShowPopup(text, owner, QRect(), globalPosition, anchor, distance, true, showDelay, hideDelay, flags);
}

void HidePopupText(QWidget* owner)
{
    TPopupText* popup = CurrentPopupText();
    if (popup && (!owner || popup->owner() == owner))
        popup->closeLater();
}
