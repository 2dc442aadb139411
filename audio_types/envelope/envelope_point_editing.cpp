// Point-level editing: moving points and fade boundaries, inserting and
// deleting points, the selection and the levels of the sustain.

#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/default_fade_shapes.h"
#include "audio_types/envelope/envelope_curves.h"
#include "audio_types/envelope/envelope_edit_context.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "audio_types/envelope/envelope_warning.h"

#include <algorithm>
#include <cmath>

namespace {

std::atomic<bool> fadeInScaleWarned{false};
std::atomic<bool> fadeOutBelowWarned{false};
std::atomic<bool> fadeOutAboveWarned{false};

bool IsFadeInStart(const TEnvelopePoint& p)
{
    return (p.flags & 0x8003) == 0x8002;
}
bool IsFadeOutEnd(const TEnvelopePoint& p)
{
    return (p.flags & 0x20005) == 0x20004;
}
bool IsOuterEnd(const TEnvelopePoint& p)
{
    return IsFadeInStart(p) || IsFadeOutEnd(p);
}

// The unit-square fade of a short volume envelope (0, 0), (1, 1), (2, 1),
// (3, 0): the fade-in at point 0 or the fade-out at point 3, with a curve.
TEnvelope PlainFadeShape(bool fadeOut, uint32_t curveCode)
{
    TEnvelope temporary;
    temporary.typeKey.code = kVolume;
    temporary.resetVolume(3, 1, nullptr, true);
    TEnvelopeRenderCache unused;
    if (curveCode != 0) {
        if (fadeOut)
            temporary.setFadeOutCurve(unused, curveCode, false);
        else
            temporary.setFadeInCurve(unused, curveCode, false);
    }
    return TEnvelope::extractSection(temporary, fadeOut ? 3 : 0);
}

// A fade taken from the partner's opposite fade, turned upside down.
TEnvelope MirroredPartnerFade(const TEnvelope& partner, int from, int to, uint32_t firstFlags, uint32_t lastFlags,
                              uint32_t innerFlags)
{
    TEnvelope shape;
    const double start = partner.points[from].position;
    const double length = partner.points[to].position - start;
    for (int i = from; i <= to; ++i) {
        const TEnvelopePoint& p = partner.points[i];
        const uint32_t base = i == from ? firstFlags : (i == to ? lastFlags : innerFlags);
        shape.points.append({(p.position - start) / length, 1.0f - p.level, (p.flags & kPointSmooth) | base});
    }
    return shape;
}

} // namespace

