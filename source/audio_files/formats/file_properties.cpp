#include "source/audio_files/formats/file_properties.h"

#include "audio_types/sample_pattern.h"

// offsetof on a record with Qt members is conditionally supported; GCC and
// Clang give the plain layout, which is all the plug-ins rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TFIO_FileProperties, sampleRate) == 4);
static_assert(offsetof(TFIO_FileProperties, dataOffset) == 8);
static_assert(offsetof(TFIO_FileProperties, alternativeFrameCount) == 16);
static_assert(offsetof(TFIO_FileProperties, frameCount) == 24);
static_assert(offsetof(TFIO_FileProperties, decodedFrameCount) == 32);
static_assert(offsetof(TFIO_FileProperties, bitsPerSample) == 64);
static_assert(offsetof(TFIO_FileProperties, flags) == 68);
static_assert(offsetof(TFIO_FileProperties, encoderSettings) == 72);
static_assert(offsetof(TFIO_FileProperties, attributeBytes) == 96);
static_assert(offsetof(TFIO_FileProperties, extraBytes) == 120);
static_assert(offsetof(TFIO_FileProperties, texts) == 144);
static_assert(offsetof(TFIO_FileProperties, byteStrings) == 168);
static_assert(offsetof(TFIO_FileProperties, textValues) == 312);
static_assert(offsetof(TFIO_FileProperties, decodesToFile) == 384);
static_assert(offsetof(TFIO_FileProperties, entry) == 392);
#pragma GCC diagnostic pop

void TFIO_FileProperties::clearByteStrings()
{
    for (QByteArray& bytes : byteStrings)
        bytes.clear();
}

void TFIO_FileProperties::toSamplePattern(TSamplePattern& pattern) const
{
    pattern.channelLayout.setChannelCount(channels, true);
    pattern.sampleRate = sampleRate;
    if (bitsPerSample != 0) {
        pattern.setFormatFromBits(bitsPerSample, (flags & kFioBigEndian) ? kBigEndian : kLittleEndian);
    } else {
        pattern.sampleFormat = kFormatSizeUnknown;
        pattern.setSizeFromFormat();
    }
}
