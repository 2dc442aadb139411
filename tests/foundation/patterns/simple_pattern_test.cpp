#include "foundation/patterns/simple_pattern.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Two backslashes, a run of characters outside
// / * ? < > : " | \, a backslash or slash, a second such run.
constexpr char16_t kUncRoot[] = u"\\\\[^//*/?<>:\"|\\]+[\\//][^//*/?<>:\"|\\]+";
// A double-quoted text, or a run of characters other than space and tab.
constexpr char16_t kCueToken[] = u"\"[^\"]*\"|[^ /t]+";

struct TMatchCase
{
    const char16_t* pattern;
    int caseSensitive;
    const char16_t* text;
    int mode;
    int length;
    int start;
};

void PrintTo(const TMatchCase& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.pattern).toStdString() << " on \"" << QString::fromUtf16(c.text).toStdString()
        << "\" mode " << c.mode;
}

class PatternMatchTable : public ::testing::TestWithParam<TMatchCase>
{};

TEST_P(PatternMatchTable, GivesLengthAndStart)
{
    const TMatchCase& c = GetParam();
    TSimplePatternHandle handle;
    CompilePattern(handle, c.pattern, c.caseSensitive);
    int start = -7;
    EXPECT_EQ(MatchPattern(handle, &start, c.text, c.mode, nullptr, nullptr), c.length);
    EXPECT_EQ(start, c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Results, PatternMatchTable,
    ::testing::Values(
        // Drive letter, case-insensitive.
        TMatchCase{u"[a-z]:", 0, u"C:", PatternFirstMatch, 2, 0},
        TMatchCase{u"[a-z]:", 1, u"C:", PatternFirstMatch, -1, 0},
        TMatchCase{kUncRoot, 0, u"\\\\srv\\share\\x", PatternFirstMatch, 11, 0},
        TMatchCase{kUncRoot, 0, u"\\\\srv", PatternFirstMatch, -1, 0},
        TMatchCase{u"/{.+/}", 1, u"x{abc}y", PatternFirstMatch, 5, 1},
        // Only empty matches: the attempt at the last position decides.
        TMatchCase{u"a*", 1, u"bbb", PatternFirstMatch, 0, 0},
        TMatchCase{u"x", 1, u"", PatternFirstMatch, -1, 0},
        TMatchCase{u"^$", 1, u"", PatternFirstMatch, 0, 0},
        TMatchCase{u"$", 1, u"abc", PatternFirstMatch, -1, 0},
        TMatchCase{u"abc$", 1, u"abc", PatternFirstMatch, 3, 0},
        TMatchCase{u"abc$", 1, u"abc\n", PatternFirstMatch, 3, 0},
        TMatchCase{u"abc$", 1, u"abcd", PatternFirstMatch, -1, 0},
        TMatchCase{u"^b", 1, u"a\nb", PatternFirstMatch, 1, 2},
        TMatchCase{u"^b", 1, u"ab", PatternFirstMatch, -1, 0},
        // A ")" or "}" that closes nothing ends the pattern.
        TMatchCase{u"a)b", 1, u"xa", PatternFirstMatch, 1, 1},
        TMatchCase{u"a}b", 1, u"b", PatternFirstMatch, -1, 0},
        // Leftmost, then longest.
        TMatchCase{u"a|ab", 1, u"xab", PatternFirstMatch, 2, 1},
        TMatchCase{u"b|ab", 1, u"xab", PatternFirstMatch, 2, 1},
        TMatchCase{u"colou?r", 1, u"the colour", PatternFirstMatch, 6, 4},
        TMatchCase{u"colou?r", 1, u"color", PatternFirstMatch, 5, 0},
        TMatchCase{u"(ab)+", 1, u"xababab", PatternFirstMatch, 6, 1},
        TMatchCase{u"ABC", 0, u"xabc", PatternFirstMatch, 3, 1},
        TMatchCase{u"abc", 0, u"xABC", PatternFirstMatch, 3, 1},
        TMatchCase{u"ABC", 1, u"xabc", PatternFirstMatch, -1, 0},
        TMatchCase{u"Quality [0-9]+", 1, u"Quality 128 kbps", PatternFirstMatch, 11, 0},
        TMatchCase{u"[0-9]+ kbps", 1, u"VBR 128 kbps", PatternFirstMatch, 8, 4},
        // Classes.
        TMatchCase{u"/d+", 1, u"ab123c", PatternFirstMatch, 3, 2},
        TMatchCase{u"/D+", 1, u"12ab3", PatternFirstMatch, 2, 2},
        TMatchCase{u"/w+", 1, u"  a_1 ", PatternFirstMatch, 3, 2},
        TMatchCase{u"/W", 1, u"ab-", PatternFirstMatch, 1, 2},
        TMatchCase{u"/s", 1, u"ab\tc", PatternFirstMatch, 1, 2},
        TMatchCase{u"/S+", 1, u"  ab ", PatternFirstMatch, 2, 2},
        TMatchCase{u"/l+", 1, u"12ab3", PatternFirstMatch, 2, 2},
        TMatchCase{u"/L+", 1, u"ab12c", PatternFirstMatch, 2, 2},
        TMatchCase{u"/v+", 1, u"1a_2", PatternFirstMatch, 2, 1},
        TMatchCase{u"/V", 1, u"a_1", PatternFirstMatch, 1, 2},
        TMatchCase{u"/X", 1, u"a\u00E9", PatternFirstMatch, 1, 1},
        TMatchCase{u"/bfoo/b", 1, u"a foo b", PatternFirstMatch, 3, 2},
        TMatchCase{u"/bfoo/b", 1, u"afoob", PatternFirstMatch, -1, 0},
        TMatchCase{u"/bfoo", 1, u"foo", PatternFirstMatch, 3, 0},
        TMatchCase{u"/W", 1, u"ab", PatternFirstMatch, -1, 0},
        // Escapes: "/" escapes, a backslash is ordinary.
        TMatchCase{u"//", 1, u"a/b", PatternFirstMatch, 1, 1},
        TMatchCase{u"/*", 1, u"a*", PatternFirstMatch, 1, 1},
        TMatchCase{u"a/tb", 1, u"a\tb", PatternFirstMatch, 3, 0},
        TMatchCase{u"a/nb", 1, u"a\nb", PatternFirstMatch, 3, 0},
        TMatchCase{u"/e", 1, u"x\x1B", PatternFirstMatch, 1, 1},
        TMatchCase{u"\\", 1, u"a\\", PatternFirstMatch, 1, 1},
        TMatchCase{u"a.b", 1, u"a\nb", PatternFirstMatch, -1, 0},
        TMatchCase{u"a.b", 1, u"a-b", PatternFirstMatch, 3, 0},
        TMatchCase{u"a-b?", 1, u"a-", PatternFirstMatch, 2, 0},
        TMatchCase{u"?", 1, u"a?", PatternFirstMatch, 1, 1},
        // Brackets.
        TMatchCase{u"[^abc]", 1, u"abcd", PatternFirstMatch, 1, 3},
        TMatchCase{u"[^abc]", 1, u"abc", PatternFirstMatch, -1, 0},
        TMatchCase{u"[a/]]+", 1, u"x]a]", PatternFirstMatch, 3, 1},
        TMatchCase{u"[x^$]+", 1, u"a^$x", PatternFirstMatch, 3, 1},
        TMatchCase{u"[A-C]+", 0, u"xbca", PatternFirstMatch, 3, 1},
        TMatchCase{u"[a-c/-]+", 1, u"x-b", PatternFirstMatch, 2, 1},
        // "~" before an atom: without captures its branch never matches,
        // with captures it matches what its atom matches.
        TMatchCase{u"~a", 1, u"a", PatternFirstMatch, -1, 0},
        TMatchCase{u"b|~a", 1, u"ab", PatternFirstMatch, 1, 1},
        TMatchCase{u"{x}~a", 1, u"xa", PatternFirstMatch, 2, 0},
        // Captures: the backtracking matcher tries the right alternative
        // first and takes the first path that ends the pattern.
        TMatchCase{u"{a|ab}", 1, u"ab", PatternFirstMatch, 2, 0},
        TMatchCase{u"{ab|a}", 1, u"ab", PatternFirstMatch, 1, 0},
        TMatchCase{u"{a*}", 1, u"bbb", PatternFirstMatch, 0, 0},
        TMatchCase{u"{a}", 1, u"bbb", PatternFirstMatch, -1, 0},
        TMatchCase{u"x{a+}", 1, u"yxaab", PatternFirstMatch, 3, 1},
        // Anchored mode.
        TMatchCase{u"b", 1, u"ab", PatternAnchored, -1, 0},
        TMatchCase{u"a*", 1, u"bbb", PatternAnchored, 0, 0},
        TMatchCase{u"a+", 1, u"aab", PatternAnchored, 2, 0},
        TMatchCase{u"{a+}", 1, u"aab", PatternAnchored, 2, 0},
        TMatchCase{u"{a+}", 1, u"baa", PatternAnchored, -1, 0},
        // All-matches mode gives the first match.
        TMatchCase{u"a+", 1, u"baab a", PatternAllMatches, 2, 1},
        TMatchCase{u"x", 1, u"", PatternAllMatches, -1, 0},
        TMatchCase{u"{b}", 1, u"abab", PatternAllMatches, 1, 1},
        // Unknown modes.
        TMatchCase{u"a", 1, u"a", 1, -1, 0},
        TMatchCase{u"a", 1, u"a", 4, -1, 0},
        TMatchCase{u"{a}", 1, u"a", 1, -1, 0}));

class PatternSyntaxErrors : public ::testing::TestWithParam<const char16_t*>
{};

TEST_P(PatternSyntaxErrors, AreInvalidAndNeverMatch)
{
    TSimplePatternHandle handle;
    EXPECT_FALSE(CompilePattern(handle, GetParam(), 1));
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->valid);
    int start = -7;
    EXPECT_EQ(MatchPattern(handle, &start, u"a**[]ab-a", PatternFirstMatch, nullptr, nullptr), -1);
    EXPECT_EQ(start, 0);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternSyntaxErrors,
                         ::testing::Values(u"**", u"a+*", u"a*+", u"(a", u"[-a]", u"[a-]", u"[ab", u"[^-a]",
                                           u"{a", u"", u"|a", u"a|", u"()", u"{}", u"*a", u"+", u"a]", u"/",
                                           u"[a/", u"[a\nb]", u"[a-c-e]", u"~", u"~*"));

