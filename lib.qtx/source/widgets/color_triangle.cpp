#include "lib.qtx/source/widgets/color_triangle.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QConicalGradient>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QColorDialog>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

QColor& CopiedColor()
{
    static QColor color;
    return color;
}

double Reduce(double angle)
{
    while (angle > kTwoPi)
        angle -= kTwoPi;
    while (angle < 0)
        angle += kTwoPi;
    return angle;
}

QPointF Lerp(const QPointF& from, const QPointF& to, double fraction)
{
    return from + (to - from) * fraction;
}

struct TColorF
{
    double r = 0;
    double g = 0;
    double b = 0;
};

TColorF Lerp(const TColorF& from, const TColorF& to, double fraction)
{
    return {from.r + (to.r - from.r) * fraction, from.g + (to.g - from.g) * fraction,
            from.b + (to.b - from.b) * fraction};
}

TColorF ToColorF(const QColor& color)
{
    return {double(color.red()), double(color.green()), double(color.blue())};
}

int Clamp255(double value)
{
    return std::clamp(int(value), 0, 255);
}

bool IsDark(const QColor& color)
{
    return 30 * color.red() + 59 * color.green() + 11 * color.blue() < 12801;
}

// A corner of the triangle with its colour.
struct TCorner
{
    QPointF point;
    TColorF color;
};

} // namespace

QtColorTriangle::QtColorTriangle(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setWhatsThis(QCoreApplication::translate("UI", "Click in the surrounding circle to select the Hue.\nClick in the "
                                                   "triangle to adjust the Saturation and Lightness."));
    m_color = QColor::fromHsv(76, 184, 206, 255);
    m_hue = 76;
    updateAngles();
}

bool QtColorTriangle::hasCopiedColor()
{
    return CopiedColor().isValid();
}

QPointF QtColorTriangle::centre() const
{
    const QRect contents = contentsRect();
    return QPointF(contents.left() + contents.width() / 2, contents.top() + contents.height() / 2);
}

void QtColorTriangle::updateAngles()
{
    m_a = Reduce((360 - m_hue) * kTwoPi / 360 + std::numbers::pi / 2);
    m_b = Reduce(m_a + kTwoPi / 3);
    m_c = Reduce(m_b + kTwoPi / 3);
}

void QtColorTriangle::updateCorners()
{
    const QPointF middle = centre();
    const double inner = m_radius - m_radius / 5.0;
    const auto at = [&](double angle, double radius) {
        return QPointF(middle.x() + std::cos(angle) * radius, middle.y() - std::sin(angle) * radius);
    };
    m_hueCorner = at(m_a, inner);
    m_blackCorner = at(m_b, inner);
    m_whiteCorner = at(m_c, inner);
    m_hueSelector = at(m_a, m_radius - m_radius / 10.0);
}

void QtColorTriangle::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    if (color.hsvHue() != -1)
        m_hue = color.hsvHue();
    updateAngles();
    updateCorners();
    m_selector = pointFromColor(m_color);
    update();
    emit colorChanged(m_color);
}

void QtColorTriangle::setRed(int red)
{
    QColor color = m_color;
    color.setRed(red);
    setColor(color);
}

void QtColorTriangle::setGreen(int green)
{
    QColor color = m_color;
    color.setGreen(green);
    setColor(color);
}

void QtColorTriangle::setBlue(int blue)
{
    QColor color = m_color;
    color.setBlue(blue);
    setColor(color);
}

void QtColorTriangle::invokeClassicMethod()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(), {});
    if (chosen.isValid())
        setColor(chosen);
}

void QtColorTriangle::copy()
{
    CopiedColor() = m_color;
}

void QtColorTriangle::paste()
{
    if (CopiedColor().isValid())
        setColor(CopiedColor());
}

