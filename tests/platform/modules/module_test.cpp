#include "platform/modules/module.h"

#include "base/vst/plugin_factory.h"
#include "tests/platform/modules/sample_modules.h"
#include "tests/support/log_capture.h"
#include "tests/support/string_list_index.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Halvorn;
using VST3::Hosting::ClassInfo;
using VST3::Hosting::Module;
using VST3::Hosting::ModuleFactoryRef;

namespace {

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ModuleTest : public ::testing::Test
{
protected:
    std::string place(const std::string& sample, const std::string& relative)
    {
        return CopySampleModule(sample, root + "/" + relative);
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

TEST(ClassInfoTest, SubCategoriesSplitAtEverySeparator)
{
    const struct
    {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"Fx|Dynamics", {"Fx", "Dynamics"}},
        {"Fx||Dynamics", {"Fx", "", "Dynamics"}},
        {"Fx|", {"Fx"}},
        {"|Fx", {"", "Fx"}},
        {"|", {""}},
        {"Fx", {"Fx"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ClassInfo info;
        info.parseSubCategories(c.text);
        EXPECT_EQ(info.subCategories, c.pieces) << c.text;
    }
    ClassInfo info;
    info.subCategories = {"Kept"};
    info.parseSubCategories("A|B");
    EXPECT_EQ(info.subCategories, (std::vector<std::string> {"Kept", "A", "B"}));
}

TEST(ClassInfoTest, RecordTextsStopAtTheirTerminatorOrFieldSize)
{
    PClassInfo2 record;
    std::memset(&record, 0, sizeof record);
    std::memset(record.category, 'C', sizeof record.category); // no terminator
    std::strcpy(record.name, "Name");
    std::strcpy(record.vendor, "Vendor");
    std::strcpy(record.subCategories, "Fx|Delay");
    record.cardinality = 7;
    record.classFlags = 9;
    record.cid[15] = 1;
    const ClassInfo info(record);
    EXPECT_EQ(info.category, std::string(32, 'C'));
    EXPECT_EQ(info.name, "Name");
    EXPECT_EQ(info.vendor, "Vendor");
    EXPECT_EQ(info.version, "");
    EXPECT_EQ(info.cardinality, 7);
    EXPECT_EQ(info.classFlags, 9u);
    EXPECT_EQ(info.subCategories, (std::vector<std::string> {"Fx", "Delay"}));
    EXPECT_EQ(info.classId.bytes()[15], 1);

    PClassInfoW wide;
    std::memset(&wide, 0, sizeof wide);
    const char16_t name[] = u"Gr\u00e4te \U0001F3B5";
    std::memcpy(wide.name, name, sizeof name);
    std::fill(std::begin(wide.vendor), std::end(wide.vendor), u'v'); // no terminator
    const ClassInfo fromWide(wide);
    EXPECT_EQ(fromWide.name, "Gr\xC3\xA4te \xF0\x9F\x8E\xB5");
    EXPECT_EQ(fromWide.vendor, std::string(64, 'v'));
}

TEST_F(ModuleTest, PlainLibraryLoadsAndUnloadsThroughItsEntries)
{
    const std::string path = place("alpha", "lib/alpha.so");
    std::string error = "earlier";
    Module::Ptr module = Module::create(path, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(error, "earlier");
    EXPECT_FALSE(module->isBundle());
    EXPECT_EQ(module->getName(), "alpha.so");
    EXPECT_EQ(module->getPath(), path);
    EXPECT_TRUE(module->getFactory());
    EXPECT_EQ(journal.lines(), std::vector<std::string> {"alpha init"});

    module.reset();
    // The factory goes before the exit entry and the unload.
    EXPECT_EQ(journal.lines(), (std::vector<std::string> {"alpha init", "alpha factory deleted", "alpha exit"}));
}

TEST_F(ModuleTest, LibraryWithoutEntriesLoadsWithoutCallingAny)
{
    Module::Ptr module;
    {
        std::string error;
        module = Module::create(place("beta", "beta.so"), error);
        ASSERT_TRUE(module) << error;
    }
    module.reset();
    EXPECT_EQ(journal.lines(), std::vector<std::string> {"beta factory deleted"});
}

TEST_F(ModuleTest, PlatformEntryPairGetsTheLibraryHandle)
{
    std::string error;
    Module::Ptr module = Module::create(place("gamma", "gamma.so"), error);
    ASSERT_TRUE(module) << error;
    module.reset();
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string> {"gamma entry", "gamma factory deleted", "gamma module exit"}));
}

TEST_F(ModuleTest, BundleFolderLoadsTheLibraryNamedAfterIt)
{
    const struct
    {
        const char* bundle;
        const char* library;
    } cases[] = {
        {"Tool.so", "Tool.so/Contents/x86_64-linux/Tool.so"},
        {"Name.vst3", "Name.vst3/Contents/x86_64-linux/Name.so"},
        {"Plain", "Plain/Contents/x86_64-linux/Plain.so"},
    };
    for (const auto& c : cases) {
        place("alpha", c.library);
        std::string error;
        const Module::Ptr module = Module::create(root + "/" + c.bundle, error);
        ASSERT_TRUE(module) << c.bundle << ": " << error;
        EXPECT_TRUE(module->isBundle());
        EXPECT_EQ(module->getName(), c.bundle);
    }
}

// Code that another user could have changed is refused before it runs,
// with a log line naming the file.
TEST_F(ModuleTest, ModulesOthersCanChangeAreRefused)
{
    namespace fs = std::filesystem;
    constexpr auto kEveryone = fs::perms::others_write | fs::perms::others_read | fs::perms::others_exec;
    struct TCase
    {
        const char* name;
        std::string module;   // what is loaded
        std::string library;  // the file the loader would open
        std::string offender; // what others can write; empty: loads
    };
    const auto open = [](const std::string& path, fs::perms extra) {
        fs::permissions(path, extra, fs::perm_options::add);
    };
    std::vector<TCase> cases;
    {
        const std::string file = place("alpha", "safe/alpha.so");
        cases.push_back({"closed to others", file, file, ""});
    }
    {
        const std::string file = place("alpha", "file/alpha.so");
        open(file, fs::perms::others_write);
        cases.push_back({"file writable by everyone", file, file, file});
    }
    {
        const std::string file = place("alpha", "folder/alpha.so");
        open(root + "/folder", kEveryone);
        cases.push_back({"folder writable by everyone", file, file, root + "/folder"});
    }
    {
        const std::string file = place("alpha", "sticky/alpha.so");
        open(root + "/sticky", kEveryone | fs::perms::sticky_bit);
        cases.push_back({"sticky folder like /tmp", file, file, root + "/sticky"});
    }
    {
        const std::string file = place("alpha", "upper/lower/alpha.so");
        open(root + "/upper", kEveryone);
        cases.push_back({"folder further up", file, file, root + "/upper"});
    }
    {
        const std::string target = place("alpha", "open/alpha.so");
        open(root + "/open", kEveryone);
        fs::create_directories(root + "/links");
        fs::create_symlink(target, root + "/links/alpha.so");
        cases.push_back({"link into an open folder", root + "/links/alpha.so", root + "/links/alpha.so", root + "/open"});
    }
    {
        const std::string library = place("alpha", "Tool.so/Contents/x86_64-linux/Tool.so");
        open(library, fs::perms::others_write);
        cases.push_back({"bundle library writable by everyone", root + "/Tool.so", library, library});
    }
    if (geteuid() == 0) {
        const std::string file = place("alpha", "owned/alpha.so");
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        cases.push_back({"file of another user", file, file, file});
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindWritableByOthers(c.library), c.offender);
        TLogCapture capture;
        std::string error;
        const Module::Ptr module = Module::create(c.module, error);
        const std::vector<TCapturedMessage> messages = capture.take();
        if (c.offender.empty()) {
            EXPECT_TRUE(module) << error;
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_FALSE(module);
        EXPECT_NE(error.find("\"" + c.library + "\""), std::string::npos) << error;
        EXPECT_NE(error.find("\"" + c.offender + "\" can be changed by other users"), std::string::npos) << error;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, QtWarningMsg);
        EXPECT_EQ(messages[0].category, "Log.Vst");
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(c.library))) << messages[0].text.toStdString();
    }
    // Only the module closed to others ran its entry.
    std::vector<std::string> lines = journal.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "alpha init"), 1);
}

