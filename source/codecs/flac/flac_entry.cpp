#include "source/codecs/flac/flac_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/flac/flac_wrapper.h"
#include "source/codecs/host_file.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kFlacFormatId = 33;

FIO_THostInfo g_flacHost;

struct TFlacDecoder
{
    const void* path = nullptr; // as openRead received it
    void* decoder = nullptr;
    int64_t total = 0;
    int64_t delivered = 0;
};

TFlacStreamFormat FormatOf(const TFIO_FileProperties& properties)
{
    TFlacStreamFormat format;
    format.channels = properties.channels;
    format.bitsPerSample = properties.bitsPerSample;
    format.sampleRate = properties.sampleRate;
    format.containerFrames = properties.frameCount;
    format.frameCount = properties.decodedFrameCount;
    return format;
}

void CopyBack(const TFlacStreamFormat& format, TFIO_FileProperties& properties)
{
    properties.channels = format.channels;
    properties.bitsPerSample = format.bitsPerSample;
    properties.sampleRate = format.sampleRate;
    properties.frameCount = format.containerFrames;
    properties.decodedFrameCount = format.frameCount;
}

void ReleaseText(void* text)
{
    if (g_flacHost.release)
        g_flacHost.release(text);
    else
        std::free(text);
}

} // namespace

QByteArray TFlacEncoderSettings::toBytes() const
{
    QByteArray bytes = QByteArray(4, '\0') + spare.leftJustified(40, '\0', true);
    qToLittleEndian<qint32>(level, bytes.data());
    return bytes;
}

bool TFlacEncoderSettings::fromBytes(const QByteArray& bytes, TFlacEncoderSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    settings.level = qFromLittleEndian<qint32>(bytes.constData());
    settings.spare = bytes.mid(4);
    return true;
}

int32_t FlacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index != 0 || !info)
        return 0;
    KeepHostInfo(g_flacHost, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kFlacFormatId));
    SetAdjustFormat(*info, &FlacAdjustFormat);
    info->capabilityQuery = &FlacGetFlags;
    info->probe = &FlacProbe;
    info->readProperties = &FlacGetProperties;
    info->encodingSettings = &FlacEncoderSettings;
    info->encoderQuery = &FlacEstimate;
    SetEditMetadata(*info, &EditVorbisComments);
    info->openDecoder = &FlacOpenRead;
    SetRead(*info, &FlacRead);
    SetCloseRead(*info, &FlacCloseRead);
    info->openEncoder = &FlacOpenWrite;
    SetWrite(*info, &FlacWrite);
    SetFinishWrite(*info, &FlacFinishWrite);
    return 1;
}

void RegisterFlac()
{
    RegisterFileFormatEntries(&FlacEntry);
}

int32_t FlacAdjustFormat(int32_t* sampleRate, int32_t* channels)
{
    return LimitChannelsAndRate(sampleRate, channels, 6);
}

uint32_t FlacGetFlags(const TFIO_FileProperties* properties)
{
    return properties && properties->bitsPerSample >= 25 ? 0x2C0Fu : 0x2C8Fu;
}

int32_t FlacProbe(FIO_HostFile*, const uint8_t* head, int32_t headLength, const char* extension)
{
    if (head && headLength >= 4 && std::memcmp(head, "fLaC", 4) == 0)
        return 1;
    return ProbeByExtension(extension, "flac");
}

double FlacEstimate(int32_t what, const TFIO_FileProperties* properties)
{
    return what == 0 && properties && Settings(*properties).size() == TFlacEncoderSettings::kSize ? 0.55 : 0.0;
}

int32_t FlacEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TFlacEncoderSettings settings;
    const bool valid = TFlacEncoderSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TFlacEncoderSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text)
            *text = QCoreApplication::translate("Audio", "Level: %1").arg(settings.level);
        return 0;
    }
    TFlacEncoderSettings edited = settings;
    const auto dialog = EncodingDialogHooks().showFlacEncodingDialog;
    if (!dialog || !dialog(parent, edited))
        return -1;
    Settings(*properties) = edited.toBytes();
    return 0;
}

