#include "source/codecs/mp2/mp2_entry.h"

#include "source/audio_files/formats/fio_interface.h"
#include "source/codecs/builtin_entries.h"
#include "source/codecs/mp3/mpeg_audio_scanner.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file_interface.h"
#include "foundation/system/exception.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMp2FormatId = 7;
constexpr uint8_t kMusicamSignature[9] = {0xE3, 0xC5, 'M', 'U', 'S', 'I', 'C', 'A', 'M'};
constexpr int32_t kWriterOutput = 18432;
constexpr int32_t kReaderOutput = 4608;
constexpr int32_t kReadBlock = 16384;
constexpr int32_t kMusicamBlock = 576;

FIO_THostInfo g_mp2Host;

enum class EMusicam { Unknown, Yes, No };

struct TMp2Writer : TOwnHandle
{
    IFioOutputStream* sink = nullptr;
    TMp2EncoderState* encoder = nullptr;
    int64_t writePosition = 0;
    int64_t bytesWritten = 0;
    std::vector<uint8_t> output = std::vector<uint8_t>(kWriterOutput);
    int32_t inputFrameSize = 0;
    bool flushed = false;
};

struct TMp2Reader : TOwnHandle
{
    FIO_HostFile* file = nullptr;
    TMp2DecoderState* decoder = nullptr;
    int32_t bufferedFrames = 0;
    int32_t readIndex = 0;
    int32_t outputFrameSize = 0;
    int64_t readPosition = 0;
    int64_t bytesRemaining = 0;
    int64_t totalBytes = 0;
    int32_t pending = 0;
    int32_t pendingIndex = 0;
    bool endOfInput = false;
    EMusicam musicam = EMusicam::Unknown;
    int32_t musicamBlocks = 0;
    bool skip = false;
    int32_t skipSize = 0;
    uint8_t output[kReaderOutput] = {};
    std::vector<uint8_t> input = std::vector<uint8_t>(kReadBlock);
};

bool Mp2SinkWrite(TMp2Writer& writer, const uint8_t* data, int32_t count)
{
    return g_mp2Host.writeStream
        && g_mp2Host.writeStream(reinterpret_cast<FIO_HostStream*>(writer.sink), writer.writePosition, data, count) == 0;
}

// Encodes until the input is used up; flushing: until the encoder is empty.
int32_t EncodeAll(TMp2Writer& writer, const uint8_t* input, int32_t bytes, bool flushing)
{
    const TMp2CodecEntries& codec = Mp2CodecEntries();
    for (;;) {
        if (!flushing && bytes <= 0)
            return 0;
        int32_t consumed = 0;
        const int32_t produced = codec.encEncode(writer.encoder, reinterpret_cast<const float*>(input),
                                                 flushing ? 0 : bytes, &consumed, writer.output.data(),
                                                 kWriterOutput);
        if (produced < 0)
            return -1;
        if (produced > 0) {
            if (!Mp2SinkWrite(writer, writer.output.data(), produced))
                return -1;
            writer.writePosition += produced;
            writer.bytesWritten += produced;
        }
        if (flushing) {
            if (produced == 0)
                return 0;
            continue;
        }
        if (consumed <= 0)
            return -1;
        input += consumed;
        bytes -= consumed;
    }
}

