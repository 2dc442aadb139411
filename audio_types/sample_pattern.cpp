#include "audio_types/sample_pattern.h"

#include "audio_types/raw_file_settings.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {

constexpr int32_t kFormatNotSetAlias = -1;
constexpr int32_t kUnknownSizeBits = 16; // what a word of unknown sample size counts as
constexpr int32_t kDefaultRate = 44100;

// The size flags in the order they are tested, with their bit counts.
constexpr struct
{
    int32_t flag;
    int32_t bits;
} kSizeFlags[] = {
    {k8Bit, 8}, {k12Bit, 12}, {k16Bit, 16}, {k20Bit, 20}, {k24Bit, 24}, {k32Bit, 32}, {k64Bit, 64},
};

// Never reset; two simultaneous first calls may warn twice.
std::atomic<bool> notSetWarned{false};

std::atomic<int32_t> tempFileBits{-32};

int32_t BitsOfFormat(int32_t format) noexcept
{
    for (const auto& size : kSizeFlags) {
        if (format & size.flag)
            return size.bits;
    }
    return 0;
}

bool IsSpecialFormat(int32_t format) noexcept
{
    return format == kFormatNotSet || format == kFormatNotSetAlias || format == kFormatSizeUnknown;
}

[[noreturn]] void RefuseFormat()
{
    RaiseException(TErrorPolicy{}, QCoreApplication::translate("QFile", "The file is damaged (or it is of the wrong format)."), 0);
    // RaiseException throws under the throwing policy.
    throw TException();
}

} // namespace

TSamplePattern::TSamplePattern(int32_t format, int32_t channelCount, int32_t rate)
    : TSamplePattern(format, TChannelLayout(channelCount), rate)
{
}

TSamplePattern::TSamplePattern(int32_t format, const TChannelLayout& layout, int32_t rate)
    : sampleFormat(format)
    , bitsPerSample(0)
    , channelLayout(layout)
    , sampleRate(rate)
{
    setSizeFromFormat();
}

int32_t TSamplePattern::formatFromBits(int32_t depth, int32_t byteOrderFlags)
{
    const bool little = (byteOrderFlags & kLittleEndian) != 0;
    if (depth < 0) {
        if (depth == -64)
            return little ? kFormatFloat64 : kFormatFloat64BigEndian;
        return little ? kFormatFloat32 : kFormatFloat32BigEndian;
    }
    if (depth <= 8)
        return little ? kFormatUInt8 : kFormatInt8;
    if (depth <= 16)
        return little ? kFormatInt16 : kFormatInt16BigEndian;
    if (depth <= 20)
        return little ? kFormatInt20 : kFormatInt20BigEndian;
    if (depth <= 24)
        return little ? kFormatInt24 : kFormatInt24BigEndian;
    return little ? kFormatInt32 : kFormatInt32BigEndian;
}

bool TSamplePattern::isUsableFormat(int32_t format) noexcept
{
    return IsSpecialFormat(format) || BitsOfFormat(format) != 0;
}

void TSamplePattern::setFormatFromBits(int32_t depth, int32_t byteOrderFlags)
{
    sampleFormat = formatFromBits(depth, byteOrderFlags == 0 ? sampleFormat : byteOrderFlags);
    setSizeFromFormat();
}

void TSamplePattern::setSizeFromFormat()
{
    if (sampleFormat == kFormatNotSet || sampleFormat == kFormatNotSetAlias) {
        if (!notSetWarned.exchange(true, std::memory_order_relaxed))
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("setSizeFromFormat", 168).constData());
        sampleFormat = kFormatInt16;
        bitsPerSample = 16;
        return;
    }
    if (sampleFormat == kFormatSizeUnknown) {
        bitsPerSample = kUnknownSizeBits;
        return;
    }
    const int32_t bits = BitsOfFormat(sampleFormat);
    if (bits == 0)
        RefuseFormat();
    bitsPerSample = bits;
}

int32_t TSamplePattern::signedBitDepth() const noexcept
{
    return (sampleFormat & kFloat) && !IsSpecialFormat(sampleFormat) ? -bitsPerSample : bitsPerSample;
}

