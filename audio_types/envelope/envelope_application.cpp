#include "audio_types/envelope/envelope_application.h"

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_cursor.h"
#include "audio_types/envelope/envelope_registry.h"
#include "audio_types/envelope/envelope_snapshot.h"
#include "audio_types/envelope/parameter_automation_sink.h"
#include "dsp/vector/vector_scale.h"

#include <algorithm>
#include <cmath>

void applyPanLaw(double& v, int32_t panLaw, bool second)
{
    if (v == 1.0)
        return; // every law gives unity at the centre
    switch (panLaw) {
    case kPanChannelDamp:
        v = second ? (v < 1.0 ? 1.0 : 2.0 - v) : (v <= 1.0 ? v : 1.0);
        return;
    case kPanChannelBoost45:
        // The stored constant, not 2/3.
        v = second ? (v < 1.0 ? (1.0 - v) * 0.66666666 + 1.0 : 2.0 - v) : (v > 1.0 ? (v - 1.0) * 0.66666666 + 1.0 : v);
        return;
    case kPanChannelBoost6:
        v = second ? 2.0 - v : v;
        return;
    default: {
        const double a = (v - 1.0) * 0.7853981633974483 + 0.7853981633974483;
        v = (second ? std::cos(a) : std::sin(a)) * 1.4142135623730951;
        return;
    }
    }
}

bool clipBlockStart(int64_t& position, int32_t& length, int32_t& bufferOffset)
{
    if (position >= 0)
        return true;
    length = int32_t(length + position);
    bufferOffset = int32_t(bufferOffset - position);
    if (length < 1)
        return false;
    position = 0;
    return true;
}

QList<TRenderedPoint> snapshotRenderedList(const TEnvelopeSnapshot* snapshot, uint64_t uid)
{
    return snapshot ? snapshot->renderedList(uid) : QList<TRenderedPoint>();
}

namespace {

void ApplyConstantGain(double h, double k, int32_t panLaw, double gain, double* const* buffers, int32_t channels,
                       int32_t offset, int32_t length)
{
    if (k == 1.0 || channels == 0)
        return;
    for (int32_t j = 0; j < channels; ++j) {
        double factor = k;
        if (panLaw != kPanLawNone) {
            factor = h;
            applyPanLaw(factor, panLaw, j != 0);
            factor *= gain;
        }
        VectorScaleInPlace(factor, buffers[j] + offset, length);
    }
}

void Scale(double* const* buffers, int32_t first, int32_t count, int32_t offset, int32_t length, double factor)
{
    for (int32_t j = first; j < first + count; ++j)
        VectorScaleInPlace(factor, buffers[j] + offset, length);
}

} // namespace

