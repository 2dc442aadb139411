#include "source/metadata/id3/replay_gain.h"

#include "source/metadata/chunks/save_info.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "tests/source/metadata/id3_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

// Named: its using-directives stay inside, out of the other sources of a unity batch.
namespace replay_gain_test {

using namespace Id3Bytes;

std::array<float, 6> Loudness(float integrated, float truePeak)
{
    return {kNotMeasured, kNotMeasured, integrated, kNotMeasured, kNotMeasured, truePeak};
}

QByteArray PlaceholderTag()
{
    return Tag(3, Frame("TIT2", Text("Song")) + Frame("TXXX", Described("REPLAYGAIN_TRACK_GAIN", "+000.00 dB"))
                      + Frame("TXXX", Described("REPLAYGAIN_TRACK_PEAK", "000.000000")));
}

// The values of the TXXX frames by description.
QMap<QString, QString> UserTexts(const QByteArray& tag)
{
    QMap<QString, QString> texts;
    const Id3FrameMap frames = ExtractId3Frames(tag);
    for (const QByteArray& body : frames.values("TXXX")) {
        QString description;
        const QString value = Id3FrameValue("TXXX", body, &description);
        texts.insert(description, value);
    }
    return texts;
}

TEST(ReplayGainTest, ValueTexts)
{
    const struct
    {
        double loudness;
        const char* gain;
    } gains[] = {
        {-20.0, "+3.59 dB"},  {-16.41, "0.00 dB"},   {-16.41 - 3.257, "+3.26 dB"},
        {-9.31, "-7.10 dB"},  {-16.406, "0.00 dB"},  {200.0, "-\u221e dB"},
        {-HUGE_VAL, "-"},
    };
    for (const auto& c : gains)
        EXPECT_EQ(ReplayGainText(c.loudness), QString::fromUtf8(c.gain)) << c.loudness;

    const struct
    {
        double truePeak;
        const char* peak;
    } peaks[] = {{0.0, "1.000000"}, {-1.0, "0.891251"}, {-200.0, "0.000000"}, {-144.0, "0.000000"}, {6.0, "1.995262"}};
    for (const auto& c : peaks)
        EXPECT_EQ(ReplayPeakText(c.truePeak), QLatin1String(c.peak)) << c.truePeak;
}

TEST(ReplayGainTest, PatchKeepsEveryLength)
{
    const QByteArray original = PlaceholderTag();
    QByteArray tag = original;
    EXPECT_TRUE(WriteReplayGainValues(tag, Loudness(-20.0f, -1.0f)));
    ASSERT_EQ(tag.size(), original.size());
    EXPECT_TRUE(tag.contains(QByteArray("REPLAYGAIN_TRACK_GAIN\0+3.59 dB\0\0", 32)));
    EXPECT_TRUE(tag.contains(QByteArray("REPLAYGAIN_TRACK_PEAK\0" "0.891251\0\0", 32)));
    const QMap<QString, QString> texts = UserTexts(tag); // sizes still valid: the frames read back
    EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), u"+3.59 dB");
    EXPECT_EQ(texts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")), u"0.891251");

    QByteArray zero = original;
    WriteReplayGainValues(zero, Loudness(-16.41f, 0.0f));
    EXPECT_TRUE(zero.contains(QByteArray("REPLAYGAIN_TRACK_GAIN\0" "0.00 dB\0\0\0", 32)));

    const QByteArray infinite = [&] {
        QByteArray bytes = original;
        WriteReplayGainValues(bytes, Loudness(300.0f, -300.0f));
        return bytes;
    }();
    EXPECT_TRUE(infinite.contains(QByteArray("REPLAYGAIN_TRACK_GAIN\0-? dB\0\0\0\0\0", 32)));
}

TEST(ReplayGainTest, OnlyMeasuredValuesAndOnlyPlaceholders)
{
    QByteArray twice = PlaceholderTag() + PlaceholderTag();
    WriteReplayGainValues(twice, Loudness(-20.0f, -1.0f));
    EXPECT_EQ(twice.count("+3.59 dB"), 2);
    EXPECT_EQ(twice.count("0.891251"), 2);

    const QByteArray plain = TextTag({{"TIT2", "No gain here"}});
    QByteArray unchanged = plain;
    WriteReplayGainValues(unchanged, Loudness(-20.0f, -1.0f));
    EXPECT_EQ(unchanged, plain);

    // Not measured: the placeholders stay rather than a gain of 983.59 dB.
    QByteArray unmeasured = PlaceholderTag();
    WriteReplayGainValues(unmeasured, Loudness(kNotMeasured, -1.0f));
    EXPECT_TRUE(unmeasured.contains("+000.00 dB"));
    EXPECT_TRUE(unmeasured.contains("0.891251"));
}

TEST(ReplayGainTest, PlaceholdersAreAddedOnce)
{
    const QByteArray tag = AddReplayGainPlaceholders(AddReplayGainPlaceholders(TextTag({{"TIT2", "Song"}})));
    const QMap<QString, QString> texts = UserTexts(tag);
    EXPECT_EQ(texts.size(), 2);
    EXPECT_EQ(ExtractId3Frames(tag).values("TXXX").size(), 2);
    EXPECT_EQ(Id3FrameValue("TIT2", ExtractId3Frames(tag).value("TIT2")), u"Song");
    QByteArray patched = tag;
    WriteReplayGainValues(patched, Loudness(-23.0f, -2.0f));
    EXPECT_EQ(UserTexts(patched).value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), u"+6.59 dB");
    EXPECT_EQ(UserTexts(AddReplayGainPlaceholders({})).size(), 2);
}

} // namespace replay_gain_test