int32_t FlacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties || !EnsureFlacWrapper())
        return -1;
    TFlacStreamFormat format = FormatOf(*properties);
    char** tags = nullptr;
    const QByteArray path = HostFilePath(file).toUtf8();
    if (!FlacWrapper()->readProperties(path.constData(), &format, &tags))
        return -1;
    CopyBack(format, *properties);
    Metadata(*properties).clear();
    ReadVorbisComments(properties, tags);
    if (tags) {
        for (char** tag = tags; *tag; ++tag)
            ReleaseText(*tag);
        ReleaseText(tags);
    }
    return 0;
}

void* FlacOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t)
{
    if (!path || !properties || !EnsureFlacWrapper())
        return nullptr;
    auto handle = std::make_unique<TFlacDecoder>();
    handle->path = path;
    handle->decoder = FlacWrapper()->openDecoder(static_cast<const char*>(path), properties->channels,
                                                 properties->bitsPerSample);
    if (!handle->decoder)
        return nullptr;
    handle->total = properties->frameCount;
    return handle.release();
}

int32_t FlacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* h = static_cast<TFlacDecoder*>(handle);
    if (!h || !buffer || !FlacWrapper())
        return -1;
    double ignored = 0.0;
    const int32_t got = FlacWrapper()->decode(h->decoder, buffer, int32_t(std::min<uint32_t>(frames, INT32_MAX)),
                                              &ignored);
    if (got > 0)
        h->delivered += got;
    if (progress && h->total > 0)
        *progress = double(h->delivered) / double(h->total);
    return got;
}

int32_t FlacCloseRead(void* handle)
{
    auto* h = static_cast<TFlacDecoder*>(handle);
    if (h && FlacWrapper())
        FlacWrapper()->closeDecoder(h->decoder);
    delete h;
    return 0;
}

char** MakeFlacTagArray(const TFIO_FileProperties& properties, void* outputTask)
{
    const QList<std::pair<QByteArray, QByteArray>> tags =
        PrepareVorbisCommentsForWriting(properties, static_cast<IFioOutputStream*>(outputTask));
    if (tags.isEmpty())
        return nullptr;
    auto* array = static_cast<char**>(std::calloc(size_t(tags.size()) + 1, sizeof(char*)));
    if (!array)
        return nullptr;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QByteArray text = tags[i].first + '=' + tags[i].second;
        array[i] = static_cast<char*>(std::malloc(size_t(text.size()) + 1));
        if (array[i])
            std::memcpy(array[i], text.constData(), size_t(text.size()) + 1);
    }
    return array;
}

void FreeFlacTagArray(char** tags)
{
    if (!tags)
        return;
    for (char** tag = tags; *tag; ++tag)
        std::free(*tag);
    std::free(tags);
}

void* FlacOpenWrite(const void* path, TFIO_FileProperties* properties, QString*, void* outputTask)
{
    if (!path || !properties || !EnsureFlacWrapper() || Settings(*properties).isNull())
        return nullptr;
    char** tags = nullptr;
    try {
        TFlacEncoderSettings settings;
        TFlacEncoderSettings::fromBytes(Settings(*properties), settings);
        tags = MakeFlacTagArray(*properties, outputTask);
        TFlacStreamFormat format = FormatOf(*properties);
        void* encoder =
            FlacWrapper()->openEncoder(static_cast<const char*>(path), &format, settings.level, tags);
        CopyBack(format, *properties);
        FreeFlacTagArray(tags);
        if (!encoder)
            return nullptr;
        return new void*(encoder);
    } catch (const TException& failure) {
        FreeFlacTagArray(tags);
        RaiseExceptionFrom(TErrorPolicy{}, failure);
    } catch (...) {
        FreeFlacTagArray(tags);
    }
    return nullptr;
}

int32_t FlacWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t*, QString*)
{
    auto* cell = static_cast<void**>(handle);
    if (!cell || !FlacWrapper())
        return -1;
    return FlacWrapper()->encode(*cell, samples, frames, framesDone) ? 0 : -1;
}

int32_t FlacFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<void*> cell(static_cast<void**>(handle));
    if (!cell || !FlacWrapper())
        return -1;
    // A wrapper that does not set the size leaves the host's count.
    int64_t size = bytesWritten ? *bytesWritten : 0;
    FlacWrapper()->closeEncoder(*cell, totalFrames, &size);
    if (size < 0)
        return -1;
    if (bytesWritten)
        *bytesWritten = size;
    return 0;
}
