#pragma once

// The montage document as the envelope operations see it: the render cache
// of all envelopes of its clips and effect slots, and its default fade
// shapes (unit-square shapes, as TEnvelope::extractSection makes them).

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_render_cache.h"

struct TDefaultFadeShapes
{
    TEnvelope fadeIn;
    TEnvelope fadeOut;
    // Used when a crossfade partner asks for them (partner mode 4).
    TEnvelope alternativeFadeIn;
    TEnvelope alternativeFadeOut;
};

class TClip;

class TMontage
{
public:
    // The clip that has the focus in the montage window; null when none.
    // The window clears it before the clip leaves the montage.
    TClip* focusedClip() const { return m_focusedClip; }
    void setFocusedClip(TClip* clip) { m_focusedClip = clip; }

    TEnvelopeRenderCache& envelopeRenderCache() { return m_envelopeRenderCache; }
    const TDefaultFadeShapes& defaultFadeShapes() const { return m_defaultFadeShapes; }
    TDefaultFadeShapes& defaultFadeShapes() { return m_defaultFadeShapes; }

private:
    TEnvelopeRenderCache m_envelopeRenderCache;
    TDefaultFadeShapes m_defaultFadeShapes;
    TClip* m_focusedClip = nullptr;
};
