#include "foundation/patterns/regex.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(RegexTest, CompileSetsStatusAndVector)
{
    struct TCase
    {
        const char* pattern;
        int32_t flags;
        bool valid;
        int32_t vectorSize;
        bool heap;
    };
    const TCase cases[] = {
        {"abc", 0, true, 3, false},               // no group: the small vector
        {"(ab)c", 0, true, 6, true},              // one group needs 6 integers: the heap vector
        {"(a)(b)(c)", 0, true, 12, true},
        {"(ab)c", RegexFirstGroup, true, 6, true},
        {"abc", RegexFirstGroup, false, 0, false}, // the first group is required
        {"a(b", 0, false, 0, false},              // does not compile
        {"[z-a]", 0, false, 0, false},
        {"<[^<]+>", RegexUtf8, true, 3, false},
    };
    for (const TCase& c : cases) {
        TRegex regex(c.pattern, c.flags);
        EXPECT_EQ(regex.isValid(), c.valid) << c.pattern;
        EXPECT_EQ(regex.status(), c.valid ? 0 : -1) << c.pattern;
        EXPECT_EQ(regex.vectorSize(), c.vectorSize) << c.pattern;
        EXPECT_EQ(regex.usesHeapVector(), c.heap) << c.pattern;
    }
    TRegex empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.status(), -1);
    EXPECT_FALSE(empty.compile(nullptr, 0));
}

TEST(RegexTest, ExtractReportsTheMatchOrTheFirstGroup)
{
    struct TCase
    {
        const char* pattern;
        int32_t flags;
        const char* subject;
        const char* expected;
        uint32_t start;
    };
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    const TCase cases[] = {
        {"(ab)c", RegexFirstGroup, "xxabcyy", "ab", 2},
        {"(ab)c", 0, "xxabcyy", "abc", 2},
        {"(ab)c", RegexFirstGroup, "xxabyy", "", kNone},
        {"<[^<]+>", RegexUtf8, "text <tag attr=\"1\"> more", "<tag attr=\"1\">", 5},
        {"abc", RegexCaseless, "xABCx", "ABC", 1},
        {"abc", 0, "xABCx", "", kNone},
        {"<\\!\\[CDATA\\[.*?\\]\\]><\\/", RegexUtf8, "<a><![CDATA[x]]></a>", "<![CDATA[x]]></", 3},
        // The first group took no part in the match: nothing to report.
        {"(x)?b", RegexFirstGroup, "ab", "", kNone},
        {"", 0, "abc", "", 0},
    };
    for (const TCase& c : cases) {
        TRegex regex(c.pattern, c.flags);
        QByteArray result = "stale";
        uint32_t start = 12345;
        EXPECT_EQ(&regex.extract(result, c.subject, &start), &result);
        EXPECT_EQ(result, QByteArray(c.expected)) << c.pattern << " in " << c.subject;
        EXPECT_EQ(start, c.start) << c.pattern << " in " << c.subject;
    }
}

TEST(RegexTest, InvalidExpressionsAndSubjectsNeverMatch)
{
    TRegex broken("a(b", 0);
    QByteArray result = "stale";
    uint32_t start = 0;
    broken.extract(result, "a(b", &start);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(start, std::numeric_limits<uint32_t>::max());
    EXPECT_FALSE(broken.matchesWhole("a(b"));

    TRegex regex("abc", 0);
    regex.extract(result, nullptr);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_FALSE(regex.matchesWhole(nullptr));

    // Bytes that are not UTF-8 in UTF-8 mode: no match, no crash.
    TRegex utf8("a.c", RegexUtf8);
    EXPECT_FALSE(utf8.matchesWhole("a\xC0\x80" "c"));
    EXPECT_TRUE(utf8.matchesWhole("a\xC3\xA9" "c"));
}

TEST(RegexTest, MatchesWholeNeedsTheWholeSubject)
{
    struct TCase
    {
        const char* pattern;
        int32_t flags;
        const char* subject;
        bool expected;
    };
    const TCase cases[] = {
        {"ab+", 0, "abbb", true},
        {"ab+", 0, "abbbc", false},
        {"ab+", 0, "xabbb", false},
        {"(b+)c", RegexFirstGroup, "bbc", false}, // group 1 ends before the subject's end
        {"a(b+)", RegexFirstGroup, "abb", false}, // group 1 starts after 0
        {"(ab+)", RegexFirstGroup, "abb", true},
        {"", 0, "", true},
    };
    for (const TCase& c : cases) {
        TRegex regex(c.pattern, c.flags);
        EXPECT_EQ(regex.matchesWhole(c.subject), c.expected) << c.pattern << " on " << c.subject;
    }
}

TEST(RegexTest, RecompilingReplacesThePattern)
{
    TRegex regex("(a)(b)(c)", 0);
    EXPECT_TRUE(regex.usesHeapVector());
    EXPECT_TRUE(regex.compile("xyz", 0));
    EXPECT_FALSE(regex.usesHeapVector());
    EXPECT_TRUE(regex.matchesWhole("xyz"));
    EXPECT_FALSE(regex.compile("(", 0));
    EXPECT_FALSE(regex.matchesWhole("xyz"));
}

TEST(RegexTest, PathologicalPatternsEndWithNoMatch)
{
    const auto subject = [](size_t count, const char* tail) { return std::string(count, 'a').append(tail); };
    // Exponential backtracking: stopped by the match limit (a hang would
    // meet the test's time-out). The subject holds the required "b", so the
    // search cannot give up before trying.
    TRegex nested("^(a+)+b", 0);
    EXPECT_FALSE(nested.matchesWhole(subject(40, "cb").c_str()));
    // A repeated group over a long subject nests one frame per repetition:
    // stopped by the recursion limit before the stack runs out.
    TRegex deep("^(a|b)*c", 0);
    EXPECT_FALSE(deep.matchesWhole(subject(300000, "xc").c_str()));
    // Moderate subjects still match.
    EXPECT_TRUE(deep.matchesWhole(subject(500, "c").c_str()));
}

TEST(UrlTest, IsUrl)
{
    struct TCase
    {
        const char* text;
        bool expected;
    };
    const TCase cases[] = {
        {"HTTPS://Example.COM/Path/Page", true},
        {"http://example.com/path.", false}, // a full stop cannot end a URL
        {"ftp://example.com/file", false},
        {"http://example.com/a?b=c&d=e#f", true},
        {"http://", false},
        {"http://x", true},
        {" http://example.com", false},
        {"mailto:someone@example.com", false},
        {"", false},
        {nullptr, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsUrl(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST(UrlTest, NormalizeUrl)
{
    struct TCase
    {
        const char* text;
        const char* expected;
    };
    const TCase cases[] = {
        {"  //example.com/path \t", "http://example.com/path"},
        {"HTTP://Example.com/Path", "HTTP://Example.com/Path"},
        {"https://example.com", "https://example.com"},
        {"Ftp://files.example.com", "Ftp://files.example.com"},
        {"   ", ""},
        {"", ""},
        {"example.com", "http://example.com"},
        {"///", "http://"},
        {"httpx://example.com", "http://httpx://example.com"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NormalizeUrl(c.text), QByteArray(c.expected)) << c.text;
        EXPECT_EQ(NormalizeUrl(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
    EXPECT_EQ(NormalizeUrl(static_cast<const char*>(nullptr)), QByteArray());
    EXPECT_EQ(NormalizeUrl(QString::fromUtf8(" //münchen.de ")), QString::fromUtf8("http://münchen.de"));
}

} // namespace