bool TEnvelope::movePoint(TEnvelopeRenderCache& cache, int64_t a, int pointIndex, int64_t dx, float dv, bool multiply,
                          bool force, const IEnvelopeEditContext* context, const TEnvelope* partner,
                          int32_t partnerMode)
{
    if ((dx == 0 && dv == 0.0f) || pointIndex < 0 || pointIndex >= points.size())
        return false;
    int i = pointIndex;
    const uint32_t pointFlags = points[i].flags;
    const int k = partnerMode;
    if (IsJunction(points[i]) && (pointFlags & kPointSustain)) {
        const int j2 = junctionIndex(true);
        if (j2 <= i)
            return false;
        const double limit = points[j2].position - 1.0;
        if (limit <= 0.0)
            return false;
        const double old = points[i].position;
        double moved = old + double(dx);
        moved = moved < 0.0 ? 0.0 : std::min(moved, limit);
        points[i].position = moved;
        if (moved == 0.0) {
            if (i > 1)
                removePoints(1, i);
        } else {
            int end = j2;
            for (int q = i + 1; q < end;) {
                if (points[q].position <= moved) {
                    removePoints(q, q + 1);
                    --end;
                } else {
                    ++q;
                }
            }
            if (old == 0.0) {
                uint32_t c = 0;
                if (partner && (c = partnerCurve(partner->fadeOutCurve(), k)) != 0) {
                    applyShape(cache, 0, PlainFadeShape(false, c), false, false);
                } else if (partner && k != 0 && partner->junctionIndex(true) >= 0
                           && partner->points[partner->points.size() - 1].position
                                   - partner->points[partner->junctionIndex(true)].position
                               > 0.0001) {
                    applyShape(cache, 0,
                               MirroredPartnerFade(*partner, partner->junctionIndex(true), partner->points.size() - 1,
                                                   kFadeInStartFlags, kFadeInEndFlags, kFadeInInnerFlags),
                               false, false);
                } else if (k == 1) {
                    applyShape(cache, 0, PlainFadeShape(false, 0), false, false);
                } else if (context) {
                    const TDefaultFadeShapes& shapes = context->defaultFadeShapes();
                    applyShape(cache, 0, k == 4 ? shapes.alternativeFadeIn : shapes.fadeIn, false, false);
                }
            } else if (old > 0.000001) {
                for (int q = 1; q < i; ++q) {
                    double x = moved * points[q].position / old;
                    if (x > limit) {
                        EnvelopeWarnOnce(fadeInScaleWarned, "movePoint", 1825);
                        x = limit;
                    }
                    points[q].position = x;
                }
            }
        }
        i = junctionIndex(false);
    } else if (IsJunction(points[i])) {
        const int j1 = junctionIndex(false);
        if (j1 < 0 || j1 >= i)
            return false;
        const double limit = points[j1].position + 1.0;
        const double end = double(a);
        if (end <= limit)
            return false;
        const double old = points[i].position;
        double moved = old + double(dx);
        moved = moved < limit ? limit : std::min(moved, end);
        points[i].position = moved;
        const double oldLength = end - old;
        if (end - moved == 0.0) {
            if (i + 1 < points.size() - 1)
                removePoints(i + 1, points.size() - 1);
        } else {
            for (int q = i - 1; q > j1; --q) {
                if (points[q].position >= moved) {
                    removePoints(q, q + 1);
                    --i;
                }
            }
            const int lastIndex = points.size() - 1;
            if (oldLength == 0.0) {
                uint32_t c = 0;
                const int pj1 = partner ? partner->junctionIndex(false) : -1;
                if (partner && (c = partnerCurve(partner->fadeInCurve(), k)) != 0) {
                    applyShape(cache, lastIndex, PlainFadeShape(true, c), false, false);
                } else if (partner && k != 0 && k != 4 && pj1 > 0
                           && partner->points[pj1].position - partner->points[0].position > 0.0001) {
                    applyShape(cache, lastIndex,
                               MirroredPartnerFade(*partner, 0, pj1, kFadeOutStartFlags, kFadeOutEndFlags,
                                                   kFadeOutInnerFlags),
                               false, false);
                } else if (k == 1) {
                    applyShape(cache, lastIndex, PlainFadeShape(true, 0), false, false);
                } else if (context) {
                    const TDefaultFadeShapes& shapes = context->defaultFadeShapes();
                    applyShape(cache, lastIndex, k == 4 ? shapes.alternativeFadeOut : shapes.fadeOut, false, false);
                }
            } else if (oldLength > 0.000001 && i + 1 < lastIndex) {
                for (int q = i + 1; q < lastIndex; ++q) {
                    double x = end - (end - points[q].position) * (end - moved) / oldLength;
                    if (x < points[q - 1].position) {
                        EnvelopeWarnOnce(fadeOutBelowWarned, "movePoint", 1970);
                        x = points[q - 1].position;
                    }
                    if (x > end) {
                        EnvelopeWarnOnce(fadeOutAboveWarned, "movePoint", 1975);
                        x = end;
                    }
                    points[q].position = x;
                }
            }
        }
        i = junctionIndex(true);
    } else {
        const uint32_t bits = pointFlags & kSectionBits;
        const int n = points.size();
        double low;
        double high;
        if (bits == kPointSectionStart) {
            low = 0.0;
            high = i + 1 < n ? points[i + 1].position - 1.0 : double(a);
        } else {
            low = i > 0 ? points[i - 1].position + 1.0 : 0.0;
            high = bits == kPointSectionEnd || i + 1 >= n ? double(a) : points[i + 1].position - 1.0;
        }
        if (low > high)
            return false;
        if ((pointFlags & (kPointSoftPositionLock | kPointPositionLock)) == 0)
            points[i].position = std::clamp(points[i].position + double(dx), low, high);
    }

    if (i < 0)
        return false;
    TEnvelopePoint& p = points[i];
    if (force || (p.flags & (kPointSoftLevelLock | kPointLevelLock)) == 0) {
        const float old = p.level;
        const float moved = std::clamp(multiply ? old * dv : old + dv, 0.0f, 2.0f);
        const bool junction = IsJunction(p);
        const bool first = junction && (p.flags & kPointSustain);
        if (junction && moved != 0.0f && old > 0.0001f) {
            p.level = moved;
            levelAfterJunctionMove(i, old, moved);
        } else {
            p.level = moved;
            if (junction) {
                // The fade of a junction that reached 0 (or left it) loses its inner points.
                int from = 0;
                int to = 0;
                sectionBounds(first ? 0 : points.size() - 1, from, to);
                if (to - from > 1)
                    removePoints(from + 1, to);
            }
        }
    }
    quantizeAll();
    render(cache);
    return true;
}

