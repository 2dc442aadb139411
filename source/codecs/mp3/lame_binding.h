#pragma once

// LAME, the MP3 encoder the program drives, loaded at run time. A library
// with the BladeEnc-style interface (beInitStream, beEncodeChunk, ...) is
// driven through it; a plain libmp3lame (the distribution's
// "libmp3lame.so.0") through the same five operations, performed here on
// top of its lame_ functions. On top of either, TLameEncoderAdapter gives
// LAME the operations of the encoder back-end table.

#include "source/codecs/mp3/mp3_encoder_flags.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

// The LHV1 form of the BladeEnc configuration record, 331 bytes.
#pragma pack(push, 1)
struct TBeConfig
{
    uint32_t config = 0; // 256: LAME
    uint32_t structVersion = 0;
    uint32_t structSize = 0;
    uint32_t sampleRate = 0;
    uint32_t resampleRate = 0; // 0: as the input
    int32_t mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    uint32_t bitRate = 0; // kbit/s; the VBR minimum when VBR is on
    uint32_t maxBitRate = 0;
    int32_t preset = 0;
    uint32_t mpegVersion = 0;
    uint32_t psychoModel = 0;
    uint32_t emphasis = 0;
    int32_t privateBit = 0;
    int32_t crc = 0;
    int32_t copyright = 0;
    int32_t original = 0;
    int32_t writeVbrHeader = 0;
    int32_t enableVbr = 0;
    int32_t vbrQuality = 0;
    uint32_t abrBitRate = 0; // bit/s
    int32_t vbrMethod = 0;
    int32_t noReservoir = 0;
    int32_t strictIso = 0;
    uint16_t quality = 0; // low byte the quality when the high byte is its complement
    uint8_t reserved[237] = {};
};
#pragma pack(pop)
static_assert(sizeof(TBeConfig) == 331);

inline constexpr uint32_t kBeConfigLame = 256;
inline constexpr uint32_t kBeErrInvalidFormatParameters = 2;
inline constexpr uint32_t kBeErrEncoding = 5;

// Where a LAME library is looked for, first hit wins: "System/" and the
// program folder (as "libmp3lame.so.0"), then the system library folders.
QString FindLameLibrary();
// Replaces the search (an empty text: no library); nullopt restores it.
void SetLameLibraryOverride(std::optional<QString> path);
// FindLameLibrary is not empty; asked once.
bool IsLameAvailable();
// Loads the found library and resolves its functions (once).
bool LoadLame();
// True when the library exports the BladeEnc interface.
bool LameHasBladeInterface();

// The five BladeEnc operations; each calls the library's export when it has
// one, else performs it on the lame_ functions. 0 is success.
uint32_t beInitStream(TBeConfig* config, uint32_t* samplesPerChunk, uint32_t* outputSize, void** stream);
uint32_t beEncodeChunk(void* stream, uint32_t samples, const int16_t* interleaved, uint8_t* output,
                       uint32_t* written);
uint32_t beDeinitStream(void* stream, uint8_t* output, uint32_t* written);
uint32_t beCloseStream(void* stream);
// Engine major and minor version.
bool beVersion(uint8_t* major, uint8_t* minor);
// The final LAME tag frame of a flushed stream with a VBR tag; empty when
// there is none (an emulated stream only).
QByteArray LameTagFrame(void* stream);

// The kind-1 encoder handle.
class TLameEncoderAdapter
{
public:
    TLameEncoderAdapter(int32_t sampleRate, int32_t channels, int32_t method, bool floatInput, QString name);
    ~TLameEncoderAdapter();
    TLameEncoderAdapter(const TLameEncoderAdapter&) = delete;
    TLameEncoderAdapter& operator=(const TLameEncoderAdapter&) = delete;

    TMp3EncoderFlags& flags() { return m_flags; }
    const TBeConfig& configuration() const { return m_config; }
    int32_t applyFlags(const TMp3EncoderFlags& flags, uint8_t shortFrames);
    // format: sample rate, stereo mode, 2, bit rate in bit/s when constant,
    // VBR quality when variable.
    int32_t applyFormat(const int32_t format[5]);
    // The output area's size; -1 when the stream cannot start.
    int32_t finalise();
    // MP3 bytes placed in output (capacity: twice the finalise size), or -1.
    // size 0 flushes, once.
    int32_t encode(const void* samples, int32_t size, int32_t* consumed, uint8_t* output);
    // After the flush: the LAME tag frame to write over the stream's first
    // frame; empty when none.
    const QByteArray& tagFrame() const { return m_tagFrame; }
    // "%d.%d" of the engine version.
    static QByteArray versionText();
    // The encoder's formats for this input: a count, then five int32 per entry.
    const std::vector<int32_t>& formatList();

private:
    int32_t encodeBuffered(uint8_t* output);

    QString m_name;
    int32_t m_channels;
    bool m_floatInput;
    TMp3EncoderFlags m_flags;
    TBeConfig m_config;
    uint8_t m_shortFrames = 1;
    uint32_t m_samplesPerChunk = 0;
    uint32_t m_outputSize = 0;
    void* m_stream = nullptr;
    bool m_started = false;
    bool m_flushed = false;
    std::vector<int16_t> m_samples;
    uint32_t m_buffered = 0;
    std::vector<uint8_t> m_output;
    std::vector<uint8_t> m_inputCopy;
    std::vector<int32_t> m_formats;
    QByteArray m_tagFrame;
};
