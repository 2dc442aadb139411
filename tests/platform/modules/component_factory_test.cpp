#include "platform/modules/component_factory.h"

#include "platform/modules/module_manager.h"
#include "tests/platform/modules/sample_modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace Halvorn;
using namespace Halvorn::VerOdozava;
using SampleModule::ISampleProbe;

namespace {

std::string moduleOf(FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(ISampleProbe::iid.toTUID(), &answer) != S_OK)
        return {};
    auto* probe = static_cast<ISampleProbe*>(answer);
    std::string name = probe->moduleName();
    probe->release();
    return name;
}

// The count after one more reference, which is given back at once.
uint32 referencesOf(FUnknown* object)
{
    object->addRef();
    return object->release();
}

// Alpha, then beta: both offer the shared class, under different names.
class ComponentFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!folder.isValid())
            GTEST_SKIP() << "no folder that only this user can write";
        paths = {CopySampleModule("alpha", root + "/alpha.so"), CopySampleModule("beta", root + "/beta.so")};
        factory = owned(new ComponentFactory(paths, {"Skip"}));
        ASSERT_TRUE(factory->loadModules(nullptr, nullptr));
    }

    TrustedTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    ModuleJournal journal;
    std::vector<std::string> paths;
    IPtr<ComponentFactory> factory;
};

} // namespace

