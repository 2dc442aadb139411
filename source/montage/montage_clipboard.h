#pragma once

// The montage clipboard's store of a saved fade or clip envelope: the clip
// commands that save presets put the curve and its length here, and the
// envelope preset takes them from here. One process-wide instance; main
// thread only.

#include "audio_types/envelope/envelope.h"

struct TMontageClipboard
{
    // Milliseconds of the fade saved in presetEnvelopeSlot (frames x 1000 /
    // sample rate), 0 for a clip envelope; -1.0 while nothing was placed.
    float presetEnvelopeLength = -1.0f;
    TEnvelope presetEnvelopeSlot;
};

inline TMontageClipboard& MontageClipboard()
{
    static TMontageClipboard clipboard;
    return clipboard;
}

// Points and settings, the id included.
inline void SetClipboardPresetEnvelope(const TEnvelope& envelope)
{
    TEnvelope& slot = MontageClipboard().presetEnvelopeSlot;
    slot.assign(envelope, TEnvelope::kKeepSourceId);
    slot.active = envelope.active;
}

// A copy of the slot with a new id, so that every taker holds a curve of its own.
inline TEnvelope ClipboardPresetEnvelope()
{
    const TEnvelope& slot = MontageClipboard().presetEnvelopeSlot;
    TEnvelope copy;
    copy.assign(slot, TEnvelope::kKeepOwnId);
    copy.active = slot.active;
    return copy;
}
