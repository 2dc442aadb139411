#pragma once

// The built-in file-format entry of Ogg Vorbis files ("ogg"): reading
// through the host file and writing through the host sink, both with the
// run-time loaded libogg and libvorbis. The tags are Vorbis comments.

#include "source/codecs/codec_entry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

class QWidget;

// The encoder settings block: thirteen little-endian 32-bit words.
struct TOggVorbisSettings
{
    static constexpr qsizetype kSize = 52;

    int32_t mode = 1; // 0 average bit rate, anything else variable bit rate (quality)
    int32_t bitRate = 128000; // bits per second, average mode
    int32_t quality = 600; // quality × 1000, 0 to 1000
    std::array<int32_t, 10> reserved{};

    QByteArray toBytes() const;
    // False, and settings unchanged, for a block of any other size.
    static bool fromBytes(const QByteArray& bytes, TOggVorbisSettings& settings);
    bool operator==(const TOggVorbisSettings&) const = default;
};

// The entry function: index 0 only.
int32_t OggVorbisEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterOggVorbis();

int32_t OggVorbisAdjustFormat(int32_t* sampleRate, int32_t* channels);
int32_t OggVorbisProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t OggVorbisGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t OggVorbisEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double OggVorbisEstimate(int32_t what, const TFIO_FileProperties* properties);
// hostFile: the host file; the decoded samples are interleaved 16-bit.
void* OggVorbisOpenRead(const void* hostFile, TFIO_FileProperties* properties, intptr_t);
int32_t OggVorbisRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t OggVorbisCloseRead(void* handle);
// sink: the host sink; outputTask: the same sink, for the text variables.
void* OggVorbisOpenWrite(const void* sink, TFIO_FileProperties* properties, QString* error, void* outputTask);
// samples: one float array per channel. A call without framesDone ends the
// stream; finishWrite ends it as well when no such call came.
int32_t OggVorbisWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                       QString* error);
int32_t OggVorbisFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);
