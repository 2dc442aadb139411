#pragma once

// The Windows Media binding: what the Windows Media Format runtime does for
// the program, served by FFmpeg's libraries (its WMA encoders and decoders
// and its ASF muxer and demuxer). It lists the audio codecs and formats it
// offers (WmCodecTable) and turns blocks of PCM into a Windows Media file,
// with an optional two-pass mode that keeps the first pass in a temporary
// file. Everything is reached through TWmEntryPoints after WmInitRuntime.
//
// FFmpeg offers one-pass constant-bit-rate formats only; a codec without
// variable bit rate or two passes lists none, as the runtime's own codecs
// that lack them do.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <span>

struct TFIO_FileProperties;
struct TTagFieldRow;
struct TWmReaderContext;
struct TWmWriterContext;

struct TWmCodecFormat
{
    int32_t codecIndex = 0;
    int32_t formatIndex = 0;
    int32_t formatTag = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t bitRate = 0;
    int32_t passes = 1;
    int32_t vbr = 0;
    int32_t quality = 0;
    int32_t reserved = 0;

    bool operator==(const TWmCodecFormat&) const = default;
};

struct TWmCodecInfo
{
    QString name;
    int32_t formatTag = 0; // of the last format appended; 0 while it has none
    int32_t codecIndex = 0;
    QList<TWmCodecFormat> formats;
};

// One output file: the PCM that will be written, its tags, and the chosen
// codec format with the settings' fields.
struct TWmWriteRequest
{
    int32_t inputChannels = 2;
    int32_t inputSampleRate = 44100;
    QStringList tagKeys;
    QStringList tagTypes;
    QStringList tagValues;
    int32_t tagCount = 0;
    int32_t codecIndex = 0; // position in WmCodecTable
    int32_t formatIndex = 0;
    int32_t formatTag = 0;
    int32_t sampleRate = 44100;
    int32_t channels = 2;
    int32_t bitsPerSample = 16; // of the PCM handed to WmWriteSamples: 16 or 24
    int32_t bitRate = 128000;
    int32_t passes = 1;
    int32_t vbr = 0;
    int32_t quality = 0;
    int32_t constrained = 0;
    int32_t useDrm = 0;
};

// Results of the writer.
inline constexpr int32_t kWmWriteFailed = -1;
inline constexpr int32_t kWmCloseFailed = 1002;
inline constexpr int32_t kWmTemporaryFileFailed = 1003;

struct TWmEntryPoints
{
    TWmWriterContext* (*openWriter)(const QString& path, const QString& temporaryFolder,
                                    const TWmWriteRequest& request, int32_t* failure) = nullptr;
    int32_t (*closeWriter)(TWmWriterContext* context) = nullptr;
    int32_t (*writeSamples)(TWmWriterContext* context, const void* bytes, int32_t count) = nullptr;
    TWmReaderContext* (*openReader)(const QString& path, const TFIO_FileProperties& properties) = nullptr;
    int32_t (*closeReader)(TWmReaderContext* context) = nullptr;
    int32_t (*readFrames)(TWmReaderContext* context, void* destination, int32_t capacity) = nullptr;
    bool (*readFileInfo)(const QString& path, TFIO_FileProperties* properties,
                         std::span<const TTagFieldRow> attributes) = nullptr;
    bool (*enumerateCodecs)(QList<TWmCodecInfo>& table) = nullptr;
};

// Once per process (a failed first attempt is not repeated): fills the entry
// points and the codec table; true when the binding is usable. With report
// a failure goes to the application log.
bool WmInitRuntime(bool report);
// The program's end: empties the codec table.
void WmExitRuntime();
const TWmEntryPoints& WmEntryPoints();
// Read without a lock after WmInitRuntime.
const QList<TWmCodecInfo>& WmCodecTable();

bool WmEnumerateCodecs(QList<TWmCodecInfo>& table);
// failure: 0, or the step that failed (1 writer, 3 stream configuration,
// 15 input format, 17 output file, 18 begin writing, 19 to 21 the first
// pass's temporary file).
TWmWriterContext* WmOpenWriter(const QString& path, const QString& temporaryFolder, const TWmWriteRequest& request,
                               int32_t* failure);
// 0, kWmWriteFailed, or kWmTemporaryFileFailed; count is a whole number of
// input frames.
int32_t WmWriteSamples(TWmWriterContext* context, const void* bytes, int32_t count);
// 0 or kWmCloseFailed; frees the context in every case.
int32_t WmCloseWriter(TWmWriterContext* context);

// The presentation time, in 100-nanosecond units, of the PCM behind
// bytesWritten bytes.
int64_t WmPresentationTime(int64_t bytesWritten, int64_t averageBytesPerSecond);
