#include "platform/modules/module_manager.h"

#include "tests/platform/modules/sample_modules.h"
#include "tests/support/string_list_index.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

using namespace Halvorn;
using namespace Halvorn::VerOdozava;

namespace {

namespace fs = std::filesystem;

class ModuleManagerTest : public ::testing::Test
{
protected:
    std::string place(const std::string& sample, const std::string& relative)
    {
        return CopySampleModule(sample, root + "/" + relative);
    }

    std::vector<std::string> loadedNames(IModuleManager& manager)
    {
        std::vector<std::string> names;
        manager.forEachModule([&names](const ModulePtr& module) {
            names.push_back(module->getName());
            return true;
        });
        return names;
    }

    void SetUp() override
    {
        if (!folder.isValid())
            GTEST_SKIP() << "no folder that only this user can write";
    }

    TrustedTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    ModuleJournal journal;
};

} // namespace

TEST_F(ModuleManagerTest, WalkCollectsEntriesWithTheExactExtensionDepthFirst)
{
    std::ofstream(root + "/a.so");
    std::ofstream(root + "/b.SO");
    std::ofstream(root + "/c.so.1");
    std::ofstream(root + "/.so");
    fs::create_directories(root + "/sub/deeper");
    std::ofstream(root + "/sub/d.so");
    std::ofstream(root + "/sub/deeper/e.so");
    fs::create_directories(root + "/Tool.so/Contents/x86_64-linux");
    std::ofstream(root + "/Tool.so/Contents/x86_64-linux/Tool.so");
    QTemporaryDir elsewhere;
    const std::string outside = elsewhere.path().toStdString();
    std::ofstream(outside + "/hidden.so");
    fs::create_directory_symlink(outside, root + "/link");

    const std::vector<std::string> found = findFilesWithExtension(root, ".so");
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string> {root + "/.so", root + "/Tool.so",
                                                 root + "/Tool.so/Contents/x86_64-linux/Tool.so", root + "/a.so",
                                                 root + "/sub/d.so", root + "/sub/deeper/e.so"}));
    // A bundle folder comes before the library inside it.
    EXPECT_LT(indexOf(found, root + "/Tool.so"), indexOf(found, root + "/Tool.so/Contents/x86_64-linux/Tool.so"));
    // A trailing separator on the folder changes nothing.
    EXPECT_EQ(findFilesWithExtension(root + "/", ".so").size(), found.size());

    EXPECT_TRUE(findFilesWithExtension(root + "/does-not-exist", ".so").empty());
    EXPECT_TRUE(findFilesWithExtension(root + "/a.so", ".so").empty());
}

TEST_F(ModuleManagerTest, SearchFoldersEndBesideTheExecutable)
{
    char executable[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    const std::string beside = fs::path(executable).parent_path().string();
    const std::vector<std::string> folders = getSearchFolders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(fs::path(folders[0]).filename(), "Shared Components");
    EXPECT_EQ(fs::path(folders[0]).parent_path().filename(), "Halvorn");
    EXPECT_EQ(folders[1], beside + "/Shared Components");
    EXPECT_EQ(folders[2], beside + "/Components");
}

TEST_F(ModuleManagerTest, PathsFollowTheFolderOrder)
{
    place("alpha", "second/x.so");
    place("alpha", "first/y.so");
    EXPECT_EQ(getModulePaths({root + "/first", root + "/missing", root + "/second"}),
              (std::vector<std::string> {root + "/first/y.so", root + "/second/x.so"}));
}

TEST_F(ModuleManagerTest, NoPathMeansNoManager)
{
    EXPECT_FALSE(createModuleManager({}, {}));
    EXPECT_FALSE(createModuleManager(getModulePaths({root + "/missing"}), {}));
    EXPECT_TRUE(createModuleManager({root + "/anything.so"}, {}));
}

TEST_F(ModuleManagerTest, ExcludedNamesMatchAnywhereInThePath)
{
    ModuleManager defaults;
    defaults.initialize({"x"}, {});
    const std::string& builtIn = defaultExcludedModuleNames().front();
    EXPECT_EQ(defaultExcludedModuleNames().size(), 5u);
    EXPECT_TRUE(defaults.isExcluded("/opt/" + builtIn + "/module.so"));
    EXPECT_FALSE(defaults.isExcluded("/opt/other/module.so"));

    ModuleManager own;
    own.initialize({"x"}, {"Skip"});
    EXPECT_TRUE(own.isExcluded("/a/Skip/b.so"));
    EXPECT_TRUE(own.isExcluded("/a/b/NoSkipping.so"));
    EXPECT_FALSE(own.isExcluded("/a/skip/b.so"));
    // The own list replaces the built-in one completely.
    EXPECT_FALSE(own.isExcluded("/opt/" + builtIn + "/module.so"));
}

TEST_F(ModuleManagerTest, LoadKeepsPathOrderAndReportsFailuresByText)
{
    std::ofstream(root + "/broken.so") << "junk";
    fs::create_directories(root + "/Hollow.so/Contents");
    const std::vector<std::string> paths {
        place("beta", "b/beta.so"),
        place("alpha", "Skip/alpha.so"),
        root + "/broken.so",
        place("initfail", "initfail.so"),
        root + "/Hollow.so", // a bundle without its library: skipped silently
        place("alpha", "a/alpha.so"),
    };
    const std::shared_ptr<IModuleManager> manager = createModuleManager(paths, {"Skip"});
    ASSERT_TRUE(manager);
    std::vector<std::string> errors;
    EXPECT_TRUE(manager->loadModules(nullptr, [&errors](const std::string& text) { errors.push_back(text); }));
    EXPECT_EQ(loadedNames(*manager), (std::vector<std::string> {"beta.so", "alpha.so"}));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("LoadLibray failed: ", 0), 0u);
    EXPECT_EQ(errors[1], "Calling 'InitDll' failed");

    // Without a callback failures are silent; a second load starts afresh.
    EXPECT_TRUE(manager->loadModules(nullptr, nullptr));
    EXPECT_EQ(loadedNames(*manager), (std::vector<std::string> {"beta.so", "alpha.so"}));

    manager->unloadAll();
    EXPECT_TRUE(loadedNames(*manager).empty());
}

