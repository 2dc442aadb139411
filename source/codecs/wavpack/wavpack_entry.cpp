#include "source/codecs/wavpack/wavpack_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/host_file.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/write_sample_types.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <wavpack/wavpack.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWavPackFormatId = 25;

FIO_THostInfo g_wavpackHost;

struct TWavPackWriteHandle
{
    TFIO_FileProperties properties;
    EWriteSampleType layout = EWriteSampleType::Int16;
    int64_t bytesWritten = 0;
    std::vector<int32_t> words;
    QByteArray firstBlock;
    WavpackContext* context = nullptr;
    QFile file;
    bool flushed = false;
    bool failed = false;

    ~TWavPackWriteHandle()
    {
        if (context)
            WavpackCloseFile(context);
    }
};

struct TWavPackReadHandle
{
    QFile file;
    WavpackContext* context = nullptr;
    int64_t total = -1; // -1: the file does not say
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
    bool floats = false;
    int64_t framesRead = 0;
    std::vector<int32_t> words;

    ~TWavPackReadHandle()
    {
        if (context)
            WavpackCloseFile(context);
    }
};

QIODevice* Device(void* id)
{
    return static_cast<QIODevice*>(id);
}

int32_t ReadBytes(void* id, void* data, int32_t count)
{
    return int32_t(std::max<qint64>(Device(id)->read(static_cast<char*>(data), count), 0));
}

uint32_t GetPosition(void* id)
{
    return uint32_t(std::min<qint64>(Device(id)->pos(), UINT32_MAX));
}

int SetPositionAbsolute(void* id, uint32_t position)
{
    return Device(id)->seek(position) ? 0 : -1;
}

int SetPositionRelative(void* id, int32_t delta, int mode)
{
    QIODevice* device = Device(id);
    qint64 base = 0;
    switch (mode) {
    case 0:
        base = 0;
        break;
    case 1:
        base = device->pos();
        break;
    case 2:
        base = device->size();
        break;
    default:
        return -1;
    }
    const qint64 target = base + delta;
    return target >= 0 && device->seek(target) ? 0 : -1;
}

int PushBackByte(void* id, int c)
{
    Device(id)->ungetChar(char(c));
    return 0;
}

uint32_t GetLength(void* id)
{
    return uint32_t(std::clamp<qint64>(Device(id)->size(), 0, UINT32_MAX));
}

int CanSeek(void*)
{
    return 1;
}

int32_t WriteBytes(void* id, void* data, int32_t count)
{
    return int32_t(std::max<qint64>(Device(id)->write(static_cast<const char*>(data), count), 0));
}

WavpackStreamReader g_reader{&ReadBytes, &GetPosition, &SetPositionAbsolute, &SetPositionRelative,
                             &PushBackByte, &GetLength, &CanSeek, &WriteBytes};

int BlockOutput(void* id, void* data, int32_t count)
{
    auto* handle = static_cast<TWavPackWriteHandle*>(id);
    if (handle->file.write(static_cast<const char*>(data), count) != count) {
        handle->failed = true;
        return 0;
    }
    if (handle->firstBlock.isEmpty())
        handle->firstBlock = QByteArray(static_cast<const char*>(data), count);
    handle->bytesWritten += count;
    return 1;
}

// Opens the file and the library's context over it.
bool OpenWavpackInput(QFile& file, WavpackContext*& context, const QString& path)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char error[80] = {};
    context = WavpackOpenFileInputEx(&g_reader, &file, nullptr, error, OPEN_WVC | OPEN_WRAPPER, 0);
    return context != nullptr;
}

// What the host reads: the container depth in bytes (20-bit samples travel
// as 24-bit), or float.
int32_t HostBitsPerSample(WavpackContext* context)
{
    if (WavpackGetMode(context) & MODE_FLOAT)
        return -32;
    return WavpackGetBytesPerSample(context) * 8;
}

// Flushes what the library holds and writes the first block again with the
// real length.
bool CompleteFile(TWavPackWriteHandle& handle)
{
    if (handle.flushed)
        return !handle.failed;
    handle.flushed = true;
    if (!WavpackFlushSamples(handle.context))
        return false;
    if (!handle.firstBlock.isEmpty()) {
        WavpackUpdateNumSamples(handle.context, handle.firstBlock.data());
        const qint64 end = handle.file.pos();
        if (!handle.file.seek(0) || handle.file.write(handle.firstBlock) != handle.firstBlock.size()
            || !handle.file.seek(end))
            return false;
    }
    return !handle.failed;
}

} // namespace

QByteArray TWavPackSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    qToLittleEndian<qint32>(level, bytes.data());
    return bytes;
}

bool TWavPackSettings::fromBytes(const QByteArray& bytes, TWavPackSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    settings.level = qFromLittleEndian<qint32>(bytes.constData());
    return true;
}

WavpackStreamReader* QIODeviceStreamReader()
{
    return &g_reader;
}

