#include "foundation/text/string_split.h"

#include <gtest/gtest.h>

namespace {

TEST(StringSplitTest, PartsBecomeStringsInOrder)
{
    const struct
    {
        const char16_t* text;
        const char16_t* separators;
        bool trim;
        bool keepEmpty;
        QStringList parts;
    } cases[] = {
        {u"*.wav; *.aif,,", u",;|", true, false, {"*.wav", "*.aif"}},
        {u"a,,b", u",", false, true, {"a", "", "b"}},
        {u" a |b ", u"|", false, false, {" a ", "b "}},
        {u"", u",", true, true, {}},
        {nullptr, u",", true, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitToStrings(c.text, c.separators, c.trim, c.keepEmpty), c.parts);
    // No separators: a block of NUL-terminated strings.
    const char16_t block[] = u"one\0two\0\0";
    EXPECT_EQ(SplitToStrings(block, nullptr, false, false), (QStringList{"one", "two"}));
}

} // namespace
