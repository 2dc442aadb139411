#include "lib.qtx/source/audio_formats/pseudo_config.h"

#include "lib.qtx/source/audio_formats/audio_file_format_preset.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QMetaMethod>

namespace {

QByteArray& SettingsOf(TAudioFileFormatConfig& owner, int32_t kind)
{
    return kind == TPseudoConfig::kEncoding ? owner.encodingSettings : owner.metadataSettings;
}

} // namespace

TPseudoConfig::TPseudoConfig(TAudioFileFormatConfig* ownerFormat, int32_t settingsKind)
    : APreset("AudioFileFormat", QAnyStringView())
    , owner(ownerFormat)
    , kind(settingsKind)
{
    rebind();
    if (owner && (kind == kEncoding || kind == kMetadata))
        bytes = SettingsOf(*owner, kind);
}

TPseudoConfig::TPseudoConfig(const TPseudoConfig& other)
    : APreset(other)
    , owner(other.owner)
    , kind(other.kind)
    , bytes(other.bytes)
{
}

TPseudoConfig::~TPseudoConfig() = default;

void TPseudoConfig::rebind()
{
    if (!owner || (kind != kEncoding && kind != kMetadata))
        return;
    const int32_t type = kind == kEncoding ? owner->audioFormat : owner->fileType;
    QByteArray key = TypeKey(FindFileFormatEntry(type), type);
    if (kind == kMetadata && key == "mp3")
        key = "wav";
    const QString folder = QStringLiteral("Presets/AudioFileFormat/%1/%2")
                               .arg(QString::fromUtf8(key),
                                    kind == kEncoding ? QStringLiteral("FileEncoding")
                                                      : QStringLiteral("FileAttributes"));
    const QByteArray classKey = (kind == kEncoding ? QByteArray("enc_") : QByteArray("attr_")) + key;
    // setIdentity forgets the file when anything changed.
    setIdentity(QAnyStringView(classKey), QAnyStringView(folder), QAnyStringView(), QAnyStringView(extension()));
}

int TPseudoConfig::ap_compare(const APreset& other, int) const
{
    const auto* sub = dynamic_cast<const TPseudoConfig*>(&other);
    return sub && sub->bytes == bytes ? 0 : 1;
}

std::unique_ptr<APreset> TPseudoConfig::ap_clone() const
{
    return std::make_unique<TPseudoConfig>(*this);
}

std::unique_ptr<APreset> TPseudoConfig::ap_createDefault(int* defaultKind) const
{
    if (defaultKind)
        *defaultKind = 0;
    return std::make_unique<TPseudoConfig>(owner, kind);
}

bool TPseudoConfig::ap_setDefaultValues(EDefaultValues, int)
{
    bytes = owner && (kind == kEncoding || kind == kMetadata) ? SettingsOf(*owner, kind) : QByteArray();
    return true;
}

QString TPseudoConfig::ap_contentsToTitle() const
{
    if (kind == kEncoding && owner && owner->audioFormatEntry && owner->audioFormatEntry->info.encodingSettings) {
        TFIO_FileProperties properties;
        properties.channels = ChannelCountForMode(owner->channelMode, 2, kChannelsPerEncoder);
        properties.sampleRate = owner->sampleRate != 0 ? owner->sampleRate : 44100;
        properties.bitsPerSample = owner->bitDepth;
        properties.encoderSettings = bytes;
        QString text;
        try {
            owner->audioFormatEntry->info.encodingSettings(nullptr, &properties, 2, &text);
        } catch (...) {
            return APreset::ap_contentsToTitle();
        }
        return text;
    }
    return APreset::ap_contentsToTitle();
}

bool TPseudoConfig::aboutToSave(QObject* host)
{
    if (!host)
        return true;
    const QMetaObject* meta = host->metaObject();
    const int index = meta->indexOfMethod("_AboutToSavePseudoConfig(TPseudoConfig*)");
    if (index >= 0)
        meta->method(index).invoke(host, Qt::DirectConnection, QGenericArgument("TPseudoConfig*", this));
    return true;
}

bool TPseudoConfig::isEmpty() const
{
    if (!owner)
        return false;
    if (kind == kEncoding) {
        const TFileFormatEntry* entry = FindFileFormatEntry(owner->audioFormat);
        return owner->audioFormat != 3 && owner->audioFormat != 4 && entry && !entry->info.encodingSettings
               && entry->info.bitDepthMask == 0;
    }
    if (kind == kMetadata) {
        const TFileFormatEntry* entry = FindFileFormatEntry(owner->fileType);
        if (!entry || !entry->info.metadataFunction)
            return owner->fileType == 3 ? owner->metadataSettings.isEmpty() : true;
        TFIO_FileProperties properties;
        properties.attributeBytes = owner->metadataSettings;
        try {
            return entry->info.metadataFunction(0, &properties, 1, 0, 0) != 0;
        } catch (...) {
            return true;
        }
    }
    return false;
}

void TPseudoConfig::clearContents()
{
    bytes.clear();
    if (owner && (kind == kEncoding || kind == kMetadata))
        SettingsOf(*owner, kind).clear();
}

void TPseudoConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    if (!bytes.isEmpty())
        writer.writeBytes(bytes, "dat");
}

bool TPseudoConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    bytes = reader.readBytes(QByteArray(), "dat");
    if (owner && (kind == kEncoding || kind == kMetadata) && IsUserPresetLoad(reader))
        SettingsOf(*owner, kind) = bytes;
    return true;
}
