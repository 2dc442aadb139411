#pragma once

// The built-in file-format entry of Opus files ("opus"): written by path
// with libopusenc, read by path with opusfile (always at 48000 Hz), with
// their tags as Vorbis comments both ways.

#include "source/codecs/codec_entry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QWidget;

// The encoder settings block: five little-endian 32-bit words.
struct TOpusSettings
{
    static constexpr qsizetype kSize = 20;

    int32_t signal = 0; // 0 any, 1 music, 2 voice
    int32_t mode = 1; // 0 constant, 1 variable around bitRate, 2 unconstrained variable
    int32_t bitRate = 128000; // bits per second
    int32_t complexity = 6; // 0 to 10
    int32_t bandwidth = 20000; // highest frequency kept: 4000, 6000, 8000, 12000, 20000

    QByteArray toBytes() const;
    // False, and settings unchanged, for a block of any other size.
    static bool fromBytes(const QByteArray& bytes, TOpusSettings& settings);
    bool operator==(const TOpusSettings&) const = default;
};

// The entry function: index 0 only.
int32_t OpusEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterOpus();

// True for the extension "opus" in any letter case.
int32_t OpusProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t OpusGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t OpusEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double OpusEstimate(int32_t what, const TFIO_FileProperties* properties);
// path: UTF-8; delivers interleaved 32-bit floats at 48000 Hz.
void* OpusOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t);
int32_t OpusRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t OpusCloseRead(void* handle);
// path: UTF-8. The encoder writes a new file beside the destination, which
// replaces an existing file only when the encoding finished.
void* OpusOpenWrite(const void* path, TFIO_FileProperties* properties, QString* error, void* outputTask);
// samples: interleaved 32-bit floats.
int32_t OpusWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                  QString* error);
int32_t OpusFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// The encoder controls of the settings, in the order they are applied:
// request and value pairs.
struct TOpusControl
{
    int32_t request;
    int32_t value;
};
QList<TOpusControl> OpusEncoderControls(const TOpusSettings& settings);
