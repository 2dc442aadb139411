#pragma once

// TMultiAudioFileFormatPreset: the multiple-formats value of the file layer
// as a preset ("MultiAudioFileFormat", folder "Presets/AudioFileFormatMulti").
// InstallFormatPresetLoader lets the file layer load the format presets its
// entries name. Main thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "source/audio_files/output_formats/multi_format_config.h"

class TMultiAudioFileFormatPreset : public APreset, public TMultiAudioFileFormatConfig
{
public:
    TMultiAudioFileFormatPreset();
    explicit TMultiAudioFileFormatPreset(const TMultiAudioFileFormatConfig& value);
    TMultiAudioFileFormatPreset(const TMultiAudioFileFormatPreset& other) = default;
    TMultiAudioFileFormatPreset& operator=(const TMultiAudioFileFormatPreset& other) = default;
    ~TMultiAudioFileFormatPreset() override = default;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;
};

// Format presets by the names the entries keep ("%factory%/Wav 16 bit.dat"
// or a user preset's name), through the preset files of the format class.
void InstallFormatPresetLoader();
