#include "source/codecs/wma/wma_entry.h"

#include "source/codecs/builtin_entries.h"
#include "source/codecs/codec_hooks.h"
#include "source/codecs/encoding_dialog_hooks.h"
#include "source/codecs/entry_writing.h"
#include "source/codecs/host_file.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/sample_interleaving.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "source/codecs/wma/wm_attributes.h"
#include "source/codecs/wma/wm_reader.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>
#include <QtCore/QtEndian>

#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kWmaFormatId = 10;
constexpr int32_t kWmvFormatId = 31;
constexpr int64_t kLowDiskSpace = 1048576;

struct TWmaReadHandle
{
    TWmReaderContext* reader = nullptr;
    int32_t bytesPerFrame = 0;
    int64_t framesRead = 0;
    int64_t total = 0;

    ~TWmaReadHandle()
    {
        if (reader && WmEntryPoints().closeReader)
            WmEntryPoints().closeReader(reader);
    }
};

bool ExtensionIs(const char* extension, std::initializer_list<const char*> accepted)
{
    if (!extension)
        return false;
    const QString suffix = QString::fromUtf8(extension);
    for (const char* name : accepted) {
        if (suffix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void DeleteOutput(const QString& path)
{
    DeleteFileWithMessage(TPath(path), false, 1);
}

} // namespace

// ---- Settings

QByteArray TWmaSettings::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    const int32_t words[] = {version, formatTag, sampleRate, channels, bitsPerSample,
                             bitRate, passes,    vbr,        quality,  constrained};
    for (int i = 0; i < 10; ++i)
        qToLittleEndian<qint32>(words[i], bytes.data() + 4 * i);
    std::memcpy(bytes.data() + 40, reserved.leftJustified(160, '\0', true).constData(), 160);
    return bytes;
}

bool TWmaSettings::fromBytes(const QByteArray& bytes, TWmaSettings& settings)
{
    if (bytes.size() != kSize)
        return false;
    int32_t* words[] = {&settings.version,       &settings.formatTag, &settings.sampleRate, &settings.channels,
                        &settings.bitsPerSample, &settings.bitRate,   &settings.passes,     &settings.vbr,
                        &settings.quality,       &settings.constrained};
    for (int i = 0; i < 10; ++i)
        *words[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    settings.reserved = bytes.mid(40);
    return true;
}

int32_t FindWmCodecByTag(const QList<TWmCodecInfo>& table, int32_t formatTag)
{
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].formatTag == formatTag)
            return int32_t(i);
    }
    return -1;
}

int32_t TWmaSettings::findFormat(const QList<TWmCodecInfo>& table) const
{
    const int32_t codec = FindWmCodecByTag(table, formatTag);
    if (codec < 0)
        return -1;
    const TWmCodecFormat* best = nullptr;
    int64_t bestDifference = 0;
    for (const TWmCodecFormat& format : table[codec].formats) {
        if (format.sampleRate != sampleRate || format.channels != channels || format.bitsPerSample != bitsPerSample
            || format.passes != passes || format.vbr != vbr)
            continue;
        if (passes == 1 && vbr && format.quality != quality)
            continue;
        if (format.bitRate == bitRate)
            return format.formatIndex;
        const int64_t difference = std::abs(int64_t(format.bitRate) - bitRate);
        if (!best || difference < bestDifference) {
            best = &format;
            bestDifference = difference;
        }
    }
    return best ? best->formatIndex : -1;
}

