#include "source/codecs/mp3/mp3_entry.h"

#include "source/audio_files/formats/metadata_chunks.h"
#include "source/codecs/builtin_entries.h"
#include "source/codecs/mp3/mp3_reading.h"
#include "source/codecs/mp3/mp3_settings.h"
#include "source/codecs/mp3/mp3_writing.h"
#include "source/codecs/mp3/mpeg_audio_scanner.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file.h"
#include "foundation/numbers/time_conversion.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace {

constexpr int32_t kMp3FormatId = 8;

FIO_THostInfo g_mp3Host;

// The first bytes of an ID3v1 field up to its first NUL, trimmed.
QByteArray FixedFieldText(const QByteArray& block, int offset)
{
    QByteArray field = block.mid(offset, 30);
    const qsizetype nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    return field.trimmed();
}

} // namespace

const FIO_THostInfo& Mp3HostInfo()
{
    return g_mp3Host;
}

TMp3SettingsDialog& Mp3SettingsDialog()
{
    static TMp3SettingsDialog dialog = nullptr;
    return dialog;
}

int32_t Mp3FileFormatEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index > 0 || !info)
        return 0;
    KeepHostInfo(g_mp3Host, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kMp3FormatId));
    SetAdjustFormat(*info, &Mp3AdjustFormat);
    info->probe = reinterpret_cast<FIO_Probe>(&Mp3Probe);
    info->readProperties = reinterpret_cast<FIO_ReadProperties>(&Mp3GetProperties);
    info->encodingSettings = &Mp3EncoderSettings;
    info->encoderQuery = &Mp3Estimate;
    info->openDecoder = &Mp3OpenRead;
    SetRead(*info, &Mp3Read);
    SetCloseRead(*info, &Mp3CloseRead);
    info->openEncoder = &Mp3OpenWrite;
    SetWrite(*info, &Mp3Write);
    SetFinishWrite(*info, &CB_EndEncoding);
    SetMakeWaveFormat(*info, &Mp3MakeWaveFormat);
    return 1;
}

int32_t Mp3AdjustFormat(int32_t* sampleRate, int32_t* channels)
{
    return LimitChannelsAndRate(sampleRate, channels, 2, {16000, 22050, 24000, 32000, 44100, 48000});
}

int32_t Mp3Probe(FIO_HostFile*, const uint8_t*, int32_t, const char* extension)
{
    return ProbeByExtension(extension, "mp3");
}

double Mp3Estimate(int32_t what, const TFIO_FileProperties* properties)
{
    TMp3EncoderSettings settings;
    if (what != 0 || !properties || properties->channels == 0 || properties->sampleRate == 0
        || !TMp3EncoderSettings::fromBytes(Settings(*properties), settings))
        return 0.0;
    const double bytesPerSample = properties->bitsPerSample == 0 ? 2.0 : std::abs(properties->bitsPerSample) / 8.0;
    return (settings.bitRate / 8.0) / (double(properties->sampleRate) * properties->channels * bytesPerSample);
}

int32_t Mp3EncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TMp3EncoderSettings settings;
    const bool valid = TMp3EncoderSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TMp3EncoderSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text) {
            *text = settings.encoder == int32_t(EMp3EncoderKind::Lame) ? QStringLiteral("Lame Encoder - ")
                                                                        : QStringLiteral("Fraunhofer - ");
            *text += settings.constantBitRate ? QStringLiteral("CBR %1 kbps").arg(settings.bitRate / 1000)
                                              : QStringLiteral("VBR");
        }
        return 0;
    }
    QByteArray edited = valid ? Settings(*properties) : TMp3EncoderSettings().toBytes();
    if (!Mp3SettingsDialog() || !Mp3SettingsDialog()(parent, edited, properties->channels, properties->sampleRate))
        return -1;
    Settings(*properties) = edited;
    return 0;
}

