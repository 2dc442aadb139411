#include "source/shared/string_edit.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <vector>

namespace {

struct TTrimCase
{
    const char16_t* text;
    const char16_t* characters;
    int flags;
    const char16_t* result;
};

TEST(TrimCharacters, RemovesFromTheChosenEnds)
{
    const std::vector<TTrimCase> cases = {
        {u"  ", nullptr, TrimStart | TrimEnd, u""},
        {u"x", nullptr, 5, u"x"},
        {u" \tx\t ", nullptr, TrimStart, u"x\t "},
        {u" \tx\t ", nullptr, TrimEnd, u" \tx"},
        {u" \tx\t ", nullptr, 5, u"x"},
        {u"..a.b..", u".", 5, u"a.b"},
        {u"abcba", u"ab", TrimEnd, u"abc"},
        {u"", nullptr, 5, u""},
        {u"  x  ", nullptr, 0, u"  x  "},
    };
    for (const TTrimCase& c : cases) {
        QString text = QString::fromUtf16(c.text);
        TrimCharacters(text, c.characters, c.flags);
        EXPECT_EQ(text, QString::fromUtf16(c.result)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(TrimCharacters, UntouchedTextKeepsItsData)
{
    QString text = QStringLiteral("keep");
    const QString shared = text;
    TrimCharacters(text, nullptr, 5);
    EXPECT_EQ(text.constData(), shared.constData());
}

TEST(TrimRange, GivesTheInclusiveRangeThatRemains)
{
    struct TCase
    {
        const char16_t* chars;
        qsizetype length;
        int flags;
        qsizetype first;
        qsizetype last;
    };
    const TCase cases[] = {
        {u"  ab  ", -1, 5, 2, 3},
        {u"  ab  ", -1, 1, 2, 5},
        {u"  ab  ", -1, 4, 0, 3},
        {u"  ab  ", 3, 5, 2, 2},   // only the first three characters
        {u"    ", -1, 5, 4, 3},    // all trimmed: last is first - 1
        {u"    ", -1, 4, 0, -1},
        {u"", -1, 5, 0, -1},
    };
    for (const TCase& c : cases) {
        const auto [first, last] = TrimRange(c.chars, c.length, nullptr, c.flags);
        EXPECT_EQ(first, c.first) << QString::fromUtf16(c.chars).toStdString();
        EXPECT_EQ(last, c.last) << QString::fromUtf16(c.chars).toStdString();
    }
}

TEST(StringEdit, FindLastOfAndLastDot)
{
    EXPECT_EQ(FindLastOf(u"a\\b/c", u"\\/"), 3);
    EXPECT_EQ(FindLastOf(u"abc", u"\\/"), -1);
    EXPECT_EQ(FindLastOf(u"", u"a"), -1);
    EXPECT_EQ(FindLastDot(u"a.b.c"), 3);
    EXPECT_EQ(FindLastDot(u"abc"), -1);
    EXPECT_EQ(FindLastDot(nullptr), -1);
}

TEST(StringEdit, InPlaceEdits)
{
    QString text;
    AppendCharacterIfMissing(text, u'\\');
    EXPECT_EQ(text, QStringLiteral("\\"));
    AppendCharacterIfMissing(text, u'\\');
    EXPECT_EQ(text, QStringLiteral("\\"));

    struct TInsertCase
    {
        qsizetype position;
        qsizetype count;
        const char16_t* result;
    };
    const TInsertCase inserts[] = {{1, 2, u"a--bc"}, {-1, 1, u"abc-"}, {9, 1, u"abc-"}, {0, 0, u"abc"}, {3, 1, u"abc-"}};
    for (const TInsertCase& c : inserts) {
        QString s = QStringLiteral("abc");
        InsertCharacters(s, c.position, u'-', c.count);
        EXPECT_EQ(s, QString::fromUtf16(c.result));
    }

    struct TRemoveCase
    {
        qsizetype index;
        qsizetype count;
        const char16_t* result;
    };
    const TRemoveCase removes[] = {{1, 1, u"acd"}, {1, -1, u"a"}, {2, 10, u"ab"}, {4, 1, u"abcd"}, {0, 0, u"abcd"}, {-1, 1, u"abcd"}};
    for (const TRemoveCase& c : removes) {
        QString s = QStringLiteral("abcd");
        RemoveCharacters(s, c.index, c.count);
        EXPECT_EQ(s, QString::fromUtf16(c.result));
    }

    struct TTruncateCase
    {
        qsizetype index;
        const char16_t* result;
    };
    const TTruncateCase truncations[] = {{2, u"ab"}, {-1, u"abcd"}, {9, u"abcd"}, {0, u""}};
    for (const TTruncateCase& c : truncations) {
        QString s = QStringLiteral("abcd");
        TruncateAt(s, c.index);
        EXPECT_EQ(s, QString::fromUtf16(c.result));
    }

    EXPECT_EQ(LastCharacter(u"ab"), u'b');
    EXPECT_EQ(LastCharacter(u""), 0);
}

TEST(FindCaseInsensitive, FindsTheFirstOccurrence)
{
    const char16_t text[] = u"Audio Montage";
    EXPECT_EQ(FindCaseInsensitive(text, u"montage"), text + 6);
    EXPECT_EQ(FindCaseInsensitive(text, u"AUDIO"), text);
    EXPECT_EQ(FindCaseInsensitive(text, u""), text);
    EXPECT_EQ(FindCaseInsensitive(text, u"montages"), nullptr);
    EXPECT_EQ(FindCaseInsensitive(u"", u"a"), nullptr);
    const char16_t accented[] = u"x\u00C9t\u00E9";
    EXPECT_EQ(FindCaseInsensitive(accented, u"\u00E9T\u00C9"), accented + 1);
}

TEST(StringEdit, Conversions)
{
    EXPECT_EQ(QByteArrayToQString(QByteArray("\xC3\xA9t\xC3\xA9")), QString::fromUtf16(u"\u00E9t\u00E9"));
    QString text = QStringLiteral("old");
    AssignQStringFromUtf16(text, u"new");
    EXPECT_EQ(text, QStringLiteral("new"));
    AssignQStringFromUtf16(text, nullptr);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
