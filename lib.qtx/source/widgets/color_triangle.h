#pragma once

// QtColorTriangle: a colour picker of a hue ring around a triangle whose
// corners are the pure hue, black and white. The ring turns the hue, the
// triangle picks saturation and value, the arrow keys step them; any mouse
// button but the left one opens the system colour dialog on release. All
// triangles share one copied colour. Main thread only.

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QtColorTriangle : public QWidget
{
    Q_OBJECT

public:
    explicit QtColorTriangle(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    static bool hasCopiedColor();
    QSize sizeHint() const override { return QSize(100, 100); }

    // Geometry for tests and callers that place things on the triangle.
    QPointF hueCorner() const { return m_hueCorner; }
    QPointF blackCorner() const { return m_blackCorner; }
    QPointF whiteCorner() const { return m_whiteCorner; }
    QPointF selectorPosition() const { return m_selector; }
    int outerRadius() const { return m_radius; }
    int currentHue() const { return m_hue; }

signals:
    void colorChanged(const QColor& color);

public slots:
    void setColor(const QColor& color);
    void setRed(int red);
    void setGreen(int green);
    void setBlue(int blue);
    void invokeClassicMethod();
    void copy();
    void paste();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum ESelectionMode { Idle = 0, ChoosingHue = 1, ChoosingTriangle = 2 };

    QPointF centre() const;
    void updateAngles();
    void updateCorners();
    QPointF pointFromColor(const QColor& color) const;
    QColor colorFromPoint(const QPointF& point) const;
    QPointF movePointToTriangle(const QPointF& point) const;
    void chooseHue(const QPointF& point, bool emitAlways);
    void buildBackground();

    QImage m_background;
    bool m_regenerate = true;
    double m_a = 0;
    double m_b = 0;
    double m_c = 0;
    QPointF m_hueCorner;
    QPointF m_blackCorner;
    QPointF m_whiteCorner;
    QPointF m_hueSelector;
    QColor m_color;
    int m_hue = 0;
    int m_penWidth = 0;
    int m_selectorSize = 0;
    int m_radius = 0;
    QPointF m_selector;
    int m_mode = Idle;
};
