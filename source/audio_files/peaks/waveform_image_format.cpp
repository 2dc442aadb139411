#include "source/audio_files/peaks/waveform_image_format.h"

#include "foundation/files/crc32.h"
#include "foundation/files/file.h"
#include "foundation/numbers/time_conversion.h"

#include <QtCore/QDateTime>

#include <cstddef>
#include <cstring>

static_assert(offsetof(TWaveformImageHeader, audioDate) == 8);
static_assert(offsetof(TWaveformImageHeader, kind) == 16);
static_assert(offsetof(TWaveformImageHeader, rmsMilliseconds) == 20);
static_assert(offsetof(TWaveformImageHeader, rainbowFilter) == 24);
static_assert(offsetof(TWaveformImageHeader, channels) == 28);
static_assert(offsetof(TWaveformImageHeader, frames) == 32);
static_assert(offsetof(TWaveformImageHeader, counts) == 40);
static_assert(offsetof(TWaveformImageHeader, offsets) == 112);
static_assert(offsetof(TWaveformImageHeader, version) == 200);
static_assert(offsetof(TWaveformImageHeader, checksum) == 204);
static_assert(offsetof(TWaveformImageHeader, tag) == 208);

namespace {

constexpr int kChecksummedBytes = 204;

} // namespace

QString GetImageFileExtension(int32_t kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("mpk");
    case 2:
        return QStringLiteral("grb");
    case 3:
        return QStringLiteral("mrb");
    default:
        return QStringLiteral("gpk");
    }
}

bool IsRainbowImageKind(int32_t kind)
{
    return kind > 1;
}

EWaveformImageFamily ImageFamilyOfKind(int32_t kind)
{
    return IsRainbowImageKind(kind) ? kRainbowFamily : kPeakFamily;
}

int32_t ImagePointSize(int32_t kind)
{
    return IsRainbowImageKind(kind) ? int32_t(sizeof(TRainbow)) : int32_t(sizeof(TPeak));
}

const QStringList& GetImageFileExtensions()
{
    static const QStringList extensions = {GetImageFileExtension(0), GetImageFileExtension(1),
                                           GetImageFileExtension(2), GetImageFileExtension(3)};
    return extensions;
}

bool IsImageFileExtension(const QString& suffix)
{
    return GetImageFileExtensions().contains(suffix, Qt::CaseInsensitive);
}

std::array<uint64_t, kWaveformLevels> WaveformLevelCounts(uint64_t frames)
{
    std::array<uint64_t, kWaveformLevels> counts{};
    if (frames == 0)
        return counts;
    for (int level = 0; level < kWaveformLevels; ++level) {
        const uint64_t factor = WaveformLevelFactor(level);
        if (level > 0 && (frames < factor || counts[size_t(level - 1)] == 0))
            break;
        counts[size_t(level)] = (frames + factor - 1) / factor;
    }
    return counts;
}

void InitWaveformImageHeader(TWaveformImageHeader& header, int32_t family)
{
    std::memset(static_cast<void*>(&header), 0, sizeof(header));
    std::memcpy(header.magic, "WAVE_IMG", 8);
    if (family == kPeakFamily) {
        header.version = kPeakImageVersion;
        std::memcpy(header.tag, "WAVEPEAK", 8);
    } else if (family == kRainbowFamily) {
        header.version = kRainbowImageVersion;
        std::memcpy(header.tag, "WAVEFREQ", 8);
    }
}

uint32_t WaveformImageHeaderCrc(const TWaveformImageHeader& header)
{
    return Crc32(&header, kChecksummedBytes);
}

bool HasFamilyTagAndVersion(const TWaveformImageHeader& header, int32_t family)
{
    if (family == kPeakFamily)
        return std::memcmp(header.tag, "WAVEPEAK", 8) == 0 && header.version == kPeakImageVersion;
    if (family == kRainbowFamily)
        return std::memcmp(header.tag, "WAVEFREQ", 8) == 0 && header.version == kRainbowImageVersion;
    return false;
}

bool IsValidWaveformImage(const TWaveformImageHeader& header, const TWaveformImageExpectation& expected)
{
    if (!HasFamilyTagAndVersion(header, ImageFamilyOfKind(expected.kind)))
        return false;
    if (IsRainbowImageKind(expected.kind)) {
        if (header.rainbowFilter != expected.rainbowFilter)
            return false;
    } else if (header.rmsMilliseconds != expected.rmsMilliseconds) {
        return false;
    }
    if (WaveformImageHeaderCrc(header) != header.checksum)
        return false;
    if (header.frames != expected.frames || header.channels != expected.channels)
        return false;
    if (header.audioDate != expected.audioDate)
        return false;

    // The level table: every count the frame count implies, the levels one
    // after the other from offset 0, all of it before the header. A table
    // that says anything else would send readers outside the data.
    if (expected.fileSize < kWaveformHeaderSize || header.channels == 0)
        return false;
    const uint64_t dataEnd = uint64_t(expected.fileSize - kWaveformHeaderSize);
    const std::array<uint64_t, kWaveformLevels> counts = WaveformLevelCounts(header.frames);
    const uint64_t pointSize = uint64_t(ImagePointSize(expected.kind));
    uint64_t offset = 0;
    for (int level = 0; level < kWaveformLevels; ++level) {
        const uint64_t count = header.counts[level];
        if (count != counts[size_t(level)])
            return false;
        if (count == 0) {
            if (header.offsets[level] != 0)
                return false;
            continue;
        }
        if (header.offsets[level] != offset)
            return false;
        uint64_t bytes = 0;
        if (__builtin_mul_overflow(count, uint64_t(header.channels), &bytes)
            || __builtin_mul_overflow(bytes, pointSize, &bytes) || __builtin_add_overflow(offset, bytes, &offset))
            return false;
        if (offset > dataEnd)
            return false;
    }
    // Readers address level data with 32-bit offsets.
    return offset <= uint64_t(INT32_MAX);
}

uint64_t AudioDateOf(const QDateTime& lastWrite)
{
    return uint64_t(DateTimeToUnixSeconds(lastWrite));
}

bool UpdateImageFileHeaderDate(const QString& imagePath, int32_t family, const QDateTime& audioDate)
{
    try {
        TFile file;
        if (!file.open(imagePath, TFileOpenMode(EOpenFlag::ReadWrite | EOpenFlag::NoThrow | EOpenFlag::Quiet)))
            return false;
        TWaveformImageHeader header;
        if (!file.readTail(&header, false))
            return false;
        if (!HasFamilyTagAndVersion(header, family) || WaveformImageHeaderCrc(header) != header.checksum)
            return false;
        header.audioDate = AudioDateOf(audioDate);
        header.checksum = WaveformImageHeaderCrc(header);
        if (file.seek(-kWaveformHeaderSize, 2, false) < 0)
            return false;
        file.write(&header, kWaveformHeaderSize);
        return true;
    } catch (...) {
        return false;
    }
}
