#include "foundation/containers/object_vector.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

// Named: in a unity batch its helpers meet those of the other container tests.
namespace object_vector_test {

int g_liveItems = 0;

// A member with a value, an archive identity of its own choosing and a flag
// that keeps it out of archives.
class TItem : public TObject
{
public:
    explicit TItem(int value = 0, const char* typeName = "TItem", bool storable = true)
        : value(value)
        , typeName(typeName)
        , storable(storable)
    {
        ++g_liveItems;
    }
    TItem(const TItem& other)
        : TObject(other)
        , value(other.value)
        , typeName(other.typeName)
        , storable(other.storable)
    {
        ++g_liveItems;
    }
    ~TItem() override { --g_liveItems; }

    int32_t obj_compare(const TObject& other, int64_t context) const override
    {
        const int otherValue = static_cast<const TItem&>(other).value;
        // A context of 1 sorts in descending order.
        const int difference = value < otherValue ? -1 : value > otherValue ? 1 : 0;
        return context == 1 ? -difference : difference;
    }
    TObject* obj_createClone(int64_t) const override { return new TItem(*this); }
    bool obj_getTypeId(int32_t* id, char* name) const override
    {
        if (!typeName)
            return false;
        *id = 7;
        std::strncpy(name, typeName, kTypeNameSize - 1);
        return true;
    }
    bool obj_isStorable() const override { return storable; }
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override
    {
        TArchiveWriteSection section(writer, key);
        writer.writeInt(value, "val");
    }
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override
    {
        TArchiveReadSection section(reader, key);
        if (!section.exists())
            return false;
        value = reader.readInt(0, "val");
        return value >= 0; // negative values stand for damaged members
    }

    int value;
    const char* typeName;
    bool storable;
};

struct TFactoryCall
{
    int32_t typeNumber;
    QByteArray typeName;
};
std::vector<TFactoryCall> g_factoryCalls;

TObject* MakeItem(const TAny&, int32_t typeNumber, const char* typeName)
{
    g_factoryCalls.push_back({typeNumber, typeName});
    return new TItem;
}

TObject* MakeNothing(const TAny&, int32_t, const char*)
{
    return nullptr;
}

std::vector<int> Values(const TSlotSequence& vector)
{
    std::vector<int> values;
    for (TObject* member : vector)
        values.push_back(static_cast<TItem*>(member)->value);
    return values;
}

void Fill(TSlotSequence& vector, std::initializer_list<int> values)
{
    for (int value : values)
        vector.append(new TItem(value));
}

class ObjectVectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_liveItems = 0;
        g_factoryCalls.clear();
    }
    void TearDown() override { EXPECT_EQ(g_liveItems, 0) << "members leaked or deleted twice"; }
};

TEST_F(ObjectVectorTest, CapacityGrowsInWholeSteps)
{
    TVectorBase vector(20, 20);
    EXPECT_EQ(vector.capacity(), 0);
    struct TStep
    {
        int insertions;
        int capacity;
    };
    const TStep steps[] = {{1, 20}, {20, 20}, {21, 40}, {40, 40}, {41, 60}};
    int inserted = 0;
    for (const TStep& step : steps) {
        while (inserted < step.insertions) {
            vector.append(new TItem(inserted));
            ++inserted;
        }
        EXPECT_EQ(vector.capacity(), step.capacity) << "after " << step.insertions << " insertions";
    }
}

