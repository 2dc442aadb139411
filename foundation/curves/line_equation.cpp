#include "foundation/curves/line_equation.h"

#include <cmath>

TLineEquation TLineEquation::throughPoints(const QPoint& a, const QPoint& b)
{
    if (a.x() == b.x())
        return {double(a.x()), 0.0, kVertical};
    const double slope = double(int64_t(b.y()) - a.y()) / double(int64_t(b.x()) - a.x());
    return fromSlope(slope, a.y() - a.x() * slope);
}

TLineEquation TLineEquation::throughPoints(double x1, double y1, double x2, double y2)
{
    if (x1 != x2) {
        const double slope = (y2 - y1) / (x2 - x1);
        return fromSlope(slope, y1 - x1 * slope);
    }
    if (y1 != y2)
        return {x1, 0.0, kVertical};
    return {0.0, 0.0, kNone};
}

TLineEquation TLineEquation::fromSlope(double slope, double intercept)
{
    return {slope, intercept, slope != 0.0 ? kOblique : kHorizontal};
}

double TLineEquation::distanceTo(double x, double y) const
{
    if (kind == kVertical)
        return std::fabs(x - slope);
    const double d = slope * x + intercept - y;
    return std::sqrt(d * d / (slope * slope + 1.0));
}

bool TLineEquation::intersect(const TLineEquation& other, double& x, double& y) const
{
    if (kind == kVertical && other.kind == kVertical)
        return false;
    if (kind == kVertical || other.kind == kVertical) {
        const TLineEquation& vertical = kind == kVertical ? *this : other;
        const TLineEquation& line = kind == kVertical ? other : *this;
        x = vertical.slope;
        y = x * line.slope + line.intercept;
        return true;
    }
    if (slope == other.slope)
        return false;
    x = (other.intercept - intercept) / (slope - other.slope);
    y = x * slope + intercept;
    return true;
}

TLineEquation TLineEquation::perpendicularThrough(double x, double y) const
{
    if (kind == kVertical)
        return fromSlope(0.0, y);
    if (slope == 0.0)
        return throughPoints(x, 0.0, x, 1.0);
    return fromSlope(-1.0 / slope, y + x / slope);
}

bool TLineEquation::project(double& x, double& y) const
{
    return perpendicularThrough(x, y).intersect(*this, x, y);
}

QPoint TLineEquation::projectPoint(const QPoint& point) const
{
    double x = point.x();
    double y = point.y();
    if (!project(x, y))
        return point;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}