// Collects callback calls as (group, first, last).
using TGroupCalls = std::vector<std::tuple<int, int, int>>;

void RecordCall(int group, int first, int last, const char16_t*, void* userData)
{
    static_cast<TGroupCalls*>(userData)->emplace_back(group, first, last);
}

struct TCallbackCase
{
    const char16_t* pattern;
    const char16_t* text;
    int mode;
    int result;
    TGroupCalls calls;
};

class PatternCallbacks : public ::testing::TestWithParam<TCallbackCase>
{};

TEST_P(PatternCallbacks, ReportMatchesOrGroups)
{
    const TCallbackCase& c = GetParam();
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, c.pattern, 1));
    TGroupCalls calls;
    EXPECT_EQ(MatchPattern(handle, nullptr, c.text, c.mode, &RecordCall, &calls), c.result);
    EXPECT_EQ(calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PatternCallbacks,
    ::testing::Values(
        // Without captures the whole match is reported as group 0.
        TCallbackCase{u"b+", u"abbc", PatternFirstMatch, 2, {{0, 1, 2}}},
        TCallbackCase{u"b+", u"abbcb", PatternAllMatches, 2, {{0, 1, 2}, {0, 4, 4}}},
        TCallbackCase{u"a*", u"bbb", PatternFirstMatch, 0, {}},
        // With captures every group of the successful path.
        TCallbackCase{u"{a+}-{b+}", u"xaa-bbb", PatternFirstMatch, 6, {{0, 1, 2}, {1, 4, 6}}},
        TCallbackCase{u"{a{b}c}", u"abc", PatternFirstMatch, 3, {{1, 1, 1}, {0, 0, 2}}},
        TCallbackCase{u"({a})+", u"aa", PatternFirstMatch, 2, {{0, 0, 0}, {0, 1, 1}}},
        // Empty groups are not reported.
        TCallbackCase{u"{a*}b", u"b", PatternFirstMatch, 1, {}},
        TCallbackCase{u"{a*}", u"bb", PatternFirstMatch, 0, {}},
        TCallbackCase{u"{[0-9]+}", u"a1b22", PatternAllMatches, 1, {{0, 1, 1}, {0, 3, 4}}}));

