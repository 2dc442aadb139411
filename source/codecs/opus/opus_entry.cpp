#include "source/codecs/opus/opus_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/host_file.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"
#include "foundation/text/any_string_view.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <opus.h>
#include <opusenc.h>
#include <opusfile.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kOpusFormatId = 36;
constexpr int32_t kOpusRate = 48000;

FIO_THostInfo g_opusHost;

struct TOpusWriteHandle
{
    OggOpusEnc* encoder = nullptr;
    OggOpusComments* comments = nullptr;
    int32_t channels = 0;
    int64_t frames = 0;
    QString partPath; // the file being written, beside the destination
    QString path; // the destination

    ~TOpusWriteHandle()
    {
        if (encoder)
            ope_encoder_destroy(encoder);
        if (comments)
            ope_comments_destroy(comments);
        if (!partPath.isEmpty())
            QFile::remove(partPath);
    }
};

struct TOpusReadHandle
{
    OggOpusFile* file = nullptr;
    int64_t framesRead = 0;
    int64_t total = 0;
    int32_t channels = 0;

    ~TOpusReadHandle()
    {
        if (file)
            op_free(file);
    }
};

int32_t BandwidthValue(int32_t bandwidth)
{
    switch (bandwidth) {
    case 4000:
        return OPUS_BANDWIDTH_NARROWBAND;
    case 6000:
        return OPUS_BANDWIDTH_MEDIUMBAND;
    case 8000:
        return OPUS_BANDWIDTH_WIDEBAND;
    case 12000:
        return OPUS_BANDWIDTH_SUPERWIDEBAND;
    default:
        return OPUS_BANDWIDTH_FULLBAND;
    }
}

} // namespace

QByteArray TOpusSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    const int32_t words[] = {signal, mode, bitRate, complexity, bandwidth};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<qint32>(words[i], bytes.data() + 4 * i);
    return bytes;
}

bool TOpusSettings::fromBytes(const QByteArray& bytes, TOpusSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    const char* data = bytes.constData();
    settings.signal = qFromLittleEndian<qint32>(data);
    settings.mode = qFromLittleEndian<qint32>(data + 4);
    settings.bitRate = qFromLittleEndian<qint32>(data + 8);
    settings.complexity = qFromLittleEndian<qint32>(data + 12);
    settings.bandwidth = qFromLittleEndian<qint32>(data + 16);
    return true;
}

QList<TOpusControl> OpusEncoderControls(const TOpusSettings& settings)
{
    QList<TOpusControl> controls;
    const int32_t signal = settings.signal == 1 ? OPUS_SIGNAL_MUSIC
        : settings.signal == 2                  ? OPUS_SIGNAL_VOICE
                                                : OPUS_AUTO;
    controls.append({OPUS_SET_SIGNAL_REQUEST, signal});
    controls.append({OPUS_SET_MAX_BANDWIDTH_REQUEST, BandwidthValue(settings.bandwidth)});
    controls.append({OPUS_SET_VBR_REQUEST, settings.mode != 0 ? 1 : 0});
    controls.append({OPUS_SET_VBR_CONSTRAINT_REQUEST, settings.mode != 2 ? 1 : 0});
    // Unconstrained variable bit rate keeps the library's own rate.
    if (settings.mode != 2)
        controls.append({OPUS_SET_BITRATE_REQUEST, settings.bitRate});
    controls.append({OPUS_SET_COMPLEXITY_REQUEST, settings.complexity});
    return controls;
}

int32_t OpusEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0 || !info)
        return 0;
    KeepHostInfo(g_opusHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kOpusFormatId));
    SetAdjustFormat(*info, &FlacAdjustFormat); // the same limit as FLAC
    info->probe = &OpusProbe;
    info->readProperties = &OpusGetProperties;
    info->encodingSettings = &OpusEncoderSettings;
    info->encoderQuery = &OpusEstimate;
    SetEditMetadata(*info, &EditVorbisComments);
    info->openDecoder = &OpusOpenRead;
    SetRead(*info, &OpusRead);
    SetCloseRead(*info, &OpusCloseRead);
    info->openEncoder = &OpusOpenWrite;
    SetWrite(*info, &OpusWrite);
    SetFinishWrite(*info, &OpusFinishWrite);
    return 1;
}

void RegisterOpus()
{
    RegisterFileFormatEntries(&OpusEntry);
}

int32_t OpusProbe(FIO_HostFile*, const uint8_t*, int32_t, const char* extension)
{
    return ProbeByExtension(extension, "opus");
}

double OpusEstimate(int32_t what, const TFIO_FileProperties* properties)
{
    TOpusSettings settings;
    if (what != 0 || !properties || properties->sampleRate == 0 || properties->channels == 0
        || !TOpusSettings::fromBytes(Settings(*properties), settings))
        return 0.0;
    return settings.bitRate * 0.125 / (double(properties->sampleRate) * properties->channels * 2.0);
}

int32_t OpusEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TOpusSettings settings;
    const bool valid = TOpusSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TOpusSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text) {
            if (settings.mode == 0)
                *text = QStringLiteral("CBR %1 kbps").arg(settings.bitRate / 1000);
            else if (settings.mode == 1)
                *text = QStringLiteral("VBR %1 kbps").arg(settings.bitRate / 1000);
            else
                *text = QStringLiteral("VBR-U");
        }
        return 0;
    }
    TOpusSettings result = settings;
    const auto dialog = EncodingDialogHooks().showOpusEncodingDialog;
    if (!dialog || !dialog(parent, settings, QString::fromUtf8(opus_get_version_string()), result))
        return -1;
    Settings(*properties) = result.toBytes();
    return 0;
}

