#include "source/shared/no_case_string_set.h"

#include <gtest/gtest.h>

namespace {

TEST(NoCaseStringSetTest, HashIsTheUpperCaseRunningProduct)
{
    EXPECT_EQ(HashNoCase(u""), 0u);
    EXPECT_EQ(HashNoCase(u"a"), uint64_t('A'));
    EXPECT_EQ(HashNoCase(u"ab"), uint64_t('A') * 31 + 'B');
    EXPECT_EQ(HashNoCase(u"Take.WAV"), HashNoCase(u"take.wav"));
    EXPECT_EQ(qHashNoCase(u"x", 0x10), size_t(0x10 ^ HashNoCase(u"X")));
    EXPECT_TRUE(EqualNoCase(u"Mix.wav", u"MIX.WAV"));
    EXPECT_FALSE(EqualNoCase(u"Mix.wav", u"Mix.wa"));
}

TEST(NoCaseStringSetTest, FindIgnoresCase)
{
    TNoCaseStringSet set;
    set.insert(QStringLiteral("C:\\Rec\\Mix.wav"));
    EXPECT_TRUE(set.insert(QStringLiteral("c:\\rec\\mix.WAV")).second == false);
    EXPECT_EQ(set.size(), 1u);
    const auto found = set.find(QStringLiteral("C:\\REC\\MIX.WAV"));
    ASSERT_NE(found, set.end());
    EXPECT_EQ(*found, QStringLiteral("C:\\Rec\\Mix.wav"));
    EXPECT_EQ(set.find(QStringLiteral("C:\\Rec\\Mix2.wav")), set.end());
}

} // namespace
