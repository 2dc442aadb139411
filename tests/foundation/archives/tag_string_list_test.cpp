// Tag lists and their NUL-separated UTF-16 block.

#include "foundation/archives/tag_string_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string BlockOf(const TTagStringList& list)
{
    TFlexVector<char16_t> block;
    list.toBlock(&block);
    return std::u16string(block.data(), size_t(block.size()));
}

TEST(TagStringList, WritesEachStringWithItsNulAndAnEmptyValueAsABlank)
{
    TTagStringList list;
    EXPECT_EQ(BlockOf(list), std::u16string(u"\0\0", 2));
    list.set(QStringLiteral("TITLE"), QString());
    EXPECT_EQ(BlockOf(list), std::u16string(u"TITLE\0s\0 \0\0", 11));
    list.set(QStringLiteral("ISRC"), QStringLiteral("DEA123"));
    const std::u16string block = BlockOf(list);
    EXPECT_EQ(block, std::u16string(u"TITLE\0s\0 \0ISRC\0s\0DEA123\0\0", 25));
    EXPECT_EQ(list.toByteArray(), QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size() * 2)));
}

TEST(TagStringList, BlocksRoundTrip)
{
    TTagStringList list;
    list.set(QStringLiteral("title"), QString::fromUtf8("Größe – 音"));
    list.set(QStringLiteral("artist"), QString());
    list.set(QStringLiteral("genre"), QStringLiteral("Jazz"));
    const std::u16string block = BlockOf(list);
    TTagStringList read;
    read.set(QStringLiteral("stale"), QStringLiteral("x"));
    read.fromBlock(block.data(), int(block.size()));
    ASSERT_EQ(read.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.nameAt(i), list.nameAt(i));
        EXPECT_EQ(read.typeAt(i), QStringLiteral("s"));
        EXPECT_EQ(read.valueAt(i), list.valueAt(i)); // the blank reads back empty
    }
}

TEST(TagStringList, AnEntryWithoutANameDoesNotShiftTheOthers)
{
    TTagStringList list;
    list.set(QString(), QStringLiteral("lost"));
    list.set(QStringLiteral("TITLE"), QStringLiteral("kept"));
    const std::u16string block = BlockOf(list);
    EXPECT_EQ(block, std::u16string(u"TITLE\0s\0kept\0\0", 14));
    TTagStringList read;
    read.fromBlock(block.data(), int(block.size()));
    EXPECT_EQ(read.value(QStringLiteral("TITLE")), QStringLiteral("kept"));
}

struct TDamagedBlock
{
    const char* name;
    std::u16string block;
    int length; // code units given to fromBlock
};

TEST(TagStringList, BlocksOfTheWrongShapeReadNothing)
{
    const TDamagedBlock cases[] = {
        {"two strings", std::u16string(u"TITLE\0s\0\0", 9), 9},
        {"four strings", std::u16string(u"a\0s\0b\0c\0\0", 9), 9},
        {"no final NUL", std::u16string(u"a\0s\0b\0", 6), 6},
        {"final NUL beyond the length", std::u16string(u"a\0s\0b\0\0", 7), 6},
        {"string runs past the length", std::u16string(u"a\0s\0bbbb\0\0", 10), 6},
        {"empty string inside", std::u16string(u"a\0\0s\0b\0\0", 8), 8},
        {"nothing", std::u16string(), 0},
        {"negative length", std::u16string(u"a\0s\0b\0\0", 7), -5},
    };
    for (const TDamagedBlock& c : cases) {
        TTagStringList list;
        list.set(QStringLiteral("old"), QStringLiteral("x"));
        list.fromBlock(c.block.data(), c.length);
        EXPECT_EQ(list.count(), 0) << c.name;
    }
    TTagStringList list;
    list.fromBlock(nullptr, 10);
    EXPECT_EQ(list.count(), 0);
}

TEST(TagStringList, LooksUpNamesIgnoringCaseUnlessAsked)
{
    TTagStringList list;
    list.set(QStringLiteral("TITLE"), QStringLiteral("Song"));
    int index = -2;
    EXPECT_EQ(list.value(QStringLiteral("title"), &index), QStringLiteral("Song"));
    EXPECT_EQ(index, 0);
    list.set(QStringLiteral("Title"), QStringLiteral("Other")); // the same entry
    EXPECT_EQ(list.count(), 1);
    list.caseSensitive = true;
    EXPECT_EQ(list.value(QStringLiteral("title"), &index), QString());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.indexOf(QStringLiteral("TITLE")), 0);
}

TEST(TagStringList, ReplacesOnlyTheExpectedValue)
{
    TTagStringList list;
    list.set(QStringLiteral("TITLE"), QStringLiteral("%FilePath1%"));
    EXPECT_FALSE(list.replaceValue(QStringLiteral("TITLE"), QStringLiteral("other"), QStringLiteral("Song")));
    EXPECT_EQ(list.value(QStringLiteral("TITLE")), QStringLiteral("%FilePath1%"));
    EXPECT_FALSE(list.replaceValue(QStringLiteral("ARTIST"), QString(), QStringLiteral("Song")));
    EXPECT_TRUE(list.replaceValue(QStringLiteral("title"), QStringLiteral("%FilePath1%"), QStringLiteral("Song")));
    EXPECT_EQ(list.value(QStringLiteral("TITLE")), QStringLiteral("Song"));
    EXPECT_EQ(list.typeAt(0), QStringLiteral("s"));
}

} // namespace