int32_t OpusGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties)
        return -1;
    int error = 0;
    const QByteArray path = HostFilePath(file).toUtf8();
    OggOpusFile* opus = op_open_file(path.constData(), &error);
    if (!opus)
        return -1;
    const OpusHead* head = op_head(opus, -1);
    if (!head || head->channel_count < 1) {
        op_free(opus);
        return -1;
    }
    properties->channels = head->channel_count;
    properties->sampleRate = kOpusRate;
    const int64_t frames = std::max<int64_t>(op_pcm_total(opus, -1), 0);
    SetFrameCount(*properties, frames);
    DataSize(*properties) = std::max<int64_t>(HostFileSize(file), 0);
    // In floating point: whole seconds would divide by zero for short files
    // and overflow for long ones.
    BitRate(*properties) = frames > 0
        ? int32_t(std::min(double(DataSize(*properties)) * 8.0 / (double(frames) / kOpusRate), double(INT32_MAX)))
        : 0;
    properties->bitsPerSample = -32;
    if (const OpusTags* tags = op_tags(opus, -1)) {
        std::vector<const char*> comments;
        for (int i = 0; i < tags->comments && tags->user_comments; ++i) {
            if (tags->user_comments[i])
                comments.push_back(tags->user_comments[i]);
        }
        comments.push_back(nullptr);
        ReadVorbisComments(properties, comments.data());
    }
    op_free(opus);
    return 0;
}

void* OpusOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t)
{
    if (!path)
        return nullptr;
    int error = 0;
    auto handle = std::make_unique<TOpusReadHandle>();
    handle->file = op_open_file(static_cast<const char*>(path), &error);
    if (!handle->file)
        return nullptr;
    const OpusHead* head = op_head(handle->file, -1);
    handle->channels = properties && properties->channels > 0 ? properties->channels : head ? head->channel_count : 0;
    handle->total = properties && FrameCount(*properties) > 0 ? FrameCount(*properties)
                                                               : std::max<int64_t>(op_pcm_total(handle->file, -1), 0);
    if (handle->channels < 1)
        return nullptr;
    return handle.release();
}

int32_t OpusRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* h = static_cast<TOpusReadHandle*>(handle);
    if (!h || !buffer)
        return -1;
    const int64_t room = std::min<int64_t>(int64_t(frames) * h->channels, INT32_MAX);
    if (room < h->channels)
        return 0;
    int link = -1;
    const int got = op_read_float(h->file, reinterpret_cast<float*>(buffer), int(room), &link);
    if (got == 0 || got == OP_EOF)
        return 0;
    if (got < 0)
        return -1;
    // A chained link with another channel count would be misread as this one.
    if (op_channel_count(h->file, link) != h->channels)
        return -1;
    h->framesRead += got;
    if (progress)
        *progress = h->total > 0 ? double(h->framesRead) / double(h->total) : 1.0;
    return got;
}

int32_t OpusCloseRead(void* handle)
{
    delete static_cast<TOpusReadHandle*>(handle);
    return 0;
}

void* OpusOpenWrite(const void* path, TFIO_FileProperties* properties, QString*, void* outputTask)
{
    if (!path || !properties || properties->channels < 1 || properties->sampleRate <= 0)
        return nullptr;
    TOpusSettings settings;
    TOpusSettings::fromBytes(Settings(*properties), settings);
    auto handle = std::make_unique<TOpusWriteHandle>();
    handle->path = QString::fromUtf8(static_cast<const char*>(path));
    handle->channels = properties->channels;
    // A new file beside the destination: an existing file stays until the
    // encoding is complete.
    const QFileInfo destination(handle->path);
    handle->partPath = GetTempFilePath(TPath(destination.absolutePath()), destination.completeBaseName(),
                                       TAnyStringView("opus"))
                           .toSystemPath();
    handle->comments = ope_comments_create();
    if (!handle->comments)
        return nullptr;
    for (const auto& [key, value] :
         PrepareVorbisCommentsForWriting(*properties, static_cast<IFioOutputStream*>(outputTask)))
        ope_comments_add(handle->comments, key.constData(), value.constData());
    int error = 0;
    const QByteArray partPath = QFile::encodeName(handle->partPath);
    handle->encoder = ope_encoder_create_file(partPath.constData(), handle->comments, properties->sampleRate,
                                              properties->channels, properties->channels > 2 ? 1 : 0, &error);
    if (!handle->encoder || error != OPE_OK)
        return nullptr;
    for (const TOpusControl& control : OpusEncoderControls(settings))
        ope_encoder_ctl(handle->encoder, control.request, opus_int32(control.value));
    return handle.release();
}

int32_t OpusWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t*, QString*)
{
    auto* h = static_cast<TOpusWriteHandle*>(handle);
    if (!h || frames < 0 || (frames > 0 && !samples))
        return -1;
    if (frames > 0 && ope_encoder_write_float(h->encoder, static_cast<const float*>(samples), frames) < 0)
        return -1;
    h->frames += frames;
    if (framesDone)
        *framesDone = frames;
    return 0;
}

int32_t OpusFinishWrite(void* handle, int64_t, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TOpusWriteHandle> h(static_cast<TOpusWriteHandle*>(handle));
    if (!h)
        return -1;
    const bool drained = ope_encoder_drain(h->encoder) == OPE_OK;
    ope_encoder_destroy(h->encoder);
    h->encoder = nullptr;
    ope_comments_destroy(h->comments);
    h->comments = nullptr;
    if (!drained)
        return -1; // the part file goes with the handle; the destination stays as it was
    // One step: the destination is either the old file or the new one.
    if (std::rename(QFile::encodeName(h->partPath).constData(), QFile::encodeName(h->path).constData()) != 0)
        return -1;
    h->partPath.clear();
    if (bytesWritten)
        *bytesWritten = QFileInfo(h->path).size();
    return 0;
}
