#include "platform/files/path.h"
#include "platform/files/uri.h"

#include <gtest/gtest.h>

using Halvorn::Core::Path;
using Halvorn::Core::URI;

TEST(GenericPath, BackslashesBecomeSlashesAndRootsDecideAbsoluteness)
{
    EXPECT_EQ(Path("C:\\a\\b").str(), "C:/a/b");
    struct Case
    {
        const char* text;
        bool driveRoot;
        bool absolute;
    };
    const Case cases[] = {
        {"C:", true, true},      {"/C:", true, true},   {"C:/x", true, true}, {"/C:/x", true, true},
        {"C:x", false, false},   {"x/y", false, false}, {"", false, false},   {"/home/u", false, true},
        {"1:/x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Path(c.text).hasDriveRoot(), c.driveRoot) << c.text;
        EXPECT_EQ(Path(c.text).isAbsolute(), c.absolute) << c.text;
    }
}

TEST(GenericPath, JoinPutsExactlyOneSeparator)
{
    struct Case
    {
        const char* base;
        const char* appended;
        const char* joined;
    };
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"},      {"a/", "//b", "a/b"}, {"a", "/b", "a/b"},
        {"a", "", "a"},    {"", "x/y", "/x/y"},     {"C:/", "x", "C:/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path(c.base).joined(Path(c.appended)).str(), c.joined) << c.base << " + " << c.appended;
}

TEST(GenericPath, RootFileNameAndExtension)
{
    struct Case
    {
        const char* path;
        const char* root;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"C:", "C:", "", ""},
        {"/C:/dir/a.b.c", "/C:/", "a.b.c", ".c"},
        {"//server/share/x.wav", "//server/", "x.wav", ".wav"},
        {"/home/u/.profile", "/", ".profile", ".profile"},
        {"rel/dir/..", "", "..", ""},
        {"name", "", "name", ""},
        {"/", "/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Halvorn::Core::rootPart(c.path), c.root) << c.path;
        EXPECT_EQ(Halvorn::Core::fileName(c.path), c.name) << c.path;
        EXPECT_EQ(Halvorn::Core::extension(c.path), c.extension) << c.path;
    }
}

TEST(GenericPath, ReplaceExtension)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* result;
    };
    const Case cases[] = {
        {"D:/Links/Song", ".lnk", "D:/Links/Song.lnk"},
        {"D:/Links/Song.txt", "lnk", "D:/Links/Song.lnk"},
        {"a.b.c", "", "a.b"},
        {"dir.x/name", "wav", "dir.x/name.wav"},
    };
    for (const Case& c : cases) {
        std::string text = c.path;
        Halvorn::Core::replaceExtension(text, c.extension);
        EXPECT_EQ(text, c.result) << c.path;
    }
}

TEST(UriPath, SettingThePathStoresItsNormalForm)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"C:\\a\\.\\b\\..\\c%20d", "C:/a/c d"},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        {"/C:/a", "/C:/a"},
        {".", "."},
        {"a/./b/.", "a/b"},
        {"C:", "C:"},
        {"C:/", "C:/"},
        {"x//y/", "x/y"},
        // On this platform a leading "/" is the root of every absolute path.
        {"/x//y", "/x/y"},
        {"/tmp/../..", "/.."},
        // A "%" without two hexadecimal digits stays as it is.
        {"50%zz", "50%zz"},
        {"end%4", "end%4"},
        {"%41%62", "Ab"},
    };
    for (const Case& c : cases) {
        URI uri;
        uri.setPath(c.given);
        EXPECT_EQ(uri.pathText(), c.stored) << c.given;
    }
}

TEST(UriPath, UriFromALocalPathKeepsPercentSigns)
{
    // A file named "100%25 take.wav" must stay that file, not "100% take.wav".
    EXPECT_EQ(URI::fromPath(Path("/m/100%25 take.wav")).pathText(), "/m/100%25 take.wav");
    const URI uri = URI::fromPath(Path("C:\\x\\..\\y"));
    EXPECT_EQ(uri.pathText(), "C:/y");
    EXPECT_TRUE(uri.scheme().empty());
    EXPECT_TRUE(uri.authority().empty() && uri.query().empty() && uri.fragment().empty());
}
