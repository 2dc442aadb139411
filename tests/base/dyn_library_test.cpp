#include "base/dyn_library.h"
#include "base/string.h"

#include <QtCore/QtGlobal>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

using namespace Halvorn;

namespace {

// A library that is surely on this system: the Qt core library of the test itself.
std::string qtCorePath()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&qVersion), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

std::u16string wide(const std::string& text)
{
    return std::u16string(String(text.c_str()).wideText());
}

} // namespace

TEST(DynLibraryTest, LoadsByAbsolutePathAndFindsSymbols)
{
    const std::string path = qtCorePath();
    ASSERT_FALSE(path.empty());
    FDynLibrary library(wide(path).c_str(), false);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_NE(library.getProcAddress("qVersion"), nullptr);
    EXPECT_EQ(library.getProcAddress("noSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(library.getProcAddress(nullptr), nullptr);
    EXPECT_TRUE(library.unload());
    EXPECT_FALSE(library.unload());
    EXPECT_EQ(library.getProcAddress("qVersion"), nullptr);
}

TEST(DynLibraryTest, SecondInitKeepsTheFirstLibrary)
{
    FDynLibrary library(wide(qtCorePath()).c_str());
    ASSERT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.init(u"/no/such/library.so", false));
    EXPECT_NE(library.getProcAddress("qVersion"), nullptr);
}

TEST(DynLibraryTest, ExtensionIsAppendedWhenAsked)
{
    std::string path = qtCorePath();
    const size_t so = path.rfind(".so");
    ASSERT_NE(so, std::string::npos);
    const std::string base = path.substr(0, so);
    if (!std::filesystem::exists(base + ".so"))
        GTEST_SKIP() << "no unversioned " << base << ".so here";

    struct Case
    {
        std::string path;
        bool addExtension;
        bool loads;
    };
    const Case cases[] = {
        {base, true, true},
        {base + ".so", true, false}, // appended even when already there
        {base + ".so", false, true},
        {base, false, false},
    };
    for (const Case& c : cases) {
        FDynLibrary* library = new FDynLibrary;
        EXPECT_EQ(library->init(wide(c.path).c_str(), c.addExtension), c.loads) << c.path << " " << c.addExtension;
        library->release();
    }
}

TEST(DynLibraryTest, RelativeNamesStayInTheProgramFolder)
{
    const std::string folder = FDynLibrary::libraryFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.size() - 7), "/System");
    // The system would find this bare name; the loader looks only in the program's folder.
    FDynLibrary library;
    EXPECT_FALSE(library.init(u"libQt6Core.so.6", false));
    EXPECT_FALSE(library.init(u"../../../../../../../../../../usr/lib/x86_64-linux-gnu/libQt6Core.so.6", false));
    EXPECT_FALSE(library.init(nullptr, false));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.getProcAddress("qVersion"), nullptr);
}

TEST(DynLibraryTest, ClassTests)
{
    FDynLibrary* library = new FDynLibrary;
    EXPECT_STREQ(library->className(), "FDynLibrary");
    EXPECT_TRUE(library->isTypeOf("FDynLibrary", false));
    EXPECT_FALSE(library->isTypeOf("FObject", false));
    EXPECT_TRUE(library->isTypeOf("FObject", true));
    library->release();
}