bool IsMp2Extension(const char* extension)
{
    if (!extension)
        return false;
    const QString suffix = QString::fromUtf8(extension).toLower();
    for (const char* known : {"mp2", "mpa", "mpg", "mus", "m32", "m44", "m48"}) {
        if (suffix == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

QByteArray Mp2SettingsBlock(const TMp2EncoderSettings& settings)
{
    QByteArray block(kMp2SettingsSize, '\0');
    settings.toBytes(reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

bool Mp2SettingsFromBlock(const QByteArray& block, TMp2EncoderSettings& settings)
{
    if (block.size() != kMp2SettingsSize)
        return false;
    return TMp2EncoderSettings::fromBytes(reinterpret_cast<const uint8_t*>(block.constData()), int32_t(block.size()),
                                          settings);
}

TMp2SettingsDialog& Mp2SettingsDialog()
{
    static TMp2SettingsDialog dialog = nullptr;
    return dialog;
}

QByteArray& LastMp2Settings()
{
    static QByteArray settings = Mp2SettingsBlock(TMp2EncoderSettings());
    return settings;
}

int32_t Mp2FileFormatEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info)
{
    if (index > 0 || !info)
        return 0;
    KeepHostInfo(g_mp2Host, host);
    FillEntryDescription(*info, *FindBuiltInEntryDescription(kMp2FormatId));
    SetAdjustFormat(*info, &Mp2AdjustFormat);
    info->probe = &Mp2Probe;
    info->readProperties = &Mp2GetProperties;
    info->encodingSettings = &Mp2EncoderSettings;
    info->encoderQuery = &Mp2Estimate;
    info->openDecoder = &Mp2OpenRead;
    SetRead(*info, &Mp2Read);
    SetCloseRead(*info, &Mp2CloseRead);
    info->openEncoder = &Mp2OpenWrite;
    SetWrite(*info, &Mp2Write);
    SetFinishWrite(*info, &Mp2FinishWrite);
    SetMakeWaveFormat(*info, &Mp2MakeWaveFormat);
    return 1;
}

int32_t Mp2AdjustFormat(int32_t* sampleRate, int32_t* channels)
{
    return LimitChannelsAndRate(sampleRate, channels, 2, {32000, 44100, 48000});
}

int32_t Mp2Probe(FIO_HostFile*, const uint8_t* head, int32_t headLength, const char* extension)
{
    if (!head || headLength <= 0)
        return 0;
    const bool musicam = headLength >= 9 && std::memcmp(head, kMusicamSignature, 9) == 0;
    if (musicam || IsMp2Extension(extension)) {
        for (int32_t i = 0; i + 1 < headLength; ++i) {
            if (head[i] == 0xFF && head[i + 1] >= 0xE0) {
                if (((head[i + 1] >> 1) & 3) == 2)
                    return 1;
                break;
            }
        }
    }
    const bool id3 = headLength >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    return id3 ? ProbeByExtension(extension, "mp2") : 0;
}

int32_t Mp2GetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream)
{
    if (!file || !properties)
        return -1;
    try {
        TByteSource source;
        source.size = reinterpret_cast<IFile*>(file)->size();
        source.read = [file](int64_t position, void* buffer, int32_t count) {
            return g_mp2Host.readFile && g_mp2Host.readFile(file, position, buffer, count) == 0;
        };
        const int64_t start = stream ? std::max<int64_t>(stream->dataOffset, 0) : 0;
        const int64_t given = stream ? stream->frameCount : -1; // the data size
        const TMpegScanResult scan = ScanMpegAudioFile(source, false, start, given);
        if (!scan.found)
            return -1;
        properties->channels = scan.channels;
        properties->sampleRate = scan.sampleRate;
        BitRate(*properties) = scan.bitRate;
        properties->dataOffset = scan.firstFrameOffset;
        // The end of the data, so that the reader takes the bytes from the
        // first frame to the end of the stream (also of a "data" chunk).
        DataSize(*properties) = start + scan.dataSize;
        const int64_t declared = stream ? stream->declaredFrameCount : 0;
        const int64_t bytes = DataSize(*properties) - properties->dataOffset;
        SetFrameCount(*properties, declared > 0 ? declared
                                                : scan.bitRate > 0 ? bytes * scan.sampleRate * 8 / scan.bitRate : 0);
        properties->bitsPerSample = 16;
        Settings(*properties).clear();
        Metadata(*properties).clear();
        Metadata2(*properties).clear();
        return 0;
    } catch (...) {
        return -1;
    }
}

double Mp2Estimate(int32_t what, const TFIO_FileProperties* properties)
{
    TMp2EncoderSettings settings;
    if (what != 0 || !properties || properties->sampleRate == 0 || properties->channels == 0
        || !Mp2SettingsFromBlock(Settings(*properties), settings))
        return 0.0;
    const double bytesPerSample = properties->bitsPerSample == 0 ? 2.0 : std::abs(properties->bitsPerSample) / 8.0;
    return settings.bitRate * 125.0 / (double(properties->sampleRate) * properties->channels * bytesPerSample);
}

int32_t Mp2EncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text)
{
    if (!properties)
        return -1;
    TMp2EncoderSettings settings;
    const bool valid = Mp2SettingsFromBlock(Settings(*properties), settings);
    if (mode == 1) {
        if (!valid)
            Settings(*properties) = Mp2SettingsBlock(TMp2EncoderSettings());
        return 0;
    }
    if (mode == 2) {
        if (valid && text)
            *text = QStringLiteral("%1 kbps").arg(settings.bitRate);
        return 0;
    }
    QByteArray edited = valid ? Settings(*properties) : Mp2SettingsBlock(TMp2EncoderSettings());
    if (!Mp2SettingsDialog() || !Mp2SettingsDialog()(parent, edited, properties->channels, properties->sampleRate))
        return -1;
    Settings(*properties) = edited;
    LastMp2Settings() = edited;
    return 0;
}

void* Mp2MakeWaveFormat(const TFIO_FileProperties* properties)
{
    if (!properties || !g_mp2Host.allocate)
        return nullptr;
    TMp2EncoderSettings settings;
    Mp2SettingsFromBlock(Settings(*properties), settings);
    auto* block = static_cast<uint8_t*>(g_mp2Host.allocate(40, 1));
    if (!block)
        return nullptr;
    const int32_t rate = properties->sampleRate;
    qToLittleEndian<quint16>(0x50, block);
    qToLittleEndian<quint16>(quint16(properties->channels), block + 2);
    qToLittleEndian<quint32>(quint32(rate), block + 4);
    qToLittleEndian<quint32>(quint32(settings.bitRate * 1000 / 8), block + 8);
    qToLittleEndian<quint16>(quint16(rate > 0 ? int64_t(settings.bitRate) * 144000 / rate : 0), block + 12);
    qToLittleEndian<quint16>(0, block + 14);
    qToLittleEndian<quint16>(22, block + 16);
    qToLittleEndian<quint16>(2, block + 18);
    qToLittleEndian<quint32>(quint32(settings.bitRate * 1000), block + 20);
    quint16 mode = 1;
    if (properties->channels == 1)
        mode = 8;
    else if (settings.stereoMode == 1)
        mode = 2;
    else if (settings.stereoMode == 2)
        mode = 4;
    qToLittleEndian<quint16>(mode, block + 24);
    qToLittleEndian<quint16>(properties->channels == 2 && settings.stereoMode == 1 ? 15 : 0, block + 26);
    quint16 flags = 0x10;
    if (settings.copyright)
        flags |= 2;
    if (settings.original)
        flags |= 4;
    if (settings.errorProtection)
        flags |= 8;
    if (settings.privateBit)
        flags |= 1;
    qToLittleEndian<quint16>(flags, block + 30);
    return block;
}

void* Mp2OpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t hint)
{
    if (!hostFile || !properties || properties->channels < 1 || properties->channels > 2)
        return nullptr;
    InstallMp2CodecEntries();
    auto reader = std::make_unique<TMp2Reader>();
    reader->decoder = Mp2CodecEntries().decCreate();
    if (!reader->decoder)
        return nullptr;
    reader->file = reinterpret_cast<FIO_HostFile*>(const_cast<void*>(hostFile));
    reader->outputFrameSize = properties->channels * 2;
    reader->readPosition = properties->dataOffset;
    reader->totalBytes = std::max<int64_t>(DataSize(*properties) - properties->dataOffset, 0);
    reader->bytesRemaining = reader->totalBytes;
    reader->skipSize = properties->channels * 1024;
    reader->musicam = hint == 1 ? EMusicam::No : EMusicam::Unknown;
    return reader.release();
}

int32_t Mp2Read(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit)
{
    auto* reader = static_cast<TMp2Reader*>(handle);
    if (!reader || !buffer)
        return -1;
    const auto finish = [&](int32_t result) {
        if (progress)
            *progress = reader->totalBytes > 0
                ? std::clamp(double(reader->readPosition) / double(reader->totalBytes), 0.0, 1.0)
                : 1.0;
        return result;
    };
    const TMp2CodecEntries& codec = Mp2CodecEntries();
    if (reader->musicam == EMusicam::Unknown) {
        uint8_t head[9] = {};
        const bool read = g_mp2Host.readFile && g_mp2Host.readFile(reader->file, 0, head, 9) == 0;
        reader->musicam = read && std::memcmp(head, kMusicamSignature, 9) == 0 ? EMusicam::Yes : EMusicam::No;
    }
    for (int32_t attempt = 0; reader->bufferedFrames == 0; ++attempt) {
        if (attempt == 3)
            return finish(0);
        if (reader->pending == 0) {
            if (reader->bytesRemaining > 0) {
                int32_t count = 0;
                if (reader->musicam == EMusicam::Yes) {
                    if (reader->skip) {
                        const int64_t skipped = std::min<int64_t>(reader->skipSize, reader->bytesRemaining);
                        reader->readPosition += skipped;
                        reader->bytesRemaining -= skipped;
                        reader->skip = false;
                    }
                    count = int32_t(std::min<int64_t>(reader->bytesRemaining, kMusicamBlock));
                    if (++reader->musicamBlocks % 512 == 0)
                        reader->skip = true;
                } else {
                    count = int32_t(std::min<int64_t>({reader->bytesRemaining, kReadBlock, std::max(limit, 1)}));
                }
                if (count > 0) {
                    if (!g_mp2Host.readFile || g_mp2Host.readFile(reader->file, reader->readPosition, reader->input.data(),
                                                            count) != 0)
                        return finish(-1);
                    reader->readPosition += count;
                    reader->bytesRemaining -= count;
                    reader->pending = count;
                    reader->pendingIndex = 0;
                }
            } else if (!reader->endOfInput) {
                codec.decSetEndOfInput(reader->decoder);
                reader->endOfInput = true;
            }
        }
        if (reader->pending > 0) {
            const int32_t taken = codec.decFeed(reader->decoder, reader->input.data() + reader->pendingIndex,
                                                reader->pending);
            reader->pendingIndex += taken;
            reader->pending -= taken;
        }
        int32_t written = 0;
        const int32_t result = codec.decDecode(reader->decoder, reader->output, kReaderOutput, &written);
        if (result >= 0 || reader->endOfInput) {
            reader->bufferedFrames = std::max(written, 0) / reader->outputFrameSize;
            reader->readIndex = 0;
            if (reader->bufferedFrames > 0)
                break;
            if (result < 0)
                return finish(0);
            continue;
        }
        // Rubbish in the last tenth of the data ends the file; earlier it is damage.
        return finish(reader->bytesRemaining < reader->totalBytes / 10 ? 0 : -1);
    }
    const int32_t count = int32_t(std::min<uint32_t>(frames, uint32_t(reader->bufferedFrames)));
    std::memcpy(buffer, reader->output + reader->readIndex * reader->outputFrameSize,
                size_t(count) * size_t(reader->outputFrameSize));
    reader->bufferedFrames -= count;
    reader->readIndex = reader->bufferedFrames == 0 ? 0 : reader->readIndex + count;
    return finish(count);
}

int32_t Mp2CloseRead(void* handle)
{
    auto* reader = static_cast<TMp2Reader*>(handle);
    if (!reader)
        return 0;
    Mp2CodecEntries().decFree(reader->decoder);
    delete reader;
    return 0;
}

void* Mp2OpenWrite(const void* sink, TFIO_FileProperties* properties, QString*, void*)
{
    if (!properties || properties->channels < 1 || properties->channels > 2)
        return nullptr;
    InstallMp2CodecEntries();
    TMp2EncoderSettings settings;
    Mp2SettingsFromBlock(Settings(*properties), settings);
    BitRate(*properties) = settings.bitRate * 1000;
    auto writer = std::make_unique<TMp2Writer>();
    try {
        writer->sink = static_cast<IFioOutputStream*>(const_cast<void*>(sink));
        writer->writePosition = properties->dataOffset;
        writer->inputFrameSize = properties->channels * 4;
        writer->encoder = Mp2CodecEntries().encCreate(properties->channels, properties->sampleRate, settings);
        if (!writer->encoder)
            return nullptr;
        return writer.release();
    } catch (const TException& failure) {
        if (writer->encoder)
            Mp2CodecEntries().encFree(writer->encoder);
        RaiseExceptionFrom(TErrorPolicy{}, failure);
    } catch (...) {
    }
    if (writer->encoder)
        Mp2CodecEntries().encFree(writer->encoder);
    return nullptr;
}

int32_t Mp2Write(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t*, QString*)
{
    auto* writer = static_cast<TMp2Writer*>(handle);
    if (!writer || frames < 0 || writer->flushed)
        return writer && writer->flushed && !framesDone ? 0 : -1;
    try {
        if (!framesDone) {
            writer->flushed = true;
            if (frames > 0 && samples
                && EncodeAll(*writer, static_cast<const uint8_t*>(samples), frames * writer->inputFrameSize, false)
                    != 0)
                return -1;
            return EncodeAll(*writer, nullptr, 0, true);
        }
        if (frames > 0 && !samples)
            return -1;
        if (EncodeAll(*writer, static_cast<const uint8_t*>(samples), frames * writer->inputFrameSize, false) != 0)
            return -1;
        *framesDone = frames;
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t Mp2FinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString*)
{
    std::unique_ptr<TMp2Writer> writer(static_cast<TMp2Writer*>(handle));
    if (bytesWritten)
        *bytesWritten = 0;
    if (!writer)
        return -1;
    int32_t result = 0;
    // Without the flush the last frames would stay in the encoder.
    if (!writer->flushed) {
        writer->flushed = true;
        try {
            result = EncodeAll(*writer, nullptr, 0, true);
        } catch (...) {
            result = -1;
        }
    }
    if (bytesWritten)
        *bytesWritten = totalFrames > 0 ? writer->bytesWritten : 0;
    Mp2CodecEntries().encFree(writer->encoder);
    return result;
}
