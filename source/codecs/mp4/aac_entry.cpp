#include "source/codecs/mp4/aac_entry.h"

#include "source/audio_files/formats/metadata_chunks.h"
#include "source/codecs/builtin_entries.h"
#include "source/codecs/codec_hooks.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/entry_writing.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/host_file.h"
#include "source/codecs/mp4/aac_library.h"
#include "source/codecs/mp4/mp4_metadata.h"
#include "source/codecs/progress_monitor.h"
#include "source/codecs/properties_fields.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/text/any_string_view.h"

#include <QtCore/QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include <memory>

namespace {

constexpr int32_t kAacFormatId = 27;
constexpr uint32_t kAacFlags = 0x2803;
constexpr uint32_t kExternalEncoderFlags = 0xA80F;

FIO_THostInfo g_aacHost;

// The work the entry does itself: decoding through FFmpeg's program into a
// raw file (the host calls decodeToFile), and encoding through it.
struct TAacOwnDecoder
{
    TOwnHandle tag;
    QString unused;
};

struct TAacOwnEncoder
{
    TOwnHandle tag;
    QString destination;
    TMp4ItemList items;
    TFIO_FileProperties properties;
    std::unique_ptr<TFile> raw; // deleted when it closes, on every way out
    int64_t bytes = 0;
    bool failed = false;
};

QByteArray MetadataOfItems(const TMp4ItemList& items)
{
    const auto convert = CodecHooks().mp4ItemsToMetadata;
    return convert && !items.isEmpty() ? convert(items) : QByteArray();
}

TMp4ItemList ItemsOfMetadata(const QByteArray& metadata)
{
    const auto convert = CodecHooks().metadataToMp4Items;
    return convert && !metadata.isEmpty() ? convert(metadata) : TMp4ItemList();
}

bool HasId3Chunk(const QByteArray& metadata)
{
    for (const char* id : {"id3 ", "ID3 ", "ID32"}) {
        if (!FindMetadataChunk(metadata, id).isEmpty())
            return true;
    }
    return false;
}

QString NoticeText()
{
    return QStringLiteral("FFmpeg AAC codec (libavcodec %1), %2")
        .arg(QString::fromUtf8(av_version_info()), QString::fromUtf8(avcodec_license()));
}

} // namespace

int32_t AacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0 || !info)
        return 0;
    KeepHostInfo(g_aacHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kAacFormatId));
    info->information = NoticeText();
    SetAdjustFormat(*info, &AacAdjustFormat);
    info->capabilityQuery = &AacGetFlags;
    info->probe = &AacProbe;
    info->readProperties = &AacGetProperties;
    info->encodingSettings = &AacEncoderSettings;
    info->encoderQuery = &AacEstimate;
    SetEditMetadata(*info, &AacEditMetadata);
    info->openDecoder = &AacOpenRead;
    SetRead(*info, &AacRead);
    SetCloseRead(*info, &AacCloseRead);
    info->openEncoder = &AacOpenWrite;
    SetWrite(*info, &AacWrite);
    SetFinishWrite(*info, &AacFinishWrite);
    info->fileDecoder = [](const QString& source, const QString& target, AExecutor*, double seconds) {
        return FFmpeg::DecodeToFloatFile(source, target, TProgressMonitor{}, seconds);
    };
    SetFinishExternal(*info, &AacFinishExternal);
    return 1;
}

void RegisterAac()
{
    RegisterFileFormatEntries(&AacEntry);
}

int32_t AacAdjustFormat(int32_t* sampleRate, int32_t* channels)
{
    return AAC_EncoderCan(sampleRate, channels);
}

uint32_t AacGetFlags(const TFIO_FileProperties* properties)
{
    TAacSettings settings;
    if (!properties || !TAacSettings::fromBytes(Settings(*properties), settings))
        return kAacFlags;
    if (settings.encoder == 1)
        return kExternalEncoderFlags;
    return settings.fileKind == 1 ? kAacFlags | uint32_t(EFioFlag::FIO_WritesByPath) : kAacFlags;
}

