#include "source/audio_files/opening/wave_header_reader.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "foundation/files/file.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

// Chunks kept for the metadata layer are bounded, so that a damaged length
// cannot make the reader allocate the file's size.
constexpr int64_t kMaxKeptChunk = 16 * 1024 * 1024;
constexpr int64_t kMaxKeptTotal = 64 * 1024 * 1024;
constexpr int64_t kMaxFormatChunk = 64 * 1024;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

[[noreturn]] void RaiseHeaderDamaged()
{
    RaiseException(TErrorPolicy{},
                   QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format)."), 0);
    throw TException();
}

bool IsId(const char* bytes, const char* id)
{
    return std::memcmp(bytes, id, 4) == 0;
}

QByteArray ReadBytes(TFile& file, int64_t position, int64_t count)
{
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    if (!file.readAt(position, bytes.data(), int(count), false))
        RaiseHeaderDamaged();
    return bytes;
}

} // namespace

void ReadPlainWaveInfo(TAudioFile& file, const QString& path, TWaveFormatHeaderPtr& header, uint8_t)
{
    TFile disk(path, TFileOpenMode(EOpenFlag::Read));
    const int64_t size = disk.size();
    if (size < 12)
        RaiseHeaderDamaged();
    const QByteArray riff = ReadBytes(disk, 0, 12);
    const bool rf64 = IsId(riff.constData(), "RF64");
    if (!(IsId(riff.constData(), "RIFF") || rf64) || !IsId(riff.constData() + 8, "WAVE"))
        RaiseHeaderDamaged();

    TWaveFormatHeaderPtr format;
    int64_t dataStart = -1;
    int64_t dataLength = 0;
    int64_t declaredFrames = 0;
    int64_t ds64DataSize = -1;
    QByteArray attributes;
    int64_t position = 12;
    while (size - position >= 8) {
        const QByteArray head = ReadBytes(disk, position, 8);
        const char* id = head.constData();
        if (!IsPrintableFourCC(id))
            break; // garbage after the last chunk
        const uint32_t declared = qFromLittleEndian<quint32>(head.constData() + 4);
        const int64_t start = position + 8;
        int64_t length = declared;
        if (IsId(id, "ds64") && length >= 28) {
            const QByteArray ds64 = ReadBytes(disk, start, 28);
            ds64DataSize = qFromLittleEndian<qint64>(ds64.constData() + 8);
            declaredFrames = qFromLittleEndian<qint64>(ds64.constData() + 16);
        } else if (IsId(id, "fmt ")) {
            if (length < 16 || length > kMaxFormatChunk || start + length > size)
                RaiseHeaderDamaged();
            const QByteArray bytes = ReadBytes(disk, start, length);
            format = CopyWaveFormatHeader(bytes.constData(), size_t(bytes.size()));
        } else if (IsId(id, "data")) {
            if (declared == kUnknownSize)
                length = rf64 && ds64DataSize >= 0 ? ds64DataSize : size - start;
            dataStart = start;
            dataLength = length;
        } else if (IsId(id, "fact") && length >= 4) {
            if (declaredFrames == 0)
                declaredFrames = qFromLittleEndian<quint32>(ReadBytes(disk, start, 4).constData());
        } else if (!IsId(id, "JUNK") && !IsId(id, "junk") && !IsId(id, "PAD ") && length <= kMaxKeptChunk
                   && start + length <= size && attributes.size() + length <= kMaxKeptTotal) {
            attributes += MakeMetadataChunk(id, ReadBytes(disk, start, length));
        }
        if (length < 0 || start + length > size)
            break; // the last chunk runs past the end: a cut-short file
        position = start + length + (length & 1);
    }
    if (!format || dataStart < 0 || format->channels == 0 || format->samplesPerSecond == 0
        || format->channels > 64)
        RaiseHeaderDamaged();

    const int32_t channels = format->channels;
    const int32_t rate = int32_t(std::min<uint32_t>(format->samplesPerSecond, 0x7FFFFFFF));
    int64_t frames = dataLength;
    if (IsNativeWaveFormat(*format)) {
        const int32_t word = SampleFormatOfWaveHeader(*format);
        if (word == 0)
            RaiseHeaderDamaged();
        file.samplePattern = TSamplePattern(word, channels, rate);
        frames = dataLength / format->blockAlign;
    } else {
        // Compressed data: the decoders take the format from the record;
        // until then the frame count holds the data length in bytes.
        file.samplePattern = TSamplePattern(kFormatInt16, channels, rate);
    }
    file.dataOffset = dataStart;
    file.dataSizeFieldPosition = dataStart - 4;
    file.setReadFrameCount(frames);
    file.setDeclaredFrameCount(declaredFrames);
    file.formatSpec.properties.attributeBytes = attributes;
    header = std::move(format);
}
