#include "lib.qtx/source/widgets/scroll_bar.h"

#include "foundation/numbers/auto_scroll_speed.h"
#include "lib.qtx/source/actions/modifier_keys.h"
#include "lib.qtx/source/application/drag_handlers.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kMaxSliderValue = 2147483647;
constexpr int kGrabZone = 6;
constexpr int kMinimumHandleLength = 10;
constexpr int kAutoScrollInterval = 50;
constexpr int kAutoScrollLimit = 80;
constexpr int kAutoScrollMultiplier = 4;

bool IsUsableRect(const QRect& rect)
{
    return rect.right() >= rect.left() && rect.bottom() >= rect.top();
}

} // namespace

TScrollBar::TScrollBar(QWidget* parent)
    : QScrollBar(parent)
{
    qRegisterMetaType<EAbsolutePosition>("EAbsolutePosition");
    connect(this, SIGNAL(actionTriggered(int)), this, SLOT(_TriggeredAction(int)));
    setAttribute(Qt::WA_Hover);
}

TScrollBar::~TScrollBar()
{
    m_cursors.releaseAll();
}

int64_t TScrollBar::ToSliderValue(int64_t position) const
{
    if (m_scale == 1.0)
        return position;
    return std::llround(double(position) / m_scale);
}

int64_t TScrollBar::FromSliderValue(int64_t value) const
{
    if (m_scale == 1.0)
        return value;
    return std::llround(double(value) * m_scale);
}

void TScrollBar::SetRange(int64_t position, int64_t total, int64_t page, int64_t singleStep)
{
    SetRange(TScrollBarRange{position, total, page, singleStep});
}

void TScrollBar::SetRange(TScrollBarRange range)
{
    if (range == m_range)
        return;
    range.total = std::max(range.total, range.page);
    if (range.position < 0) {
        range.position = m_range.total == 0
                             ? 0
                             : int64_t(std::trunc(double(range.total) / double(m_range.total) * double(m_range.position)));
    }
    if (range.total > 0) {
        if (range.position >= range.total)
            range.position = range.total - 1;
        range.page = std::min(range.page, range.total);
    }
    range.singleStep = std::min(range.singleStep, range.page);
    if (range.total == 0) {
        range.page = 0;
        range.singleStep = 0;
    }
    m_range.page = range.page;
    m_range.singleStep = range.singleStep;
    m_range.total = range.total;
    m_scale = range.total <= kMaxSliderValue ? 1.0 : double(range.total) / double(kMaxSliderValue);

    // Qt clamps its value to the new range; that is no scroll of the
    // owner's, so it must not reach ScrollTo and signal a stale position.
    ++m_scrollDepth;
    setRange(0, int(ToSliderValue(range.total - range.page)));
    if (m_scale == 1.0) {
        setPageStep(int(range.page));
        setSingleStep(int(range.singleStep));
    } else {
        setPageStep(0);
        setSingleStep(0);
    }
    --m_scrollDepth;
    ScrollTo(range.position);
    syncSliderValue();
}

void TScrollBar::SetTotal(int64_t total)
{
    TScrollBarRange range = m_range;
    range.total = total;
    range.page = std::min(range.page, total);
    SetRange(range);
}

void TScrollBar::SetPositionAndPage(int64_t position, int64_t page)
{
    TScrollBarRange range = m_range;
    range.position = position;
    range.page = page;
    SetRange(range);
}

bool TScrollBar::ScrollTo(int64_t position)
{
    struct TDepth
    {
        int& depth;
        explicit TDepth(int& depth)
            : depth(depth)
        {
            ++depth;
        }
        ~TDepth() { --depth; }
    } depth(m_scrollDepth);
    if (m_scrollDepth > 1)
        return false;

    position = std::clamp<int64_t>(position, 0, std::max<int64_t>(0, m_range.total - m_range.page));
    AdjustPosition(position);
    if (position == m_range.position)
        return false;
    m_range.position = position;
    setValue(int(ToSliderValue(position)));
    emit signalNewScrollPosition(position);
    return true;
}

void TScrollBar::syncSliderValue()
{
    // A new scale moves the slider under an unchanged position.
    const int expected = int(ToSliderValue(m_range.position));
    if (value() == expected)
        return;
    ++m_scrollDepth;
    setValue(expected);
    --m_scrollDepth;
}

void TScrollBar::ScrollToStart()
{
    ScrollTo(0);
}

void TScrollBar::ScrollToEnd()
{
    ScrollTo(m_range.total - m_range.page);
}

void TScrollBar::ScrollToMiddle()
{
    ScrollTo((m_range.total - m_range.page) / 2);
}

void TScrollBar::ScrollToRelativeCenter(double fraction)
{
    const int64_t position = int64_t(std::trunc(double(m_range.total) * fraction)) - m_range.page / 2;
    if (position < 0)
        ScrollTo(0);
    else
        ScrollTo(std::min(position, m_range.total - 1));
}

double TScrollBar::GetRelativeCenter() const
{
    if (m_range.total <= 0)
        return 0.0;
    return double(m_range.page / 2 + m_range.position) / double(m_range.total);
}

