#pragma once

// Chooses a sub-range of a value range: two handles move its ends, the bar
// between them moves the whole range. A Control-release restores the default
// range, Control-Shift the full one. Main thread only.

#include <QtWidgets/QWidget>

#include <optional>

class QAbstractSlider;

class TRangeSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int stepSize READ stepSize WRITE setStepSize)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int minRange READ minRange WRITE setMinRange)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)

public:
    // The parts a point can hit.
    enum EPart : int {
        NoPart = 0,
        Bar = 1,
        LowerHandle = 2,
        UpperHandle = 3,
    };

    explicit TRangeSlider(QWidget* parent = nullptr);
    ~TRangeSlider() override;

    int minimum() const { return m_minimum; }
    void setMinimum(int minimum);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    int stepSize() const;
    void setStepSize(int step);
    int minValue() const;
    // Kept at least minRange below the upper value, then within the range.
    void setMinValue(int value);
    int maxValue() const;
    void setMaxValue(int value);
    int minRange() const { return m_minRange; }
    void setMinRange(int range) { m_minRange = range; }
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    // The range a Control-release restores.
    void SetDefaultRange(int lower, int upper);

    // Geometry along the slider, in widget coordinates.
    int positionOfValue(int value) const;
    int valueAt(int coordinate) const;
    QRect lowerHandleRect() const;
    QRect upperHandleRect() const;
    QRect barRect() const;
    EPart hitTest(const QPoint& point) const;
    EPart dragPart() const { return m_dragPart; }

signals:
    void signalMinValueChanged(int value);
    void signalMaxValueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int length() const;
    int along(const QPoint& point) const;
    int partStart(EPart part) const;
    QRect alongRect(int first, int last) const;
    void updateHoverCursor(const QPoint& point);

    QAbstractSlider* m_lower = nullptr;
    QAbstractSlider* m_upper = nullptr;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_minRange = 22;
    EPart m_dragPart = NoPart;
    int m_rangeAtPress = 0;
    int m_grabOffset = 0;
    std::optional<int> m_defaultLower;
    std::optional<int> m_defaultUpper;
    Qt::Orientation m_orientation = Qt::Horizontal;
};
