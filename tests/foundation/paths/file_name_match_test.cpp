#include "foundation/paths/file_name_match.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameMatchTest, RemoveLastSuffix)
{
    EXPECT_EQ(RemoveLastSuffix("a.b.wav"), "a.b");
    EXPECT_EQ(RemoveLastSuffix("name"), "name");
    EXPECT_EQ(RemoveLastSuffix(".hidden"), "");
}

TEST(FileNameMatchTest, RootFolderName)
{
    struct TCase
    {
        const char* root;
        const char* expected;
    };
    const TCase cases[] = {
        {"C", "{C}"},
        {"C:", "{C}"},
        {"C:\\", "{C}"},
        {"\\\\server\\share\\", "{server}{share}"},
        {"\\\\server\\share", "{server}{share}"},
        {"\\\\ server \\ share", "{server}{share}"},
        {"", "{}"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RootFolderName(c.root), c.expected) << c.root;
}

TEST(FileNameMatchTest, NumericSortKey)
{
    const QString zeros15(15, u'0');
    EXPECT_EQ(NumericSortKey("7"), QString(14, u'0') + "7");
    EXPECT_EQ(NumericSortKey("take12"), zeros15 + "take" + QString(13, u'0') + "12");
    EXPECT_EQ(NumericSortKey("3rd take"), QString(14, u'0') + "3rd take" + zeros15);
    EXPECT_EQ(NumericSortKey("1234567890123456x"), "1234567890123456x" + zeros15); // long runs stay
    EXPECT_EQ(NumericSortKey(""), zeros15);
}

TEST(FileNameMatchTest, CompareNumberedNames)
{
    struct TCase
    {
        const char* a;
        const char* b;
        int sign;
    };
    const TCase cases[] = {
        {"take2", "take10", -1},
        {"take10", "take2", 1},
        {"Take2", "take2", 0},
        {"/x/Take2.wav", "/y/take2.aif", 0}, // base names only
        {"2 drums", "10 bass", -1},
        {"a", "b", -1},
    };
    for (const TCase& c : cases) {
        const int result = CompareNumberedNames(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(FileNameMatchTest, FindDuplicateName)
{
    EXPECT_EQ(FindDuplicateName({"b", "a", "c"}), std::nullopt);
    EXPECT_EQ(FindDuplicateName({}), std::nullopt);
    EXPECT_EQ(FindDuplicateName({"b", "a", "b"}), QString("b"));
    // Differing only in case, with another name between them in plain order.
    const std::optional<QString> found = FindDuplicateName({"Take", "Zed", "take"});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->compare("take", Qt::CaseInsensitive), 0);
}

TEST(FileNameMatchTest, MatchesWildcard)
{
    struct TCase
    {
        const char16_t* text;
        const char16_t* pattern;
        bool matches;
    };
    const TCase cases[] = {
        {u"a.wav", u"*.WAV", true},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"a", u"a*", true},
        {u"ab", u"*a", false},
        {u"anything", u"*", true},
        {u"", u"*", true},
        {u"", u"", true},
        {u"a", u"", false},
        {u"", u"?", false},
        {u"mississippi", u"*sip*", true},
        {u"abcabd", u"*abd", true}, // retry after a partial match
        {u"song.wav.bak", u"*.wav", false},
        {u"x.wav", u"**.w?v", true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MatchesWildcard(QStringView(c.text), QStringView(c.pattern)), c.matches)
            << QString::fromUtf16(c.text).toStdString() << " ~ " << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(FileNameMatchTest, MatchesFilePattern)
{
    EXPECT_TRUE(MatchesFilePattern(u"*.*", u"no_dot"));
    EXPECT_FALSE(MatchesFilePattern(u"*.?", u"no_dot"));
    EXPECT_TRUE(MatchesFilePattern(u"*.so", u"Flac.SO"));
}

} // namespace
