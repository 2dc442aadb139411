#include "audio_types/sample_format_text.h"

#include "audio_types/audio_texts.h"
#include "audio_types/byte_string_edit.h"
#include "audio_types/sample_pattern.h"
#include "foundation/logging/log_categories.h"
#include "source/shared/common_texts.h"
#include "source/shared/string_edit.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {

// The depth texts of one channel form; each is translated as a whole.
struct TDepthTexts
{
    const char* bits8;
    const char* bits16;
    const char* bits20;
    const char* bits24;
    const char* bits32;
    const char* float32Short;
    const char* float32;
    const char* float64Short;
    const char* float64;
};

constexpr TDepthTexts kMonoTexts = {
    QT_TRANSLATE_NOOP("Audio", "Mono 8 bit"),      QT_TRANSLATE_NOOP("Audio", "Mono 16 bit"),
    QT_TRANSLATE_NOOP("Audio", "Mono 20 bit"),     QT_TRANSLATE_NOOP("Audio", "Mono 24 bit"),
    QT_TRANSLATE_NOOP("Audio", "Mono 32 bit"),     QT_TRANSLATE_NOOP("Audio", "Mono 32 bit F"),
    QT_TRANSLATE_NOOP("Audio", "Mono 32 bit float"), QT_TRANSLATE_NOOP("Audio", "Mono 64 bit F"),
    QT_TRANSLATE_NOOP("Audio", "Mono 64 bit float"),
};
constexpr TDepthTexts kStereoTexts = {
    QT_TRANSLATE_NOOP("Audio", "Stereo 8 bit"),      QT_TRANSLATE_NOOP("Audio", "Stereo 16 bit"),
    QT_TRANSLATE_NOOP("Audio", "Stereo 20 bit"),     QT_TRANSLATE_NOOP("Audio", "Stereo 24 bit"),
    QT_TRANSLATE_NOOP("Audio", "Stereo 32 bit"),     QT_TRANSLATE_NOOP("Audio", "Stereo 32 bit F"),
    QT_TRANSLATE_NOOP("Audio", "Stereo 32 bit float"), QT_TRANSLATE_NOOP("Audio", "Stereo 64 bit F"),
    QT_TRANSLATE_NOOP("Audio", "Stereo 64 bit float"),
};
constexpr TDepthTexts kPlainTexts = {
    QT_TRANSLATE_NOOP("Audio", "8 bit"),      QT_TRANSLATE_NOOP("Audio", "16 bit"),
    QT_TRANSLATE_NOOP("Audio", "20 bit"),     QT_TRANSLATE_NOOP("Audio", "24 bit"),
    QT_TRANSLATE_NOOP("Audio", "32 bit"),     QT_TRANSLATE_NOOP("Audio", "32 bit F"),
    QT_TRANSLATE_NOOP("Audio", "32 bit float"), QT_TRANSLATE_NOOP("Audio", "64 bit F"),
    QT_TRANSLATE_NOOP("Audio", "64 bit float"),
};

struct TShortName
{
    int32_t fileType;
    const char* name;
};

constexpr TShortName kShortNames[] = {
    {1, "raw"},   {2, "raw"},   {3, "wav"},      {4, "aiff"}, {5, "au"},   {6, "paf"},   {7, "mp2"},
    {8, "mp3"},   {10, "wma"},  {11, "avi"},     {15, "ulaw"}, {17, "alaw"}, {25, "wavpack"}, {27, "aac"},
    {29, "alac"}, {32, "cak"},  {33, "flac"},    {36, "opus"}, {37, "mkv"},
};

constexpr int32_t kMuLawFileType = 15;
constexpr int32_t kALawFileType = 17;
constexpr int32_t kAuFileType = 5;
constexpr int32_t kWaveFileType = 3;

std::atomic<TFileTypeNameLookup> fileTypeNameLookup{nullptr};

// One flag per fallback, never reset; two simultaneous first calls may warn twice.
std::atomic<bool> littleEndianFallbackWarned{false};
std::atomic<bool> bigEndianFallbackWarned{false};
std::atomic<bool> descriptionFallbackWarned{false};

void WarnOnce(std::atomic<bool>& flag, const char* function, int number)
{
    if (!flag.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(function, number).constData());
}

QString DepthText(const TDepthTexts& texts, int32_t bits, bool isFloat, bool abbreviated)
{
    switch (bits) {
    case 8:
        return AudioText(texts.bits8);
    case 20:
        return AudioText(texts.bits20);
    case 24:
        return AudioText(texts.bits24);
    case 32:
        if (isFloat)
            return AudioText(abbreviated ? texts.float32Short : texts.float32);
        return AudioText(texts.bits32);
    case 64: // always float
        return AudioText(abbreviated ? texts.float64Short : texts.float64);
    default:
        return AudioText(texts.bits16);
    }
}

bool IsLittleEndianContainer(int32_t fileType) noexcept
{
    return fileType == 1 || fileType == 3 || fileType == 6 || fileType == 13 || fileType == 22;
}

// The little-endian word of a depth the containers take, or 0.
int32_t LittleEndianWord(int32_t depth) noexcept
{
    switch (depth) {
    case 16:
        return kFormatInt16;
    case 20:
        return kFormatInt20;
    case 24:
        return kFormatInt24;
    case 32:
        return kFormatInt32;
    case -32:
        return kFormatFloat32;
    case -64:
        return kFormatFloat64;
    default:
        return 0;
    }
}

} // namespace

