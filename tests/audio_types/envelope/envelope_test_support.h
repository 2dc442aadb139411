#pragma once

#include "audio_types/envelope/default_fade_shapes.h"
#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_edit_context.h"
#include "audio_types/envelope/envelope_render_cache.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace EnvelopeTest {

// The document side of the edit operations, as a montage gives it.
class TEditContext final : public IEnvelopeEditContext
{
public:
    TEnvelopeRenderCache& envelopeRenderCache() override { return cache; }
    const TDefaultFadeShapes& defaultFadeShapes() const override { return shapes; }

    TEnvelopeRenderCache cache;
    TDefaultFadeShapes shapes;
};

// An envelope of the kind with the points as given.
inline TEnvelope Make(uint8_t kind, std::initializer_list<TEnvelopePoint> points)
{
    TEnvelope envelope;
    envelope.typeKey.code = kind;
    for (const TEnvelopePoint& p : points)
        envelope.points.append(p);
    return envelope;
}

// A volume envelope from (position, level) pairs: the first and last become
// the outer ends, the two given junction indices the junctions, the rest
// inner points of their section.
inline TEnvelope Volume(std::initializer_list<std::pair<double, float>> points, int j1, int j2)
{
    TEnvelope envelope;
    envelope.typeKey.code = kVolume;
    const int n = int(points.size());
    int i = 0;
    for (const auto& [position, level] : points) {
        uint32_t flags = kSustainInnerFlags;
        if (i == 0)
            flags = kFadeInStartFlags;
        else if (i == n - 1)
            flags = kFadeOutEndFlags;
        else if (i == j1)
            flags = kFadeInEndFlags;
        else if (i == j2)
            flags = kFadeOutStartFlags;
        else if (i < j1)
            flags = kFadeInInnerFlags;
        else if (i > j2)
            flags = kFadeOutInnerFlags;
        envelope.points.append({position, level, flags});
        ++i;
    }
    return envelope;
}

// A flat-kind envelope from (position, level) pairs with the usual end flags.
inline TEnvelope Flat(uint8_t kind, std::initializer_list<std::pair<double, float>> points)
{
    TEnvelope envelope;
    envelope.typeKey.code = kind;
    const int n = int(points.size());
    int i = 0;
    for (const auto& [position, level] : points) {
        const uint32_t flags = i == 0 ? kFlatStartFlags : (i == n - 1 ? kFlatEndFlags : kSustainInnerFlags);
        envelope.points.append({position, level, flags});
        ++i;
    }
    return envelope;
}

using TPairs = std::vector<std::pair<double, float>>;

inline TPairs PointsOf(const TEnvelope& envelope)
{
    TPairs result;
    for (const TEnvelopePoint& p : envelope.points)
        result.emplace_back(p.position, p.level);
    return result;
}

inline std::vector<std::pair<int64_t, float>> RenderedOf(TEnvelopeRenderCache& cache, const TEnvelope& envelope)
{
    std::vector<std::pair<int64_t, float>> result;
    for (const TRenderedPoint& p : cache.stateOf(envelope.uid).rendered)
        result.emplace_back(p.position, p.level);
    return result;
}

} // namespace EnvelopeTest
