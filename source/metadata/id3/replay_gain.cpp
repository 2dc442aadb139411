#include "source/metadata/id3/replay_gain.h"

#include "source/metadata/chunks/save_info.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "foundation/numbers/number_text.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr int kValueSize = 10;
// "ID3", version, flags, then the 28-bit size of what follows the header.
constexpr qsizetype kTagHeaderSize = 10;
constexpr qsizetype kTagSizeField = 6;
constexpr char kGainKey[] = "REPLAYGAIN_TRACK_GAIN";
constexpr char kPeakKey[] = "REPLAYGAIN_TRACK_PEAK";
constexpr char kGainPlaceholder[] = "+000.00 dB";
constexpr char kPeakPlaceholder[] = "000.000000";
// The loudness ReplayGain 2 aims at, in LUFS.
constexpr double kReferenceLoudness = -16.41;

QByteArray Pattern(const char* key, const char* value)
{
    return QByteArray(key) + '\0' + QByteArray(value);
}

// ISO-8859-1, zero-filled or cut to the field.
QByteArray ValueBytes(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes.resize(kValueSize, '\0');
    return bytes;
}

bool HasPlaceholder(const QByteArray& bytes)
{
    return bytes.contains(Pattern(kGainKey, kGainPlaceholder)) || bytes.contains(Pattern(kPeakKey, kPeakPlaceholder));
}

void ReplaceAll(QByteArray& tag, const QByteArray& pattern, const QByteArray& replacement)
{
    for (qsizetype at = tag.indexOf(pattern); at >= 0; at = tag.indexOf(pattern, at + replacement.size()))
        tag.replace(at, pattern.size(), replacement);
}

} // namespace

QString ReplayGainText(double integratedLoudness)
{
    const float gain = float(kReferenceLoudness - integratedLoudness);
    return LevelToString(gain, 2, 0x1202, u"-");
}

QString ReplayPeakText(double maxTruePeakDb)
{
    const double peak = DbToGain(maxTruePeakDb, true);
    const double magnitude = std::fabs(peak) + 0.0000005;
    const double whole = std::floor(magnitude);
    const auto millionths = int64_t(std::floor((magnitude - whole) * 1e6));
    return QString::number(int64_t(whole)) + u'.' + QStringLiteral("%1").arg(millionths, 6, 10, QLatin1Char('0'));
}

bool WriteReplayGainValues(QByteArray& tag, const std::array<float, 6>& loudness)
{
    if (loudness[2] != kNotMeasured)
        ReplaceAll(tag, Pattern(kGainKey, kGainPlaceholder),
                   QByteArray(kGainKey) + '\0' + ValueBytes(ReplayGainText(loudness[2])));
    if (loudness[5] != kNotMeasured)
        ReplaceAll(tag, Pattern(kPeakKey, kPeakPlaceholder),
                   QByteArray(kPeakKey) + '\0' + ValueBytes(ReplayPeakText(loudness[5])));
    return true;
}

QByteArray AddReplayGainPlaceholders(const QByteArray& tag)
{
    Id3FrameMap frames = ExtractId3Frames(tag);
    for (auto it = frames.find("TXXX"); it != frames.end() && it.key() == "TXXX";) {
        QString description;
        Id3FrameValue("TXXX", it.value(), &description);
        if (description == QLatin1String(kGainKey) || description == QLatin1String(kPeakKey))
            it = frames.erase(it);
        else
            ++it;
    }
    // Plain ASCII: ISO-8859-1 bodies, which the patch looks for.
    AddId3Frame(frames, "TXXX",
                MakeId3FrameBody("TXXX", QLatin1String(kGainKey), QLatin1String(kGainPlaceholder)));
    AddId3Frame(frames, "TXXX",
                MakeId3FrameBody("TXXX", QLatin1String(kPeakKey), QLatin1String(kPeakPlaceholder)));
    return BuildId3v2Tag(frames, {});
}

QByteArray RemoveReplayGainPlaceholders(const QByteArray& tag)
{
    if (!HasPlaceholder(tag))
        return tag;
    Id3FrameMap frames = ExtractId3Frames(tag);
    bool removed = false;
    for (auto it = frames.find("TXXX"); it != frames.end() && it.key() == "TXXX";) {
        if (HasPlaceholder(it.value())) {
            it = frames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed)
        return tag;
    QByteArray rebuilt = BuildId3v2Tag(frames, {});
    if (rebuilt.isEmpty())
        return {};
    // The size field holds 28 bits.
    const qsizetype bodySize = tag.size() - kTagHeaderSize;
    if (rebuilt.size() > tag.size() || bodySize >= (qsizetype(1) << 28))
        return tag;
    rebuilt.resize(tag.size(), '\0');
    rebuilt.replace(kTagSizeField, 4, MakeSyncsafeSize(uint32_t(bodySize)));
    return rebuilt;
}
