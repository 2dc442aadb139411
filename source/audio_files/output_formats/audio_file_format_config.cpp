#include "source/audio_files/output_formats/audio_file_format_config.h"

#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_format_registry.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/output_formats/format_texts.h"
#include "source/audio_files/output_formats/output_extensions.h"
#include "audio_types/byte_string_edit.h"
#include "audio_types/channel_groups.h"
#include "audio_types/speaker_names.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

// One warning per call site and process.
#define KZ_NO_GO_ONCE(function, number)                                                                     \
    do {                                                                                                    \
        static std::atomic<bool> warned{false};                                                             \
        if (!warned.exchange(true))                                                                         \
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(function, number).constData());               \
    } while (false)

const char* const kOptionTags[TMetadataOptions::kCount] = {"128", "RPG", "md5", "ixm", "cmk",
                                                            "usi", "umi", "oot", "otm"};

// Bit depth, rate and mode compare as (as-source flag, value) pairs.
bool PairDiffers(bool asSourceA, int32_t a, bool asSourceB, int32_t b)
{
    if (asSourceA && asSourceB)
        return false;
    if (asSourceA != asSourceB)
        return true;
    return a != b;
}

bool IsPcmDepthFormat(int32_t format)
{
    switch (format) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 12: case 13: case 22:
        return true;
    default:
        return false;
    }
}

// The description the encoder gives of its settings (selector 2), as the
// encoding sub-preset would show it.
QString EncodingDescription(const TAudioFileFormatConfig& config)
{
    const TFileFormatEntry* entry = config.audioFormatEntry;
    if (!entry || !entry->info.encodingSettings)
        return {};
    TFIO_FileProperties properties;
    properties.channels = ChannelCountForMode(config.channelMode, 2, kChannelsPerEncoder);
    properties.sampleRate = config.sampleRate != 0 ? config.sampleRate : 44100;
    properties.bitsPerSample = config.bitDepth;
    properties.encoderSettings = config.encodingSettings;
    QString text;
    try {
        entry->info.encodingSettings(nullptr, &properties, 2, &text);
    } catch (...) {
        return {};
    }
    return text;
}

// The old ID3v1 block of MP3 presets becomes an "id31" chunk.
QByteArray ConvertOldId3Block(const QByteArray& block)
{
    return MakeMetadataChunk("id31", block);
}

} // namespace

// ---- Construction and value ------------------------------------------------

TAudioFileFormatConfig::TAudioFileFormatConfig()
{
    resetFormat();
    updateDerived();
}

TAudioFileFormatConfig::TAudioFileFormatConfig(const TSamplePattern& pattern, int32_t rate, int32_t mode)
    : TAudioFileFormatConfig()
{
    const bool wave = (pattern.sampleFormat & kLittleEndian) != 0 || pattern.bitsPerSample == 8 || mode == 1;
    fileType = audioFormat = wave ? kFileTypeWave : kFileTypeAiff;
    fileExt = wave ? "wav" : "aif";
    channelMode = kChannelsMultiChannel;
    channelsAsSource = false;
    sampleRateAsSource = false;
    sampleRate = rate;
    bitDepth = pattern.signedBitDepth();
    if (mode == 1 && std::abs(NumBitsInTempFiles()) > std::abs(bitDepth))
        bitDepth = NumBitsInTempFiles();
    bitDepthAsSource = false;
    updateDerived();
}

TAudioFileFormatConfig::TAudioFileFormatConfig(const TSamplePattern& pattern, int32_t mode)
    : TAudioFileFormatConfig(pattern, pattern.sampleRate, mode)
{
}

