#include "platform/files/file_names.h"
#include "platform/files/native_path.h"
#include "platform/files/uuid_string.h"

#include <gtest/gtest.h>

#include <set>

namespace FS = Halvorn::FS;

TEST(FileNames, WindowsRuleSet)
{
    struct Case
    {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"a ", false},
        {"a\t", false},
        {"a.", false},
        {".", false},
        {"..", false},
        {"a:b", false},
        {"a\x01" "b", false},
        {"nul", false},
        {"Nul.txt", false},
        {"CON.txt", false},
        {"lpt1.tar", false},
        {"com10", true},
        {"com0", true},
        {"con.tar.gz", true},
        {"console", true},
        {" a", true},
        {"Track 01 – é.wav", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FS::isValidFileName(c.name), c.valid) << '"' << c.name << '"';
    EXPECT_EQ(FS::invalidFileNameChars(), std::string("<>\\/:*?|\"\t\n\r"));
}

TEST(FileNames, MakeValidWindowsName)
{
    struct Case
    {
        std::string name;
        std::string made;
    };
    const Case cases[] = {
        {"", "_"},         {".", "_"},         {"..", "__"},          {"a.", "a_"},        {"a ", "a_"},
        {"aux", "aux_"},   {"aux.txt", "aux.txt"}, {"a/b:c", "a_b_c"}, {"q?\"<>|*", "q______"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FS::makeValidFileName(c.name, '_'), c.made) << '"' << c.name << '"';
    EXPECT_EQ(FS::makeValidFileName(std::string(300, 'x'), '_').size(), 255u);
}

TEST(FileNames, LongNamesAreNeverCutInsideACharacter)
{
    std::string accents;
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9"; // é, 300 bytes
    const std::string made = FS::makeValidFileName(accents, '_');
    EXPECT_EQ(made.size(), 254u);
    EXPECT_EQ(made.substr(made.size() - 2), "\xC3\xA9");
}

TEST(FileNames, GenericAndPortableRuleSets)
{
    EXPECT_TRUE(FS::isValidGenericFileName("a\\b"));
    EXPECT_FALSE(FS::isValidGenericFileName("a:b"));
    EXPECT_TRUE(FS::isValidGenericFileName("con"));
    EXPECT_EQ(FS::makeValidGenericFileName("a:b*c", '-'), "a-b-c");
    EXPECT_EQ(FS::makeValidGenericFileName("..", '-'), "--");
    EXPECT_EQ(FS::genericInvalidFileNameChars().size(), 7u);

    const std::pair<std::string, std::string> made[] = {
        {"-x", "_x"}, {".hidden", "_hidden"}, {"a b", "a_b"}, {"", "_"}, {"\xC3\xA9.wav", "__.wav"},
    };
    for (const auto& [name, portable] : made)
        EXPECT_EQ(FS::makePortableFileName(name), portable) << name;

    const std::pair<std::string, bool> portable[] = {
        {"file-1.txt", true}, {"-file", false}, {"a b", false}, {"con", false}, {".x", false},
    };
    for (const auto& [name, accepted] : portable)
        EXPECT_EQ(FS::isPortableFileName(name), accepted) << name;
}

TEST(FileNames, FileStem)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:/dir/a.b.c", "a.b"}, {"C:/dir/..", ".."}, {"C:/", ""},        {"C:/dir/name", "name"},
        {".profile", ""},        {"//server/", ""},   {"/", ""},          {"/home/u/take.wav", "take"},
    };
    for (const auto& [path, stem] : cases)
        EXPECT_EQ(FS::fileStem(path), stem) << path;
}

TEST(NativePaths, LongPathPrefixesGoAndSeparatorsStaySlashes)
{
    const std::pair<std::string, std::string> toNative[] = {
        {"//?/C:/dir", "C:/dir"},
        {"//?///?/C:/x", "C:/x"},
        {"relative/path", "relative/path"},
        {"/home/u/x", "/home/u/x"},
        {"//server/share", "//server/share"},
    };
    for (const auto& [generic, native] : toNative)
        EXPECT_EQ(FS::toNativePath(generic), native) << generic;
    EXPECT_EQ(FS::fromNativePath("//?/C:/x"), "C:/x");
    EXPECT_EQ(FS::fromNativePath("/tmp/x"), "/tmp/x");
}

TEST(UuidString, VersionFourLayoutAndNoRepeats)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = FS::createUuidString();
        ASSERT_EQ(uuid.size(), 36u);
        for (const size_t dash : {8u, 13u, 18u, 23u})
            EXPECT_EQ(uuid[dash], '-') << uuid;
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(FormatString, FormatsAndCutsAt4095Characters)
{
    EXPECT_EQ(FS::formatString("%s-%03d", "take", 7), "take-007");
    const std::string longText(5000, 'x');
    EXPECT_EQ(FS::formatString("%s", longText.c_str()).size(), 4095u);
}
