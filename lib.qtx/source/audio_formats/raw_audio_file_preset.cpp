#include "lib.qtx/source/audio_formats/raw_audio_file_preset.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

namespace {

constexpr const char* kSpecialFileClassKey = "SpecialAudioFile";
constexpr const char* kSpecialFileFolder = "Presets/SpecialAudioFile";

} // namespace

TSpecialAudioFilePreset::TSpecialAudioFilePreset()
    : APreset(kSpecialFileClassKey, kSpecialFileFolder)
{
}

TSpecialAudioFilePreset::TSpecialAudioFilePreset(const TSpecialAudioFileConfig& value)
    : APreset(kSpecialFileClassKey, kSpecialFileFolder)
    , TSpecialAudioFileConfig(value)
{
}

TSpecialAudioFilePreset::TSpecialAudioFilePreset(const TSpecialAudioFilePreset& other) = default;

TSpecialAudioFilePreset& TSpecialAudioFilePreset::operator=(const TSpecialAudioFilePreset& other)
{
    if (this != &other) {
        APreset::operator=(other);
        TSpecialAudioFileConfig::operator=(other);
    }
    return *this;
}

TSpecialAudioFilePreset& TSpecialAudioFilePreset::operator=(const TSpecialAudioFileConfig& value)
{
    TSpecialAudioFileConfig::operator=(value);
    return *this;
}

TSpecialAudioFilePreset::~TSpecialAudioFilePreset() = default;

int TSpecialAudioFilePreset::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TSpecialAudioFilePreset*>(&other);
    return preset ? differs(*preset) : 2;
}

std::unique_ptr<APreset> TSpecialAudioFilePreset::ap_clone() const
{
    return std::make_unique<TSpecialAudioFilePreset>(*this);
}

std::unique_ptr<APreset> TSpecialAudioFilePreset::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TSpecialAudioFilePreset>();
}

bool TSpecialAudioFilePreset::ap_setDefaultValues(EDefaultValues, int)
{
    setDefaultValues();
    return true;
}

void TSpecialAudioFilePreset::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writeFields(writer);
}

bool TSpecialAudioFilePreset::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    return readFields(reader);
}