void* Mp3MakeWaveFormat(const TFIO_FileProperties* properties)
{
    if (!properties || !g_mp3Host.allocate)
        return nullptr;
    TMp3EncoderSettings settings;
    TMp3EncoderSettings::fromBytes(Settings(*properties), settings);
    auto* block = static_cast<uint8_t*>(g_mp3Host.allocate(40, 1));
    if (!block)
        return nullptr;
    const bool variable = settings.constantBitRate == 0;
    const int32_t rate = properties->sampleRate;
    qToLittleEndian<quint16>(0x50, block);
    qToLittleEndian<quint16>(quint16(properties->channels), block + 2);
    qToLittleEndian<quint32>(quint32(rate), block + 4);
    qToLittleEndian<quint32>(quint32(settings.bitRate / 8), block + 8);
    qToLittleEndian<quint16>(quint16(variable || rate <= 0 ? 1 : int64_t(144) * settings.bitRate / rate), block + 12);
    qToLittleEndian<quint16>(0, block + 14);
    qToLittleEndian<quint16>(22, block + 16);
    qToLittleEndian<quint16>(4, block + 18);
    qToLittleEndian<quint32>(quint32(settings.bitRate), block + 20);
    quint16 mode = 1;
    if (properties->channels == 1)
        mode = 8;
    else if (settings.stereoMode == 3)
        mode = 2;
    else if (settings.stereoMode == 4)
        mode = 4;
    qToLittleEndian<quint16>(mode, block + 24);
    qToLittleEndian<quint16>(properties->channels == 2 && settings.intensityStereo ? 15 : 0, block + 26);
    qToLittleEndian<quint16>(0, block + 28);
    quint16 headFlags = 0x10;
    if (settings.privateBit)
        headFlags |= 1;
    if (settings.copyright)
        headFlags |= 2;
    if (settings.original)
        headFlags |= 4;
    if (settings.checksum)
        headFlags |= 8;
    qToLittleEndian<quint16>(headFlags, block + 30);
    return block;
}

int32_t Mp3GetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream)
{
    if (!file || !properties)
        return -1;
    try {
        auto* hostFile = reinterpret_cast<IFile*>(file);
        TByteSource source;
        source.size = hostFile->size();
        source.read = [file](int64_t position, void* buffer, int32_t count) {
            return g_mp3Host.readFile && g_mp3Host.readFile(file, position, buffer, count) == 0;
        };
        const int64_t start = stream ? std::max<int64_t>(stream->dataOffset, 0) : 0;
        const int64_t given = stream ? stream->frameCount : -1; // the data size; 0 or less: to the end
        const int64_t declaredFrames = stream ? stream->declaredFrameCount : 0;
        const TMpegScanResult scan = ScanMpegAudioFile(source, true, start, given);
        if (!scan.found || scan.channels < 1 || scan.channels > 6 || scan.sampleRate <= 0)
            return -1;
        properties->channels = scan.channels;
        properties->sampleRate = scan.sampleRate;
        properties->dataOffset = scan.firstFrameOffset;
        // Where the scanned area ends, so that the reader decodes from the
        // first frame to its end (also inside a RIFF file).
        DataSize(*properties) = start + scan.dataSize;
        int64_t frames = 0;
        if (declaredFrames > 0)
            frames = declaredFrames;
        else if (scan.durationMs > 0)
            frames = MillisecondsToSamples(scan.durationMs, scan.sampleRate);
        else if (scan.bitRate > 0)
            frames = scan.dataSize * scan.sampleRate * 8 / scan.bitRate;
        SetFrameCount(*properties, frames);
        BitRate(*properties) = scan.bitRate;
        DecoderFlag(*properties) = scan.decoderFlag;
        FifthFormatWord(*properties) = 2;
        properties->bitsPerSample = -32;
        Settings(*properties).clear();
        Metadata(*properties).clear();
        Metadata2(*properties).clear();
        QByteArray id3v1;
        QByteArray id3v2;
        for (const QByteArray& tag : scan.tags) {
            if (tag.size() == 128 && tag.startsWith("TAG"))
                id3v1 = tag;
            else if (tag.size() > 3 && IsId3v2Header(reinterpret_cast<const uint8_t*>(tag.constData()), tag.size(),
                                                     nullptr))
                id3v2 += tag;
        }
        if (!id3v2.isEmpty())
            Metadata(*properties) += MakeMetadataChunk("id3 ", id3v2);
        if (!id3v1.isEmpty())
            Metadata(*properties) += MakeMetadataChunk("id31", id3v1);
        for (QByteArray& text : properties->byteStrings)
            text.clear();
        if (!id3v1.isEmpty()) {
            const std::pair<int, int> fields[] = {{3, 0}, {33, 1}, {97, 5}};
            for (const auto& [offset, slot] : fields) {
                if (id3v1[offset] != '\0')
                    properties->byteStrings[slot] = FixedFieldText(id3v1, offset);
            }
        }
        return 0;
    } catch (...) {
        return -1;
    }
}