void TScrollBar::_ScrollTo(int64_t position)
{
    ScrollTo(position);
}

void TScrollBar::_TriggeredAction(int action)
{
    // At scale 1 the Qt slider steps itself.
    if (m_scale == 1.0)
        return;
    int64_t step = 0;
    switch (action) {
    case SliderSingleStepAdd:
        step = 1;
        break;
    case SliderSingleStepSub:
        step = -1;
        break;
    case SliderPageStepAdd:
        step = pageStep() == 0 ? 10 : 0;
        break;
    case SliderPageStepSub:
        step = pageStep() == 0 ? -10 : 0;
        break;
    default:
        return;
    }
    if (step != 0 && ScrollTo(m_range.position + step))
        setValue(int(ToSliderValue(m_range.position)));
}

void TScrollBar::AdjustPosition(int64_t&)
{
}

int64_t TScrollBar::PixelsToUnits(int pixels) const
{
    return pixels;
}

void TScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderValueChange)
        ScrollTo(FromSliderValue(value()));
    QScrollBar::sliderChange(change);
}

QRect TScrollBar::GetSubControlRect(const QStyle* style, const QStyleOptionSlider& option, int subControl) const
{
    const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    if (subControl == QStyle::SC_ScrollBarGroove) {
        if (!IsUsableRect(groove))
            return m_grooveCache;
        m_grooveCache = groove;
        return groove;
    }
    const QRect rect =
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SubControl(subControl), this);
    if (IsUsableRect(rect))
        return rect;
    // All content visible: the whole groove acts as the handle.
    if (!IsUsableRect(groove))
        return m_grooveCache;
    m_grooveCache = groove;
    return groove;
}

QRect TScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return GetSubControlRect(style(), option, QStyle::SC_ScrollBarSlider);
}

QRect TScrollBar::grooveRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return GetSubControlRect(style(), option, QStyle::SC_ScrollBarGroove);
}

int TScrollBar::HitTestRangeEdge(const QPoint& point) const
{
    const QRect handle = handleRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int coordinate = horizontal ? point.x() : point.y();
    const int start = horizontal ? handle.left() : handle.top();
    const int end = horizontal ? handle.right() : handle.bottom();
    if (coordinate >= start - kGrabZone && coordinate <= start - 1)
        return 1;
    if (coordinate >= end + 1 && coordinate <= end + kGrabZone)
        return 2;
    return 0;
}

Qt::CursorShape TScrollBar::resizeShape() const
{
    return orientation() == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

void TScrollBar::resizeEvent(QResizeEvent* event)
{
    m_grooveCache = QRect(QPoint(0, 0), event->size());
    QScrollBar::resizeEvent(event);
}

bool TScrollBar::event(QEvent* event)
{
    if (rangeResizable
        && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove
            || event->type() == QEvent::HoverLeave)) {
        const QPoint point = static_cast<QHoverEvent*>(event)->position().toPoint();
        if (HitTestRangeEdge(point) != 0)
            setCursor(resizeShape());
        else
            unsetCursor();
    }
    return QScrollBar::event(event);
}

void TScrollBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_dragMode = rangeResizable ? HitTestRangeEdge(point) : 0;
    if (m_dragMode == 0) {
        QScrollBar::mousePressEvent(event);
        return;
    }
    m_handleAtPress = handleRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int coordinate = horizontal ? point.x() : point.y();
    const int edge = m_dragMode == 1 ? (horizontal ? m_handleAtPress.left() : m_handleAtPress.top())
                                     : (horizontal ? m_handleAtPress.right() : m_handleAtPress.bottom());
    m_grabOffset = coordinate - edge;
    m_cursors.push(QCursor(resizeShape()));
    event->accept();
    emit signalBeginResizedRange();
}

void TScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragMode == 0) {
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    setCursor(resizeShape());
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRect groove = grooveRect();
    const int grooveStart = horizontal ? groove.left() : groove.top();
    const int grooveEnd = horizontal ? groove.right() : groove.bottom();
    const QPoint point = event->position().toPoint();
    const int pointer = std::clamp(horizontal ? point.x() : point.y(), grooveStart, std::max(grooveStart, grooveEnd));
    const int movedEdge = pointer - m_grabOffset;
    int length = m_dragMode == 1 ? (horizontal ? m_handleAtPress.right() : m_handleAtPress.bottom()) - movedEdge
                                 : movedEdge - (horizontal ? m_handleAtPress.left() : m_handleAtPress.top());
    length = std::max(length + 1, kMinimumHandleLength);
    const double grooveLength = std::max(1, grooveEnd - grooveStart + 1);
    const EAbsolutePosition fixedEdge = m_dragMode == 1 ? EAbsolutePosition::End : EAbsolutePosition::Start;
    emit signalResizedRange(fixedEdge, std::clamp(length / grooveLength, 0.0, 1.0),
                            (pointer - grooveStart) / grooveLength);
    event->accept();
}

void TScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragMode == 0) {
        QScrollBar::mouseReleaseEvent(event);
        return;
    }
    m_dragMode = 0;
    m_cursors.pop();
    event->accept();
    emit signalEndResizedRange();
}

void TScrollBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle::SubControl hit =
        style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, event->position().toPoint(), this);
    if (hit == QStyle::SC_ScrollBarSlider) {
        event->accept();
        emit signalDoubleClick();
        return;
    }
    QScrollBar::mouseDoubleClickEvent(event);
}

void TScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!rangeResizable)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (!option.state.testFlag(QStyle::State_Enabled) || !option.state.testFlag(QStyle::State_MouseOver))
        return;
    const QRect handle = GetSubControlRect(style(), option, QStyle::SC_ScrollBarSlider);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Highlight));
    if (orientation() == Qt::Horizontal) {
        for (int i = 1; i <= 3; ++i) {
            painter.drawLine(handle.left() - i, handle.top() + 1, handle.left() - i, handle.bottom() - 1);
            painter.drawLine(handle.right() + i, handle.top() + 1, handle.right() + i, handle.bottom() - 1);
        }
    } else {
        for (int j = 2; j <= 4; ++j) {
            painter.drawLine(handle.left() + 1, handle.top() - j, handle.right() - 1, handle.top() - j);
            painter.drawLine(handle.left() + 1, handle.bottom() + j, handle.right() - 1, handle.bottom() + j);
        }
    }
}

void TScrollBar::SetAutoScrollWidget(QWidget* widget, const QRect* area)
{
    m_autoScrollArea = area != nullptr ? *area : QRect();
    m_autoScrollWidget = widget;
    if (widget != nullptr) {
        if (m_autoScrollTimerId == 0) {
            m_autoScrollTimerId = startTimer(kAutoScrollInterval, Qt::CoarseTimer);
            popAutoScrollCursor();
        }
        return;
    }
    if (m_autoScrollTimerId != 0)
        killTimer(m_autoScrollTimerId);
    m_autoScrollTimerId = 0;
    popAutoScrollCursor();
}

void TScrollBar::popAutoScrollCursor()
{
    if (m_autoScrollCursor == nullptr)
        return;
    m_cursors.pop();
    m_autoScrollCursor = nullptr;
}

void TScrollBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_autoScrollTimerId || m_autoScrollTimerId == 0) {
        QScrollBar::timerEvent(event);
        return;
    }
    autoScrollTick();
}

void TScrollBar::autoScrollTick()
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton && !IsDragInProgress()) {
        SetAutoScrollWidget(nullptr, nullptr);
        return;
    }
    if (m_autoScrollWidget.isNull())
        return;

    const QPoint point = m_autoScrollWidget->mapFromGlobal(QCursor::pos());
    const QRect& area = m_autoScrollArea;
    // The area's right and bottom are exclusive, as the owners build it.
    const int areaRight = area.left() + area.width();
    const int areaBottom = area.top() + area.height();
    const bool restricts = area.left() < areaRight && area.top() < areaBottom;
    if (restricts
        && !(point.x() >= area.left() && point.x() < areaRight && point.y() >= area.top() && point.y() < areaBottom))
        return;

    const bool horizontal = orientation() == Qt::Horizontal;
    const bool byValue = !horizontal && scrollByValue;
    const int extent = horizontal ? m_autoScrollWidget->width() : m_autoScrollWidget->height();
    const int coordinate = horizontal ? point.x() : point.y();
    int distance = -1;
    bool towardsStart = false;
    if (coordinate < 0 && coordinate > -1000) {
        distance = -coordinate - 1;
        towardsStart = true;
    } else if (coordinate > extent && coordinate < extent + 1000) {
        distance = coordinate - extent - 1;
    }

    int64_t step = 0;
    if (distance >= 0 && distance < kAutoScrollLimit) {
        const int speed = GetAutoScrollSpeed(distance, kAutoScrollLimit);
        if (byValue) {
            step = std::max(1, std::min(speed + 1, singleStep()));
        } else {
            const int64_t limit = m_range.page > 0 ? m_range.page : 1;
            step = std::min(PixelsToUnits(speed * kAutoScrollMultiplier + 1), limit);
        }
        if (towardsStart)
            step = -step;
    }

    const QCursor* chosen = nullptr;
    if (step != 0) {
        if (const TStandardCursors* cursors = StandardCursors()) {
            const bool room = byValue || (towardsStart ? m_range.position > 0
                                                       : m_range.position < m_range.total - m_range.page);
            if (room) {
                if (horizontal)
                    chosen = towardsStart ? &cursors->bigArrowLeft : &cursors->bigArrowRight;
                else
                    chosen = towardsStart ? &cursors->bigArrowUp : &cursors->bigArrowDown;
            }
        }
    }
    if (step != 0 && chosen != nullptr) {
        if (chosen != m_autoScrollCursor) {
            popAutoScrollCursor();
            m_cursors.push(*chosen);
            m_autoScrollCursor = chosen;
        }
    } else {
        popAutoScrollCursor();
    }
    if (step == 0)
        return;

    if (IsShiftPressed())
        step *= kAutoScrollMultiplier;
    if (byValue)
        setValue(int(std::clamp<int64_t>(value() + step, INT32_MIN, INT32_MAX)));
    else
        ScrollTo(m_range.position + step);
}