int32_t WavPackConfigFlags(int32_t level)
{
    switch (level) {
    case 2:
        return CONFIG_HIGH_FLAG | CONFIG_VERY_HIGH_FLAG;
    case 1:
        return CONFIG_HIGH_FLAG;
    default:
        return CONFIG_FAST_FLAG;
    }
}

int32_t WavPackEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0 || !info)
        return 0;
    KeepHostInfo(g_wavpackHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kWavPackFormatId));
    info->information = QString::fromUtf8(WavpackGetLibraryVersionString()).prepend(QStringLiteral("WavPack "))
        + QStringLiteral(" - Copyright (c) David Bryant. All rights reserved.");
    SetAdjustFormat(*info, &WavPackAdjustFormat);
    info->probe = &WavPackProbe;
    info->readProperties = &WavPackGetProperties;
    info->encodingSettings = &WavPackEncoderSettings;
    info->encoderQuery = &WavPackEstimate;
    info->openDecoder = &WavPackOpenRead;
    SetRead(*info, &WavPackRead);
    SetCloseRead(*info, &WavPackCloseRead);
    info->openEncoder = &WavPackOpenWrite;
    SetWrite(*info, &WavPackWrite);
    SetFinishWrite(*info, &WavPackFinishWrite);
    return 1;
}

void RegisterWavPack()
{
    RegisterFileFormatEntries(&WavPackEntry);
}

int32_t WavPackAdjustFormat(int32_t*, int32_t*)
{
    return 1;
}

int32_t WavPackProbe(FIO_HostFile*, const uint8_t* head, int32_t headLength, const char*)
{
    return head && headLength >= 4 && std::memcmp(head, "wvpk", 4) == 0 ? 1 : 0;
}

double WavPackEstimate(int32_t, const TFIO_FileProperties*)
{
    return 0.0;
}

int32_t WavPackEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TWavPackSettings settings;
    const bool valid = TWavPackSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TWavPackSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text)
            *text = QCoreApplication::translate("Audio", "level: %1").arg(settings.level + 1);
        return 0;
    }
    int32_t level = settings.level;
    const auto dialog = EncodingDialogHooks().showWavPackEncodingDialog;
    if (!dialog || !dialog(parent, &settings.level, level))
        return -1;
    settings.level = level;
    Settings(*properties) = settings.toBytes();
    return 0;
}

int32_t WavPackGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties)
        return -1;
    QFile input;
    WavpackContext* context = nullptr;
    if (!OpenWavpackInput(input, context, HostFilePath(file)))
        return -1;
    const int32_t channels = WavpackGetNumChannels(context);
    const int32_t rate = int32_t(WavpackGetSampleRate(context));
    if (channels < 1 || rate <= 0) {
        WavpackCloseFile(context);
        return -1;
    }
    properties->channels = channels;
    properties->sampleRate = rate;
    const int64_t frames = std::max<int64_t>(WavpackGetNumSamples64(context), 0);
    properties->frameCount = frames;
    properties->decodedFrameCount = frames;
    properties->bitsPerSample = HostBitsPerSample(context);
    WavpackCloseFile(context);
    return 0;
}

void* WavPackOpenRead(const void* path, TFIO_FileProperties*, intptr_t)
{
    if (!path)
        return nullptr;
    auto handle = std::make_unique<TWavPackReadHandle>();
    if (!OpenWavpackInput(handle->file, handle->context, QString::fromUtf8(static_cast<const char*>(path))))
        return nullptr;
    handle->channels = WavpackGetNumChannels(handle->context);
    handle->bytesPerSample = WavpackGetBytesPerSample(handle->context);
    handle->floats = WavpackGetMode(handle->context) & MODE_FLOAT;
    handle->total = WavpackGetNumSamples64(handle->context);
    if (handle->channels < 1 || handle->bytesPerSample < 1 || handle->bytesPerSample > 4)
        return nullptr;
    return handle.release();
}

int32_t WavPackRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* h = static_cast<TWavPackReadHandle*>(handle);
    if (!h || !buffer)
        return -1;
    int64_t wanted = std::min<int64_t>(frames, INT32_MAX / std::max(h->channels, 1));
    if (h->total >= 0)
        wanted = std::min<int64_t>(wanted, std::max<int64_t>(h->total - WavpackGetSampleIndex64(h->context), 0));
    if (wanted <= 0) {
        if (progress)
            *progress = 1.0;
        return 0;
    }
    try {
        h->words.resize(size_t(wanted) * size_t(h->channels));
    } catch (...) {
        return -1;
    }
    const int64_t got = WavpackUnpackSamples(h->context, h->words.data(), uint32_t(wanted));
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    const size_t count = size_t(got) * size_t(h->channels);
    switch (h->floats ? 4 : h->bytesPerSample) {
    case 1:
        for (size_t i = 0; i < count; ++i)
            out[i] = uint8_t(h->words[i] + 128);
        break;
    case 2:
        for (size_t i = 0; i < count; ++i)
            qToLittleEndian<qint16>(qint16(h->words[i]), out + 2 * i);
        break;
    case 3:
        for (size_t i = 0; i < count; ++i) {
            const uint32_t word = uint32_t(h->words[i]);
            out[3 * i] = uint8_t(word);
            out[3 * i + 1] = uint8_t(word >> 8);
            out[3 * i + 2] = uint8_t(word >> 16);
        }
        break;
    default:
        std::memcpy(out, h->words.data(), count * 4);
        break;
    }
    h->framesRead += got;
    if (progress)
        *progress = h->total > 0 ? double(h->framesRead) / double(h->total) : 1.0;
    return int32_t(got);
}

