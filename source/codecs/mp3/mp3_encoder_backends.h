#pragma once

// The MP3 encoders behind one table of operations indexed by
// EMp3EncoderKind, so that the writer and the settings dialog call the same
// operations whichever encoder the user chose. On this platform the
// Fraunhofer encoder (kind 0) is not there; LAME (kind 1) is installed when
// its library loads. A null operation means the encoder cannot do it; a
// kind whose open is null is not available.

#include "source/codecs/mp3/mp3_encoder_flags.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

enum class EMp3EncoderKind : int32_t {
    Fraunhofer = 0,
    Lame = 1,
};

struct TMp3OpenRequest
{
    int32_t sampleRate = 44100;
    int32_t bitRate = 128000; // bit/s
    int32_t channels = 2;
    int32_t method = 0;
    int32_t vbrQuality = 0; // 0 for constant bit rate
    bool floatInput = false;
    QString name;
};

struct TMp3EncoderBackend
{
    bool (*version)(QByteArray& version, QByteArray& date) = nullptr;
    void* (*open)(const TMp3OpenRequest& request) = nullptr;
    TMp3EncoderFlags* (*flags)(void* handle) = nullptr;
    int32_t (*applyFlags)(void* handle, const TMp3EncoderFlags& flags, uint8_t shortFrames) = nullptr;
    int32_t (*applyFormat)(void* handle, const int32_t format[5]) = nullptr;
    // The largest output of one encode call, or 0 or less on failure.
    int32_t (*finalise)(void* handle, int32_t* sampleRate, int32_t* channels, bool lengthCompensation) = nullptr;
    // MP3 bytes written to output, or negative. count 0 flushes.
    int32_t (*encode)(void* handle, const void* samples, int32_t count, int32_t* consumed, uint8_t* output,
                      int32_t capacity) = nullptr;
    int32_t (*vbrIndexTable)(void* handle, uint8_t* buffer, int32_t capacity) = nullptr;
    int32_t (*lengthCompensation)(void* handle, int32_t (*read)(void*, int64_t, int32_t, void*),
                                  int32_t (*write)(const void*, int64_t, int32_t, void*), void* context) = nullptr;
    // The frame to write over the first frame of the stream after the flush
    // (LAME's tag frame); empty when none.
    QByteArray (*tagFrame)(void* handle) = nullptr;
    const std::vector<int32_t>* (*formatList)(void* handle) = nullptr;
    void (*close)(void* handle) = nullptr;
};

// Loads the encoders once (under the process-wide mutex); true when one is
// available.
bool LoadMp3Encoders();
// The table entry of a kind (all null for an unknown kind).
const TMp3EncoderBackend& Mp3EncoderBackend(EMp3EncoderKind kind);
bool IsMp3EncoderAvailable(EMp3EncoderKind kind);
// The kind to use for a wish: the wished one when available, else the other
// one when that is.
EMp3EncoderKind AvailableMp3EncoderKind(EMp3EncoderKind wished);

// A Fraunhofer version text for display: split at '.', empty parts dropped,
// leading zeros removed, joined with '.' ("01.04.003" gives "1.4.3").
QString EncoderVersionForDisplay(const QByteArray& version);
