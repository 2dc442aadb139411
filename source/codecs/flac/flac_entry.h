#pragma once

// The built-in file-format entry of FLAC files ("flac"): every file is read
// and written by path through the FLAC wrapper; the tags are Vorbis
// comments.

#include "source/codecs/codec_entry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QWidget;

// The encoder settings block: a little-endian 32-bit compression level
// (0 to 8) and 40 bytes kept at zero.
struct TFlacEncoderSettings
{
    static constexpr qsizetype kSize = 44;

    int32_t level = 5;
    QByteArray spare = QByteArray(40, '\0');

    QByteArray toBytes() const;
    // False, and settings unchanged, for a block of any other size.
    static bool fromBytes(const QByteArray& bytes, TFlacEncoderSettings& settings);
};

// The entry function: index 0 only.
int32_t FlacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterFlac();

// More than 6 channels become 6 (answer 0); every rate stays. The Opus
// entry shares it.
int32_t FlacAdjustFormat(int32_t* sampleRate, int32_t* channels);
// 0x2C8F below 25 bits per sample, else 0x2C0F (not lossless).
uint32_t FlacGetFlags(const TFIO_FileProperties* properties);
// "fLaC" at the start, or the extension "flac" in any letter case.
int32_t FlacProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t FlacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
int32_t FlacEncoderSettings(QWidget* parent, TFIO_FileProperties* properties, int32_t mode, QString* text);
double FlacEstimate(int32_t what, const TFIO_FileProperties* properties);
void* FlacOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t);
int32_t FlacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t FlacCloseRead(void* handle);
// samples arrive as interleaved 24-bit values (writeSampleType 8).
void* FlacOpenWrite(const void* path, TFIO_FileProperties* properties, QString* error, void* outputTask);
int32_t FlacWrite(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                  QString* error);
// -1 when the end of the stream (last frame, stream information) did not
// reach the file.
int32_t FlacFinishWrite(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);

// The tag array the encoder receives for the record (null when there are no
// tags): "name=value" texts in list order after the same preparation as
// Vorbis comments. Free it with FreeFlacTagArray.
char** MakeFlacTagArray(const TFIO_FileProperties& properties, void* outputTask);
void FreeFlacTagArray(char** tags);
