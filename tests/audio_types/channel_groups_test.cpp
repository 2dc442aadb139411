#include "audio_types/channel_groups.h"

#include "audio_types/channel_layout.h"
#include "tests/audio_types/layout_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ChannelGroupsTest : public LayoutTest
{
};

using TGroupList = std::vector<std::pair<int, int>>;

TGroupList Groups(const TChannelGroups& groups)
{
    TGroupList list;
    for (const TChannelGroup& group : groups)
        list.emplace_back(group.firstChannel, group.channelCount);
    return list;
}

std::vector<int> InfoBytes(const TChannelGroupInfo& info)
{
    return {info.groupIndex, info.positionInGroup, info.groupFirstChannel, info.groupSize};
}

std::vector<std::pair<int, int>> Pairs(const TStereoPairs& pairs)
{
    std::vector<std::pair<int, int>> list;
    for (const TStereoPair& pair : pairs)
        list.emplace_back(pair.first, pair.second);
    return list;
}

TEST_F(ChannelGroupsTest, GroupsOfTheRegisteredLayouts)
{
    const struct
    {
        int32_t code;
        TGroupList groups;
    } cases[] = {
        {kLayout5_1, {{0, 2}, {2, 1}, {3, 1}, {4, 2}}},
        {kLayout6_0Cine, {{0, 2}, {2, 1}, {3, 2}, {5, 1}}},
        {kLayout6_0Music, {{0, 2}, {2, 2}, {4, 2}}},
        {kLayoutMono, {{0, 1}}},
        {kLayoutStereo, {{0, 2}}},
        {kLayoutMultiStereo2, {{0, 2}, {2, 2}}},
        {3003, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {kLayoutAmbisonics1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {kLayoutAny, {}},
        {kLayout7_1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Groups(LayoutGroups(c.code)), c.groups) << c.code;
        EXPECT_EQ(LayoutGroupCount(c.code), int32_t(c.groups.size())) << c.code;
    }
}

TEST_F(ChannelGroupsTest, GroupInfoOfEveryChannel)
{
    const TLayoutEntry* entry = FindLayoutEntry(kLayout5_1);
    ASSERT_NE(entry, nullptr);
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 2}, {0, 1, 0, 2}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 2}, {3, 1, 4, 2},
    };
    ASSERT_EQ(entry->channelGroupInfo.size(), 6);
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_EQ(InfoBytes(entry->channelGroupInfo[channel]), expected[channel]) << channel;

    EXPECT_EQ(ChannelGroupInfo(kLayout5_1, 5), 3 | 1 << 8 | 4 << 16 | 2 << 24);
    EXPECT_EQ(ChannelGroupInfo(kLayout5_1, 6), -1);
    EXPECT_EQ(ChannelGroupInfo(kLayoutAny, 0), -1);
    EXPECT_EQ(ChannelGroupIndex(kLayout5_1, 5), 3);
    EXPECT_EQ(ChannelGroupIndex(kLayout5_1, -1), -1);
    EXPECT_EQ(ChannelGroupFirst(kLayout5_1, 1), 0);
    EXPECT_EQ(ChannelGroupFirst(kLayout7_1, 1), -1);
    EXPECT_TRUE(IsSingleChannelGroup(kLayout5_1, 2));
    EXPECT_FALSE(IsSingleChannelGroup(kLayout5_1, 0));
    EXPECT_FALSE(IsSingleChannelGroup(kLayout5_1, 9));
    EXPECT_FALSE(IsSingleChannelGroup(kLayoutAny, 0));
}

