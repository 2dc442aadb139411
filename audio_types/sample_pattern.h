#pragma once

// TSamplePattern: how the samples of a stream look - the format word (how
// one sample is encoded and stored), the bits per sample derived from it, the
// channel layout and the sample rate. Files, decoded copies, rendering and
// recording targets, device streams, montages and the audio properties
// dialog carry one; the sample converters switch on its format word.
//
// A plain value, copied freely and never shared between threads.

#include "audio_types/channel_layout.h"

#include <QtCore/QString>

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;
struct TRawFileSettings;

// The flags of a format word. Every word the program builds has exactly one
// size flag and one encoding flag.
enum ESampleFormatFlag : int32_t {
    kLittleEndian = 0x1,
    kBigEndian = 0x2,
    kSigned = 0x4,
    kUnsigned = 0x8, // offset by half the range; 8 bits only (0x80 is silence)
    kFloat = 0x10,
    kMuLaw = 0x40,
    kALaw = 0x80,
    kLowAligned = 0x100, // the value sits in the low bits of its container
    kHighAligned = 0x200, // the value sits in the high bits, the low bits zero
    kFourByteContainer = 0x400, // four bytes per sample whatever the bit count
    k8Bit = 0x2000,
    k12Bit = 0x4000,
    k16Bit = 0x8000,
    k20Bit = 0x10000,
    k24Bit = 0x20000,
    k32Bit = 0x40000,
    k64Bit = 0x80000,
};

// The words in use.
enum ESampleFormat : int32_t {
    kFormatNotSet = 0, // also -1
    kFormatSizeUnknown = -2, // a decoder reported no sample size
    kFormatInt8 = 0x2104,
    kFormatInt8LittleEndian = 0x2105,
    kFormatUInt8 = 0x2108,
    kFormatMuLaw = 0x2140,
    kFormatALaw = 0x2180,
    kFormatInt16 = 0x8105, // the default
    kFormatInt16BigEndian = 0x8106,
    kFormatInt20 = 0x10205, // three bytes, high-aligned
    kFormatInt20BigEndian = 0x10206,
    kFormatInt24 = 0x20105, // three bytes
    kFormatInt24BigEndian = 0x20106,
    kFormatInt24In32 = 0x20505, // sign-extended 32-bit integer
    kFormatInt24In32High = 0x20605, // the value shifted left by 8
    kFormatInt32 = 0x40105,
    kFormatInt32BigEndian = 0x40106,
    kFormatFloat32 = 0x40111,
    kFormatFloat32BigEndian = 0x40112,
    kFormatFloat64 = 0x80111,
    kFormatFloat64BigEndian = 0x80112,
};

class TSamplePattern
{
public:
    // The layout follows from the channel count (Stereo for 2).
    // Throws TException ("The file is damaged ...") for a word without a size
    // flag; 0 and -1 become the default word (see setSizeFromFormat).
    TSamplePattern(int32_t sampleFormat, int32_t channelCount, int32_t sampleRate);
    TSamplePattern(int32_t sampleFormat, const TChannelLayout& layout, int32_t sampleRate);

    // The word of a signed bit depth (8 ... 32 integer, -32 and -64 float);
    // bit 0 of byteOrderFlags chooses little-endian. Little-endian 8-bit
    // samples are unsigned, big-endian ones signed.
    static int32_t formatFromBits(int32_t signedBitDepth, int32_t byteOrderFlags);
    // Whether the word says how many bits a sample has (or is one of the
    // special words 0, -1 and -2 that setSizeFromFormat handles).
    static bool isUsableFormat(int32_t sampleFormat) noexcept;

    // Flags 0 keep the byte order of the current word.
    void setFormatFromBits(int32_t signedBitDepth, int32_t byteOrderFlags);
    // Derives bitsPerSample from the word, the only way it changes. A word
    // of 0 or -1 becomes the 16-bit default (warned once per process); -2
    // counts as 16 bits. A word without a size flag is refused with
    // TException, and bitsPerSample keeps its value, so that no frame size
    // of 0 bytes is ever handed out.
    void setSizeFromFormat();

    // bitsPerSample, negative for float.
    int32_t signedBitDepth() const noexcept;
    int32_t bytesPerSample() const noexcept;
    int32_t bytesPerFrame() const noexcept;
    int64_t bytesForFrames(int64_t frames) const noexcept;

    // False, and nothing changes, for the current rate.
    bool setSampleRate(int32_t rate);
    // Byte-order flags only; the special words 0, -1 and -2 stay.
    void setLittleEndian();

    // Layout, rate and word; bitsPerSample follows from the word.
    friend bool operator==(const TSamplePattern& a, const TSamplePattern& b) noexcept
    {
        return a.channelLayout == b.channelLayout && a.sampleRate == b.sampleRate && a.sampleFormat == b.sampleFormat;
    }

    // A section under the key: the layout under "ch", "at" holding "for"
    // (the word), "sr" (the rate, 64-bit).
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, and nothing changes, when the section is absent; missing fields
    // give 16-bit and 44100. A stored word without a size flag is refused
    // with TException and the pattern stays as it was.
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);

    // Rate, channel count, encoding and byte order of the raw-file settings.
    void setFromRawFileConfig(const TRawFileSettings& settings);

    // Texts (sample_format_text.cpp), translated under "Audio".
    QString bitDepthName() const; // "24 bit"
    QString description(bool abbreviated) const; // "Stereo 24 bit", "6 ch 32 bit F"
    QString summary() const; // "Stereo, 24 bit, 44.1 kHz"
    QString sampleRateText(bool inKilohertz) const; // "44.1 kHz" or "44 100 Hz"

    int32_t sampleFormat = kFormatInt16; // the format word
    int32_t bitsPerSample = 16; // derived from the word
    TChannelLayout channelLayout;
    int32_t sampleRate = 44100; // frames per second
};

// Stereo, 44100: 16-bit (the default of presets, dialogs and file settings)
// and 32-bit float (decoded copies and processing buffers). Built before main.
extern const TSamplePattern kDefaultSamplePattern;
extern const TSamplePattern kFloatSamplePattern;

// The audio-file preference "NumBitsInTempFiles" (-32 or -64) of the
// temporary files; the settings group of the audio-file preferences hands
// its value over when it loads. Any other value reads as -32.
void SetNumBitsInTempFiles(int32_t signedBitDepth);
int32_t NumBitsInTempFiles();
// 64-bit float when the preference says -64, else 32-bit float.
int32_t DefaultFloatFormat();
TSamplePattern DefaultFloatPattern(); // stereo, 44100