QPointF QtColorTriangle::pointFromColor(const QColor& color) const
{
    if (color == QColor(Qt::black))
        return m_blackCorner;
    if (color == QColor(Qt::white))
        return m_whiteCorner;
    const double saturation = color.hsvSaturation();
    const double value = color.value();
    const QPointF p1 = Lerp(m_hueCorner, m_blackCorner, (255 - value) / 255);
    const QPointF p2 = Lerp(m_blackCorner, m_whiteCorner, value / 255);
    const QPointF q = Lerp(m_hueCorner, m_whiteCorner, (255 - saturation) / 255);
    const QPointF b = m_blackCorner;
    if (p1.x() == p2.x()) {
        if (q.x() == b.x())
            return QPointF(p1.x(), b.y());
        const double slope = (q.y() - b.y()) / (q.x() - b.x());
        return QPointF(p1.x(), b.y() + slope * (p1.x() - b.x()));
    }
    // p1 + t (p2 - p1) = b + u (q - b)
    const QPointF d1 = p2 - p1;
    const QPointF d2 = q - b;
    const double denominator = d1.x() * d2.y() - d1.y() * d2.x();
    if (denominator == 0)
        return p1;
    const double t = ((b.x() - p1.x()) * d2.y() - (b.y() - p1.y()) * d2.x()) / denominator;
    return p1 + d1 * t;
}

QColor QtColorTriangle::colorFromPoint(const QPointF& point) const
{
    TCorner corners[3] = {{m_hueCorner, ToColorF(QColor::fromHsv(m_hue, 255, 255))},
                          {m_blackCorner, {0, 0, 0}},
                          {m_whiteCorner, {255, 255, 255}}};
    std::sort(std::begin(corners), std::end(corners),
              [](const TCorner& x, const TCorner& y) { return x.point.y() < y.point.y(); });
    const TCorner& top = corners[0];
    const TCorner& mid = corners[1];
    const TCorner& bottom = corners[2];
    const auto crossing = [&](const TCorner& from, const TCorner& to, double& x, TColorF& color) {
        const double height = to.point.y() - from.point.y();
        if (height < 1) {
            x = from.point.x();
            color = from.color;
            return;
        }
        const double fraction = (point.y() - from.point.y()) / height;
        x = from.point.x() + (to.point.x() - from.point.x()) * fraction;
        color = Lerp(from.color, to.color, fraction);
    };
    double x1 = 0;
    double x2 = 0;
    TColorF c1;
    TColorF c2;
    crossing(top, bottom, x1, c1);
    if (point.y() < mid.point.y())
        crossing(top, mid, x2, c2);
    else
        crossing(mid, bottom, x2, c2);
    TColorF result;
    if (x1 == x2) {
        result = Lerp(c1, c2, 0.5);
    } else {
        result = Lerp(c1, c2, (point.x() - x1) / (x2 - x1));
    }
    return QColor(Clamp255(result.r), Clamp255(result.g), Clamp255(result.b), 255);
}

QPointF QtColorTriangle::movePointToTriangle(const QPointF& point) const
{
    const QPointF middle = centre();
    const double angle = Reduce(std::atan2(middle.y() - point.y(), point.x() - middle.x()));
    const struct
    {
        double from;
        double to;
        QPointF first;
        QPointF second;
    } edges[3] = {{m_a, m_b, m_hueCorner, m_blackCorner},
                  {m_b, m_c, m_blackCorner, m_whiteCorner},
                  {m_c, m_a, m_whiteCorner, m_hueCorner}};
    for (const auto& edge : edges) {
        const double span = Reduce(edge.to - edge.from);
        if (Reduce(angle - edge.from) > span)
            continue;
        const QPointF along = edge.second - edge.first;
        const QPointF toPoint = point - edge.first;
        // Beyond the edge: on the far side from the centre.
        const double side = along.x() * toPoint.y() - along.y() * toPoint.x();
        const QPointF toCentre = middle - edge.first;
        const double centreSide = along.x() * toCentre.y() - along.y() * toCentre.x();
        if (side * centreSide >= 0)
            return point;
        const double length = std::hypot(along.x(), along.y());
        const double projection = (toPoint.x() * along.x() + toPoint.y() * along.y()) / length;
        if (projection <= 0)
            return edge.first;
        if (projection >= length)
            return edge.second;
        return edge.first + along * (projection / length);
    }
    return point;
}