TAudioFileFormatConfig::TAudioFileFormatConfig(const TFileFormatSpec& spec)
{
    metadataOptions = spec.metadataOptions;
    resetFormat();
    fileType = spec.fileType;
    audioFormat = spec.encodingType;
    const int32_t channels = spec.properties.channels;
    channelMode = channels == 1 ? kChannelsMonoMix : channels == 2 ? kChannelsStereo : kChannelsMultiChannel;
    sampleRate = spec.properties.sampleRate;
    bitDepth = spec.properties.bitsPerSample;
    encodingSettings = spec.properties.encoderSettings;
    metadataSettings = spec.properties.attributeBytes;
    updateDerived();
}

TAudioFileFormatConfig::TAudioFileFormatConfig(const TAudioFileFormatConfig& other)
    : AFileFormat(other)
    , TRefCounted<>(other)
{
    *this = other;
}

TAudioFileFormatConfig& TAudioFileFormatConfig::operator=(const TAudioFileFormatConfig& other)
{
    if (this == &other)
        return *this;
    AFileFormat::operator=(other);
    fileType = other.fileType;
    audioFormat = other.audioFormat;
    channelMode = other.channelMode;
    channelLayoutCode = other.channelLayoutCode;
    sampleRate = other.sampleRate;
    bitDepth = other.bitDepth;
    resamplingQuality = other.resamplingQuality;
    encodingSettings = other.encodingSettings;
    metadataSettings = other.metadataSettings;
    extraSettings = other.extraSettings;
    metadataPolicy = other.metadataPolicy;
    channelsAsSource = other.channelsAsSource;
    sampleRateAsSource = other.sampleRateAsSource;
    bitDepthAsSource = other.bitDepthAsSource;
    fileExt = other.fileExt;
    contextName = other.contextName;
    metadataOptions = other.metadataOptions;
    fileTypeEntry = other.fileTypeEntry;
    audioFormatEntry = other.audioFormatEntry;
    return *this;
}

int TAudioFileFormatConfig::differs(const TAudioFileFormatConfig& other) const
{
    if (fileType != other.fileType || audioFormat != other.audioFormat)
        return 2;
    if (supportsBitDepth() && PairDiffers(bitDepthAsSource, bitDepth, other.bitDepthAsSource, other.bitDepth))
        return 1;
    if (PairDiffers(sampleRateAsSource, sampleRate, other.sampleRateAsSource, other.sampleRate))
        return 1;
    if (PairDiffers(channelsAsSource, channelMode, other.channelsAsSource, other.channelMode)
        || !(metadataOptions == other.metadataOptions))
        return 1;
    if (metadataPolicy != other.metadataPolicy)
        return 1;
    if (metadataPolicy != 0 && metadataPolicy != kMetadataNothing && metadataPolicy != kMetadataInherit
        && metadataSettings != other.metadataSettings)
        return 1;
    if (fileExt != other.fileExt || encodingSettings != other.encodingSettings)
        return 1;
    return 0;
}

void TAudioFileFormatConfig::setDefaultValues()
{
    *this = TAudioFileFormatConfig();
}

void TAudioFileFormatConfig::resetFormat()
{
    fileType = audioFormat = kFileTypeWave;
    channelMode = kChannelsMatchInput;
    sampleRate = 0;
    bitDepth = 0;
    resamplingQuality = -1;
    metadataPolicy = kMetadataInherit;
    channelsAsSource = sampleRateAsSource = bitDepthAsSource = true;
    encodingSettings.clear();
    metadataSettings.clear();
    extraSettings.clear();
    fileExt = "wav";
}

void TAudioFileFormatConfig::updateDerived()
{
    fileTypeEntry = FindFileFormatEntry(fileType);
    audioFormatEntry = FindFileFormatEntry(audioFormat);
    formatKey = TypeKey(audioFormatEntry, audioFormat);
    fileExt = DefaultFileExtension(fileExt, fileType, fileTypeEntry, encodingSettings);
}

// ---- Title -------------------------------------------------------------------

