#pragma once

// Evenly spaced samples of a curve given by a few (x, y) points: piecewise
// linear, or through the natural cubic spline of the points. The output
// list is resized to the number of samples; it may be the point list itself.

#include <QtCore/QList>

#include <utility>
#include <vector>

using TCurvePoints = QList<std::pair<double, double>>;
using TCurvePointsF = QList<std::pair<float, float>>;

// Takes the points to lie one unit apart in x, as the peak meter's do: the
// value between two points is y_i + (y_i+1 - y_i) * (x - x_i).
void ResampleLinear(const TCurvePoints& points, int count, TCurvePoints& output);
// Through the natural cubic spline. When no spline can be built (fewer than
// 2 points, or x not strictly increasing) every y is 0.
void ResampleSpline(const TCurvePoints& points, int count, TCurvePoints& output);
void ResampleSplineFloat(const TCurvePointsF& points, int count, TCurvePointsF& output);

// The natural cubic spline (second derivative 0 at both ends) through
// points with strictly increasing x.
template <typename T>
class TCubicSplineCurve
{
public:
    using TPoints = QList<std::pair<T, T>>;

    // False (and invalid) with fewer than 2 points or x not strictly increasing.
    bool build(const TPoints& points);
    bool isValid() const { return !m_a.empty(); }
    // 0 when invalid; beyond the ends the outer segments' cubics continue.
    T valueAt(T x) const;

private:
    // Per segment i between point i and i + 1: y = ((a t + b) t + c) t + y_i, t = x - x_i.
    std::vector<T> m_a, m_b, m_c;
    std::vector<T> m_h;
    // Forward-elimination factors and right-hand sides of the tridiagonal system.
    std::vector<T> m_factor, m_rhs;
    TPoints m_points;
};

extern template class TCubicSplineCurve<double>;
extern template class TCubicSplineCurve<float>;
