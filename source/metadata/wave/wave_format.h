#pragma once

// Questions about a WAVE format record (WAVEFORMATEX, or WAVEFORMATEXTENSIBLE
// with valid bits, channel mask and sub-format GUID in its extra bytes), and
// the sub-format GUIDs the reader and writer know. A record's extraSize is
// the number of extra bytes it really holds (CopyWaveFormatHeader bounds it),
// so fields beyond them read as absent.

#include "source/audio_files/formats/wave_format_header.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>

// The 16 bytes of a GUID as a file stores them (first three groups little-endian).
using TWaveGuid = std::array<uint8_t, 16>;

constexpr TWaveGuid MakeWaveGuid(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d) noexcept
{
    return {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24), uint8_t(b), uint8_t(b >> 8),
            uint8_t(c), uint8_t(c >> 8), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]};
}

constexpr std::array<uint8_t, 8> kMediaSubtypeTail{0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::array<uint8_t, 8> kAmbisonicSubtypeTail{0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
inline constexpr TWaveGuid kSubtypePcm = MakeWaveGuid(1, 0, 0x10, kMediaSubtypeTail);
inline constexpr TWaveGuid kSubtypeAdpcm = MakeWaveGuid(2, 0, 0x10, kMediaSubtypeTail);
inline constexpr TWaveGuid kSubtypeFloat = MakeWaveGuid(3, 0, 0x10, kMediaSubtypeTail);
inline constexpr TWaveGuid kSubtypeALaw = MakeWaveGuid(6, 0, 0x10, kMediaSubtypeTail);
inline constexpr TWaveGuid kSubtypeMuLaw = MakeWaveGuid(7, 0, 0x10, kMediaSubtypeTail);
inline constexpr TWaveGuid kSubtypeAmbisonicPcm = MakeWaveGuid(1, 0x0721, 0x11D3, kAmbisonicSubtypeTail);
inline constexpr TWaveGuid kSubtypeAmbisonicFloat = MakeWaveGuid(3, 0x0721, 0x11D3, kAmbisonicSubtypeTail);

// Offsets in the extra bytes of an extensible record.
inline constexpr int kExtensibleExtraSize = 22;

// The extensible sub-format; false when the record is not extensible or too short.
bool WaveSubFormat(const TWaveFormatHeader& format, TWaveGuid& guid);
// The extensible channel mask; 0 when absent.
uint32_t WaveChannelMask(const TWaveFormatHeader& format);

// A format the program reads as plain samples (see the table in the .cpp);
// bits, when given, receives wBitsPerSample, or 0 when the result is false.
// With log the verdict goes to "Log.Riff".
bool IsSupportedWaveFormat(const TWaveFormatHeader* format, int* bits, bool log);
// Extensible with one of the two ambisonic B-format sub-types.
bool IsAmbisonicFormat(const TWaveFormatHeader* format);
// Tag 1, or extensible with the PCM or the ambisonic PCM sub-type.
bool IsIntegerPcmFormat(const TWaveFormatHeader* format);
// A malloc block of 18 + extraSize bytes, the record as it stands; the
// caller frees it. Null for null.
TWaveFormatHeaderPtr CopyWaveFormat(const TWaveFormatHeader* format);
