#include "base/class_factory.h"
#include "base/iptr.h"
#include "base/singleton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Halvorn;

namespace {

class Made : public FObject
{
    HALVORN_FOBJECT_CLASS("Made", FObject)
};

class OtherMade : public FObject
{
    HALVORN_FOBJECT_CLASS("OtherMade", FObject)
};

FUnknown* makeMade()
{
    return static_cast<FUnknown*>(new Made);
}

FUnknown* makeOther()
{
    return static_cast<FUnknown*>(new OtherMade);
}

constexpr FUID kMadeId {0x1A2B3C4D, 0x11112222, 0x33334444, 0x55556666};
constexpr FUID kNoCreateId {0x1A2B3C4D, 0x11112222, 0x33334444, 0x55556667};
constexpr FUID kUnenteredId {0x1A2B3C4D, 0x11112222, 0x33334444, 0x55556668};
constexpr FUID kTwiceId {0x1A2B3C4D, 0x11112222, 0x33334444, 0x55556669};

// Registered while the program loads, as the program's own classes are.
ClassRegistration gMadeRecord(nullptr, makeMade, kMadeId);
ClassRegistration gNamedRecord("NamedClass", makeOther, nullptr);
ClassRegistration gBaseOnlyRecord("BaseOnly", nullptr, kNoCreateId, &gNamedRecord);
ClassRegistration gUnenteredRecord("Unentered", nullptr, kUnenteredId);
ClassRegistration gFirstTwice(nullptr, makeMade, kTwiceId);
ClassRegistration gSecondTwice(nullptr, makeOther, kTwiceId);

std::string classOf(FUnknown* unknown)
{
    FObject* object = asFObject(unknown);
    return object ? object->className() : "(none)";
}

TEST(ClassFactoryTest, RegistryIsOneSingleInstance)
{
    ClassFactory* registry = ClassFactory::instance(false);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(ClassFactory::instance(true), registry);
    EXPECT_EQ(ClassRegistry::instance(false), registry);
    EXPECT_STREQ(registry->className(), "ClassFactory");
    EXPECT_TRUE(registry->isTypeOf("FObject", true));
    EXPECT_EQ(registry->getRefCount(), 1); // held by the single-instance register only
}

TEST(ClassFactoryTest, CreatesByClassId)
{
    ClassFactory* registry = ClassFactory::instance(true);
    const FUID unknownId(9, 9, 9, 9);
    struct Case
    {
        const char* name;
        const char8* classId;
        std::string expectedClass;
    } cases[] = {
        {"registered without name", kMadeId.toTUID(), "Made"},
        {"record without create", kNoCreateId.toTUID(), "(none)"},
        {"record never entered", kUnenteredId.toTUID(), "(none)"},
        {"registered twice: the first", kTwiceId.toTUID(), "Made"},
        {"unknown id", unknownId.toTUID(), "(none)"},
        {"null id", nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        IPtr<FUnknown> instance = owned(registry->createInstance(c.classId));
        EXPECT_EQ(classOf(instance.get()), c.expectedClass) << c.name;
        if (instance) {
            EXPECT_EQ(asFObject(instance.get())->getRefCount(), 1) << c.name;
        }
    }
}

TEST(ClassFactoryTest, LooksUpByNameAndId)
{
    ClassFactory* registry = ClassFactory::instance(true);
    EXPECT_EQ(registry->lookupById(kMadeId), &gMadeRecord);
    EXPECT_EQ(registry->lookupByName("NamedClass"), &gNamedRecord);
    EXPECT_EQ(registry->lookupByName("BaseOnly"), &gBaseOnlyRecord);
    EXPECT_EQ(registry->lookupByName("Unentered"), nullptr);
    EXPECT_EQ(registry->lookupById(kUnenteredId), nullptr);
    EXPECT_EQ(registry->lookupByName(nullptr), nullptr);
    EXPECT_EQ(gMadeRecord.alias, nullptr);
    EXPECT_EQ(gNamedRecord.flags, 0);

    IPtr<FUnknown> byName = owned(registry->createInstanceFromText("NamedClass"));
    EXPECT_EQ(classOf(byName.get()), "OtherMade");
    char8 plain[33];
    kMadeId.toPlainString(plain);
    IPtr<FUnknown> byText = owned(registry->createInstanceFromText(plain));
    EXPECT_EQ(classOf(byText.get()), "Made");
    EXPECT_EQ(registry->createInstanceFromText("nothing of that name"), nullptr);
    EXPECT_EQ(registry->createInstanceFromText(nullptr), nullptr);
}

TEST(ClassFactoryTest, NamesThroughBasesAndAliases)
{
    EXPECT_TRUE(ClassFactory::hasName(&gBaseOnlyRecord, "BaseOnly"));
    EXPECT_TRUE(ClassFactory::hasName(&gBaseOnlyRecord, "NamedClass"));
    EXPECT_FALSE(ClassFactory::hasName(&gBaseOnlyRecord, "Made"));
    EXPECT_FALSE(ClassFactory::hasName(nullptr, "Made"));

    static ClassRegistration original("AliasOriginal", makeMade, nullptr);
    static ClassRegistration alias("AliasName", original);
    EXPECT_STREQ(original.alias, "AliasName");
    ClassFactory* registry = ClassFactory::instance(true);
    IPtr<FUnknown> instance = owned(registry->createInstanceFromText("AliasName"));
    EXPECT_EQ(classOf(instance.get()), "Made");

    registry->removeRecord(&alias);
    EXPECT_EQ(registry->lookupByName("AliasName"), nullptr);
    registry->addRecord(&alias);
    EXPECT_EQ(registry->lookupByName("AliasName"), &alias);
}

TEST(ClassFactoryTest, BucketFunctions)
{
    EXPECT_EQ(ClassFactory::nameHash("AB", 50), 26u);
    EXPECT_EQ(ClassFactory::nameHash("", 50), 0u);
    EXPECT_EQ(ClassFactory::nameHash(nullptr, 50), 0u);
    EXPECT_EQ(ClassFactory::idHash(FUID(1, 2, 3, 4), 20), 10u);
    EXPECT_EQ(ClassFactory::idHash(FUID(0xFFFFFFFF, 1, 0, 0), 20), 0u); // 32-bit sum wraps
}

TEST(SingletonTest, ReleasedAtExitInCreationOrderThenNull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::string order;
            struct First : FObject
            {
                ~First() override { order += "first "; }
            };
            struct Second : FObject
            {
                ~Second() override { order += "second "; }
            };
            static First* first = nullptr;
            static Second* second = nullptr;
            SingletonInstance(first, true);
            SingletonInstance(second, true);
            const bool same = SingletonInstance(first, true) == first && SingletonInstance(first, false) == first;
            TerminateSingletons();
            const bool cleared = !first && !second && !ClassFactory::instance(false);
            const bool none = !SingletonInstance(first, true) && !ClassFactory::instance(true);
            std::_Exit(same && cleared && none && SingletonsTerminated() && order == "first second " ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
