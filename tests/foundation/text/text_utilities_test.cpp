#include "foundation/text/text_utilities.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtilitiesTest, CaseInsensitiveStringSet)
{
    CaseInsensitiveStringSet set(4);
    set.insert("Hello");
    set.insert("HELLO");
    set.insert("Straße");
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains("hello"));
    EXPECT_TRUE(set.contains("hElLo"));
    EXPECT_TRUE(set.contains("STRASSE") || set.contains("STRAßE"));
    EXPECT_FALSE(set.contains("hell"));
    EXPECT_FALSE(CaseInsensitiveStringSet().contains(""));
}

TEST(TextUtilitiesTest, ContainsSubstringIgnoresCase)
{
    const QStringList list{"the reverb plug-in", "limiter"};
    EXPECT_TRUE(ContainsSubstring(list, "REVERB"));
    EXPECT_TRUE(ContainsSubstring(list, "Limit"));
    EXPECT_FALSE(ContainsSubstring(list, "delay"));
    EXPECT_FALSE(ContainsSubstring({}, "x"));
}

TEST(TextUtilitiesTest, SplitLinesCutsAtEveryCarriageReturnAndLineFeed)
{
    const struct
    {
        const char* text;
        bool trim;
        bool keepEmpty;
        QStringList lines;
    } cases[] = {
        {"a\nb\r\nc", false, false, {"a", "b", "c"}},
        {"a\nb\r\nc", false, true, {"a", "b", "", "c"}},
        {" a \r\n\r\n b\t", true, false, {"a", "b"}},
        {" a \r b ", false, false, {" a ", " b "}},
        {"one", true, true, {"one"}},
        {"", true, true, {}},
        {"x\n", false, true, {"x", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(QString::fromLatin1(c.text), c.trim, c.keepEmpty), c.lines) << c.text;
}

} // namespace
