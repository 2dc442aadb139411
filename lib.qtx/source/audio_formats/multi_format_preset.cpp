#include "lib.qtx/source/audio_formats/multi_format_preset.h"

#include "lib.qtx/source/audio_formats/audio_file_format_preset.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

TMultiAudioFileFormatPreset::TMultiAudioFileFormatPreset()
    : APreset("MultiAudioFileFormat", "Presets/AudioFileFormatMulti")
{
}

TMultiAudioFileFormatPreset::TMultiAudioFileFormatPreset(const TMultiAudioFileFormatConfig& value)
    : APreset("MultiAudioFileFormat", "Presets/AudioFileFormatMulti")
    , TMultiAudioFileFormatConfig(value)
{
}

int TMultiAudioFileFormatPreset::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TMultiAudioFileFormatPreset*>(&other);
    return preset ? differs(*preset) : 2;
}

std::unique_ptr<APreset> TMultiAudioFileFormatPreset::ap_clone() const
{
    return std::make_unique<TMultiAudioFileFormatPreset>(*this);
}

std::unique_ptr<APreset> TMultiAudioFileFormatPreset::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TMultiAudioFileFormatPreset>();
}

bool TMultiAudioFileFormatPreset::ap_setDefaultValues(EDefaultValues, int)
{
    setDefaultValues();
    return true;
}

void TMultiAudioFileFormatPreset::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writeFields(writer);
}

bool TMultiAudioFileFormatPreset::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    readFields(reader);
    return true;
}

// The resources live in this static library; naming them keeps the linker
// from dropping them.
static void InitFormatFactoryPresets()
{
    Q_INIT_RESOURCE(format_factory_presets);
}

void InstallFormatPresetLoader()
{
    static const bool resources = (InitFormatFactoryPresets(), true);
    (void)resources;
    SetFormatPresetLoader(
        [](const QString& presetPath) -> std::optional<TAudioFileFormatConfig> {
            TAudioFileFormatPreset preset;
            const QString file = preset.resolvePresetPath(presetPath);
            if (file.isEmpty() || !preset.ap_load(file, true, kLoadByName, false))
                return std::nullopt;
            preset.updateDerived();
            return static_cast<const TAudioFileFormatConfig&>(preset);
        },
        [](const QString& presetPath) { return TAudioFileFormatPreset().resolvePresetPath(presetPath); });
}
