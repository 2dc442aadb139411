#include "source/audio_files/opening/raw_audio_file_config.h"

#include "audio_types/sample_pattern.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <iterator>

namespace {

// Index and little-endian word of each sample format; the big-endian word
// is the little-endian one plus one, except for the 8-bit formats.
constexpr int32_t kFormatWords[] = {
    kFormatALaw, kFormatMuLaw, kFormatInt8, kFormatUInt8, kFormatInt16,
    kFormatInt20, kFormatInt24, kFormatInt32, kFormatFloat32, kFormatFloat64,
};
constexpr int kFormatCount = int(std::size(kFormatWords));

} // namespace

TSpecialAudioFileConfig::TSpecialAudioFileConfig()
{
    setDefaultValues();
}

TSpecialAudioFileConfig::TSpecialAudioFileConfig(const TSamplePattern* pattern)
{
    setDefaultValues();
    origin = kFromPattern;
    if (!pattern)
        return;
    sampleRate = pattern->sampleRate;
    channelCount = pattern->channelLayout.channelCount;
    const int32_t word = pattern->sampleFormat;
    for (int index = 0; index < kFormatCount; ++index) {
        if (word == kFormatWords[index]) {
            sampleFormatIndex = index;
            return;
        }
        if (index >= kInt16 && word == kFormatWords[index] + 1) {
            sampleFormatIndex = index;
            littleEndian = false;
            return;
        }
    }
}

void TSpecialAudioFileConfig::setDefaultValues()
{
    sampleRate = 44100;
    channelCount = 1;
    sampleFormatIndex = kInt16;
    headerSize = 0;
    tailSize = 0;
    extension.clear();
    littleEndian = true;
}

int TSpecialAudioFileConfig::differs(const TSpecialAudioFileConfig& other) const
{
    const bool equal = sampleRate == other.sampleRate && channelCount == other.channelCount
        && sampleFormatIndex == other.sampleFormatIndex && extension == other.extension
        && headerSize == other.headerSize && tailSize == other.tailSize && littleEndian == other.littleEndian;
    return equal ? 0 : 1;
}

bool TSpecialAudioFileConfig::isValid() const
{
    return channelCount >= 1 && channelCount <= kMaxChannels && sampleRate >= kMinSampleRate
        && sampleRate <= kMaxSampleRate && headerSize >= 0 && headerSize <= kMaxSkippedBytes && tailSize >= 0
        && tailSize <= kMaxSkippedBytes;
}

int32_t TSpecialAudioFileConfig::sampleFormatWord() const
{
    const int index = sampleFormatIndex >= 0 && sampleFormatIndex < kFormatCount ? sampleFormatIndex : int(kInt16);
    const int32_t word = kFormatWords[index];
    return index >= kInt16 && !littleEndian ? word + 1 : word;
}

TSamplePattern TSpecialAudioFileConfig::samplePattern() const
{
    return TSamplePattern(sampleFormatWord(), channelCount, sampleRate);
}

TSamplePattern PatternFromSpecialConfig(const TSpecialAudioFileConfig& config)
{
    return config.samplePattern();
}

void TSpecialAudioFileConfig::writeFields(TArchiveSerializer& writer) const
{
    writer.writeInt(sampleRate, "sr");
    writer.writeInt(channelCount, "nch");
    writer.writeInt(sampleFormatIndex, "sfo");
    writer.writeInt(headerSize, "hsz");
    writer.writeInt(tailSize, "tsz");
    writer.writeCString(extension, "fex");
    writer.writeBool(littleEndian ? 1 : 0, "lie");
}

bool TSpecialAudioFileConfig::readFields(TArchiveDeserializer& reader)
{
    TSpecialAudioFileConfig read(*this);
    read.sampleRate = reader.readInt(sampleRate, "sr");
    read.channelCount = reader.readInt(channelCount, "nch");
    read.sampleFormatIndex = reader.readInt(sampleFormatIndex, "sfo");
    read.headerSize = reader.readInt(headerSize, "hsz");
    read.tailSize = reader.readInt(tailSize, "tsz");
    read.extension = reader.readCString(extension, "fex");
    read.littleEndian = reader.readBool(littleEndian, "lie");
    // Stored values come from outside: a rate, channel count or skip size
    // that no dialog could have chosen marks a damaged preset.
    if (!read.isValid())
        return false;
    *this = read;
    return true;
}

void TSpecialAudioFileConfig::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    writeFields(writer);
}

bool TSpecialAudioFileConfig::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    return section.exists() && readFields(reader);
}
