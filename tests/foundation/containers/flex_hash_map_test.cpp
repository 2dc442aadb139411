#include "foundation/containers/flex_hash_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Keyed member; its hash is the key itself, so keys that are equal modulo
// the bucket count share a run. The tag tells equal members apart.
class TEntry : public THashableElement
{
public:
    TEntry(int key, int tag = 0, int* deletions = nullptr)
        : key(key)
        , tag(tag)
        , deletions(deletions)
    {
    }
    ~TEntry() override
    {
        if (deletions)
            ++*deletions;
    }
    bool obj_isEqual(const TObject& other, int64_t) const override
    {
        return key == static_cast<const TEntry&>(other).key;
    }
    uint64_t obj_getHashedValue() const override { return uint64_t(key); }

    int key;
    int tag;
    int* deletions;
};

using TMap = TFlexHashMap<TEntry>;

// Every member is in the bucket of its hash, each bucket's members form one
// run and the bucket points at the run's first member.
void ExpectMapConsistent(const TMap& map)
{
    const uint32_t buckets = map.bucketCount();
    std::set<uint32_t> finished;
    std::map<uint32_t, const TEntry*> firstOfRun;
    int count = 0;
    uint32_t current = UINT32_MAX;
    for (const TEntry* e = map.firstMember(); e; e = TMap::nextMember(e), ++count) {
        ASSERT_GT(buckets, 0u);
        EXPECT_EQ(e->bucketIndex, uint32_t(e->obj_getHashedValue() % buckets)) << "key " << e->key;
        if (e->bucketIndex != current) {
            EXPECT_EQ(finished.count(e->bucketIndex), 0u) << "bucket " << e->bucketIndex << " is split";
            if (current != UINT32_MAX)
                finished.insert(current);
            current = e->bucketIndex;
            firstOfRun[current] = e;
        }
    }
    EXPECT_EQ(count, map.count);
    for (uint32_t i = 0; i < buckets; ++i) {
        const auto run = firstOfRun.find(i);
        EXPECT_EQ(map.bucketHead(i), run == firstOfRun.end() ? nullptr : run->second) << "bucket " << i;
    }
}

std::vector<int> TagsOf(const std::vector<TEntry*>& entries)
{
    std::vector<int> tags;
    for (const TEntry* e : entries)
        tags.push_back(e->tag);
    return tags;
}

} // namespace

TEST(FlexHashMapTest, BucketCountIsThePrimeAboveTheRequest)
{
    const struct
    {
        uint64_t request;
        uint32_t prime;
    } cases[] = {
        {0, 3}, {1, 3}, {3, 7}, {7, 13}, {12, 13}, {13, 31}, {2016, 2017}, {2017, 4093},
        {1073741788, 1073741789}, {1073741789, 1073741789}, {5000000000ULL, 1073741789},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFlexHashMapImp::PrimeAbove(c.request), c.prime) << c.request;

    const struct
    {
        int32_t request;
        uint32_t buckets;
    } maps[] = {{0, 0}, {-4, 0}, {1, 3}, {7, 13}, {100, 127}};
    for (const auto& c : maps)
        EXPECT_EQ(TMap(c.request, 1).bucketCount(), c.buckets) << c.request;
}

TEST(FlexHashMapTest, MapWithoutBucketsFindsNothingAndGrowsOnFirstInsert)
{
    TMap map(0, 1);
    EXPECT_EQ(map.find(TEntry(5)), nullptr);
    map.insert(new TEntry(5));
    EXPECT_EQ(map.bucketCount(), 3u);
    EXPECT_EQ(map.find(TEntry(5))->key, 5);
    ExpectMapConsistent(map);
}

TEST(FlexHashMapTest, GrowsWhenTheCountReachesTheBucketCount)
{
    TMap map(1, 1);
    ASSERT_EQ(map.bucketCount(), 3u);
    const struct
    {
        int key;
        uint32_t bucketsAfter;
    } steps[] = {{10, 3}, {11, 3}, {12, 3}, {13, 7}, {14, 7}, {15, 7}, {16, 7}, {17, 13}, {18, 13}};
    for (const auto& step : steps) {
        map.insert(new TEntry(step.key));
        EXPECT_EQ(map.bucketCount(), step.bucketsAfter) << "after key " << step.key;
        ExpectMapConsistent(map);
    }
    for (const auto& step : steps)
        EXPECT_NE(map.find(TEntry(step.key)), nullptr) << step.key;
}

TEST(FlexHashMapTest, NewMemberGoesSecondInItsRun)
{
    TMap map(7, 1); // 13 buckets: keys 1, 14, 27 share bucket 1
    auto* a = map.insert(new TEntry(1));
    auto* b = map.insert(new TEntry(14));
    auto* c = map.insert(new TEntry(27));
    EXPECT_EQ(map.bucketHead(1), a);
    EXPECT_EQ(TMap::nextMember(a), c);
    EXPECT_EQ(TMap::nextMember(c), b);
    ExpectMapConsistent(map);
}

