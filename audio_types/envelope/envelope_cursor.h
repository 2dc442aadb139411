#pragma once

// Forward walkers over an envelope's rendered form, between whose points the
// level is linear. Positions passed to them may only stay or grow; a query
// costs a comparison, and one multiply-add inside a sloped segment.

#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/curves/line_equation.h"

#include <QtCore/QList>

#include <cstdint>

class TEnvelope;

// Gives levels, optionally through a pan law and always times a scale. The
// list must outlive the cursor and stay unchanged meanwhile.
class TEnvelopeSegmentCursor
{
public:
    // Whether a segment starts at or before the position (and ends after it).
    bool start(const QList<TRenderedPoint>* list, int64_t position, double scale, int32_t panLaw);
    // The line and the flat state of the current segment; after a successful start.
    void prepare();
    // Moves to the segment that ends at or after the position; false when the
    // points ran out (the cursor then holds its level).
    bool advance(int64_t position);
    // real-time: no locks, no allocation
    double levelAt(int64_t position);

    double transformed(float level) const;

    TLineEquation line;
    double heldLevel = 0.0;
    double scale = 1.0;
    const TRenderedPoint* segmentStart = nullptr;
    const TRenderedPoint* segmentEnd = nullptr;
    int32_t index = -1;
    int32_t panLaw = -1;
    int32_t lastIndex = 0;
    bool flat = false;
    bool valid = false;
    bool panChannel = false;

private:
    void takeSegment();
    const TRenderedPoint* m_points = nullptr;
};

// Renders one envelope into a private cache and gives, for increasing
// positions, the interpolated level minus 1.0 (a signed deviation); at and
// past the last point, that point's level minus 1.0. Before the first
// rendered point, and over a single point, it gives 1.0; over an envelope
// without points, 0.0 (no deviation).
class TEnvelopeLevelReader
{
public:
    explicit TEnvelopeLevelReader(const TEnvelope& envelope);
    float levelAt(int64_t position);

private:
    TEnvelopeRenderCache m_cache;
    const TRenderedPoint* m_points = nullptr;
    const TRenderedPoint* m_nextPoint = nullptr;
    float m_lastValue = 1.0f;
    float m_slope = 0.0f;
    int32_t m_nextIndex = 0;
    int32_t m_lastIndex = -1;
    int64_t m_segmentStartPosition = 0;
    float m_segmentStartValue = 1.0f;
};
