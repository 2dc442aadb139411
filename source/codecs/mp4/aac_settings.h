#pragma once

// The AAC encoder settings block: eight little-endian 32-bit words. A block
// of 24 bytes (from before the encoder choice) is read over the defaults
// and keeps the library encoder; the normalised form is always 32 bytes.

#include <QtCore/QByteArray>

#include <cstdint>

struct TAacSettings
{
    static constexpr qsizetype kSize = 32;
    static constexpr qsizetype kOlderSize = 24;

    int32_t fileKind = 1; // 1: the library receives the destination path
    int32_t type = 0; // EAacType: 0 LC, 2 HE, 3 HE v2
    int32_t bitRateMode = 0; // 0 constant, 1 variable, 2 constrained variable, 3 average
    int32_t bitRate = 128000; // bits per second
    int32_t vbrQuality = 3; // 0 lowest to 3 highest bit rate (variable mode)
    int32_t reserved1 = 0;
    int32_t encoder = 0; // 0 the AAC codec library, 1 the external FFmpeg program
    int32_t reserved2 = 0;

    QByteArray toBytes() const;
    // False, and settings unchanged, for a block of any size but 24 and 32.
    static bool fromBytes(const QByteArray& bytes, TAacSettings& settings);
    bool operator==(const TAacSettings&) const = default;
};
