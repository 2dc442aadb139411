// Object lists and hash maps in the tagged archive: counts, member ids,
// element factories and where reading stops.
#include "foundation/containers/object_list.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/containers/flex_hash_map.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cstring>
#include <string>
#include <vector>

// Named: in a unity batch its helpers meet those of the other container tests.
namespace object_list_archive_test {

// A member with a value, an optional id and switches for the failures.
class TItem : public THashableElement
{
public:
    explicit TItem(qint32 value = 0, const char* textId = nullptr, qint32 numberId = 0, bool hasId = false)
        : value(value)
        , textId(textId)
        , numberId(numberId)
        , hasId(hasId)
    {
        ++alive;
    }
    ~TItem() override { --alive; }

    bool obj_getTypeId(int32_t* id, char* name) const override
    {
        if (!hasId)
            return false;
        *id = numberId;
        if (textId)
            std::strcpy(name, textId);
        return true;
    }
    bool obj_isStorable() const override { return storable; }
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override
    {
        TArchiveWriteSection section(writer, key);
        writer.writeInt(value, "v");
        // Reads of the list must not depend on what a member reads.
        writer.writeInt(value, "Siz");
    }
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override
    {
        TArchiveReadSection section(reader, key);
        if (!section.exists() || failRestore)
            return false;
        value = reader.readInt(-1, "v");
        reader.readInt(0, "Siz");
        return true;
    }
    uint64_t obj_getHashedValue() const override { return uint64_t(value); }
    bool obj_isEqual(const TObject& other, int64_t) const override
    {
        return static_cast<const TItem&>(other).value == value;
    }

    qint32 value;
    const char* textId;
    qint32 numberId;
    bool hasId;
    bool storable = true;
    bool failRestore = false;
    static inline int alive = 0;
};

struct TFactoryCall
{
    std::string context;
    qint32 numberId;
    std::string textId;
    bool operator==(const TFactoryCall&) const = default;
};

struct TFactoryState
{
    std::vector<TFactoryCall> calls;
    int refuseAt = -1;      // the call that returns null
    int failRestoreAt = -1; // the call whose member cannot be restored
};

TFactoryState& Factory()
{
    static TFactoryState state;
    return state;
}

TObject* MakeItem(const TAny& context, int32_t numberId, const char* textId)
{
    TFactoryState& state = Factory();
    const QString* text = context.get<QString>();
    const int call = int(state.calls.size());
    state.calls.push_back({text ? text->toStdString() : std::string(), numberId, textId});
    if (call == state.refuseAt)
        return nullptr;
    auto* item = new TItem;
    item->failRestore = call == state.failRestoreAt;
    return item;
}

std::vector<qint32> Values(const TDoubleList& list)
{
    std::vector<qint32> values;
    for (const TListElement* e = list.head; e; e = e->next)
        values.push_back(static_cast<const TItem*>(e)->value);
    return values;
}

QByteArray Written(int mode, const TDoubleList& list, const char* key = "itm")
{
    TArchiveSerializer writer(mode, "Test");
    writer.writeInt(1234, "Siz"); // an outer key of the same name
    list.writeToArchive(writer, key);
    return writer.data();
}

class ObjectListArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Factory() = TFactoryState();
        aliveBefore = TItem::alive;
    }
    void TearDown() override
    {
        source.clear();
        target.clear();
        EXPECT_EQ(TItem::alive, aliveBefore) << "every member made is deleted";
    }

    TDoubleList source{1};
    TDoubleList target{1, &MakeItem};
    int aliveBefore = 0;
};

TEST_F(ObjectListArchive, RoundTripInBothForms)
{
    source.append(new TItem(10, "Gain", 0, true));
    source.append(new TItem(-20, nullptr, 7, true));
    source.append(new TItem(30));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Factory() = TFactoryState();
        target.clear();
        const QByteArray bytes = Written(mode, source);
        TArchiveDeserializer reader(mode, bytes, true, true);
        EXPECT_TRUE(target.readFromArchive(reader, "itm"));
        EXPECT_EQ(Values(target), (std::vector<qint32>{10, -20, 30}));
        const std::vector<TFactoryCall> expected = {{"", -1, "Gain"}, {"", 7, ""}, {"", -1, ""}};
        EXPECT_EQ(Factory().calls, expected);
        EXPECT_EQ(reader.readInt(0, "Siz"), 1234) << "the outer section is current again";
    }
}

