#pragma once

// TAudioFileFormatPreset: the format value of the file layer as a preset
// ("AudioFileFormat", folder "Presets/AudioFileFormat/Master"), saved and
// loaded as a preset file and edited by the format dialog through a preset
// box. While a dialog edits it, an encoding and a metadata sub-preset may be
// bound to it; they follow its settings. Main thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"

class TPseudoConfig;

class TAudioFileFormatPreset : public APreset, public TAudioFileFormatConfig
{
public:
    TAudioFileFormatPreset();
    explicit TAudioFileFormatPreset(const TAudioFileFormatConfig& value);
    // The value and the preset part; the copy has no bound sub-presets.
    TAudioFileFormatPreset(const TAudioFileFormatPreset& other);
    TAudioFileFormatPreset& operator=(const TAudioFileFormatPreset& other);
    // Bound sub-presets take the new settings; the bindings stay.
    TAudioFileFormatPreset& operator=(const TAudioFileFormatConfig& value);
    ~TAudioFileFormatPreset() override;

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    QString ap_contentsToTitle() const override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    // The title with the metadata part named by the metadata sub-preset.
    QString contentsTitle(bool rawTypeTexts, bool withMetadata) const;
    // The preset file's name when it came from one, else the contents.
    QString presetOrContentsTitle(bool rawTypeTexts, bool withMetadata) const;

    // The dialog binds its sub-presets while it edits and unbinds them
    // before it copies the value back.
    void bindSubPresets(TPseudoConfig* encoding, TPseudoConfig* metadata);
    TPseudoConfig* encodingSubPreset() const { return m_encoding; }
    TPseudoConfig* metadataSubPreset() const { return m_metadata; }
    // The settings of the bound sub-presets follow the value.
    void pushToSubPresets();

private:
    TPseudoConfig* m_encoding = nullptr;
    TPseudoConfig* m_metadata = nullptr;
};

// Reads presets of other classes' archives: true when the archive is being
// read for a preset load on the user's or the default's behalf.
bool IsUserPresetLoad(const TArchiveDeserializer& reader);
