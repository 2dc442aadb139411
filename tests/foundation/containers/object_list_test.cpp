#include "foundation/containers/object_list.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// Ordered by key; tag tells equal members apart. With a comparison argument
// other than 0, equality also needs equal tags.
class TItem : public TListElement
{
public:
    TItem(int key, int tag = 0, int* deletions = nullptr)
        : key(key)
        , tag(tag)
        , deletions(deletions)
    {
    }
    ~TItem() override
    {
        if (deletions)
            ++*deletions;
    }

    int32_t obj_compare(const TObject& other, int64_t) const override
    {
        ++compareCalls;
        const int otherKey = static_cast<const TItem&>(other).key;
        return key < otherKey ? -1 : key > otherKey ? 1 : 0;
    }
    bool obj_isEqual(const TObject& other, int64_t context) const override
    {
        ++compareCalls;
        const auto& item = static_cast<const TItem&>(other);
        return key == item.key && (context == 0 || tag == item.tag);
    }
    TObject* obj_createClone(int64_t context) const override
    {
        return new TItem(key, tag + int(context), deletions);
    }

    int key;
    int tag;
    int* deletions;
    static inline int compareCalls = 0;
};

// A member class without a clone operation.
class TUncloneable : public TListElement
{
};

using TKeyTag = std::pair<int, int>;

TItem* Item(TListElement* e)
{
    return static_cast<TItem*>(e);
}

std::vector<TKeyTag> Contents(const TDoubleList& list)
{
    std::vector<TKeyTag> result;
    for (TListElement* e = list.head; e; e = e->next)
        result.emplace_back(Item(e)->key, Item(e)->tag);
    return result;
}

// The list invariants: count, end links, and the same members both ways.
void ExpectConsistent(const TDoubleList& list)
{
    std::vector<const TListElement*> forward;
    std::vector<const TListElement*> backward;
    for (const TListElement* e = list.head; e; e = e->next)
        forward.push_back(e);
    for (const TListElement* e = list.tail; e; e = e->prev)
        backward.push_back(e);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(int(forward.size()), list.count);
    if (list.head) {
        EXPECT_EQ(list.head->prev, nullptr);
        EXPECT_EQ(list.tail->next, nullptr);
    } else {
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.count, 0);
    }
}

// Appends items with the keys, tagged by position.
void Fill(TDoubleList& list, const std::vector<int>& keys, int* deletions = nullptr)
{
    int tag = 0;
    for (int key : keys)
        list.append(new TItem(key, tag++, deletions));
}

std::vector<TKeyTag> StableSorted(const std::vector<int>& keys)
{
    std::vector<TKeyTag> expected;
    for (size_t i = 0; i < keys.size(); ++i)
        expected.emplace_back(keys[i], int(i));
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TKeyTag& a, const TKeyTag& b) { return a.first < b.first; });
    return expected;
}

} // namespace

TEST(ObjectListTest, OnlyOwnershipOneDeletesMembersOnDestruction)
{
    const struct
    {
        int ownership;
        int deleted;
    } cases[] = {{1, 3}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        int deletions = 0;
        std::vector<TItem*> members;
        {
            TDoubleList list(c.ownership);
            Fill(list, {1, 2, 3}, &deletions);
            for (TListElement* e = list.head; e; e = e->next)
                members.push_back(Item(e));
            EXPECT_EQ(list.ownsItems(), c.ownership == 1);
        }
        EXPECT_EQ(deletions, c.deleted) << "ownership " << c.ownership;
        if (c.deleted == 0) {
            for (TItem* m : members)
                delete m;
        }
    }
}

TEST(ObjectListTest, ClearDeletesOnlyWhenOwning)
{
    for (const int ownership : {1, 0}) {
        int deletions = 0;
        TDoubleList list(ownership);
        Fill(list, {1, 2, 3}, &deletions);
        std::vector<TListElement*> members;
        for (TListElement* e = list.head; e; e = e->next)
            members.push_back(e);
        list.clear();
        ExpectConsistent(list);
        EXPECT_EQ(deletions, ownership == 1 ? 3 : 0);
        if (ownership != 1) {
            for (TListElement* e : members)
                delete e;
        }
    }
}

TEST(ObjectListTest, RemoveAndDeleteDeletesEvenWithoutOwnership)
{
    int deletions = 0;
    TDoubleList list(0);
    Fill(list, {1, 2, 3}, &deletions);
    list.removeAndDelete(list.head->next);
    list.removeAndDelete(nullptr);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Contents(list), (std::vector<TKeyTag>{{1, 0}, {3, 2}}));
    ExpectConsistent(list);
    list.deleteAll();
    EXPECT_EQ(deletions, 3);
    ExpectConsistent(list);
}

