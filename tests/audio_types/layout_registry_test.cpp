#include "audio_types/layout_registry.h"

#include "audio_types/layout_names.h"
#include "foundation/settings/auto_setting.h"
#include "tests/audio_types/layout_test_support.h"
#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LayoutRegistryTest : public LayoutTest
{
};

struct TEntryCase
{
    int32_t code;
    std::vector<int> speakers;
    uint32_t waveMask;
    uint64_t arrangement;
};

const std::vector<int> kAnySpeakers = Concat({{33}, IdRun(0, 11), IdRun(34, 6), IdRun(98, 6)});

TEST_F(LayoutRegistryTest, HoldsTheTwentySixLayoutsWithTheirSpeakersMasksAndArrangements)
{
    const TEntryCase cases[] = {
        {0, {33}, 0, 0x80000},
        {1, {0, 1}, 0x3, 0x3},
        {1000, {0, 1, 3}, 0xB, 0},
        {1001, {0, 1, 2}, 0x7, 0x7},
        {1002, {0, 1, 4}, 0x103, 0x103},
        {1003, {0, 1, 2, 3}, 0xF, 0xF},
        {1004, {0, 1, 3, 4}, 0x10B, 0x10B},
        {1005, {0, 1, 2, 4}, 0x107, 0x107},
        {1006, {0, 1, 5, 6}, 0x33, 0x33},
        {1007, {0, 1, 2, 3, 4}, 0x10F, 0x10F},
        {1008, {0, 1, 3, 5, 6}, 0x3B, 0x3B},
        {1009, {0, 1, 2, 5, 6}, 0x37, 0x37},
        {1010, {0, 1, 2, 3, 5, 6}, 0x3F, 0x3F},
        {1011, {0, 1, 2, 5, 6, 4}, 0x137, 0x137},
        {1012, {0, 1, 5, 6, 7, 8}, 0x633, 0x633},
        {1048, {0, 1, 2, 9, 10}, 0xC7, 0xC7},
        {2000, {98, 99, 100, 101}, 0, 0xF00000},
        {3000, {98}, 0, 0},
        {3001, {98, 99}, 0, 0},
        {3002, {98, 99, 100}, 0, 0},
        {3003, {98, 99, 100, 101}, 0, 0},
        {3004, {98, 99, 100, 101, 102}, 0, 0},
        {3005, {98, 99, 100, 101, 102, 103}, 0, 0},
        {4000, {34, 35, 36, 37}, 0, 0},
        {4001, {34, 35, 36, 37, 38, 39}, 0, 0},
        {10000, kAnySpeakers, 0, 0},
    };
    QList<int32_t> expectedCodes;
    for (const TEntryCase& c : cases) {
        expectedCodes.append(c.code);
        ASSERT_NE(FindLayoutEntry(c.code), nullptr) << c.code;
        EXPECT_EQ(Ids(*GetSpeakerMap(c.code)), c.speakers) << c.code;
        EXPECT_EQ(LayoutChannelCount(c.code), int32_t(c.speakers.size())) << c.code;
        EXPECT_EQ(LayoutWaveChannelMask(c.code), c.waveMask) << c.code;
        EXPECT_EQ(ArrangementOfLayout(c.code), c.arrangement) << c.code;
        if (c.arrangement != 0) {
            EXPECT_EQ(LayoutFromArrangement(c.arrangement, false), c.code) << c.code;
        }
    }
    EXPECT_EQ(AllLayoutCodes(), expectedCodes);
    EXPECT_EQ(AllLayoutCodes().size(), 26);
}