TEST(FlexHashMapTest, RemovingFixesTheBucketHead)
{
    TMap map(7, 1); // 13 buckets
    auto* first = map.insert(new TEntry(1));
    map.insert(new TEntry(14));
    map.insert(new TEntry(2)); // another run after it
    TEntry* second = TMap::nextMember(first);

    delete map.remove(first);
    EXPECT_EQ(map.bucketHead(1), second);
    ExpectMapConsistent(map);

    map.removeAndDelete(second);
    EXPECT_EQ(map.bucketHead(1), nullptr);
    EXPECT_NE(map.bucketHead(2), nullptr);
    ExpectMapConsistent(map);
    EXPECT_EQ(map.remove(nullptr), nullptr);
}

TEST(FlexHashMapTest, RandomInsertsAndRemovesKeepTheInvariants)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> keyOf(0, 300);
    TMap map(0, 1);
    std::multiset<int> reference;
    for (int step = 0; step < 3000; ++step) {
        const int key = keyOf(random);
        if (step % 3 == 2) {
            TEntry* found = map.find(TEntry(key));
            EXPECT_EQ(found != nullptr, reference.count(key) > 0) << key;
            if (found) {
                map.removeAndDelete(found);
                reference.erase(reference.find(key));
            }
        } else {
            map.insert(new TEntry(key));
            reference.insert(key);
        }
        if (step % 250 == 0)
            ExpectMapConsistent(map);
    }
    ExpectMapConsistent(map);
    EXPECT_EQ(map.count, int(reference.size()));
}

TEST(FlexHashMapTest, FindOrInsert)
{
    for (const int ownership : {1, 0}) {
        int deletions = 0;
        TMap map(3, ownership);
        TEntry* stored = map.insert(new TEntry(4, 1, &deletions));
        auto* candidate = new TEntry(4, 2, &deletions);
        EXPECT_EQ(map.findOrInsert(candidate), stored);
        EXPECT_EQ(deletions, ownership == 1 ? 1 : 0);
        if (ownership != 1)
            delete candidate;

        auto* absent = new TEntry(5, 3, &deletions);
        EXPECT_EQ(map.findOrInsert(absent), absent);
        EXPECT_EQ(map.count, 2);
        ExpectMapConsistent(map);
        if (ownership != 1)
            map.deleteAll();
    }
}

TEST(FlexHashMapTest, ReinsertAfterTheKeyChanged)
{
    TMap map(7, 1);
    TEntry* entry = map.insert(new TEntry(1));
    map.insert(new TEntry(14));
    entry->key = 5;
    map.reinsert(entry);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.find(TEntry(5)), entry);
    EXPECT_EQ(map.find(TEntry(1)), nullptr);
    ExpectMapConsistent(map);

    auto* loose = new TEntry(8);
    map.reinsert(loose); // not a member yet: only inserted
    EXPECT_EQ(map.count, 3);
    ExpectMapConsistent(map);
}

TEST(FlexHashMapTest, ForEachEqualVisitsMatchesInAddressOrder)
{
    TMap map(7, 1);
    std::vector<TEntry*> equal;
    for (int tag = 0; tag < 20; ++tag) {
        equal.push_back(map.insert(new TEntry(3, tag)));
        map.insert(new TEntry(16, tag)); // same bucket, other key
    }
    std::vector<TEntry*> visited;
    const int32_t matched = map.forEachEqual(
        TEntry(3), [](TEntry* e, void* data) { static_cast<std::vector<TEntry*>*>(data)->push_back(e); }, &visited);
    EXPECT_EQ(matched, 20);
    std::sort(equal.begin(), equal.end(), std::less<TEntry*>());
    EXPECT_EQ(visited, equal);
    EXPECT_EQ(map.forEachEqual(TEntry(4), [](TEntry*, void*) { FAIL(); }, nullptr), 0);
}

TEST(FlexHashMapTest, ForEachEqualSkipsMembersRemovedByTheCallback)
{
    // Each visited member deletes itself and the next collected one.
    TMap map(7, 1);
    std::vector<TEntry*> members;
    for (int tag = 0; tag < 6; ++tag)
        members.push_back(map.insert(new TEntry(3, tag)));
    std::sort(members.begin(), members.end(), std::less<TEntry*>());
    std::vector<int> expectedTags;
    for (size_t i = 0; i < members.size(); i += 2)
        expectedTags.push_back(members[i]->tag);

    struct TState
    {
        TMap* map;
        std::vector<TEntry*> order;
        std::vector<int> visited;
    } state{&map, members, {}};
    const int32_t matched = map.forEachEqual(
        TEntry(3),
        [](TEntry* e, void* data) {
            auto* s = static_cast<TState*>(data);
            s->visited.push_back(e->tag);
            auto at = std::find(s->order.begin(), s->order.end(), e);
            if (at + 1 != s->order.end())
                s->map->removeAndDelete(*(at + 1));
            s->map->removeAndDelete(e);
        },
        &state);
    EXPECT_EQ(matched, 6);
    EXPECT_EQ(state.visited, expectedTags);
    EXPECT_EQ(map.count, 0);
    ExpectMapConsistent(map);
}