TEST(ObjectListTest, RemoveUnlinksAtEveryPosition)
{
    // position to remove in a list of keys 0..3
    for (int position = 0; position < 4; ++position) {
        TDoubleList list(1);
        Fill(list, {0, 1, 2, 3});
        TListElement* removed = list.remove(list.elementAt(position));
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(Item(removed)->key, position);
        ExpectConsistent(list);
        EXPECT_EQ(list.indexOf(removed), -1);
        delete removed;
    }
    TDoubleList list(1);
    EXPECT_EQ(list.remove(nullptr), nullptr);
}

TEST(ObjectListTest, InsertAfterAndBeforeLinkAtTheRightPlace)
{
    // Start from keys 10, 20 and insert key 15 relative to a position.
    enum Where { kAfterNull, kAfterHead, kAfterTail, kBeforeNull, kBeforeHead, kBeforeTail };
    const struct
    {
        Where where;
        std::vector<int> expected;
    } cases[] = {
        {kAfterNull, {15, 10, 20}}, {kAfterHead, {10, 15, 20}}, {kAfterTail, {10, 20, 15}},
        {kBeforeNull, {10, 20, 15}}, {kBeforeHead, {15, 10, 20}}, {kBeforeTail, {10, 15, 20}},
    };
    for (const auto& c : cases) {
        TDoubleList list(1);
        Fill(list, {10, 20});
        auto* item = new TItem(15);
        switch (c.where) {
        case kAfterNull: list.insertAfter(item, nullptr); break;
        case kAfterHead: list.insertAfter(item, list.head); break;
        case kAfterTail: list.insertAfter(item, list.tail); break;
        case kBeforeNull: list.insertBefore(item, nullptr); break;
        case kBeforeHead: list.insertBefore(item, list.head); break;
        case kBeforeTail: list.insertBefore(item, list.tail); break;
        }
        std::vector<int> keys;
        for (const TKeyTag& kt : Contents(list))
            keys.push_back(kt.first);
        EXPECT_EQ(keys, c.expected) << "case " << int(c.where);
        ExpectConsistent(list);
    }
}

TEST(ObjectListTest, InsertIntoEmptyListSetsBothEnds)
{
    for (int way = 0; way < 4; ++way) {
        TDoubleList list(1);
        auto* item = new TItem(1);
        if (way == 0)
            list.append(item);
        else if (way == 1)
            list.prepend(item);
        else if (way == 2)
            list.insertAfter(item, nullptr);
        else
            list.insertBefore(item, nullptr);
        EXPECT_EQ(list.head, item);
        EXPECT_EQ(list.tail, item);
        ExpectConsistent(list);
    }
}

TEST(ObjectListTest, InsertSortedKeepsInsertionOrderAmongEquals)
{
    TDoubleList list(1);
    const std::vector<int> keys = {2, 1, 2, 1, 3, 2, 0};
    int tag = 0;
    for (int key : keys)
        list.insertSorted(new TItem(key, tag++));
    EXPECT_EQ(Contents(list), StableSorted(keys));
    EXPECT_FALSE(list.isSorted());
    ExpectConsistent(list);
}

TEST(ObjectListTest, SortIsStableForEveryShape)
{
    const std::vector<std::vector<int>> cases = {
        {}, {7}, {2, 1}, {1, 2}, {1, 1}, {3, 2, 1}, {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5},
        {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 2, 1, 1, 2, 2, 1, 1, 0},
    };
    for (const std::vector<int>& keys : cases) {
        TDoubleList list(1);
        Fill(list, keys);
        list.sort();
        EXPECT_EQ(Contents(list), StableSorted(keys)) << keys.size() << " keys";
        EXPECT_TRUE(list.isSorted());
        ExpectConsistent(list);
    }
}

TEST(ObjectListTest, SortOfManyRandomKeysMatchesStableSort)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> keyOf(0, 50);
    std::vector<int> keys(2001);
    for (int& key : keys)
        key = keyOf(random);
    TDoubleList list(1);
    Fill(list, keys);
    list.sort();
    EXPECT_EQ(Contents(list), StableSorted(keys));
    ExpectConsistent(list);
}

