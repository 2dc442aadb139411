#pragma once

// Maps between a continuous value (a zoom factor, a level, a gain) and the
// integer positions of a slider or scale. Positions run from 0 to
// positionCount() - 1; "reversed" puts the largest value at position 0.
// A map needs at least 2 positions: one with fewer (also a logarithmic map
// without 0 < lower < upper) gives its lower value for every position and
// position 0 for every value.

#include <cstdint>

class IMathMap
{
public:
    // atEnd, when given, receives whether the position is the first or the last.
    virtual double positionToValue(int32_t position, bool reversed, bool* atEnd = nullptr) const = 0;
    virtual int32_t valueToPosition(double value, bool reversed) const = 0;
    virtual int32_t positionCount() const = 0;
    virtual double lowerValue() const = 0;
    virtual double upperValue() const = 0;

protected:
    ~IMathMap() = default;
};

// A fixed number of positions per doubling of the value.
class TLogMap final : public IMathMap
{
public:
    // 1 to 1 with 1 step per octave: no positions.
    TLogMap();

    // Positions: ceil(log2(upper / lower) * stepsPerOctave).
    void setRange(double lower, double upper, int32_t stepsPerOctave);

    double positionToValue(int32_t position, bool reversed, bool* atEnd = nullptr) const override;
    // Not the exact inverse of positionToValue: the scale is n, not n - 1,
    // and reversed positions are n - r + 1. Slider code relies on both.
    int32_t valueToPosition(double value, bool reversed) const override;
    int32_t positionCount() const override { return m_count; }
    double lowerValue() const override { return m_lower; }
    double upperValue() const override { return m_upper; }
    int32_t stepsPerOctave() const { return m_stepsPerOctave; }

private:
    int32_t m_stepsPerOctave = 1;
    double m_lower = 1.0;
    double m_upper = 1.0;
    int32_t m_count = 0;
};

class TLinearMap final : public IMathMap
{
public:
    // 0 to 99 with 100 positions.
    TLinearMap() = default;

    void setRange(double lower, double upper, int32_t positionCount);

    double positionToValue(int32_t position, bool reversed, bool* atEnd = nullptr) const override;
    // Scales value / upper over the positions: the lower end is not
    // subtracted, and reversed positions are n - r + 1.
    int32_t valueToPosition(double value, bool reversed) const override;
    int32_t positionCount() const override { return m_count; }
    double lowerValue() const override { return m_lower; }
    double upperValue() const override { return m_upper; }

private:
    double m_lower = 0.0;
    double m_upper = 99.0;
    int32_t m_count = 100;
};