TEST(PatternCollect, CueSheetLineGivesQuotedTextsAndWords)
{
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, kCueToken, 1));
    QStringList tokens{QStringLiteral("before")};
    EXPECT_EQ(CollectMatches(handle, u"  FILE \"My Song.wav\"\tWAVE ", tokens), 4);
    EXPECT_EQ(tokens, (QStringList{"before", "FILE", "\"My Song.wav\"", "WAVE"}));
}

TEST(PatternCollect, CapturesCollectEachGroup)
{
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, u"{[a-z]+}={[0-9]+}", 1));
    QStringList parts;
    EXPECT_EQ(CollectMatches(handle, u"a=1, bc=23", parts), 4);
    EXPECT_EQ(parts, (QStringList{"a", "1", "bc", "23"}));
}

TEST(PatternMatchedText, GivesFirstMatchOrNull)
{
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, u"/{.+/}", 1));
    EXPECT_EQ(MatchedText(handle, u"x{abc}y"), QStringLiteral("{abc}"));
    EXPECT_TRUE(MatchedText(handle, u"xy").isNull());
    ASSERT_TRUE(CompilePattern(handle, u"a*", 1));
    EXPECT_TRUE(MatchedText(handle, u"bbb").isNull()); // only empty matches
}

TEST(PatternHandle, WithoutProgramNeverMatches)
{
    int start = -7;
    EXPECT_EQ(MatchPattern(TSimplePatternHandle(), &start, u"a", PatternFirstMatch, nullptr, nullptr), -1);
    EXPECT_EQ(start, 0);
    const TSimplePatternHandle empty(new TSimplePattern);
    EXPECT_TRUE(empty->valid);
    EXPECT_EQ(empty->caseSensitive, 1);
    EXPECT_EQ(QString::fromUtf16(empty->metaChars.data()), QString::fromUtf16(kDefaultPatternMetaChars));
    EXPECT_EQ(MatchPattern(empty, &start, u"a", PatternFirstMatch, nullptr, nullptr), -1);
}

