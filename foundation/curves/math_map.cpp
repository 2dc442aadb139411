#include "foundation/curves/math_map.h"

#include <algorithm>
#include <cmath>

namespace {

// The position that the value rule chose, or 0 when it chose none (the
// value was NaN). r is a double so that no out-of-range cast can happen.
int32_t ClampToPosition(double r, int32_t count)
{
    if (!(r > 0.0))
        return 0;
    return int32_t(std::min(r, double(count - 1)));
}

// Steps 1 to 3 of both maps: the clamped, possibly reversed, position.
int32_t EffectivePosition(int32_t position, bool reversed, int32_t count, bool* atEnd)
{
    int32_t d = position < 0 ? 0 : std::min(position, count - 1);
    if (reversed)
        d = count - d - 1;
    if (atEnd)
        *atEnd = d == 0 || d == count - 1;
    return d;
}

} // namespace

TLogMap::TLogMap()
{
    setRange(1.0, 1.0, 1);
}

void TLogMap::setRange(double lower, double upper, int32_t stepsPerOctave)
{
    m_lower = lower;
    m_upper = upper;
    m_stepsPerOctave = stepsPerOctave;
    // Without 0 < lower < upper there is no logarithmic scale: a map without positions.
    const double count = lower > 0.0 && upper > lower
        ? std::ceil(std::log(upper / lower) / std::log(2.0) * stepsPerOctave)
        : 0.0;
    m_count = count >= 0.0 && count <= 2147483647.0 ? int32_t(count) : 0;
}

double TLogMap::positionToValue(int32_t position, bool reversed, bool* atEnd) const
{
    if (m_count < 2) {
        if (atEnd)
            *atEnd = true;
        return m_lower;
    }
    const int32_t d = EffectivePosition(position, reversed, m_count, atEnd);
    const double value = m_lower * std::pow(m_upper / m_lower, double(d) / double(m_count - 1));
    return std::clamp(value, m_lower, m_upper);
}

int32_t TLogMap::valueToPosition(double value, bool reversed) const
{
    if (m_count < 2)
        return 0;
    const double c = std::clamp(value, m_lower, m_upper);
    double r = std::round(std::log(c / m_lower) * m_count / std::log(m_upper / m_lower));
    if (reversed)
        r = m_count - r + 1;
    return ClampToPosition(r, m_count);
}

void TLinearMap::setRange(double lower, double upper, int32_t positionCount)
{
    m_lower = lower;
    m_upper = upper;
    m_count = positionCount;
}

double TLinearMap::positionToValue(int32_t position, bool reversed, bool* atEnd) const
{
    if (m_count < 2) {
        if (atEnd)
            *atEnd = true;
        return m_lower;
    }
    const int32_t d = EffectivePosition(position, reversed, m_count, atEnd);
    return double(d) / double(m_count - 1) * (m_upper - m_lower) + m_lower;
}

int32_t TLinearMap::valueToPosition(double value, bool reversed) const
{
    if (m_count < 2)
        return 0;
    double r = std::round(value / m_upper * (m_count - 1));
    if (reversed)
        r = m_count - r + 1;
    return ClampToPosition(r, m_count);
}
