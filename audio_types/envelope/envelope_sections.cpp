// Section and length operations: shapes, curves and smoothing of sections,
// range levels, fitting to a new owner length, stretching and flipping.

#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_edit_context.h"
#include "audio_types/envelope/envelope_render_cache.h"

#include <algorithm>
#include <cmath>

void TEnvelope::applyShape(TEnvelopeRenderCache& cache, int pointIndex, const TEnvelope& shape, bool doRender,
                           bool keepLocks)
{
    if (shape.points.size() < 2 || points.isEmpty())
        return;
    int first = 0;
    int last = 0;
    sectionBounds(pointIndex, first, last);
    if (last < first)
        return;
    const double h = points[first].position;
    const float e = points[first].level;
    const double g = points[last].position;
    const float f = points[last].level;
    const uint32_t lastFlags = points[last].flags;

    uint8_t lock = kEnvelopeLocked;
    if (shape.isFadeInShape())
        lock = kFadeInLocked;
    else if (shape.isFadeOutShape())
        lock = kFadeOutLocked;
    flags &= uint8_t(~lock);
    if (!keepLocks)
        flags |= shape.flags & lock;

    if (g == h) {
        removePoints(first + 1, last);
        return;
    }
    removePoints(first, last + 1);
    for (int i = 0; i < shape.points.size(); ++i)
        points.insert(first + i, shape.points[i]);
    // The shape's own points, whatever section bits they carry.
    const int newFirst = first;
    const int newLast = first + shape.points.size() - 1;
    TEnvelopePoint& start = points[newFirst];
    const bool sustain = !(start.flags & (kPointFadeIn | kPointFadeOut));
    if (sustain)
        start.flags = (start.flags & ~0x00010067u) | (typeKey.code == kVolume ? 0x00010027u : 0x00010043u);
    points[newLast].flags = lastFlags;
    for (int i = newFirst; i <= newLast; ++i)
        points[i].position = (g - h) * points[i].position + h;
    points[newFirst].position = h;
    points[newLast].position = g;

    if (!sustain) {
        const float height = std::fabs(f - e);
        for (int i = newFirst; i <= newLast; ++i)
            points[i].level = std::clamp(points[i].level * height, 0.0f, 2.0f);
        points[newFirst].level = e;
        points[newLast].level = f;
    } else if (typeKey.code == kVolume) {
        // The fades follow the sustain's new end levels.
        if (e != 0.0f) {
            const float ratio = points[newFirst].level / e;
            for (int i = 0; i < newFirst; ++i)
                points[i].level *= ratio;
        }
        if (f != 0.0f) {
            const float ratio = points[newLast].level / f;
            for (int i = newLast + 1; i < points.size(); ++i)
                points[i].level *= ratio;
        }
    }
    if (doRender)
        render(cache);
}

void TEnvelope::setFadeInCurve(TEnvelopeRenderCache& cache, uint32_t curveCode, bool doRender)
{
    if (points.isEmpty())
        return;
    const int i = junctionIndex(false);
    if (i >= 2)
        removePoints(1, i);
    points[0].flags = (curveCode & ~uint32_t(kPointSmooth)) | (points[0].flags & 0xFE03BFFFu);
    if (doRender)
        render(cache);
}

void TEnvelope::setFadeOutCurve(TEnvelopeRenderCache& cache, uint32_t curveCode, bool doRender)
{
    const int i = junctionIndex(true);
    if (i < 0)
        return;
    if (i + 1 < points.size() - 1)
        removePoints(i + 1, points.size() - 1);
    points[i].flags = (curveCode & ~uint32_t(kPointSmooth)) | (points[i].flags & 0xFE03BFFFu);
    if (doRender)
        render(cache);
}