TEST_F(ObjectListArchive, StoredLayout)
{
    struct TCase
    {
        const char* label;
        std::vector<TItem*> members;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        qint32 count;
    };
    auto hidden = [](TItem* item) {
        item->storable = false;
        return item;
    };
    const std::vector<TCase> cases = {
        {"empty list", {}, {"Siz"}, {"E", "ID", "IDS"}, 0},
        {"second member not stored",
         {new TItem(1), hidden(new TItem(2)), new TItem(3)},
         {"Siz", "E", "E1"},
         {"E2", "ID", "IDS"},
         2},
        {"no ids", {new TItem(1), new TItem(2)}, {"E", "E1"}, {"ID", "IDS", "ID1", "IDS1"}, 2},
        {"empty text and number 7", {new TItem(1, "", 7, true)}, {"ID", "E"}, {"IDS"}, 1},
        {"text id", {new TItem(1, "Eq", 7, true)}, {"IDS", "E"}, {"ID"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        TDoubleList list(1);
        for (TItem* item : c.members)
            list.append(item);
        TArchiveDeserializer reader(0, Written(0, list), true, true);
        TArchiveReadSection section(reader, "itm");
        ASSERT_TRUE(section.exists());
        EXPECT_EQ(reader.readInt(-1, "Siz"), c.count);
        for (const std::string& key : c.present)
            EXPECT_TRUE(reader.hasKey(key.c_str())) << key;
        for (const std::string& key : c.absent)
            EXPECT_FALSE(reader.hasKey(key.c_str())) << key;
    }
    // The member after the hidden one is stored as position 1.
    TDoubleList list(1);
    list.append(new TItem(1));
    list.append(hidden(new TItem(2)));
    list.append(new TItem(3));
    TArchiveDeserializer reader(0, Written(0, list), true, true);
    EXPECT_TRUE(target.readFromArchive(reader, "itm"));
    EXPECT_EQ(Values(target), (std::vector<qint32>{1, 3}));
}

TEST_F(ObjectListArchive, EmptyListReadsBackAsNothing)
{
    TArchiveDeserializer reader(0, Written(0, source), true, true);
    EXPECT_TRUE(target.readFromArchive(reader, "itm"));
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(Factory().calls.empty());
}

TEST_F(ObjectListArchive, ReadingAppendsToExistingMembers)
{
    source.append(new TItem(4));
    source.append(new TItem(5));
    target.append(new TItem(1));
    TArchiveDeserializer reader(0, Written(0, source), true, true);
    EXPECT_TRUE(target.readFromArchive(reader, "itm"));
    EXPECT_EQ(Values(target), (std::vector<qint32>{1, 4, 5}));
    EXPECT_EQ(target.count, 3);
}

TEST_F(ObjectListArchive, ReadingStopsAtTheFirstMemberThatFails)
{
    for (int i = 1; i <= 4; ++i)
        source.append(new TItem(i));
    const QByteArray bytes = Written(0, source);
    const struct
    {
        const char* label;
        int refuseAt;
        int failRestoreAt;
        std::vector<qint32> read;
    } cases[] = {
        {"factory refuses the third", 2, -1, {1, 2}},
        {"second cannot be restored", -1, 1, {1}},
        {"factory refuses the first", 0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        target.clear();
        Factory() = TFactoryState();
        Factory().refuseAt = c.refuseAt;
        Factory().failRestoreAt = c.failRestoreAt;
        TArchiveDeserializer reader(0, bytes, true, true);
        EXPECT_TRUE(target.readFromArchive(reader, "itm")) << "true also when reading stopped early";
        EXPECT_EQ(Values(target), c.read);
    }
    // Without a factory nothing can be made.
    TDoubleList noFactory(1);
    TArchiveDeserializer reader(0, bytes, true, true);
    EXPECT_TRUE(noFactory.readFromArchive(reader, "itm"));
    EXPECT_TRUE(noFactory.isEmpty());
}

TEST_F(ObjectListArchive, MissingOrDamagedSections)
{
    TArchiveSerializer noCount(0, "Test");
    {
        TArchiveWriteSection section(noCount, "itm");
        TItem(9).obj_writeState(noCount, TArchiveKey("E", 0));
    }
    TArchiveSerializer hugeCount(0, "Test");
    {
        TArchiveWriteSection section(hugeCount, "itm");
        hugeCount.writeInt(0x7FFFFFFF, "Siz");
        TItem(9).obj_writeState(hugeCount, TArchiveKey("E", 0));
    }
    TArchiveSerializer negativeCount(0, "Test");
    {
        TArchiveWriteSection section(negativeCount, "itm");
        negativeCount.writeInt(-3, "Siz");
    }
    const struct
    {
        const char* label;
        QByteArray bytes;
        const char* key;
        bool exists;
        std::vector<qint32> read;
    } cases[] = {
        {"other key", Written(0, source), "aqe", false, {}},
        {"no count", noCount.data(), "itm", true, {}},
        {"count beyond the members", hugeCount.data(), "itm", true, {9}},
        {"negative count", negativeCount.data(), "itm", true, {}},
        {"garbage", QByteArray(200, '\x33'), "itm", false, {}},
        {"no data", QByteArray(), "itm", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        target.clear();
        target.append(new TItem(1));
        TArchiveDeserializer reader(0, c.bytes, true, false);
        EXPECT_EQ(target.readFromArchive(reader, c.key), c.exists);
        std::vector<qint32> expected = {1};
        expected.insert(expected.end(), c.read.begin(), c.read.end());
        EXPECT_EQ(Values(target), expected);
    }
}

TEST_F(ObjectListArchive, FactoryReceivesTheInnermostScope)
{
    source.append(new TItem(1));
    TArchiveDeserializer reader(0, Written(0, source), true, true);
    {
        auto outer = PushArchiveScope(reader, TAny(QStringLiteral("outer")));
        auto inner = PushArchiveScope(reader, TAny(QStringLiteral("C:\\Documents\\Song")));
        EXPECT_TRUE(target.readFromArchive(reader, "itm"));
    }
    ASSERT_EQ(Factory().calls.size(), 1u);
    EXPECT_EQ(Factory().calls[0].context, "C:\\Documents\\Song");
}

// ---------------------------------------------------------------- hash maps

class HashMapArchive : public ::testing::Test
{
protected:
    TFlexHashMap<TItem> source{0, 1};
    TFlexHashMap<TItem> target{0, 1, &MakeItem};
};

TEST_F(HashMapArchive, ReadingReplacesMembersAndRebuildsBuckets)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        source.clear();
        for (qint32 v : {3, 14, 15, 92, 65})
            source.insert(new TItem(v));
        target.insert(new TItem(1000));

        TArchiveSerializer writer(mode, "Test");
        source.writeState(writer, "map");
        TArchiveDeserializer reader(mode, writer.data(), true, true);
        EXPECT_TRUE(target.readState(reader, "map"));

        EXPECT_EQ(target.count, 5);
        EXPECT_GT(target.bucketCount(), 5u);
        for (qint32 v : {3, 14, 15, 92, 65})
            EXPECT_NE(target.find(TItem(v)), nullptr) << v;
        EXPECT_EQ(target.find(TItem(1000)), nullptr) << "earlier members are gone";
        target.insert(new TItem(7));
        EXPECT_NE(target.find(TItem(7)), nullptr);
    }
}

TEST_F(HashMapArchive, AbsentSectionLeavesAnEmptyMap)
{
    target.insert(new TItem(1));
    TArchiveSerializer writer(0, "Test");
    TArchiveDeserializer reader(0, writer.data(), true, true);
    EXPECT_FALSE(target.readState(reader, "map"));
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(target.find(TItem(1)), nullptr);
    target.insert(new TItem(2));
    EXPECT_NE(target.find(TItem(2)), nullptr);
}

} // namespace object_list_archive_test