void TWmaSettings::fitToCodec(int32_t codecFormatTag, const TSamplePattern& source, const QList<TWmCodecInfo>& table)
{
    formatTag = codecFormatTag;
    if (findFormat(table) >= 0)
        return;
    const int32_t codec = FindWmCodecByTag(table, codecFormatTag);
    if (codec < 0)
        return;
    const QList<TWmCodecFormat>& formats = table[codec].formats;
    const auto any = [&](auto test) { return std::any_of(formats.begin(), formats.end(), test); };

    if (!any([&](const TWmCodecFormat& f) { return f.vbr == vbr; }))
        vbr = formats.isEmpty() ? 0 : formats.first().vbr;

    QList<TWmCodecFormat> sameVbr;
    for (const TWmCodecFormat& f : formats) {
        if (f.vbr == vbr)
            sameVbr.append(f);
    }
    if (!std::any_of(sameVbr.begin(), sameVbr.end(), [&](const TWmCodecFormat& f) { return f.passes == passes; }))
        passes = sameVbr.isEmpty() ? 1 : sameVbr.first().passes;

    // Quality counts for one-pass variable formats; scanned from the last.
    const TWmCodecFormat* lastQuality = nullptr;
    bool qualityKept = false;
    for (qsizetype i = formats.size(); i-- > 0;) {
        const TWmCodecFormat& f = formats[i];
        if (f.passes != 1 || f.vbr == 0 || f.vbr != vbr)
            continue;
        if (!lastQuality)
            lastQuality = &f;
        if (f.quality == quality)
            qualityKept = true;
    }
    if (!qualityKept)
        quality = lastQuality ? lastQuality->quality : 75;

    QList<TWmCodecFormat> candidates;
    for (const TWmCodecFormat& f : sameVbr) {
        if (f.passes == passes)
            candidates.append(f);
    }
    if (!std::any_of(candidates.begin(), candidates.end(),
                     [&](const TWmCodecFormat& f) { return f.bitsPerSample == bitsPerSample; }))
        bitsPerSample = candidates.isEmpty() ? 16 : candidates.first().bitsPerSample;

    QList<TWmCodecFormat> withBits;
    for (const TWmCodecFormat& f : candidates) {
        if (f.bitsPerSample == bitsPerSample)
            withBits.append(f);
    }
    const int32_t sourceChannels = source.channelLayout.channelCount;
    if (!std::any_of(withBits.begin(), withBits.end(), [&](const TWmCodecFormat& f) { return f.channels == channels; })) {
        const auto match = std::find_if(withBits.begin(), withBits.end(),
                                        [&](const TWmCodecFormat& f) { return f.channels == sourceChannels; });
        channels = match != withBits.end() ? match->channels : withBits.isEmpty() ? 2 : withBits.last().channels;
    }

    QList<TWmCodecFormat> withChannels;
    for (const TWmCodecFormat& f : withBits) {
        if (f.channels == channels)
            withChannels.append(f);
    }
    if (!std::any_of(withChannels.begin(), withChannels.end(),
                     [&](const TWmCodecFormat& f) { return f.sampleRate == sampleRate; })) {
        const auto match = std::find_if(withChannels.begin(), withChannels.end(),
                                        [&](const TWmCodecFormat& f) { return f.sampleRate == source.sampleRate; });
        sampleRate = match != withChannels.end() ? match->sampleRate
            : withChannels.isEmpty()             ? 44100
                                                 : withChannels.last().sampleRate;
    }

    QList<TWmCodecFormat> withRate;
    for (const TWmCodecFormat& f : withChannels) {
        if (f.sampleRate == sampleRate)
            withRate.append(f);
    }
    if (!std::any_of(withRate.begin(), withRate.end(), [&](const TWmCodecFormat& f) { return f.bitRate == bitRate; }))
        bitRate = withRate.isEmpty() ? 128000 : withRate.first().bitRate;
}

// ---- The encoder

QString DiskSpaceText(const QString& path)
{
    QFileInfo info(path);
    const QString existing = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    return QCoreApplication::translate("QFile", "There is not enough disk space on partition %1.")
        .arg(QStorageInfo(existing).rootPath());
}

TWmaFileEncoder::TWmaFileEncoder(const TWmaSettings& settings, const TTagStringList& tags, const QString& path,
                                 const TSamplePattern& source, double seconds)
    : m_settings(settings)
    , m_tags(tags)
    , m_path(path)
    , m_source(source)
    , m_seconds(seconds)
{
}

TWmaFileEncoder::~TWmaFileEncoder()
{
    QString ignored;
    close(false, &ignored);
}

