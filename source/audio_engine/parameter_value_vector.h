#pragma once

// TParameterValueVector: the changes of one parameter within a block, as
// hosted plug-ins receive them. The engine keeps a pool of them so that the
// queue threads never make one while they stream; a default vector holds
// its first points inline, so the pool's stock costs no heap blocks beyond
// the vectors themselves.

#include "audio_types/value_pool.h"
#include "source/shared/inline_array.h"

#include <cstdint>

struct TParameterValuePoint
{
    int32_t sampleOffset = 0;
    double value = 0.0;
};

class TParameterValueVector
{
public:
    static constexpr int kInlinePoints = 4;

    // real-time: no locks; no allocation for the inline points
    void addPoint(int32_t sampleOffset, double value) { m_points.append({sampleOffset, value}); }
    void clear() noexcept
    {
        m_points.clear();
        parameterId = 0;
    }
    int32_t pointCount() const noexcept { return m_points.size(); }
    const TParameterValuePoint& point(int32_t index) const noexcept { return m_points[index]; }

    uint32_t parameterId = 0;

private:
    TInlineArray<TParameterValuePoint, kInlinePoints> m_points;
};

using TParameterVectorPool = LockFree::TValuePool<TParameterValueVector>;
