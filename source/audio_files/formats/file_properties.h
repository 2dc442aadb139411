#pragma once

// TFIO_FileProperties: what a format entry and the program tell each other
// about one audio file (channels, rate, frame counts, sample size, byte
// order, encoder and metadata settings). File I/O plug-ins read and write it
// through its fixed offsets, so its layout must not change.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>

class TSamplePattern;
struct TFileFormatEntry;

// Bits of TFIO_FileProperties::flags.
enum EFioPropertyFlag : uint32_t {
    kFioPlainPcm = 0x20, // the samples can be read in place
    kFioBigEndian = 0x40,
    kFioUnsigned8 = 0x100, // 8-bit samples are offset by 128
};

struct TFIO_FileProperties
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int64_t dataOffset = 0;
    int64_t alternativeFrameCount = 0; // used when frameCount is 0
    int64_t frameCount = 0;
    int64_t decodedFrameCount = 0; // over sampleRate: the decoded duration
    int32_t formatValues[6] = {}; // the format's own numbers, passed on as they are
    int32_t bitsPerSample = 0; // negative for floating point
    uint32_t flags = 0; // EFioPropertyFlag
    QByteArray encoderSettings;
    QByteArray attributeBytes; // raw metadata chunks of the source
    QByteArray extraBytes;
    QStringList texts;
    QByteArray byteStrings[6];
    QString textValues[3];
    int64_t decodesToFile = 0; // non-zero when the format decodes into a file by itself
    const TFileFormatEntry* entry = nullptr;

    // Back to a freshly constructed record.
    void reset() { *this = TFIO_FileProperties(); }
    void clearByteStrings();
    // Channels and rate; the format word from the bit depth and byte order,
    // or -2 (size unknown) when the bit depth is 0.
    void toSamplePattern(TSamplePattern& pattern) const;
};

// The offsets the plug-ins were built against.
static_assert(sizeof(QByteArray) == 24 && sizeof(QString) == 24 && sizeof(QStringList) == 24,
              "the file properties record assumes Qt 6 value sizes");
static_assert(sizeof(TFIO_FileProperties) == 400);
