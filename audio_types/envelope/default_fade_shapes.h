#pragma once

// The fade shapes a document gives a fade that gets a length from zero:
// unit-square shapes, as TEnvelope::extractSection makes them.

#include "audio_types/envelope/envelope.h"

struct TDefaultFadeShapes
{
    TEnvelope fadeIn;
    TEnvelope fadeOut;
    // Used when a crossfade partner asks for them (partner mode 4).
    TEnvelope alternativeFadeIn;
    TEnvelope alternativeFadeOut;
};