TEST(ObjectListTest, SortedFlagIsSetOnlyBySortAndKeptByEdits)
{
    TDoubleList list(1);
    Fill(list, {2, 1});
    EXPECT_FALSE(list.isSorted());
    list.sort();
    EXPECT_TRUE(list.isSorted());
    list.append(new TItem(0));
    list.insertSorted(new TItem(5));
    list.removeAndDelete(list.head);
    EXPECT_TRUE(list.isSorted());

    TDoubleList copy(list);
    EXPECT_TRUE(copy.isSorted());
    TDoubleList fresh(1);
    EXPECT_FALSE(fresh.isSorted());
    fresh.swap(copy);
    EXPECT_TRUE(fresh.isSorted());
    EXPECT_FALSE(copy.isSorted());
}

TEST(ObjectListTest, MergeOfSortedListsPutsThisListsEqualMemberFirst)
{
    TDoubleList list(1);
    TDoubleList other(1);
    Fill(list, {1, 2, 2, 5});
    int tag = 10;
    for (int key : {0, 2, 3, 5, 6})
        other.append(new TItem(key, tag++));
    list.sort();
    other.sort();
    list.merge(other);
    EXPECT_EQ(Contents(list), (std::vector<TKeyTag>{{0, 10}, {1, 0}, {2, 1}, {2, 2}, {2, 11}, {3, 12},
                                                    {5, 3}, {5, 13}, {6, 14}}));
    ExpectConsistent(list);
    ExpectConsistent(other);
    EXPECT_TRUE(other.isEmpty());
}

