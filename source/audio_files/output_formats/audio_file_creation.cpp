#include "source/audio_files/output_formats/audio_file_creation.h"

#include "audio_types/audio_texts.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/audio_file_hooks.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/open_file_registry.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/opening/wave_header_reader.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "dsp/interleaved_conversion.h"
#include "foundation/files/file.h"
#include "foundation/files/file_content.h"
#include "foundation/files/memory_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"

#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>
#include <vector>

namespace {

void Append32(QByteArray& bytes, uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void Append16(QByteArray& bytes, uint16_t value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void CreateEmptyFile(const QString& path)
{
    TFile file(path, TFileOpenMode(EOpenFlag::Create));
    file.close();
}

template <typename T>
std::shared_ptr<TAudioFile> MakeFromSamples(const TSampleBuffer<T>& buffer, int64_t frames,
                                            const TSamplePattern& pattern)
{
    const int64_t available = buffer.length();
    const int64_t n = frames < 0 ? available : std::min(frames, available);
    const int32_t channels = std::min(buffer.channelCount(), pattern.channelLayout.channelCount);
    const int64_t bytes = pattern.bytesForFrames(n);
    if (bytes < 0 || channels < pattern.channelLayout.channelCount)
        return {};
    const auto encode = [&](void* target, int32_t offset, int32_t count) {
        std::vector<const T*> sources(static_cast<size_t>(channels));
        for (int32_t c = 0; c < channels; ++c)
            sources[size_t(c)] = buffer.channelPointers()[c];
        if constexpr (std::is_same_v<T, float>)
            EncodeFloatToInterleaved(sources.data(), offset, channels, count, target, pattern.sampleFormat);
        else
            EncodeDoubleToInterleaved(sources.data(), offset, channels, count, target, 0, pattern.sampleFormat);
    };
    if (bytes > TAudioFile::kMaxMemoryScratchBytes) {
        const QString path = TPath(TempFilePath(QString())).toSystemPath();
        try {
            TFile file(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::Write));
            // In slices, so that a long buffer needs no second copy in memory.
            constexpr int32_t kSlice = 16384;
            QByteArray slice;
            for (int64_t done = 0; done < n; done += kSlice) {
                const int32_t count = int32_t(std::min<int64_t>(kSlice, n - done));
                slice.resize(qsizetype(pattern.bytesForFrames(count)));
                encode(slice.data(), int32_t(done), count);
                file.write(slice.constData(), uint32_t(slice.size()));
            }
            file.close();
        } catch (const TException&) {
            DeleteFileWithMessage(path, false, 0);
            return {};
        }
        TAudioFileOpenOptions options;
        options.storageMode = -1;
        options.path = path;
        options.reportErrors = true;
        options.pattern = &pattern;
        options.frameCountOrWavOption = n;
        options.openMode = kOpenDeleteOnClose;
        options.decodeOption = true;
        options.rawWithPattern = true;
        options.checkProjectReference = true;
        auto file = OpenAudioFile(options);
        if (!file)
            DeleteFileWithMessage(path, false, 0);
        return file;
    }
    auto memory = std::make_unique<TMemoryFile>(int(bytes));
    encode(memory->bytes.data(), 0, int32_t(n));
    auto file = std::make_shared<TAudioFile>(memory, pattern);
    OpenFileRegistry::registerFile(*file);
    return file;
}

} // namespace

int64_t WritePlainWaveHeader(const QString& path, const TSamplePattern& pattern, const TMetadataChunkList& chunks,
                             int64_t& size, int64_t* factPosition)
{
    uint16_t tag = kWaveFormatPcm;
    if (pattern.sampleFormat & kFloat)
        tag = kWaveFormatFloat;
    else if (pattern.sampleFormat & kMuLaw)
        tag = kWaveFormatMuLaw;
    else if (pattern.sampleFormat & kALaw)
        tag = kWaveFormatALaw;
    const int32_t channels = pattern.channelLayout.channelCount;
    const int32_t frameBytes = pattern.bytesPerFrame();
    if (channels < 1 || channels > 0xFFFF || frameBytes <= 0 || pattern.sampleRate <= 0)
        throw TException(AudioText("The sample format cannot be written into a WAV file."), 0);

    QByteArray format;
    Append16(format, tag);
    Append16(format, uint16_t(channels));
    Append32(format, uint32_t(pattern.sampleRate));
    Append32(format, uint32_t(int64_t(pattern.sampleRate) * frameBytes));
    Append16(format, uint16_t(frameBytes));
    Append16(format, uint16_t(pattern.bytesPerSample() * 8));
    if (tag != kWaveFormatPcm)
        Append16(format, 0);
    // A word the format record cannot carry (big-endian, signed 8-bit, 24 in
    // 32) would be read back as another format.
    const TWaveFormatHeaderPtr record = CopyWaveFormatHeader(format.constData(), size_t(format.size()));
    if (!record || SampleFormatOfWaveHeader(*record) != pattern.sampleFormat)
        throw TException(AudioText("The sample format cannot be written into a WAV file."), 0);

    const int64_t frames = std::max<int64_t>(size, 0);
    const int64_t dataBytes = frames * frameBytes;
    QByteArray header("RIFF");
    Append32(header, 0);
    header += "WAVEfmt ";
    Append32(header, uint32_t(format.size()));
    header += format;
    int64_t fact = 0;
    if (tag != kWaveFormatPcm) {
        header += "fact";
        Append32(header, 4);
        fact = header.size();
        Append32(header, uint32_t(std::min<int64_t>(frames, 0xFFFFFFFF)));
    }
    for (const QByteArray& chunk : chunks.chunks)
        header += chunk;
    header += "data";
    const int64_t sizeField = header.size();
    Append32(header, uint32_t(std::min<int64_t>(dataBytes, 0xFFFFFFFF)));
    qToLittleEndian(uint32_t(std::min<int64_t>(header.size() - 8 + dataBytes, 0xFFFFFFFF)), header.data() + 4);

    TFile file(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::Write));
    file.writeByteArray(header);
    file.close();
    if (factPosition)
        *factPosition = fact;
    size = header.size();
    return sizeField;
}

