#include "foundation/numbers/time_text.h"

#include "foundation/numbers/time_format_context.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

struct TTimeCase
{
    const char* name;
    double seconds; // position = seconds * kRate unless the context says otherwise
    uint32_t timeFlags;
    uint32_t numberFlags;
    const char16_t* expected;
};

// Checks both twins: the 8-bit text is the same characters in Latin-1.
void ExpectTime(const TTimeCase& c, const TTimeFormatContext& context)
{
    SCOPED_TRACE(c.name);
    const double position = c.seconds * context.sampleRate();
    const QString expected = QString::fromUtf16(c.expected);
    EXPECT_EQ(TimeToString(position, c.timeFlags, context, c.numberFlags), expected);
    QByteArray bytes;
    TimeToString(bytes, position, c.timeFlags, context, c.numberFlags);
    EXPECT_EQ(bytes, expected.toLatin1());
    char narrow[kTimeTextSize];
    EXPECT_EQ(TimeToString(narrow, position, c.timeFlags, context, c.numberFlags), expected.size());
    EXPECT_EQ(QByteArray(narrow), expected.toLatin1());
}

TEST(TimeToStringClock, WritesTheRequestedFields)
{
    const std::vector<TTimeCase> cases = {
        {"h mn s", 3725, 0x1C1, 0, u"1 h 2 mn 5 s"},
        {"compact", 3725, 0x201C1, 0, u"1h 2mn 5s"},
        {"all digits", 3720, 0x1C1, 0x100000, u"01 h 02 mn 00 s"},
        {"digits after the first", 3725, 0x1C1, 0x400000, u"1 h 02 mn 05 s"},
        {"mn s", 125.4, 0x181, 0, u"2 mn 5 s"},
        {"s", 125.4, 0x101, 0, u"125 s"},
        {"ms", 125.4, 0x201, 0, u"125400 ms"},
        {"zero with seconds", 0, 0x3C1, 0, u"0 s"},
        {"zero with seconds, compact", 0, 0x201C1, 0x100000, u"0 s"},
        {"zero without seconds", 0, 0xC1, 0, u"0 mn"},
        {"zero with ms only", 0, 0x201, 0, u"0 ms"},
        {"negative", -125.4, 0x181, 0, u"-2 mn 5 s"},
        {"plus", 125.4, 0x181, 0x200, u"+2 mn 5 s"},
        {"zero keeps no sign", 0, 0xC1, 0x200, u"0 mn"},
        {"gap filled", 3605, 0x1C1, 0, u"1 h 0 mn 5 s"},
        {"gap filled, compact", 3605, 0x201C1, 0, u"1h 0mn 5s"},
        {"gap left", 3605, 0x1C1, 0x200000, u"1 h 5 s"},
        {"one field is never compact", 5, 0x201C1, 0, u"5 s"},
        {"hours and ms", 3600.5, 0x241, 0, u"1 h 500 ms"},
        {"s ms", 1.5, 0x301, 0, u"1 s 500 ms"},
        {"s ms compact", 1.5, 0x20301, 0, u"1s 500ms"},
        {"ms padded after the first", 1.05, 0x301, 0x400000, u"1 s 050 ms"},
        {"us", 0.001234567, 0x601, 0, u"1 ms 235 \u00B5s"},
        {"us compact", 0.001234567, 0x20601, 0, u"1ms 235\u00B5s"},
        {"samples", 1.5, 0x105, 0, u"1 s 24000 smp"},
        {"samples compact", 1.5, 0x20105, 0, u"1s 24000smp"},
        {"rounded up to the next second", 4.9999, 0x101, 0, u"5 s"},
        {"marks", 125, 0x2000181, 0, u"2'05\""},
        {"marks without second mark", 125, 0x42000181, 0, u"2'05"},
        {"marks with space", 125, 0x2000181, 0x40000, u"2' 05\""},
        {"marks, seconds alone", 5, 0x2000181, 0, u"05\""},
        {"colon", 125, 0x4000181, 0, u"2:05"},
        {"colon, all digits", 125, 0x4000181, 0x100000, u"02:05"},
        {"minutes hold the hours", 7325, 0x181, 0, u"122 mn 5 s"},
        {"nothing requested shows hours", 0, 0x1, 0, u"0 h"},
        {"leading spaces", 3725, 0x1C1, 0x104000, u" 1 h  2 mn  5 s"},
    };
    const TTimeFormatContext context(kRate);
    for (const TTimeCase& c : cases)
        ExpectTime(c, context);
}