// The fade that ends (first junction) or starts (second) at the junction
// follows its new level.
void TEnvelope::levelAfterJunctionMove(int index, float oldLevel, float newLevel)
{
    const uint32_t fade = (points[index].flags & kPointSustain) ? kPointFadeIn : kPointFadeOut;
    const float ratio = newLevel / oldLevel;
    for (TEnvelopePoint& q : points) {
        if ((q.flags & fade) && !IsJunction(q))
            q.level *= ratio;
    }
}

bool TEnvelope::setFadeInLength(IEnvelopeEditContext& context, int64_t fadeInEnd, int64_t lastPosition,
                                const TEnvelope* partner, int32_t partnerMode)
{
    const int j1 = junctionIndex(false);
    if (j1 < 0 || points[j1].position == double(fadeInEnd))
        return false;
    return movePoint(context.envelopeRenderCache(), lastPosition, j1, fadeInEnd - int64_t(points[j1].position), 0.0f,
                     false, false, &context, partner, partnerMode);
}

bool TEnvelope::setFadeOutLength(IEnvelopeEditContext& context, int64_t fadeOutLength, int64_t lastPosition,
                                 const TEnvelope* partner, int32_t partnerMode)
{
    const int j2 = junctionIndex(true);
    if (j2 < 0)
        return false;
    const int64_t start = int64_t(points[j2].position);
    if (lastPosition - start == fadeOutLength)
        return false;
    return movePoint(context.envelopeRenderCache(), lastPosition, j2, (lastPosition - start) - fadeOutLength, 0.0f,
                     false, false, &context, partner, partnerMode);
}

int TEnvelope::insertPointOnCurve(TEnvelopeRenderCache& cache, int64_t position, float level)
{
    const QList<TRenderedPoint>& rendered = cache.stateOf(uid).rendered;
    const auto found = std::lower_bound(rendered.begin(), rendered.end(), position,
                                        [](const TRenderedPoint& p, int64_t x) { return p.position < x; });
    if (found == rendered.begin() || found == rendered.end())
        return -1;
    const double x = double(position);
    const auto at = std::lower_bound(points.begin(), points.end(), x,
                                     [](const TEnvelopePoint& p, double v) { return p.position < v; });
    const int c = int(at - points.begin());
    if (c <= 0 || c >= points.size() || points[c].position == x)
        return -1;
    if (level < 0.0f) {
        const TRenderedPoint& r0 = *(found - 1);
        const TRenderedPoint& r1 = *found;
        double v = r1.level;
        if (r1.position != r0.position)
            v = r0.level + (double(r1.level) - r0.level) * double(position - r0.position) / double(r1.position - r0.position);
        level = float(v);
        if (steps > 0)
            level = quantizeLevel(level);
        level = std::clamp(level, 0.0f, 2.0f);
    }
    TEnvelopePoint& before = points[c - 1];
    // The segment is split, so its curve goes; its smoothing stays.
    before.flags &= ~kCurveCodeMask;
    points.insert(c, {x, level, kPointRegular | (points[c - 1].flags & 0x0003C000u)});
    render(cache);
    return c;
}

TEnvelopePoint* TEnvelope::insertPoint(int64_t position, float level, uint32_t extraFlags)
{
    const double x = double(position);
    if (level < 0.0f)
        level = findGermLevelAt(position);
    const auto at = std::lower_bound(points.begin(), points.end(), x,
                                     [](const TEnvelopePoint& p, double v) { return p.position < v; });
    const int c = int(at - points.begin());
    if (c <= 0 || c >= points.size() || points[c].position == x)
        return nullptr;
    return &points.insert(c, {x, level, extraFlags | kSustainInnerFlags});
}

void TEnvelope::deletePoint(TEnvelopeRenderCache& cache, int pointIndex)
{
    if (pointIndex < 0 || pointIndex >= points.size())
        return;
    removePoints(pointIndex, pointIndex + 1);
    render(cache);
}