QString TAudioFileFormatConfig::contentsToTitle(bool rawTypeTexts, bool withMetadata) const
{
    if (!isValid())
        return {};
    TAudioFileFormatConfig current(*this);
    current.updateDerived();

    QString title;
    const auto add = [&title](const QString& part) {
        if (part.isEmpty())
            return;
        if (!title.isEmpty())
            title += QStringLiteral(" / ");
        title += part;
    };

    if (current.fileTypeEntry) {
        add(current.fileTypeEntry->info.name);
    } else {
        switch (current.fileType) {
        case kFileTypeWindowsMedia: add(FormatText("WMA")); break;
        case kFileTypeMuLaw: add(FormatText("Ulaw")); break;
        case kFileTypeALaw: add(FormatText("Alaw")); break;
        case kFileTypeAu: add(FormatText("Au")); break;
        case kFileTypeAiff: add(FormatText("Aiff")); break;
        case kFileTypeRawLittleEndian:
            if (rawTypeTexts)
                add(FormatText("Raw Audio File format (little endian)"));
            break;
        case kFileTypeRawBigEndian:
            if (rawTypeTexts)
                add(FormatText("Raw Audio File format (big endian)"));
            break;
        case kFileTypeWave: {
            QString format;
            if (current.audioFormat == kFileTypeWave)
                format = FormatText("PCM");
            else if (current.audioFormat == kFileTypeMuLaw)
                format = FormatText("Ulaw");
            else if (current.audioFormat == kFileTypeALaw)
                format = FormatText("Alaw");
            else if (current.audioFormatEntry)
                format = current.audioFormatEntry->info.name;
            add(FormatText("Wav", "file format WAV") + QStringLiteral(" (") + format + u')');
            break;
        }
        case kMatchSourceFileType:
            return FormatText("Match Source File");
        default:
            KZ_NO_GO_ONCE("ap_contentsToTitle", 3090);
            break;
        }
    }
    if (current.channelMode != kChannelsMatchInput)
        add(ChannelModeTitle(current.channelMode));
    if (current.sampleRate != 0)
        add(SampleRateText(current.sampleRate));
    if (IsPcmDepthFormat(current.audioFormat))
        add(BitDepthText(current.bitDepth));
    else
        add(EncodingDescription(current));
    // The metadata sub-preset of a value not loaded from a file has no name
    // of its own; only the dialog layer's wrapper can name it.
    (void)withMetadata;
    return title;
}

// ---- Derived data ------------------------------------------------------------

QString TAudioFileFormatConfig::pathWithExtension(const QString& path) const
{
    if (fileExt.isEmpty())
        return path;
    QString accepted;
    if (fileTypeEntry)
        accepted = fileTypeEntry->info.writeSuffixes;
    else if (audioFormat == kFileTypeWave)
        accepted = QStringLiteral("wav|bwf|amb|ambix");
    const QString ext = FileExtensionOf(path);
    for (const QString& item : accepted.split(QRegularExpression(QStringLiteral("[|;]")), Qt::SkipEmptyParts))
        if (!ext.isEmpty() && item.trimmed().compare(ext, Qt::CaseInsensitive) == 0)
            return path;
    return ReplaceExtension(path, QString::fromUtf8(fileExt));
}

int32_t TAudioFileFormatConfig::sampleFormatWord(int32_t defaultBits) const
{
    const int32_t bits = bitDepth != 0 ? bitDepth : defaultBits;
    if (audioFormatEntry) {
        const bool bigEndian = (audioFormatEntry->info.flags & kFioFormatBigEndian) != 0;
        return TSamplePattern::formatFromBits(bits, bigEndian ? kBigEndian : kLittleEndian);
    }
    switch (audioFormat) {
    case kFileTypeMuLaw:
        return kFormatMuLaw;
    case kFileTypeALaw:
        return kFormatALaw;
    case kFileTypeAu:
        if (bits == 8)
            return kFormatMuLaw;
        return TSamplePattern::formatFromBits(bits, kBigEndian);
    case kFileTypeRawBigEndian:
    case kFileTypeAiff:
    case kFileTypeSoundDesigner2:
        return TSamplePattern::formatFromBits(bits, kBigEndian);
    default:
        return TSamplePattern::formatFromBits(bits, kLittleEndian);
    }
}

