#pragma once

// ScanMpegAudioFile: examines a file, or a region of one, that holds MPEG
// audio. It collects the ID3v2 tags in front of the audio and the ID3v1 tag
// at the end of the whole file, finds the first frame, reads its header
// and, for Layer III or when asked, takes the exact stream values from the
// MP3 decoder. Every read is checked against the size; damaged data ends
// the scan without result.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <functional>

// Where the bytes come from: the size of the whole file and a reader of
// count bytes at a position (false when they could not all be read).
struct TByteSource
{
    int64_t size = 0;
    std::function<bool(int64_t position, void* buffer, int32_t count)> read;
};

struct TMpegScanResult
{
    // Set only when a usable first frame was found.
    bool found = false;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    uint32_t sampleFormat = 0; // 0x40111: the decoders deliver 32-bit floats
    int64_t dataSize = 0; // the scanned byte count
    int32_t encoding = 0; // 7 Layer I or II, 8 Layer III
    int32_t layer = 0; // 1, 2 or 3

    QList<QByteArray> tags; // ID3v2 tags in order, then an ID3v1 block
    int64_t durationMs = 0;
    int32_t bitRate = 0; // bit/s
    uint8_t decoderFlag = 0;
    int64_t firstFrameOffset = -1;
};

inline constexpr int32_t kEncodingMpegLayer12 = 7;
inline constexpr int32_t kEncodingMpegLayer3 = 8;

// byteCount 0 or less: to the end of the file.
TMpegScanResult ScanMpegAudioFile(const TByteSource& source, bool exactValues, int64_t startOffset,
                                  int64_t byteCount);

// An ID3v2 header: "ID3", version and revision not 0xFF, four syncsafe size
// bytes, a size above 0 whose tag (size + 10) fits in the available bytes.
bool IsId3v2Header(const uint8_t* bytes, int64_t available, int64_t* tagLength);

// Layer II bit rates in kbit/s by bit-rate index, for MPEG-1 (version 1) or
// the lower sampling frequencies (version 0); 0 for index 0 and 15.
int32_t MpegBitRateKbps(int32_t version, int32_t layer, int32_t index);
