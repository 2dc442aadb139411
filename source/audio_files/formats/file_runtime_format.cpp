#include "source/audio_files/formats/file_runtime_format.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/audio_files/output_formats/output_extensions.h"
#include "audio_types/sample_pattern.h"

TFileFormatSpec::TFileFormatSpec(int32_t fileType, int32_t encodingType)
    : fileType(fileType)
    , encodingType(encodingType)
    , entry(encodingType != 0 ? FindFileFormatEntry(encodingType) : nullptr)
{
    properties.entry = entry;
    updateKey();
    updateByteOrderFlag();
}

TFileFormatSpec::TFileFormatSpec(const TFileFormatEntry* entry)
    : fileType(kFileTypeWave)
    , encodingType(entry ? entry->info.typeId : 0)
    , entry(entry)
{
    properties.entry = entry;
    updateKey();
    updateByteOrderFlag();
}

TFileFormatSpec::TFileFormatSpec(const TAudioFileFormatConfig& preset)
    : fileType(preset.fileType)
    , encodingType(preset.audioFormat)
    , entry(FindFileFormatEntry(preset.audioFormat))
    , metadataOptions(preset.metadataOptions)
{
    properties.entry = entry;
    updateKey();
    updateByteOrderFlag();
    assignFromPreset(preset, false);
}

void TFileFormatSpec::assignFromPreset(const TAudioFileFormatConfig& preset, bool clearChunks)
{
    fileType = preset.fileType;
    encodingType = preset.audioFormat;
    entry = FindFileFormatEntry(encodingType);
    properties.reset();
    properties.entry = entry;
    properties.sampleRate = preset.sampleRate;
    properties.channels = ChannelCountForMode(preset.channelMode, 2, 1);
    properties.bitsPerSample = preset.bitDepth;
    updateKey();
    properties.encoderSettings = preset.encodingSettings;
    properties.attributeBytes = clearChunks ? QByteArray() : preset.metadataSettings;
    properties.extraBytes = clearChunks ? QByteArray() : preset.extraSettings;
    metadataOptions = preset.metadataOptions;
}

bool TFileFormatSpec::fileExtensions(QByteArrayList& list, int which) const
{
    QString text;
    if (entry) {
        if (which == 1)
            text = entry->info.readSuffixes;
        else if (which == 2)
            text = entry->info.writeSuffixes;
        else
            text = entry->info.readSuffixes + u'|' + entry->info.writeSuffixes;
    }
    return FileExtensionsForType(text, fileType, list, properties.encoderSettings);
}

void TFileFormatSpec::updateKey()
{
    key = TypeKey(entry, encodingType);
}

void TFileFormatSpec::updateByteOrderFlag()
{
    if (entry)
        return;
    const bool bigEndian = encodingType == kFileTypeRawBigEndian || encodingType == kFileTypeAiff
        || encodingType == kFileTypeAu || encodingType == kFileTypeSoundDesigner2;
    if (bigEndian)
        properties.flags |= kFioBigEndian;
    else
        properties.flags &= ~uint32_t(kFioBigEndian);
}

void TFileFormatSpec::setPropertiesFromPattern(const TSamplePattern& pattern, bool bigEndian)
{
    properties.channels = pattern.channelLayout.channelCount;
    properties.sampleRate = pattern.sampleRate;
    const bool companded = encodingType == kFileTypeMuLaw || encodingType == kFileTypeALaw;
    properties.bitsPerSample = companded ? 8 : pattern.signedBitDepth();
    if (bigEndian)
        properties.flags |= kFioBigEndian;
    else
        properties.flags &= ~uint32_t(kFioBigEndian);
    if (encodingType == kFileTypeWave && properties.bitsPerSample == 8)
        properties.flags |= kFioUnsigned8;
    else
        properties.flags &= ~uint32_t(kFioUnsigned8);
}

QByteArray TFileFormatSpec::iXmlChunk() const
{
    if (fileType != kFileTypeWave && fileType != kFileTypeWave64)
        return {};
    return FindMetadataChunk(properties.attributeBytes, "iXML");
}

bool operator==(const TFileFormatSpec& a, const TFileFormatSpec& b)
{
    return a.fileType == b.fileType && a.encodingType == b.encodingType
        && a.properties.attributeBytes == b.properties.attributeBytes
        && a.properties.extraBytes == b.properties.extraBytes && a.metadataOptions == b.metadataOptions;
}

void AssignFormatSpecOf(TFileFormatSpec& spec, const TAudioFile& file)
{
    spec = file.formatSpec;
}
