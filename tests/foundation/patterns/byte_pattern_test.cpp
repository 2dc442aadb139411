#include "foundation/patterns/byte_pattern.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TMatchResult
{
    int length = -1; // -1: no match
    std::string captures;
};

// Matches at the subject's first byte; the closed captures joined with "|".
TMatchResult MatchAtStart(const char* pattern, const std::string& subject)
{
    TPatternMatchState state;
    state.subjectStart = subject.data();
    state.subjectEnd = subject.data() + subject.size();
    const char* end = MatchPattern(state, subject.data(), pattern);
    TMatchResult result;
    if (!end)
        return result;
    result.length = int(end - subject.data());
    for (int i = 0; i < state.level; ++i) {
        if (i > 0)
            result.captures += "|";
        result.captures.append(state.captures[i].start, std::size_t(state.captures[i].length));
    }
    return result;
}

struct TPatternCase
{
    const char* pattern;
    std::string subject;
    int length;
    const char* captures = "";
};

void PrintTo(const TPatternCase& c, std::ostream* os)
{
    *os << "\"" << c.pattern << "\" on \"" << c.subject << "\"";
}

class BytePatternTest : public ::testing::TestWithParam<TPatternCase>
{
};

TEST_P(BytePatternTest, MatchesAsTheSyntaxSays)
{
    const TPatternCase& c = GetParam();
    const TMatchResult result = MatchAtStart(c.pattern, c.subject);
    EXPECT_EQ(result.length, c.length);
    if (c.length >= 0) {
        EXPECT_EQ(result.captures, c.captures);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, BytePatternTest, ::testing::Values(
    TPatternCase{"abc", "abcd", 3},
    TPatternCase{"abc", "abd", -1},
    TPatternCase{"a.c", "a\tc", 3},
    TPatternCase{".", "", -1},
    TPatternCase{"", "xyz", 0},
    TPatternCase{"{x}", "{x}", 3},                     // curly braces are ordinary
    // Classes and their complements.
    TPatternCase{"/d/d", "42", 2},
    TPatternCase{"/D", "4", -1},
    TPatternCase{"/l/L", "a1", 2},
    TPatternCase{"/w+", "ab12_", 4},
    TPatternCase{"/W", "_", 1},
    // The blank class: space and tab, not a newline.
    TPatternCase{"/s", " ", 1},
    TPatternCase{"/s", "\t", 1},
    TPatternCase{"/s", "\n", -1},
    TPatternCase{"/S", "\n", 1},
    // Escaped ordinary bytes.
    TPatternCase{"/[", "[", 1},
    TPatternCase{"//", "/", 1},
    TPatternCase{"/.", "x", -1},
    TPatternCase{"/.", ".", 1},
    TPatternCase{"/(/)", "()", 2},
    // Sets.
    TPatternCase{"[abc]+", "cabx", 3},
    TPatternCase{"[^abc]+", "xyza", 3},
    TPatternCase{"[a-f]+", "cafeg", 4},
    TPatternCase{"[/d.]+", "3.14x", 4},
    TPatternCase{"[]]", "]", 1},                      // a set that begins with a closing bracket
    TPatternCase{"[]a]+", "a]a]b", 4},
    TPatternCase{"[^]]+", "ab]", 2},
    TPatternCase{"[^/]]*", "xy]", 2},
    TPatternCase{"[a-]", "-", 1},                     // a minus sign at the end is a member
    TPatternCase{"[\x80-\xFF]+", "\xC3\xA9x", 2},     // ranges compare unsigned bytes
    // Repetitions.
    TPatternCase{"a*", "aaab", 3},
    TPatternCase{"a*b", "b", 1},
    TPatternCase{"a+", "b", -1},
    TPatternCase{"a+b", "aaab", 4},
    TPatternCase{"a-b", "aaab", 4},
    TPatternCase{"(a-)", "aaab", 0, ""},              // shortest first
    TPatternCase{"(a*)", "aaab", 3, "aaa"},           // longest first
    TPatternCase{"(a*)a", "aaab", 3, "aa"},           // gives back what the rest needs
    TPatternCase{"ab?c", "ac", 2},
    TPatternCase{"ab?c", "abc", 3},
    TPatternCase{"(a?)a", "a", 1, ""},                // the optional item gives way
    // Captures and back-references.
    TPatternCase{"(a)(b)", "ab", 2, "a|b"},
    TPatternCase{"((a)b)", "ab", 2, "ab|a"},
    TPatternCase{"(/w+)=/1", "ab=ab", 5, "ab"},
    TPatternCase{"(/w+)=/1", "ab=ac", -1},
    TPatternCase{"(a)(b)/2/1", "abba", 4, "a|b"},
    // Balanced runs and frontiers.
    TPatternCase{"/b()", "(a(b)c)d", 7},
    TPatternCase{"/b()", "(a(b)c", -1},
    TPatternCase{"/b{}x", "{{}}x", 5},
    TPatternCase{"/f[/w]/w+", "word", 4},
    TPatternCase{"/f[/w]", "", -1},
    TPatternCase{"a/f[/W]", "a", 1},                  // the end counts as NUL
    TPatternCase{"a/f[/W]", "ab", -1},
    // The subject end.
    TPatternCase{"ab$", "ab", 2},
    TPatternCase{"ab$", "abc", -1},
    TPatternCase{"a$b", "a$b", 3},                    // a dollar sign elsewhere is ordinary
    // Malformed patterns fail without reading past their end.
    TPatternCase{"[abc", "a", -1},
    TPatternCase{"a/", "a/", -1},
    TPatternCase{"/b(", "((", -1},
    TPatternCase{"/fx", "x", -1}));

TEST(BytePatternTest, MatchesOnlyInsideTheSubject)
{
    const char text[] = "abcdef";
    TPatternMatchState state;
    state.subjectStart = text;
    state.subjectEnd = text + 3; // "abc" only
    EXPECT_EQ(MatchPattern(state, text, "abcd"), nullptr);
    EXPECT_EQ(MatchPattern(state, text, "abc$"), text + 3);
    EXPECT_EQ(MatchPattern(state, text, ".*"), text + 3);
    EXPECT_EQ(MatchPattern(state, text + 4, "e"), nullptr); // outside the subject
    EXPECT_EQ(MatchPattern(state, nullptr, "a"), nullptr);
}

TEST(BytePatternTest, TooManyCapturesFailInsteadOfOverflowing)
{
    std::string pattern;
    for (int i = 0; i < 33; ++i)
        pattern += "(a)";
    EXPECT_EQ(MatchAtStart(pattern.c_str(), std::string(33, 'a')).length, -1);
    pattern.resize(32 * 3);
    EXPECT_EQ(MatchAtStart(pattern.c_str(), std::string(32, 'a')).length, 32);
}

TEST(BytePatternTest, MisusedCapturesWarnOnceAndUseTheFirstSlot)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture log;
        // A closing parenthesis without an open capture closes the first slot again.
        TMatchResult r = MatchAtStart("(a)b)", "abx");
        if (r.length != 2 || r.captures != "ab")
            return "close without open: " + std::to_string(r.length) + " " + r.captures;
        // A reference to a capture that does not exist uses the first one.
        r = MatchAtStart("(a)/2", "aa");
        if (r.length != 2)
            return "reference to a missing capture: " + std::to_string(r.length);
        // A reference to an open capture, with the first slot open too: no match.
        r = MatchAtStart("(a/1)", "aa");
        if (r.length != -1)
            return "reference to an open capture matched";
        r = MatchAtStart(")a", "a");
        if (r.length != 1)
            return "close without any capture: " + std::to_string(r.length);
        r = MatchAtStart("/1", "a");
        if (r.length != -1)
            return "reference without any capture matched";
        const std::vector<TCapturedMessage> messages = log.take();
        if (messages.size() != 2)
            return "expected two warnings, got " + std::to_string(messages.size());
        if (messages[0].category != "Log.NoGoZone" || messages[0].text != "EndCapture (251)" ||
            messages[0].type != QtWarningMsg)
            return "first warning: " + messages[0].text.toStdString();
        if (messages[1].category != "Log.NoGoZone" || messages[1].text != "MatchCapture (271)")
            return "second warning: " + messages[1].text.toStdString();
        return {};
    });
}