TEST(ObjectListTest, MergeTrustsTheSortedFlagsAndFallsBackToSortedInsertion)
{
    // The other list holds 3, 1 in that order. With both flags the linear
    // merge runs and trusts the order; with either flag missing, every
    // member goes in by sorted insertion.
    const struct
    {
        bool thisSorted;
        bool otherSorted;
        std::vector<int> expected;
    } cases[] = {
        {true, true, {2, 3, 1}},
        {true, false, {1, 2, 3}},
        {false, true, {1, 2, 3}},
        {false, false, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        TDoubleList list(1);
        TDoubleList other(1);
        Fill(list, {2});
        if (c.thisSorted)
            list.sort();
        Fill(other, {3});
        if (c.otherSorted)
            other.sort();
        other.append(new TItem(1)); // out of order; the flag stays
        list.merge(other);
        std::vector<int> keys;
        for (const TKeyTag& kt : Contents(list))
            keys.push_back(kt.first);
        EXPECT_EQ(keys, c.expected) << c.thisSorted << c.otherSorted;
        EXPECT_TRUE(other.isEmpty());
        ExpectConsistent(list);
        ExpectConsistent(other);
    }
}

TEST(ObjectListTest, MergeIntoEmptySortedListTakesEverything)
{
    TDoubleList list(1);
    TDoubleList other(1);
    list.sort();
    Fill(other, {4, 5});
    other.sort();
    list.merge(other);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(other.count, 0);
    ExpectConsistent(list);
    list.merge(list); // merging a list into itself changes nothing
    EXPECT_EQ(list.count, 2);
    ExpectConsistent(list);
}

TEST(ObjectListTest, IndexOfAndElementAt)
{
    TDoubleList list(1);
    Fill(list, {10, 11, 12});
    TItem stranger(99);
    EXPECT_EQ(list.indexOf(&stranger), -1);
    EXPECT_EQ(list.indexOf(list.tail), 2);
    const struct
    {
        int index;
        int key; // -1: null
    } cases[] = {{0, 10}, {-5, 10}, {1, 11}, {2, 12}, {3, -1}, {100, -1}};
    for (const auto& c : cases) {
        TListElement* e = list.elementAt(c.index);
        EXPECT_EQ(e ? Item(e)->key : -1, c.key) << "index " << c.index;
    }
    TDoubleList empty(1);
    EXPECT_EQ(empty.elementAt(0), nullptr);
    EXPECT_EQ(empty.elementAt(-5), nullptr);
}

TEST(ObjectListTest, SplitAtMovesTheTailPartIntoAClearedOutput)
{
    const struct
    {
        int position;
        std::vector<int> kept;
        std::vector<int> moved;
    } cases[] = {
        {0, {}, {0, 1, 2, 3}},
        {1, {0}, {1, 2, 3}},
        {3, {0, 1, 2}, {3}},
    };
    for (const auto& c : cases) {
        int deletions = 0;
        TDoubleList list(1);
        Fill(list, {0, 1, 2, 3});
        TDoubleList output(1);
        Fill(output, {7, 8}, &deletions);
        list.splitAt(list.elementAt(c.position), output);
        EXPECT_EQ(deletions, 2) << "the output list is cleared first";
        std::vector<int> kept;
        std::vector<int> moved;
        for (const TKeyTag& kt : Contents(list))
            kept.push_back(kt.first);
        for (const TKeyTag& kt : Contents(output))
            moved.push_back(kt.first);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(moved, c.moved);
        ExpectConsistent(list);
        ExpectConsistent(output);
    }
}

TEST(ObjectListTest, AppendAllMovesEverythingAndEmptiesTheOther)
{
    const struct
    {
        std::vector<int> mine;
        std::vector<int> theirs;
    } cases[] = {{{1, 2}, {3, 4}}, {{}, {3}}, {{1}, {}}, {{}, {}}};
    for (const auto& c : cases) {
        TDoubleList list(1);
        TDoubleList other(1);
        Fill(list, c.mine);
        Fill(other, c.theirs);
        list.appendAll(other);
        std::vector<int> keys;
        for (const TKeyTag& kt : Contents(list))
            keys.push_back(kt.first);
        std::vector<int> expected = c.mine;
        expected.insert(expected.end(), c.theirs.begin(), c.theirs.end());
        EXPECT_EQ(keys, expected);
        EXPECT_TRUE(other.isEmpty());
        ExpectConsistent(list);
        ExpectConsistent(other);
    }
}

TEST(ObjectListTest, AssignmentKeepsTargetFlagsAndCopyTakesTheSources)
{
    TDoubleList source(1);
    Fill(source, {1, 2});
    source.compareArg = 3;
    source.flags |= 0x2 | 0x100;

    TDoubleList target(0);
    target = source;
    EXPECT_FALSE(target.ownsItems());
    EXPECT_EQ(target.flags & 0x102, 0u);
    EXPECT_EQ(target.compareArg, 3);
    EXPECT_EQ(Contents(target), Contents(source));
    EXPECT_NE(target.head, source.head);
    target.deleteAll(); // not owning

    TDoubleList copy(source);
    EXPECT_TRUE(copy.ownsItems());
    EXPECT_EQ(copy.flags & 0x102, 0x102u);
    EXPECT_EQ(copy.compareArg, 3);
    EXPECT_EQ(Contents(copy), Contents(source));
    EXPECT_NE(copy.head, source.head);
    ExpectConsistent(copy);

    TListElement* head = source.head;
    auto& self = source;
    source = self;
    EXPECT_EQ(source.head, head);
    EXPECT_EQ(source.count, 2);
}

TEST(ObjectListTest, CloningSkipsMembersWithoutACloneOperation)
{
    TLogCapture capture; // the base clone warns once
    TDoubleList source(1);
    source.append(new TUncloneable);
    Fill(source, {4});
    TDoubleList copy(source);
    EXPECT_EQ(copy.count, 1);
    ExpectConsistent(copy);

    TDoubleList target(1);
    Fill(target, {9});
    target.appendClonesOf(source, 5);
    EXPECT_EQ(Contents(target), (std::vector<TKeyTag>{{9, 0}, {4, 5}}));
    target.assignClonesOf(source, 0);
    EXPECT_EQ(Contents(target), (std::vector<TKeyTag>{{4, 0}}));
}

TEST(ObjectListTest, IsEqualComparesLengthsThenMembersWithTheComparisonArgument)
{
    TDoubleList a(1);
    TDoubleList b(1);
    Fill(a, {1, 2, 3});
    Fill(b, {1, 2, 3});

    TItem::compareCalls = 0;
    EXPECT_TRUE(a.isEqual(a));
    EXPECT_EQ(TItem::compareCalls, 0);
    EXPECT_TRUE(a.isEqual(b));

    b.append(new TItem(4));
    TItem::compareCalls = 0;
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_EQ(TItem::compareCalls, 0);
    b.removeAndDelete(b.tail);

    Item(b.elementAt(1))->tag = 7;
    EXPECT_TRUE(a.isEqual(b));
    a.compareArg = 1; // now tags count too
    EXPECT_FALSE(a.isEqual(b));
}

TEST(ObjectListTest, FindAndRemoveEqualUseTheComparisonArgument)
{
    TDoubleList list(1);
    Fill(list, {5, 6, 5});
    const TItem probe(5, 2);
    EXPECT_EQ(list.findEqual(probe), list.head);
    list.compareArg = 1;
    EXPECT_EQ(list.findEqual(probe), list.tail);
    EXPECT_TRUE(list.removeEqual(probe));
    EXPECT_EQ(Contents(list), (std::vector<TKeyTag>{{5, 0}, {6, 1}}));
    EXPECT_FALSE(list.removeEqual(probe));
    EXPECT_EQ(list.findEqual(TItem(7)), nullptr);

    int wanted = 6;
    TListElement* found = list.findIf(
        [](const TListElement* e, void* data) { return static_cast<const TItem*>(e)->key == *static_cast<int*>(data); },
        &wanted);
    EXPECT_EQ(found, list.tail);
    wanted = 8;
    EXPECT_EQ(list.findIf([](const TListElement* e, void* data) { return static_cast<const TItem*>(e)->key == *static_cast<int*>(data); },
                          &wanted),
              nullptr);
}

TEST(ObjectListTest, ForEachMayDeleteEachElementItIsGiven)
{
    int deletions = 0;
    TDoubleList list(0);
    Fill(list, {1, 2, 3, 4}, &deletions);
    struct TVisit
    {
        TDoubleList* list;
        std::vector<int> keys;
    } visit{&list, {}};
    list.forEach(
        [](TListElement* e, void* data) {
            auto* v = static_cast<TVisit*>(data);
            v->keys.push_back(Item(e)->key);
            v->list->removeAndDelete(e);
        },
        &visit);
    EXPECT_EQ(visit.keys, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(deletions, 4);
    ExpectConsistent(list);
}

TEST(ObjectListTest, SwapExchangesEverythingButTheOpaqueUpperFlags)
{
    auto factoryA = [](const TAny&, int32_t, const char*) -> TObject* { return nullptr; };
    TDoubleList a(1, factoryA);
    TDoubleList b(0);
    Fill(a, {1, 2});
    Fill(b, {3});
    a.flags |= 0x2 | 0x8;
    b.flags |= 0x4 | 0x10;
    a.compareArg = 1;
    TListElement* aHead = a.head;
    TListElement* bHead = b.head;

    a.swap(b);
    EXPECT_EQ(a.flags, 0x4u | 0x8u);
    EXPECT_EQ(b.flags, 0x1u | 0x2u | 0x10u);
    EXPECT_EQ(a.elementFactory, nullptr);
    EXPECT_NE(b.elementFactory, nullptr);
    EXPECT_EQ(a.head, bHead);
    EXPECT_EQ(b.head, aHead);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(a.compareArg, 0);
    EXPECT_EQ(b.compareArg, 1);
    ExpectConsistent(a);
    ExpectConsistent(b);
    a.deleteAll(); // a no longer owns
}

TEST(ObjectListTest, CollectionCopiesFlagsAndFactoryButNoCount)
{
    auto factory = [](const TAny&, int32_t, const char*) -> TObject* { return nullptr; };
    TCollection source(1, factory);
    source.flags |= 0x1FFFE;
    source.count = 5;
    TCollection copy(source);
    EXPECT_EQ(copy.flags, 0x1FFFFu);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.elementFactory, source.elementFactory);

    TCollection assigned(0);
    assigned.count = 3;
    assigned = source;
    EXPECT_EQ(assigned.flags, 0x1FFFFu);
    EXPECT_EQ(assigned.count, 0);
    TCollection fresh(1);
    EXPECT_FALSE(fresh.isSorted());
    EXPECT_EQ(fresh.count, 0);
}

TEST(ObjectListTest, TypedListCastsAndOwns)
{
    int deletions = 0;
    {
        TFlexList<TItem> list(1);
        for (int key : {3, 1, 2})
            list.append(new TItem(key, 0, &deletions));
        list.sort();
        std::vector<int> keys;
        for (TItem* item = list.head(); item; item = list.next(item))
            keys.push_back(item->key);
        EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.tail()->key, 3);
        EXPECT_EQ(list.prev(list.tail())->key, 2);

        int sum = 0;
        list.forEach([](TItem* item, void* data) { *static_cast<int*>(data) += item->key; }, &sum);
        EXPECT_EQ(sum, 6);
        int wanted = 2;
        EXPECT_EQ(list.findIf([](const TItem* item, void* data) { return item->key == *static_cast<int*>(data); }, &wanted),
                  list.elementAt(1));

        TFlexList<TItem> copy(list);
        EXPECT_TRUE(copy.isEqual(list));
        EXPECT_EQ(copy.count(), 3);
    }
    EXPECT_EQ(deletions, 6);
}
