#include "foundation/text/replace_all.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplaceAll, Table)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        bool wholeWords;
        bool keepCase;
        const char* expected;
    };
    const Case cases[] = {
        {"a;b;c", ";", "\n", false, false, "a\nb\nc"},
        {"a\r\nb\r\n", "\r\n", "\n", false, false, "a\nb\n"},
        // The search resumes after the replaced occurrence.
        {"aaaa", "aa", "a", false, false, "aa"},
        {"x", "x", "xx", false, false, "xx"},
        {"abc", "", "z", false, false, "abc"},
        {"", "a", "b", false, false, ""},
        {"abc", "d", "e", false, false, "abc"},
        {"abc", "abc", "", false, false, ""},
        {"cat concat cat_1 cat.", "cat", "dog", true, false, "dog concat cat_1 dog."},
        {"cat9 cat", "cat", "dog", true, false, "cat9 dog"},
        {"cat", "cat", "dOG", false, true, "dog"},
        {"CAT", "CAT", "dog", false, true, "DOG"},
        {"Cat", "Cat", "dOG", false, true, "Dog"},
        {"cAt", "cAt", "dOG", false, true, "dOG"},
        {"12", "12", "dOG", false, true, "dOG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray text = c.text;
        ReplaceAll(text, c.pattern, c.replacement, c.wholeWords, c.keepCase);
        EXPECT_EQ(text, QByteArray(c.expected));
    }
}

TEST(TextCaseClass, Table)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},       {"123_.", 0}, {"abc", 1},  {"a1b", 1},   {"ABC", 2}, {"A", 2},
        {"A1B", 2},    {"Abc", 3},   {"1Abc", 3}, {"Ab c", 3},  {"aBc", 4}, {"AbC", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextCaseClass(c.text), c.expected);
    }
}

} // namespace
