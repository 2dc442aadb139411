#include "audio_types/layout_names.h"

#include "tests/audio_types/layout_test_support.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LayoutNamesTest : public LayoutTest
{
};

// Installs a source of user suffixes for one test.
class TUserSuffixes
{
public:
    explicit TUserSuffixes(TUserFileSuffixSource source) { SetUserFilePathSuffixSource(source); }
    ~TUserSuffixes() { SetUserFilePathSuffixSource(nullptr); }
};

QString NamedSuffixes(int32_t channel)
{
    return channel == 0 ? QStringLiteral("_left") : QStringLiteral("_right");
}

QString NoUserSuffixes(int32_t)
{
    return QString();
}

TEST_F(LayoutNamesTest, NamesOrdersAndTitles)
{
    const struct
    {
        int32_t code;
        const char* name;
        const char* order;
        const char* title;
    } cases[] = {
        {kLayoutMono, "Mono", "", "Mono"},
        {kLayoutStereo, "Stereo", "", "Stereo"},
        {kLayoutLrLfe, "LR+LFE", "L R LFE", "LR+LFE (L R LFE)"},
        {kLayoutLrsLfe, "LRS+LFE", "L R LFE S", "LRS+LFE (L R LFE S)"},
        {kLayout5_1, "5.1", "L R C LFE Ls Rs", "5.1 (L R C LFE Ls Rs)"},
        {kLayout6_0Cine, "6.0 Cine", "L R C Ls Rs Cs", "6.0 Cine (L R C Ls Rs Cs)"},
        {kLayoutCineFront, "Cine Front", "L R C Lc Rc", "Cine Front (L R C Lc Rc)"},
        {kLayoutAmbisonics1, "1OA", "4 channels", "1OA (4 channels)"},
        {3000, "Mono 1x", "", "Mono 1x"},
        {3002, "Mono 3x", "", "Mono 3x"},
        {3003, "Mono 4x (Ambisonics 1st Order)", "", "Mono 4x (Ambisonics 1st Order)"},
        {3005, "Mono 6x", "", "Mono 6x"},
        {kLayoutMultiStereo2, "Stereo 2x", "", "Stereo 2x"},
        {kLayoutMultiStereo3, "Stereo 3x", "", "Stereo 3x"},
        {kLayoutAny, "Any", "", "Any"},
        {kLayout7_1, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutName(c.code), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(LayoutSpeakerOrder(c.code), QString::fromUtf8(c.order)) << c.code;
        EXPECT_EQ(LayoutTitle(c.code), QString::fromUtf8(c.title)) << c.code;
    }
    EXPECT_EQ(MultiMonoLayoutName(9), "Mono 9x (Ambisonics 2nd Order)");
    EXPECT_EQ(MultiMonoLayoutName(64), "Mono 64x (Ambisonics 7th Order)");
    EXPECT_EQ(AmbisonicOrderName(5), QString());
}

TEST_F(LayoutNamesTest, CountAndMapTexts)
{
    const struct
    {
        int32_t count;
        const char* text;
    } counts[] = {{0, "No Channel"}, {1, "Mono"}, {2, "Stereo"}, {3, "3 Channels"}, {8, "8 Channels"}};
    for (const auto& c : counts)
        EXPECT_EQ(ChannelCountText(c.count), QString::fromUtf8(c.text)) << c.count;

    EXPECT_EQ(SpeakerMapText(*EmptySpeakerMap()), "No Channels");
    EXPECT_EQ(SpeakerMapText(*Map({0, 1})), "L|R");
    EXPECT_EQ(SpeakerMapText(*GetSpeakerMap(kLayoutLrcLfe)), "L|R|C|Lfe");
    EXPECT_EQ(SpeakerMapText(*Map({98, 200})), "Ch1|");

    EXPECT_EQ(SubMapLabel(0x30, kLayout5_1), "Ls-Rs");
    EXPECT_EQ(SubMapLabel(0x3, kLayoutMultiMono2), "1-2");
    EXPECT_EQ(SubMapLabel(0xF, kLayoutMultiStereo2), "L1-R1-L2-R2");
    EXPECT_EQ(SubMapLabel(0x3, kLayout7_1), QString());

    EXPECT_EQ(GroupLabel(kLayout5_1, 3, false), "Left Surround / Right Surround");
    EXPECT_EQ(GroupLabel(kLayout5_1, 3, true), "Ls-Rs");
    EXPECT_EQ(GroupLabel(3003, 2, true), "3");
    EXPECT_EQ(GroupLabel(3003, 2, false), "Channel #3");
    EXPECT_EQ(GroupLabel(kLayout5_1, 7, false), QString());

    EXPECT_EQ(SpeakerNameOrMono(kSpeakerLeft, true), "Left");
    EXPECT_EQ(SpeakerNameOrMono(kSpeakerLeft, false), "Mono File");
}

struct TSuffixCase
{
    int32_t code;
    int speaker;
    bool wholePair;
    bool bare;
    const char* suffix;
};

TEST_F(LayoutNamesTest, FileSuffixesOfSplitChannels)
{
    const TSuffixCase cases[] = {
        {kLayout5_1, 5, true, false, "-Ls-Rs"},
        {kLayout5_1, 5, true, true, "Ls-Rs"},
        {kLayout5_1, 5, false, false, "-Ls"},
        {kLayout5_1, 6, false, false, "-Rs"},
        {kLayout5_1, 2, false, false, "-C"},
        {kLayout5_1, 2, true, false, "-C"},
        {kLayout5_1, 2, true, true, "C"},
        {kLayoutStereo, 0, false, false, "-L"},
        {kLayoutStereo, 1, false, false, "-R"},
        {kLayoutStereo, 0, true, false, "-LR"},
        {kLayoutStereo, 0, true, true, "L-R"},
        {kLayoutMultiMono2, 98, false, false, "-Ch1"},
        {kLayoutMultiMono2, 99, false, false, "-Ch2"},
        {kLayout5_1, 200, false, false, ""},
    };
    for (const TSuffixCase& c : cases) {
        EXPECT_EQ(ChannelFileSuffix(c.code, ESpeaker(c.speaker), c.wholePair, c.bare), QString::fromUtf8(c.suffix))
            << c.code << " " << c.speaker << " " << c.wholePair << c.bare;
    }
    // A source that has no suffixes leaves the labels.
    TUserSuffixes none(NoUserSuffixes);
    EXPECT_EQ(ChannelFileSuffix(kLayoutStereo, kSpeakerRight, false, false), "-R");
}

TEST_F(LayoutNamesTest, DualMonoFilesTakeTheUserSuffixOfTheirOwnChannel)
{
    TUserSuffixes suffixes(NamedSuffixes);
    const TSuffixCase cases[] = {
        {kLayoutStereo, 0, false, false, "-_left"},
        {kLayoutStereo, 1, false, false, "-_right"},
        {kLayoutStereo, 0, true, false, "-_left_right"},
        {kLayoutMultiMono2, 98, false, false, "-_left"},
        {kLayoutMultiMono2, 99, false, false, "-_right"},
        {kLayoutStereo, 1, false, true, "R"}, // bare: the labels
        {kLayout5_1, 0, false, false, "-L"}, // not a dual-mono pair
    };
    for (const TSuffixCase& c : cases) {
        EXPECT_EQ(ChannelFileSuffix(c.code, ESpeaker(c.speaker), c.wholePair, c.bare), QString::fromUtf8(c.suffix))
            << c.code << " " << c.speaker << " " << c.wholePair << c.bare;
    }
    EXPECT_NE(ChannelFileSuffix(kLayoutMultiMono2, ESpeaker(98), false, false),
              ChannelFileSuffix(kLayoutMultiMono2, ESpeaker(99), false, false));
}

TEST(LayoutNamesFreshTest, UserSuffixFallsBackAndWarnsOnce)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture log;
        if (userFilePathSuffix(0, "x") != "x" || !log.take().empty())
            return "a fallback was not used quietly";
        if (userFilePathSuffix(0, QString()) != "-L" || userFilePathSuffix(1, QString()) != "-R")
            return "wrong default suffixes";
        const std::vector<TCapturedMessage> messages = log.take();
        if (messages.size() != 1 || messages[0].text != "userFilePathSuffix")
            return "expected one warning, got " + std::to_string(messages.size());
        return {};
    });
}

} // namespace
