#include "audio_types/speaker_names.h"

#include "source/shared/flex_vector.h"
#include "tests/audio_types/layout_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SpeakerNamesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildSpeakerTables(); }
};

struct TNameCase
{
    int id;
    const char* name;
    const char* label;
    int pairType;
    int partner;
};

TEST_F(SpeakerNamesTest, RecordsOfTheTable)
{
    const TNameCase cases[] = {
        {0, "Left", "L", 1, 1},
        {1, "Right", "R", 2, 0},
        {2, "Center", "C", 3, 255},
        {3, "Low Frequency Effects", "Lfe", 3, 255},
        {4, "Back Surround", "S", 3, 255},
        {5, "Left Surround", "Ls", 1, 6},
        {6, "Right Surround", "Rs", 2, 5},
        {11, "Top Center Overhead", "Tc", 3, 255},
        {14, "Top Front Right", "Tfr", 2, 12},
        {21, "Right Rear Center", "Rcs", 2, 20},
        {30, "Bottom Rear Center", "Brc", 3, 255},
        {31, "Bottom Rear Right", "Brr", 2, 29},
        {32, "Low Frequency Effects 2", "Lfe2", 3, 255},
        {33, "Mono File", "M", 3, 255},
        {34, "Left #1", "L1", 1, 35},
        {35, "Right #1", "R1", 2, 34},
        {96, "Left #32", "L32", 1, 97},
        {97, "Right #32", "R32", 2, 96},
        {98, "Channel #1", "Ch1", 3, 255},
        {104, "Channel #7", "Ch7", 3, 255},
        {161, "Channel #64", "Ch64", 3, 255},
    };
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.id);
        const TSpeakerRecord* record = SpeakerRecordOf(S(c.id));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, QString::fromLatin1(c.name));
        EXPECT_EQ(SpeakerName(S(c.id)), QString::fromLatin1(c.name));
        EXPECT_EQ(SpeakerLabel(S(c.id), false), QString::fromLatin1(c.label));
        EXPECT_EQ(SpeakerPairType(S(c.id), 2), c.pairType);
        EXPECT_EQ(SpeakerPartner(S(c.id)), c.partner);
    }
}

TEST_F(SpeakerNamesTest, EveryIdUpToTheLastChannelHasARecordAndNoneAbove)
{
    for (int id = 0; id <= 161; ++id)
        EXPECT_NE(SpeakerRecordOf(S(id)), nullptr) << id;
    for (int id = 162; id <= 255; ++id) {
        EXPECT_EQ(SpeakerRecordOf(S(id)), nullptr) << id;
        EXPECT_TRUE(SpeakerName(S(id)).isEmpty());
        EXPECT_TRUE(SpeakerLabel(S(id), true).isEmpty());
        EXPECT_EQ(SpeakerPartner(S(id)), kSpeakerNone);
    }
}

TEST_F(SpeakerNamesTest, LabelsNumberOnlyTheFirstSixPlainChannels)
{
    const struct
    {
        int id;
        bool number;
        const char* label;
    } cases[] = {
        {98, true, "1"},
        {103, true, "6"},
        {104, true, "Ch7"},
        {98, false, "Ch1"},
        {34, false, "L1"},
        {97, false, "R32"},
        {0, true, "L"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeakerLabel(S(c.id), c.number), QString::fromLatin1(c.label)) << c.id << " " << c.number;
}

TEST_F(SpeakerNamesTest, PairTypeOfASpeakerAloneInItsMapIsSingle)
{
    EXPECT_EQ(SpeakerPairType(S(5), 1), 3);
    EXPECT_EQ(SpeakerPairType(S(5), 6), 1);
    EXPECT_EQ(SpeakerPairType(S(200), 2), 0);
    EXPECT_EQ(SpeakerPairType(S(200), 1), 3);
    EXPECT_EQ(SpeakerPartner(S(96)), 97);
    EXPECT_EQ(SpeakerPartner(S(97)), 96);
}

TEST_F(SpeakerNamesTest, LabelsAndNamesOfMaps)
{
    EXPECT_EQ(SpeakerLabels(*TSpeakerMap::fromRange({S(0), S(1), S(2), S(3), S(5), S(6)}), false), "L-R-C-Lfe-Ls-Rs");
    EXPECT_EQ(SpeakerNames(*TSpeakerMap::fromRange({S(0), S(1)})), "Left / Right");
    EXPECT_EQ(SpeakerLabels(*TSpeakerMap::fromRange({S(98), S(99), S(104)}), true), "1-2-Ch7");
    EXPECT_EQ(SpeakerLabels(*EmptySpeakerMap(), false), "");
    EXPECT_EQ(SpeakerNames(*EmptySpeakerMap()), "");
}

TEST_F(SpeakerNamesTest, Vst3BitsBothWays)
{
    const struct
    {
        int bit;
        int speaker;
    } cases[] = {
        {0, 0}, {1, 1}, {3, 3}, {4, 5}, {5, 6}, {6, 9}, {7, 10}, {8, 4}, {9, 7}, {10, 8}, {11, 11}, {17, 17},
        {18, 32}, {19, 33}, {20, 98}, {23, 101}, {24, 18}, {31, 25}, {37, 31}, {38, 102}, {49, 113},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeakerOfVst3Bit(uint64_t(1) << c.bit), c.speaker) << c.bit;
        EXPECT_EQ(Vst3BitOfSpeaker(S(c.speaker)), uint64_t(1) << c.bit) << c.speaker;
    }
    EXPECT_EQ(SpeakerOfVst3Bit(0x80000), 33);
    EXPECT_EQ(SpeakerOfVst3Bit(uint64_t(1) << 54), kSpeakerNone);
    EXPECT_EQ(SpeakerOfVst3Bit(0x3), kSpeakerNone); // not a single bit
    EXPECT_EQ(Vst3BitOfSpeaker(S(34)), 0u);
    EXPECT_EQ(Vst3BitOfSpeaker(S(114)), 0u); // plain channel 17
    EXPECT_EQ(Vst3BitOfSpeaker(S(200)), 0u);
}

TEST_F(SpeakerNamesTest, WaveMaskSpeakersInTheirFixedOrder)
{
    const struct
    {
        uint32_t mask;
        std::vector<int> speakers;
    } cases[] = {
        {0x0, {}},
        {0x3F, {0, 1, 2, 3, 5, 6}},
        {0x3F | 0x100 | 0x40000, {0, 1, 2, 3, 32, 4, 5, 6}},
        {0x4, {2}},
        {0x3FFFF | 0x40000, {0, 1, 2, 3, 32, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {0xFFF80000u, {}}, // bits without a speaker are ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const TSpeakerMap::Ptr map = SpeakerMapOfWaveMask(c.mask);
        const TFlexVector<ESpeaker> ids = SpeakerIdsOfWaveMask(c.mask);
        ASSERT_EQ(map->size(), static_cast<int32_t>(c.speakers.size()));
        ASSERT_EQ(ids.size(), static_cast<int64_t>(c.speakers.size()));
        for (std::size_t i = 0; i < c.speakers.size(); ++i) {
            EXPECT_EQ(map->at(static_cast<int32_t>(i)), c.speakers[i]);
            EXPECT_EQ(ids[static_cast<int64_t>(i)], c.speakers[i]);
        }
    }
}

} // namespace
