#pragma once

// The AAC codec library of the AAC entry, served by FFmpeg's libraries
// (its native AAC decoder and encoder, its MP4, ADTS and LATM demuxers and
// muxers). It reads through the host's readFile and writes to a path or
// through the host sink. Only AAC-LC is encoded: HE-AAC encoding is not
// available and is refused with a message.

#include "source/codecs/mp4/mp4_metadata.h"
#include "source/audio_files/formats/fio_interface.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

enum class EAacType : int32_t {
    LowComplexity = 0,
    HighEfficiency = 2,
    HighEfficiencyV2 = 3,
};

// True when the file holds an AAC stream: channels, rate, length, bit rate
// and 32-bit float samples go into properties, the file's MP4 tags into
// items.
bool AAC_GetFileProperties(const FIO_THostInfo& host, FIO_HostFile* file, TFIO_FileProperties* properties,
                           TMp4ItemList& items);
// Decodes into interleaved 32-bit floats.
void* AAC_InitDecoding(const FIO_THostInfo& host, FIO_HostFile* file, TFIO_FileProperties* properties);
int32_t AAC_Decode(void* handle, char* buffer, int32_t frames, double* progress, int32_t limit);
void AAC_EndDecoding(void* handle);

// destination: a UTF-8 path when the settings' fileKind is 1, else the host
// sink. The container follows the destination's extension ("m4a", "mp4",
// "m4b", "m4r": MP4; "3gp"; "latm"; anything else ADTS); MP4 files get the
// items as their tags.
void* AAC_InitEncoding(const FIO_THostInfo& host, const void* destination, TFIO_FileProperties* properties,
                       const TMp4ItemList& items, QString* error);
// samples: interleaved 32-bit floats.
int32_t AAC_Encode(void* handle, const void* samples, int32_t frames, int32_t* framesDone, int64_t* bytesSoFar,
                   QString* error);
int32_t AAC_EndEncoding(void* handle, int64_t totalFrames, int64_t* bytesWritten, QString* error);
// The nearest rate and channel count the encoder takes (up to 6 channels;
// rate 0 asks for 44100); 1 when both were taken as they were, else 0.
int32_t AAC_EncoderCan(int32_t* sampleRate, int32_t* channels);
// The bit rates offered for a type, rate and channel count, in bits per
// second; empty for the HE types.
QList<int32_t> PossibleBitRates(EAacType type, int32_t sampleRate, int32_t channels);

// "HE-AAC encoding is not available."
QString HeAacUnavailableText();
