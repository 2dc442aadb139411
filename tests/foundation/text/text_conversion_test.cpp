#include "foundation/text/text_conversion.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>

#include <string>

namespace {

const QString kNbsp(QChar(0x00A0));

// ---------------------------------------------------------------------------
// Debug output

TEST(DebugWrite, WritesBytesUpToNulWithoutSpaces)
{
    QString out;
    {
        QDebug debug(&out);
        DebugWriteBytes(debug, QByteArray("ab\0cd", 5)) << "x";
        debug << "y";
        DebugWriteUtf8(debug, QString::fromUtf8("\xC3\xA9")) << "z";
    }
    // The spacing comes back after each call, so only the plain insertions
    // get their blank.
    EXPECT_EQ(out, QString::fromUtf8("abx y \xC3\xA9z "));
}

TEST(DebugWrite, KeepsNoSpaceSetting)
{
    QString out;
    {
        QDebug debug(&out);
        debug.nospace();
        DebugWriteBytes(debug, "a") << "b";
        debug << "c";
    }
    EXPECT_EQ(out, "abc");
}

// ---------------------------------------------------------------------------
// UTF-16 and UTF-8

TEST(Utf16ToUtf8, ConvertsWholeText)
{
    const struct
    {
        const char* name;
        std::u16string text;
        QByteArray utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"ascii", u"abc", "abc"},
        {"mixed", u"\u00e9\u20ac\U0001F600", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"unpaired low", u"a\xDC00", "a\xED\xB0\x80"},
        {"high surrogate at the very end dropped", u"ab\xD800", "ab"},
        {"only a high surrogate", u"\xD800", ""},
    };
    for (const auto& c : cases) {
        QByteArray out("old");
        Utf16ToUtf8(c.text.c_str(), out);
        EXPECT_EQ(out, c.utf8) << c.name;
        EXPECT_EQ(Utf16ToUtf8Bytes(c.text.c_str()), c.utf8) << c.name;
    }
    QByteArray out("old");
    Utf16ToUtf8(nullptr, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(Utf8ToQString, EndsBeforeFirstBadSequence)
{
    const struct
    {
        const char* name;
        const char* utf8;
        std::u16string text;
    } cases[] = {
        {"empty", "", u""},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80", u"a\u00e9\U0001F600"},
        {"overlong", "ab\xC0\x80xyz", u"ab"},
        {"truncated", "ab\xE2\x82", u"ab"},
        {"encoded surrogate", "q\xED\xA0\x80z", u"q"},
        {"illegal first", "\xFF" "abc", u""},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("old");
        Utf8ToQString(c.utf8, out);
        EXPECT_EQ(out.toStdU16String(), c.text) << c.name;
        EXPECT_EQ(Utf8ToQString(c.utf8).toStdU16String(), c.text) << c.name;
    }
    QString out = QStringLiteral("old");
    Utf8ToQString(nullptr, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(QStringToCString, CutsAtFirstNul)
{
    EXPECT_EQ(QStringToCString(QString::fromUtf16(u"a\u00e9\0b", 4)), "a\xC3\xA9");
    EXPECT_EQ(QStringToCString(QString()), "");
    EXPECT_EQ(QStringToCString(QStringLiteral("plain")), "plain");
}

TEST(IsValidUtf8, ChecksOnlyWhenAsked)
{
    const struct
    {
        const char* text;
        bool check;
        bool valid;
    } cases[] = {
        {"abc", true, true},        {"\xC3\xA9", true, true}, {"\xC3", true, false},
        {"\xC0\x80", true, false},  {"\xFF", false, true},    {"", true, true},
        {nullptr, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text, c.check), c.valid) << (c.text ? c.text : "(null)");
}

TEST(ToLatin1OrUtf8WithBom, PrefersLatin1)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const struct
    {
        const char* name;
        QByteArray utf8;
        QByteArray result;
    } cases[] = {
        {"e acute", "\xC3\xA9", "\xE9"},
        {"ascii", "abc", "abc"},
        {"empty", "", ""},
        {"y diaeresis is the last Latin-1", "\xC3\xBF", "\xFF"},
        {"euro", "\xE2\x82\xAC", bom + "\xE2\x82\xAC"},
        {"euro with its mark", bom + "\xE2\x82\xAC", bom + "\xE2\x82\xAC"},
        {"NUL is not Latin-1 text", QByteArray("a\0b", 3), bom + QByteArray("a\0b", 3)},
        {"invalid UTF-8", "\xC3", bom + "\xC3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToLatin1OrUtf8WithBom(c.utf8).toHex(), c.result.toHex()) << c.name;
}

TEST(Local8BitToUtf8, CutsAtFirstNul)
{
    // The test runs with a UTF-8 locale, where the local code page is UTF-8.
    EXPECT_EQ(Local8BitToUtf8(QByteArray("ab\0cd", 5)), "ab");
    EXPECT_EQ(Local8BitToUtf8(QByteArray()), "");
    EXPECT_EQ(Local8BitToUtf8(QString::fromUtf8("\xC3\xA9").toLocal8Bit()), "\xC3\xA9");
}

// ---------------------------------------------------------------------------
// Variants as Base64

TEST(VariantBase64, RoundTripsValues)
{
    const QVariant values[] = {
        QVariant(42),
        QVariant(QStringLiteral("text with \u00e9")),
        QVariant(QStringList{"a", "b"}),
        QVariant(3.5),
        QVariant(QByteArray("\0\1\2", 3)),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)),
    };
    for (const QVariant& value : values) {
        const QByteArray text = VariantToBase64(value);
        EXPECT_FALSE(text.isEmpty());
        for (const char c : text)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') << c;
        EXPECT_EQ(VariantFromBase64(text.constData()), value) << text.constData();
    }
}

TEST(VariantBase64, DamagedTextGivesInvalidVariant)
{
    const QByteArray good = VariantToBase64(QVariant(QStringList{"alpha", "beta", "gamma"}));
    const QByteArray cases[] = {
        "",
        "!!!!",
        good.left(good.size() / 2),
        good.left(8),
        QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF").toBase64(), // unknown type id
        QByteArray("\0\0\0\x0B\0\0\x10\0\0", 9).toBase64(), // a string list claiming 2^20 entries
#ifndef __SANITIZE_ADDRESS__
        // Room for 2^31 strings cannot be had (the sanitizer's allocator
        // aborts instead of failing).
        QByteArray("\0\0\0\x0B\0\x7F\xFF\xFF\xFF", 9).toBase64(),
#endif
    };
    for (const QByteArray& text : cases)
        EXPECT_FALSE(VariantFromBase64(text.constData()).isValid()) << text.constData();
    EXPECT_FALSE(VariantFromBase64(nullptr).isValid());
}

// ---------------------------------------------------------------------------
// Checks

TEST(HasOnlyPrintableAscii, RejectsControlAndHighBytes)
{
    const struct
    {
        const char* text;
        bool printable;
    } cases[] = {
        {"Hello, World! ~", true}, {"", true},          {"\x7F", true},       {"tab\there", false},
        {"caf\xC3\xA9", false},    {"\x80", false},     {"line\n", false},    {nullptr, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasOnlyPrintableAscii(c.text), c.printable) << (c.text ? c.text : "(null)");
}

TEST(IsStudioEqParameterKey, KnowsTheSixteenKeys)
{
    int found = 0;
    for (const char* band : {"1", "2", "3", "4"}) {
        for (const char* kind : {"ON", "G", "F", "Q"}) {
            const std::string key = std::string("EQ") + band + "_" + kind;
            EXPECT_TRUE(IsStudioEqParameterKey(key.c_str())) << key;
            ++found;
        }
    }
    EXPECT_EQ(found, 16);
    for (const char* other : {"EQ5_ON", "eq1_on", "EQ1_ON ", "EQ1", "", "EQ1_OFF"})
        EXPECT_FALSE(IsStudioEqParameterKey(other)) << other;
    EXPECT_FALSE(IsStudioEqParameterKey(nullptr));
}

TEST(FindLineFeed, SearchesOnlyCountUnits)
{
    const char16_t text[] = u"ab\ncd\n";
    EXPECT_EQ(FindLineFeed(text, 6), text + 2);
    EXPECT_EQ(FindLineFeed(text, 2), nullptr);
    EXPECT_EQ(FindLineFeed(text + 3, 3), text + 5);
    EXPECT_EQ(FindLineFeed(text, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Mnemonics and markup

TEST(Mnemonics, EscapeAndRemove)
{
    const struct
    {
        QString text;
        QString escaped;
        QString removed;
    } cases[] = {
        {"Save && &Close", "Save &&&& &&Close", "Save & Close"},
        {"&File", "&&File", "File"},
        {"Plain", "Plain", "Plain"},
        {"", "", ""},
        {"a~~b &c", "a~~b &&c", "a~~b c"}, // no "&&": an own "~~" stays
        {"a~~b && c", "a~~b &&&& c", "a&b & c"}, // with "&&" it does not
        {"&&&", "&&&&&&", "&"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeMnemonics(c.text), c.escaped) << c.text.toStdString();
        EXPECT_EQ(RemoveMnemonics(c.text), c.removed) << c.text.toStdString();
    }
}

TEST(HtmlEscape, ReplacesMarkupCharacters)
{
    const struct
    {
        QString text;
        QString escaped;
    } cases[] = {
        {"<a & b>", "&lt;a &amp; b&gt;"},
        {"\"it's\"", "&quot;it&apos;s&quot;"},
        {"a" + kNbsp + "b", "a&nbsp;b"},
        {QString::fromUtf16(u"x\u2029y"), "x\ny"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEscape(c.text), c.escaped) << c.text.toStdString();
}

TEST(CapturedTexts, TakesFirstGroupOfEveryMatch)
{
    EXPECT_EQ(CapturedTexts("a=1, b=22, c=333", QRegularExpression("\\w=(\\d+)")), QStringList({"1", "22", "333"}));
    EXPECT_EQ(CapturedTexts("none", QRegularExpression("(\\d)")), QStringList());
    EXPECT_EQ(CapturedTexts("k1 k2", QRegularExpression("k(\\d)(x)?")), QStringList({"1", "2"}));
}

// ---------------------------------------------------------------------------
// Line breaks

TEST(LineBreaks, CrLfFromLf)
{
    const struct
    {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\nc", "a\r\nb\nc"}, // already holds CR LF: unchanged
        {"\n\n", "\r\n\r\n"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QByteArray text = c.in;
        CrLfFromLf(text);
        EXPECT_EQ(text, c.out) << c.in.toHex().constData();
    }
}

TEST(LineBreaks, LfToCrLf)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\n", "\r\n"}, {"\r\r\n\n", "\r\r\n\r\n"}, {"", ""},
        {"a\rb", "a\rb"},
    };
    for (const auto& c : cases) {
        QString text = c.in;
        LfToCrLf(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

TEST(LineBreaks, CollapseLineBreaks)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {"a\r\r\n\nb", "a\r\nb"},
        {"a\r\n\r\nb", "a\r\nb"},
        {"a\rb\nc", "a\r\nb\r\nc"},
        {"\n\nx\n", "\r\nx\r\n"},
        {"a\n\r\n\rb", "a\r\nb"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString text = c.in;
        CollapseLineBreaks(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Trimming and enclosing

TEST(Trimming, TrimLatin1Characters)
{
    const struct
    {
        QString text;
        const char* characters;
        int flags;
        QString result;
    } cases[] = {
        {"|a|", "|", TrimStart | TrimEnd, "a"},
        {"||a||", "|", TrimStart, "a||"},
        {"||a||", "|", TrimEnd, "||a"},
        {"-_-a-_", "-_", TrimStart | TrimEnd, "a"}, // repeated passes over the set
        {"_-", "-_", TrimStart | TrimEnd, ""},
        {"abc", "x", TrimStart | TrimEnd, "abc"},
        {QString::fromLatin1("\xE9" "a\xE9"), "\xE9", TrimStart | TrimEnd, "a"},
        {"|a|", "|", 0, "|a|"},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        TrimLatin1Characters(text, c.characters, c.flags);
        EXPECT_EQ(text, c.result) << c.text.toStdString();
    }
    QString bars = "||x|y||";
    TrimVerticalBars(bars);
    EXPECT_EQ(bars, "x|y");
}

TEST(Trimming, TrimTrailingWhiteSpace)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {{"a b \t\r\n", "a b"}, {"  a", "  a"}, {"   ", ""}, {"a" + kNbsp, "a"}, {"", ""}};
    for (const auto& c : cases) {
        QString text = c.in;
        TrimTrailingWhiteSpace(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

TEST(Trimming, StripTrailingEllipsis)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QString::fromUtf16(u"Open\u2026"), "Open"},
        {QString::fromUtf16(u"Open\u2026."), "Open\u2026"},
        {"Save As...", "Save As"},
        {"Done.", "Done"},
        {"Plain", "Plain"},
        {"...", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTrailingEllipsis(c.in), c.out) << c.in.toStdString();
}

TEST(Enclosing, AddsOnlyWhatIsMissing)
{
    EXPECT_EQ(EnsureTrailingCharacter("path", '/'), "path/");
    EXPECT_EQ(EnsureTrailingCharacter("path/", '/'), "path/");
    EXPECT_EQ(EnsureTrailingCharacter("", '/'), "/");

    const struct
    {
        QString in;
        QString parentheses;
        QString quotes;
    } cases[] = {
        {"abc", "(abc)", "\"abc\""},
        {"(abc)", "(abc)", "\"(abc)\""},
        {"(abc", "(abc)", "\"(abc\""},
        {"abc)", "(abc)", "\"abc)\""},
        {"\"abc\"", "(\"abc\")", "\"abc\""},
        {"\"abc", "(\"abc)", "\"abc\""},
        {"abc\"", "(abc\")", "\"abc\""},
        {"", "()", "\"\""},
        {"\"", "(\")", "\"\""},
        {"(", "()", "\"(\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncloseInParentheses(c.in), c.parentheses) << c.in.toStdString();
        EXPECT_EQ(EncloseInQuotes(c.in), c.quotes) << c.in.toStdString();
    }
}

TEST(Enclosing, SpacesOfEachKind)
{
    for (const int n : {-3, 0, 1, 2, 3, 17}) {
        const int expected = n > 0 ? n : 0;
        EXPECT_EQ(Spaces(n), QString(expected, ' ')) << n;
        EXPECT_EQ(NonBreakingSpaces(n), QString(expected, QChar(0x00A0))) << n;
    }
}

// ---------------------------------------------------------------------------
// Others

TEST(ProgressFlagsToCode, PicksCodeByFlag)
{
    const struct
    {
        quint32 flags;
        qint32 code;
    } cases[] = {
        {0, 0}, {0x20, 2}, {0x20020, 2}, {0x20000, 1}, {0x1, 3}, {0x80000000u, 3}, {0x20001, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressFlagsToCode(c.flags), c.code) << std::hex << c.flags;
}

TEST(TextWithValue, KeepsBoth)
{
    const TTextWithValue entry("gain", -5000000000LL);
    EXPECT_EQ(entry.text, "gain");
    EXPECT_EQ(entry.value, -5000000000LL);
}

} // namespace