TEST_F(ChannelGroupsTest, BuildingFollowsThePairTypesOnly)
{
    const struct
    {
        std::vector<int> speakers;
        TGroupList groups;
        std::vector<std::vector<int>> info;
    } cases[] = {
        // A right speaker first opens a group of its own.
        {{1, 0}, {{0, 1}, {1, 1}}, {{0, 0, 0, 1}, {1, 0, 1, 1}}},
        // Any right speaker joins the group before it, partner or not.
        {{0, 6}, {{0, 2}}, {{0, 0, 0, 2}, {0, 1, 0, 2}}},
        {{0, 1, 1}, {{0, 3}}, {{0, 0, 0, 3}, {0, 1, 0, 2}, {0, 2, 0, 3}}},
        // A speaker without a record joins too.
        {{2, 200}, {{0, 2}}, {{0, 0, 0, 2}, {0, 1, 0, 2}}},
        {{200, 2}, {{0, 1}, {1, 1}}, {{0, 0, 0, 1}, {1, 0, 1, 1}}},
        // A speaker alone in its map is single.
        {{1}, {{0, 1}}, {{0, 0, 0, 1}}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        TChannelGroups groups;
        TChannelGroupInfos info;
        groups.append({9, 9}); // replaced, not appended to
        BuildChannelGroups(*Map(c.speakers), groups, info);
        EXPECT_EQ(Groups(groups), c.groups) << c.speakers.size();
        std::vector<std::vector<int>> bytes;
        for (const TChannelGroupInfo& item : info)
            bytes.push_back(InfoBytes(item));
        EXPECT_EQ(bytes, c.info) << c.speakers.size();
    }
}

TEST_F(ChannelGroupsTest, GroupSizesMasksAndChannels)
{
    EXPECT_EQ(LayoutGroupSize(kLayout5_1, 0), 2);
    EXPECT_EQ(LayoutGroupSize(kLayout5_1, 4), 0);
    EXPECT_EQ(LayoutGroupSize(kLayout5_1, -1), 0);
    EXPECT_EQ(LayoutGroupFirstChannel(kLayout5_1, 3), 4);
    EXPECT_EQ(LayoutGroupFirstChannel(kLayout5_1, 4), -1);
    EXPECT_EQ(GroupMask(kLayout5_1, 3), 0x30u);
    EXPECT_EQ(GroupMask(kLayout5_1, 9), 0u);
    EXPECT_EQ(GroupMaskOfChannel(kLayout5_1, 1), 0x3u);
    EXPECT_EQ(GroupMaskOfChannel(kLayout5_1, 3), 0x8u);
    EXPECT_EQ(GroupMaskOfChannel(kLayout5_1, 7), 0u);

    const TFlexVector<uint64_t> masks = LayoutGroupMasks(kLayout5_1);
    EXPECT_EQ(std::vector<uint64_t>(masks.begin(), masks.end()), (std::vector<uint64_t>{0x3, 0x4, 0x8, 0x30}));
    EXPECT_TRUE(LayoutGroupMasks(kLayoutAny).isEmpty());

    const TGroupChannels pair = GroupChannels(kLayout5_1, 0);
    EXPECT_EQ(std::vector<int>(pair.begin(), pair.end()), (std::vector<int>{0, 1}));
    const TGroupChannels single = GroupChannels(kLayout5_1, 1);
    EXPECT_EQ(std::vector<int>(single.begin(), single.end()), (std::vector<int>{2}));
    EXPECT_TRUE(GroupChannels(kLayout5_1, 5).isEmpty());
    EXPECT_TRUE(GroupChannels(kLayout7_1, 0).isEmpty());
}

TEST_F(ChannelGroupsTest, SpeakersOfAGroup)
{
    const struct
    {
        int32_t code;
        int32_t group;
        std::vector<int> speakers;
    } cases[] = {
        {kLayout5_1, 0, {0, 1}},      {kLayout5_1, 1, {2}}, {kLayout5_1, 3, {5, 6}}, {kLayout5_1, 4, {}},
        {kLayout5_1, -1, {}},         {kLayoutMono, 0, {33}}, {kLayout6_0Cine, 2, {5, 6}},
        {kLayout6_0Cine, 3, {4}},     {kLayoutMultiStereo3, 2, {38, 39}}, {3003, 3, {101}},
        {kLayoutAny, 0, {}},          {kLayout7_1, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ids(*GroupSpeakerMap(c.code, c.group)), c.speakers) << c.code << " " << c.group;

    const struct
    {
        int32_t code;
        uint64_t mask;
        std::vector<int> speakers;
    } masks[] = {
        {kLayout5_1, 0x30, {5, 6}}, {kLayout5_1, 0x4, {2}}, {kLayout5_1, 0x6, {}},
        {kLayout5_1, 0x7, {}},      {kLayout5_1, 0x1, {}},  {kLayoutAny, 0x1, {}},
    };
    for (const auto& c : masks)
        EXPECT_EQ(Ids(*GroupSpeakerMapForMask(c.code, c.mask)), c.speakers) << c.code << " " << c.mask;
}

TEST_F(ChannelGroupsTest, SelectionsOfGroups)
{
    const struct
    {
        int32_t code;
        uint64_t mask;
        bool whole;
        bool pair;
    } cases[] = {
        {kLayout5_1, 0x4, true, false},  {kLayout5_1, 0x3, true, true},   {kLayout5_1, 0x30, true, true},
        {kLayout5_1, 0x6, false, false}, {kLayout5_1, 0x7, false, false}, {kLayout5_1, 0x1, false, false},
        {kLayout5_1, 0x0, false, false}, {kLayout5_1, 0x40, false, false}, {kLayoutAny, 0x1, false, false},
        {kLayout7_1, 0x4, false, false}, {kLayoutMono, 0x1, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWholeGroupSelection(c.code, c.mask), c.whole) << c.code << " " << c.mask;
        EXPECT_EQ(IsStereoPairSelection(c.code, c.mask), c.pair) << c.code << " " << c.mask;
    }

    EXPECT_TRUE(IsFullSelection(kLayout5_1, 0x3F));
    EXPECT_FALSE(IsFullSelection(kLayout5_1, 0x1F));
    EXPECT_FALSE(IsFullSelection(kLayout5_1, 0x7E));
    EXPECT_TRUE(IsFullSelection(kLayoutMono, 0x1));
    EXPECT_FALSE(IsFullSelection(kLayoutStereo, 0x1));
}

TEST_F(ChannelGroupsTest, StereoPairs)
{
    using TPairList = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Pairs(LayoutStereoPairs(kLayout5_1)), (TPairList{{0, 1}, {4, 5}}));
    EXPECT_EQ(Pairs(LayoutStereoPairs(kLayoutMultiStereo3)), (TPairList{{0, 1}, {2, 3}, {4, 5}}));
    EXPECT_EQ(Pairs(LayoutStereoPairs(kLayoutMono)), TPairList{});
    EXPECT_EQ(Pairs(LayoutStereoPairs(kLayoutAny)), TPairList{});

    const struct
    {
        uint64_t mask;
        TChannelLayout layout;
        TPairList pairs;
    } cases[] = {
        {0x28, TChannelLayout(kLayout5_1), {{3, 5}}},
        {0x28, TChannelLayout(kLayoutQuadro), {{3, 5}}},
        {0x3F, TChannelLayout(kLayout5_1), {{0, 1}, {4, 5}}},
        {0x3, TChannelLayout(kLayoutStereo), {{0, 1}}},
        {0x7, TChannelLayout(kLayout5_1), {}},
        {0x1, TChannelLayout(kLayout5_1), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pairs(StereoPairsOfSelection(c.mask, c.layout)), c.pairs) << c.mask;
}

} // namespace