TEST_F(ObjectVectorTest, ReserveRoundsUpToTheStep)
{
    struct TCase
    {
        int step;
        int first;
        int second;
        int capacityAfterFirst;
        int capacityAfterSecond;
    };
    const TCase cases[] = {
        {20, 1, 21, 20, 40},
        {20, 45, 46, 60, 60},
        {200, 1, 201, 200, 400},
        {7, 15, 30, 21, 35},
        {5, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TVectorBase vector(c.step, c.step);
        vector.reserve(c.first);
        EXPECT_EQ(vector.capacity(), c.capacityAfterFirst) << c.step << " " << c.first;
        vector.reserve(c.second);
        EXPECT_EQ(vector.capacity(), c.capacityAfterSecond) << c.step << " " << c.second;
    }
}

TEST_F(ObjectVectorTest, InsertAtShiftsLaterMembers)
{
    TVectorBase vector(20, 20);
    Fill(vector, {1, 2, 3});
    vector.insertAt(new TItem(9), vector.size());
    EXPECT_EQ(Values(vector), (std::vector<int>{1, 2, 3, 9}));
    vector.insertAt(new TItem(0), 0);
    EXPECT_EQ(Values(vector), (std::vector<int>{0, 1, 2, 3, 9}));
    vector.insertAt(new TItem(5), 2);
    EXPECT_EQ(Values(vector), (std::vector<int>{0, 1, 5, 2, 3, 9}));
    // Out-of-range indexes land at the nearer end instead of outside the array.
    vector.insertAt(new TItem(-1), -4);
    vector.insertAt(new TItem(99), 1000);
    EXPECT_EQ(Values(vector), (std::vector<int>{-1, 0, 1, 5, 2, 3, 9, 99}));
}

TEST_F(ObjectVectorTest, TakeAndRemove)
{
    TVectorBase vector(20, 20);
    Fill(vector, {1, 2, 3, 4});
    TObject* taken = vector.takeAt(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<TItem*>(taken)->value, 2);
    EXPECT_EQ(Values(vector), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(g_liveItems, 4); // taken, not deleted
    TObject::obj_delete(taken);

    vector.removeAt(2, true);
    EXPECT_EQ(Values(vector), (std::vector<int>{1, 3}));
    EXPECT_EQ(g_liveItems, 2);

    TItem* kept = static_cast<TItem*>(vector.at(0));
    vector.removeAt(0, false);
    EXPECT_EQ(Values(vector), (std::vector<int>{3}));
    EXPECT_EQ(g_liveItems, 2);
    delete kept;

    EXPECT_EQ(vector.takeAt(-1), nullptr);
    EXPECT_EQ(vector.takeAt(1), nullptr);
    vector.removeAt(5, true);
    EXPECT_EQ(Values(vector), (std::vector<int>{3}));
}

TEST_F(ObjectVectorTest, IndexOfFindsTheFirstSlotOfAPointer)
{
    TSlotSequence vector(20, 20);
    TItem a(1), b(2), absent(3);
    vector.append(&a);
    vector.append(&b);
    vector.append(&a);
    EXPECT_EQ(vector.indexOf(&a), 0);
    EXPECT_EQ(vector.indexOf(&b), 1);
    EXPECT_EQ(vector.indexOf(&absent), -1);
    EXPECT_EQ(vector.indexOf(nullptr), -1);
    // The stack members must not be deleted: forget them.
    while (!vector.isEmpty())
        vector.takeAt(0);
}

TEST_F(ObjectVectorTest, ClearDeletesOwnedMembersOnly)
{
    TVectorBase owning(20, 20);
    Fill(owning, {1, 2, 3});
    owning.clear();
    EXPECT_EQ(owning.size(), 0);
    EXPECT_EQ(owning.capacity(), 0);
    EXPECT_EQ(g_liveItems, 0);

    TItem a(1), b(2);
    {
        TVectorBase notOwning(20, 20);
        notOwning.flags &= ~TCollection::kOwnsItems;
        notOwning.append(&a);
        notOwning.append(&b);
        notOwning.clear();
        EXPECT_EQ(notOwning.size(), 0);
        EXPECT_EQ(g_liveItems, 2);
        notOwning.append(&a);
    } // the destructor of a vector that does not own its members leaves them alive
    EXPECT_EQ(g_liveItems, 2);
    EXPECT_EQ(a.value, 1);
}

TEST_F(ObjectVectorTest, EqualsComparesMembersPairwise)
{
    TVectorBase a(20, 20), same(20, 20), shorter(20, 20), different(20, 20);
    Fill(a, {1, 2, 3});
    Fill(same, {1, 2, 3});
    Fill(shorter, {1, 2});
    Fill(different, {1, 5, 3});
    EXPECT_TRUE(a.equals(a, 0));
    EXPECT_TRUE(a.equals(same, 0));
    EXPECT_FALSE(a.equals(shorter, 0));
    EXPECT_FALSE(a.equals(different, 0));
    TVectorBase emptyA(20, 20), emptyB(200, 200);
    EXPECT_TRUE(emptyA.equals(emptyB, 0));
}

TEST_F(ObjectVectorTest, AssignMakesDistinctClones)
{
    TVectorBase source(200, 200);
    source.sortArgument = 1;
    Fill(source, {4, 5, 6});
    TVectorBase target(20, 20);
    Fill(target, {9, 9});

    target.assign(source);
    ASSERT_EQ(target.size(), 3);
    EXPECT_EQ(Values(target), (std::vector<int>{4, 5, 6}));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(target.at(i), source.at(i));
    EXPECT_EQ(target.growthStep(), 200);
    EXPECT_EQ(target.initialSize(), 200);
    EXPECT_EQ(target.sortArgument, 1);
    EXPECT_EQ(g_liveItems, 6); // the two old members were deleted

    target.assign(target);
    EXPECT_EQ(Values(target), (std::vector<int>{4, 5, 6}));

    TVectorBase copy(source);
    EXPECT_TRUE(copy.equals(source, 0));
    EXPECT_NE(copy.at(0), source.at(0));
    EXPECT_EQ(copy.sortArgument, 1);
}

TEST_F(ObjectVectorTest, CopyOfTheSlotSequenceTakesNoMembers)
{
    TSlotSequence source(200, 40);
    Fill(source, {1, 2});
    TSlotSequence copy(source);
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(copy.capacity(), 0);
    EXPECT_EQ(copy.growthStep(), 40);
    EXPECT_EQ(copy.initialSize(), 200);
    EXPECT_TRUE(copy.ownsItems());
    source.clear();
}

TEST_F(ObjectVectorTest, SortOrdersByTheSortArgument)
{
    const std::vector<std::vector<int>> inputs = {
        {}, {1}, {2, 1}, {3, 1, 2}, {5, 5, 5}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {2, 9, 2, 9, 2, 9, 1},
    };
    for (int64_t argument : {0, 1}) {
        for (const std::vector<int>& input : inputs) {
            TVectorBase vector(20, 20);
            vector.sortArgument = argument;
            for (int value : input)
                vector.append(new TItem(value));
            vector.sort();
            std::vector<int> expected = input;
            if (argument == 1)
                std::sort(expected.begin(), expected.end(), std::greater<int>());
            else
                std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Values(vector), expected);
        }
    }
}

TEST_F(ObjectVectorTest, SortOfManyMembersMatchesTheStandardSort)
{
    std::mt19937 random(11);
    for (int size : {100, 1000, 5000}) {
        TVectorBase vector(200, 200);
        std::vector<int> expected;
        for (int i = 0; i < size; ++i) {
            const int value = int(random() % 50); // many equal values
            vector.append(new TItem(value));
            expected.push_back(value);
        }
        vector.sort();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Values(vector), expected);
    }
}