QString BitDepthName(int32_t signedBitDepth)
{
    const TCommonTexts& texts = CommonTexts();
    switch (signedBitDepth) {
    case 8:
        return texts.bits8;
    case 20:
        return texts.bits20;
    case 24:
        return texts.bits24;
    case 32:
        return texts.bits32;
    case -32:
        return texts.float32;
    case -64:
        return texts.float64;
    default:
        return texts.bits16;
    }
}

QString TSamplePattern::bitDepthName() const
{
    return BitDepthName(signedBitDepth());
}

QString TSamplePattern::description(bool abbreviated) const
{
    const int32_t channels = channelLayout.channelCount;
    const bool isFloat = (sampleFormat & kFloat) != 0;
    if (channels == 1) {
        if (sampleFormat == kFormatMuLaw)
            return AudioText(QT_TRANSLATE_NOOP("Audio", "ulaw"));
        if (sampleFormat == kFormatALaw)
            return AudioText(QT_TRANSLATE_NOOP("Audio", "alaw"));
        return DepthText(kMonoTexts, bitsPerSample, isFloat, abbreviated);
    }
    if (channels == 2)
        return DepthText(kStereoTexts, bitsPerSample, isFloat, abbreviated);
    return AudioText(QT_TRANSLATE_NOOP("Audio", "%1 ch")).arg(channels) + QLatin1Char(' ')
        + DepthText(kPlainTexts, bitsPerSample, isFloat, abbreviated);
}

QString TSamplePattern::summary() const
{
    const TCommonTexts& texts = CommonTexts();
    QString depth;
    switch (bitsPerSample) {
    case 8:
        depth = texts.bits8;
        break;
    case 20:
        depth = texts.bits20;
        break;
    case 24:
        depth = texts.bits24;
        break;
    case 32:
        depth = (sampleFormat & kFloat) ? texts.float32 : texts.bits32;
        break;
    case 64:
        depth = texts.float64;
        break;
    default:
        depth = texts.bits16;
        break;
    }
    const QString channels = channelLayout.channelCount == 1 ? texts.mono : texts.stereo;
    return channels + QStringLiteral(", ") + depth + QStringLiteral(", ") + sampleRateText(true);
}

QString TSamplePattern::sampleRateText(bool inKilohertz) const
{
    QByteArray text;
    if (inKilohertz) {
        text = QByteArray::number(sampleRate / 1000);
        const int32_t remainder = sampleRate % 1000;
        if (remainder != 0) {
            QByteArray fraction = QByteArray::number(remainder);
            PadWithZeros(fraction, 3, true);
            text += '.' + fraction;
            TrimCharacters(text, "0", TrimEnd);
        }
        text += " kHz";
    } else {
        text = GroupDigits(QByteArray::number(sampleRate)) + " Hz";
    }
    return QString::fromLatin1(text);
}

QByteArray FileTypeShortName(int32_t fileType)
{
    for (const TShortName& entry : kShortNames) {
        if (entry.fileType == fileType)
            return QByteArray(entry.name);
    }
    if (const TFileTypeNameLookup lookup = fileTypeNameLookup.load()) {
        QByteArray name = lookup(fileType);
        if (!name.isEmpty())
            return name;
    }
    return QByteArrayLiteral("???");
}

void SetFileTypeNameLookup(TFileTypeNameLookup lookup)
{
    fileTypeNameLookup.store(lookup);
}

int32_t SelectSampleFormat(int32_t fileType, int32_t depth)
{
    if (IsLittleEndianContainer(fileType)) {
        if (depth == 8)
            return kFormatUInt8;
        if (const int32_t word = LittleEndianWord(depth))
            return word;
        WarnOnce(littleEndianFallbackWarned, "SelectSampleFormat", 718);
        return kFormatInt16;
    }
    if (IsBigEndianFileType(fileType)) {
        if (depth == 8)
            return fileType == kAuFileType ? kFormatMuLaw : kFormatInt8;
        if (const int32_t word = LittleEndianWord(depth))
            return word + 1; // kLittleEndian becomes kBigEndian
        WarnOnce(bigEndianFallbackWarned, "SelectSampleFormat", 753);
        return kFormatInt16;
    }
    if (fileType == kMuLawFileType)
        return kFormatMuLaw;
    if (fileType == kALawFileType)
        return kFormatALaw;
    return kFormatInt16;
}

int32_t GetSampleFormatFromDescription(int32_t depth, bool bigEndian, bool unsigned8Bit)
{
    if (depth == 8)
        return unsigned8Bit ? kFormatUInt8 : kFormatInt8;
    if (const int32_t word = LittleEndianWord(depth))
        return bigEndian ? word + 1 : word;
    WarnOnce(descriptionFallbackWarned, "GetSampleFormatFromDescription", 912);
    return kFormatInt16;
}

bool IsPcmFileType(int32_t fileType) noexcept
{
    switch (fileType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 15:
    case 17:
    case 22:
        return true;
    default:
        return false;
    }
}

bool IsBigEndianFileType(int32_t fileType) noexcept
{
    return fileType == 2 || fileType == 4 || fileType == kAuFileType || fileType == 12;
}

bool IsUnsignedByteFormat(int32_t fileType, int32_t signedBitDepth) noexcept
{
    return fileType == kWaveFileType && signedBitDepth == 8;
}