TEST_F(ComponentFactoryTest, ClassesAreCountedAndNamedPerExactCategory)
{
    const struct
    {
        const char* category;
        std::vector<std::string> names;
    } cases[] = {
        // The shared id counts once, keeps alpha's place and shows beta's name.
        {"Service", {"Alpha One", "Shared Later"}},
        {"service", {"Lower Alpha"}},
        {"Service Extra", {"Prefix"}},
        {"Serv", {}},
        {"Tool", {"Beta Tool", "Single"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const int32 count = factory->countClasses(c.category);
        ASSERT_EQ(count, int32(c.names.size())) << c.category;
        for (int32 i = 0; i < count; ++i)
            EXPECT_EQ(std::string(factory->getClassName(c.category, i)), c.names[size_t(i)]) << c.category;
        for (int32 outside : {-1, count, INT32_MAX}) {
            const char8* name = factory->getClassName(c.category, outside);
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, "");
        }
    }
    EXPECT_EQ(factory->countClasses(nullptr), 0);
    EXPECT_STREQ(factory->getClassName(nullptr, 0), "");
}

TEST_F(ComponentFactoryTest, SharedClassIsMadeByTheFirstModuleThatListsIt)
{
    FUnknown* object = factory->createClassInstance("Service", "Shared Later");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(moduleOf(object), "alpha");
    // The earlier module's name is no longer in the table.
    EXPECT_EQ(factory->createClassInstance("Service", "Shared"), nullptr);
    EXPECT_EQ(moduleOf(factory->createClassInstance("Tool", "Beta Tool")), "beta");
}

TEST_F(ComponentFactoryTest, UnknownClassesGiveNull)
{
    const struct
    {
        const char* category;
        const char* name;
    } cases[] = {
        {"Service", "Nobody"}, {"service", "Alpha One"}, {"Serv", "Alpha One"}, {"Service", "Alpha"},
        {nullptr, "Alpha One"}, {"Service", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(factory->createClassInstance(c.category, c.name), nullptr)
            << (c.category ? c.category : "null") << " / " << (c.name ? c.name : "null");
}

TEST_F(ComponentFactoryTest, EveryCreatedObjectIsKeptUntilReleased)
{
    FUnknown* first = factory->createClassInstance("Service", "Alpha One");
    FUnknown* second = factory->createClassInstance("Service", "Alpha One");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(referencesOf(first), 1u); // the factory's own

    factory->releaseClassInstance(first);
    std::vector<std::string> lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha instance deleted"), 1);
    EXPECT_EQ(referencesOf(second), 1u);

    // An object the factory does not keep is left as it is.
    FUnknown* stray = factory->moduleManager()->getModuleByName("alpha.so")->getFactory().get();
    const uint32 strayCount = referencesOf(stray);
    factory->releaseClassInstance(stray);
    EXPECT_EQ(referencesOf(stray), strayCount);
    factory->releaseClassInstance(nullptr);
    factory->releaseClassInstance(second);
    lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha instance deleted"), 2);
}

TEST_F(ComponentFactoryTest, OneReleaseDropsEveryEntryOfASharedObject)
{
    FUnknown* first = factory->createClassInstance("Tool", "Single");
    FUnknown* again = factory->createClassInstance("Tool", "Single");
    ASSERT_EQ(first, again);
    EXPECT_EQ(referencesOf(first), 3u); // the module's and two entries
    factory->releaseClassInstance(first);
    EXPECT_EQ(referencesOf(first), 1u);
}

TEST_F(ComponentFactoryTest, DestructionReleasesInstancesBeforeUnloading)
{
    ASSERT_NE(factory->createClassInstance("Service", "Alpha One"), nullptr);
    factory.reset();
    const std::vector<std::string> lines = journal.lines();
    const auto deleted = std::find(lines.begin(), lines.end(), "alpha instance deleted");
    const auto exit = std::find(lines.begin(), lines.end(), "alpha exit");
    ASSERT_NE(deleted, lines.end());
    ASSERT_NE(exit, lines.end());
    EXPECT_LT(deleted, exit);
}

TEST_F(ComponentFactoryTest, LoadingAgainRebuildsTheTable)
{
    std::vector<std::string> errors;
    EXPECT_TRUE(factory->loadModules(nullptr, [&errors](const std::string& text) { errors.push_back(text); }));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(factory->countClasses("Service"), 2);
    EXPECT_EQ(factory->classes().all().size(), 6u);
}

TEST_F(ComponentFactoryTest, AnswersItsOwnInterfacesOnly)
{
    void* answer = nullptr;
    EXPECT_EQ(factory->queryInterface(IComponentFactory::iid.toTUID(), nullptr), E_INVALIDARG);
    for (const FUID* id : {&IComponentFactory::iid, &FUnknown::iid}) {
        ASSERT_EQ(factory->queryInterface(id->toTUID(), &answer), S_OK);
        EXPECT_EQ(answer, static_cast<IComponentFactory*>(factory.get()));
        static_cast<IComponentFactory*>(answer)->release();
    }
    answer = &answer;
    EXPECT_EQ(factory->queryInterface(FUID(1, 2, 3, 4).toTUID(), &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(factory->reserved(), E_NOTIMPL);
}

TEST(ComponentFactoryWithoutModules, AnswersEmptyAndLoadsNothing)
{
    const IPtr<ComponentFactory> factory = owned(new ComponentFactory(std::vector<std::string> {}, {}));
    EXPECT_FALSE(factory->moduleManager());
    std::vector<std::string> errors;
    EXPECT_FALSE(factory->loadModules(nullptr, [&errors](const std::string& text) { errors.push_back(text); }));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(factory->countClasses("Service"), 0);
    EXPECT_STREQ(factory->getClassName("Service", 0), "");
    EXPECT_EQ(factory->createClassInstance("Service", "Alpha One"), nullptr);
    factory->releaseClassInstance(nullptr);
}

TEST(ComponentFactoryCurrent, IsTheNewestFactoryUntilItGoes)
{
    TrustedTemporaryDir folder;
    if (!folder.isValid())
        GTEST_SKIP() << "no folder that only this user can write";
    const std::string module = CopySampleModule("alpha", folder.path().toStdString() + "/alpha.so");
    IPtr<ComponentFactory> older = owned(new ComponentFactory({module}, {"Skip"}));
    EXPECT_EQ(ComponentFactory::current(), older.get());
    EXPECT_EQ(ComponentFactory::currentModuleManager(), older->moduleManager());
    IPtr<ComponentFactory> newer = owned(new ComponentFactory(std::vector<std::string> {}, {}));
    EXPECT_EQ(ComponentFactory::current(), newer.get());
    older.reset(); // not the current one: leaves the pointer alone
    EXPECT_EQ(ComponentFactory::current(), newer.get());
    EXPECT_FALSE(ComponentFactory::currentModuleManager());
    newer.reset();
    EXPECT_EQ(ComponentFactory::current(), nullptr);
    EXPECT_FALSE(ComponentFactory::currentModuleManager());
}

TEST(ComponentFactoryWithoutModules, NoSearchFolderMeansNoModuleManager)
{
    for (const std::string& folder : getSearchFolders())
        if (std::filesystem::exists(folder))
            GTEST_SKIP() << folder << " exists on this machine";
    const IPtr<ComponentFactory> factory = owned(new ComponentFactory(std::vector<std::string> {}));
    EXPECT_FALSE(factory->moduleManager());
    EXPECT_FALSE(factory->loadModules(nullptr, nullptr));
}