void QtColorTriangle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect contents = contentsRect();
    m_radius = std::min((contents.width() - 1) / 2, (contents.height() - 1) / 2);
    m_penWidth = m_radius / 50;
    m_selectorSize = int(m_radius / 12.5);
    updateCorners();
    m_selector = pointFromColor(m_color);
    m_regenerate = true;
    update();
}

void QtColorTriangle::buildBackground()
{
    const QRect contents = contentsRect();
    m_background = QImage(contents.size(), QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF middle(m_background.width() / 2, m_background.height() / 2);
    QConicalGradient gradient(middle, 90);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        gradient.setColorAt(t, QColor::fromHsv(int(360 - 360 * t) % 360, 255, 255));
    }
    const int innerRadius = m_radius - m_radius / 5;
    QPainterPath ring;
    for (int radius : {innerRadius, m_radius})
        ring.addEllipse(QRectF(middle.x() - radius, middle.y() - radius, 2 * radius + 1, 2 * radius + 1));
    ring.setFillRule(Qt::OddEvenFill);
    painter.setClipPath(ring);
    painter.fillRect(m_background.rect(), gradient);
    const QRectF innerBox(middle.x() - innerRadius, middle.y() - innerRadius, 2 * innerRadius + 1,
                          2 * innerRadius + 1);
    const QRectF outerBox(middle.x() - m_radius, middle.y() - m_radius, 2 * m_radius + 1, 2 * m_radius + 1);
    for (int m = 0; m <= 5760; m += 20) {
        const int value = int((0.5 + std::cos((m - 1800) / 5760.0 * kTwoPi) / 2) * 255);
        const int hue = m * 360 / 5760 % 360;
        QPen pen(QColor::fromHsv(hue, 128 + (255 - value) / 2, 255 - (255 - value) / 4), m_background.width() / 400,
                 Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.drawArc(innerBox, 1440 - m, 20);
        pen.setColor(QColor::fromHsv(hue, 128 + value / 2, 255 - value / 4));
        painter.setPen(pen);
        painter.drawArc(outerBox, 1440 - m, 20);
    }
    m_regenerate = false;
}

void QtColorTriangle::paintEvent(QPaintEvent* event)
{
    QPainter widgetPainter(this);
    const QRect contents = contentsRect();
    if (event->rect().intersects(contents))
        widgetPainter.setClipRegion(event->region().intersected(contents));
    if (m_regenerate || m_background.size() != contents.size())
        buildBackground();

    QImage image = m_background;
    const QPointF offset = contents.topLeft();
    TCorner corners[3] = {{m_hueCorner - offset, ToColorF(QColor::fromHsv(m_hue, 255, 255))},
                          {m_blackCorner - offset, {0, 0, 0}},
                          {m_whiteCorner - offset, {255, 255, 255}}};
    std::sort(std::begin(corners), std::end(corners),
              [](const TCorner& x, const TCorner& y) { return x.point.y() < y.point.y(); });
    const auto edgeAt = [](const TCorner& from, const TCorner& to, double y, double& x, TColorF& color) {
        const double height = to.point.y() - from.point.y();
        const double fraction = height < 1 ? 0 : (y - from.point.y()) / height;
        x = from.point.x() + (to.point.x() - from.point.x()) * fraction;
        color = Lerp(from.color, to.color, fraction);
    };
    for (int y = int(corners[0].point.y()); y < int(corners[2].point.y()); ++y) {
        if (y < 0 || y >= image.height())
            continue;
        double x1 = 0;
        double x2 = 0;
        TColorF c1;
        TColorF c2;
        edgeAt(corners[0], corners[2], y, x1, c1);
        if (y < corners[1].point.y())
            edgeAt(corners[0], corners[1], y, x2, c2);
        else
            edgeAt(corners[1], corners[2], y, x2, c2);
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(c1, c2);
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double width = x2 - x1;
        for (int x = std::max(0, int(x1)); x < std::min(image.width(), int(x2)); ++x) {
            const TColorF color = width > 0 ? Lerp(c1, c2, (x - x1) / width) : c1;
            line[x] = qRgba(Clamp255(color.r), Clamp255(color.g), Clamp255(color.b), 255);
        }
    }

    QPixmap pixmap = QPixmap::fromImage(image);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPolygonF outline;
        outline << m_hueCorner - offset << m_blackCorner - offset << m_whiteCorner - offset;
        painter.setPen(QPen(QColor(0, 0, 0, 128), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(outline);

        const QColor pureHue = QColor::fromHsv(m_hue, 255, 255);
        painter.setPen(QPen(IsDark(pureHue) ? Qt::white : Qt::black, m_penWidth));
        painter.drawEllipse(m_hueSelector - offset, m_selectorSize / 2.0, m_selectorSize / 2.0);
        painter.setPen(QPen(IsDark(m_color) ? Qt::white : Qt::black, m_penWidth));
        const double half = (m_selectorSize + 0.5) / 2;
        painter.drawEllipse(m_selector - offset, half, half);
    }
    if (isEnabled()) {
        const int w = width() / 10;
        const int h = height() / 10;
        QPainter painter(&pixmap);
        const QPointF o = -offset;
        for (const QPointF& corner : {QPointF(4, 4), QPointF(width() - 4 - w, 4), QPointF(4, height() - 4 - h),
                                      QPointF(width() - 4 - w, height() - 4 - h)})
            painter.fillRect(QRectF(corner + o, QSizeF(w, h)), m_color);
    }
    widgetPainter.setOpacity(isEnabled() ? 1.0 : 0.2);
    widgetPainter.drawPixmap(contents.topLeft(), pixmap);
}

void QtColorTriangle::chooseHue(const QPointF& point, bool emitAlways)
{
    const QPointF middle = centre();
    m_a = Reduce(std::atan2(middle.y() - point.y(), point.x() - middle.x()));
    m_b = Reduce(m_a + kTwoPi / 3);
    m_c = Reduce(m_b + kTwoPi / 3);
    const int newHue = (360 - int(Reduce(m_a - std::numbers::pi / 2) * 360 / kTwoPi)) % 360;
    const bool hueChanged = newHue != m_color.hsvHue();
    m_hue = newHue;
    if (hueChanged)
        m_color = QColor::fromHsv(newHue, m_color.hsvSaturation(), m_color.value(), 255);
    updateCorners();
    m_selector = pointFromColor(m_color);
    if (emitAlways)
        emit colorChanged(m_color);
    if (hueChanged)
        emit colorChanged(m_color);
}

void QtColorTriangle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const QPointF offset = point - centre();
    if (std::hypot(offset.x(), offset.y()) > m_radius - m_radius / 5) {
        m_mode = ChoosingHue;
        chooseHue(point, true);
    } else {
        m_mode = ChoosingTriangle;
        m_selector = movePointToTriangle(point);
        const QColor color = colorFromPoint(m_selector);
        if (color != m_color) {
            m_color = color;
            emit colorChanged(m_color);
        }
    }
    update();
}

void QtColorTriangle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    if (m_mode == ChoosingHue) {
        chooseHue(point, false);
    } else {
        m_selector = movePointToTriangle(point);
        const QColor color = colorFromPoint(m_selector);
        if (color != m_color) {
            m_color = QColor::fromHsv(m_hue, color.hsvSaturation(), color.value(), 255);
            emit colorChanged(m_color);
        }
    }
    update();
}

void QtColorTriangle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_mode = Idle;
    else
        invokeClassicMethod();
}

void QtColorTriangle::keyPressEvent(QKeyEvent* event)
{
    int hue = m_hue;
    int saturation = m_color.hsvSaturation();
    int value = m_color.value();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        hue = hue == 0 ? 359 : hue - 1;
        break;
    case Qt::Key_Right:
        hue = hue == 359 ? 0 : hue + 1;
        break;
    case Qt::Key_Up:
        (shift ? saturation : value) = std::max(0, (shift ? saturation : value) - 5);
        break;
    case Qt::Key_Down:
        (shift ? saturation : value) = std::min(255, (shift ? saturation : value) + 5);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_hue = hue;
    setColor(QColor::fromHsv(hue, std::max(0, saturation), value, 255));
}
