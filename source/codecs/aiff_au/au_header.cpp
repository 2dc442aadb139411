#include "source/codecs/aiff_au/au_header.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/formats/file_type_ids.h"
#include "source/codecs/aiff_au/file_messages.h"
#include "audio_types/sample_pattern.h"
#include "foundation/files/file.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kAuUpdateBlock = 4096;
constexpr int32_t kHeaderWritten = 32;

bool PatchDataSize(TFile& open, int64_t fieldPosition, int64_t dataSize)
{
    const int64_t length = (fieldPosition + 4 + kAuUpdateBlock - 1) / kAuUpdateBlock * kAuUpdateBlock;
    QByteArray block(qsizetype(length), '\0');
    if (open.seek(0, 0, false) != 0)
        return false;
    const int read = open.read(block.data(), uint32_t(length), false);
    if (read < fieldPosition + 4)
        return false;
    qToBigEndian<quint32>(quint32(std::clamp<int64_t>(dataSize, 0, UINT32_MAX)), block.data() + fieldPosition);
    // Written back as read: a file shorter than the block keeps its length.
    open.seek(0, 0, true);
    open.write(block.constData(), uint32_t(read));
    return true;
}

} // namespace

void ReadAuHeader(TAudioFile& file, const QString& path, bool checkSize)
{
    TFile input(path, TFileOpenMode(EOpenFlag::Read));
    uint8_t header[24];
    input.readExact(header, 24, true);
    if (std::memcmp(header, ".snd", 4) != 0)
        RaiseFileMessage(AuWrongFormatText());
    const int32_t offset = qFromBigEndian<qint32>(header + 4);
    const int32_t size = qFromBigEndian<qint32>(header + 8);
    const int32_t encoding = qFromBigEndian<qint32>(header + 12);
    const int32_t rate = qFromBigEndian<qint32>(header + 16);
    const int32_t channels = qFromBigEndian<qint32>(header + 20);
    file.dataSizeFieldPosition = kAuDataSizePosition;
    if (size < 0)
        RaiseFileMessage(NoDataText());
    if (offset < 24 || (checkSize && int64_t(offset) + size > input.size()))
        RaiseFileMessage(DamagedDataText());
    if (channels <= 0)
        RaiseFileMessage(DamagedDataText());
    if (channels > 2)
        RaiseFileMessage(NotSupportedForReadingText());
    int32_t format = 0;
    switch (encoding) {
    case 1:
        format = kFormatMuLaw;
        break;
    case 3:
        format = kFormatInt16BigEndian;
        break;
    case 4:
        format = kFormatInt24BigEndian;
        break;
    default:
        RaiseFileMessage(NotSupportedForReadingText());
    }
    if (rate <= 0)
        RaiseFileMessage(DamagedDataText());
    file.samplePattern = TSamplePattern(format, channels, rate);
    file.dataOffset = offset;
    file.setFrameCount(size / file.samplePattern.bytesPerFrame());
    file.formatSpec.fileType = kFileTypeAu;
    file.formatSpec.encodingType = kFileTypeAu;
}

QByteArray BuildAuHeader(const TSamplePattern& format, int64_t frameCount)
{
    int32_t encoding = 0;
    switch (format.bytesPerSample()) {
    case 1:
        // One byte a sample is u-law here; linear 8-bit would read as noise.
        if (format.sampleFormat == kFormatMuLaw)
            encoding = 1;
        break;
    case 2:
        encoding = 3;
        break;
    case 3:
        encoding = 4;
        break;
    default:
        break;
    }
    if (encoding == 0)
        RaiseFileMessage(NotSupportedForWritingText());
    const int64_t dataSize = std::max<int64_t>(frameCount, 0) * format.bytesPerFrame();
    QByteArray header(kHeaderWritten, '\0');
    std::memcpy(header.data(), ".snd", 4);
    qToBigEndian<quint32>(quint32(kHeaderWritten), header.data() + 4);
    qToBigEndian<quint32>(quint32(std::clamp<int64_t>(dataSize, 0, UINT32_MAX)), header.data() + 8);
    qToBigEndian<quint32>(quint32(encoding), header.data() + 12);
    qToBigEndian<quint32>(quint32(format.sampleRate), header.data() + 16);
    qToBigEndian<quint32>(quint32(format.channelLayout.channelCount), header.data() + 20);
    return header;
}

void WriteAuHeader(const QString& path, const TSamplePattern& format, int64_t& frameCountInTotalLengthOut)
{
    const QByteArray header = BuildAuHeader(format, frameCountInTotalLengthOut);
    TFile output(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
    output.writeByteArray(header);
    frameCountInTotalLengthOut = std::max<int64_t>(frameCountInTotalLengthOut, 0) * format.bytesPerFrame()
        + kHeaderWritten;
}

bool UpdateAuHeader(const TAudioFile& file, TFile& open, int64_t dataSize)
{
    const int64_t field = file.dataSizeFieldPosition >= 0 ? file.dataSizeFieldPosition : kAuDataSizePosition;
    return PatchDataSize(open, field, dataSize);
}

bool FinishAuFile(TFile& open, int64_t dataSize)
{
    try {
        return PatchDataSize(open, kAuDataSizePosition, dataSize);
    } catch (...) {
        return false;
    }
}