TEST(TimeToStringTimecode, WritesFramesAndSubframes)
{
    const std::vector<TTimeCase> cases = {
        {"25 fps", 3725.5, 0x080002, 0, u"01:02:05.12"},
        {"hide leading zeros", 1.5, 0x0A0002, 0, u"01.12"},
        {"hide leading zeros, frames only", 0.48, 0x0A0002, 0, u".12"},
        {"hide leading zeros at zero", 0, 0x0A0002, 0, u"00"},
        {"all frames", 10, 0x1000002, 0, u"250"},
        {"all frames grouped", 3600, 0x1080002, 0x100, u"90 000"},
        {"no hours", 7200, 0x10000002, 0, u"120:00.00"},
        {"colon before frames", 3725.5, 0x8080002, 0, u"01:02:05:12"},
        {"unpadded", 3725.5, 0x084002, 0, u"1:2:5.12"},
        {"words", 3725.5, 0x088002, 0, u"01h 02mn 05s 12fr "},
        {"words hide every zero field", 3600, 0x0A8002, 0, u"01h "},
        {"negative", -3725.5, 0x080002, 0, u"-01:02:05.12"},
        {"plus", 3725.5, 0x080002, 0x200, u"+01:02:05.12"},
        {"zero keeps no sign", 0, 0x080002, 0x200, u"00:00:00.00"},
        {"quarter frames", 1.5, 0x080802, 0, u"00:00:01.12.2"},
        {"quarter frames in words", 1.5, 0x088802, 0, u"00h 00mn 01s 12fr 2qf"},
        {"hundredths", 1.5, 0x081002, 0, u"00:00:01.12.50"},
        {"hundredths unpadded", 1.02, 0x085002, 0, u"0:0:1.0.50"},
        {"zero subfield beside other fields", 1.48, 0x0A1002, 0, u"01.12.00"},
        {"hidden zero subfield in words", 1.48, 0x0A9002, 0, u"01s 12fr "},
        {"1000 fps", 1.5, 0x180002, 0, u"00:00:01.500"},
        {"CD frames", 2 + 37.0 / 75.0, 0x140002, 0, u"00:00:02.37"},
        {"24 fps", 0.5, 0x040002, 0, u"00:00:00.12"},
        {"1 fps", 3.5, 0x200002, 0, u"00:00:03.0"},
        {"seconds rounded", 3725.2, 0x20080002, 0, u"01:02:05"},
        {"seconds rounded up to a minute", 59.7, 0x20080002, 0, u"00:01:00"},
        {"seconds rounded up to an hour", 3599.7, 0x20080002, 0, u"01:00:00"},
    };
    const TTimeFormatContext context(kRate);
    for (const TTimeCase& c : cases)
        ExpectTime(c, context);
}

TEST(TimeToStringTimecode, DropFrameCountsLabels)
{
    TTimeFormatContext dropFrame(kRate);
    dropFrame.setOptions(TTimeFormatContext::kDropFrame);
    const TTimeFormatContext nonDrop(kRate);
    const std::vector<TTimeCase> dropCases = {
        {"10 minutes", 600, 0x0C0002, 0, u"00:10:00.00"},
        {"1 hour", 3600, 0x0C0002, 0, u"01:00:00.00"},
        {"first dropped minute", 60.1, 0x0C0002, 0, u"00:01:00.03"},
    };
    for (const TTimeCase& c : dropCases)
        ExpectTime(c, dropFrame);
    const std::vector<TTimeCase> nonDropCases = {
        {"10 minutes", 600, 0x0C0002, 0, u"00:09:59.12"},
        {"1 hour", 3600, 0x0C0002, 0, u"00:59:56.12"},
        {"first minute", 60.1, 0x0C0002, 0, u"00:01:00.01"},
    };
    for (const TTimeCase& c : nonDropCases)
        ExpectTime(c, nonDrop);
    // Drop frame applies to 29.97 only.
    ExpectTime({"25 fps ignores the option", 3725.5, 0x080002, 0, u"01:02:05.12"}, dropFrame);
}

