#include "foundation/text/wide_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WideString, ToIntParsesAndSaturates)
{
    struct TCase
    {
        const char16_t* text;
        int32_t expected;
    };
    const std::vector<TCase> cases = {
        {u"  -2147483649", -2147483647 - 1},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"99999999999999999999999", 2147483647},
        {u"12ab", 12},
        {u"x", 0},
        {u"", 0},
        {u"\t+7", 7},
        {u"- 5", 0},
        {u"0042", 42},
        {u"1 2", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        EXPECT_EQ(WideToInt(c.text), c.expected);
    }
    EXPECT_EQ(WideToInt(nullptr), 0);
}

TEST(WideString, CompareAndCompareN)
{
    EXPECT_EQ(WideCompare(u"abc", u"abc"), 0);
    EXPECT_EQ(WideCompare(u"abc", u"abd"), -1);
    EXPECT_EQ(WideCompare(u"abd", u"abc"), 1);
    EXPECT_EQ(WideCompare(u"ab", u"abc"), -1);
    EXPECT_EQ(WideCompare(u"\uFFFF", u"a"), 1); // units compare unsigned

    struct TCase
    {
        const char16_t* a;
        const char16_t* b;
        size_t n;
        int expected;
    };
    const std::vector<TCase> cases = {
        {u"abc", u"abd", 0, 0},
        {u"abc", u"abd", 2, 0},
        {u"abc", u"abd", 3, 'c' - 'd'},
        {u"abc", u"abd", 10, 'c' - 'd'},
        {u"ab", u"abc", 5, -'c'},
        {u"abc", u"ab", 5, 'c'},
        {u"same", u"same", 100, 0},
        {u"x", u"y", 1, 'x' - 'y'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(WideCompareN(c.a, c.b, c.n), c.expected);
    }
}

TEST(WideString, Searches)
{
    const char16_t* text = u"name.tar.gz";
    EXPECT_EQ(WideFind(text, u"tar"), text + 5);
    EXPECT_EQ(WideFind(text, u""), text);
    EXPECT_EQ(WideFind(text, u"gzz"), nullptr);
    const char16_t* aab = u"aab";
    EXPECT_EQ(WideFind(aab, u"ab"), aab + 1);

    EXPECT_EQ(WideFindChar(text, u'.'), text + 4);
    EXPECT_EQ(WideFindChar(text, u'\0'), text + 11);
    EXPECT_EQ(WideFindChar(text, u'x'), nullptr);

    EXPECT_EQ(WideFindAnyOf(text, u"zg."), text + 4);
    EXPECT_EQ(WideFindAnyOf(text, u"XY"), nullptr);
    EXPECT_EQ(WideSpanNotOf(text, u".r"), 4u);
    EXPECT_EQ(WideSpanNotOf(text, u"Q"), 11u);
    EXPECT_EQ(WideSpanNotOf(text, u"n"), 0u);

    EXPECT_EQ(WideExtension(text), text + 8);
    EXPECT_EQ(WideExtension(u"noext"), nullptr);
    EXPECT_EQ(WideLength(text), 11u);
    EXPECT_EQ(WideLength(u""), 0u);
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_TRUE(IsBlank(u' '));
    EXPECT_TRUE(IsBlank(u'\t'));
    EXPECT_FALSE(IsBlank(u'\n'));
    EXPECT_FALSE(IsBlank(u'\u00A0'));
}

TEST(WideString, CopyAppendFill)
{
    char16_t buffer[16];
    EXPECT_EQ(WideCopy(buffer, u"ab"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(WideAppend(buffer, u"cd"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    WideAppend(buffer, u"");
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(WideFill(buffer + 1, u'-', 2), buffer + 1);
    EXPECT_EQ(std::u16string(buffer), u"a--d");
    WideFill(buffer, u'x', 0);
    EXPECT_EQ(buffer[0], u'a');
}
