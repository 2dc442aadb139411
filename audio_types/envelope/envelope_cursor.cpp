#include "audio_types/envelope/envelope_cursor.h"

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_application.h"

#include <algorithm>

double TEnvelopeSegmentCursor::transformed(float level) const
{
    double v = level;
    if (panLaw != kPanLawNone)
        applyPanLaw(v, panLaw, panChannel);
    return v * scale;
}

bool TEnvelopeSegmentCursor::start(const QList<TRenderedPoint>* list, int64_t position, double scaleFactor,
                                   int32_t law)
{
    scale = scaleFactor;
    panLaw = law;
    segmentStart = segmentEnd = nullptr;
    index = -1;
    lastIndex = 0;
    flat = valid = panChannel = false;
    heldLevel = 0.0;
    m_points = nullptr;
    if (!list || list->isEmpty())
        return false;
    const auto above = std::upper_bound(list->begin(), list->end(), position,
                                        [](int64_t x, const TRenderedPoint& p) { return x < p.position; });
    if (above == list->begin())
        return false;
    m_points = list->constData();
    index = int32_t(above - list->begin()) - 1;
    segmentStart = m_points + index;
    lastIndex = int32_t(list->size()) - 1;
    if (index >= lastIndex)
        return false;
    segmentEnd = segmentStart + 1;
    valid = true;
    while (segmentEnd->position == segmentStart->position && index + 1 < lastIndex) {
        ++index;
        segmentStart = m_points + index;
        segmentEnd = segmentStart + 1;
    }
    return true;
}

void TEnvelopeSegmentCursor::takeSegment()
{
    const double endLevel = transformed(segmentEnd->level);
    line = TLineEquation::throughPoints(double(segmentStart->position), transformed(segmentStart->level),
                                        double(segmentEnd->position), endLevel);
    flat = line.kind != TLineEquation::kOblique;
    if (flat)
        heldLevel = endLevel;
}

void TEnvelopeSegmentCursor::prepare()
{
    takeSegment();
    if (!flat)
        heldLevel = scale;
}

bool TEnvelopeSegmentCursor::advance(int64_t position)
{
    ++index;
    while (index < lastIndex) {
        segmentStart = m_points + index;
        segmentEnd = segmentStart + 1;
        if (segmentEnd->position >= position) {
            takeSegment();
            return true;
        }
        ++index;
    }
    flat = true;
    return false;
}

double TEnvelopeSegmentCursor::levelAt(int64_t position)
{
    if (segmentEnd && position > segmentEnd->position)
        advance(position);
    if (flat)
        return heldLevel;
    heldLevel = double(float(line.slope * double(position) + line.intercept));
    return heldLevel;
}

TEnvelopeLevelReader::TEnvelopeLevelReader(const TEnvelope& envelope)
{
    envelope.render(m_cache);
    const QList<TRenderedPoint>& rendered = m_cache.stateOf(envelope.uid).rendered;
    m_lastIndex = int32_t(rendered.size()) - 1;
    if (!rendered.isEmpty()) {
        m_points = rendered.constData();
        m_nextPoint = m_points;
    } else {
        m_lastValue = 0.0f; // no points: no deviation
    }
}

float TEnvelopeLevelReader::levelAt(int64_t position)
{
    if (!m_nextPoint)
        return m_lastValue;
    bool moved = false;
    while (position >= m_nextPoint->position) {
        if (m_nextIndex >= m_lastIndex) {
            // At or past the last point: its level, whatever was asked before.
            if (m_lastIndex > 0)
                m_lastValue = m_nextPoint->level - 1.0f;
            return m_lastValue;
        }
        ++m_nextIndex;
        m_nextPoint = m_points + m_nextIndex;
        moved = true;
        if (position <= m_nextPoint->position)
            break;
    }
    if (moved) {
        const TRenderedPoint& s = m_points[m_nextIndex - 1];
        const TRenderedPoint& e = *m_nextPoint;
        if (e.position != s.position)
            m_slope = (e.level - s.level) / float(e.position - s.position);
        m_segmentStartPosition = s.position;
        m_segmentStartValue = s.level - 1.0f;
    }
    m_lastValue = float(position - m_segmentStartPosition) * m_slope + m_segmentStartValue;
    return m_lastValue;
}