TEST(TimeToStringTimecode, TakesTheRateFromTheContext)
{
    TTimeFormatContext context(kRate);
    context.setFrameRate(30.0);
    ExpectTime({"context 30 fps", 1.5, 0x2, 0, u"00:00:01.15"}, context);
    context.setFrameLengthMode(1); // frame length -1000 ms: one frame per second
    ExpectTime({"frame length", 1.5, 0x2, 0, u"00:00:01.0"}, context);

    // Seconds counted as positions: sample rate 1.
    const TTimeFormatContext seconds(1.0);
    EXPECT_EQ(TimeToString(int64_t(3725), 0x20000002, seconds, 0), "01:02:05");
    EXPECT_EQ(TimeToString(qint64(3725), 0x20000002, seconds), "01:02:05");
    EXPECT_EQ(TimeToString(3725, 0x20000002, seconds), "01:02:05");
    QByteArray bytes;
    TimeToString(bytes, 3725, 0x20000002, seconds);
    EXPECT_EQ(bytes, "01:02:05");
}

TEST(TimeToStringSamples, WritesTheSignedCount)
{
    const TTimeFormatContext context(1.0);
    const std::vector<TTimeCase> cases = {
        {"plain", 12345.4, 0x4, 0, u"12345"},
        {"unit", 12345.4, 0x8004, 0, u"12345 smp"},
        {"grouped", 12345.4, 0x4, 0x100, u"12 345"},
        {"negative", -12345.6, 0x4, 0, u"-12346"},
        {"plus", 12345, 0x4, 0x200, u"+12345"},
        {"decimals ignored", 12345.25, 0x4, 0x1002, u"12345"},
    };
    for (const TTimeCase& c : cases)
        ExpectTime(c, context);
    EXPECT_EQ(TimeToString(std::numeric_limits<int64_t>::max(), 0x4, context, 0x100), "9 223 372 036 854 775 808");
}

TEST(TimeToStringBars, CountsBarsBeatsAndTicks)
{
    const TTimeFormatContext context(kRate);
    const std::vector<TTimeCase> cases = {
        {"zero", 0, 0x8, 0, u"0:0"},
        {"zero from one", 0, 0x400008, 0, u"1:1"},
        {"5 s from one with ticks", 5, 0x80400008, 0, u"3:3.000"},
        {"5 s", 5, 0x8, 0, u"2:2"},
        {"ticks", 5.25, 0x80000008, 0, u"2:2.240"},
        {"negative", -5, 0x8, 0, u"-2:2"},
        {"plus", 5, 0x8, 0x200, u"+2:2"},
        {"bars are never grouped", 2000, 0x8, 0x100, u"1000:0"},
    };
    for (const TTimeCase& c : cases)
        ExpectTime(c, context);

    TTimeFormatContext coarse(kRate);
    coarse.musical().ticksPerQuarter = 96;
    ExpectTime({"two tick digits", 5.25, 0x80000008, 0, u"2:2.48"}, coarse);
    ExpectTime({"two tick digits at zero", 5, 0x80000008, 0, u"2:2.00"}, coarse);
    coarse.musical().ticksPerQuarter = 4;
    ExpectTime({"unpadded ticks", 5.25, 0x80000008, 0, u"2:2.2"}, coarse);
    coarse.musical().beatUnit = 0; // damaged metre
    ExpectTime({"damaged metre", 5, 0x80000008, 0, u"0:0.0"}, coarse);
}