TEST(PatternHandle, NullTextIsEmpty)
{
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, u"a*", 1));
    EXPECT_EQ(MatchPattern(handle, nullptr, nullptr, PatternFirstMatch, nullptr, nullptr), 0);
    EXPECT_FALSE(CompilePattern(handle, nullptr, 1));
}

TEST(PatternProgram, HeaderTellsWhetherCapturesExist)
{
    TSimplePatternHandle plain;
    ASSERT_TRUE(CompilePattern(plain, u"ab", 1));
    EXPECT_EQ(plain->program[0].value, kPatternHeaderPlain);
    EXPECT_EQ(plain->program[0].type, PatternSplit);
    const PatternItem& end = plain->program.back();
    EXPECT_EQ(end.type, PatternSplit);
    EXPECT_EQ(end.next1, 0);
    EXPECT_EQ(end.next2, 0);

    TSimplePatternHandle groups;
    ASSERT_TRUE(CompilePattern(groups, u"a{b}", 1));
    EXPECT_EQ(groups->program[0].value, kPatternHeaderGroups);
}

TEST(PatternProgram, CaseInsensitiveLiteralsAreStoredInLowerCase)
{
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, u"Q", 0));
    const PatternItem& literal = handle->program[std::size_t(handle->program[0].next1)];
    EXPECT_EQ(literal.type, PatternChar);
    EXPECT_EQ(literal.value, u'q');
}

TEST(PatternCache, ThreadsCompileAndMatchAtOnce)
{
    // More distinct patterns than the cache holds, so entries come and go
    // while other threads match with programs they share.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                const int n = (i + t) % 16;
                const std::u16string pattern = QStringLiteral("x%1/d*").arg(n).toStdU16String();
                const std::u16string text = (QStringLiteral("ab x%1").arg(n) + u'9').toStdU16String();
                int start = 0;
                TSimplePatternHandle handle;
                if (!CompilePattern(handle, pattern.c_str(), 1)
                    || MatchPattern(handle, &start, text.c_str(), PatternFirstMatch, nullptr, nullptr) != int(text.size()) - 3
                    || start != 3)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Patterns used only here, so that other tests do not disturb the cache order.
std::u16string CachePattern(int i)
{
    return u"cache-test-" + QString::number(i).toStdU16String();
}

TEST(PatternCache, SameTextAndCaseShareOneProgram)
{
    const std::u16string text = CachePattern(0);
    TSimplePatternHandle first;
    TSimplePatternHandle second;
    ASSERT_TRUE(CompilePattern(first, text.c_str(), 1));
    ASSERT_TRUE(CompilePattern(second, text.c_str(), 1));
    EXPECT_EQ(first.data(), second.data());

    TSimplePatternHandle otherCase;
    ASSERT_TRUE(CompilePattern(otherCase, text.c_str(), 0));
    EXPECT_NE(first.data(), otherCase.data());
}

TEST(PatternCache, EleventhPatternEvictsTheLeastRecentlyUsed)
{
    const std::u16string kept = CachePattern(100);
    TSimplePatternHandle original;
    ASSERT_TRUE(CompilePattern(original, kept.c_str(), 1));
    for (int i = 1; i <= 9; ++i) {
        TSimplePatternHandle other;
        ASSERT_TRUE(CompilePattern(other, CachePattern(100 + i).c_str(), 1));
    }
    TSimplePatternHandle again;
    ASSERT_TRUE(CompilePattern(again, kept.c_str(), 1));
    EXPECT_EQ(again.data(), original.data()) << "ten patterns fit";

    for (int i = 1; i <= 10; ++i) {
        TSimplePatternHandle other;
        ASSERT_TRUE(CompilePattern(other, CachePattern(200 + i).c_str(), 1));
    }
    TSimplePatternHandle evicted;
    ASSERT_TRUE(CompilePattern(evicted, kept.c_str(), 1));
    EXPECT_NE(evicted.data(), original.data());
    // The old handle keeps its program.
    EXPECT_EQ(MatchPattern(original, nullptr, kept.c_str(), PatternAnchored, nullptr, nullptr), int(kept.size()));
}

TEST(PatternCache, RecompilingASharedHandleLeavesOthersAlone)
{
    TSimplePatternHandle first;
    ASSERT_TRUE(CompilePattern(first, u"abc-shared", 1));
    TSimplePatternHandle second = first;
    ASSERT_TRUE(TSimplePattern::compile(second, u"xyz-detached", 1));
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->text, QStringLiteral("abc-shared"));
    EXPECT_EQ(MatchPattern(first, nullptr, u"abc-shared", PatternAnchored, nullptr, nullptr), 10);
    EXPECT_EQ(MatchPattern(second, nullptr, u"xyz-detached", PatternAnchored, nullptr, nullptr), 12);
}