TWmWriteRequest TWmaFileEncoder::request(IFioOutputStream* sink) const
{
    TWmWriteRequest request;
    request.inputChannels = m_source.channelLayout.channelCount;
    request.inputSampleRate = m_source.sampleRate;
    TTagStringList tags = m_tags;
    if (sink && CodecHooks().expandTagVariables) {
        for (int i = 0; i < tags.count(); ++i) {
            QString value = tags.valueAt(i);
            if ((value.contains(u'%') || value.contains(u'@'))
                && CodecHooks().expandTagVariables(value, sink, m_seconds))
                tags.set(tags.nameAt(i), value);
        }
    }
    tags.replaceValue(QStringLiteral("Title"), QStringLiteral("%FilePath1%"), QFileInfo(m_path).completeBaseName());
    for (int i = 0; i < tags.count(); ++i) {
        request.tagKeys.append(tags.nameAt(i));
        request.tagTypes.append(tags.typeAt(i));
        request.tagValues.append(tags.valueAt(i));
    }
    request.tagCount = tags.count();
    request.codecIndex = FindWmCodecByTag(WmCodecTable(), m_settings.formatTag);
    request.formatIndex = m_settings.findFormat();
    request.formatTag = m_settings.formatTag;
    request.sampleRate = m_settings.sampleRate;
    request.channels = m_settings.channels;
    request.bitsPerSample = m_settings.bitsPerSample == 16 ? 16 : 24;
    request.bitRate = m_settings.bitRate;
    request.passes = m_settings.passes;
    request.vbr = m_settings.vbr;
    request.quality = m_settings.quality;
    request.constrained = m_settings.constrained;
    request.useDrm = 0;
    return request;
}

bool TWmaFileEncoder::open(bool report, IFioOutputStream* sink)
{
    if (!WmInitRuntime(report) || m_settings.findFormat() < 0 || !WmEntryPoints().openWriter)
        return false;
    int32_t failure = 0;
    m_writer = WmEntryPoints().openWriter(m_path, UsableTempFolder().toSystemPath(), request(sink), &failure);
    if (failure != 0)
        RaiseException(TErrorPolicy{},
                       QCoreApplication::translate("Audio", "Windows Media Audio File Error %1").arg(failure), 0);
    return m_writer != nullptr;
}

bool TWmaFileEncoder::write(const float* const* channels, int32_t frames, QString* error)
{
    if (!m_writer || !WmEntryPoints().writeSamples || !channels || frames < 0)
        return false;
    const int32_t channelCount = m_source.channelLayout.channelCount;
    const size_t count = size_t(frames) * size_t(channelCount);
    int32_t code = 0;
    if (m_settings.bitsPerSample == 16) {
        m_samples16.resize(count);
        InterleaveFloatToInt16(channels, channelCount, 0, frames, m_samples16.data());
        code = WmEntryPoints().writeSamples(m_writer, m_samples16.data(), int32_t(count * 2));
    } else {
        m_samples24.resize(count * 3);
        InterleaveFloatToInt24(channels, channelCount, 0, frames, m_samples24.data());
        code = WmEntryPoints().writeSamples(m_writer, m_samples24.data(), int32_t(count * 3));
    }
    if (code != 0) {
        if (error)
            *error = errorText(code);
        return false;
    }
    return true;
}

bool TWmaFileEncoder::close(bool keep, QString* error)
{
    if (m_closed)
        return keep;
    m_closed = true;
    // Only a file this encoder made is removed, never one it failed to replace.
    if (!m_writer)
        return false;
    const int32_t code = WmEntryPoints().closeWriter ? WmEntryPoints().closeWriter(m_writer) : kWmCloseFailed;
    m_writer = nullptr;
    if (code != 0) {
        if (error)
            *error = errorText(code);
        DeleteOutput(m_path);
        return false;
    }
    if (!keep) {
        DeleteOutput(m_path);
        return false;
    }
    return true;
}

QString TWmaFileEncoder::errorText(int32_t code) const
{
    if (code == kWmTemporaryFileFailed)
        return DiskSpaceText(UsableTempFolder().toSystemPath());
    bool ok = false;
    const int64_t free = FreeDiskSpace(TPath(QFileInfo(m_path).absolutePath()), &ok);
    if (ok && free < kLowDiskSpace)
        return DiskSpaceText(m_path);
    return EncoderFailureText();
}

