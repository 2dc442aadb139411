#include "audio_types/channel_layout_family.h"

#include "audio_types/sample_pattern.h"
#include "tests/audio_types/layout_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ChannelLayoutFamilyTest : public LayoutTest
{
};

TEST_F(ChannelLayoutFamilyTest, FamiliesOfCodes)
{
    const struct
    {
        int32_t code;
        EChannelLayoutFamily family;
    } cases[] = {
        {0, kFamilyMono},         {1, kFamilyStereo},        {1000, kFamilySurround},   {1057, kFamilySurround},
        {1058, kFamilyNone},      {2000, kFamilyAmbisonics}, {2006, kFamilyAmbisonics}, {3000, kFamilyMultiMono},
        {3063, kFamilyMultiMono}, {4000, kFamilyMultiStereo}, {4030, kFamilyMultiStereo}, {10000, kFamilyUniversal},
        {20000, kFamilyNone},     {30002, kFamilyNone},      {-1, kFamilyNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutFamily(c.code), c.family) << c.code;
}

TEST_F(ChannelLayoutFamilyTest, CodesOfFamilies)
{
    const struct
    {
        int32_t family;
        int32_t minimum;
        bool ordered;
        QList<int32_t> codes;
    } cases[] = {
        {kFamilyMultiMono, 3, false, {3002, 3003, 3004, 3005}},
        {kFamilyMultiMono, 0, true, {3000, 3001, 3002, 3003, 3004, 3005}},
        {kFamilyMultiStereo, 5, false, {4001}},
        {kFamilyAmbisonics, 0, true, {2000}},
        {kFamilyMono, 0, false, {0}},
        {kFamilyStereo, 3, false, {}},
        {kFamilySurround, 6, false, {1010, 1011, 1012}},
        {kFamilyUniversal, 0, false, {}},
        {3, 0, false, {}},
        {99, 0, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutCodesOfFamily(c.family, c.minimum, c.ordered), c.codes) << c.family << " " << c.minimum;
}

TEST_F(ChannelLayoutFamilyTest, OrderedSurroundListIsHeadedByChannelCounts)
{
    const QList<int32_t> list = LayoutCodesOfFamily(kFamilySurround, 0, true);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.front(), ChoiceOfChannelCount(3));
    QList<int32_t> layouts;
    int32_t heading = -1;
    int32_t lastHeading = -1;
    for (int32_t code : list) {
        if (IsChannelCountChoice(code)) {
            EXPECT_GT(ChannelCountOfChoice(code), lastHeading);
            heading = lastHeading = ChannelCountOfChoice(code);
            continue;
        }
        EXPECT_EQ(LayoutChannelCount(code), heading) << code;
        layouts.append(code);
    }
    EXPECT_EQ(list.count(ChoiceOfChannelCount(4)), 1);
    std::sort(layouts.begin(), layouts.end());
    EXPECT_EQ(layouts, LayoutCodesOfFamily(kFamilySurround, 0, false));
    EXPECT_EQ(layouts.size(), 14);
}

TEST_F(ChannelLayoutFamilyTest, DefaultLayoutsOfFamilies)
{
    const struct
    {
        int32_t family;
        int32_t count;
        int32_t code;
    } cases[] = {
        {kFamilyUniversal, 2, 10000}, {kFamilyMono, 6, 0},        {kFamilyStereo, 1, 1},
        {kFamilySurround, 8, 1010},   {kFamilySurround, 2, 1010}, {kFamilySurround, 3, 1002},
        {kFamilySurround, 4, 1006},   {kFamilySurround, 5, 1009}, {3, 4, 1006},
        {kFamilyAmbisonics, 1, 2000}, {kFamilyAmbisonics, 9, 2000}, {kFamilyMultiMono, 1, 3002},
        {kFamilyMultiMono, 3, 3002},  {kFamilyMultiMono, 5, 3004}, {kFamilyMultiMono, 8, 3005},
        {kFamilyMultiStereo, 2, 4000}, {kFamilyMultiStereo, 4, 4000}, {kFamilyMultiStereo, 5, 4001},
        {kFamilyMultiStereo, 6, 4001}, {kFamilyMultiStereo, 64, 4001}, {kFamilyNone, 2, -1},
        {8, 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultLayoutOfFamily(c.family, c.count), c.code) << c.family << " " << c.count;
}

TEST_F(ChannelLayoutFamilyTest, FamiliesOfOlderMontageChannelModes)
{
    const struct
    {
        int32_t mode;
        int32_t storedCode;
        EChannelLayoutFamily family;
        TChannelLayout layout;
    } cases[] = {
        {1, 12, kFamilySurround, TChannelLayout(kLayoutLrcLfe)},
        {1, 0, kFamilyMono, TChannelLayout(kLayoutMono)},
        {1, 1, kFamilyStereo, TChannelLayout(kLayoutStereo)},
        {1, kLayout5_1, kFamilySurround, TChannelLayout(kLayout5_1)},
        {0, 12, kFamilyStereo, TChannelLayout::unspecified(0)}, // other modes leave the layout
    };
    for (const auto& c : cases) {
        TSamplePattern format = kDefaultSamplePattern;
        format.channelLayout.layout = c.storedCode;
        const TChannelLayout before = format.channelLayout;
        EXPECT_EQ(FamilyFromLegacyMediaType(c.mode, format), c.family) << c.mode << " " << c.storedCode;
        EXPECT_EQ(format.channelLayout, c.mode == 1 ? c.layout : before) << c.mode << " " << c.storedCode;
    }

    // Eight mono channels keep their channels although the registry holds no
    // layout of eight.
    TSamplePattern format = kDefaultSamplePattern;
    EXPECT_EQ(FamilyFromLegacyMediaType(-1, format), kFamilyMultiMono);
    EXPECT_EQ(format.channelLayout.layout, kLayoutMultiMono1 + 7);
    EXPECT_EQ(format.channelLayout.channelCount, 8);
    EXPECT_EQ(format.channelLayout.channelMask, 0xFFu);
}

} // namespace
