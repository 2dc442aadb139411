#pragma once

#include "base/types.h"

#include <cstddef>
#include <vector>

// Value shapes of recorded draw commands and resources, laid out as the
// graphics library passes them. The recorder registers its value kinds with
// these layouts; recording writes a field whose kind has the same size.
namespace Halvorn::RTK::Recording {

struct Point
{
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size
{
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rectangle
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rectangle&) const = default;
};

// x' = m11 x + m12 y + dx, y' = m21 x + m22 y + dy
struct Matrix
{
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
    bool operator==(const Matrix&) const = default;
};

struct LineStyle
{
    int32 cap = 0;  // 0 butt, 1 round, 2 square
    int32 join = 0; // 0 miter, 1 round, 2 bevel
    double miterLimit = 0;
    double dashOffset = 0;
    int32 dashCount = 0; // valid entries of dashLengths; 0 = solid
    double dashLengths[12] = {};

    // Only the first dashCount lengths take part.
    bool operator==(const LineStyle& other) const;
};

using FloatList = std::vector<float>;

static_assert(sizeof(Point) == 16);
static_assert(sizeof(Size) == 16);
static_assert(sizeof(Rectangle) == 32);
static_assert(sizeof(Matrix) == 48);
static_assert(sizeof(LineStyle) == 128);
static_assert(offsetof(LineStyle, dashCount) == 24 && offsetof(LineStyle, dashLengths) == 32);

inline bool LineStyle::operator==(const LineStyle& other) const
{
    if (cap != other.cap || join != other.join || miterLimit != other.miterLimit
        || dashOffset != other.dashOffset || dashCount != other.dashCount)
        return false;
    const int32 count = dashCount < 0 ? 0 : (dashCount > 12 ? 12 : dashCount);
    for (int32 i = 0; i < count; ++i) {
        if (dashLengths[i] != other.dashLengths[i])
            return false;
    }
    return true;
}

} // namespace Halvorn::RTK::Recording