int32_t WavPackCloseRead(void* handle)
{
    delete static_cast<TWavPackReadHandle*>(handle);
    return 0;
}

void* WavPackOpenWrite(const void* path, TFIO_FileProperties* properties, QString*, void*)
{
    if (!path || !properties || properties->channels < 1 || properties->sampleRate <= 0)
        return nullptr;
    auto handle = std::make_unique<TWavPackWriteHandle>();
    handle->properties = *properties;
    // The samples come in the layout the host converts them to for this
    // record; the file's depth follows from it.
    handle->layout = ResolveWriteSampleType(-1, properties->bitsPerSample);
    WavpackConfig config{};
    switch (handle->layout) {
    case EWriteSampleType::Int8:
        config.bits_per_sample = 8;
        break;
    case EWriteSampleType::Int16:
        config.bits_per_sample = 16;
        break;
    case EWriteSampleType::Int24:
        config.bits_per_sample = 24;
        break;
    case EWriteSampleType::Int32:
        config.bits_per_sample = 32;
        break;
    case EWriteSampleType::Float32:
        config.bits_per_sample = 32;
        config.float_norm_exp = 127; // floats of full scale ±1.0
        break;
    default:
        return nullptr; // 64-bit floats are not a WavPack format
    }
    handle->file.setFileName(QString::fromUtf8(static_cast<const char*>(path)));
    if (!handle->file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return nullptr;
    handle->context = WavpackOpenFileOutput(&BlockOutput, handle.get(), nullptr);
    if (!handle->context)
        return nullptr;
    TWavPackSettings settings;
    TWavPackSettings::fromBytes(Settings(*properties), settings);
    config.flags = WavPackConfigFlags(settings.level);
    config.bytes_per_sample = (config.bits_per_sample + 7) / 8;
    config.num_channels = properties->channels;
    config.sample_rate = properties->sampleRate;
    // Front centre for mono; else the lowest speaker bits, as the program's
    // channel layouts have them (5.1 for six channels): readers refuse a
    // multichannel file whose channels are not assigned.
    if (properties->channels == 1)
        config.channel_mask = 4;
    else if (properties->channels <= 18)
        config.channel_mask = int32_t((1u << properties->channels) - 1);
    if (!WavpackSetConfiguration(handle->context, &config, uint32_t(-1)) || !WavpackPackInit(handle->context))
        return nullptr;
    return handle.release();
}

int32_t WavPackWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                     QString*)
{
    auto* h = static_cast<TWavPackWriteHandle*>(handle);
    if (!h || frames < 0 || (frames > 0 && !samples) || (frames > 0 && h->flushed))
        return -1;
    bool packed = true;
    if (frames > 0) {
        const size_t count = size_t(frames) * size_t(h->properties.channels);
        try {
            h->words.resize(count);
        } catch (...) {
            return -1;
        }
        const auto* bytes = static_cast<const uint8_t*>(samples);
        switch (h->layout) {
        case EWriteSampleType::Int8:
            for (size_t i = 0; i < count; ++i)
                h->words[i] = int8_t(bytes[i]);
            break;
        case EWriteSampleType::Int16:
            for (size_t i = 0; i < count; ++i)
                h->words[i] = qFromLittleEndian<qint16>(bytes + 2 * i);
            break;
        case EWriteSampleType::Int24:
            for (size_t i = 0; i < count; ++i)
                h->words[i] = int32_t(uint32_t(bytes[3 * i]) << 8 | uint32_t(bytes[3 * i + 1]) << 16
                                      | uint32_t(bytes[3 * i + 2]) << 24)
                    >> 8;
            break;
        default: // 32-bit integers and floats go over as their bit patterns
            std::memcpy(h->words.data(), bytes, count * 4);
            break;
        }
        packed = WavpackPackSamples(h->context, h->words.data(), uint32_t(frames)) && !h->failed;
    }
    if (bytesSoFar)
        *bytesSoFar = h->bytesWritten;
    if (framesDone) {
        *framesDone = frames;
        return packed ? 0 : -1;
    }
    return packed && CompleteFile(*h) ? 0 : -1;
}

int32_t WavPackFinishWrite(void* handle, int64_t, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TWavPackWriteHandle> h(static_cast<TWavPackWriteHandle*>(handle));
    if (!h)
        return -1;
    // A host that never made the flushing call would lose the last block.
    const bool complete = CompleteFile(*h);
    WavpackCloseFile(h->context);
    h->context = nullptr;
    h->file.close();
    if (bytesWritten)
        *bytesWritten = h->bytesWritten;
    return complete ? 0 : -1;
}
