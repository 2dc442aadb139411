#include "lib.qtx/source/widgets/popup_arrow.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/font_registry.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<TPopupArrow>>& Arrows()
{
    static std::vector<QPointer<TPopupArrow>> arrows;
    return arrows;
}

void Forget(const TPopupArrow* arrow)
{
    auto& arrows = Arrows();
    arrows.erase(std::remove_if(arrows.begin(), arrows.end(),
                                [arrow](const QPointer<TPopupArrow>& entry) {
                                    return entry.isNull() || entry.data() == arrow;
                                }),
                 arrows.end());
}

QFont ArrowFont()
{
    if (const TFontRegistry* registry = TFontRegistry::instance())
        return registry->font(TFontRegistry::kDefaultRole, TFontRegistry::Regular);
    return QApplication::font();
}

// The outline of the box and its tip; grow adds the pixel the mask needs
// towards the right and bottom.
QPolygon Outline(int direction, int width, int height, bool grow)
{
    const int half = height / 2;
    const int g = grow ? 1 : 0;
    if (direction == TPopupArrow::kTipRight)
        return QPolygon({QPoint(0, 0), QPoint(width + g, 0), QPoint(width + 1 + half + g, half + 1),
                         QPoint(width + 1 + g, height + g), QPoint(0, height + g)});
    return QPolygon({QPoint(width + half + 1 + g, 0), QPoint(width + half + 1 + g, height + g),
                     QPoint(half + 1, height + g), QPoint(1, half + 1), QPoint(half + 2, 0)});
}

} // namespace

TPopupArrow::TPopupArrow(const QString& text, int direction, const QPoint& target, int timeout)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_text(text)
    , m_direction(direction)
    , m_target(target)
    , m_timeout(timeout)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(ArrowFont());
    layOut();
}

TPopupArrow::~TPopupArrow()
{
    if (m_timer != 0)
        killTimer(m_timer);
    Forget(this);
}

void TPopupArrow::setContent(const QString& text, int direction, const QPoint& target, int timeout)
{
    m_text = text;
    m_direction = direction;
    m_target = target;
    m_timeout = timeout;
    layOut();
}

void TPopupArrow::layOut()
{
    const QRect bounds = QFontMetrics(font()).boundingRect(m_text);
    int height = bounds.height();
    if (height % 2 == 0)
        ++height;
    m_box = QSize(bounds.width() + 6, height);
    const int width = m_box.width();
    const int half = height / 2;
    m_outline = Outline(m_direction, width, height, false);
    if (m_direction == kTipRight) {
        m_tip = QPoint(width + 1 + half, half + 1);
        m_textOrigin = QPoint(4, 1);
    } else {
        m_tip = QPoint(0, half + 1);
        m_textOrigin = QPoint(half + 3, 1);
    }
    const QPolygon mask = Outline(m_direction, width, height, true);
    const QRect extent = mask.boundingRect();
    m_sizeHint = QSize(extent.right() + 1, extent.bottom() + 1);
    resize(m_sizeHint);
    setMask(QRegion(mask, Qt::OddEvenFill));
    move(m_target - m_tip);
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    if (m_timeout != 0)
        m_timer = startTimer(m_timeout, Qt::CoarseTimer);
    update();
}

QSize TPopupArrow::sizeHint() const
{
    return m_sizeHint;
}

void TPopupArrow::closeLater()
{
    if (m_closing)
        return;
    m_closing = true;
    Forget(this);
    deleteLater();
}

void TPopupArrow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    killTimer(m_timer);
    m_timer = 0;
    closeLater();
}

void TPopupArrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(QColor::fromRgba(0xffffff00));
    painter.drawPolygon(m_outline);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(m_textOrigin + QPoint(0, QFontMetrics(font()).ascent()), m_text);
}

TPopupArrow* ShowPopupArrow(const QString& text, int direction, const QPoint& target, int timeout, bool reuse,
                            bool anyX, bool anyY)
{
    auto& arrows = Arrows();
    if (reuse && !arrows.empty()) {
        TPopupArrow* first = arrows.front().data();
        if (first && !first->isClosing() && first->text() == text && first->direction() == direction
            && (anyX || first->target().x() == target.x()) && (anyY || first->target().y() == target.y()))
            return first;
        CloseAllPopupArrows();
    }
    auto* arrow = new TPopupArrow(text, direction, target, timeout);
    arrows.push_back(arrow);
    DelayedCall(arrow, "show", 0);
    return arrow;
}

TPopupArrow* FindPopupArrow(int direction)
{
    for (const QPointer<TPopupArrow>& arrow : Arrows())
        if (arrow && !arrow->isClosing() && arrow->direction() == direction)
            return arrow.data();
    return nullptr;
}

void ClosePopupArrow(const QPointer<TPopupArrow>& arrow)
{
    if (arrow)
        arrow->closeLater();
}

void CloseAllPopupArrows()
{
    const std::vector<QPointer<TPopupArrow>> arrows = std::move(Arrows());
    Arrows().clear();
    for (const QPointer<TPopupArrow>& arrow : arrows)
        delete arrow.data();
}

void SetArrowContent(TPopupArrow* arrow, const QString& text, int direction, const QPoint& target, int timeout)
{
    if (arrow)
        arrow->setContent(text, direction, target, timeout);
}

int PopupArrowCount()
{
    return int(std::count_if(Arrows().begin(), Arrows().end(),
                             [](const QPointer<TPopupArrow>& arrow) { return !arrow.isNull(); }));
}