TEST_F(ModuleManagerTest, BundleFolderAndItsLibraryAreBothLoaded)
{
    place("alpha", "Components/Tool.so/Contents/x86_64-linux/Tool.so");
    const std::shared_ptr<IModuleManager> manager =
        createModuleManager(getModulePaths({root + "/Components"}), {"Skip"});
    ASSERT_TRUE(manager);
    manager->loadModules(nullptr, nullptr);
    std::vector<bool> bundles;
    manager->forEachModule([&bundles](const ModulePtr& module) {
        bundles.push_back(module->isBundle());
        return true;
    });
    EXPECT_EQ(bundles, (std::vector<bool> {true, false}));
}

TEST_F(ModuleManagerTest, LookUpsAnswerTheFirstModuleInLoadOrder)
{
    const std::shared_ptr<IModuleManager> manager = createModuleManager(
        {place("gamma", "1/gamma.so"), place("alpha", "2/alpha.so"), place("beta", "3/beta.so")}, {"Skip"});
    ASSERT_TRUE(manager);
    manager->loadModules(nullptr, nullptr);

    // Alpha and beta both list the shared id.
    ASSERT_TRUE(manager->getModuleForClass(SampleModule::kShared));
    EXPECT_EQ(manager->getModuleForClass(SampleModule::kShared)->getName(), "alpha.so");
    EXPECT_EQ(manager->getModuleForClass(SampleModule::kBetaTool)->getName(), "beta.so");
    EXPECT_FALSE(manager->getModuleForClass(FUID(1, 2, 3, 4)));

    EXPECT_EQ(manager->getModuleByName("beta.so")->getPath(), root + "/3/beta.so");
    EXPECT_FALSE(manager->getModuleByName("beta"));
    EXPECT_FALSE(manager->getModuleByName("BETA.so"));
    EXPECT_FALSE(manager->getModuleByName(""));

    std::vector<std::string> visited;
    manager->forEachModule([&visited](const ModulePtr& module) {
        visited.push_back(module->getName());
        return false;
    });
    EXPECT_EQ(visited, std::vector<std::string> {"gamma.so"});
    manager->forEachModule(nullptr);
}

TEST_F(ModuleManagerTest, FactoriesWithAHostContextReceiveIt)
{
    const std::shared_ptr<IModuleManager> manager =
        createModuleManager({place("alpha", "alpha.so"), place("beta", "beta.so")}, {"Skip"});
    ASSERT_TRUE(manager);
    FUnknown* context = reinterpret_cast<FUnknown*>(this); // only compared, never called
    manager->loadModules(context, nullptr);
    const std::vector<std::string> lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha host context"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "beta host context"), 0);
}

TEST_F(ModuleManagerTest, ModuleHeldElsewhereOutlivesUnloadAll)
{
    const std::shared_ptr<IModuleManager> manager = createModuleManager({place("alpha", "alpha.so")}, {"Skip"});
    ASSERT_TRUE(manager);
    manager->loadModules(nullptr, nullptr);
    ModulePtr held = manager->getModuleByName("alpha.so");
    manager->unloadAll();
    std::vector<std::string> lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha exit"), 0);
    held.reset();
    lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha exit"), 1);
}
