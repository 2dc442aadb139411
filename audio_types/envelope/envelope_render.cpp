// Turning an envelope's points into its rendered form: straight runs, curve
// segments from the tables, B-spline smoothing and level steps; and the
// look-ups of the stored points.

#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_curves.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "audio_types/envelope/envelope_warning.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kSplineSteps = 20;         // samples per smoothed span
constexpr double kMaxPhantomPosition = 4611686018427387904.0; // 2^62: safe to convert to int64

using TSplineWeights = std::array<std::array<float, 4>, kSplineSteps>;

const TSplineWeights& SplineWeights()
{
    // Uniform cubic B-spline weights, computed once before first use.
    static const TSplineWeights weights = [] {
        TSplineWeights w{};
        float t = 0.05f;
        for (int k = 0; k < kSplineSteps; ++k, t += 0.05f) {
            w[k][0] = (((3.0f - t) * t - 3.0f) * t + 1.0f) / 6.0f;
            w[k][1] = ((3.0f * t - 6.0f) * t * t + 4.0f) / 6.0f;
            w[k][2] = (((3.0f - 3.0f * t) * t + 3.0f) * t + 1.0f) / 6.0f;
            w[k][3] = t * t * t / 6.0f;
        }
        return w;
    }();
    return weights;
}

std::atomic<bool> germBeforeFirstWarned{false};

struct TRenderer
{
    const TEnvelopePoints& p;
    int n;
    int32_t steps;
    QList<TRenderedPoint>& out;
    bool shaped = false;
    int64_t last = -1;

    void emitPoint(const TEnvelopePoint& point)
    {
        last = int64_t(point.position);
        out.append({last, point.level});
    }

    // Rule A: a uniform cubic B-spline through the run c..d.
    void smoothedRun(int c, int d, bool final)
    {
        shaped = true;
        const auto end = int64_t(p[d].position);
        const TEnvelopePoint before{p[c].position - (p[c + 1].position - p[c].position),
                                    p[c].level - (p[c + 1].level - p[c].level), 0};
        const TEnvelopePoint after{std::min(p[d].position + (p[d].position - p[d - 1].position), kMaxPhantomPosition),
                                   p[d].level + (p[d].level - p[d - 1].level), 0};
        const TSplineWeights& weights = SplineWeights();
        int s = c;
        if (int64_t(p[c].position) > last || (p[c].flags & kPointRegular)) {
            emitPoint(p[c]);
            s = c + 1;
        }
        for (int w = s; w <= d; ++w) {
            const TEnvelopePoint* k[4];
            for (int j = 0; j < 4; ++j)
                k[j] = &p[std::clamp(w - 2 + j, s, d)];
            if (w == s)
                k[0] = k[1] = &before;
            else if (w == s + 1)
                k[0] = &before;
            if (w == d)
                k[3] = &after;
            for (int step = 0; step < kSplineSteps; ++step) {
                double position = 0.0;
                float level = 0.0f;
                for (int j = 0; j < 4; ++j) {
                    position += double(weights[step][j]) * k[j]->position;
                    level += weights[step][j] * k[j]->level;
                }
                const auto pos = int64_t(position);
                const bool knot = step == kSplineSteps - 1;
                if (pos > end)
                    continue;
                if (knot && w == d && !final)
                    continue; // the junction's own value is left to the next run
                if (!knot && pos <= last)
                    continue;
                const int64_t previous = last;
                last = pos;
                if (pos > previous || (knot && (p[w].flags & kPointRegular)))
                    out.append({pos, level});
            }
        }
        if (final) {
            const TEnvelopePoint& f = p[n - 1];
            if (int64_t(f.position) > last)
                emitPoint(f);
            if (!out.isEmpty())
                out.last() = {int64_t(f.position), f.level};
        }
    }

    // Rule C: the segment from p[c] to p[c + 1] along the curve table,
    // measured from level 0.
    void curveSegment(int c, int64_t length, float delta)
    {
        shaped = true;
        const TEnvelopePoint& a = p[c];
        emitPoint(a);
        const TCurveTable& table = curveTable(a.flags & kCurveCodeMask);
        const double step = double(length) / 100.0;
        const bool forward = delta > 0.0f;
        const float height = std::fabs(delta);
        double x = a.position;
        for (int i = 1; i < kCurveTableSize - 1; ++i) {
            x += step;
            const auto pos = int64_t(x);
            const float e = forward ? table[i] : table[kCurveTableSize - 1 - i];
            if (pos != last) {
                out.append({pos, height * e});
                last = pos;
            }
        }
    }

    // Rule S: a staircase; a run's end keeps the current step.
    void steppedRun(int c, int d)
    {
        shaped = true;
        for (int w = c; w <= d; ++w) {
            const auto pos = int64_t(p[w].position);
            float v = p[w].level;
            if (w > 0 && !out.isEmpty()) {
                const float u = out.last().level;
                if (v != u) {
                    if (w == d)
                        v = u;
                    else
                        out.append({pos - 1, u});
                }
            }
            emitPoint({p[w].position, v, 0});
        }
    }
};

} // namespace