void applyEnvelopes(const TEnvelopePair& pair, const TEnvelopeSnapshot* snapshot, int64_t envelopeLength,
                    double* const* buffers, int32_t channelCount, int64_t p, int32_t n, double g, int32_t panLaw)
{
    int32_t o = 0;
    if (p < 0) {
        n = int32_t(n + p);
        if (n < 1)
            return;
        o = int32_t(-p);
        p = 0;
    }
    const TEnvelope* first = pair.first.get();
    const TEnvelope* second = pair.second.get();
    QList<TRenderedPoint> firstList;
    if (pair.count == 1 && first && first->active) {
        firstList = snapshotRenderedList(snapshot, first->uid);
        const qsizetype size = firstList.size();
        if (size < 2)
            return;
        const TRenderedPoint* r = firstList.constData();
        const bool flat = (size == 2 && r[0].level == r[1].level)
            || (size == 4 && r[0].position == r[1].position && r[2].position == r[3].position && r[1].level == r[2].level);
        if (flat) {
            const double h = r[1].level;
            ApplyConstantGain(h, h * g, panLaw, g, buffers, channelCount, o, n);
            return;
        }
    } else if (pair.count >= 2 && first && first->active) {
        firstList = snapshotRenderedList(snapshot, first->uid);
    } else {
        ApplyConstantGain(g, g, panLaw, g, buffers, channelCount, o, n);
        return;
    }
    const QList<TRenderedPoint> secondList =
        second == first ? firstList : snapshotRenderedList(snapshot, second ? second->uid : 0);

    // Past the envelope's end: other kinds hold their last level, volume leaves the audio alone.
    if (p + n > envelopeLength) {
        const int32_t m = int32_t(std::min<int64_t>(n, p + n - envelopeLength));
        const int32_t from = o + n - m;
        for (int32_t j = 0; j < channelCount; ++j) {
            const TEnvelope* e = j == 0 ? first : second;
            const QList<TRenderedPoint>& list = j == 0 ? firstList : secondList;
            if (!e || e->typeKey.code == kVolume || list.isEmpty())
                continue;
            double level = list.last().level;
            if (panLaw != kPanLawNone)
                applyPanLaw(level, panLaw, j != 0);
            VectorScaleInPlace(level * g, buffers[j] + from, m);
        }
        if (p >= envelopeLength)
            return;
        n -= m;
    }

    const int64_t end = p + n;
    for (int32_t i = 0; i < channelCount; ++i) {
        const QList<TRenderedPoint>& list = i == 0 ? firstList : secondList;
        TEnvelopeSegmentCursor cursor;
        if (!cursor.start(&list, p, g, panLaw))
            continue;
        if (panLaw != kPanLawNone)
            cursor.panChannel = i != 0;
        // One envelope without pan law on a stereo pair: both channels from one walk.
        const bool together = pair.count == 1 && channelCount == 2 && panLaw == kPanLawNone && i == 0;
        const int32_t channels = together ? 2 : 1;
        cursor.prepare();
        int64_t q = p;
        int32_t t = o;
        for (;;) {
            const int64_t u = std::min<int64_t>(cursor.segmentEnd->position + 1, end);
            const auto count = int32_t(u - q);
            if (cursor.flat) {
                Scale(buffers, i, channels, t, count, cursor.heldLevel);
            } else {
                for (int32_t j = i; j < i + channels; ++j) {
                    double* s = buffers[j] + t;
                    double x = double(q);
                    for (int32_t k = 0; k < count; ++k, x += 1.0)
                        s[k] *= cursor.line.slope * x + cursor.line.intercept;
                }
            }
            t += count;
            if (u >= end || !cursor.advance(u))
                break;
            q = u;
        }
        if (together)
            break;
    }
}

namespace {

bool IsExcluded(const TFlexVector<uint32_t>& excluded, uint32_t id)
{
    if (excluded.size() <= 8)
        return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
    return std::binary_search(excluded.begin(), excluded.end(), id);
}

} // namespace

bool feedParameterAutomation(const TEnvelopeSnapshot* snapshot, int64_t p, int32_t n,
                             const QList<TRetainPtr<TEnvelope>>& envelopes, IParameterAutomationSink& sink,
                             const TFlexVector<uint32_t>& excluded)
{
    bool result = false;
    for (const TRetainPtr<TEnvelope>& envelope : envelopes) {
        if (!envelope || envelope->typeKey.code != kEffectParameter || !envelope->active
            || IsExcluded(excluded, envelope->typeKey.parameterId))
            continue;
        const QList<TRenderedPoint> rendered = snapshotRenderedList(snapshot, envelope->uid);
        int64_t q = p;
        int32_t m = n;
        int32_t o = 0;
        if (!clipBlockStart(q, m, o))
            return result;
        const uint32_t parameterId = envelope->typeKey.parameterId;
        TEnvelopeSegmentCursor cursor;
        if (!cursor.start(&rendered, q, 1.0, kPanLawNone))
            continue;
        cursor.prepare();
        // Offsets count from the block start: a block that starts before the
        // envelope gets its first point where the envelope starts.
        sink.addPoint(parameterId, o, cursor.levelAt(q) * 0.5);
        result = true;
        const int64_t end = q + m;
        int32_t e = o;
        int64_t x = q;
        for (;;) {
            const int64_t u = std::min<int64_t>(cursor.segmentEnd->position + 1, end);
            if (u >= end)
                break;
            e += int32_t(u - x);
            const int32_t l = e - 1;
            sink.addPoint(parameterId, l, cursor.levelAt(q + (l - o)) * 0.5);
            if (!cursor.advance(u))
                break;
            x = u;
        }
        sink.addPoint(parameterId, o + m - 1, cursor.levelAt(q + m - 1) * 0.5);
    }
    return result;
}
