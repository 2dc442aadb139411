#include "base/rtk/class_info.h"
#include "base/rtk/core_string.h"
#include "base/rtk/type_registry.h"
#include "base/rtk/value.h"

#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvorn;
using namespace Halvorn::RTK;

namespace {

struct Unnamed
{
};

struct NamedByDeclaration
{
    int32_t value = 0;
};

class NamedByDeclarationInfo : public ClassInfoOf<NamedByDeclaration>
{
public:
    void declare() override
    {
        type().setName("NamedByDeclaration");
        declareField(type(), "value", &NamedByDeclaration::value);
    }
};

template <typename T>
struct Tag
{
};

} // namespace

TEST(TypeRegistryTest, FreshTableHasOneEmptySlotAndCountsFromOne)
{
    ExpectInFreshProcess([]() -> std::string {
        if (typeTable().size() != 1 || typeTable()[0])
            return "a fresh table should hold exactly one empty slot";
        if (newTypeId() != 1)
            return "the first id should be 1";
        if (typeTable().size() != 2)
            return "the first id should leave two slots";
        if (!isUnregistered(1))
            return "a new id has no entry";
        return {};
    });
}

TEST(TypeRegistryTest, BuiltinsRegisteredFirstGetIdsInTableOrder)
{
    ExpectInFreshProcess([]() -> std::string {
        registerBuiltinTypes();
        const char* names[] = {"void", "bool", "int8", "int16", "int32", "int64", "uint8", "uint16", "uint32",
                               "uint64", "float", "double", "CharPtr8", "CharPtr16", "Core::String",
                               "Core::StringView", "Core::StringList"};
        const uint32_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 8, 8, 32, 16, 24};
        for (uint32_t id = 1; id <= 17; ++id) {
            if (typeName(id) != names[id - 1])
                return "id " + std::to_string(id) + " is " + typeName(id) + ", expected " + names[id - 1];
            if (entryFor(id).size != sizes[id - 1])
                return "wrong size for " + typeName(id);
            if (!entryFor(id).valueCreator)
                return "no value creator for " + typeName(id);
        }
        if (TypeId<Core::StringList>::get() != 17)
            return "Core::StringList should have id 17";
        return {};
    });
}

TEST(TypeRegistryTest, BuiltinAlreadyRegisteredKeepsItsEntry)
{
    ExpectInFreshProcess([]() -> std::string {
        const uint32_t int32Id = TypeId<int32_t>::get();
        registerValueType(int32Id, "MyInt", 7, nullptr);
        registerBuiltinTypes();
        if (typeName(int32Id) != "MyInt" || entryFor(int32Id).size != 7 || entryFor(int32Id).valueCreator)
            return "the earlier int32 entry should stay unchanged";
        if (typeName(TypeId<int64_t>::get()) != "int64" || typeName(TypeId<void>::get()) != "void")
            return "the other built-ins should be registered";
        int registered = 0;
        for (uint32_t id = 1; id < typeTable().size(); ++id)
            registered += isUnregistered(id) ? 0 : 1;
        if (registered != 17)
            return "expected 17 entries, got " + std::to_string(registered);
        // A second call returns at once and still reports true.
        if (!registerBuiltinTypes())
            return "registerBuiltinTypes should report true";
        return {};
    });
}

TEST(TypeRegistryTest, UnnamedEntryGetsDefaultNameOnce)
{
    const uint32_t id = TypeId<Unnamed>::get();
    EXPECT_TRUE(isUnregistered(id));
    const std::string& first = typeName(id);
    EXPECT_EQ(first, "type_" + std::to_string(id));
    EXPECT_FALSE(isUnregistered(id)); // asking the name made the entry
    const std::string& second = typeName(id);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&second, &entryFor(id).name);
}

TEST(TypeRegistryTest, ValueTypeRegisteredUnderItsOwnNameKeepsDefaultName)
{
    // The usual value-type pattern: register under typeName of the id.
    const uint32_t id = TypeId<Tag<int>>::get();
    if (isUnregistered(id))
        registerValueType(id, typeName(id), 4, nullptr);
    EXPECT_EQ(typeName(id), defaultTypeName(id));
    EXPECT_EQ(entryFor(id).size, 4u);
}

TEST(TypeRegistryTest, ClassWithoutNameTakesDeclaredName)
{
    const uint32_t id = TypeId<NamedByDeclaration>::get();
    if (isUnregistered(id))
        registerClass(id, sizeof(NamedByDeclaration), new NamedByDeclarationInfo);
    EXPECT_TRUE(entryFor(id).name.empty() || entryFor(id).name == "NamedByDeclaration");
    EXPECT_EQ(typeName(id), "NamedByDeclaration");
    EXPECT_TRUE(isClass(id));
    ASSERT_NE(typeOf(id), nullptr);
    EXPECT_EQ(typeOf(id)->id(), id);
    EXPECT_EQ(entryFor(id).classInfo->id(), id);
}

TEST(TypeRegistryTest, ClassTestsAndTypeOfValueTypes)
{
    registerBuiltinTypes();
    const uint32_t fresh = newTypeId();
    EXPECT_FALSE(isClass(fresh));
    EXPECT_TRUE(isUnregistered(fresh));
    const uint32_t int16Id = TypeId<int16_t>::get();
    EXPECT_FALSE(isClass(int16Id));
    EXPECT_EQ(typeOf(int16Id), nullptr);
}

TEST(TypeRegistryTest, DefaultTypeNameIsDecimalWithoutPadding)
{
    const std::pair<uint32_t, const char*> cases[] = {{18, "type_18"}, {1, "type_1"}, {4000000000u, "type_4000000000"}};
    for (const auto& [id, text] : cases)
        EXPECT_EQ(defaultTypeName(id), text);
}

TEST(TypeRegistryTest, SecondRegistrationReplacesFields)
{
    const uint32_t id = TypeId<Tag<double>>::get();
    registerValueType(id, "first", 8, nullptr);
    registerValueType(id, "second", 16, nullptr);
    EXPECT_EQ(typeName(id), "second");
    EXPECT_EQ(entryFor(id).size, 16u);
}