void TEnvelope::render(TEnvelopeRenderCache& cache) const
{
    QList<TRenderedPoint> rendered;
    {
        TEnvelopeRenderState& state = cache.stateOf(uid);
        // Reuses the storage unless a reader holds a copy of it.
        rendered = std::move(state.rendered);
        rendered.clear();
    }
    TRenderer r{points, points.size(), steps, rendered};
    const bool neutral = isNeutralVolume();
    const int n = points.size();
    int c = 0;
    while (c < n) {
        int d = n - 1;
        bool final = true;
        for (int i = c + 1; i < n; ++i) {
            if (points[i].flags & kPointSectionEnd) {
                d = i;
                final = !(points[i].flags & kPointSectionStart);
                break;
            }
        }
        const int m = d - c + 1;
        const TEnvelopePoint& a = points[c];
        const bool hasB = c + 1 < n;
        const int64_t length = hasB ? int64_t(points[c + 1].position - a.position) : 0;
        const float delta = hasB ? points[c + 1].level - a.level : 0.0f;
        if ((a.flags & kPointSmooth) && m >= 3 && steps <= 0) {
            r.smoothedRun(c, d, final);
            c = final ? d + 1 : d;
        } else if ((a.flags & kCurveCodeMask) != 0 && hasB && length != 0 && !(delta == 0.0f)) {
            r.curveSegment(c, length, delta);
            if (final) {
                r.emitPoint(points[c + 1]);
                c += 2;
            } else {
                c += 1;
            }
        } else if (steps > 0) {
            r.steppedRun(c, d);
            c = d + 1;
        } else {
            // Rule P; a neutral volume envelope drops its outer ends, so it
            // renders as a flat line at unity.
            int e = final ? d : d - 1;
            if (neutral) {
                if (c == 0)
                    c = 1;
                else if (c == 2)
                    e -= 1;
            }
            for (int i = c; i <= e; ++i)
                r.emitPoint(points[i]);
            c = std::max(c, e + 1);
            if (neutral && c == 3)
                c = 4;
        }
    }
    TEnvelopeRenderState& state = cache.stateOf(uid);
    state.rendered = std::move(rendered);
    state.shaped = r.shaped;
}

float TEnvelope::findGermLevelAt(int64_t position) const
{
    const double x = double(position);
    const auto above = std::upper_bound(points.begin(), points.end(), x,
                                        [](double v, const TEnvelopePoint& p) { return v < p.position; });
    const int i = int(above - points.begin()) - 1;
    if (i < 0) {
        EnvelopeWarnOnce(germBeforeFirstWarned, "findGermLevelAt", 3279);
        return 0.0f;
    }
    if (i == points.size() - 1 || steps > 0)
        return points[i].level;
    const TEnvelopePoint& p0 = points[i];
    const TEnvelopePoint& p1 = points[i + 1];
    const double slope = (double(p1.level) - double(p0.level)) / (p1.position - p0.position);
    const double intercept = double(p0.level) - slope * p0.position;
    return float(x * slope + intercept);
}

float TEnvelope::quantizeLevel(float level) const
{
    if (steps <= 0)
        return level;
    const auto n = float(steps);
    float y = float(level * 0.5f) * n;
    y = y < 0.0f ? std::ceil(y - 0.5f) : std::floor(y + 0.5f);
    return y / n * 2.0f;
}

void TEnvelope::quantizeAll()
{
    if (steps <= 0)
        return;
    for (TEnvelopePoint& point : points)
        point.level = quantizeLevel(point.level);
}

int TEnvelope::pointIndexAt(int64_t position) const
{
    const double x = double(position);
    const auto it = std::lower_bound(points.begin(), points.end(), x,
                                     [](const TEnvelopePoint& p, double v) { return p.position < v; });
    return it != points.end() && it->position == x ? int(it - points.begin()) : -1;
}

const TEnvelopePoint* TEnvelope::pointAt(int64_t position) const
{
    const int i = pointIndexAt(position);
    return i < 0 ? nullptr : &points[i];
}

const TEnvelopePoint* TEnvelope::pointBefore(int64_t position) const
{
    const double x = double(position);
    const auto it = std::lower_bound(points.begin(), points.end(), x,
                                     [](const TEnvelopePoint& p, double v) { return p.position < v; });
    return it == points.begin() ? nullptr : &*(it - 1);
}

const TEnvelopePoint* TEnvelope::pointAfter(int64_t position) const
{
    const double x = double(position);
    const auto it = std::upper_bound(points.begin(), points.end(), x,
                                     [](double v, const TEnvelopePoint& p) { return v < p.position; });
    return it == points.end() ? nullptr : &*it;
}

int64_t TEnvelope::absolutePosition(int pointIndex, int64_t offset) const
{
    if (pointIndex < 0 || pointIndex >= points.size())
        return -1;
    return offset + int64_t(points[pointIndex].position);
}