bool TEnvelope::toggleSmoothing(TEnvelopeRenderCache& cache, int pointIndex, int* pointCount, bool doRender)
{
    int first = 0;
    int last = 0;
    const bool final = sectionBounds(pointIndex, first, last);
    if (pointCount)
        *pointCount = last - first + 1;
    bool switchedOn = false;
    const int end = final ? last : last - 1;
    for (int i = first; i <= end && i < points.size(); ++i) {
        switchedOn |= !(points[i].flags & kPointSmooth);
        points[i].flags ^= kPointSmooth;
    }
    if (doRender)
        render(cache);
    return switchedOn;
}

void TEnvelope::setSmoothing(TEnvelopeRenderCache& cache, int pointIndex, int* pointCount, bool doRender, bool on)
{
    int first = 0;
    int last = 0;
    const bool final = sectionBounds(pointIndex, first, last);
    if (pointCount)
        *pointCount = last - first + 1;
    const int end = final ? last : last - 1;
    for (int i = first; i <= end && i < points.size(); ++i) {
        if (on)
            points[i].flags |= kPointSmooth;
        else
            points[i].flags &= ~uint32_t(kPointSmooth);
    }
    if (doRender)
        render(cache);
}

void TEnvelope::applyLevelToRange(IEnvelopeEditContext& context, int64_t s, int64_t t, int64_t ownerLastPosition,
                                  int64_t rampLength, float levelFactor, bool selectNewPoints)
{
    if (t - s + 1 < 3)
        return;
    TEnvelopeRenderCache& cache = context.envelopeRenderCache();
    int j1 = junctionIndex(false);
    if (j1 >= 0 && (points[j1].flags & kPointSmooth))
        toggleSmoothing(cache, j1, nullptr, false);
    j1 = junctionIndex(false);
    if (j1 >= 0 && points[j1].position > double(s))
        setFadeInLength(context, s, ownerLastPosition, nullptr, 0);
    int j2 = junctionIndex(true);
    if (j2 >= 0 && points[j2].position < double(t))
        setFadeOutLength(context, ownerLastPosition - t, ownerLastPosition, nullptr, 0);

    // The sustain points inside the range go; without junctions, the inner points.
    j1 = junctionIndex(false);
    j2 = junctionIndex(true);
    const int low = j1 >= 0 && j2 > j1 ? j1 : 0;
    const int high = j1 >= 0 && j2 > j1 ? j2 : points.size() - 1;
    for (int i = high - 1; i > low; --i) {
        if (points[i].position >= double(s) && points[i].position <= double(t))
            removePoints(i, i + 1);
    }
    int64_t r = rampLength;
    if (t - s + 1 < 2 * r)
        r = (t - s + 1) / 3;
    const TEnvelopePoint* atStart = insertPoint(s, -1.0f, 0);
    const float startLevel = atStart ? atStart->level : 1.0f;
    insertPoint(t, -1.0f, 0);
    const float level = std::min(2.0f, levelFactor * startLevel);
    const int64_t ramp = r == 0 ? 1 : r;
    const uint32_t extra = selectNewPoints ? uint32_t(kPointSelected) : 0;
    insertPoint(s + ramp, level, extra);
    insertPoint(t - ramp, level, extra);
    render(cache);
}

