#pragma once

// Straight lines y = slope * x + intercept for envelope and curve editing.

#include <QtCore/QPoint>

#include <cstdint>

struct TLineEquation
{
    static constexpr int32_t kNone = 0;       // built from two equal points
    static constexpr int32_t kOblique = 1;
    static constexpr int32_t kVertical = 2;   // slope holds the x coordinate
    static constexpr int32_t kHorizontal = 3;

    double slope = 0.0;
    double intercept = 0.0; // 0 for a vertical line
    int32_t kind = kNone;

    // Integer points with equal x give a vertical line, also when the
    // points are equal; equal double points give kNone.
    static TLineEquation throughPoints(const QPoint& a, const QPoint& b);
    static TLineEquation throughPoints(double x1, double y1, double x2, double y2);
    static TLineEquation fromSlope(double slope, double intercept);

    double distanceTo(double x, double y) const;
    // False for parallel lines (two vertical ones included).
    bool intersect(const TLineEquation& other, double& x, double& y) const;
    TLineEquation perpendicularThrough(double x, double y) const;
    // Moves (x, y) to the foot of its perpendicular on the line.
    bool project(double& x, double& y) const;
    // Each coordinate rounded half away from zero; the point itself when it cannot be projected.
    QPoint projectPoint(const QPoint& point) const;
};