bool TEnvelope::deleteSelectedPoints(TEnvelopeRenderCache& cache)
{
    bool removed = false;
    for (int i = points.size() - 1; i >= 0; --i) {
        if ((points[i].flags & kPointSelected) && (points[i].flags & kSectionBits) == 0) {
            removePoints(i, i + 1);
            removed = true;
        }
    }
    if (removed)
        render(cache);
    return removed;
}

bool TEnvelope::resetSelectedLevels(TEnvelopeRenderCache& cache)
{
    bool changed = false;
    for (TEnvelopePoint& p : points) {
        if ((p.flags & kPointSelected) && p.level != 1.0f) {
            p.level = 1.0f;
            changed = true;
        }
    }
    if (changed)
        render(cache);
    return changed;
}

bool TEnvelope::resetSustain(TEnvelopeRenderCache& cache)
{
    const int j1 = junctionIndex(false);
    const int j2 = junctionIndex(true);
    if (typeKey.code != kVolume || j1 < 0 || j2 <= j1)
        return false;
    const float inLevel = points[j1].level;
    const float outLevel = points[j2].level;
    const float b = inLevel == 0.0f ? 1.0f : 1.0f / inLevel;
    const float d = outLevel == 0.0f ? 1.0f : 1.0f / outLevel;
    if (b == 1.0f && d == 1.0f && j2 == j1 + 1)
        return false;
    for (int i = points.size() - 1; i >= 0; --i) {
        if ((points[i].flags & kPointSustain) && !IsJunction(points[i]))
            removePoints(i, i + 1);
    }
    for (TEnvelopePoint& p : points) {
        if (IsJunction(p))
            p.level = 1.0f;
        else if (p.flags & kPointFadeIn)
            p.level *= b;
        else if (p.flags & kPointFadeOut)
            p.level *= d;
    }
    render(cache);
    return true;
}

std::pair<bool, bool> TEnvelope::moveSelectedPoints(TEnvelopeRenderCache& cache, int64_t a, int64_t dx, float dv,
                                                    bool multiply)
{
    const bool asked = multiply ? dv != 1.0f : dv != 0.0f;
    if (dx == 0 && !asked)
        return {false, false};
    const int n = points.size();
    if (n == 0)
        return {false, false};
    if ((points[0].flags & kPointSelected) && dx < 0)
        dx = 0;
    if ((points[n - 1].flags & kPointSelected) && dx > 0)
        dx = 0;
    int first = 0;
    int last = n - 1;
    if (typeKey.code == kVolume) {
        if (n < 3)
            return {false, false};
        first = 1;
        last = n - 2;
    }
    if (dx != 0) {
        for (int i = first; i <= last && dx != 0; ++i) {
            if (!(points[i].flags & kPointSelected))
                continue;
            const auto e = int64_t(points[i].position);
            const int64_t f = e + dx;
            if (dx < 0) {
                if (i == first) {
                    if (f < 0)
                        dx = e == 0 ? -e : -e + 1;
                } else if (!(points[i - 1].flags & kPointSelected) && int64_t(points[i - 1].position) >= f) {
                    const int64_t difference = int64_t(points[i - 1].position) - e;
                    if (difference != 0)
                        dx = difference + 1;
                }
            } else {
                if (i == last) {
                    if (f > a)
                        dx = e == a ? a - e : a - e - 1;
                } else if (!(points[i + 1].flags & kPointSelected) && f >= int64_t(points[i + 1].position)) {
                    const int64_t difference = int64_t(points[i + 1].position) - e;
                    dx = difference == 0 ? 0 : difference - 1;
                }
            }
        }
    }
    if (dx != 0 || asked) {
        for (int i = first; i <= last; ++i) {
            TEnvelopePoint& p = points[i];
            if (!(p.flags & kPointSelected))
                continue;
            const uint32_t bits = p.flags & kSectionBits;
            if (bits == 0 || bits == kSectionBits)
                p.position += double(dx);
            p.level = std::clamp(multiply ? p.level * dv : p.level + dv, 0.0f, 2.0f);
        }
        quantizeAll();
        render(cache);
    }
    return {dx != 0, asked};
}

