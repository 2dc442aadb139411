#pragma once

// Moving and resizing a frameless widget with the mouse: near its border the
// pointer resizes, inside it moves the widget, and Ctrl makes the whole
// widget a move handle. The handler watches the widget's events as a filter
// and shows the matching cursor while no button is held. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QMouseEvent;
class QWidget;

class TWidgetResizeHandler : public QObject
{
    Q_OBJECT

public:
    // Where the pointer is over the widget; the numbers are stored.
    enum EMousePosition : int {
        kNowhere = 0,
        kTopLeft = 1,
        kBottomRight = 2,
        kBottomLeft = 3,
        kTopRight = 4,
        kTop = 5,
        kBottom = 6,
        kLeft = 7,
        kRight = 8,
        kCenter = 9,
    };

    // Becomes a child of the widget and filters its events.
    explicit TWidgetResizeHandler(QWidget* widget);
    ~TWidgetResizeHandler() override;

    int mode() const { return m_mode; }
    int range() const { return m_range; }
    bool isMovingEnabled() const { return m_movingEnabled; }
    void setMovingEnabled(bool on) { m_movingEnabled = on; }
    bool isResizingActive() const { return m_activeForResize; }
    void setResizingActive(bool on) { m_activeForResize = on; }
    bool hasSizeProtection() const { return m_sizeProtection; }
    void setSizeProtection(bool on) { m_sizeProtection = on; }

    // The position of a global point over the widget, with the modifiers held.
    int positionOf(const QPoint& globalPoint, Qt::KeyboardModifiers modifiers) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void activate();

private:
    void setCursorFor(int position);
    void mouseMoveTo(const QPoint& globalPoint, Qt::KeyboardModifiers modifiers);
    bool isPressOnDraggableSpot(const QPoint& widgetPoint) const;

    QWidget* m_widget = nullptr;
    QWidget* m_childWidget = nullptr;
    QPoint m_moveOffset;
    QPoint m_invertedMoveOffset;
    int m_mode = kNowhere;
    int m_frameWidth = 0;
    int m_extraHeight = 0;
    int m_range = 4;
    bool m_activeForMove = true;
    bool m_activeForResize = true;
    bool m_pressOnDraggableSpot = true;
    bool m_buttonDown = false;
    bool m_sizeProtection = true;
    bool m_movingEnabled = true;
};