void TEnvelope::resize(TEnvelopeRenderCache& cache, int64_t newLength, bool atStart, bool stretchFades)
{
    const int64_t newLast = newLength - 1;
    const int64_t d = newLast - lastPosition();
    const double L = double(newLast);
    const double D = double(d);
    if (d == 0) {
        if (cache.stateOf(uid).rendered.isEmpty())
            render(cache);
        return;
    }
    const bool growing = d > 0;
    if (points.isEmpty()) {
        render(cache);
        return;
    }
    if (typeKey.code != kVolume) {
        if (atStart) {
            if (!growing)
                points[0].level = findGermLevelAt(-d);
            for (int i = 1; i < points.size(); ++i)
                points[i].position += D;
            for (int i = points.size() - 2; i >= 1; --i) {
                if (points[i].position <= points[0].position)
                    removePoints(i, i + 1);
            }
        } else {
            TEnvelopePoint& last = points[points.size() - 1];
            if (!growing)
                last.level = findGermLevelAt(newLast);
            last.position = L;
            for (int i = points.size() - 2; i >= 0; --i) {
                if (points[i].position >= L && i > 0)
                    removePoints(i, i + 1);
            }
        }
        render(cache);
        return;
    }

    const int j1Index = junctionIndex(false);
    const int j2Index = junctionIndex(true);
    if (j1Index < 0 || j2Index <= j1Index) {
        resetVolume(newLast, 0, nullptr, false);
        render(cache);
        return;
    }
    const TEnvelope fin = extractSection(*this, 0);
    const TEnvelope fout = extractSection(*this, j2Index);
    const TEnvelopePoint j1 = points[j1Index];
    const TEnvelopePoint j2 = points[j2Index];
    const double sustainLength = std::ceil(j2.position - j1.position);
    auto applyOrReset = [&](const TEnvelope& shape, int index) {
        if (shape.points.size() < 2)
            resetVolume(lastPosition(), 0, nullptr, false);
        else
            applyShape(cache, index, shape, false, true);
    };

    if (stretchFades && !atStart) {
        if (L <= j2.position) {
            const float v = growing ? j2.level : (j1.position >= L ? j1.level : findGermLevelAt(newLast));
            // The fade-out collapses at the new end.
            removePoints(j2Index + 1, points.size() - 1);
            for (int i = j2Index - 1; i > j1Index; --i) {
                if (points[i].position > L)
                    removePoints(i, i + 1);
            }
            int j = junctionIndex(true);
            points[j].position = L;
            points[j].level = v;
            points[points.size() - 1].position = L;
            const int first = junctionIndex(false);
            if (points[first].position > L) {
                points[first].position = L;
                applyShape(cache, 0, fin, false, true);
            }
        } else {
            points[points.size() - 1].position = L;
            applyShape(cache, junctionIndex(true), fout, false, true);
        }
    } else if (stretchFades) {
        if (j1.position <= -D) {
            const float v = growing ? j1.level : (j2.position <= -D ? j2.level : findGermLevelAt(-d));
            removePoints(1, j1Index);
            points[1].position = 0.0;
            points[1].level = v;
            bool clamped = false;
            for (int i = 2; i < points.size(); ++i) {
                const bool fadeOutPart = i >= junctionIndex(true);
                points[i].position += D;
                if (points[i].position < 0.0) {
                    points[i].position = 0.0;
                    clamped |= fadeOutPart;
                }
            }
            const int j = junctionIndex(true);
            for (int i = j - 1; i >= 2; --i) {
                if (points[i].position <= 0.0)
                    removePoints(i, i + 1);
            }
            if (clamped)
                applyShape(cache, junctionIndex(true), fout, false, true);
        } else {
            for (int i = j1Index; i < points.size(); ++i)
                points[i].position += D;
            applyShape(cache, 0, fin, false, true);
        }
    } else if (atStart) {
        const float v = growing ? j1.level : (j2.position <= j1.position - D ? j2.level : findGermLevelAt(int64_t(j1.position) - d));
        for (int i = j1Index + 1; i < points.size(); ++i)
            points[i].position += D;
        if (-D > sustainLength) {
            // The cut eats the whole sustain.
            removePoints(j1Index + 1, junctionIndex(true));
            removePoints(1, j1Index);
            const int j = junctionIndex(true); // 2
            if (points[j].position <= 0.0) {
                const float next = points[j].level;
                TEnvelopePoint first = points[0];
                TEnvelopePoint junction1 = points[1];
                TEnvelopePoint junction2 = points[j];
                TEnvelopePoint end = points[points.size() - 1];
                junction1.position = 0.0;
                junction1.level = next;
                junction2.position = 0.0;
                end.position = L;
                points.clear();
                for (const TEnvelopePoint& p : {first, junction1, junction2, end})
                    points.append(p);
                if (fout.points.size() < 2)
                    resetVolume(newLast, 0, nullptr, false);
                else
                    applyShape(cache, 2, fout, false, true);
            } else {
                points[1].position = points[j].position;
                points[1].level = v;
                applyOrReset(fin, 0);
            }
        } else {
            for (int i = junctionIndex(true) - 1; i > j1Index; --i) {
                if (points[i].position <= j1.position)
                    removePoints(i, i + 1);
            }
            if (points[j1Index].level != v) {
                points[j1Index].level = v;
                applyOrReset(fin, 0);
            }
        }
    } else {
        const float v = growing ? j2.level : (j1.position >= j2.position + D ? j1.level : findGermLevelAt(int64_t(j2.position) + d));
        for (int i = j2Index; i < points.size(); ++i)
            points[i].position += D;
        if (-D > sustainLength) {
            removePoints(junctionIndex(true) + 1, points.size() - 1);
            removePoints(j1Index + 1, junctionIndex(true));
            const int j = junctionIndex(false);
            if (points[j].position >= L) {
                const float previous = points[j].level;
                TEnvelopePoint first = points[0];
                TEnvelopePoint junction1 = points[j];
                TEnvelopePoint junction2 = points[j + 1];
                TEnvelopePoint end = points[points.size() - 1];
                first.position = 0.0;
                junction1.position = L;
                junction2.position = L;
                junction2.level = previous;
                end.position = L;
                points.clear();
                for (const TEnvelopePoint& p : {first, junction1, junction2, end})
                    points.append(p);
                if (fin.points.size() < 2)
                    resetVolume(newLast, 0, nullptr, false);
                else
                    applyShape(cache, 0, fin, false, true);
            } else {
                points[j + 1].position = points[j].position;
                points[j + 1].level = v;
                applyOrReset(fout, j + 1);
            }
        } else {
            const int j = junctionIndex(true);
            for (int i = j - 1; i > j1Index; --i) {
                if (points[i].position >= points[j].position)
                    removePoints(i, i + 1);
            }
            const int k = junctionIndex(true);
            if (points[k].level != v) {
                points[k].level = v;
                applyOrReset(fout, k);
            }
        }
    }
    render(cache);
}