TEST(ModuleFileTrust, TheSystemsTemporaryFolderIsOpenToOthers)
{
    const struct
    {
        const char* path;
        const char* offender;
    } cases[] = {
        {"/", ""},
        {"/usr/lib", ""},
        {"/tmp", "/tmp"},
        {"/tmp/", "/tmp"},
        {"/tmp/kz-no-such-module.so", "/tmp"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWritableByOthers(c.path), c.offender) << c.path;
}

TEST_F(ModuleTest, BundleWhoseLibraryIsMissingFailsWithoutAText)
{
    std::filesystem::create_directories(root + "/Empty.so/Contents/x86_64-win");
    place("alpha", "Empty.so/Contents/x86_64-win/Empty.so"); // another platform's library
    std::string error = "earlier";
    EXPECT_FALSE(Module::create(root + "/Empty.so", error));
    EXPECT_EQ(error, "earlier");
}

TEST_F(ModuleTest, FailuresReportTheLoaderTextAndStillRunTheExitEntry)
{
    std::ofstream(root + "/text.so") << "not a library";
    const struct
    {
        std::string path;
        std::string text; // exact, or the prefix when prefixOnly
        bool prefixOnly;
        const char* exitLine; // journal line of the exit entry, or null
    } cases[] = {
        {root + "/missing.so", "LoadLibray failed: ", true, nullptr},
        {root + "/text.so", "LoadLibray failed: ", true, nullptr},
        {place("nofactory", "nofactory.so"), "The dll does not export the required 'GetPluginFactory' function",
         false, "nofactory exit"},
        {place("initfail", "initfail.so"), "Calling 'InitDll' failed", false, "initfail exit"},
        {place("nullfactory", "nullfactory.so"), "Calling 'GetPluginFactory' returned nullptr", false,
         "nullfactory exit"},
        {place("wrongfactory", "wrongfactory.so"), "Calling 'GetPluginFactory' returned nullptr", false,
         "wrongfactory exit"},
    };
    const std::string missing = "No such file or directory";
    for (const auto& c : cases) {
        std::string error = "stale text";
        EXPECT_FALSE(Module::create(c.path, error)) << c.path;
        if (c.prefixOnly) {
            EXPECT_EQ(error.rfind(c.text, 0), 0u) << error;
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.text);
        }
        if (c.exitLine) {
            EXPECT_TRUE(contains(journal.lines(), c.exitLine)) << c.path;
        }
    }
    std::string error;
    Module::create(root + "/missing.so", error);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    const std::vector<std::string> lines = journal.lines();
    EXPECT_LT(indexOf(lines, "initfail init"), indexOf(lines, "initfail exit"));
}

