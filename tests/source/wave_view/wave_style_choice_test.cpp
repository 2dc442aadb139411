#include "source/wave_view/wave_style_choice.h"


#include <gtest/gtest.h>

#include <functional>

namespace {

// A stereo 16-bit 44.1 kHz file "Take.WAV" shown without mid/side.
TWaveStyleSubject WaveStyleChoiceFile(const char* name = "Take.WAV")
{
    TWaveStyleSubject subject;
    const QString withExtension = QString::fromLatin1(name);
    subject.nameWithExtension = withExtension;
    subject.nameWithoutExtension = withExtension.left(withExtension.lastIndexOf(u'.'));
    subject.sampleRate = 44100;
    subject.bitsPerSample = 16;
    subject.channelCount = 2;
    return subject;
}

struct WaveStyleChoiceCase
{
    const char* what;
    std::function<void(TWaveStyleConditions&)> conditions;
    std::function<void(TWaveStyleSubject&)> file;
    int32_t score;
};

TEST(WaveStyleChoice, ScoreOfOneStyleForAFile)
{
    const auto nothing = [](TWaveStyleSubject&) {};
    const WaveStyleChoiceCase cases[] = {
        {"no switch on never applies", [](TWaveStyleConditions&) {}, nothing, 0},
        {"extension list with semicolon and blank, upper-case file",
         [](TWaveStyleConditions& c) {
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav; aif"));
         },
         nothing, 1},
        {"extension does not match",
         [](TWaveStyleConditions& c) {
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav; aif"));
         },
         [](TWaveStyleSubject& f) { f = WaveStyleChoiceFile("Take.mp3"); }, 0},
        {"the suffix is taken after the last separator",
         [](TWaveStyleConditions& c) {
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav"));
         },
         [](TWaveStyleSubject& f) { f.nameWithExtension = QStringLiteral("C:\\takes.wav\\Take"); }, 0},
        {"extension matches but the rate range excludes the file",
         [](TWaveStyleConditions& c) {
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav"));
             c.useSampleRate = true;
             c.sampleRateLow = 48000;
             c.sampleRateHigh = 96000;
         },
         nothing, 0},
        {"extension and rate both hold",
         [](TWaveStyleConditions& c) {
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav"));
             c.useSampleRate = true;
             c.sampleRateLow = 44100;
             c.sampleRateHigh = 44100;
         },
         nothing, 2},
        {"keyword switch on with an empty text neither rejects nor scores",
         [](TWaveStyleConditions& c) {
             c.useKeywords = true;
             c.useChannelCount = true;
             c.channelCount = 2;
         },
         nothing, 1},
        {"keyword found inside the name, without regard to case",
         [](TWaveStyleConditions& c) {
             c.useKeywords = true;
             c.setKeywordText(QStringLiteral("AK"));
         },
         nothing, 1},
        {"keyword missing rejects",
         [](TWaveStyleConditions& c) {
             c.useKeywords = true;
             c.setKeywordText(QStringLiteral("voice"));
         },
         nothing, 0},
        {"keywords are looked for in the name without extension",
         [](TWaveStyleConditions& c) {
             c.useKeywords = true;
             c.setKeywordText(QStringLiteral("wav"));
         },
         nothing, 0},
        {"mid/side counts when the control shows it",
         [](TWaveStyleConditions& c) { c.midSide = true; },
         [](TWaveStyleSubject& f) { f.midSideDisplay = true; }, 1},
        {"mid/side that does not match rejects nothing",
         [](TWaveStyleConditions& c) {
             c.midSide = true;
             c.useChannelCount = true;
             c.channelCount = 2;
         },
         nothing, 1},
        {"mid/side and keyword give 2, the extension 3",
         [](TWaveStyleConditions& c) {
             c.midSide = true;
             c.useKeywords = true;
             c.setKeywordText(QStringLiteral("take"));
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav"));
         },
         [](TWaveStyleSubject& f) { f.midSideDisplay = true; }, 3},
        {"24 bit to 32 bit float accepts 24-bit files",
         [](TWaveStyleConditions& c) {
             c.useBitDepth = true;
             c.bitDepthLow = 24;
             c.bitDepthHigh = -32;
         },
         [](TWaveStyleSubject& f) { f.bitsPerSample = 24; }, 1},
        {"24 bit to 32 bit float accepts 32-bit float files",
         [](TWaveStyleConditions& c) {
             c.useBitDepth = true;
             c.bitDepthLow = 24;
             c.bitDepthHigh = -32;
         },
         [](TWaveStyleSubject& f) { f.bitsPerSample = 32; }, 1},
        {"24 bit to 32 bit float rejects 16-bit files",
         [](TWaveStyleConditions& c) {
             c.useBitDepth = true;
             c.bitDepthLow = 24;
             c.bitDepthHigh = -32;
         },
         nothing, 0},
        {"channel count must be equal",
         [](TWaveStyleConditions& c) {
             c.useChannelCount = true;
             c.channelCount = 6;
         },
         nothing, 0},
        {"every condition holds",
         [](TWaveStyleConditions& c) {
             c.useKeywords = true;
             c.setKeywordText(QStringLiteral("take"));
             c.useExtension = true;
             c.setExtensionText(QStringLiteral("wav"));
             c.useSampleRate = true;
             c.sampleRateLow = 8000;
             c.sampleRateHigh = 192000;
             c.useBitDepth = true;
             c.bitDepthLow = 8;
             c.bitDepthHigh = 24;
             c.useChannelCount = true;
             c.channelCount = 2;
         },
         nothing, 5},
    };
    for (const WaveStyleChoiceCase& c : cases) {
        TWaveStyleConditions conditions;
        c.conditions(conditions);
        TWaveStyleSubject file = WaveStyleChoiceFile();
        c.file(file);
        EXPECT_EQ(WaveStyleScore(conditions, file), c.score) << c.what;
    }
}

TEST(WaveStyleChoice, BestScoreWinsTiesGoToTheLowerIndexAndNoneGivesStyleZero)
{
    TWaveStyleList styles(kWaveStyleCount);
    const TWaveStyleSubject file = WaveStyleChoiceFile();
    EXPECT_EQ(ChooseWaveStyle(styles, file), 0);

    const auto byExtension = [](TWaveStyleConditions& c) {
        c.useExtension = true;
        c.setExtensionText(QStringLiteral("wav"));
    };
    byExtension(styles[9].conditions);
    byExtension(styles[5].conditions);
    EXPECT_EQ(ChooseWaveStyle(styles, file), 5);

    byExtension(styles[12].conditions);
    styles[12].conditions.useChannelCount = true;
    styles[12].conditions.channelCount = 2;
    EXPECT_EQ(ChooseWaveStyle(styles, file), 12);

    // Style 0 never takes part, even with conditions.
    byExtension(styles[0].conditions);
    styles[0].conditions.useSampleRate = true;
    styles[0].conditions.sampleRateHigh = 1000000;
    EXPECT_EQ(ChooseWaveStyle(styles, file), 12);
}

TEST(WaveStyleChoice, SuffixFollowsTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Take.WAV", "WAV"}, {"a.b.c", "c"},          {"Take", ""},
        {"dir.x/Take", ""},  {"dir.x\\Take.aif", "aif"}, {"Take.", ""},
    };
    for (const auto& [name, suffix] : cases)
        EXPECT_EQ(WaveStyleNameSuffix(QString::fromLatin1(name)), QString::fromLatin1(suffix)) << name;
}

} // namespace