void TEnvelope::stretchToLength(TEnvelopeRenderCache& cache, int64_t newLength, bool force)
{
    if (points.isEmpty())
        return;
    int64_t c = lastPosition();
    if (c == 0)
        c = 1;
    const double d = double(newLength - 1) / double(c);
    if (d == 1.0 && !force)
        return;
    const int n = points.size();
    for (int i = 1; i < n - 1; ++i)
        points[i].position *= d;
    points[n - 1].position = double(newLength - 1);
    for (int i = n - 2; i >= 0; --i) {
        if (points[i].position > points[i + 1].position)
            points[i].position = points[i + 1].position;
    }
    render(cache);
}

void TEnvelope::flipVertically(TEnvelopeRenderCache& cache)
{
    bool changed = false;
    for (TEnvelopePoint& p : points) {
        if (p.level != 1.0f) {
            p.level = 2.0f - p.level;
            changed = true;
        }
    }
    if (changed)
        render(cache);
}

void TEnvelope::flipHorizontally(TEnvelopeRenderCache& cache)
{
    const int n = points.size();
    const double a = double(lastPosition());
    bool changed = false;
    for (int i = 0; i < (n + 1) / 2; ++i) {
        const int j = n - 1 - i;
        const double pi = a - points[j].position;
        const double pj = a - points[i].position;
        const float li = points[j].level;
        const float lj = points[i].level;
        changed |= pi != points[i].position || pj != points[j].position || li != points[i].level || lj != points[j].level;
        points[i].position = pi;
        points[j].position = pj;
        points[i].level = li;
        points[j].level = lj;
    }
    if (changed)
        render(cache);
}
