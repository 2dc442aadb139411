#pragma once

// The parameter changes of one processing block: per plug-in parameter id,
// time-stamped normalised values that the plug-in interpolates linearly.

#include <QtCore/QList>

#include <cstdint>
#include <map>

struct TParameterPoint
{
    int32_t offset = 0; // sample offset within the block
    double value = 0.0; // normalised, 0..1
};

class TParameterValueVector
{
public:
    void addPoint(int32_t offset, double value) { m_points.append({offset, value}); }
    const QList<TParameterPoint>& points() const { return m_points; }

private:
    QList<TParameterPoint> m_points;
};

class TParameterBatch
{
public:
    // Made when missing; stays valid while the batch lives.
    TParameterValueVector& valueVector(uint32_t parameterId) { return m_vectors[parameterId]; }
    const std::map<uint32_t, TParameterValueVector>& vectors() const { return m_vectors; }

private:
    std::map<uint32_t, TParameterValueVector> m_vectors;
};