TEST_F(ModuleTest, PathWithoutSlashNamesAFileInTheCurrentFolder)
{
    place("alpha", "alpha.so");
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string error;
    Module::Ptr module = Module::create("alpha.so", error);
    // Never looked up on the library search path.
    std::string systemError;
    Module::Ptr system = Module::create("libc.so.6", systemError);
    ASSERT_EQ(chdir(before.c_str()), 0);

    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->getName(), "");
    EXPECT_EQ(module->getPath(), "alpha.so");
    EXPECT_FALSE(system);
    EXPECT_EQ(systemError.rfind("LoadLibray failed: ", 0), 0u);
}

TEST_F(ModuleTest, UnreadableStatusFailsWithTheFileSystemText)
{
    const std::string loop = root + "/loop.so";
    std::filesystem::create_symlink(root + "/loop2.so", loop);
    std::filesystem::create_symlink(loop, root + "/loop2.so");
    std::string error;
    EXPECT_FALSE(Module::create(loop, error));
    EXPECT_NE(error.find("status"), std::string::npos) << error;
    EXPECT_NE(error.find(loop), std::string::npos) << error;
}

TEST_F(ModuleTest, ClassListUsesTheRichestRecordPerIndex)
{
    std::string error;
    const Module::Ptr alpha = Module::create(place("alpha", "alpha.so"), error);
    const Module::Ptr beta = Module::create(place("beta", "beta.so"), error);
    const Module::Ptr gamma = Module::create(place("gamma", "gamma.so"), error);
    ASSERT_TRUE(alpha && beta && gamma);

    const std::vector<ClassInfo> a = alpha->getFactory().classInfos();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].classId, SampleModule::kAlphaOne);
    EXPECT_EQ(a[0].name, "Alpha One");
    EXPECT_EQ(a[0].vendor, "Alpha Maker");
    EXPECT_EQ(a[0].version, "3.0 wide");
    EXPECT_EQ(a[0].sdkVersion, "SDK wide");
    EXPECT_EQ(a[0].classFlags, 3u);
    EXPECT_EQ(a[0].cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ(a[0].subCategories, (std::vector<std::string> {"Fx", "Dynamics"}));
    EXPECT_EQ(a[1].vendor, "Sample Vendor"); // empty in the record: the factory's
    // Index 3 has no UTF-16 record: the extended one serves that index only.
    EXPECT_EQ(a[3].name, "Prefix");
    EXPECT_EQ(a[3].version, "2.0 narrow");
    EXPECT_EQ(a[3].classFlags, 2u);

    const std::vector<ClassInfo> b = beta->getFactory().classInfos();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].name, "Shared Later");
    EXPECT_EQ(b[0].vendor, "Beta Vendor");
    EXPECT_EQ(b[0].version, "");
    EXPECT_EQ(b[0].sdkVersion, "");
    EXPECT_TRUE(b[0].subCategories.empty());

    const std::vector<ClassInfo> g = gamma->getFactory().classInfos();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].version, "2.0 narrow");
    EXPECT_EQ(g[0].subCategories, std::vector<std::string> {"Generator"});

    EXPECT_TRUE(ModuleFactoryRef().classInfos().empty());
}

TEST_F(ModuleTest, HostContextReachesOnlyFactoriesThatTakeOne)
{
    std::string error;
    const Module::Ptr alpha = Module::create(place("alpha", "alpha.so"), error);
    const Module::Ptr beta = Module::create(place("beta", "beta.so"), error);
    ASSERT_TRUE(alpha && beta);
    FUnknown* context = reinterpret_cast<FUnknown*>(&error); // only compared, never called
    alpha->getFactory().setHostContext(context);
    beta->getFactory().setHostContext(context);
    ModuleFactoryRef().setHostContext(context);

    const std::vector<std::string> lines = journal.lines();
    EXPECT_TRUE(contains(lines, "alpha host context"));
    EXPECT_FALSE(contains(lines, "beta host context"));

    void* object = nullptr;
    ASSERT_EQ(alpha->getFactory().get()->createInstance(SampleModule::kAlphaOne.toTUID(),
                                                         SampleModule::ISampleProbe::iid.toTUID(), &object),
              S_OK);
    auto* probe = static_cast<SampleModule::ISampleProbe*>(object);
    EXPECT_EQ(probe->hostContext(), context);
    probe->release();
}
