#include "audio_types/speaker_map.h"

#include "audio_types/speaker_names.h"
#include "tests/audio_types/layout_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SpeakerMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildSpeakerTables(); }
};

TEST_F(SpeakerMapTest, SharedMapsAreTheSameObjectsEveryTime)
{
    EXPECT_EQ(SpeakerMapOfVst3Arrangement(0x3).get(), SpeakerMapOfVst3Arrangement(0x3).get());
    EXPECT_EQ(SpeakerMapOfVst3Arrangement(0x3).get(), StereoSpeakerMap().get());
    EXPECT_EQ(SpeakerMapOfVst3Arrangement(0x80000).get(), MonoSpeakerMap().get());
    EXPECT_EQ(SpeakerMapOfVst3Arrangement(0).get(), EmptySpeakerMap().get());
    EXPECT_EQ(Ids(*StereoSpeakerMap()), (std::vector<int>{0, 1}));
    EXPECT_EQ(Ids(*MonoSpeakerMap()), (std::vector<int>{33}));
    EXPECT_EQ(static_cast<SharedRecord*>(EmptySpeakerMap().get()), SharedRecord::sharedNull());
}

TEST_F(SpeakerMapTest, MapsOfVst3Arrangements)
{
    const struct
    {
        uint64_t arrangement;
        std::vector<int> speakers;
    } cases[] = {
        {0x1, {0}},
        {0x7, {0, 1, 2}},
        {0x3F, {0, 1, 2, 3, 5, 6}}, // bit 4 is Ls, bit 5 Rs
        {0x100, {4}},
        {(uint64_t(1) << 50) | 0x1, {0, 255}},
        {uint64_t(1) << 19 | 0x1, {0, 33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrangement);
        const TSpeakerMap::Ptr map = SpeakerMapOfVst3Arrangement(c.arrangement);
        EXPECT_EQ(Ids(*map), c.speakers);
    }
}

TEST_F(SpeakerMapTest, EmptyRangesGiveTheSharedEmptyMap)
{
    EXPECT_EQ(TSpeakerMap::fromRange(std::span<const ESpeaker>()).get(), EmptySpeakerMap().get());
    EXPECT_EQ(TSpeakerMap::fromBytes(QByteArray()).get(), EmptySpeakerMap().get());
    EXPECT_EQ(TSpeakerMap::concat({}, {}).get(), EmptySpeakerMap().get());
    EXPECT_EQ(TSpeakerMap::fromView(0, nullptr).get(), EmptySpeakerMap().get());
}

TEST_F(SpeakerMapTest, ConstructionCopiesTheSpeakers)
{
    const ESpeaker a[] = {S(0), S(1)};
    const ESpeaker b[] = {S(3)};
    EXPECT_EQ(Ids(*TSpeakerMap::concat(a, b)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Ids(*TSpeakerMap::fromBytes(QByteArray("\x02\x21", 2))), (std::vector<int>{2, 33}));
    EXPECT_EQ(Ids(*TSpeakerMap::fromView(1, b)), (std::vector<int>{3}));
    const TSpeakerMap::Ptr map = Map({5, 6});
    EXPECT_EQ(map->refCount.load(), 1);
}

TEST_F(SpeakerMapTest, IndexOfFirstOccurrence)
{
    const TSpeakerMap::Ptr map = Map({33, 0, 33, 1});
    EXPECT_EQ(map->indexOf(S(33)), 0);
    EXPECT_EQ(map->indexOf(S(1)), 3);
    EXPECT_EQ(map->indexOf(S(2)), -1);
    EXPECT_EQ(EmptySpeakerMap()->indexOf(S(0)), -1);
}

TEST_F(SpeakerMapTest, RemovalAtAPosition)
{
    const TSpeakerMap::Ptr map = Map({0, 1, 2});
    EXPECT_EQ(Ids(*RemoveSpeakerAt(map, 1)), (std::vector<int>{0, 2}));
    EXPECT_EQ(Ids(*RemoveSpeakerAt(map, 0)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(*RemoveSpeakerAt(map, 2)), (std::vector<int>{0, 1}));
    // Past the end: the same map, one more reference.
    {
        const TSpeakerMap::Ptr same = RemoveSpeakerAt(map, 3);
        EXPECT_EQ(same.get(), map.get());
        EXPECT_EQ(map->refCount.load(), 2);
    }
    EXPECT_EQ(RemoveSpeakerAt(map, -1).get(), map.get());
    EXPECT_EQ(RemoveSpeakerAt(Map({4}), 0).get(), EmptySpeakerMap().get());
}

TEST_F(SpeakerMapTest, RemovalOfASpeakerTakesEveryOccurrence)
{
    EXPECT_EQ(Ids(*RemoveSpeaker(Map({33, 0, 33, 1}), S(33))), (std::vector<int>{0, 1}));
    const TSpeakerMap::Ptr map = Map({0, 1});
    EXPECT_EQ(RemoveSpeaker(map, S(33)).get(), map.get());
    EXPECT_EQ(RemoveSpeaker(Map({7, 7}), S(7)).get(), EmptySpeakerMap().get());
}

TEST_F(SpeakerMapTest, OrderIsLexicographicOverUnsignedBytes)
{
    const struct
    {
        TSpeakerMap::Ptr a;
        TSpeakerMap::Ptr b;
        bool less;
        bool equal;
    } cases[] = {
        {Map({0, 1}), Map({0, 1, 3}), true, false},
        {Map({0, 1, 3}), Map({0, 2}), true, false},
        {Map({0, 2}), Map({0, 1, 3}), false, false},
        {Map({0, 1}), Map({0, 1}), false, true},
        {EmptySpeakerMap(), Map({0}), true, false},
        {Map({1}), Map({255}), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(*c.a < *c.b, c.less) << Ids(*c.a).size() << " " << Ids(*c.b).size();
        EXPECT_EQ(*c.a == *c.b, c.equal);
    }
}

TEST_F(SpeakerMapTest, BuilderAppendsWithinItsRoom)
{
    TSpeakerMapBuilder builder(2);
    EXPECT_TRUE(builder.append(S(9)));
    EXPECT_TRUE(builder.append(S(10)));
    EXPECT_FALSE(builder.append(S(11)));
    const TSpeakerMap::Ptr map = builder.take();
    EXPECT_EQ(Ids(*map), (std::vector<int>{9, 10}));
}

TEST_F(SpeakerMapTest, PairTypesInMaps)
{
    const TSpeakerMap::Ptr mono = MonoSpeakerMap();
    EXPECT_EQ(SpeakerPairType(mono->at(0), mono->size()), 3);
    EXPECT_EQ(SpeakerPairType(S(0), 2), 1);
    EXPECT_EQ(SpeakerPairType(S(0), 1), 3);
}

} // namespace

namespace {

TEST_F(SpeakerMapTest, SortedSpeakersKeepRepeatsAndStayInlineUpToSix)
{
    const TSortedSpeakers six = SortedSpeakers(*Map({6, 5, 3, 2, 1, 0}));
    EXPECT_EQ(std::vector<int>(six.begin(), six.end()), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(six.capacity(), 6);
    const TSortedSpeakers repeats = SortedSpeakers(*Map({33, 0, 33}));
    EXPECT_EQ(std::vector<int>(repeats.begin(), repeats.end()), (std::vector<int>{0, 33, 33}));
    EXPECT_TRUE(SortedSpeakers(*Map({1, 0})) == SortedSpeakers(*StereoSpeakerMap()));
    EXPECT_FALSE(SortedSpeakers(*Map({0, 1, 1})) == SortedSpeakers(*StereoSpeakerMap()));
    EXPECT_EQ(SortedSpeakers(*Map({7, 6, 5, 4, 3, 2, 1, 0})).size(), 8);
}

TSpeakerSet SetOf(std::initializer_list<int> ids)
{
    TSpeakerSet set;
    for (int id : ids)
        set.insert(S(id));
    return set;
}

TSpeakerSet Range(int first, int last)
{
    TSpeakerSet set;
    for (int id = last; id >= first; --id)
        set.insert(S(id));
    return set;
}

TEST_F(SpeakerMapTest, SpeakerSetsHoldEachSpeakerOnceInOrder)
{
    TSpeakerSet set;
    EXPECT_TRUE(set.insert(S(5)));
    EXPECT_TRUE(set.insert(S(1)));
    EXPECT_FALSE(set.insert(S(5)));
    EXPECT_TRUE(set.insert(S(3)));
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(set.contains(S(3)));
    EXPECT_FALSE(set.contains(S(4)));
}

TEST_F(SpeakerMapTest, CommonSpeakersOfTwoSets)
{
    const struct
    {
        TSpeakerSet a;
        TSpeakerSet b;
        int common;
    } cases[] = {
        {SetOf({}), SetOf({0, 1}), 0},
        {SetOf({0, 1, 2}), SetOf({1, 2, 3}), 2},
        {SetOf({0, 1}), SetOf({5, 6}), 0},
        {Range(98, 161), SetOf({0, 98, 120, 161, 200}), 3}, // the large set is narrowed
        {SetOf({99, 100}), Range(98, 161), 2},
        {Range(98, 161), Range(130, 161), 32},
        {Range(0, 20), Range(21, 40), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonSpeakerCount(c.a, c.b), c.common);
        EXPECT_EQ(CommonSpeakerCount(c.b, c.a), c.common);
    }
}

} // namespace