TSamplePattern TAudioFileFormatConfig::outputSamplePattern(int32_t layoutCode, int32_t channelCount) const
{
    int32_t code = layoutCode;
    if (channelMode >= kChannelsLeft && channelMode <= kChannelsMonoMix6dB)
        code = kLayoutMono;
    else if (channelMode == kChannelsStereo)
        code = kLayoutStereo;
    else if (code == -1)
        code = kLayoutStereo;
    TChannelLayout layout(kLayoutStereo);
    if (code == kLayoutUnspecified)
        layout = TChannelLayout(std::max(channelCount, 1));
    else
        layout.setLayout(code);
    return TSamplePattern(sampleFormatWord(-32), layout, sampleRate);
}

TFIO_FileProperties TAudioFileFormatConfig::toFileProperties(int32_t sourceChannels) const
{
    TFIO_FileProperties properties;
    int32_t channels = encoderChannelCount(sourceChannels);
    if (channels <= 0) {
        channels = ChannelCountForMode(channelMode, 2, kChannelsRendered);
        if (channels == -1)
            channels = sourceChannels;
    }
    properties.channels = channels;
    properties.sampleRate = sampleRate;
    properties.bitsPerSample = bitDepth;
    if (audioFormatEntry) {
        if (audioFormatEntry->isReadInPlace(bitDepth))
            properties.flags |= kFioPlainPcm;
        const uint32_t capabilities = audioFormatEntry->capabilities(&properties);
        properties.flags |= capabilities & (kFioBigEndian | kFioUnsigned8);
    } else {
        switch (audioFormat) {
        case 1: case 2: case 3: case 4: case 5: case 12: case 15: case 17: case 22:
            properties.flags |= kFioPlainPcm;
            break;
        default:
            break;
        }
        if (audioFormat == 2 || audioFormat == 4 || audioFormat == 5 || audioFormat == 12)
            properties.flags |= kFioBigEndian;
        if (audioFormat == kFileTypeWave && bitDepth == 8)
            properties.flags |= kFioUnsigned8;
    }
    properties.encoderSettings = encodingSettings;
    properties.attributeBytes = metadataSettings;
    properties.extraBytes = extraSettings;
    return properties;
}

int32_t TAudioFileFormatConfig::encoderChannelCount(int32_t channels) const
{
    if (!audioFormatEntry || !audioFormatEntry->info.encoderQuery)
        return 0;
    try {
        TFIO_FileProperties properties;
        properties.channels = ChannelCountForMode(channelMode, channels, kChannelsRendered);
        properties.sampleRate = sampleRate;
        properties.bitsPerSample = bitDepth;
        properties.encoderSettings = encodingSettings;
        int32_t count = int32_t(audioFormatEntry->info.encoderQuery(1, &properties));
        if (count == 0)
            count = properties.channels;
        if (audioFormatEntry->info.valueHook)
            audioFormatEntry->info.valueHook(nullptr, &count);
        return count;
    } catch (...) {
        return 0;
    }
}

int64_t TAudioFileFormatConfig::framesForBytes(int64_t bytes, int32_t channels, bool channelsFixed) const
{
    if (!channelsFixed) {
        const int32_t count =
            ChannelCountForMode(channelMode, channelMode == kChannelsMultiChannel ? channels : 2, kChannelsRendered);
        if (count != -1)
            channels = count;
    }
    if (channels < 1)
        channels = 2;
    int32_t bits = std::abs(bitDepth);
    if (bits == 20)
        bits = 24;
    else if (bits == 0)
        bits = 16;
    double frames = double(bytes) * 8.0 / (double(channels) * bits);
    if (audioFormatEntry && audioFormatEntry->info.encoderQuery) {
        try {
            TFIO_FileProperties properties;
            properties.channels = channels;
            properties.sampleRate = sampleRate;
            properties.bitsPerSample = bitDepth;
            properties.encoderSettings = encodingSettings;
            const double ratio = audioFormatEntry->info.encoderQuery(0, &properties);
            if (ratio != 0.0)
                frames /= ratio;
        } catch (...) {
        }
    }
    return int64_t(frames);
}

