#pragma once

// Mp2CodecEntries: the program's MPEG audio codec as eight plain functions
// (Layer I and II decoding, Layer II encoding), every state an opaque
// pointer, sizes and results 32-bit integers. The MP2 file entry fills the
// table once (InstallMp2CodecEntries, under the process-wide mutex) and
// reaches the codec only through it.

#include <cstdint>

struct TMp2DecoderState;
struct TMp2EncoderState;

// The first 20 bytes of the MP2 entry's 144-byte settings block.
struct TMp2EncoderSettings
{
    static constexpr int kSize = 20;

    int32_t bitRate = 192; // kbit/s; 0 chooses the highest of the version
    int32_t psychoModel = 1; // 1 or 2
    int32_t stereoMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel; one channel codes 3
    uint8_t copyright = 0;
    uint8_t original = 0;
    uint8_t errorProtection = 0;
    uint8_t privateBit = 0;
    int32_t writePeaks = 1;

    // Little-endian bytes; fromBytes reads the first 20 bytes (false when fewer).
    void toBytes(uint8_t* bytes) const;
    static bool fromBytes(const uint8_t* bytes, int32_t size, TMp2EncoderSettings& settings);
};

struct TMp2CodecEntries
{
    TMp2DecoderState* (*decCreate)() = nullptr;
    void (*decFree)(TMp2DecoderState*) = nullptr;
    int32_t (*decSetEndOfInput)(TMp2DecoderState*) = nullptr;
    int32_t (*decFeed)(TMp2DecoderState*, const uint8_t*, int32_t) = nullptr;
    int32_t (*decDecode)(TMp2DecoderState*, uint8_t*, int32_t, int32_t*) = nullptr;
    TMp2EncoderState* (*encCreate)(int32_t, int32_t, const TMp2EncoderSettings&) = nullptr;
    int32_t (*encEncode)(TMp2EncoderState*, const float*, int32_t, int32_t*, uint8_t*, int32_t) = nullptr;
    void (*encFree)(TMp2EncoderState*) = nullptr;
};

TMp2CodecEntries& Mp2CodecEntries();
// Fills the table when its first slot is empty.
void InstallMp2CodecEntries();

// The encoder (one frame per call once 1152 frames are buffered; a byte
// count of 0 flushes). Output capacity at least 8187 bytes.
TMp2EncoderState* Mp2Enc_Create(int32_t channels, int32_t sampleRate, const TMp2EncoderSettings& settings);
int32_t Mp2Enc_Encode(TMp2EncoderState* state, const float* samples, int32_t byteCount, int32_t* consumed,
                      uint8_t* output, int32_t capacity);
void Mp2Enc_Free(TMp2EncoderState* state);
