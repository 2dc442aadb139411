#pragma once

// The MP3 decoder the program drives: the calls of the "mp3fh" decoder,
// served here by libmpg123. A decoder takes the raw bytes of an MPEG audio
// stream from its first frame on, as the caller reads them, and gives back
// interleaved 32-bit float samples one frame at a time. Encoder delay and
// padding named by a LAME or Xing header are removed.
//
// A decoder belongs to one reader at a time.

#include <QtCore/QByteArray>

#include <cstdint>

struct TMp3Decoder;

struct TMp3StreamInfo
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitRate = 0; // bits per second
    int64_t durationMs = 0; // 0 when the stream does not say
    uint8_t flag = 0; // 1 when the stream starts with a VBR (Xing or LAME) header
};

// True when the decoder can be used (libmpg123 initialised once, under the
// process-wide mutex).
bool LoadMp3Decoder();
// "Mp3 Decoder version: %s (date: %s)" is logged from these.
void GetMp3DecoderVersion(QByteArray& version, QByteArray& date);

TMp3Decoder* CreateMp3Decoder(bool sixChannels);
void EndMp3Decoder(TMp3Decoder* decoder);
// Reads the stream values from bytes starting at the first frame, without
// consuming them; must succeed once before the first frame is decoded.
bool InitMp3Info(TMp3Decoder* decoder, const uint8_t* bytes, int32_t count, int32_t flag);
bool GetMp3Info(const TMp3Decoder* decoder, TMp3StreamInfo& info);
// Decodes at most one frame. Takes input only when the decoder has no whole
// frame left from earlier input (then all of it: *consumed = count). A
// frame larger than the capacity is cut to it. False on a decoding error.
bool DecodeMp3Frame(TMp3Decoder* decoder, const uint8_t* input, int32_t count, int32_t* consumed, float* output,
                    int32_t capacity, int32_t* written, bool sixChannels);
// No more input will come.
void SignalMp3Eof(TMp3Decoder* decoder);