int64_t TAudioFileFormatConfig::estimatedFileSize(int64_t frames, int32_t channels) const
{
    if (frames <= 0)
        return 0;
    const int64_t f = framesForBytes(100000, channels, false);
    return f == 0 ? frames : int64_t(double(frames) * 100000.0 / double(f));
}

bool TAudioFileFormatConfig::supportsBitDepth() const
{
    return !audioFormatEntry || audioFormatEntry->isReadInPlace(bitDepth);
}

bool TAudioFileFormatConfig::usesMediaFoundationAacEncoder() const
{
    if (audioFormat != kFileTypeAac)
        return false;
    const TAacSettingsInfo info = ReadAacSettings(encodingSettings);
    return info.valid && info.encoder == 1;
}

// ---- Archive -------------------------------------------------------------------

void TAudioFileFormatConfig::writeFields(TArchiveSerializer& writer) const
{
    writer.writeInt(fileType, "fty");
    writer.writeInt(audioFormat, "ffo");
    writer.writeInt(channelMode, "cha");
    writer.writeInt(sampleRate, "sr");
    writer.writeInt(bitDepth, "bit");
    writer.writeInt(metadataPolicy, "mdp");
    writer.writeBool(channelsAsSource, "chm");
    writer.writeBool(sampleRateAsSource, "sri");
    writer.writeBool(bitDepthAsSource, "bai");
    if (!encodingSettings.isEmpty())
        writer.writeBytes(encodingSettings, "enc");
    if (!metadataSettings.isEmpty())
        writer.writeBytes(metadataSettings, "att");
    writer.writeCString(fileExt, "ext");
    writer.writeCString(contextName, "con");
    TArchiveWriteSection options(writer, "pop");
    for (int i = 0; i < TMetadataOptions::kCount; ++i)
        writer.writeBool(metadataOptions.flags[size_t(i)], kOptionTags[i]);
}

void TAudioFileFormatConfig::readFields(TArchiveDeserializer& reader)
{
    resetFormat();
    fileType = reader.readInt(fileType, "fty");
    audioFormat = reader.readInt(audioFormat, "ffo");
    channelMode = reader.readInt(channelMode, "cha");
    sampleRate = reader.readInt(sampleRate, "sr");
    bitDepth = reader.readInt(bitDepth, "bit");
    metadataPolicy = reader.readInt(metadataPolicy, "mdp");
    channelsAsSource = reader.readBool(false, "chm") || channelMode == 0;
    sampleRateAsSource = reader.readBool(false, "sri") || sampleRate == 0;
    bitDepthAsSource = reader.readBool(false, "bai") || bitDepth == 0;
    encodingSettings = reader.readBytes(QByteArray(), "enc");
    metadataSettings = reader.readBytes(QByteArray(), "att");
    if (audioFormat == kFileTypeMpegLayer3 && metadataSettings.size() > 2 && metadataSettings.startsWith("TAG"))
        metadataSettings = ConvertOldId3Block(metadataSettings);
    fileExt = reader.readCString(fileExt, "ext");
    contextName = reader.readCString(contextName, "con");
    {
        TArchiveReadSection options(reader, "pop");
        if (options.exists())
            for (int i = 0; i < TMetadataOptions::kCount; ++i)
                metadataOptions.flags[size_t(i)] = reader.readBool(metadataOptions.flags[size_t(i)], kOptionTags[i]);
    }
    updateDerived();
}

void TAudioFileFormatConfig::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeFields(writer);
}

