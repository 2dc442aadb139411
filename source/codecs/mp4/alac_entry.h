#pragma once

// The built-in file-format entry of Apple Lossless audio in MP4 files
// ("alac", read only): the sample description and its decoder
// configuration, the packet table found through the chunk offset tables
// (so that the media data may come before or after the movie atom), and
// FFmpeg's ALAC decoder, which turns each packet into PCM.

#include "source/codecs/codec_entry.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

class QIODevice;

// The 24-byte ALAC specific configuration.
struct TAlacConfig
{
    uint32_t frameLength = 0;
    uint8_t bitDepth = 0;
    uint8_t channels = 0;
    uint32_t maxFrameBytes = 0;
    uint32_t averageBitRate = 0;
    uint32_t sampleRate = 0;
};

// The configuration inside a cookie, with or without the leading "frma"
// and "alac" atoms; the 24 bytes, or empty when they are not there.
QByteArray AlacSpecificConfig(const QByteArray& cookie);
bool ParseAlacConfig(const QByteArray& cookie, TAlacConfig& config);

// Whether the first sample description of the first track is ALAC (the
// device then stands behind its fixed 36 bytes).
bool IsAlacSampleDescription(QIODevice& device);
// The decoder configuration of the first track ("magic cookie"); empty when
// the track is no ALAC track or the cookie is cut.
QByteArray ReadAlacCookie(QIODevice& device);

// Where every packet of the first track lies: sizes from "stsz", chunk
// offsets from "stco" or "co64", packets to chunks from "stsc". Counts and
// every packet's end are bounded by the file size; false when a table is
// missing, empty, lies about its counts or points outside the file.
struct TAlacPacketTable
{
    std::vector<uint32_t> sizes;
    std::vector<uint64_t> offsets;
};
bool ReadAlacPacketTable(QIODevice& device, TAlacPacketTable& table);

// The entry function: index 0 only; -1 for a null record.
int32_t AlacEntry(int32_t index, const FIO_THostInfo* host, TFIO_PluginInfo* info);
void RegisterAlac();

// The extensions "m4a", "m4p" and "alac" (any letter case) and an ALAC
// sample description in the file.
int32_t AlacProbe(FIO_HostFile* file, const uint8_t* head, int32_t headLength, const char* extension);
int32_t AlacGetProperties(FIO_HostFile* file, TFIO_FileProperties* properties, const TRiffStreamInfo* stream);
// path: UTF-8. Null when the file cannot be prepared for decoding. The
// samples are interleaved little-endian integers of 16, 24 (also for 20-bit
// files) or 32 bits.
void* AlacOpenRead(const void* path, TFIO_FileProperties* properties, intptr_t);
int32_t AlacRead(void* handle, char* buffer, uint32_t frames, double* progress, int32_t limit);
int32_t AlacCloseRead(void* handle);

// The sample size the reader delivers for an ALAC bit depth.
int32_t AlacDeliveredBits(int32_t bitDepth);
