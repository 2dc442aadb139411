#include "source/codecs/mp3/mpeg_audio_scanner.h"

#include "source/codecs/mp3/mp3_decoder_library.h"
#include "foundation/logging/log_categories.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kBlockSize = 4096;
constexpr int32_t kExactValuesBytes = 16384;
constexpr int32_t kId3v1Size = 128;

// kbit/s by [MPEG-1, MPEG-2 and 2.5][layer I, II, III][index].
constexpr int16_t kMpegBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

constexpr int32_t kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

} // namespace

int32_t MpegBitRateKbps(int32_t version, int32_t layer, int32_t index)
{
    if (layer < 1 || layer > 3 || index < 0 || index > 15)
        return 0;
    return kMpegBitRates[version == 1 ? 0 : 1][layer - 1][index];
}

bool IsId3v2Header(const uint8_t* bytes, int64_t available, int64_t* tagLength)
{
    if (!bytes || available < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return false;
    if (bytes[3] == 0xFF || bytes[4] == 0xFF)
        return false;
    for (int i = 6; i < 10; ++i) {
        if (bytes[i] >= 0x80)
            return false;
    }
    const int64_t size = (int64_t(bytes[6]) << 21) | (int64_t(bytes[7]) << 14) | (int64_t(bytes[8]) << 7) | bytes[9];
    if (size <= 0 || size + 10 > available) {
        if (size > 0)
            qCWarning(LogAudioFileFormat) << "Badly formatted ID3v2 Metadata. Information is ignored";
        return false;
    }
    if (tagLength)
        *tagLength = size + 10;
    return true;
}

TMpegScanResult ScanMpegAudioFile(const TByteSource& source, bool exactValues, int64_t startOffset,
                                  int64_t byteCount)
{
    TMpegScanResult result;
    if (!source.read || startOffset < 0 || startOffset > source.size)
        return result;
    if (byteCount <= 0)
        byteCount = source.size - startOffset;
    byteCount = std::min(byteCount, source.size - startOffset);
    if (byteCount < 4)
        return result;
    const int64_t end = startOffset + byteCount;

    std::vector<uint8_t> block(kBlockSize);
    int64_t position = startOffset;
    int64_t frame = -1;
    while (position < end && frame < 0) {
        const int32_t length = int32_t(std::min<int64_t>(kBlockSize, end - position));
        if (!source.read(position, block.data(), length))
            return result;
        int64_t tagLength = 0;
        if (length >= 13 && IsId3v2Header(block.data(), end - position, &tagLength)) {
            QByteArray tag(qsizetype(tagLength), '\0');
            if (!source.read(position, tag.data(), int32_t(tagLength)))
                return result;
            result.tags.append(tag);
            position += tagLength;
            continue;
        }
        for (int32_t i = 0; i + 2 < length; ++i) {
            if (block[i] == 0xFF && block[i + 1] >= 0xE0 && block[i + 2] < 0xF0) {
                frame = position + i;
                break;
            }
        }
        if (frame < 0)
            position += std::max(1, length - 2); // a sync may straddle two blocks
        if (length < 3)
            break;
    }
    if (frame < 0 || frame + 4 > end)
        return result;

    uint8_t header[4];
    if (!source.read(frame, header, 4))
        return result;
    result.firstFrameOffset = frame;
    const int32_t family = (header[1] & 0x10) == 0 ? 2 : ((header[1] & 0x08) ? 0 : 1); // 2.5, 1, 2
    const int32_t layerBits = (header[1] >> 1) & 3;
    const int32_t layer = layerBits == 0 ? 0 : 4 - layerBits;
    const int32_t rateIndex = (header[2] >> 2) & 3;
    bool error = rateIndex == 3 || layer == 0;
    int32_t sampleRate = error ? 0 : kSampleRates[family][rateIndex];
    int32_t bitRate = layer == 0 ? 0 : MpegBitRateKbps(family == 0 ? 1 : 0, layer, header[2] >> 4) * 1000;
    int32_t channels = (header[3] >> 6) == 3 ? 1 : 2;
    result.layer = layer;

    if ((layer == 3 || exactValues) && LoadMp3Decoder()) {
        if (TMp3Decoder* decoder = CreateMp3Decoder(true)) {
            const int32_t count = int32_t(std::min<int64_t>(kExactValuesBytes, end - frame));
            std::vector<uint8_t> bytes(size_t(std::max(count, 0)));
            TMp3StreamInfo info;
            if (count > 0 && source.read(frame, bytes.data(), count)
                && InitMp3Info(decoder, bytes.data(), count, 1) && GetMp3Info(decoder, info)) {
                channels = info.channels;
                sampleRate = info.sampleRate;
                bitRate = info.bitRate;
                result.durationMs = info.durationMs;
                result.decoderFlag = info.flag;
                error = false;
            }
            EndMp3Decoder(decoder);
        }
    }
    result.bitRate = bitRate;
    if (!error && sampleRate != 0 && bitRate != 0) {
        result.found = true;
        result.channels = channels;
        result.sampleRate = sampleRate;
        result.sampleFormat = 0x40111;
        result.dataSize = byteCount;
        result.encoding = layer == 3 ? kEncodingMpegLayer3 : kEncodingMpegLayer12;
    }
    if (source.size >= kId3v1Size) {
        QByteArray tail(kId3v1Size, '\0');
        if (source.read(source.size - kId3v1Size, tail.data(), kId3v1Size) && tail.startsWith("TAG"))
            result.tags.append(tail);
    }
    return result;
}
