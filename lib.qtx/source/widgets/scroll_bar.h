#pragma once

// The scroll bar of the editors' time and track axes: a 64-bit range mapped
// onto Qt's int slider, handle ends that can be dragged to zoom, edge
// auto-scrolling while something is dragged beyond a watched widget, and a
// double click on the handle. The bar never moves the owner's view itself:
// it signals, and the owner sets the range again. Main thread only.

#include "lib.qtx/source/application/wait_cursor.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QScrollBar>

#include <cstdint>

class QStyle;
class QStyleOptionSlider;

// The edge of the handle that stays put while the other one is dragged.
enum class EAbsolutePosition : int {
    Start = 1,
    End = 4,
};

// Units are the owner's (frames, pixels, rows).
struct TScrollBarRange
{
    int64_t position = 0;
    int64_t total = 0;
    int64_t page = 0;
    int64_t singleStep = 0;

    bool isEmpty() const { return position == 0 && total == 0 && page == 0 && singleStep == 0; }
    friend bool operator==(const TScrollBarRange&, const TScrollBarRange&) = default;
};

class TScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit TScrollBar(QWidget* parent = nullptr);
    ~TScrollBar() override;

    void SetRange(int64_t position, int64_t total, int64_t page, int64_t singleStep);
    void SetRange(TScrollBarRange range);
    void SetTotal(int64_t total);
    void SetPositionAndPage(int64_t position, int64_t page);
    // Clamps into 0 ... total - page; true when the position changed.
    bool ScrollTo(int64_t position);
    void ScrollToStart();
    void ScrollToEnd();
    void ScrollToMiddle();
    void ScrollToRelativeCenter(double fraction);
    double GetRelativeCenter() const;
    void SetScrollByValue() { scrollByValue = true; }
    // Null stops auto-scrolling; the area (widget coordinates) may be null.
    void SetAutoScrollWidget(QWidget* widget, const QRect* area);

    const TScrollBarRange& range() const { return m_range; }
    double scale() const { return m_scale; }
    int64_t ToSliderValue(int64_t position) const;
    int64_t FromSliderValue(int64_t value) const;
    // 0 none, 1 start edge, 2 end edge.
    int HitTestRangeEdge(const QPoint& point) const;
    int rangeDragMode() const { return m_dragMode; }
    int autoScrollTimerId() const { return m_autoScrollTimerId; }
    const QCursor* autoScrollCursor() const { return m_autoScrollCursor; }
    QRect handleRect() const;
    QRect grooveRect() const;

    bool rangeResizable = false;
    bool scrollByValue = false;

signals:
    void signalNewScrollPosition(int64_t position);
    void signalResizedRange(EAbsolutePosition fixedEdge, double rangePercent, double posMovedEdge);
    void signalDoubleClick();
    void signalBeginResizedRange();
    void signalEndResizedRange();

public slots:
    void _ScrollTo(int64_t position);

protected slots:
    void _TriggeredAction(int action);

protected:
    virtual void AdjustPosition(int64_t& position);
    virtual int64_t PixelsToUnits(int pixels) const;

    QRect GetSubControlRect(const QStyle* style, const QStyleOptionSlider& option, int subControl) const;

    bool event(QEvent* event) override;
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void autoScrollTick();
    void popAutoScrollCursor();
    void syncSliderValue();
    Qt::CursorShape resizeShape() const;

    TScrollBarRange m_range;
    double m_scale = 1.0;
    int m_scrollDepth = 0;
    mutable QRect m_grooveCache;
    TOverrideCursorStack m_cursors;
    int m_dragMode = 0;
    int m_grabOffset = 0;
    QRect m_handleAtPress;
    QPointer<QWidget> m_autoScrollWidget;
    QRect m_autoScrollArea;
    int m_autoScrollTimerId = 0;
    const QCursor* m_autoScrollCursor = nullptr; // one of the standard cursors
};

Q_DECLARE_METATYPE(EAbsolutePosition)
