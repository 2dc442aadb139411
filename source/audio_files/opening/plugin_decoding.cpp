#include "source/audio_files/opening/plugin_decoding.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "audio_types/sample_format_text.h"
#include "dsp/interleaved_conversion.h"
#include "foundation/files/file.h"
#include "foundation/files/file_content.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

std::mutex g_runnerMutex;
TPluginDecodeRunner g_runner;

TPluginDecodeRunner Runner()
{
    std::lock_guard lock(g_runnerMutex);
    return g_runner;
}

// The samples of 32-bit float files that a plug-in decodes by itself.
constexpr int32_t kDecodedBytesPerSample = 4;

std::shared_ptr<TAudioFile> DecodeToFile(const TFileFormatEntry& entry, const QString& path,
                                         const TFIO_FileProperties& properties, AExecutor* executor, void* handle)
{
    // The plug-in gets a path of the system's form.
    const QString target = TPath(TempFilePathWithExtension(QString(), QStringLiteral("raw"))).toSystemPath();
    const double duration =
        properties.sampleRate > 0 ? double(properties.decodedFrameCount) / double(properties.sampleRate) : 0.0;
    bool ok = false;
    try {
        ok = entry.info.fileDecoder && entry.info.fileDecoder(path, target, executor, duration);
    } catch (...) {
        ok = false;
    }
    if (entry.info.closeDecoder)
        entry.info.closeDecoder(handle);
    std::shared_ptr<TAudioFile> result;
    const int64_t size = QFileInfo(target).size();
    if (ok && size > 0 && properties.channels > 0 && properties.sampleRate > 0) {
        const TSamplePattern pattern(kFormatFloat32, properties.channels, properties.sampleRate);
        TAudioFileOpenOptions options;
        options.path = target;
        options.pattern = &pattern;
        options.frameCountOrWavOption = size / (int64_t(properties.channels) * kDecodedBytesPerSample);
        options.openMode = kOpenShadowCopy;
        options.rawWithPattern = true;
        result = OpenAudioFile(options);
    }
    // A failed decoding leaves nothing behind in the temporary folder.
    if (!result)
        DeleteFileWithMessage(target, false, 0);
    return result;
}

// The bytes of one sample of a format word; 0 for a word without a size.
int32_t SampleBytesOf(int32_t format)
{
    if (format & kFourByteContainer)
        return 4;
    if (format & k8Bit)
        return 1;
    if (format & k16Bit)
        return 2;
    if (format & (k20Bit | k24Bit))
        return 3;
    if (format & k32Bit)
        return 4;
    if (format & k64Bit)
        return 8;
    return 0;
}

} // namespace

// ---- TAudioFileDecoderHelper -----------------------------------------------

TAudioFileDecoderHelper::TAudioFileDecoderHelper(const TFileFormatEntry* entry, void* handle, int32_t contextValue)
    : m_entry(entry)
    , m_handle(handle)
    , m_contextValue(contextValue)
{
}

int64_t TAudioFileDecoderHelper::fetch(void* buffer, int64_t count, int64_t* status)
{
    if (status)
        *status = 0;
    if (!m_entry || !m_entry->info.readDecoded)
        return 0;
    int32_t pluginStatus = 0;
    // The buffer holds count frames: the plug-in is told so, and an answer
    // beyond it is cut, so nobody reads past what was written.
    const int64_t limit = std::min<int64_t>(count, 0x7FFFFFFF);
    const int64_t result = std::min(m_entry->info.readDecoded(m_handle, buffer, count, &pluginStatus, limit),
                                    limit);
    if (result > 0)
        m_total += result;
    return result;
}

void SetPluginDecodeRunner(TPluginDecodeRunner runner)
{
    std::lock_guard lock(g_runnerMutex);
    g_runner = std::move(runner);
}

