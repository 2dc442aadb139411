#include "foundation/text/string_helpers.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <vector>

TEST(StringHelpers, ParseTime)
{
    struct TCase
    {
        const char* text;
        QTime expected;
    };
    const std::vector<TCase> cases = {
        {"12.30.15", QTime(12, 30, 15)},
        {"07-45", QTime(7, 45)},
        {"23:59:59", QTime(23, 59, 59)},
        {"01_02_03", QTime(1, 2, 3)},
        {"10 20", QTime(10, 20)},
        {"10/20/30 and more", QTime(10, 20, 30)},
        {"25:00", QTime()},
        {"noon", QTime()},
        {"", QTime()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QTime time = ParseTime(QString::fromLatin1(c.text));
        EXPECT_EQ(time.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(time, c.expected);
        }
    }
}

TEST(StringHelpers, ParseDate)
{
    const QDate newYearsEve(2023, 12, 31);
    for (const char* text : {"31/12/2023", "2023-12-31", "31.12.2023", "2023_12_31", "31\\12\\2023", "2023 12 31",
                             "2023-12-31T10:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDate(QString::fromLatin1(text)), newYearsEve);
    }
    EXPECT_TRUE(ParseDate(QString()).isNull());
    EXPECT_FALSE(ParseDate(QStringLiteral("31/13/2023")).isValid());
    EXPECT_FALSE(ParseDate(QStringLiteral("garbage")).isValid());
}

TEST(StringHelpers, NaturalCompare)
{
    struct TCase
    {
        const char* a;
        const char* b;
        int expected;
    };
    const std::vector<TCase> cases = {
        {"file9", "file10", -1},
        {"file10", "file9", 1},
        {"file2", "file2", 0},
        {"File1", "file1", 0},
        {"a 1", "a1", -1}, // equal up to the final comparison, where " " sorts before "1"
        {"007", "7", -1},  // the final comparison decides
        {"x007y", "x7z", -1},
        {"x12", "x012", 1},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"", "a", -1},
        {"v1.10", "v1.9", 1},
        {"track 03", "track 3b", -1},
        {"B", "a", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(NaturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected);
        EXPECT_EQ(NaturalCompare(QString::fromLatin1(c.b), QString::fromLatin1(c.a), 7), -c.expected);
    }
}

TEST(StringHelpers, CaseAndOrder)
{
    QStringList list{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")};
    SortCaseInsensitive(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_TRUE(LessCaseInsensitive(QStringLiteral("a"), QStringLiteral("B")));
    EXPECT_FALSE(LessCaseInsensitive(QStringLiteral("A"), QStringLiteral("a")));

    struct TSnake
    {
        const char* text;
        const char* expected;
    };
    for (const TSnake& c : std::vector<TSnake>{{"FileName", "file_name"},
                                               {"XMLFile", "xmlfile"},
                                               {"fileName2Go", "file_name2go"},
                                               {"already_snake", "already_snake"},
                                               {"", ""}}) {
        EXPECT_EQ(CamelToSnake(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
    }

    struct TChange
    {
        int mode;
        const char* expected;
    };
    for (const TChange& c : std::vector<TChange>{{0, "élan vital"}, {1, "ÉLAN VITAL"}, {2, "Élan vital"}, {7, "éLAN Vital"}}) {
        QString text = QStringLiteral("éLAN Vital");
        ChangeCase(text, c.mode);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.mode;
    }
    QString empty;
    ChangeCase(empty, 2);
    EXPECT_TRUE(empty.isEmpty());

    EXPECT_EQ(ChooseText(QStringLiteral("one"), QStringLiteral("many"), 0), QStringLiteral("one"));
    EXPECT_EQ(ChooseText(QStringLiteral("one"), QStringLiteral("many"), -5), QStringLiteral("one"));
    EXPECT_EQ(ChooseText(QStringLiteral("one"), QStringLiteral("many"), 1), QStringLiteral("many"));
}

TEST(StringHelpers, LineBreaks)
{
    EXPECT_EQ(LineFeeds(3), QStringLiteral("\n\n\n"));
    EXPECT_EQ(LineFeeds(1), QStringLiteral("\n"));
    EXPECT_EQ(LineFeeds(0), QString());
    EXPECT_EQ(LineFeeds(-1), QString());

    const QString text = QStringLiteral("a\r\nb\nc\rd");
    EXPECT_EQ(EscapeLineBreaks(text), QStringLiteral("a\\r\\nb\\nc\\rd"));
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(text)), text);
    EXPECT_EQ(RemoveLineBreaks(text), QStringLiteral("abc\rd"));
    EXPECT_EQ(RemoveLineBreaks(QStringLiteral("\n\r\n\r")), QStringLiteral("\r"));

    EXPECT_EQ(TrimmedOr(QStringLiteral("  x "), QStringLiteral("f")), QStringLiteral("x"));
    EXPECT_EQ(TrimmedOr(QStringLiteral(" \t"), QStringLiteral("f")), QStringLiteral("f"));
    EXPECT_EQ(TrimmedOrUntitled(QString()), QStringLiteral("Untitled"));
}

TEST(StringHelpers, LengthLimits)
{
    EXPECT_EQ(ElideMiddle(QString(80, u'x')), QString(80, u'x'));
    const QString long81 = QString(40, u'a') + u'm' + QString(40, u'z');
    EXPECT_EQ(ElideMiddle(long81).size(), 83);
    EXPECT_EQ(ElideMiddle(long81), QString(40, u'a') + QStringLiteral("...") + QString(40, u'z'));

    struct TCase
    {
        QString text;
        int32_t maxBytes;
        QByteArray expected;
    };
    const QString tenTwoByte(10, QChar(0xE9));
    const QString emoji = QString::fromUtf8("a\xF0\x9F\x8E\xB5" "b"); // a, a 4-byte character, b
    const std::vector<TCase> cases = {
        {tenTwoByte, 5, "\xC3\xA9\xC3\xA9"},
        {QStringLiteral("abcdef"), 3, "abc"},
        {QStringLiteral("abc"), 10, "abc"},
        {QStringLiteral("abc"), 0, ""},
        {emoji, 4, "a"},
        {emoji, 5, "a\xF0\x9F\x8E\xB5"},
        // A surrogate pair is never split.
        {emoji, 2, "a"},
        {emoji, 3, "a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        EXPECT_EQ(Utf8Truncated(c.text, c.maxBytes), c.expected);
    }
    EXPECT_EQ(Utf8Truncated(tenTwoByte, 5).size(), 4);

    QStringList list{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    ResizeStringList(list, 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("a")});
    ResizeStringList(list, 3);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QString(), QString()}));
    ResizeStringList(list, -1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(StringHelpers, KeyArrows)
{
    struct TCase
    {
        int key;
        char16_t arrow;
    };
    const std::vector<TCase> cases = {
        {Qt::Key_Home, u'\u2B66'},   {Qt::Key_End, u'\u2B68'},  {Qt::Key_Left, u'\u2B60'},
        {Qt::Key_Up, u'\u2B61'},     {Qt::Key_Right, u'\u2B62'}, {Qt::Key_Down, u'\u2B63'},
        {Qt::Key_PageUp, u'\u2B7B'}, {Qt::Key_PageDown, u'\u2B7D'},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KeyArrowText(c.key, QStringLiteral("Alt+"), QStringLiteral("!")),
                  QStringLiteral("Alt+") + QChar(c.arrow) + u'!')
            << c.key;
    EXPECT_EQ(KeyArrowText(Qt::Key_Left, QStringLiteral("Alt+"), QString()), QStringLiteral("Alt+\u2B60"));
    EXPECT_EQ(KeyArrowText(Qt::Key_A, QStringLiteral("Alt+"), QString()), QString());
    EXPECT_EQ(KeyArrowText(Qt::Key_Insert, QString(), QString()), QString());
}

TEST(StringHelpers, HtmlLinks)
{
    const QString link = MakeHtmlLink(QStringLiteral("the manual"), QStringLiteral("https://example.org/a"));
    EXPECT_EQ(link, QStringLiteral("<a href=\"https://example.org/a\">the manual</a>"));
    EXPECT_EQ(MakeHtmlLink(QStringLiteral("x"), QByteArray("file:///\xC3\xA9")),
              QStringLiteral("<a href=\"file:///é\">x</a>"));

    const QString label = QStringLiteral("Read ") + link + QStringLiteral(" first.");
    EXPECT_TRUE(ContainsHtmlLink(label));
    EXPECT_FALSE(ContainsHtmlLink(QStringLiteral("<A HREF=\"x\">")));
    EXPECT_EQ(HtmlLinkTarget(label), QStringLiteral("https://example.org/a"));
    EXPECT_EQ(HtmlLinkTarget(QStringLiteral("<a href=\"unterminated")), QString());
    EXPECT_EQ(HtmlLinkTarget(QStringLiteral("plain")), QString());

    QString plain = label;
    plain.remove(HtmlLinkPart(label));
    EXPECT_EQ(plain, QStringLiteral("Read  first."));
    EXPECT_EQ(HtmlLinkPart(QStringLiteral("<a href=\"x\">no end")), QString());
    EXPECT_EQ(HtmlLinkPart(QStringLiteral("none</a>")), QString());
}

TEST(StringHelpers, EndsWithLastMatch)
{
    const QRegularExpression digits(QStringLiteral("\\d+"));
    EXPECT_TRUE(EndsWithLastMatch(QStringLiteral("take 12"), digits));
    EXPECT_FALSE(EndsWithLastMatch(QStringLiteral("12 takes"), digits));
    EXPECT_FALSE(EndsWithLastMatch(QStringLiteral("none"), digits));
    EXPECT_TRUE(EndsWithLastMatch(QStringLiteral("1 and 2"), digits));
}

TEST(StringHelpers, LengthPrefixedStrings)
{
    EXPECT_EQ(LengthPrefixedSizeFor(QString()), 2);
    EXPECT_EQ(LengthPrefixedSizeFor(QStringLiteral("a")), 2);
    EXPECT_EQ(LengthPrefixedSizeFor(QStringLiteral("ab")), 4);
    EXPECT_EQ(LengthPrefixedSizeFor(QString(300, u'x')), 256);

    for (const QString& text : {QString(), QStringLiteral("Take é"), QString(300, u'x'), QStringLiteral("ab")}) {
        SCOPED_TRACE(text.size());
        QByteArray stored("stale");
        StringToLengthPrefixed(text, stored);
        EXPECT_EQ(LengthPrefixedStoredSize(stored), LengthPrefixedSizeFor(text));
        EXPECT_EQ(LengthPrefixedToString(stored), text.left(255));
    }
    // The UTF-8 ends at a NUL character, and the sizes agree with it.
    QByteArray stored;
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cdef");
    StringToLengthPrefixed(withNul, stored);
    EXPECT_EQ(stored, QByteArray("\x02" "ab"));
    EXPECT_EQ(LengthPrefixedSizeFor(withNul), LengthPrefixedStoredSize(stored));

    // A length byte beyond the data reads what there is.
    EXPECT_EQ(LengthPrefixedToString(QByteArray("\x09" "abc")), QStringLiteral("abc"));
    EXPECT_EQ(LengthPrefixedToString(QByteArray()), QString());
    EXPECT_EQ(LengthPrefixedStoredSize(QByteArray()), 2);
    EXPECT_EQ(LengthPrefixedStoredSize(QByteArray("\xFF")), 256);
}