std::shared_ptr<TAudioFile> CreateAudioFileForWriting(const QString& path, const TAudioFileFormatConfig& preset,
                                                      const TSamplePattern& pattern, TAudioFileCreation& creation)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        CreateDirectoryWithMessage(folder, true);

    std::shared_ptr<TAudioFile> result;
    try {
        result = std::make_shared<TAudioFile>(preset.fileType, preset.audioFormat, pattern);
        TAudioFile& file = *result;
        const TAudioFileHooks& hooks = AudioFileHooks();
        switch (preset.fileType) {
        case kFileTypeAu: {
            if (!hooks.writeAuHeader || !hooks.readAuHeader)
                throw TException(AudioText("AU files cannot be written."), 0);
            uint32_t size = uint32_t(creation.size);
            hooks.writeAuHeader(path, pattern, size);
            creation.size = size;
            hooks.readAuHeader(file, path);
            break;
        }
        case kFileTypeAiff: {
            if (!hooks.writeAiffHeader || !hooks.readAiffHeader)
                throw TException(AudioText("AIFF files cannot be written."), 0);
            uint32_t size = uint32_t(creation.size);
            hooks.writeAiffHeader(path, pattern, creation.sourceMetadata, size, creation.samplerData.get());
            creation.size = size;
            hooks.readAiffHeader(file, path);
            break;
        }
        case kFileTypeWave:
            if (!creation.headerBytes.isEmpty()) {
                TFile disk(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::Write));
                disk.writeByteArray(creation.headerBytes);
                disk.close();
                file.dataOffset = creation.headerBytes.size();
                file.dataSizeFieldPosition = file.dataOffset - 4;
            } else {
                TMetadataChunkList chunks;
                if (creation.sourceMetadata)
                    chunks.value = creation.sourceMetadata->value;
                if (preset.metadataPolicy != 0 && hooks.buildWaveChunks)
                    hooks.buildWaveChunks(preset, creation.sourceMetadata, creation.variablesRegistry,
                                          creation.chunkText, creation.chunkValue, chunks);
                int64_t fact = 0;
                int64_t* factOut = preset.audioFormat != kFileTypeWave ? &fact : nullptr;
                const int64_t sizeField =
                    hooks.writeWaveHeader
                        ? hooks.writeWaveHeader(path, preset, pattern, chunks, creation.size, factOut)
                        : WritePlainWaveHeader(path, pattern, chunks, creation.size, factOut);
                if (hooks.readWaveInfo)
                    hooks.readWaveInfo(file, path, file.waveHeader, 1);
                else
                    ReadPlainWaveInfo(file, path, file.waveHeader, 1);
                file.metadata.value = chunks.value;
                file.dataSizeFieldPosition = sizeField;
                if (factOut)
                    file.factPosition = fact;
            }
            break;
        case kFileTypeMpegLayer2:
        case kFileTypeMpegLayer3:
        case kFileTypeRawLittleEndian:
        case kFileTypeRawBigEndian:
            CreateEmptyFile(path);
            file.setFrameCount(creation.size);
            break;
        default:
            // A plug-in format: the encoder writes everything later.
            CreateEmptyFile(path);
            file.setFrameCount(creation.size);
            creation.size = pattern.bytesForFrames(creation.size);
            break;
        }
        file.createdForWriting = 1;
    } catch (...) {
        result.reset();
        DeleteFileWithMessage(path, false, 0);
        throw;
    }
    return result;
}

std::shared_ptr<TAudioFile> MakeAudioFileFromFloatSamples(const TSampleBuffer<float>& buffer, int64_t frames,
                                                          const TSamplePattern& pattern)
{
    return MakeFromSamples(buffer, frames, pattern);
}

std::shared_ptr<TAudioFile> MakeAudioFileFromDoubleSamples(const TSampleBuffer<double>& buffer, int64_t frames,
                                                           const TSamplePattern& pattern)
{
    return MakeFromSamples(buffer, frames, pattern);
}