std::shared_ptr<TAudioFile> DecodeThroughPlugin(QWidget* parent, const QString& path, const TFileFormatSpec& context,
                                                bool options, AExecutor* executor)
{
    qCInfo(LogAudioFileFormat).noquote() << "Decode File:" << path;
    const TFileFormatEntry* entry = context.entry;
    if (!entry || !entry->info.openDecoder)
        return {};
    TFIO_FileProperties properties = context.properties;

    std::unique_ptr<TFile> disk;
    QByteArray utf8Path;
    const void* source = nullptr;
    if (entry->opensByPath()) {
        utf8Path = path.toUtf8();
        source = utf8Path.constData();
    } else {
        disk = std::make_unique<TFile>(path, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = disk.get();
        source = hostFile;
    }
    void* handle = entry->info.openDecoder(source, &properties, 0);
    std::vector<std::shared_ptr<TAudioFile>> decoded;
    if (handle) {
        if (properties.decodesToFile != 0) {
            if (auto file = DecodeToFile(*entry, path, properties, executor, handle))
                decoded.push_back(std::move(file));
        } else {
            TPluginDecodeRequest request;
            if (entry->info.typeId == kFileTypeOsq && !properties.byteStrings[0].isEmpty()) {
                request.extra1 = properties.byteStrings[0];
                request.extra2 = properties.byteStrings[1];
            }
            const bool bigEndian = (properties.flags & kFioBigEndian) != 0;
            request.pattern = TSamplePattern(TSamplePattern::formatFromBits(properties.bitsPerSample,
                                                                            bigEndian ? kBigEndian : kLittleEndian),
                                             std::max(properties.channels, 1), properties.sampleRate);
            request.convert = !(properties.bitsPerSample == -32 && (entry->info.bitDepthMask & 0x40) != 0);
            TAudioFileDecoderHelper helper(entry, handle, properties.formatValues[0]);
            request.source = &helper;
            request.parent = parent;
            request.progressTitle = QCoreApplication::translate("Audio", "Decoding audio data");
            request.outputPath = path;
            const TAudioFileFormatConfig preset(request.pattern, 0);
            request.preset = &preset;
            request.options = properties.channels < 7 ? options : false;
            request.executor = executor;
            if (const TPluginDecodeRunner runner = Runner())
                decoded = runner(request);
            if (entry->info.closeDecoder)
                entry->info.closeDecoder(handle);
        }
    }
    disk.reset();
    if (decoded.empty() || !decoded.front())
        return {};
    std::shared_ptr<TAudioFile> result = decoded.front();
    result->formatSpec = context;
    if (result->diskFile())
        qCInfo(LogAudioFileFormat).noquote() << "Decoded File:" << QDir::toNativeSeparators(result->pathText());
    return result;
}

// ---- TPluginStreamRecord ------------------------------------------------------

TPluginStreamRecord::TPluginStreamRecord() = default;

TPluginStreamRecord::~TPluginStreamRecord()
{
    close();
}

int64_t TPluginStreamRecord::read(void* data, int64_t count)
{
    if (!entry || !entry->info.readDecoded || !handle || count <= 0)
        return 0;
    const int32_t channels = std::max(enginePattern.channelLayout.channelCount, 1);
    void* target = data;
    const bool isFloat = (dataFlags & 0x100) != 0;
    const int32_t dataFormat = GetSampleFormatFromDescription(isFloat ? -std::abs(dataBitDepth) : dataBitDepth,
                                                              false, false);
    const int32_t dataSampleBytes = SampleBytesOf(dataFormat);
    if (dataSampleBytes == 0)
        return 0;
    if (needsConversion) {
        // Sized to this request, so that the plug-in's data never runs past it.
        const qsizetype bytes = qsizetype(count * channels * std::max(dataSampleBytes, 1));
        if (m_conversion.size() < bytes)
            m_conversion.resize(bytes);
        target = m_conversion.data();
    }
    int32_t status = 0;
    int64_t result = entry->info.readDecoded(handle, target, count, &status, 0x7FFFFFFF);
    result = std::min(result, count);
    if (needsConversion && result > 0) {
        // The buffers stay between calls: the playback queue thread reads
        // block after block of the same size.
        if (m_samples.size() < size_t(result) * size_t(channels))
            m_samples.resize(size_t(result) * size_t(channels));
        m_planes.resize(size_t(channels));
        for (int32_t c = 0; c < channels; ++c)
            m_planes[size_t(c)] = m_samples.data() + size_t(c) * size_t(result);
        DecodeInterleavedToDouble(m_conversion.constData(), 0, channels, -1, int32_t(result), m_planes.data(), 0, 0,
                                  dataFormat);
        EncodeDoubleToInterleaved(m_planes.data(), 0, channels, int32_t(result), data, 0, enginePattern.sampleFormat);
    }
    return result;
}

void TPluginStreamRecord::close()
{
    if (handle && entry && entry->info.closeDecoder)
        entry->info.closeDecoder(handle);
    handle = nullptr;
    diskFile.reset();
    m_conversion = QByteArray();
    m_samples = {};
    m_planes = {};
    formatContext.reset();
    path.clear();
}