// ---- The entry

int32_t WmaFileTypeEntry(int32_t index, const FIO_THostInfo*, TFIO_PluginInfo* info)
{
    if (!info || index < 0 || index > 1)
        return 0;
    FillEntryDescription(*info, *FindBuiltInEntryDescription(index == 0 ? kWmaFormatId : kWmvFormatId));
    info->probe = index == 0 ? &WmaProbe : &WmvProbe;
    SetAdjustFormat(*info, &WmaAdjustFormat);
    info->readProperties = &WmaGetProperties;
    info->encodingSettings = &WmaEncoderSettings;
    info->encoderQuery = &WmaEstimate;
    SetEditMetadata(*info, &WmaEditMetadata);
    info->openDecoder = &WmaOpenRead;
    SetRead(*info, &WmaRead);
    SetCloseRead(*info, &WmaCloseRead);
    info->openEncoder = &WmaOpenWrite;
    SetWrite(*info, &WmaWrite);
    SetFinishWrite(*info, &WmaFinishWrite);
    return 1;
}

void RegisterWmaFileTypes()
{
    RegisterFileFormatEntries(&WmaFileTypeEntry);
}

int32_t WmaProbe(FIO_HostFile*, const uint8_t*, int32_t, const char* extension)
{
    return ExtensionIs(extension, {"wma", "asf"}) ? 1 : 0;
}

int32_t WmvProbe(FIO_HostFile*, const uint8_t*, int32_t, const char* extension)
{
    return ExtensionIs(extension, {"wmv"}) ? 1 : 0;
}

int32_t WmaAdjustFormat(int32_t*, int32_t*)
{
    return 1;
}

int32_t WmaGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo*)
{
    if (!file || !properties || !WmInitRuntime(true) || !WmEntryPoints().readFileInfo)
        return -1;
    return WmEntryPoints().readFileInfo(HostFilePath(file), properties, WmAttributeTable()) ? 0 : -1;
}

int32_t WmaEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TWmaSettings settings;
    const bool valid = TWmaSettings::fromBytes(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = TWmaSettings().toBytes();
        return 0;
    }
    if (mode == 2) {
        if (valid && text)
            *text += settings.vbr ? QStringLiteral("VBR") : QStringLiteral("CBR %1 kbps").arg(settings.bitRate / 1000);
        return 0;
    }
    if (!WmInitRuntime(true))
        return -1;
    TSamplePattern source = kDefaultSamplePattern;
    if (properties->channels > 0 && properties->sampleRate > 0)
        properties->toSamplePattern(source);
    TWmaSettings result = settings;
    const auto dialog = EncodingDialogHooks().showWmaEncodingDialog;
    if (!dialog || !dialog(parent, source, settings, result))
        return -1;
    Settings(*properties) = result.toBytes();
    return 0;
}

double WmaEstimate(int32_t what, const TFIO_FileProperties* properties)
{
    TWmaSettings settings;
    if (!properties || !TWmaSettings::fromBytes(Settings(*properties), settings))
        return 0.0;
    if (what == 1)
        return settings.channels;
    if (what != 0 || properties->channels == 0 || properties->sampleRate == 0)
        return 0.0;
    const double bytesPerSample = properties->bitsPerSample == 0 ? 2.0 : std::abs(properties->bitsPerSample) / 8.0;
    return settings.bitRate * 0.125 / (double(properties->channels) * properties->sampleRate * bytesPerSample);
}

