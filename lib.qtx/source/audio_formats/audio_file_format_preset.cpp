#include "lib.qtx/source/audio_formats/audio_file_format_preset.h"

#include "lib.qtx/source/audio_formats/pseudo_config.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

constexpr const char* kClassKey = "AudioFileFormat";
constexpr const char* kFolder = "Presets/AudioFileFormat/Master";

} // namespace

bool IsUserPresetLoad(const TArchiveDeserializer& reader)
{
    auto& stack = const_cast<TArchiveDeserializer&>(reader).scopeStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (const FPresetLoadContexts* context = it->get<FPresetLoadContexts>())
            return context->testFlag(kLoadByUser) || context->testFlag(kLoadUserDefault);
    return false;
}

TAudioFileFormatPreset::TAudioFileFormatPreset()
    : APreset(kClassKey, kFolder)
{
}

TAudioFileFormatPreset::TAudioFileFormatPreset(const TAudioFileFormatConfig& value)
    : APreset(kClassKey, kFolder)
    , TAudioFileFormatConfig(value)
{
}

TAudioFileFormatPreset::TAudioFileFormatPreset(const TAudioFileFormatPreset& other)
    : APreset(other)
    , TAudioFileFormatConfig(other)
{
}

TAudioFileFormatPreset& TAudioFileFormatPreset::operator=(const TAudioFileFormatPreset& other)
{
    if (this != &other) {
        APreset::operator=(other);
        *this = static_cast<const TAudioFileFormatConfig&>(other);
    }
    return *this;
}

TAudioFileFormatPreset& TAudioFileFormatPreset::operator=(const TAudioFileFormatConfig& value)
{
    TAudioFileFormatConfig::operator=(value);
    pushToSubPresets();
    return *this;
}

TAudioFileFormatPreset::~TAudioFileFormatPreset() = default;

int TAudioFileFormatPreset::ap_compare(const APreset& other, int) const
{
    const auto* preset = dynamic_cast<const TAudioFileFormatPreset*>(&other);
    return preset ? differs(*preset) : 2;
}

std::unique_ptr<APreset> TAudioFileFormatPreset::ap_clone() const
{
    return std::make_unique<TAudioFileFormatPreset>(*this);
}

std::unique_ptr<APreset> TAudioFileFormatPreset::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TAudioFileFormatPreset>();
}

bool TAudioFileFormatPreset::ap_setDefaultValues(EDefaultValues, int)
{
    *this = TAudioFileFormatConfig();
    return true;
}

QString TAudioFileFormatPreset::ap_contentsToTitle() const
{
    return contentsTitle(true, true);
}

QString TAudioFileFormatPreset::contentsTitle(bool rawTypeTexts, bool withMetadata) const
{
    QString title = contentsToTitle(rawTypeTexts, withMetadata);
    if (!withMetadata || title.isEmpty() || metadataSettings.isEmpty() || fileType == kMatchSourceFileType)
        return title;
    TAudioFileFormatConfig value(*this);
    TPseudoConfig metadata(&value, TPseudoConfig::kMetadata);
    const QString name = m_metadata ? m_metadata->ap_displayTitle(false) : metadata.ap_displayTitle(false);
    if (!name.isEmpty())
        title += QStringLiteral(" / ") + QCoreApplication::translate("QFile", "Attr: ", "short version of Attributes")
                 + name;
    return title;
}

QString TAudioFileFormatPreset::presetOrContentsTitle(bool rawTypeTexts, bool withMetadata) const
{
    if (!filePath().isEmpty())
        return QFileInfo(TPath(filePath()).toSystemPath()).completeBaseName();
    return contentsTitle(rawTypeTexts, withMetadata);
}

void TAudioFileFormatPreset::bindSubPresets(TPseudoConfig* encoding, TPseudoConfig* metadata)
{
    m_encoding = encoding;
    m_metadata = metadata;
}

void TAudioFileFormatPreset::pushToSubPresets()
{
    if (m_encoding)
        m_encoding->bytes = encodingSettings;
    if (m_metadata)
        m_metadata->bytes = metadataSettings;
}

void TAudioFileFormatPreset::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas", key.extra));
    writeFields(writer);
}

bool TAudioFileFormatPreset::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readCommon(reader, TArchiveKey("bas", key.extra));
    const bool userLoad = IsUserPresetLoad(reader);
    readFields(reader);
    if (userLoad) {
        for (TPseudoConfig* sub : {m_encoding, m_metadata})
            if (sub)
                sub->forgetFile();
    }
    pushToSubPresets();
    return true;
}