TEST(FlexHashMapTest, NestedRemoveAllEqualIsSeenByTheOuterWalk)
{
    TMap map(7, 1);
    for (int tag = 0; tag < 3; ++tag) {
        map.insert(new TEntry(3, tag));
        map.insert(new TEntry(4, tag));
    }
    struct TState
    {
        TMap* map;
        int visits = 0;
        int innerRemoved = 0;
    } state{&map};
    // The first visited member removes every member of both keys; the outer
    // walk must not visit the others.
    const int32_t matched = map.forEachEqual(
        TEntry(3),
        [](TEntry*, void* data) {
            auto* s = static_cast<TState*>(data);
            ++s->visits;
            s->innerRemoved += s->map->removeAllEqual(TEntry(4));
            s->innerRemoved += s->map->removeAllEqual(TEntry(3));
        },
        &state);
    EXPECT_EQ(matched, 3);
    EXPECT_EQ(state.visits, 1);
    EXPECT_EQ(state.innerRemoved, 6);
    EXPECT_EQ(map.count, 0);

    // The record of removed members ends with the outermost walk.
    TEntry* again = map.insert(new TEntry(3));
    int visits = 0;
    map.forEachEqual(TEntry(3), [](TEntry*, void* data) { ++*static_cast<int*>(data); }, &visits);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(map.find(TEntry(3)), again);
}

TEST(FlexHashMapTest, CollectEqualKeepsBucketOrderAndSkipsRemovedMembers)
{
    TMap map(7, 1);
    TEntry* a = map.insert(new TEntry(3, 0));
    TEntry* b = map.insert(new TEntry(3, 1));
    TEntry* c = map.insert(new TEntry(3, 2));
    TFlexHashMapImp::TMemberArray found;
    map.collectEqual(TEntry(3), found);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(TagsOf({static_cast<TEntry*>(found[0]), static_cast<TEntry*>(found[1]), static_cast<TEntry*>(found[2])}),
              (std::vector<int>{0, 2, 1}));

    TFlexHashMapImp::TRemovalGuard guard(map);
    map.removeAndDelete(c);
    EXPECT_TRUE(guard.isRemoved(c));
    EXPECT_FALSE(guard.isRemoved(a));
    found.clear();
    map.collectEqual(TEntry(3), found);
    EXPECT_EQ(found.size(), 2);
    EXPECT_FALSE(guard.isRemoved(b));
}

TEST(FlexHashMapTest, ClearDeletesOrForgetsAndDropsTheBuckets)
{
    for (const int ownership : {1, 0}) {
        int deletions = 0;
        TMap map(7, ownership);
        std::vector<TEntry*> members;
        for (int key = 0; key < 5; ++key)
            members.push_back(map.insert(new TEntry(key, 0, &deletions)));
        map.clear();
        EXPECT_EQ(deletions, ownership == 1 ? 5 : 0);
        EXPECT_EQ(map.count, 0);
        EXPECT_EQ(map.bucketCount(), 0u);
        EXPECT_EQ(map.find(TEntry(1)), nullptr);
        if (ownership != 1) {
            for (TEntry* e : members)
                delete e;
        }
        map.insert(new TEntry(9, 0, &deletions));
        EXPECT_EQ(map.bucketCount(), 3u);
        ExpectMapConsistent(map);
        if (ownership != 1)
            map.deleteAll();
    }
}

TEST(FlexHashMapTest, OwningMapDeletesMembersWhenDestroyed)
{
    int deletions = 0;
    {
        TMap map(0, 1);
        for (int key = 0; key < 40; ++key)
            map.insert(new TEntry(key, 0, &deletions));
    }
    EXPECT_EQ(deletions, 40);
}

TEST(FlexHashMapTest, SortedPointerSetKeepsAddressOrderBeyondItsInlineRoom)
{
    std::vector<int> storage(40);
    std::vector<const void*> pointers;
    for (const int& slot : storage)
        pointers.push_back(&slot);
    std::vector<const void*> shuffled = pointers;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));

    TSortedPointerSet set;
    for (const void* p : shuffled) {
        set.insert(p);
        set.insert(p); // duplicates are ignored
    }
    ASSERT_EQ(set.size(), 40);
    for (int i = 0; i < set.size(); ++i)
        EXPECT_EQ(set.at(i), pointers[i]);
    for (const void* p : pointers)
        EXPECT_TRUE(set.contains(p));
    int outside = 0;
    EXPECT_FALSE(set.contains(&outside));

    TSortedPointerSet small;
    small.insert(pointers[3]);
    small.insert(pointers[1]);
    EXPECT_TRUE(small.contains(pointers[1]));
    EXPECT_FALSE(small.contains(pointers[2]));
    EXPECT_EQ(small.at(0), pointers[1]);
}
