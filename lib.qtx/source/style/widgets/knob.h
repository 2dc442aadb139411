#pragma once

// A circular knob drawn by the program: a shaded disc with 7 major and 19
// minor ticks over 270 degrees and a needle. Dragging up or to the right
// turns it; with CanEditTurn a press on the ring points the needle. Value
// semantics stay with the owner. Main thread only.

#include <QtGui/QColor>
#include <QtWidgets/QAbstractSlider>

class TKnob : public QAbstractSlider
{
    Q_OBJECT
    Q_PROPERTY(bool CanEditTurn READ canEditTurn WRITE setCanEditTurn)

public:
    explicit TKnob(QWidget* parent = nullptr);
    ~TKnob() override;

    bool canEditTurn() const { return m_canEditTurn; }
    void setCanEditTurn(bool enabled) { m_canEditTurn = enabled; }

    // 0 none, 1 linear drag, 2 turning on the ring.
    int dragModeAt(const QPoint& point) const;
    int dragMode() const { return m_dragMode; }
    // Degrees from the lower-left start of the scale.
    int needleAngle() const;
    QColor tickColor() const { return m_tickColor; }
    QColor bodyColor() const { return m_bodyColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void signalResetRequested();

protected:
    // Subclasses with colours of their own; palette and style changes then
    // leave both colours alone.
    void setFixedColors(const QColor& tickColor, const QColor& bodyColor);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void turnTo(const QPoint& point);
    QPixmap staticPixmap() const;

    QColor m_tickColor;
    QColor m_bodyColor;
    QPoint m_pressPoint;
    int m_valueAtPress = 0;
    int m_dragMode = 0;
    bool m_canEditTurn = false;
    bool m_fixedColors = false;
};

// The master section's speaker-gain knob: the colours of the master section
// (level text for the ticks, slot icons for the body), kept through palette
// and style changes.
class TMasterSectionKnob : public TKnob
{
    Q_OBJECT

public:
    explicit TMasterSectionKnob(QWidget* parent = nullptr);
    ~TMasterSectionKnob() override;
};
