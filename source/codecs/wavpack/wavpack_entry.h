#pragma once

// The built-in file-format entry of WavPack files ("wv"), read and written
// by path through libwavpack. WavPack files carry no tags here.

#include "source/codecs/codec_entry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <wavpack/wavpack.h>

#include <cstdint>

class QWidget;

// The encoder settings block: one little-endian 32-bit compression level,
// 0 fast, 1 high (the default), 2 very high.
struct TWavPackSettings
{
    static constexpr qsizetype kSize = 4;

    int32_t level = 1;

    QByteArray toBytes() const;
    // False, and settings unchanged, for a block of any other size.
    static bool fromBytes(const QByteArray& bytes, TWavPackSettings& settings);
};

// The entry function: index 0 only.
int32_t WavPackEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterWavPack();

int32_t WavPackAdjustFormat(int32_t* sampleRate, int32_t* channels);
// True when the file begins with "wvpk".
int32_t WavPackProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t WavPackGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t WavPackEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double WavPackEstimate(int32_t what, const TFIO_FileProperties* properties);
// path: UTF-8. Samples are delivered interleaved in the file's depth: 8-bit
// unsigned, 16 and 24-bit little-endian integers, 32-bit integers or floats.
void* WavPackOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t);
int32_t WavPackRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t WavPackCloseRead(void* handle);
// path: UTF-8; samples arrive in the file's depth (writeSampleType -1).
void* WavPackOpenWrite(const void* path, TFIO_FileProperties* properties, QString* error, void* outputTask);
// A call without framesDone flushes and completes the file's length;
// finishWrite does the same when no such call came.
int32_t WavPackWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                     QString* error);
int32_t WavPackFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// The stream reader over a Qt device that libwavpack reads through.
WavpackStreamReader* QIODeviceStreamReader();

// The WavpackConfig flags of a compression level: very high (0x800 and
// 0x1000) for 2, high (0x800) for 1, fast (0x200) for any other level.
int32_t WavPackConfigFlags(int32_t level);