bool TAudioFileFormatConfig::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    readFields(reader);
    return true;
}

// ---- Channel modes -------------------------------------------------------------

namespace {

QString g_leftSuffix = QStringLiteral("_L");
QString g_rightSuffix = QStringLiteral("_R");

QString InsertSuffix(const QString& path, const QString& suffix)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot > separator ? path.left(dot) : path;
    const QString ext = dot > separator ? path.mid(dot) : QString();
    if (stem.endsWith(suffix))
        return path;
    return stem + suffix + ext;
}

} // namespace

void SetDualMonoSuffixes(const QString& left, const QString& right)
{
    g_leftSuffix = left;
    g_rightSuffix = right;
}

bool OutputsMonoFiles(int32_t mode)
{
    switch (mode) {
    case kChannelsLeft: case kChannelsRight: case kChannelsMonoMix: case kChannelsMonoMix3dB:
    case kChannelsMonoMix6dB: case kChannelsDualMono: case kChannelsMultiMono:
        return true;
    case kChannelsStereo: case kChannelsMultiStereoMono: case kChannelsMultiChannel: case kChannelsMultiStereo:
        return false;
    default:
        KZ_NO_GO_ONCE("OutputsMonoFiles", 1755);
        return true;
    }
}

int32_t ChannelCountForMode(int32_t mode, int32_t defaultCount, int32_t purpose)
{
    switch (mode) {
    case kChannelsLeft: case kChannelsRight: case kChannelsMonoMix: case kChannelsMonoMix3dB:
    case kChannelsMonoMix6dB:
        return 1;
    case kChannelsStereo:
        return 2;
    case kChannelsDualMono:
        return purpose == kChannelsRendered ? 2 : 1;
    case kChannelsMultiMono:
        return purpose == kChannelsPerFile ? 1 : -1;
    case kChannelsMultiStereoMono:
    case kChannelsMultiStereo:
        return purpose == kChannelsPerFile ? 2 : -1;
    default:
        return defaultCount;
    }
}

QString ChannelModeText(int32_t mode, bool sourceIsMono)
{
    switch (mode) {
    case kChannelsMatchInput: return FormatText("Match Input Stream");
    case kChannelsLeft: return sourceIsMono ? FormatText("Mono") : FormatText("Left Channel");
    case kChannelsRight: return FormatText("Right Channel");
    case kChannelsMonoMix: return sourceIsMono ? FormatText("Mono") : FormatText("Mono (Mix)");
    case kChannelsMonoMix3dB: return FormatText("Mono (Mix -3 dB)");
    case kChannelsMonoMix6dB: return FormatText("Mono (Mix -6 dB)");
    case kChannelsStereo: return FormatText("Stereo");
    case kChannelsDualMono: return FormatText("Dual Mono");
    case kChannelsMultiMono: return FormatText("Multi Mono");
    case kChannelsMultiStereoMono: return FormatText("Multi Stereo/Mono");
    case kChannelsMultiChannel: return FormatText("Multi Channel");
    case kChannelsMultiStereo: return FormatText("Multi Stereo");
    default: return {};
    }
}

QString ChannelModeTitle(int32_t mode)
{
    switch (mode) {
    case kChannelsLeft: return FormatText("L-channel", "left short version");
    case kChannelsRight: return FormatText("R-channel", "right short version");
    case kChannelsMonoMix: return FormatText("Mono");
    case kChannelsMonoMix3dB: return FormatText("Mono-3dB");
    case kChannelsMonoMix6dB: return FormatText("Mono-6dB");
    case kChannelsMatchInput: return {};
    default: return ChannelModeText(mode, false);
    }
}