// ---------------------------------------------------------------- archive

class ObjectVectorArchiveTest : public ObjectVectorTest, public ::testing::WithParamInterface<int>
{
protected:
    QByteArray write(const TSlotSequence& vector)
    {
        TArchiveSerializer writer(GetParam(), "Vectors");
        vector.writeState(writer, "vec");
        return writer.data();
    }
    TArchiveDeserializer reader(const QByteArray& bytes) { return TArchiveDeserializer(GetParam(), bytes, false, true); }
};

INSTANTIATE_TEST_SUITE_P(BothForms, ObjectVectorArchiveTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Xml" : "Binary"; });

TEST_P(ObjectVectorArchiveTest, MembersThatDeclineAreLeftOutWithoutGaps)
{
    TVectorBase vector(20, 20);
    vector.append(new TItem(10));
    vector.append(new TItem(11, "TItem", false));
    vector.append(new TItem(12, "")); // no name: the type number is written
    vector.append(new TItem(13, nullptr)); // no identity at all
    vector.append(new TItem(14, "TItem", false));

    const QByteArray bytes = write(vector);
    TArchiveDeserializer check = reader(bytes);
    TArchiveReadSection section(check, "vec");
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(check.readInt(-1, "Siz"), 3);
    EXPECT_EQ(check.readCString("", TArchiveKey("IDS", 0)), QByteArray("TItem"));
    EXPECT_FALSE(check.hasKey(TArchiveKey("ID", 0)));
    EXPECT_EQ(check.readInt(-1, TArchiveKey("ID", 1)), 7);
    EXPECT_FALSE(check.hasKey(TArchiveKey("IDS", 1)));
    EXPECT_FALSE(check.hasKey(TArchiveKey("IDS", 2)));
    EXPECT_FALSE(check.hasKey(TArchiveKey("ID", 2)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(check.hasKey(TArchiveKey("E", i))) << i;
    EXPECT_FALSE(check.hasKey(TArchiveKey("E", 3)));
}

TEST_P(ObjectVectorArchiveTest, RoundTripAppendsThroughTheFactory)
{
    TVectorBase source(20, 20);
    source.append(new TItem(1));
    source.append(new TItem(2, ""));
    source.append(new TItem(3, nullptr));
    const QByteArray bytes = write(source);

    TVectorBase target(20, 20, &MakeItem);
    target.append(new TItem(0));
    TArchiveDeserializer in = reader(bytes);
    EXPECT_TRUE(target.readState(in, "vec"));
    EXPECT_EQ(Values(target), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(g_factoryCalls.size(), 3u);
    EXPECT_EQ(g_factoryCalls[0].typeName, QByteArray("TItem"));
    EXPECT_EQ(g_factoryCalls[0].typeNumber, -1);
    EXPECT_EQ(g_factoryCalls[1].typeName, QByteArray());
    EXPECT_EQ(g_factoryCalls[1].typeNumber, 7);
    EXPECT_EQ(g_factoryCalls[2].typeName, QByteArray());
    EXPECT_EQ(g_factoryCalls[2].typeNumber, -1);
}

TEST_P(ObjectVectorArchiveTest, EmptyVectorWritesSizeZero)
{
    TVectorBase source(20, 20);
    const QByteArray bytes = write(source);
    TVectorBase target(20, 20, &MakeItem);
    TArchiveDeserializer in = reader(bytes);
    EXPECT_TRUE(target.readState(in, "vec"));
    EXPECT_EQ(target.size(), 0);
    EXPECT_TRUE(g_factoryCalls.empty());
}

TEST_P(ObjectVectorArchiveTest, ReadingStopsAtTheFirstMemberThatFails)
{
    TVectorBase source(20, 20);
    Fill(source, {1, 2, -3, 4}); // the third reads back as damaged
    const QByteArray bytes = write(source);

    TVectorBase target(20, 20, &MakeItem);
    TArchiveDeserializer in = reader(bytes);
    EXPECT_TRUE(target.readState(in, "vec"));
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(g_factoryCalls.size(), 3u); // the failed member was made, then deleted

    TVectorBase noMembers(20, 20, &MakeNothing);
    TArchiveDeserializer again = reader(bytes);
    EXPECT_TRUE(noMembers.readState(again, "vec"));
    EXPECT_EQ(noMembers.size(), 0);

    TVectorBase noFactory(20, 20);
    TArchiveDeserializer third = reader(bytes);
    EXPECT_TRUE(noFactory.readState(third, "vec"));
    EXPECT_EQ(noFactory.size(), 0);
}

TEST_P(ObjectVectorArchiveTest, MissingSectionReadsNothing)
{
    TVectorBase source(20, 20);
    Fill(source, {1});
    const QByteArray bytes = write(source);
    TVectorBase target(20, 20, &MakeItem);
    TArchiveDeserializer in = reader(bytes);
    EXPECT_FALSE(target.readState(in, "other"));
    EXPECT_EQ(target.size(), 0);
}

TEST_P(ObjectVectorArchiveTest, ACountBeyondTheStoredMembersStopsAtTheFirstMissingOne)
{
    TArchiveSerializer writer(GetParam(), "Vectors");
    {
        TArchiveWriteSection section(writer, "vec");
        writer.writeInt(1000000, "Siz");
        TItem(5).obj_writeState(writer, TArchiveKey("E", 0));
    }
    TVectorBase target(20, 20, &MakeItem);
    TArchiveDeserializer in = reader(writer.data());
    EXPECT_TRUE(target.readState(in, "vec"));
    EXPECT_EQ(Values(target), (std::vector<int>{5}));
}

} // namespace object_vector_test
