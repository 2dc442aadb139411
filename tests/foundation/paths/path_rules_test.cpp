#include "foundation/paths/path_rules.h"

#include "tests/foundation/text/text_expect.h"
#include "tests/support/utf8_text.h"

#include <gtest/gtest.h>



namespace {

TEST(FileNameRules, IsValidFileName)
{
    const struct
    {
        const char* name;
        bool separatorsAllowed;
        bool strict;
        bool reservedNameTest;
        bool expected;
    } cases[] = {
        {"AUX.txt", false, false, true, false},
        {"AUX.txt", false, false, false, true},
        {"aux1", false, false, true, true},
        {"con", false, false, true, false},
        {"Con.txt", false, false, true, false},
        {"COM1.wav", false, false, true, false},
        {"CONSOLE", false, false, true, true},
        {"COM10", false, false, true, true},
        {"clock$", false, false, true, false},
        {"name.", false, false, true, true},
        {"name.", false, true, true, false},
        {"name ", false, true, true, false},
        {" name", false, true, true, false},
        {" name", false, false, true, true},
        {"a\tb", false, false, false, false},
        {"a\\b", false, false, false, false},
        {"a\\b", true, false, false, true},
        {"a/b", true, false, false, true},
        {"a:b", true, false, false, false},
        {"", false, false, false, false},
        {"take 1.wav", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_SAME(IsValidFileName(Q(c.name), c.separatorsAllowed, c.strict, c.reservedNameTest), c.expected);
    }
}

TEST(FileNameRules, MakeValidFileName)
{
    const struct
    {
        const char* name;
        bool strict;
        bool fallbackName;
        char16_t replacement;
        const char* expected;
        bool result;
    } cases[] = {
        {" Track: 1?. ", true, false, u'_', "Track_ 1_", true},
        {"NUL", true, false, u'_', "_NUL", true},
        {"nul.wav", false, false, u'_', "_nul.wav", true},
        {"***", true, true, u'_', "X", true},
        {"***", true, false, u'_', "", false},
        {"a:b|c", false, false, 0, "abc", true}, // replacement 0 removes
        {"a<b>", false, false, u'-', "a-b", true}, // invalid characters at the ends go
        {"  .. ", true, false, u'_', "", false},
        {"fine.wav", true, false, u'_', "fine.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = Q(c.name);
        EXPECT_SAME(MakeValidFileName(name, false, c.strict, c.fallbackName, QChar(c.replacement), true), c.result);
        EXPECT_SAME(name, Q(c.expected));
    }
}

TEST(FileNameRules, ReplacementCharacterIsProcessWide)
{
    EXPECT_SAME(FileNameReplacementChar(), QChar(u'_'));
    SetFileNameReplacementChar(QChar(u'-'));
    EXPECT_SAME(FileNameReplacementChar(), QChar(u'-'));
    SetFileNameReplacementChar(QChar(u'_'));
}

TEST(RelativePaths, MakeRelativePath)
{
    const struct
    {
        const char* base;
        const char* target;
        const char* expected;
        int kind;
    } cases[] = {
        {"C:\\a\\b", "C:\\a\\b\\c\\d.wav", "c\\d.wav", kRelativeInside},
        {"C:\\a\\b\\", "C:\\a\\b\\c\\d.wav", "c\\d.wav", kRelativeInside},
        {"C:\\a\\b", "C:\\a\\x\\y", "..\\x\\y", kRelativeUpwards},
        {"C:\\a\\b\\", "C:\\a\\x\\y", "..\\x\\y", kRelativeUpwards},
        {"C:\\a\\b", "C:\\a", "..\\..\\a", kRelativeUpwards},
        {"C:\\a\\b", "D:\\a", "", kRelativeNone},
        {"", "C:\\a\\b", "a\\b", kRelativeNoBase},
        {"C:\\A", "C:\\A\\", ".", kRelativeInside},
        {"C:\\A", "c:\\a\\", "", kRelativeNone}, // case-sensitive on this platform
        {"\\\\srv\\share\\a", "\\\\srv\\share\\b\\c", "..\\b\\c", kRelativeUpwards},
        // The Linux root: the first folder is a real folder, not a drive.
        {"\\a\\b", "\\c\\b\\x", "..\\..\\c\\b\\x", kRelativeUpwards},
        {"\\home\\u", "\\home\\u\\x.wav", "x.wav", kRelativeInside},
        {"/", "/home/x", "home\\x", kRelativeInside},
        {"\\home", "\\", "..", kRelativeUpwards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " -> " + c.target);
        int kind = -1;
        EXPECT_SAME(MakeRelativePath(Q(c.base), Q(c.target), &kind), Q(c.expected));
        EXPECT_SAME(kind, c.kind);
        EXPECT_SAME(MakeRelativePath(Q(c.base), Q(c.target)), Q(c.expected));
    }
}

} // namespace
