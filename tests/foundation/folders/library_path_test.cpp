#include "foundation/folders/library_path.h"

#include "foundation/text/any_string_view.h"
#include "foundation/paths/path.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryPathTest, SystemFolderPathPutsNameBelowSystem)
{
    EXPECT_EQ(SystemFolderPath("Flac"), "System/Flac");
    EXPECT_EQ(SystemFolderPath(""), "System/");
}

TEST(LibraryPathTest, LibraryFilePathGivesSharedObjectNames)
{
    struct TCase
    {
        const char* name;
        bool inLib64;
        const char* expected;
    };
    const TCase cases[] = {
        {"System/Flac", false, "System\\Flac.so"},
        {"x.dylib", false, "x.so"},
        {"x.dll", false, "x.so"},
        {"x.so", false, "x.so"},
        {"x", true, "lib64\\x.so"},
        {"mp3fh.DLL", false, "mp3fh.so"},
        {"lame.v2", false, "lame.v2.so"}, // a dot inside the name stays
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LibraryFilePath(c.name, c.inLib64).text(), QString(c.expected)) << c.name;
}

TEST(LibraryPathTest, PatternMatchesSharedObjects)
{
    EXPECT_EQ(LibraryFilePattern(), "*.so");
}

} // namespace
