#include "foundation/paths/path_validity.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "tests/foundation/text/text_expect.h"
#include "tests/support/utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PathValidity, IsValidPath)
{
    const struct
    {
        const char* path;
        bool rootAlone;
        bool edgeSpaces;
        bool expected;
    } cases[] = {
        {"C:\\Music\\a.wav", false, false, true},
        {"c:/Music/a.wav", false, false, true},
        {"C:\\", false, false, false},
        {"C:\\", true, false, true},
        {"C:", true, false, true},
        {"Music\\a.wav", false, false, false},  // no drive
        {"a.wav", true, false, false},          // one part without a root
        {"C:\\a\\\\b", false, false, false},    // empty part
        {"C:\\a\\..\\b", false, false, false},
        {"C:\\a\\.\\b", false, false, false},
        {"C:\\a\\b\\", false, false, true},     // a trailing separator is dropped
        {"\\\\server\\share\\a.wav", false, false, true},
        {"\\\\server\\share", false, false, false},
        {"\\\\server\\share", true, false, false}, // only a one-part path takes the root-alone test
        {"\\\\ser:ver\\share\\a.wav", false, false, false},
        {"C:\\AUX\\a.wav", false, false, false},
        {"C:\\aux1\\a.wav", false, false, true},
        {"C:\\a\\b?.wav", false, false, false},
        {"C:\\a\\b.", false, false, false},     // strict names
        {"C:\\a\\ b", false, false, false},
        {"C:\\a\\b\tc", false, false, false},
        {"1:\\a", false, false, false},
        {"", true, false, false},
        // The root folder of an absolute path on this platform.
        {"\\home\\u\\a.wav", false, false, true},
        {"/home/u/a.wav", false, false, true},
        {"\\", true, false, true},
        {"\\", false, false, false},
        {"\\home\\con", false, false, false},
        {"\\home\\a:b", false, false, false},
        {"//home/a.wav", false, false, false},  // two slashes: an empty name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(IsValidPath(Q(c.path), c.rootAlone, c.edgeSpaces), c.expected);
    }
}

TEST(PathValidity, ValidFileNameAlwaysTestsReservedNames)
{
    EXPECT_SAME(ValidFileName(Q("NUL"), false, false, false, u'_'), Q("_NUL"));
    EXPECT_SAME(ValidFileName(Q("lpt9.txt"), false, true, false, u'_'), Q("_lpt9.txt"));
    EXPECT_SAME(ValidFileName(Q("a/b"), true, false, false, u'_'), Q("a/b"));
    EXPECT_SAME(ValidFileName(Q("a/b"), false, false, false, u'_'), Q("a_b"));
    EXPECT_SAME(ValidFileName(Q("::"), false, false, true, u'_'), Q("X"));
    const QString original = Q("a?b");
    EXPECT_SAME(ValidFileName(original, false, false, false, u'-'), Q("a-b"));
    EXPECT_SAME(original, Q("a?b")); // the argument is a copy
}

TEST(PathValidity, MakeValidPath)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\My:Music\\take?1.wav", "C:\\My_Music\\take_1.wav"},
        {"C:\\a\\\\b\\", "C:\\a\\b"},
        {"\\\\srv\\share\\con\\x", "\\\\srv\\share\\_con\\x"},
        {"\\home\\u\\**", "\\home\\u\\X"},
        {"rel\\a|b", "rel\\a_b"},
        {"C:\\name. ", "C:\\name. "}, // not strict
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_SAME(MakeValidPath(Q(c.path)), TPath(Q(c.expected)));
    }
}

TEST(PathValidity, MakeValidPathUsesTheCurrentReplacementCharacter)
{
    SetFileNameReplacementChar(u'-');
    EXPECT_SAME(MakeValidPath(Q("C:\\a<b")), TPath(Q("C:\\a-b")));
    SetFileNameReplacementChar(QChar(0));
    EXPECT_SAME(MakeValidPath(Q("C:\\a<b")), TPath(Q("C:\\ab")));
    SetFileNameReplacementChar(u'_');
}

} // namespace