TEST(TimeToString, NonFinitePositionsGiveNoText)
{
    const TTimeFormatContext context(kRate);
    for (uint32_t flags : {0x1C1u, 0x080002u, 0x4u, 0x8u}) {
        EXPECT_EQ(TimeToString(std::numeric_limits<double>::quiet_NaN(), flags, context), "") << flags;
        EXPECT_EQ(TimeToString(-std::numeric_limits<double>::infinity(), flags, context), "") << flags;
    }
    // Huge but finite positions give a defined text that fits the buffer.
    char buffer[kTimeTextSize];
    for (uint32_t flags : {0x7C5u, 0x1000002u, 0x81002u, 0x80400008u}) {
        const qsizetype length = TimeToString(buffer, -1e300, flags, context, 0x100000);
        EXPECT_GT(length, 0) << flags;
        EXPECT_LT(length, kTimeTextSize) << flags;
    }
}

TEST(TimeToString, WarnsOnceForEachFallback)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture capture;
        std::string failures;
        const TTimeFormatContext noRate(0.0);
        for (int i = 0; i < 2; ++i) {
            if (TimeToString(44100 * 1.5, 0x101, noRate) != "1 s")
                failures += "no sample rate: 44100 not used\n";
        }
        TTimeFormatContext noFrames(kRate);
        noFrames.setFrameRate(0.0);
        for (int i = 0; i < 2; ++i) {
            if (TimeToString(kRate * 1.5, 0x2, noFrames) != "00:00:01.12")
                failures += "no frame rate: 25 not used\n";
        }
        for (int i = 0; i < 2; ++i) {
            if (!TimeToString(kRate, 0x10, noFrames).isEmpty())
                failures += "no style: text not empty\n";
        }
        const std::vector<QString> texts = capture.texts();
        const std::vector<QString> expected = {"TimeToString (95)", "TimeToString (167)", "TimeToString (710)"};
        if (texts != expected)
            failures += "warnings: " + QStringList(texts.begin(), texts.end()).join(" | ").toStdString() + "\n";
        return failures;
    });
}

TEST(DroppedFrameCount, CountsTwoLabelsPerDroppedMinute)
{
    const std::vector<std::pair<int64_t, int32_t>> cases = {
        {-5, 0},     {0, 0},       {1799, 0},    {1800, 2},        {3597, 2},  {3598, 4},
        {5396, 6},   {16184, 18},  {17982, 18},  {19781, 18},      {19782, 20}, {107892, 108},
        {2591208, 2594}, {int64_t(1) << 40, 2594},
    };
    for (const auto& [frame, dropped] : cases)
        EXPECT_EQ(DroppedFrameCount(frame), dropped) << frame;
}

TEST(DurationToString, PicksTheUnitByMagnitude)
{
    const std::vector<std::pair<int64_t, const char16_t*>> cases = {
        {0, u"0"},
        {999, u"999 ns"},
        {-5, u"-5 ns"},
        {1000, u"1 \u00B5s"},
        {1500, u"1.5 \u00B5s"},
        {999999, u"1e+03 \u00B5s"},
        {1234567, u"1.23 ms"},
        {2500000000, u"2.5 sec"},
        {60000000000, u"1 min"},
        {90000000000, u"1.5 min"},
    };
    for (const auto& [ns, expected] : cases)
        EXPECT_EQ(DurationToString(ns), QString::fromUtf16(expected)) << ns;
}

TEST(MillisecondsToText, ReadsLikeAMessage)
{
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {0, "0 ms"},
        {50, "0.0 s"},
        {1234, "1.2 s"},
        {9999, "9.9 s"},
        {10000, "10 s"},
        {10499, "10 s"},
        {10500, "11 s"},
        {59600, "1 mn 0 s"},
        {65000, "1 mn 5 s"},
        {3600000, "1 h 0 s"},
        {3605000, "1 h 5 s"},
        {3725000, "1 h 2 mn 5 s"},
        {-1234, "-1.2 s"},
        {std::numeric_limits<int32_t>::min(), "-596 h 31 mn 24 s"},
    };
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(MillisecondsToText(ms), QString::fromLatin1(expected)) << ms;
}

} // namespace