int32_t AacProbe(FIO_HostFile* file, const uint8_t*, int32_t, const char* extension)
{
    if (!extension)
        return 0;
    static const QStringList kExtensions{"aac", "mp4", "m4a", "m4b", "m4r", "3gp", "latm", "adts"};
    if (!kExtensions.contains(QString::fromUtf8(extension).toLower()))
        return 0;
    TFIO_FileProperties scratch;
    return AacGetProperties(file, &scratch, nullptr) == 0 ? 1 : 0;
}

int32_t AacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties)
        return -1;
    TMp4ItemList items;
    if (AAC_GetFileProperties(g_aacHost, file, properties, items)) {
        Metadata(*properties) = MetadataOfItems(items);
        return 0;
    }
    const QString path = HostFilePath(file);
    if (FFmpeg::ProbeAudioFile(path, *properties, {QStringLiteral("aac"), QStringLiteral("alac")})) {
        properties->bitsPerSample = -32;
        SetExternalDecoder(*properties, true);
        Metadata(*properties) = MetadataOfItems(ReadMp4ItemsFromPath(path));
        return 0;
    }
    return -1;
}

int32_t AacEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TAacSettings settings;
    const bool valid = TAacSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TAacSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (!valid || !text)
            return 0;
        QString line = settings.encoder == 1 ? QStringLiteral("MF ") : QStringLiteral("FH ");
        if (settings.encoder == 1)
            line += QStringLiteral("AAC");
        else if (settings.type == 0)
            line += QStringLiteral("AAC-LC");
        else if (settings.type == 2)
            line += QStringLiteral("AAC-HE");
        else if (settings.type == 3)
            line += QStringLiteral("AAC-HE v2");
        line += PresetNameSeparator();
        const int32_t kilobits = settings.bitRate / 1000;
        switch (settings.bitRateMode) {
        case 0:
            line += QStringLiteral("CBR %1 kbps").arg(kilobits);
            break;
        case 1:
            line += QStringLiteral("VBR");
            break;
        case 2:
            line += QStringLiteral("CVBR %1 kbps").arg(kilobits);
            break;
        case 3:
            line += QStringLiteral("ABR %1 kbps").arg(kilobits);
            break;
        default:
            break;
        }
        *text += line;
        return 0;
    }
    TSamplePattern pattern = kDefaultSamplePattern;
    if (properties->channels > 0 && properties->sampleRate > 0)
        properties->toSamplePattern(pattern);
    TAacSettings result = settings;
    const auto dialog = EncodingDialogHooks().showAacEncodingDialog;
    if (!dialog || !dialog(parent, pattern, settings, result))
        return -1;
    Settings(*properties) = result.toBytes();
    return 0;
}

double AacEstimate(int32_t, const TFIO_FileProperties*)
{
    return 0.0;
}

int32_t AacEditMetadata(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char*, QString*)
{
    if (!properties)
        return -1;
    if (mode == 1)
        return HasId3Chunk(Metadata(*properties)) ? 0 : 1;
    if (mode >= 2 && mode <= 5)
        return 255;
    QByteArray edited = Metadata(*properties);
    const auto edit = CodecHooks().editMetadataChunks;
    if (!edit || !edit(windowId, kAacFormatId, edited))
        return 1;
    Metadata(*properties) = edited;
    return 0;
}

void* AacOpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t)
{
    if (!properties)
        return nullptr;
    if (ExternalDecoder(*properties))
        return new TAacOwnDecoder;
    return AAC_InitDecoding(g_aacHost, reinterpret_cast<FIO_HostFile*>(const_cast<void*>(hostFile)), properties);
}

int32_t AacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit)
{
    if (IsOwnHandle(handle))
        return 0; // the file was decoded through decodeToFile
    return AAC_Decode(handle, buffer, int32_t(std::min<uint32_t>(frames, INT32_MAX)), progress, limit);
}

int32_t AacCloseRead(void* handle)
{
    if (IsOwnHandle(handle))
        delete static_cast<TAacOwnDecoder*>(handle);
    else
        AAC_EndDecoding(handle);
    return 0;
}

