#include "foundation/patterns/pattern_search.h"

#include <gtest/gtest.h>

namespace {

constexpr char16_t kUncRootPattern[] = u"\\\\[^//*/?<>:\"|\\]+[\\//][^//*/?<>:\"|\\]+";

struct TSearchCase
{
    const char16_t* text;
    const char16_t* pattern;
    int caseSensitive;
    int length;
    int start;
};

TEST(SearchSimplePattern, FindsTheFirstMatchOfLengthOneOrMore)
{
    const TSearchCase cases[] = {
        {u"\\\\srv\\share\\x", kUncRootPattern, 0, 11, 0},
        {u"\\\\SRV\\Share", kUncRootPattern, 0, 11, 0},
        {u"C:\\srv\\share", kUncRootPattern, 0, -1, 0},
        {u"x{abc}y", u"/{.+/}", 1, 5, 1},
        {u"Quality 5", u"Quality [0-9]+", 1, 9, 0},
        {u"bbb", u"a*", 1, 0, 0},     // only empty matches
        {u"", u"a", 1, -1, 0},
        {u"abc", u"(b", 1, -1, 0},    // syntax error
        {u"abc", nullptr, 1, -1, 0},  // no pattern
        {nullptr, u"a*", 1, 0, 0},    // no text: empty
        {u"xABc", u"abc", 0, 3, 1},
        {u"xABc", u"abc", 1, -1, 0},
    };
    for (const TSearchCase& c : cases) {
        int start = -7;
        EXPECT_EQ(SearchSimplePattern(c.text, c.pattern, c.caseSensitive, &start), c.length);
        EXPECT_EQ(start, c.start);
    }
}

TEST(SearchSimplePattern, AcceptsANullStart)
{
    EXPECT_EQ(SearchSimplePattern(u"xab", u"ab", 1, nullptr), 2);
}

} // namespace