int32_t TSamplePattern::bytesPerSample() const noexcept
{
    if ((sampleFormat & kFourByteContainer) && !IsSpecialFormat(sampleFormat))
        return 4;
    return (bitsPerSample + 7) / 8;
}

int32_t TSamplePattern::bytesPerFrame() const noexcept
{
    return bytesPerSample() * channelLayout.channelCount;
}

int64_t TSamplePattern::bytesForFrames(int64_t frames) const noexcept
{
    return frames * int64_t(bytesPerFrame());
}

bool TSamplePattern::setSampleRate(int32_t rate)
{
    if (rate == sampleRate)
        return false;
    sampleRate = rate;
    return true;
}

void TSamplePattern::setLittleEndian()
{
    if (IsSpecialFormat(sampleFormat))
        return;
    sampleFormat = (sampleFormat | kLittleEndian) & ~int32_t(kBigEndian);
}

void TSamplePattern::writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    TArchiveWriteSection section(writer, key);
    channelLayout.writeTo(writer, "ch");
    {
        TArchiveWriteSection format(writer, "at");
        writer.writeInt(sampleFormat, "for");
    }
    writer.writeInt64(sampleRate, "sr");
}

bool TSamplePattern::readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    // Read into a copy, so that a refused record leaves the pattern as it was.
    TSamplePattern read = *this;
    read.channelLayout.readFrom(reader, "ch");
    {
        TArchiveReadSection format(reader, "at");
        if (format.exists()) {
            read.sampleFormat = reader.readInt(kFormatInt16, "for");
            read.setSizeFromFormat();
        }
    }
    read.sampleRate = int32_t(reader.readInt64(kDefaultRate, "sr"));
    *this = read;
    return true;
}

void TSamplePattern::setFromRawFileConfig(const TRawFileSettings& settings)
{
    setSampleRate(settings.sampleRate);
    channelLayout.setChannelCount(settings.channelCount, true);
    const bool little = settings.littleEndian;
    switch (settings.sampleFormatIndex) {
    case TRawFileSettings::kALaw:
        sampleFormat = kFormatALaw;
        break;
    case TRawFileSettings::kMuLaw:
        sampleFormat = kFormatMuLaw;
        break;
    case TRawFileSettings::kSigned8:
        sampleFormat = kFormatInt8;
        break;
    case TRawFileSettings::kUnsigned8:
        sampleFormat = kFormatUInt8;
        break;
    case TRawFileSettings::kInt20:
        sampleFormat = little ? kFormatInt20 : kFormatInt20BigEndian;
        break;
    case TRawFileSettings::kInt24:
        sampleFormat = little ? kFormatInt24 : kFormatInt24BigEndian;
        break;
    case TRawFileSettings::kInt32:
        sampleFormat = little ? kFormatInt32 : kFormatInt32BigEndian;
        break;
    case TRawFileSettings::kFloat32:
        sampleFormat = little ? kFormatFloat32 : kFormatFloat32BigEndian;
        break;
    case TRawFileSettings::kFloat64:
        sampleFormat = little ? kFormatFloat64 : kFormatFloat64BigEndian;
        break;
    default: // 16 bits, also for an index outside the table
        sampleFormat = little ? kFormatInt16 : kFormatInt16BigEndian;
        break;
    }
    setSizeFromFormat();
}

const TSamplePattern kDefaultSamplePattern(kFormatInt16, 2, kDefaultRate);
const TSamplePattern kFloatSamplePattern(kFormatFloat32, 2, kDefaultRate);

void SetNumBitsInTempFiles(int32_t signedBitDepth)
{
    tempFileBits.store(signedBitDepth, std::memory_order_relaxed);
}

int32_t NumBitsInTempFiles()
{
    return tempFileBits.load(std::memory_order_relaxed) == -64 ? -64 : -32;
}

int32_t DefaultFloatFormat()
{
    return NumBitsInTempFiles() == -64 ? kFormatFloat64 : kFormatFloat32;
}

TSamplePattern DefaultFloatPattern()
{
    return TSamplePattern(DefaultFloatFormat(), 2, kDefaultRate);
}
