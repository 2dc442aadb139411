#pragma once

// A value control drawn as a ridged cylinder seen from the side, turned by
// dragging along it (one value unit per pixel), the mouse wheel or the keys;
// the editors' zoom wheels and the spectrum view's angle wheel. Drawn in the
// "Thumb Wheel" colours of the scheme, with an optional status dot in its
// centre. Main thread only.

#include "lib.qtx/source/widgets/mouse_input.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractSlider>

#include <functional>

class QtThumbWheel : public QAbstractSlider
{
    Q_OBJECT
    Q_PROPERTY(int cogCount READ cogCount WRITE setCogCount)
    Q_PROPERTY(double transmissionRatio READ transmissionRatio WRITE setTransmissionRatio)
    Q_PROPERTY(bool wrapsAround READ wrapsAround WRITE setWrapsAround)

public:
    explicit QtThumbWheel(QWidget* parent = nullptr);
    // An angle wheel: 0 ... 359, single step 1, page step 10.
    QtThumbWheel(int value, QWidget* parent);
    ~QtThumbWheel() override;

    int cogCount() const { return m_cogCount; }
    // Counts below 1 are ignored; repaints either way.
    void setCogCount(int count);
    double transmissionRatio() const { return m_transmissionRatio; }
    void setTransmissionRatio(double ratio) { m_transmissionRatio = ratio; }
    bool wrapsAround() const { return m_wrapsAround; }
    void setWrapsAround(bool wraps) { m_wrapsAround = wraps; }

    // The predicate colours the centre dot; an empty one hides it.
    void SetStatusPredicate(std::function<bool()> predicate);
    bool hasStatusPredicate() const { return bool(m_statusPredicate); }
    void ResetValue();

    bool isDragging() const { return m_dragging; }
    // The value a drag to the given offset from the press gives.
    int draggedValue(int valueAtPress, int offset) const;

    QSize sizeHint() const override;

signals:
    void signalPressed();
    void signalDoubleClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp();
    int coordinate(const QPoint& point) const;
    void rebuildBackground(const QSize& size);

    int m_cogCount = 17;
    double m_transmissionRatio = 1.0;
    bool m_wrapsAround = false;
    bool m_dragging = false;
    int m_pressCoordinate = -1;
    int m_valueAtPress = 0;
    QPixmap m_background;
    bool m_backgroundInvalid = false;
    TWheelAccumulator m_wheel{0};
    std::function<bool()> m_statusPredicate;
};
