#include "source/codecs/entry_reading.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_format_entry.h"
#include "source/audio_files/formats/file_runtime_format.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/codecs/codec_entry.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/file_name_generation.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/system/exception.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr int32_t kMaxChannels = 64;
constexpr int32_t kReadBlockBytes = 256 * 1024;

// Calls closeRead once, whatever way the decoding ends.
class TReadHandleGuard
{
public:
    TReadHandleGuard(FioSlot::CloseRead closeRead, void* handle)
        : m_closeRead(closeRead)
        , m_handle(handle)
    {
    }
    ~TReadHandleGuard() { close(); }
    TReadHandleGuard(const TReadHandleGuard&) = delete;
    TReadHandleGuard& operator=(const TReadHandleGuard&) = delete;

    void close()
    {
        if (m_handle && m_closeRead)
            m_closeRead(m_handle);
        m_handle = nullptr;
    }

private:
    FioSlot::CloseRead m_closeRead;
    void* m_handle;
};

// Deletes the raw file unless the decoded copy took it over.
class TRawFileGuard
{
public:
    explicit TRawFileGuard(TPath path)
        : m_path(std::move(path))
    {
    }
    ~TRawFileGuard()
    {
        if (!m_kept)
            DeleteFileWithMessage(m_path, false, 1);
    }
    TRawFileGuard(const TRawFileGuard&) = delete;
    TRawFileGuard& operator=(const TRawFileGuard&) = delete;

    void keep() { m_kept = true; }

private:
    TPath m_path;
    bool m_kept = false;
};

// The sample format the entry decodes into; the byte order counts only when
// the entry names the depth a real PCM format.
bool DecodedPattern(const TFileFormatEntry& entry, const TFIO_FileProperties& properties, TSamplePattern& pattern)
{
    if (properties.channels < 1 || properties.channels > kMaxChannels || properties.sampleRate <= 0)
        return false;
    switch (properties.bitsPerSample) {
    case 8:
    case 16:
    case 24:
    case 32:
    case -32:
    case -64:
        break;
    default:
        return false;
    }
    const bool pcm = FIO_PcmBitDepth(entry, properties.bitsPerSample);
    const bool bigEndian = pcm && (properties.flags & kFioBigEndian);
    pattern = TSamplePattern(kFormatInt16, properties.channels, properties.sampleRate);
    // Little-endian 8-bit samples come unsigned, big-endian ones signed.
    pattern.setFormatFromBits(properties.bitsPerSample, bigEndian ? kBigEndian : kLittleEndian);
    return true;
}

std::shared_ptr<TAudioFile> DecodeWithFileDecoder(const TFileFormatEntry& entry, const QString& path,
                                                  const TFIO_FileProperties& properties, TReadHandleGuard& handle,
                                                  AExecutor* executor)
{
    if (properties.channels < 1 || properties.channels > kMaxChannels || properties.sampleRate <= 0)
        return {};
    const TPath raw = GetTempFilePath(UsableTempFolder(), QString(), TAnyStringView("raw"));
    TRawFileGuard rawGuard(raw);
    const double seconds = double(properties.frameCount) / double(properties.sampleRate);
    const bool decoded = entry.info.fileDecoder(path, raw.toSystemPath(), executor, seconds);
    handle.close();
    if (!decoded)
        return {};
    const int64_t size = GetFileSizeWithMessage(raw, false);
    if (size < 0)
        return {};
    const TSamplePattern pattern(kFormatFloat32, properties.channels, properties.sampleRate);
    std::shared_ptr<TAudioFile> file = OpenDecodedRawCopy(raw, pattern, size / (int64_t(properties.channels) * 4));
    if (file)
        rawGuard.keep();
    return file;
}

std::shared_ptr<TAudioFile> DecodeByReading(const TFileFormatEntry& entry, const TFIO_FileProperties& properties,
                                            void* handle, TReadHandleGuard& guard)
{
    const FioSlot::Read read = ReadSlot(entry.info);
    TSamplePattern pattern = kDefaultSamplePattern;
    if (!read || !DecodedPattern(entry, properties, pattern))
        return {};
    const int32_t frameBytes = pattern.bytesPerFrame();
    const int32_t blockFrames = std::max(1, kReadBlockBytes / frameBytes);
    std::vector<char> block(size_t(blockFrames) * size_t(frameBytes));

    const TPath raw = GetTempFilePath(UsableTempFolder(), QString(), TAnyStringView("raw"));
    TRawFileGuard rawGuard(raw);
    int64_t total = 0;
    {
        TFile output(raw.toSystemPath(), TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
        double progress = 0.0;
        for (;;) {
            const int32_t frames = read(handle, block.data(), uint32_t(blockFrames), &progress, INT_MAX);
            if (frames == 0)
                break;
            // A negative count is the entry's error; more than asked for
            // would have written past the block.
            if (frames < 0 || frames > blockFrames)
                return {};
            output.write(block.data(), uint32_t(frames) * uint32_t(frameBytes));
            total += frames;
        }
    }
    guard.close();
    std::shared_ptr<TAudioFile> file = OpenDecodedRawCopy(raw, pattern, total);
    if (file)
        rawGuard.keep();
    return file;
}

} // namespace

std::shared_ptr<TAudioFile> OpenDecodedRawCopy(const TPath& path, const TSamplePattern& pattern, int64_t frames)
{
    TAudioFileOpenOptions options;
    options.path = path.toSystemPath();
    options.rawWithPattern = true;
    options.pattern = &pattern;
    options.frameCountOrWavOption = frames;
    options.openMode = kOpenDeleteOnClose;
    return OpenAudioFile(options);
}

std::shared_ptr<TAudioFile> DecodeThroughEntry(QWidget*, const QString& path, const TFileFormatSpec& spec, bool,
                                               AExecutor* executor)
{
    const TFileFormatEntry* entry = spec.entry;
    if (!entry || !entry->info.openDecoder)
        return {};
    TFIO_FileProperties properties = spec.properties;
    try {
        void* handle = nullptr;
        std::unique_ptr<TFile> hostFile;
        if (FIO_ReadsByPath(*entry)) {
            const QByteArray utf8 = path.toUtf8();
            handle = entry->info.openDecoder(utf8.constData(), &properties, 0);
        } else {
            hostFile = std::make_unique<TFile>(path, TFileOpenMode(EOpenFlag::Read));
            IFile* host = hostFile.get();
            handle = entry->info.openDecoder(host, &properties, 0);
        }
        if (!handle)
            return {};
        TReadHandleGuard guard(CloseReadSlot(entry->info), handle);
        if (properties.decodesToFile && entry->info.fileDecoder)
            return DecodeWithFileDecoder(*entry, path, properties, guard, executor);
        return DecodeByReading(*entry, properties, handle, guard);
    } catch (const TException& failure) {
        qCWarning(LogAudioFileFormat).noquote() << "Decoding failed:" << failure.message;
    } catch (...) {
    }
    return {};
}