TEST_F(LayoutRegistryTest, LargerLayoutsKeepTheirCodesButHaveNoEntry)
{
    for (int32_t code : {1013, 1019, 1047, 1057, 2001, 2006, 3006, 3063, 4002, 4030, 20000, 30002, -1}) {
        EXPECT_EQ(FindLayoutEntry(code), nullptr) << code;
        EXPECT_EQ(LayoutChannelCount(code), 0) << code;
        EXPECT_EQ(GetSpeakerMap(code).get(), EmptySpeakerMap().get()) << code;
        EXPECT_EQ(LayoutSpeakerAt(code, 0), kSpeakerNone) << code;
        EXPECT_EQ(LayoutIndexOfSpeaker(code, kSpeakerLeft), -1) << code;
        EXPECT_EQ(LayoutWaveChannelMask(code), 0u) << code;
        EXPECT_EQ(LayoutFullMask(code), 0u) << code;
        EXPECT_TRUE(LayoutName(code).isEmpty()) << code;
    }
    EXPECT_EQ(ArrangementOfLayout(1013), 0u);
}

TEST_F(LayoutRegistryTest, MonoAndStereoShareTheProcessWideMaps)
{
    EXPECT_EQ(GetSpeakerMap(kLayoutMono).get(), MonoSpeakerMap().get());
    EXPECT_EQ(GetSpeakerMap(kLayoutStereo).get(), StereoSpeakerMap().get());
}

TEST_F(LayoutRegistryTest, DefaultLayoutsPerChannelCount)
{
    const struct
    {
        int32_t count;
        int32_t withSurround;
        int32_t withoutSurround;
        uint64_t arrangement;
    } cases[] = {
        {-1, -1, -1, 0},   {0, -1, -1, 0},         {1, 0, 0, 0x80000},     {2, 1, 1, 0x3},
        {3, 1002, 3002, 0x103}, {4, 1006, 3003, 0x33}, {5, 1009, 3004, 0x37}, {6, 1010, 3005, 0x3F},
        {7, -1, -1, 0},    {64, -1, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultLayoutForChannelCount(c.count, true), c.withSurround) << c.count;
        EXPECT_EQ(DefaultLayoutForChannelCount(c.count, false), c.withoutSurround) << c.count;
        EXPECT_EQ(ArrangementForChannelCount(c.count), c.arrangement) << c.count;
    }
}