int32_t OutputFileCountForMode(int32_t mode, const TChannelLayout& layout, int32_t& monoCount)
{
    const int32_t channels = layout.channelCount;
    switch (mode) {
    case kChannelsLeft: case kChannelsRight: case kChannelsMonoMix: case kChannelsMonoMix3dB:
    case kChannelsMonoMix6dB:
        monoCount = 1;
        return 1;
    case kChannelsDualMono:
        monoCount = 2;
        return 2;
    case kChannelsMultiMono:
        monoCount = channels;
        return channels;
    case kChannelsMultiStereoMono: {
        int32_t files = 0;
        monoCount = 0;
        for (const TChannelGroup& group : LayoutGroups(layout.layout)) {
            if (group.channelCount == 0)
                continue;
            ++files;
            if (group.channelCount != 2)
                ++monoCount;
        }
        return files;
    }
    case kChannelsMultiStereo:
        monoCount = 0;
        return (channels + 1) / 2;
    default:
        monoCount = 0;
        return 1;
    }
}

QString TModeOutputPaths::suffixOf(const QString& path) const
{
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (paths[i].compare(path, Qt::CaseInsensitive) == 0)
            return suffixes.value(i);
    return {};
}

TModeOutputPaths OutputFilePathsForMode(const QString& basePath, int32_t mode, const TChannelLayout& layout)
{
    TModeOutputPaths result;
    const auto add = [&](const QString& suffix) {
        result.paths.append(InsertSuffix(basePath, suffix));
        result.suffixes.append(suffix);
    };
    switch (mode) {
    case kChannelsDualMono:
        add(g_leftSuffix);
        add(g_rightSuffix);
        break;
    case kChannelsMultiMono:
        if (layout.channelCount > 1) {
            const TSpeakerMap::Ptr speakers = layout.speakerMap();
            for (int32_t i = 0; i < layout.channelCount; ++i) {
                const ESpeaker speaker = speakers && i < speakers->size() ? speakers->at(i) : kSpeakerNone;
                const QString label = SpeakerLabel(speaker, false);
                // Two files must never share a name: an unnamed speaker gets its number.
                add(label.isEmpty() ? QString::number(i + 1) : label);
            }
        }
        break;
    case kChannelsMultiStereo: {
        // An odd count ends with a mono file.
        const int32_t n = (layout.channelCount + 1) / 2;
        if (n > 1)
            for (int32_t i = 1; i <= n; ++i)
                add(QString::number(i));
        break;
    }
    case kChannelsMultiStereoMono: {
        const TChannelGroups groups = LayoutGroups(layout.layout);
        int32_t nonEmpty = 0;
        for (const TChannelGroup& group : groups)
            nonEmpty += group.channelCount != 0 ? 1 : 0;
        if (nonEmpty > 1)
            for (int32_t g = 0; g < int32_t(groups.size()); ++g)
                if (groups[size_t(g)].channelCount != 0) {
                    const TSpeakerMap::Ptr speakers = GroupSpeakerMap(layout.layout, g);
                    const QString label = speakers ? SpeakerLabels(*speakers, false) : QString();
                    add(label.isEmpty() || label == QStringLiteral("-") ? QString::number(g + 1) : label);
                }
        break;
    }
    default:
        break;
    }
    if (result.paths.isEmpty()) {
        result.paths.append(basePath);
        result.suffixes.append(QString());
    }
    return result;
}

QString BitDepthText(int32_t signedBitDepth)
{
    switch (signedBitDepth) {
    case 8: return FormatText("8 bit");
    case 16: return FormatText("16 bit");
    case 20: return FormatText("20 bit");
    case 24: return FormatText("24 bit");
    case 32: return FormatText("32 bit");
    case -32: return FormatText("32 bit float");
    case -64: return FormatText("64 bit float");
    default: return {};
    }
}

QString SampleRateText(int32_t rate)
{
    const QByteArray digits = QByteArray::number(std::abs(rate));
    return QString::fromLatin1((rate < 0 ? "-" : "") + GroupDigits(digits)) + QStringLiteral(" Hz");
}

#undef KZ_NO_GO_ONCE