void* AacOpenWrite(const void* destination, TFIO_FileProperties* properties, QString* error, void*)
{
    TAacSettings settings;
    if (!destination || !properties || !TAacSettings::fromBytes(Settings(*properties), settings))
        return nullptr;
    Settings(*properties) = settings.toBytes();
    const TMp4ItemList items = ItemsOfMetadata(Metadata(*properties));
    if (settings.encoder != 1)
        return AAC_InitEncoding(g_aacHost, destination, properties, items, error);
    if (properties->channels < 1 || properties->sampleRate <= 0)
        return nullptr;
    auto own = std::make_unique<TAacOwnEncoder>();
    own->destination = QString::fromUtf8(static_cast<const char*>(destination));
    own->items = items;
    own->properties = *properties;
    const QFileInfo info(own->destination);
    const TPath raw = GetTempFilePath(TPath(info.absolutePath()), info.completeBaseName(), TAnyStringView("raw"));
    own->raw = std::make_unique<TFile>();
    if (!own->raw->open(raw.toSystemPath(), TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite
                                                          | EOpenFlag::DeleteOnClose | EOpenFlag::NoThrow)))
        return nullptr;
    return own.release();
}

int32_t AacWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                 QString* error)
{
    if (!IsOwnHandle(handle))
        return AAC_Encode(handle, samples, frames, framesDone, bytesSoFar, error);
    auto* own = static_cast<TAacOwnEncoder*>(handle);
    if (frames < 0 || (frames > 0 && !samples) || own->failed)
        return -1;
    const int64_t count = int64_t(frames) * own->properties.channels * 4;
    try {
        if (count > 0)
            own->raw->write(samples, uint32_t(count));
    } catch (...) {
        own->failed = true;
        return -1;
    }
    own->bytes += count;
    if (bytesSoFar)
        *bytesSoFar = own->bytes;
    if (framesDone)
        *framesDone = frames;
    return 0;
}

QStringList AacExternalEncoderArguments(const QString& rawPath, int32_t sampleRate, int32_t channels,
                                        const TAacSettings& settings, const QString& destination)
{
    // FFmpeg's own AAC encoder stands in for Media Foundation's; paths go as
    // "file:" so that none can be read as an option or another protocol.
    return {QStringLiteral("-nostdin"),
            QStringLiteral("-f"),
            QStringLiteral("f32le"),
            QStringLiteral("-ar"),
            QString::number(sampleRate),
            QStringLiteral("-ac"),
            QString::number(channels),
            QStringLiteral("-i"),
            QStringLiteral("file:") + QFileInfo(rawPath).absoluteFilePath(),
            QStringLiteral("-acodec:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QStringLiteral("%1k").arg(settings.bitRate / 1000),
            QStringLiteral("-y"),
            QStringLiteral("file:") + QFileInfo(destination).absoluteFilePath()};
}

int32_t AacFinishExternal(void* handle, void* progress)
{
    if (!IsOwnHandle(handle))
        return 0;
    auto* own = static_cast<TAacOwnEncoder*>(handle);
    TAacSettings settings;
    const int32_t channels = own->properties.channels;
    const int32_t rate = own->properties.sampleRate;
    if (own->failed || !TAacSettings::fromBytes(Settings(own->properties), settings) || channels < 1 || rate <= 0)
        return -1;
    const double seconds = double(own->bytes / (int64_t(channels) * 4)) / rate;
    const TProgressMonitor monitor = progress ? *static_cast<const TProgressMonitor*>(progress) : TProgressMonitor{};
    if (!FFmpeg::RunCommand(AacExternalEncoderArguments(own->raw->path(), rate, channels, settings, own->destination),
                            monitor, seconds))
        return -1;
    const QFileInfo info(own->destination);
    const QString temporary =
        GetTempFilePath(TPath(info.absolutePath()), info.completeBaseName(), TAnyStringView("tmp")).toSystemPath();
    return WriteMp4Items(own->destination, temporary, own->items) ? 0 : -1;
}

int32_t AacFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error)
{
    if (!IsOwnHandle(handle))
        return AAC_EndEncoding(handle, totalFrames, bytesWritten, error);
    std::unique_ptr<TAacOwnEncoder> own(static_cast<TAacOwnEncoder*>(handle));
    own->raw->close(); // and so deleted
    if (bytesWritten)
        *bytesWritten = QFileInfo(own->destination).size();
    return 0;
}