TEST(PatternCache, InvalidPatternsAreNotCached)
{
    TSimplePatternHandle first;
    TSimplePatternHandle second;
    EXPECT_FALSE(CompilePattern(first, u"(cache-invalid", 1));
    EXPECT_FALSE(CompilePattern(second, u"(cache-invalid", 1));
    EXPECT_NE(first.data(), second.data());
}

TEST(PatternMetaChars, ACustomTableChangesTheRoles)
{
    TSimplePatternHandle handle(new TSimplePattern);
    handle->metaChars[MetaEscape] = u'\\';
    ASSERT_TRUE(TSimplePattern::compile(handle, u"a\\*", 1));
    EXPECT_EQ(MatchPattern(handle, nullptr, u"a*", PatternAnchored, nullptr, nullptr), 2);
    EXPECT_EQ(MatchPattern(handle, nullptr, u"a/*", PatternAnchored, nullptr, nullptr), -1);
}

// ---------------------------------------------------------------------------
// Limits: no pattern and no subject may exhaust the stack or run without end.

std::u16string Repeat(const char16_t* part, int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

TEST(PatternLimits, DeepNestingIsRejectedWithoutCrash)
{
    struct TCase
    {
        std::u16string pattern;
        bool valid;
    };
    const std::vector<TCase> cases = {
        {Repeat(u"(", 50) + u"a" + Repeat(u")", 50), true},
        {Repeat(u"(", 100) + u"a" + Repeat(u")", 100), true},
        {Repeat(u"(", 101) + u"a" + Repeat(u")", 101), false},
        {Repeat(u"(", 200000) + u"a" + Repeat(u")", 200000), false},
        {Repeat(u"{", 31) + u"a" + Repeat(u"}", 31), true},
        {Repeat(u"{", 32) + u"a" + Repeat(u"}", 32), false},
        {Repeat(u"~", 200000) + u"a", false},
        {Repeat(u"{a}", 300), true}, // many groups in a row, none nested
        {Repeat(u"a|", 200000) + u"b", true},
        {Repeat(u"ab", 100000), true},
    };
    for (const TCase& c : cases) {
        TSimplePatternHandle handle;
        EXPECT_EQ(CompilePattern(handle, c.pattern.c_str(), 1), c.valid) << c.pattern.size();
    }
}

TEST(PatternLimits, LongAlternationStillMatches)
{
    const std::u16string pattern = Repeat(u"a|", 200000) + u"b";
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, pattern.c_str(), 1));
    int start = 0;
    EXPECT_EQ(MatchPattern(handle, &start, u"xxb", PatternFirstMatch, nullptr, nullptr), 1);
    EXPECT_EQ(start, 2);
}

TEST(PatternLimits, EmptyBodyLoopsEnd)
{
    const std::u16string subject = Repeat(u"a", 1000) + u"b";
    struct TCase
    {
        const char16_t* pattern;
        const char16_t* text;
        int mode;
        int length;
    };
    const std::vector<TCase> cases = {
        {u"(a*)*", u"aaa", PatternAnchored, 3},
        {u"(a*)*b", u"aaab", PatternFirstMatch, 4},
        {u"(a*)*c", u"aaab", PatternFirstMatch, -1},
        {u"{(a*)*}", u"aaa", PatternAnchored, 3},
        {u"{(a*)*}b", subject.c_str(), PatternFirstMatch, 1001},
        {u"{(a*)*}c", subject.c_str(), PatternFirstMatch, -1},
        {u"{(a?)*}c", subject.c_str(), PatternFirstMatch, -1},
        {u"{((a*)*)*}b", u"aab", PatternAnchored, 3},
        {u"{(/b)*}a", u"a", PatternAnchored, 1},
        {u"{(^)*}a", u"a", PatternAnchored, 1},
        {u"{($)+}", u"", PatternAnchored, 0},
        {u"(a|(b*))*c", u"ababc", PatternAnchored, 5},
        {u"{(a|(b*))*}c", u"ababc", PatternAnchored, 5},
    };
    for (const TCase& c : cases) {
        TSimplePatternHandle handle;
        ASSERT_TRUE(CompilePattern(handle, c.pattern, 1)) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(MatchPattern(handle, nullptr, c.text, c.mode, nullptr, nullptr), c.length)
            << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(PatternLimits, PathologicalBacktrackingStaysLinear)
{
    const std::u16string as = Repeat(u"a", 100000);
    const std::vector<const char16_t*> patterns = {
        u"{(a|a)*}b", u"{(a|aa)*}c", u"{(a+)+}b", u"{(a*)*a*a*a*}b", u"{a*a*a*a*a*}b", u"(a|a)*b", u"(a+)+b"};
    for (const char16_t* pattern : patterns) {
        TSimplePatternHandle handle;
        ASSERT_TRUE(CompilePattern(handle, pattern, 1));
        EXPECT_EQ(MatchPattern(handle, nullptr, as.c_str(), PatternFirstMatch, nullptr, nullptr), -1)
            << QString::fromUtf16(pattern).toStdString();
        EXPECT_EQ(MatchPattern(handle, nullptr, (as + u"b").c_str(), PatternAnchored, nullptr, nullptr),
                  pattern[std::char_traits<char16_t>::length(pattern) - 1] == u'b' ? 100001 : -1)
            << QString::fromUtf16(pattern).toStdString();
    }
}

class PatternOneMegabyte : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_line = new std::u16string(Repeat(u"abcdefgh", 1 << 17)); } // 1 MB characters
    static void TearDownTestSuite()
    {
        delete s_line;
        s_line = nullptr;
    }
    static const char16_t* line() { return s_line->c_str(); }
    static int length() { return int(s_line->size()); }

    static std::u16string* s_line;
};

