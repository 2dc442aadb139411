#pragma once

// TEnvelopeConfig: a preset of a montage clip's fade-in, fade-out or clip
// envelope. It holds the curve, the length of the fade it was taken from
// and which of the three clip curves its owning panel handles; saving
// takes the curve from the focused clip of the active montage first.
// Main thread only.

#include "audio_types/envelope/envelope.h"
#include "lib.qtx/source/dialogs/preset.h"

#include <cstdint>

enum EEnvelopePresetKind : int32_t {
    kPresetNone = -1,
    kPresetFadeIn = 0,
    kPresetFadeOut = 1,
    kPresetClipEnvelope = 2,
};

class TEnvelopeConfig : public APreset
{
public:
    // Stored in "Presets/Audio Clip Envelopes".
    TEnvelopeConfig();
    // The fade panels keep their presets in folders of their own
    // ("Presets/Audio Clip Fade-ins", "Presets/Audio Clip Fade-outs").
    explicit TEnvelopeConfig(QAnyStringView storageFolder);
    TEnvelopeConfig(const TEnvelopeConfig& source);
    // Takes everything but the two folders, the envelope's id included:
    // the target holds the same curve, not a new one.
    TEnvelopeConfig& operator=(const TEnvelopeConfig& source);
    ~TEnvelopeConfig() override;

    // Differs in the envelope (kind code and points), the length or the kind.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    // Back to the defaults; the folders stay.
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // An envelope preset never counts as changed; state is left alone.
    bool ap_isModified(int* state) override;
    // Fetches the curve of the focused clip: false, and nothing is saved,
    // without an active montage, a focused clip or a fade of the kind.
    bool ap_canSave(QWidget* parent, const QString& path, FPresetLoadContexts context) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    TEnvelope envelope;
    float timeMs = 20.0f; // length of the fade the curve was taken from; 0 for a clip envelope
    int32_t kind = kPresetNone; // set by the owner; never stored
};
