#include "foundation/containers/object.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Overrides nothing, so every base operation is reached.
class TBare : public TObject
{
};

class TCountedObject : public TObject
{
public:
    explicit TCountedObject(int* destroyed)
        : destroyed(destroyed)
    {
    }
    ~TCountedObject() override { ++*destroyed; }

    int* destroyed;
};

// The base operations never touch the archive, which does not need to exist
// for them; these stand in for a writer, a reader and a key.
alignas(16) unsigned char archiveStandIn[64];
TArchiveSerializer& Writer() { return *reinterpret_cast<TArchiveSerializer*>(archiveStandIn); }
TArchiveDeserializer& Reader() { return *reinterpret_cast<TArchiveDeserializer*>(archiveStandIn); }
const TArchiveKey& Key() { return *reinterpret_cast<const TArchiveKey*>(archiveStandIn); }

struct TWarningCase
{
    const char* operation;
    std::function<void(TObject&)> call;
    const char* warning; // null: the operation writes none of its own
    const char* category = "default";
};

const TWarningCase kWarningCases[] = {
    {"obj_compare", [](TObject& o) { o.obj_compare(o, 0); }, "obj_compare (61)", "Log.NoGoZone"},
    {"obj_isEqual after obj_compare", [](TObject& o) { o.obj_isEqual(o, 0); }, nullptr},
    {"obj_createClone", [](TObject& o) { o.obj_createClone(0); }, "obj_createClone (70)"},
    {"obj_createDefault", [](TObject& o) { int32_t s; o.obj_createDefault(0, &s); }, "obj_createDefault (75)"},
    {"obj_setDefaultValues", [](TObject& o) { o.obj_setDefaultValues(); }, "obj_setDefaultValues (81)"},
    {"obj_getHashedValue", [](TObject& o) { o.obj_getHashedValue(); }, "obj_getHashedValue (87)"},
    {"obj_getTypeId", [](TObject& o) { int32_t id; char name[TObject::kTypeNameSize]; o.obj_getTypeId(&id, name); }, nullptr},
    {"obj_isStorable", [](TObject& o) { o.obj_isStorable(); }, nullptr},
    {"obj_writeState", [](TObject& o) { o.obj_writeState(Writer(), Key()); }, "obj_writeState (118)"},
    {"obj_restoreState", [](TObject& o) { o.obj_restoreState(Reader(), Key()); }, "obj_restoreState (120)"},
};

// Calls the operation twice and expects exactly the one warning (or none).
std::string CheckWarnsOnce(const TWarningCase& c, TLogCapture& capture)
{
    TBare object;
    c.call(object);
    c.call(object);
    const std::vector<TCapturedMessage> messages = capture.take();
    const size_t expected = c.warning ? 1 : 0;
    if (messages.size() != expected)
        return std::string(c.operation) + ": " + std::to_string(messages.size()) + " messages\n";
    if (!c.warning)
        return {};
    const TCapturedMessage& m = messages.front();
    if (m.type != QtWarningMsg || m.category != c.category || m.text != QLatin1String(c.warning))
        return std::string(c.operation) + ": got \"" + m.text.toStdString() + "\" in " + m.category.toStdString() + "\n";
    return {};
}

} // namespace

TEST(ObjectTest, EachBaseOperationWarnsOnceWithItsOwnText)
{
    // One process for all cases: each flag is independent of the others.
    ExpectInFreshProcess([] {
        TLogCapture capture;
        std::string failures;
        for (const TWarningCase& c : kWarningCases)
            failures += CheckWarnsOnce(c, capture);
        return failures;
    });
}

TEST(ObjectTest, IsEqualWithoutCompareWarnsAsCompare)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture capture;
        TBare object;
        if (object.obj_isEqual(object, 0) || object.obj_isEqual(object, 5))
            return "an object without obj_compare equals itself\n";
        const std::vector<QString> texts = capture.texts();
        if (texts.size() != 1 || texts.front() != QLatin1String("obj_compare (61)"))
            return "expected one obj_compare warning\n";
        return {};
    });
}

TEST(ObjectTest, BaseOperationsGiveNeutralResults)
{
    TLogCapture capture; // keeps the warnings out of the test output
    TBare a;
    TBare b;
    EXPECT_EQ(a.obj_compare(b, 0), -1);
    EXPECT_EQ(a.obj_compare(a, 1), -1);
    EXPECT_FALSE(a.obj_isEqual(b, 0));
    EXPECT_EQ(a.obj_createClone(0), nullptr);
    EXPECT_FALSE(a.obj_setDefaultValues());
    EXPECT_EQ(a.obj_getHashedValue(), 0u);
    EXPECT_TRUE(a.obj_isStorable());
    EXPECT_FALSE(a.obj_restoreState(Reader(), Key()));

    int32_t id = 17;
    char name[TObject::kTypeNameSize];
    std::memset(name, 'x', sizeof name);
    EXPECT_FALSE(a.obj_getTypeId(&id, name));
    EXPECT_EQ(id, 17);
    EXPECT_EQ(name[0], 'x');
}

TEST(ObjectTest, CreateDefaultWritesZeroStatusOnEveryCall)
{
    TLogCapture capture;
    TBare object;
    for (int call = 0; call < 3; ++call) {
        int32_t status = 42;
        EXPECT_EQ(object.obj_createDefault(0, &status), nullptr);
        EXPECT_EQ(status, 0) << "call " << call;
    }
    EXPECT_EQ(object.obj_createDefault(0, nullptr), nullptr);
}

// Overrides only the ordering (with a shared body for a flag query).
class TOrderedByValue : public TObject
{
public:
    explicit TOrderedByValue(int value)
        : value(value)
    {
    }
    int32_t obj_compare(const TObject& other, int64_t) const override
    {
        return value - static_cast<const TOrderedByValue&>(other).value;
    }
    bool obj_isStorable() const override { return ReturnFalse(); }

    int value;
};

TEST(ObjectTest, IsEqualAnswersByAnOverriddenCompare)
{
    TLogCapture capture;
    const TOrderedByValue one(1);
    const TOrderedByValue otherOne(1);
    const TOrderedByValue two(2);
    EXPECT_TRUE(one.obj_isEqual(otherOne, 0));
    EXPECT_FALSE(one.obj_isEqual(two, 0));
    EXPECT_FALSE(one.obj_isStorable());
    EXPECT_TRUE(capture.texts().empty());
}

TEST(ObjectTest, DeleteDestroysThroughTheBaseAndAcceptsNull)
{
    TObject::obj_delete(nullptr);
    int destroyed = 0;
    TObject* object = new TCountedObject(&destroyed);
    TObject::obj_delete(object);
    EXPECT_EQ(destroyed, 1);
}
