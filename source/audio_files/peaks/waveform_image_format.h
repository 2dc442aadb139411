#pragma once

// The peak and rainbow image files beside an audio file: the four image
// kinds, the point records, the level pyramid and the 216-byte header that
// ends every file. The level data comes first (level 0, 1, ... without
// gaps, point-major: point k of channel c of level L lies at
// offset_L + (k × channels + c) × point size), then zero padding up to a
// multiple of 8, then the header. All numbers are little-endian, which the
// records below are on this platform.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <bit>
#include <cstdint>

class QDateTime;

static_assert(std::endian::native == std::endian::little, "image files are little-endian records");

enum class EWaveformImageKind : int32_t {
    Peak = 0, // peaks of the channels as stored, "gpk"
    PeakMidSide = 1, // peaks of the mid/side representation, "mpk"
    Rainbow = 2, // frequencies of the channels as stored, "grb"
    RainbowMidSide = 3, // frequencies of the mid/side representation, "mrb"
};

inline constexpr int32_t kWaveformImageKinds = 4;
inline constexpr int kWaveformLevels = 9;
inline constexpr int kWaveformHeaderSize = 216;
inline constexpr int64_t kFramesPerPeak = 256; // frames of a level-0 point

// One point of a peak image. The three values are half-precision codes of
// 2048 × the sample value (peak_code.h); crest in tenths of a decibel.
struct TPeak
{
    uint16_t maximum;
    uint16_t minimum;
    uint16_t rms;
    uint8_t crest;
    uint8_t zero;
};
static_assert(sizeof(TPeak) == 8);

// One point of a rainbow image, in hertz.
struct TRainbow
{
    uint16_t average;
    uint16_t dominant;
};
static_assert(sizeof(TRainbow) == 4);

struct TWaveformImageHeader
{
    char magic[8]; // "WAVE_IMG"
    uint64_t audioDate; // whole seconds since 1970 in the low half; 0xFFFFFFFF unknown
    uint32_t kind;
    int16_t rmsMilliseconds;
    uint8_t reserved1[2];
    uint32_t rainbowFilter;
    uint32_t channels;
    uint64_t frames;
    uint64_t counts[kWaveformLevels]; // points per channel of each level
    uint64_t offsets[kWaveformLevels]; // byte offset of each level's data from the file start
    uint8_t reserved2[16];
    uint32_t version; // 208 peak, 102 rainbow
    uint32_t checksum; // CRC-32 of bytes 0..203
    char tag[8]; // "WAVEPEAK" or "WAVEFREQ"
};
static_assert(sizeof(TWaveformImageHeader) == kWaveformHeaderSize);

inline constexpr uint32_t kPeakImageVersion = 208;
inline constexpr uint32_t kRainbowImageVersion = 102;
inline constexpr uint32_t kUnknownAudioDate = 0xFFFFFFFF;

// Families of InitWaveformImageHeader and the date update.
enum EWaveformImageFamily : int32_t {
    kPeakFamily = 0,
    kRainbowFamily = 1,
};

// "gpk" for every kind outside 1..3.
QString GetImageFileExtension(int32_t kind);
// True for kinds above 1.
bool IsRainbowImageKind(int32_t kind);
EWaveformImageFamily ImageFamilyOfKind(int32_t kind);
// 8 for peak kinds, 4 for rainbow kinds.
int32_t ImagePointSize(int32_t kind);
// "gpk", "mpk", "grb", "mrb", built once.
const QStringList& GetImageFileExtensions();
// Ignoring case.
bool IsImageFileExtension(const QString& suffix);

// Frames per point of a level: 256 × 8^level up to level 7, and 2^31 for the
// ninth level (whose points merge four of the level below).
constexpr uint64_t WaveformLevelFactor(int level)
{
    return level >= 8 ? uint64_t(1) << 31 : uint64_t(kFramesPerPeak) << (3 * level);
}
// The factor as the level tables keep it: the ninth level's 2^31 as the
// 32-bit pattern 0x80000000.
constexpr int32_t WaveformSamplesPerPoint(int level)
{
    return int32_t(uint32_t(WaveformLevelFactor(level)));
}

// Points per channel of every level for a file of that many frames: level 0
// ceil(frames / 256); level L from 1 on only when frames reach its factor
// and level L - 1 exists, then ceil(frames / factor); else 0.
std::array<uint64_t, kWaveformLevels> WaveformLevelCounts(uint64_t frames);

// Clears the 216 bytes, then sets magic, version and tag of the family (0
// peak, 1 rainbow); any other family leaves version and tag zero.
void InitWaveformImageHeader(TWaveformImageHeader& header, int32_t family);
uint32_t WaveformImageHeaderCrc(const TWaveformImageHeader& header);
bool HasFamilyTagAndVersion(const TWaveformImageHeader& header, int32_t family);

// What an image file on disk has to match to be used.
struct TWaveformImageExpectation
{
    int32_t kind = 0;
    int32_t rmsMilliseconds = 0; // peak kinds
    uint32_t rainbowFilter = 0; // rainbow kinds
    uint32_t channels = 0;
    uint64_t frames = 0;
    uint64_t audioDate = kUnknownAudioDate; // AudioDateOf the audio file's last write
    int64_t fileSize = 0; // of the image file
};

// The validity test of an image file's header: tag and version of the
// kind's family, the RMS time (peak kinds) or the rainbow filter (rainbow
// kinds), the checksum, channels, frames and audio date, and a level table
// that matches the frame count, follows on without gaps and ends before the
// header. The kind field and the reserved bytes take no part.
bool IsValidWaveformImage(const TWaveformImageHeader& header, const TWaveformImageExpectation& expected);

// The header's audio date of a last-write time: whole seconds since 1970 in
// the low 32 bits, 0xFFFFFFFF when invalid or not below 0xFFFFFFFF.
uint64_t AudioDateOf(const QDateTime& lastWrite);

// Writes a new audio date into the header of an existing image file of the
// family: the tag, version and checksum must match, then the date and a new
// checksum go back in place. False, with the file unchanged, when anything
// fails; never raises.
bool UpdateImageFileHeaderDate(const QString& imagePath, int32_t family, const QDateTime& audioDate);