std::u16string* PatternOneMegabyte::s_line = nullptr;

TEST_F(PatternOneMegabyte, FirstMatchModes)
{
    struct TCase
    {
        const char16_t* pattern;
        int length;
        int start;
    };
    const std::vector<TCase> cases = {
        {u"a.*z", -1, 0},         // every start scans to the end
        {u"h.*", length() - 7, 7},
        {u"[a-h]+", length(), 0},
        {u"habcdefgh$", 9, length() - 9},
        {u"/d", -1, 0},
        {u"{a.*z}", -1, 0},
        {u"{[a-h]+}", length(), 0},
        {u"{.*}", length(), 0},
        {u"{g}h$", 2, length() - 2},
    };
    for (const TCase& c : cases) {
        TSimplePatternHandle handle;
        ASSERT_TRUE(CompilePattern(handle, c.pattern, 1));
        int start = -7;
        EXPECT_EQ(MatchPattern(handle, &start, line(), PatternFirstMatch, nullptr, nullptr), c.length)
            << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(start, c.start) << QString::fromUtf16(c.pattern).toStdString();
    }
}

void CountCall(int, int, int, const char16_t*, void* userData)
{
    ++*static_cast<int*>(userData);
}

TEST_F(PatternOneMegabyte, AllMatchesModes)
{
    struct TCase
    {
        const char16_t* pattern;
        int calls;
    };
    const std::vector<TCase> cases = {
        {u"a", length() / 8},
        {u"{c}d", length() / 8},
        {u"[a-d]+", length() / 8},
    };
    for (const TCase& c : cases) {
        TSimplePatternHandle handle;
        ASSERT_TRUE(CompilePattern(handle, c.pattern, 1));
        int calls = 0;
        EXPECT_EQ(MatchPattern(handle, nullptr, line(), PatternAllMatches, &CountCall, &calls) > 0, true);
        EXPECT_EQ(calls, c.calls) << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST_F(PatternOneMegabyte, RescansOverTheLimitGiveNoMatch)
{
    // Each match "a" leaves a thread alive to the end of the line, so
    // collecting every match would rescan the line once per match.
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, u"a|a[^x]*z", 1));
    int start = -7;
    EXPECT_EQ(MatchPattern(handle, &start, line(), PatternAllMatches, nullptr, nullptr), -1);
    EXPECT_EQ(start, 0);
    // The first match alone is one pass.
    EXPECT_EQ(MatchPattern(handle, &start, line(), PatternFirstMatch, nullptr, nullptr), 1);
}

