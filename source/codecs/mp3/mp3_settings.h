#pragma once

// The MP3 entry's encoder settings: the 44-byte block TMp3EncoderSettings
// kept in the settings of the file properties (and so in the audio file
// format preset), its defaults, and the process-wide copy of the settings
// last accepted in the dialog.

#include "source/codecs/mp3/mp3_encoder_backends.h"

#include <QtCore/QByteArray>

#include <cstdint>

struct TMp3EncoderSettings
{
    static constexpr int kSize = 44;

    int32_t bitRate = 128000; // constant bit rate in bit/s
    int32_t sampleRate = 44100; // of the format chosen in the dialog; the writer uses the file's rate
    int32_t formatFamily = 2;
    int32_t stereoMode = 2; // 1 mono, 2 stereo, 3 joint stereo, 4 dual mono
    int32_t method = 0; // 0 fastest, 2 highest quality
    int32_t reserved = 2; // passed on in the encoder flags
    int32_t encoder = int32_t(EMp3EncoderKind::Fraunhofer);
    int32_t vbrQuality = 100; // 100, 80, 60, 40 or 20
    uint8_t constantBitRate = 1;
    uint8_t intensityStereo = 1;
    uint8_t stereoSwitch2 = 0;
    uint8_t stereoSwitch3 = 0;
    uint8_t checksum = 0;
    uint8_t privateBit = 0;
    uint8_t copyright = 0;
    uint8_t original = 0;
    uint8_t shortFrames = 1;
    uint8_t vbrHeader = 1;
    uint8_t lengthCompensation = 1;
    uint8_t spare = 0;

    QByteArray toBytes() const;
    // A block of any other size than 44 bytes counts as absent: nullopt.
    static bool fromBytes(const QByteArray& bytes, TMp3EncoderSettings& settings);
    bool operator==(const TMp3EncoderSettings&) const = default;
};

// Starts with the defaults; the dialog stores what the user accepted.
TMp3EncoderSettings& LastMp3EncoderSettings();
