#include "lib.qtx/source/widgets/rubber_band.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

bool IsEmpty(const TIntRect& rect)
{
    return rect.width() <= 0 || rect.height() <= 0;
}

// Exclusive right and bottom.
TIntRect FromQRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const TIntRect& rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

constexpr int kMinimumSide = 3;

} // namespace

TRubberBand::TRubberBand(QWidget* parent, int style)
    : QWidget(parent)
    , m_style(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_dashedPen = QPen(style == 0 ? QColor::fromRgba(0xff320000) : QColor::fromRgba(0xffc0c0c0), 1, Qt::DashLine);
    m_solidPen = QPen(Qt::black, 1);
    m_timer = startTimer(100, Qt::CoarseTimer);
}

TRubberBand::~TRubberBand()
{
    killTimer(m_timer);
}

void TRubberBand::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    // The dashes crawl.
    m_dashOffset = (m_dashOffset + 1) % 6;
    update();
}

void TRubberBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    if (m_style != 0) {
        painter.setPen(m_solidPen);
        painter.drawRect(outline);
    }
    QPen dashed = m_dashedPen;
    dashed.setDashOffset(m_dashOffset);
    painter.setPen(dashed);
    painter.drawRect(outline);
    const QRect inside = outline.adjusted(1, 1, 0, 0);
    if (m_style == 0)
        painter.fillRect(inside, QColor(0, 0, 0, 30));
    else if (m_style == 1)
        painter.fillRect(inside, QColor(255, 255, 255, 30));
}

TRubberBand* ShowRubberBand(TRubberBand* band, QWidget* parent, const QRect& rect, int style, bool ownerFlag)
{
    if (!band)
        band = new TRubberBand(parent, style);
    band->setOwnerFlag(ownerFlag);
    band->setGeometry(rect.adjusted(0, 0, 1, 1));
    band->show();
    band->repaint();
    return band;
}

TRubberBandEx::TRubberBandEx(QWidget* parent, int style, int constraints, const TIntRect& start, int grab,
                             std::optional<TIntRect> bounds)
    : TRubberBand(parent, style)
    , m_grab(grab)
    , m_start(start)
    , m_current(start)
    , m_constraints(constraints)
{
    m_bounds = parent ? FromQRect(parent->rect()) : TIntRect{};
    if (bounds) {
        m_bounds = *bounds;
        m_extraBounds = *bounds;
    }
}

void TRubberBandEx::BeginGrab(const QPoint& point)
{
    if (!IsEmpty(m_extraBounds)) {
        m_bounds.intersect(m_extraBounds);
        if (IsEmpty(m_bounds))
            m_bounds = {};
    }
    if (m_grab == GrabNew) {
        m_anchor = point;
        m_start = {point.x(), point.y(), point.x() + 1, point.y() + 1};
    } else {
        m_anchor = point - QPoint(m_start.left, m_start.top);
    }
    m_start = constrained(m_start);
    m_current = m_start;
    apply(m_start);
}

void TRubberBandEx::DragTo(const QPoint& point, int extentMode)
{
    TIntRect rect = m_start;
    const int x = point.x();
    const int y = point.y();
    switch (m_grab) {
    case GrabNew:
        rect = {std::min(m_anchor.x(), x), std::min(m_anchor.y(), y), std::max(m_anchor.x(), x),
                std::max(m_anchor.y(), y)};
        break;
    case GrabMove: {
        const int left = x - m_anchor.x();
        const int top = y - m_anchor.y();
        rect = {left, top, left + m_start.width(), top + m_start.height()};
        break;
    }
    default: {
        const bool left = m_grab == GrabTopLeft || m_grab == GrabBottomLeft || m_grab == GrabLeft;
        const bool right = m_grab == GrabTopRight || m_grab == GrabBottomRight || m_grab == GrabRight;
        const bool top = m_grab == GrabTopLeft || m_grab == GrabTopRight || m_grab == GrabTop;
        const bool bottom = m_grab == GrabBottomLeft || m_grab == GrabBottomRight || m_grab == GrabBottom;
        // Corners and edges stop short of the opposite edge.
        if (left)
            rect.left = std::min(x, m_start.right - kMinimumSide);
        if (right)
            rect.right = std::max(x, m_start.left + kMinimumSide);
        if (top)
            rect.top = std::min(y, m_start.bottom - kMinimumSide);
        if (bottom)
            rect.bottom = std::max(y, m_start.top + kMinimumSide);
        break;
    }
    }
    NormalizeRect(rect);
    rect = constrained(rect);
    if (QWidget* parent = parentWidget()) {
        if (extentMode == kExtentWidth) {
            rect.left = -10;
            rect.right = parent->width() + 10;
        } else if (extentMode == kExtentHeight) {
            rect.top = -10;
            rect.bottom = parent->height() + 10;
        }
    }
    if (rect == m_start)
        return;
    m_current = rect;
    apply(rect);
}

TIntRect TRubberBandEx::constrained(TIntRect rect) const
{
    if (m_grab == GrabMove) {
        MoveRectInside(rect, IsEmpty(m_extraBounds) ? m_bounds : m_extraBounds);
        return rect;
    }
    rect.intersect(m_bounds);
    if (m_constraints & kFullWidth) {
        rect.left = m_bounds.left;
        rect.right = m_bounds.right;
    }
    if (m_constraints & kFullHeight) {
        rect.top = m_bounds.top;
        rect.bottom = m_bounds.bottom;
    }
    return rect;
}

void TRubberBandEx::apply(const TIntRect& rect)
{
    setGeometry(ToQRect(rect));
    show();
    repaint();
}
