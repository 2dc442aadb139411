#include "foundation/curves/curve_resampling.h"

#include <algorithm>

namespace {

// The segment (0 to n - 2) whose start is the last x at or below x; the
// outer segments take everything beyond the ends. Needs n >= 2.
template <typename TPoints, typename T>
qsizetype FindSegment(const TPoints& points, T x)
{
    const qsizetype last = points.size() - 2;
    if (x <= points[0].first)
        return 0;
    if (x >= points[last].first)
        return last;
    qsizetype lo = 0;
    qsizetype hi = last;
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (x >= points[mid].first)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// x evenly from the first point's x to the last one's.
template <typename T>
T EvenX(T first, T last, int count, int k)
{
    return first + (last - first) / T(count - 1) * T(k);
}

template <typename T>
void ResampleSplineT(const QList<std::pair<T, T>>& input, int count, QList<std::pair<T, T>>& output)
{
    const QList<std::pair<T, T>> points = input; // kept while output, which may be input, changes
    output.resize(std::max(count, 0));
    if (count <= 0)
        return;
    TCubicSplineCurve<T> spline;
    const bool valid = spline.build(points);
    if (count == 1) {
        output[0] = valid ? points.first() : std::pair<T, T>(0, 0);
        return;
    }
    if (points.size() < 2) {
        output.fill({T(0), T(0)});
        return;
    }
    const T first = points.first().first;
    const T last = points.last().first;
    for (int k = 0; k < count; ++k) {
        const T x = EvenX(first, last, count, k);
        output[k] = {x, valid ? spline.valueAt(x) : T(0)};
    }
}

} // namespace

template <typename T>
bool TCubicSplineCurve<T>::build(const TPoints& points)
{
    m_points = points;
    m_a.clear();
    m_b.clear();
    m_c.clear();
    const qsizetype n = points.size();
    if (n < 2)
        return false;
    m_h.assign(size_t(n - 1), T(0));
    for (qsizetype i = 0; i + 1 < n; ++i) {
        m_h[i] = points[i + 1].first - points[i].first;
        if (!(m_h[i] > T(0))) // also refuses NaN
            return false;
    }

    // Second derivatives M, 0 at both ends; the rows 1 to n - 2 solved by
    // forward elimination and back substitution (Thomas algorithm).
    std::vector<T> m(size_t(n), T(0));
    m_factor.assign(size_t(n), T(0));
    m_rhs.assign(size_t(n), T(0));
    const auto y = [&points](qsizetype i) { return points[i].second; };
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const T lower = m_h[i - 1];
        const T diagonal = T(2) * (m_h[i - 1] + m_h[i]);
        const T upper = m_h[i];
        const T rhs = T(6) * ((y(i + 1) - y(i)) / m_h[i] - (y(i) - y(i - 1)) / m_h[i - 1]);
        const T pivot = diagonal - lower * m_factor[i - 1];
        m_factor[i] = upper / pivot;
        m_rhs[i] = (rhs - lower * m_rhs[i - 1]) / pivot;
    }
    for (qsizetype i = n - 2; i >= 1; --i)
        m[i] = m_rhs[i] - m_factor[i] * m[i + 1];

    m_a.resize(size_t(n - 1));
    m_b.resize(size_t(n - 1));
    m_c.resize(size_t(n - 1));
    for (qsizetype i = 0; i + 1 < n; ++i) {
        m_a[i] = (m[i + 1] - m[i]) / (T(6) * m_h[i]);
        m_b[i] = m[i] / T(2);
        m_c[i] = (y(i + 1) - y(i)) / m_h[i] - (T(2) * m[i] + m[i + 1]) * m_h[i] / T(6);
    }
    return true;
}

template <typename T>
T TCubicSplineCurve<T>::valueAt(T x) const
{
    if (!isValid())
        return T(0);
    const qsizetype i = FindSegment(m_points, x);
    const T t = x - m_points[i].first;
    return ((m_a[i] * t + m_b[i]) * t + m_c[i]) * t + m_points[i].second;
}

template class TCubicSplineCurve<double>;
template class TCubicSplineCurve<float>;

void ResampleLinear(const TCurvePoints& input, int count, TCurvePoints& output)
{
    const TCurvePoints points = input; // kept while output, which may be input, changes
    output.resize(std::max(count, 0));
    if (count <= 0)
        return;
    if (points.isEmpty()) {
        output.fill({0.0, 0.0});
        return;
    }
    if (count == 1 || points.size() == 1) {
        output.fill(points.first());
        return;
    }
    const double first = points.first().first;
    const double last = points.last().first;
    for (int k = 0; k < count; ++k) {
        const double x = EvenX(first, last, count, k);
        const qsizetype i = FindSegment(points, x);
        output[k] = {x, points[i].second + (points[i + 1].second - points[i].second) * (x - points[i].first)};
    }
}

void ResampleSpline(const TCurvePoints& points, int count, TCurvePoints& output)
{
    ResampleSplineT(points, count, output);
}

void ResampleSplineFloat(const TCurvePointsF& points, int count, TCurvePointsF& output)
{
    ResampleSplineT(points, count, output);
}
