#pragma once

// TSpecialAudioFilePreset: the raw-file settings of the file layer as a
// preset ("SpecialAudioFile", folder "Presets/SpecialAudioFile"), saved and
// loaded as a preset file and edited by the special file format dialog.
// The origin is part of the value but never stored or compared. Main
// thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "source/audio_files/opening/raw_audio_file_config.h"

class TSpecialAudioFilePreset : public APreset, public TSpecialAudioFileConfig
{
public:
    // The defaults (origin 3).
    TSpecialAudioFilePreset();
    explicit TSpecialAudioFilePreset(const TSpecialAudioFileConfig& value);
    TSpecialAudioFilePreset(const TSpecialAudioFilePreset& other);
    TSpecialAudioFilePreset& operator=(const TSpecialAudioFilePreset& other);
    // The value only; the preset part (file, title) stays.
    TSpecialAudioFilePreset& operator=(const TSpecialAudioFileConfig& value);
    ~TSpecialAudioFilePreset() override;

    // 0 when the values but the origin are equal, 1 otherwise; 2 for a
    // preset of another class.
    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // The common fields under "bas", then the values.
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    // False when the section is absent, and false with every value kept
    // when the stored values are out of range.
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // The value alone; its "extension" is not the preset file's suffix
    // (APreset::extension).
    const TSpecialAudioFileConfig& value() const { return *this; }
    TSpecialAudioFileConfig& value() { return *this; }
};