bool TEnvelope::changeSustainLevel(TEnvelopeRenderCache& cache, float dv, bool multiply)
{
    float rin = 0.0f;
    float rout = 0.0f;
    bool haveIn = false;
    bool haveOut = false;
    for (TEnvelopePoint& p : points) {
        if (!(p.flags & kPointSustain) && !IsJunction(p))
            continue;
        const float old = p.level;
        const float moved = std::clamp(multiply ? old * dv : old + dv, 0.0f, 2.0f);
        if (moved != 0.0f && old > 0.0001f) {
            if ((p.flags & 0x10006) == 0x10006) {
                rin = moved / old;
                haveIn = true;
            } else if (IsJunction(p)) {
                rout = moved / old;
                haveOut = true;
            }
        }
        p.level = moved;
    }
    if (typeKey.code == kVolume) {
        for (int i = points.size() - 1; i >= 0; --i) {
            TEnvelopePoint& p = points[i];
            if ((p.flags & kSectionBits) != 0)
                continue;
            if (p.flags & kPointFadeIn) {
                if (haveIn)
                    p.level *= rin;
                else
                    removePoints(i, i + 1);
            } else if (p.flags & kPointFadeOut) {
                if (haveOut)
                    p.level *= rout;
                else
                    removePoints(i, i + 1);
            }
        }
    }
    for (TEnvelopePoint& p : points)
        p.level = std::clamp(p.level, 0.0f, 2.0f);
    quantizeAll();
    render(cache);
    return true;
}

int TEnvelope::countSelected(bool excludeJunctions) const
{
    int count = 0;
    for (const TEnvelopePoint& p : points)
        count += (p.flags & kPointSelected) && !(excludeJunctions && IsJunction(p));
    return count;
}

bool TEnvelope::anySelected(bool excludeJunctions) const
{
    return countSelected(excludeJunctions) != 0;
}

bool TEnvelope::deselectAll()
{
    bool changed = false;
    for (TEnvelopePoint& p : points) {
        if ((p.flags & kSectionKindMask) && (p.flags & kPointSelected)) {
            p.flags &= ~uint32_t(kPointSelected);
            changed = true;
        }
    }
    return changed;
}

bool TEnvelope::setAllSelected(bool selected)
{
    bool changed = false;
    for (TEnvelopePoint& p : points) {
        const uint32_t flagsBefore = p.flags;
        if (selected)
            p.flags |= kPointSelected;
        else
            p.flags &= ~uint32_t(kPointSelected);
        changed |= flagsBefore != p.flags;
    }
    return changed;
}

void TEnvelope::selectFirst()
{
    deselectAll();
    for (TEnvelopePoint& p : points) {
        if (!IsOuterEnd(p)) {
            p.flags |= kPointSelected;
            return;
        }
    }
}

int TEnvelope::firstSelected() const
{
    for (int i = 0; i < points.size(); ++i) {
        if ((points[i].flags & kPointSelected) && !IsOuterEnd(points[i]))
            return i;
    }
    return -1;
}

int TEnvelope::lastSelected() const
{
    for (int i = points.size() - 1; i >= 0; --i) {
        if ((points[i].flags & kPointSelected) && !IsOuterEnd(points[i]))
            return i;
    }
    return -1;
}

TInlineArray<TEnvelopePoint, 2> TEnvelope::selectedNeighbours(double position) const
{
    TInlineArray<TEnvelopePoint, 2> result;
    const TEnvelopePoint* before = nullptr;
    const TEnvelopePoint* after = nullptr;
    for (const TEnvelopePoint& p : points) {
        if (!(p.flags & kPointSelected))
            continue;
        if (p.position <= position)
            before = &p;
        else if (!after)
            after = &p;
    }
    if (before)
        result.append(*before);
    if (after)
        result.append(*after);
    return result;
}

int TEnvelope::selectPrevious(bool queryOnly)
{
    const int i = lastSelected();
    if (i < 1 || IsFadeInStart(points[i - 1]))
        return -1;
    if (!queryOnly) {
        deselectAll();
        points[i - 1].flags |= kPointSelected;
    }
    return i - 1;
}

int TEnvelope::selectNext(bool queryOnly)
{
    const int i = firstSelected();
    if (i < 0 || i + 1 == points.size() || IsFadeOutEnd(points[i + 1]))
        return -1;
    if (!queryOnly) {
        deselectAll();
        points[i + 1].flags |= kPointSelected;
    }
    return i + 1;
}