TEST(PatternLimits, ProgramsLargerThanTheInlineListsStillMatch)
{
    const std::u16string pattern = Repeat(u"(a|b)", 1500);
    TSimplePatternHandle handle;
    ASSERT_TRUE(CompilePattern(handle, pattern.c_str(), 1));
    ASSERT_GT(handle->programSize(), 1000);
    std::u16string text = u"x";
    text += Repeat(u"ab", 800);
    int start = 0;
    EXPECT_EQ(MatchPattern(handle, &start, text.c_str(), PatternFirstMatch, nullptr, nullptr), 1500);
    EXPECT_EQ(start, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Both matchers against the plain algorithms they stand for: the state-list
// simulation run from each start in turn, and the unbounded recursive
// backtracker (where it ends), over random small patterns and texts.

namespace reference {

bool Consumes(const std::vector<PatternItem>& program, int item, const std::u16string& text, int pos)
{
    if (pos >= int(text.size()))
        return false;
    const PatternItem& it = program[std::size_t(item)];
    const char16_t c = text[std::size_t(pos)];
    switch (it.type) {
    case PatternAny: return c != u'\n';
    case PatternChar: return it.value == c;
    case PatternBracket: {
        bool any = false;
        for (int i = item + 1; program[std::size_t(i)].type != PatternSplit; ++i) {
            const PatternItem& m = program[std::size_t(i)];
            any = any || (m.type == PatternRange ? (m.value <= c && c <= m.next1) : m.value == c);
        }
        return any != (it.next2 != 0);
    }
    default: return false;
    }
}

bool WordAt(const std::u16string& text, int pos)
{
    return pos >= 0 && pos < int(text.size()) && (text[std::size_t(pos)] == u'a' || text[std::size_t(pos)] == u'b');
}

// Zero-width items that hold at pos; other items are for the caller. The
// state-list matcher takes a word boundary at the end of the text for
// granted, the backtracker asks the predicate there too.
bool ZeroWidthHolds(const PatternItem& it, const std::u16string& text, int pos, bool boundaryAtEnd)
{
    const int length = int(text.size());
    switch (it.type) {
    case PatternLineStart: return pos == 0 || text[std::size_t(pos - 1)] == u'\n';
    case PatternLineEnd: return pos == length || text[std::size_t(pos)] == u'\n';
    case PatternClass:
        return (boundaryAtEnd && pos == length) || (pos == 0 ? WordAt(text, 0) : WordAt(text, pos - 1) != WordAt(text, pos));
    default: return false;
    }
}

// The longest match from start, or -1 (state sets, one start).
int LongestAt(const std::vector<PatternItem>& program, const std::u16string& text, int start)
{
    std::vector<int> current{program[0].next1};
    int best = -1;
    for (int pos = start;; ++pos) {
        std::vector<bool> seen(program.size(), false);
        std::vector<int> consuming;
        for (std::size_t i = 0; i < current.size(); ++i) {
            const int x = current[i];
            if (seen[std::size_t(x)])
                continue;
            seen[std::size_t(x)] = true;
            if (x == 0) {
                best = pos - start;
                continue;
            }
            const PatternItem& it = program[std::size_t(x)];
            if (it.type == PatternSplit) {
                current.push_back(it.next2);
                current.push_back(it.next1);
            } else if (it.type == PatternLineStart || it.type == PatternLineEnd || it.type == PatternClass) {
                if (ZeroWidthHolds(it, text, pos, true))
                    current.push_back(it.next1);
            } else {
                consuming.push_back(x);
            }
        }
        std::vector<int> next;
        for (int x : consuming) {
            if (Consumes(program, x, text, pos))
                next.push_back(program[std::size_t(x)].next1);
        }
        if (next.empty())
            return best;
        current = next;
    }
}

using TRecords = std::vector<std::tuple<bool, int, int>>; // open, group, index

// The recursive backtracker without memory; -2 when it runs too long.
int Backtrack(const std::vector<PatternItem>& program, const std::u16string& text, int item, int pos, int& steps,
              TRecords* records = nullptr)
{
    if (++steps > 20000) // also bounds the recursion depth
        return -2;
    const PatternItem& it = program[std::size_t(item)];
    switch (it.type) {
    case PatternSplit: {
        if (it.next1 == 0)
            return pos;
        if (it.next1 == it.next2)
            return Backtrack(program, text, it.next1, pos, steps, records);
        const int first = Backtrack(program, text, it.next2, pos, steps, records);
        return first != -1 ? first : Backtrack(program, text, it.next1, pos, steps, records);
    }
    case PatternLineStart:
    case PatternLineEnd:
    case PatternClass:
        return ZeroWidthHolds(it, text, pos, false) ? Backtrack(program, text, it.next1, pos, steps, records) : -1;
    case PatternOpenGroup:
    case PatternCloseGroup: {
        // The records of the successful path stay behind.
        if (records)
            records->emplace_back(it.type == PatternOpenGroup, it.value, it.type == PatternOpenGroup ? pos : pos - 1);
        const int end = Backtrack(program, text, it.next1, pos, steps, records);
        if (end == -1 && records)
            records->pop_back();
        return end;
    }
    default:
        return Consumes(program, item, text, pos) ? Backtrack(program, text, it.next1, pos + 1, steps, records) : -1;
    }
}

// Every match as the callbacks would see it; -2 when an attempt ran too long.
int AllMatches(const std::vector<PatternItem>& program, const std::u16string& text, bool backtrack, TGroupCalls& calls)
{
    int first = -1;
    int pos = 0;
    do {
        int end;
        TRecords records;
        if (backtrack) {
            int steps = 0;
            end = Backtrack(program, text, program[0].next1, pos, steps, &records);
            if (end == -2)
                return -2;
        } else {
            const int length = LongestAt(program, text, pos);
            end = length < 0 ? -1 : pos + length;
        }
        if (backtrack && end >= 0) {
            std::vector<std::size_t> open;
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (std::get<0>(records[i])) {
                    open.push_back(i);
                } else if (!open.empty()) {
                    const auto& opening = records[open.back()];
                    open.pop_back();
                    if (std::get<2>(records[i]) >= std::get<2>(opening))
                        calls.emplace_back(std::get<1>(opening), std::get<2>(opening), std::get<2>(records[i]));
                }
            }
        }
        if (end > pos) {
            if (first < 0)
                first = end - pos;
            if (!backtrack)
                calls.emplace_back(0, pos, end - 1);
            pos = end;
        } else {
            ++pos;
        }
    } while (pos < int(text.size()));
    return first;
}

// First-match mode over per-start attempts; -2 when an attempt ran too long.
int FirstMatch(const std::vector<PatternItem>& program, const std::u16string& text, bool backtrack, int& start)
{
    start = 0;
    const int last = text.empty() ? 0 : int(text.size()) - 1;
    int result = -1;
    for (int pos = 0; pos <= last; ++pos) {
        int length;
        if (backtrack) {
            int steps = 0;
            const int end = Backtrack(program, text, program[0].next1, pos, steps);
            if (end == -2)
                return -2;
            length = end < 0 ? -1 : end - pos;
        } else {
            length = LongestAt(program, text, pos);
        }
        if (length > 0) {
            start = pos;
            return length;
        }
        result = length < 0 ? -1 : 0;
    }
    return result;
}

} // namespace reference

std::u16string RandomPattern(std::uint32_t& seed, int depth)
{
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    static const char16_t* const atoms[] = {u"a", u"b", u".", u"[ab]", u"[^a]", u"^", u"$", u"/b", u"a"};
    std::u16string pattern;
    const int count = 1 + int(next(3));
    for (int i = 0; i < count; ++i) {
        const std::uint32_t kind = next(10);
        if (depth < 3 && kind < 3) {
            pattern += kind < 2 ? u'(' : u'{';
            pattern += RandomPattern(seed, depth + 1);
            pattern += kind < 2 ? u')' : u'}';
        } else {
            pattern += atoms[next(9)];
        }
        static const char16_t* const quantifiers[] = {u"", u"", u"*", u"+", u"?"};
        pattern += quantifiers[next(5)];
    }
    if (next(4) == 0) {
        pattern += u'|';
        pattern += RandomPattern(seed, depth + 1);
    }
    return pattern;
}

TEST(PatternReference, BothMatchersAgreeWithThePlainAlgorithms)
{
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::u16string pattern = RandomPattern(seed, 0);
        std::u16string text;
        const int length = int(next(9));
        for (int i = 0; i < length; ++i)
            text += u"ab\n-"[next(4)];
        TSimplePatternHandle handle;
        if (!CompilePattern(handle, pattern.c_str(), 1))
            continue;
        int expectedStart = 0;
        const int expected = reference::FirstMatch(handle->program, text, handle->hasGroups(), expectedStart);
        if (expected == -2)
            continue; // the plain backtracker loops on an empty iteration here
        int start = -7;
        const int result = MatchPattern(handle, &start, text.c_str(), PatternFirstMatch, nullptr, nullptr);
        ASSERT_EQ(result, expected) << QString::fromStdU16String(pattern).toStdString() << " on " << QString::fromStdU16String(text).toStdString();
        ASSERT_EQ(start, expectedStart) << QString::fromStdU16String(pattern).toStdString() << " on " << QString::fromStdU16String(text).toStdString();

        int steps = 0;
        const int anchoredEnd = handle->hasGroups() ? reference::Backtrack(handle->program, text, handle->program[0].next1, 0, steps)
                                                    : reference::LongestAt(handle->program, text, 0);
        if (anchoredEnd == -2)
            continue;
        ASSERT_EQ(MatchPattern(handle, nullptr, text.c_str(), PatternAnchored, nullptr, nullptr), anchoredEnd)
            << QString::fromStdU16String(pattern).toStdString() << " anchored on " << QString::fromStdU16String(text).toStdString();

        TGroupCalls expectedCalls;
        const int expectedAll = reference::AllMatches(handle->program, text, handle->hasGroups(), expectedCalls);
        if (expectedAll == -2)
            continue;
        TGroupCalls calls;
        ASSERT_EQ(MatchPattern(handle, nullptr, text.c_str(), PatternAllMatches, &RecordCall, &calls), expectedAll)
            << QString::fromStdU16String(pattern).toStdString() << " all on " << QString::fromStdU16String(text).toStdString();
        ASSERT_EQ(calls, expectedCalls)
            << QString::fromStdU16String(pattern).toStdString() << " all on " << QString::fromStdU16String(text).toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 5000);
}