TEST_F(LayoutRegistryTest, LayoutsOfArrangements)
{
    const struct
    {
        uint64_t arrangement;
        bool fallback;
        int32_t code;
    } cases[] = {
        {0x3, false, 1},        {0x80000, false, 0},  {0x3F, false, 1010}, {0x63F, false, -1},
        {0x63F, true, -1},      {0x5, true, 1},       {0x5, false, -1},    {0x4, true, 0},
        {0x4, false, -1},       {0xF00000, false, 2000}, {0xC7, false, 1048}, {0, true, -1},
        {0x7C000F00000, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutFromArrangement(c.arrangement, c.fallback), c.code) << std::hex << c.arrangement;
}

TEST_F(LayoutRegistryTest, LayoutsOfWaveMasks)
{
    const struct
    {
        uint32_t mask;
        int32_t code;
    } cases[] = {
        {0x3, 1}, {0xB, 1000}, {0x3F, 1010}, {0x137, 1011}, {0x633, 1012}, {0xC7, 1048},
        {0x0, -1}, {0x1, -1}, {0x63F, -1}, {0xFFFFFF, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutFromWaveChannelMask(c.mask), c.code) << std::hex << c.mask;
}

TEST_F(LayoutRegistryTest, BestSurroundLayoutForWaveMasks)
{
    const struct
    {
        int32_t count;
        uint32_t mask;
        int32_t code;
    } cases[] = {
        {4, 0x33, 1006},
        {4, 0x107, 1005},
        {3, 0x0, 1002}, // every candidate scores 0: the default of the count
        {5, 0x3, 1009}, // L R: a tie of all four five-channel layouts, the default wins
        {3, 0x10B, 1000}, // reduced to its lowest three bits, L R LFE
        {6, 0x633, 1012},
        {6, 0x80000000, 1010}, // no speaker at all
        {7, 0x63F, -1},
        {2, 0x3, -1}, // no surround layout of two channels
        {0, 0x0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BestSurroundLayoutForWave(c.count, c.mask), c.code) << c.count << " " << std::hex << c.mask;
}

TEST_F(LayoutRegistryTest, SpeakerQueriesOfALayout)
{
    EXPECT_EQ(LayoutSpeakerAt(1010, 3), kSpeakerLfe);
    EXPECT_EQ(LayoutSpeakerAt(1010, 6), kSpeakerNone);
    EXPECT_EQ(LayoutSpeakerAt(1010, -1), kSpeakerNone);
    EXPECT_EQ(LayoutIndexOfSpeaker(1010, kSpeakerLeftSurround), 4);
    EXPECT_EQ(LayoutIndexOfSpeaker(1010, kSpeakerMono), -1);
    EXPECT_TRUE(LayoutContainsSpeaker(0, kSpeakerMono));
    EXPECT_FALSE(LayoutContainsSpeaker(1, kSpeakerMono));

    const struct
    {
        int32_t code;
        uint64_t mask;
        std::vector<int> speakers;
    } subMaps[] = {
        {1010, 0x30, {5, 6}},
        {1010, 0x5, {0, 2}},
        {1010, ~uint64_t(0), {0, 1, 2, 3, 5, 6}}, // positions past the map are left out
        {1010, 0xC0, {}},
        {1010, 0, {}},
        {1013, 0x3, {}},
    };
    for (const auto& c : subMaps)
        EXPECT_EQ(Ids(*LayoutSubSpeakerMap(c.code, c.mask)), c.speakers) << c.code << " " << c.mask;

    EXPECT_EQ(LayoutMaskOfSpeaker(1010, kSpeakerRightSurround), 0x20u);
    EXPECT_EQ(LayoutMaskOfSpeaker(1010, kSpeakerMono), 0u);
    EXPECT_EQ(LayoutMaskOfSpeakers(1010, *Map({6, 2, 33})), 0x24u);
    EXPECT_EQ(LayoutFullMask(1010), 0x3Fu);
    EXPECT_EQ(LayoutFullMask(kLayoutAny), LowChannelMask(24));
}

TEST_F(LayoutRegistryTest, ReverseIndexAnswersEveryCodeOfAMap)
{
    EXPECT_EQ(LayoutCodesOfSpeakerMap(*Map({98, 99, 100, 101})), (QList<int32_t>{2000, 3003}));
    EXPECT_EQ(LayoutCodesOfSpeakerMap(*Map({0, 1})), QList<int32_t>{1});
    EXPECT_EQ(LayoutCodesOfSpeakerMap(*Map({1, 0})), QList<int32_t>{});
    EXPECT_EQ(LayoutCodesOfSpeakerMap(*EmptySpeakerMap()), QList<int32_t>{});
    EXPECT_EQ(Ids(*AllLayoutSpeakers()), Concat({IdRun(0, 11), {33}, IdRun(34, 6), IdRun(98, 6)}));
}

TEST_F(LayoutRegistryTest, ExactLayoutOfASpeakerMapIgnoresOrder)
{
    const struct
    {
        std::vector<int> speakers;
        int32_t code;
    } cases[] = {
        {{1, 0}, 1},
        {{33}, 0},
        {{6, 5, 3, 2, 1, 0}, 1010},
        {{0, 1, 2}, -1}, // three channels default to L R S
        {{98}, -1},
        {{0, 1, 2, 3, 5, 6, 7}, -1},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutForSpeakerMapExact(*Map(c.speakers)), c.code) << c.speakers.size();
}

TEST_F(LayoutRegistryTest, CodeRanges)
{
    const struct
    {
        int32_t code;
        bool multiMono, multiStereo, surround, ambisonic, ambisonicCapable, choice;
    } cases[] = {
        {999, false, false, false, false, false, false},   {1000, false, false, true, false, false, false},
        {1057, false, false, true, false, false, false},   {1058, false, false, false, false, false, false},
        {1999, false, false, false, false, false, false},  {2000, false, false, false, true, true, false},
        {2002, false, false, false, true, true, false},    {2003, false, false, false, true, false, false},
        {2006, false, false, false, true, false, false},   {2007, false, false, false, false, false, false},
        {2999, false, false, false, false, false, false},  {3000, true, false, false, false, false, false},
        {3003, true, false, false, false, true, false},    {3008, true, false, false, false, true, false},
        {3015, true, false, false, false, true, false},    {3024, true, false, false, false, false, false},
        {3063, true, false, false, false, false, false},   {3064, false, false, false, false, false, false},
        {4000, false, true, false, false, false, false},   {4030, false, true, false, false, false, false},
        {4031, false, false, false, false, false, false},  {29999, false, false, false, false, false, false},
        {30000, false, false, false, false, false, true},  {30008, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMultiMonoLayout(c.code), c.multiMono) << c.code;
        EXPECT_EQ(IsMultiStereoLayout(c.code), c.multiStereo) << c.code;
        EXPECT_EQ(IsSurroundLayout(c.code), c.surround) << c.code;
        EXPECT_EQ(IsAmbisonicLayout(c.code), c.ambisonic) << c.code;
        EXPECT_EQ(IsAmbisonicCapableLayout(c.code), c.ambisonicCapable) << c.code;
        EXPECT_EQ(IsChannelCountChoice(c.code), c.choice) << c.code;
    }
    EXPECT_EQ(ChoiceOfChannelCount(8), 30008);
    EXPECT_EQ(ChannelCountOfChoice(30008), 8);
}

TEST_F(LayoutRegistryTest, AmbisonicLayoutsByChannelCount)
{
    const struct
    {
        int32_t count;
        int32_t code;
    } cases[] = {{4, 2000}, {9, 2001}, {16, 2002}, {25, 2003}, {36, 2004}, {49, 2005}, {64, 2006},
                 {0, -1},   {1, -1},   {5, -1},    {63, -1},   {81, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AmbisonicLayoutForChannelCount(c.count), c.code) << c.count;
}

TEST_F(LayoutRegistryTest, LegacyLayoutTypes)
{
    const int32_t expected[] = {0,    1,    1002, 1006, 1000, 1004, 1008, 1001, 1005, 1009, 1003,
                                1007, 1010, 1005, 1009, 1003, 1007, 1010, 1008, 1009, 1010};
    for (int32_t type = 2; type <= 22; ++type) {
        EXPECT_TRUE(IsLegacyLayoutType(type)) << type;
        EXPECT_EQ(LayoutFromLegacyType(type), expected[type - 2]) << type;
    }
    for (int32_t value : {-1, 0, 1, 23, 1010}) {
        EXPECT_FALSE(IsLegacyLayoutType(value)) << value;
        EXPECT_EQ(LayoutFromLegacyType(value), value) << value;
    }
}

TEST_F(LayoutRegistryTest, BuildingTwiceChangesNothing)
{
    const TLayoutEntry* before = FindLayoutEntry(1010);
    BuildLayoutRegistry();
    EXPECT_EQ(FindLayoutEntry(1010), before);
    EXPECT_EQ(AllLayoutCodes().size(), 26);
}

TEST(LayoutRegistryFreshTest, HoldsNothingBeforeItIsBuilt)
{
    ExpectInFreshProcess([]() -> std::string {
        if (FindLayoutEntry(kLayoutStereo) || LayoutChannelCount(kLayoutStereo) != 0 || !AllLayoutCodes().isEmpty())
            return "the registry answered before its build";
        if (DefaultLayoutForChannelCount(2, true) != -1 || LayoutFromArrangement(0x3F, false) != -1)
            return "side tables answered before the build";
        BuildLayoutRegistry();
        if (LayoutChannelCount(kLayoutStereo) != 2 || LayoutFromArrangement(0x3F, false) != 1010)
            return "the build did not fill the registry";
        return {};
    });
}

TEST(LayoutRegistryFreshTest, OpeningTheSettingsScopeBuildsIt)
{
    ExpectInFreshProcess([]() -> std::string {
        BeginSettingsScope();
        const bool built = LayoutChannelCount(kLayoutStereo) == 2;
        EndSettingsScope();
        return built ? std::string() : "the settings scope did not build the registry";
    });
}

} // namespace