int32_t WmaEditMetadata(intptr_t windowId, TFIO_FileProperties* properties, int32_t mode, const char* field,
                        QString* text)
{
    if (!properties)
        return -1;
    const TTagStringList list = TagListFromBytes(Metadata(*properties));
    switch (mode) {
    case 1:
        for (int i = 0; i < list.count(); ++i) {
            if (!list.valueAt(i).isEmpty())
                return 0;
        }
        return 1;
    case 2: {
        const QByteArray attribute = WmAttributeOfGenericName(field);
        if (attribute.isEmpty() || !text)
            return -1;
        *text = list.value(QString::fromUtf8(attribute));
        return 0;
    }
    case 3: {
        const QByteArray attribute = WmAttributeOfGenericName(field);
        if (attribute.isEmpty() || !text)
            return -1;
        TTagStringList copy = list;
        copy.set(QString::fromUtf8(attribute), *text);
        Metadata(*properties) = copy.toByteArray();
        return 0;
    }
    case 4: {
        QString summary;
        if (!text || !TagSummaryText(WmAttributeTable(), list, summary))
            return 1;
        *text = summary;
        return 0;
    }
    default: {
        QList<TTagFieldRow> rows;
        for (const TTagFieldRow& row : WmAttributeTable())
            rows.append(row);
        TTagStringList edited;
        if (!CodecHooks().runTagDialog || !CodecHooks().runTagDialog(windowId, rows, list, edited))
            return -1;
        Metadata(*properties) = edited.toByteArray();
        return 0;
    }
    }
}

void* WmaOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t)
{
    if (!path || !properties || !WmInitRuntime(true) || !WmEntryPoints().openReader)
        return nullptr;
    auto handle = std::make_unique<TWmaReadHandle>();
    handle->bytesPerFrame = properties->bitsPerSample / 8 * properties->channels;
    handle->total = properties->frameCount;
    handle->reader = WmEntryPoints().openReader(QString::fromUtf8(static_cast<const char*>(path)), *properties);
    if (!handle->reader || handle->bytesPerFrame <= 0)
        return nullptr;
    return handle.release();
}

int32_t WmaRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t)
{
    auto* h = static_cast<TWmaReadHandle*>(handle);
    if (!h || !WmEntryPoints().readFrames)
        return -1;
    const int64_t capacity = std::min<int64_t>(int64_t(frames) * h->bytesPerFrame, INT32_MAX);
    const int32_t got = WmEntryPoints().readFrames(h->reader, buffer, int32_t(capacity / h->bytesPerFrame * h->bytesPerFrame));
    if (got > 0)
        h->framesRead += got;
    if (progress && h->total != 0)
        *progress = std::min(1.0, double(h->framesRead) / double(h->total));
    return got;
}

int32_t WmaCloseRead(void* handle)
{
    delete static_cast<TWmaReadHandle*>(handle);
    return 0;
}

void* WmaOpenWrite(const void* path, TFIO_FileProperties* properties, QString* error, void* outputTask)
{
    if (!path || !properties || properties->channels < 1 || properties->sampleRate <= 0)
        return nullptr;
    TWmaSettings settings;
    TWmaSettings::fromBytes(Settings(*properties), settings);
    const TSamplePattern source(kFormatInt16, properties->channels, properties->sampleRate);
    const double seconds = double(FrameCount(*properties)) / properties->sampleRate;
    auto encoder = std::make_unique<TWmaFileEncoder>(settings, TagListFromBytes(Metadata(*properties)),
                                                     QString::fromUtf8(static_cast<const char*>(path)), source, seconds);
    try {
        if (!encoder->open(false, static_cast<IFioOutputStream*>(outputTask)))
            return nullptr;
    } catch (const TException& failure) {
        // The writer's message goes to the host, which shows it instead of its own.
        if (error && !failure.message.isEmpty())
            *error = failure.message;
        return nullptr;
    } catch (...) {
        return nullptr;
    }
    return encoder.release();
}

int32_t WmaWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t*, QString* error)
{
    auto* encoder = static_cast<TWmaFileEncoder*>(handle);
    if (!encoder)
        return -1;
    if (frames > 0 && !encoder->write(static_cast<const float* const*>(samples), frames, error))
        return -1;
    if (framesDone)
        *framesDone = frames;
    return 0;
}

int32_t WmaFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error)
{
    std::unique_ptr<TWmaFileEncoder> encoder(static_cast<TWmaFileEncoder*>(handle));
    if (!encoder)
        return -1;
    const bool closed = encoder->close(true, error);
    // A negative total is the host's way of discarding what was written.
    if (closed && totalFrames < 0)
        DeleteOutput(encoder->path());
    (void)bytesWritten; // the file size is not reported
    return closed ? 0 : -1;
}