TEST(CDataSectionTest, ExtractsTheFirstSectionWithBracedContent)
{
    struct TCase
    {
        const char* text;
        const char* expected;
    };
    const TCase cases[] = {
        {"<v><![CDATA[{\"a\":1}]]></v>", "<![CDATA[{\"a\":1}]]>"},
        {"<![CDATA[{}]]>", "<![CDATA[{}]]>"},
        {"<v><![CDATA[plain]]></v>", ""},                   // content does not start with a brace
        {"<v><![CDATA[{a]b}]]></v>", ""},                   // content holds a closing bracket
        {"<v><![CDATA[{a}x]]></v>", ""},                    // content does not end with a brace
        {"<![CDATA[x]]><![CDATA[{y}]]>", "<![CDATA[{y}]]>"}, // the first section that qualifies
        {"<![CDATA[{unterminated}", ""},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExtractCDataSection(c.text), QByteArray(c.expected)) << c.text;
    EXPECT_EQ(ExtractCDataSection(nullptr), QByteArray());
}

TEST(WholeRegularExpressionTest, TheMatchMustCoverTheSubject)
{
    struct TCase
    {
        const char* pattern;
        const char* subject;
        bool expected;
    };
    const TCase cases[] = {
        {"[a-z]+", "name", true},
        {"[a-z]+", "name1", false},
        {"[a-z]+", "1name", false},
        {"[a-z]*", "", true},
        {"a|ab", "ab", false}, // the first alternative wins and stops short
        {"ab|a", "ab", true},
        {"(", "(", false},     // an invalid expression matches nothing
    };
    for (const TCase& c : cases) {
        const QString subject = QString::fromUtf8(c.subject);
        EXPECT_EQ(MatchesWholeRegularExpression(subject, QRegularExpression(c.pattern)), c.expected)
            << c.pattern << " on " << c.subject;
    }
    const QString text = "xx-name-yy";
    EXPECT_TRUE(MatchesWholeRegularExpression(QStringView(text).mid(3, 4), QRegularExpression("[a-z]+")));
}

} // namespace
