#include "base/fixed_string16.h"
#include "base/string.h"
#include "base/string_object.h"
#include "base/tagged_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace Halvorn;

namespace {

// The text of any string as UTF-8, without changing it.
std::string utf8(const StringRef& s)
{
    String copy(s);
    return copy.isEmpty() ? std::string() : std::string(copy.narrowText());
}

String narrowString(const char* text)
{
    return String(text, -1, true);
}

String wideString(const char16_t* text)
{
    return String(text, -1, true);
}

int sign(int32 value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(StringTest, DefaultStringIsWideAndEmpty)
{
    String s;
    EXPECT_TRUE(s.isWide());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.narrowText(), "");
    EXPECT_EQ(s.wideText()[0], 0);
    EXPECT_FALSE(StringRef().isWide());
}

TEST(StringTest, ReadingTheOtherWidthConvertsInPlace)
{
    String s = wideString(u"Gr\u00fc\u00dfe");
    ASSERT_TRUE(s.isWide());
    EXPECT_STREQ(s.narrowText(), "Gr\xc3\xbc\xc3\x9f" "e");
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(s.length(), 7);
    EXPECT_EQ(s.wideCharAt(2), u'\u00fc');
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(s.length(), 5);
}

TEST(StringTest, CodePageConstruction)
{
    struct Case
    {
        const char* text;
        uint32 codePage;
        int32 n;
        bool terminated;
        std::u16string expected;
        bool wide;
    } cases[] = {
        {"Caf\xc3\xa9", kCodePageUtf8, -1, true, u"Caf\u00e9", true},
        {"Caf\xc3\xa9", kCodePageAnsi, -1, true, u"Caf\u00e9", true},
        {"abcdef", kCodePageUtf8, 3, true, u"abc", true},
        {"abcdef", kCodePageUtf8, 4, false, u"abcd", true},
        // Invalid text converted directly leaves an empty string.
        {"ab\xff", kCodePageUtf8, -1, true, u"", true},
        {"ab\xc3", kCodePageUtf8, -1, true, u"", true},
        // An unknown code page converts nothing.
        {"abc", 1252, -1, true, u"", true},
    };
    for (const Case& c : cases) {
        String s(c.text, c.codePage, c.n, c.terminated);
        EXPECT_EQ(s.isWide(), c.wide) << c.text;
        EXPECT_EQ(std::u16string(s.isEmpty() ? u"" : static_cast<const char16*>(s.data()), s.length()), c.expected)
            << c.text;
    }
    // A copied part that does not convert keeps the narrow copy.
    String kept("ab\xff" "cd", kCodePageUtf8, 3, true);
    EXPECT_FALSE(kept.isWide());
    EXPECT_EQ(kept.length(), 3);
}

TEST(StringTest, CopyConstructionHonoursCounts)
{
    EXPECT_EQ(utf8(String("abcdef", 3, true)), "abc");
    EXPECT_EQ(utf8(String("ab", 10, true)), "ab");
    EXPECT_EQ(String("ab\0cd", 5, false).length(), 5);
    EXPECT_TRUE(String("abc", -1, false).isEmpty());
    EXPECT_EQ(utf8(String(StringRef("abcdef"), 2)), "ab");
}

TEST(StringTest, PrefixAndSuffix)
{
    struct Case
    {
        StringRef text;
        StringRef other;
        bool ignoreCase;
        bool starts;
        bool ends;
    } cases[] = {
        {StringRef("abc"), StringRef(""), false, false, false},
        {StringRef(""), StringRef(""), false, true, true},
        {StringRef(u""), StringRef(""), false, true, true},
        {StringRef("abc"), StringRef("ab"), false, true, false},
        {StringRef("abc"), StringRef("bc"), false, false, true},
        {StringRef("abc"), StringRef("abc"), false, true, true},
        {StringRef("ab"), StringRef("abc"), false, false, false},
        {StringRef("ABC"), StringRef("ab"), false, false, false},
        {StringRef("ABC"), StringRef("ab"), true, true, false},
        {StringRef("ABC"), StringRef("bC"), true, false, true},
        {StringRef(u"abc"), StringRef("ab"), false, true, false},
        {StringRef("abc"), StringRef(u"bc"), false, false, true},
        {StringRef(""), StringRef("a"), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.startsWith(c.other, c.ignoreCase), c.starts)
            << utf8(c.text) << " / " << utf8(c.other) << " / " << c.ignoreCase;
        EXPECT_EQ(c.text.endsWith(c.other, c.ignoreCase), c.ends)
            << utf8(c.text) << " / " << utf8(c.other) << " / " << c.ignoreCase;
    }
}

TEST(StringTest, Compare)
{
    struct Case
    {
        StringRef a;
        StringRef b;
        int32 n;
        bool ignoreCase;
        int expectedSign;
    } cases[] = {
        {StringRef("abc"), StringRef("xyz"), 0, false, 0},
        {StringRef(""), StringRef("a"), -1, false, -1},
        {StringRef("a"), StringRef(""), -1, false, 1},
        {StringRef(""), StringRef(""), -1, false, 0},
        {StringRef("abc"), StringRef("abc"), -1, false, 0},
        {StringRef("abc"), StringRef("abd"), -1, false, -1},
        {StringRef("abc"), StringRef("ab"), -1, false, 1},
        {StringRef("ab"), StringRef("abc"), -1, false, -1},
        {StringRef("abc"), StringRef("abd"), 2, false, 0},
        {StringRef("ABC"), StringRef("abc"), -1, false, -1},
        {StringRef("ABC"), StringRef("abc"), -1, true, 0},
        {StringRef("\xc3\xa9"), StringRef("z"), -1, false, 1}, // bytes compare unsigned
        {StringRef(u"abc"), StringRef("abc"), -1, false, 0},
        {StringRef("abd"), StringRef(u"abc"), -1, false, 1},
        {StringRef(u"\u00e9"), StringRef(u"z"), -1, false, 1},
        // A narrow operand that does not convert: -1 when this is the wide one.
        {StringRef(u"abc"), StringRef("\xff"), -1, false, -1},
        {StringRef("\xff"), StringRef(u"abc"), -1, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(c.a.compare(c.b, c.n, c.ignoreCase)), c.expectedSign)
            << utf8(c.a) << " / " << utf8(c.b) << " n=" << c.n;

    EXPECT_EQ(StringRef("xxabc").compareAt(2, StringRef("abc"), -1, false), 0);
    EXPECT_LT(StringRef("abc").compareAt(3, StringRef("abc"), -1, false), 0);
    EXPECT_EQ(StringRef("abc").compare(StringRef("ABC"), true), 0);
}

TEST(StringTest, NaturalCompare)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool ignoreCase;
        int expectedSign;
    } cases[] = {
        {"file2", "file10", false, -1},
        {"file10", "file2", false, 1},
        {"7", "007", false, -1},
        {"007", "7", false, 1},
        {"abc", "ABC", true, 0},
        {"abc", "ABC", false, 1},
        {"a1b2", "a1b2", false, 0},
        {"a01", "a1", false, 1},
        {"x9y", "x10y", false, -1},
        {"ab", "abc", false, -1},
        {"abc", "ab", false, 1},
        {"", "a", false, -1},
        {"a", "", false, 1},
        {"12a", "12b", false, -1},
        {"0", "00", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(StringRef(c.a).compareNatural(StringRef(c.b), c.ignoreCase)), c.expectedSign)
            << c.a << " / " << c.b;
        const String wideA = String(c.a, kCodePageAnsi, -1, true);
        EXPECT_EQ(sign(wideA.compareNatural(StringRef(c.b), c.ignoreCase)), c.expectedSign)
            << "mixed " << c.a << " / " << c.b;
    }
    EXPECT_EQ(compareNatural(static_cast<const char8*>(nullptr), "a", true), -1);
    EXPECT_EQ(compareNatural("a", static_cast<const char8*>(nullptr), true), 1);
    EXPECT_EQ(compareNatural(static_cast<const char8*>(nullptr), static_cast<const char8*>(nullptr), true), 0);
    // Narrow units compare as signed bytes, wide units as unsigned.
    EXPECT_LT(compareNatural("\xc3", "a", true), 0);
    EXPECT_GT(compareNatural(u"\u00c3", u"a", true), 0);
}

TEST(StringTest, Searching)
{
    struct Case
    {
        StringRef text;
        int32 start;
        StringRef sought;
        int32 n;
        bool ignoreCase;
        int32 endIndex;
        int32 forward;
    } cases[] = {
        {StringRef("ab"), 0, StringRef("b"), -1, false, 0, -1},
        {StringRef("ab"), 0, StringRef("b"), -1, false, 1, 1},
        {StringRef("ab"), 0, StringRef("b"), -1, false, -1, 1},
        {StringRef("abcabc"), 1, StringRef("abc"), -1, false, -1, 3},
        {StringRef("abcabc"), -5, StringRef("abc"), -1, false, -1, 0},
        {StringRef("abcabc"), 0, StringRef("abx"), 2, false, -1, 0},
        {StringRef("abcabc"), 0, StringRef("bcd"), -1, false, -1, -1},
        {StringRef("abcABC"), 1, StringRef("abc"), -1, true, -1, 3},
        {StringRef("abc"), 0, StringRef(""), -1, false, -1, -1},
        {StringRef("abc"), 0, StringRef("abc"), 0, false, -1, -1},
        {StringRef(""), 0, StringRef("a"), -1, false, -1, -1},
        {StringRef(u"xy\u00e9z"), 0, StringRef("z"), -1, false, -1, 3},
        {StringRef("abc"), 0, StringRef(u"bc"), -1, false, -1, 1},
        {StringRef("abc"), 2, StringRef("bc"), -1, false, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.findForward(c.start, c.sought, c.n, c.ignoreCase, c.endIndex), c.forward)
            << utf8(c.text) << " / " << utf8(c.sought) << " start " << c.start;

    const StringRef text("abcabc");
    EXPECT_EQ(text.findBackward(-1, StringRef("abc"), -1, false), 3);
    EXPECT_EQ(text.findBackward(2, StringRef("abc"), -1, false), 0);
    EXPECT_EQ(text.findBackward(99, StringRef("c"), -1, false), 5);
    EXPECT_EQ(text.findBackward(4, StringRef("bc"), -1, false), 4);
    EXPECT_EQ(text.findBackward(-1, 'a', false), 3);
    EXPECT_EQ(text.findBackward(2, u'a', false), 0);
    EXPECT_EQ(StringRef("").findBackward(0, 'a', false), -1);
    EXPECT_EQ(text.findForward(1, 'a', false, -1), 3);
    EXPECT_EQ(text.findForward(0, 'C', true, -1), 2);
    EXPECT_EQ(text.findForward(0, 'c', false, 1), -1);
    EXPECT_EQ(StringRef(u"a\u00c9b").findForward(0, u'\u00e9', true, -1), 1);
    // A wide character that is not one narrow byte cannot be found in narrow text.
    EXPECT_EQ(text.findForward(0, u'\u00e9', false, -1), -1);
    EXPECT_TRUE(text.contains(StringRef("cab"), false));
    EXPECT_FALSE(text.contains(StringRef("CAB"), false));
    EXPECT_TRUE(text.contains(StringRef("CAB"), true));
}

TEST(StringTest, CountsAndDifferences)
{
    EXPECT_EQ(StringRef("aAbA").countChar('a', 0, false), 1);
    EXPECT_EQ(StringRef("aAbA").countChar('a', 0, true), 3);
    EXPECT_EQ(StringRef("aAbA").countChar('A', 2, false), 1);
    EXPECT_EQ(StringRef(u"abc").countChar(char8(0), 0, false), -1);
    EXPECT_EQ(StringRef(u"abc").countChar('\xff', 0, false), -1);
    EXPECT_EQ(StringRef("abc").countChar(u'\u20ac', 0, false), -1);

    struct Case
    {
        StringRef a;
        StringRef b;
        bool ignoreCase;
        int32 expected;
    } cases[] = {
        {StringRef("abc"), StringRef("abc"), false, -1},
        {StringRef("abc"), StringRef("abd"), false, 2},
        {StringRef("ab"), StringRef("abc"), false, 2},
        {StringRef("abc"), StringRef("ab"), false, 2},
        {StringRef("ABC"), StringRef("abc"), true, -1},
        {StringRef("ABC"), StringRef("abc"), false, 0},
        {StringRef(u"abc"), StringRef("abx"), false, 2},
        {StringRef(""), StringRef(""), false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.firstDifference(c.b, c.ignoreCase), c.expected) << utf8(c.a) << " / " << utf8(c.b);
}

TEST(StringTest, CharacterTests)
{
    EXPECT_TRUE(StringRef("ab").isCharAt(1, 'b'));
    EXPECT_TRUE(StringRef("ab").isCharAt(2, char8(0)));
    EXPECT_FALSE(StringRef("ab").isCharAt(2, 'x'));
    EXPECT_TRUE(StringRef(u"ab").isCharAt(0, 'a'));
    EXPECT_TRUE(StringRef("ab").isCharAt(0, u'a'));
    EXPECT_FALSE(StringRef("ab").isCharAt(0, u'\u00e9'));
    EXPECT_TRUE(StringRef("a1").isDigitAt(1));
    EXPECT_FALSE(StringRef("a1").isDigitAt(0));
    EXPECT_FALSE(StringRef("a1").isDigitAt(2));
    EXPECT_TRUE(StringRef("plain").isAscii());
    EXPECT_FALSE(StringRef(u"caf\u00e9").isAscii());

    EXPECT_TRUE(isSpaceChar(u'\u00a0'));
    EXPECT_TRUE(isSpaceChar(u'\u3000'));
    EXPECT_FALSE(isSpaceChar(u'\t'));
    EXPECT_TRUE(isSpaceChar('\t'));
    EXPECT_FALSE(isUpperChar('a'));
    EXPECT_TRUE(isUpperChar('A'));
    EXPECT_TRUE(isUpperChar('1')); // unchanged by upper-casing
    EXPECT_FALSE(isLowerChar('Q'));
    EXPECT_EQ(toLowerChar('Q'), 'q');
    EXPECT_EQ(toUpperChar(u'\u00e9'), u'\u00c9');
    EXPECT_EQ(toLowerChar(u'\u0130'), u'\u0130'); // lower-casing to two characters keeps the unit
}

TEST(StringTest, ParsingNumbers)
{
    struct Case
    {
        StringRef text;
        int32 offset;
        bool scanAnywhere;
        bool ok;
        int64 value;
    } cases[] = {
        {StringRef("abc123"), 0, false, false, 0},
        {StringRef("abc123"), 0, true, true, 123},
        {StringRef("abc123"), 4, false, true, 23},
        {StringRef("  -42x"), 0, false, true, -42},
        {StringRef(u"n=77"), 0, true, true, 77},
        {StringRef("abc"), 0, true, false, 0},
        {StringRef(""), 0, true, false, 0},
        {StringRef("12"), 2, true, false, 0},
    };
    for (const Case& c : cases) {
        int64 value = 0;
        EXPECT_EQ(c.text.parseInt64(value, c.offset, c.scanAnywhere), c.ok) << utf8(c.text);
        if (c.ok) {
            EXPECT_EQ(value, c.value) << utf8(c.text);
        }
    }
    int32 low = 0;
    ASSERT_TRUE(StringRef("4294967297").parseInt32(low, 0, false));
    EXPECT_EQ(low, 1);
    uint32 unsignedLow = 0;
    ASSERT_TRUE(StringRef("4294967298").parseUInt32(unsignedLow, 0, false));
    EXPECT_EQ(unsignedLow, 2u);
    uint8 byte = 0;
    ASSERT_TRUE(StringRef("1Ff").parseHexByte(byte, 0, false));
    EXPECT_EQ(byte, 0xFF);
    ASSERT_TRUE(StringRef("x=a5").parseHexByte(byte, 0, true));
    EXPECT_EQ(byte, 0xA5);
    EXPECT_FALSE(StringRef("x=a5").parseHexByte(byte, 0, false));
}

TEST(StringTest, ParsingDoubles)
{
    struct Case
    {
        StringRef text;
        int32 offset;
        bool scanAnywhere;
        bool ok;
        double value;
    } cases[] = {
        {StringRef("1,5"), 0, false, true, 1.5},
        {StringRef("1,5;2,5"), 0, false, true, 1.5},
        {StringRef("x 2,25"), 0, true, true, 2.25},
        {StringRef(u"-0.75"), 0, false, true, -0.75},
        {StringRef("v=3"), 2, false, true, 3.0},
        {StringRef("none"), 0, false, false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(c.text.parseDouble(value, c.offset, c.scanAnywhere), c.ok) << utf8(c.text);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << utf8(c.text);
        }
    }
}

TEST(StringTest, TrailingNumbers)
{
    EXPECT_EQ(StringRef("Take_07").trailingDigitsStart(0), 5);
    EXPECT_EQ(StringRef("Take_07").trailingDigitsStart(2), 5);
    EXPECT_EQ(StringRef("Take_07").trailingDigitsStart(3), -1);
    EXPECT_EQ(StringRef("Take").trailingDigitsStart(0), -1);
    EXPECT_EQ(StringRef("123").trailingDigitsStart(0), 0);
    EXPECT_EQ(StringRef("Take_07").trailingNumber(-1), 7);
    EXPECT_EQ(StringRef("Take").trailingNumber(-1), -1);
}

TEST(StringTest, SetDouble)
{
    struct Case
    {
        double value;
        uint32 maxPrecision;
        const char* expected;
    } cases[] = {
        {2.0, 6, "2"},
        {1.25, 6, "1.25"},
        {1.5, 6, "1.5"},
        {0.001234, 3, "0.001"},
        {2.75, 0, "2"},
        {-3.0, 6, "-3"},
        {-0.5, 6, "-0.5"},
        {0.1, 20, "0.1"},
        {1e20, 6, "100000000000000000000"},
        {123456.5, 2, "123456.5"},
    };
    for (const Case& c : cases) {
        String narrow("x", -1, true);
        narrow.setDouble(c.value, c.maxPrecision);
        EXPECT_FALSE(narrow.isWide());
        EXPECT_EQ(utf8(narrow), c.expected) << c.value;
        String wide;
        wide.setDouble(c.value, c.maxPrecision);
        EXPECT_TRUE(wide.isWide());
        EXPECT_EQ(utf8(wide), c.expected) << c.value;
    }
    String s;
    s.setInt64(-9223372036854775807LL - 1);
    EXPECT_EQ(utf8(s), "-9223372036854775808");
}

TEST(StringTest, SetCharAt)
{
    struct Case
    {
        const char* text;
        int32 index;
        char8 c;
        const char* expected;
    } cases[] = {
        {"ab", 5, 'x', "ab   x"},
        {"ab", 2, 0, "ab"},
        {"ab", 4, 0, "ab  "},
        {"abc", 1, 0, "a"},
        {"abc", 1, 'X', "aXc"},
        {"", 0, 'y', "y"},
    };
    for (const Case& c : cases) {
        String narrow = narrowString(c.text);
        EXPECT_TRUE(narrow.setCharAt(c.index, c.c));
        EXPECT_EQ(utf8(narrow), c.expected) << c.text << " " << c.index;
        EXPECT_EQ(narrow.length(), static_cast<int32>(std::strlen(c.expected)));
        String wide(c.text, kCodePageAnsi, -1, true);
        EXPECT_TRUE(wide.setCharAt(c.index, char16(static_cast<unsigned char>(c.c))));
        EXPECT_EQ(utf8(wide), c.expected) << "wide " << c.text << " " << c.index;
    }
    String narrow = narrowString("ab");
    EXPECT_FALSE(narrow.setCharAt(0, u'\u20ac')); // not one narrow byte
    EXPECT_EQ(utf8(narrow), "ab");
}

TEST(StringTest, EditingOperations)
{
    String s = narrowString("abc");
    s.replace(1, 0, "X");
    EXPECT_EQ(utf8(s), "abc");
    s.replace(1, 1, "XYZ");
    EXPECT_EQ(utf8(s), "aXYZc");
    s.replace(1, -1, "");
    EXPECT_EQ(utf8(s), "a");
    s.replace(5, 1, "q");
    EXPECT_EQ(utf8(s), "a");

    s = narrowString("abc");
    s.remove(1);
    EXPECT_EQ(utf8(s), "a");
    s = narrowString("abcdef");
    s.remove(1, 2);
    EXPECT_EQ(utf8(s), "adef");
    s.remove(1, 0);
    s.remove(9, 1);
    EXPECT_EQ(utf8(s), "adef");

    s = narrowString("ace");
    s.insertAt(1, "b").insertAt(3, "d").insertAt(5, "f").insertAt(9, "z");
    EXPECT_EQ(utf8(s), "abcdef");

    s = narrowString("ab");
    s.append(u"\u00e9", -1);
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(utf8(s), "ab\xc3\xa9");
    s.append('!', 3).append(u'?', 1).append('x', 0).append(char8(0), 1);
    EXPECT_EQ(utf8(s), "ab\xc3\xa9!!!?");

    String empty;
    empty.append("narrow", 3);
    EXPECT_FALSE(empty.isWide());
    EXPECT_EQ(utf8(empty), "nar");

    String wide = wideString(u"w");
    wide.append("\xff", -1); // does not convert: nothing added
    EXPECT_EQ(utf8(wide), "w");
}

TEST(StringTest, ReplaceAndRemoveTexts)
{
    String s = narrowString("one two one two");
    EXPECT_EQ(s.replaceText("one", "1", true, false), 2);
    EXPECT_EQ(utf8(s), "1 two 1 two");
    EXPECT_EQ(s.replaceText("TWO", "two-two", false, true), 1);
    EXPECT_EQ(utf8(s), "1 two-two 1 two");
    EXPECT_EQ(s.replaceText("two", "two", true, false), 3); // searches on after the inserted text
    EXPECT_EQ(s.replaceText("", "x", true, false), 0);
    EXPECT_EQ(s.replaceText(static_cast<const char8*>(nullptr), "x", true, false), 0);

    String w = wideString(u"a-b-c");
    EXPECT_EQ(w.replaceText("-", "", true, false), 2);
    EXPECT_EQ(utf8(w), "abc");

    String r = narrowString("xaxbxcx");
    EXPECT_TRUE(r.removeSubstring(StringRef("x"), false));
    EXPECT_EQ(utf8(r), "axbxcx");
    EXPECT_TRUE(r.removeSubstring(StringRef("x"), true));
    EXPECT_EQ(utf8(r), "abc");
    EXPECT_FALSE(r.removeSubstring(StringRef("X"), true));

    String chars = narrowString("a.b,c;d");
    EXPECT_TRUE(chars.removeCharsOf(".,;"));
    EXPECT_EQ(utf8(chars), "abcd");
    String wideChars = wideString(u"a\u00e9b\u00e9");
    EXPECT_TRUE(wideChars.removeCharsOf(u"\u00e9"));
    EXPECT_EQ(utf8(wideChars), "ab");
    EXPECT_FALSE(wideChars.removeCharsOf("\xff"));

    String replaced = narrowString("a/b\\c");
    EXPECT_TRUE(replaced.replaceCharsOf("/\\", '_'));
    EXPECT_EQ(utf8(replaced), "a_b_c");
    EXPECT_TRUE(replaced.replaceCharsOf("_", char8(0)));
    EXPECT_EQ(utf8(replaced), "a b c");
    EXPECT_FALSE(replaced.replaceCharsOf("z", 'y'));
    String wideReplaced = wideString(u"a/b");
    EXPECT_FALSE(wideReplaced.replaceCharsOf("/", char8(0))); // mixed widths: no replacement character
    EXPECT_TRUE(wideReplaced.replaceCharsOf("/", '+'));
    EXPECT_EQ(utf8(wideReplaced), "a+b");
    String narrowReplaced = narrowString("a/b");
    EXPECT_FALSE(narrowReplaced.replaceCharsOf(u"/+", u'-')); // the set is more than one character
    EXPECT_TRUE(narrowReplaced.replaceCharsOf(u"/", u'-'));
    EXPECT_EQ(utf8(narrowReplaced), "a-b");
}

TEST(StringTest, TrimAndGroups)
{
    struct Case
    {
        const char* text;
        int32 group;
        const char* trimmed;
        bool changed;
        const char* removed;
    } cases[] = {
        {"  a b  ", 0, "a b", true, "ab"},
        {"--ab--", 1, "ab", true, "ab"},
        {"a1-b2", 2, "a1-b", true, "ab"},
        {"   ", 0, "", true, ""},
        {"ab", 0, "ab", false, "ab"},
        {"  ab  ", 7, "  ab  ", false, "  ab  "},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            String s = wide ? String(c.text, kCodePageAnsi, -1, true) : narrowString(c.text);
            EXPECT_EQ(s.trim(c.group), c.changed) << c.text;
            EXPECT_EQ(utf8(s), c.trimmed) << c.text << (wide ? " wide" : "");
            String r = wide ? String(c.text, kCodePageAnsi, -1, true) : narrowString(c.text);
            r.removeGroup(c.group);
            EXPECT_EQ(utf8(r), c.removed) << c.text << (wide ? " wide" : "");
        }
    }
}

TEST(StringTest, CaseMapping)
{
    String s = wideString(u"Stra\u00dfe \u00c9t\u00e9");
    s.toUpper();
    EXPECT_EQ(utf8(s), "STRA\xc3\x9f" "E \xc3\x89T\xc3\x89");
    s.toLower();
    EXPECT_EQ(utf8(s), "stra\xc3\x9f" "e \xc3\xa9t\xc3\xa9");
    String n = narrowString("MiXeD \xc3\x89");
    n.toLower();
    EXPECT_EQ(utf8(n), "mixed \xc3\x89"); // bytes of multi-byte characters stay
    n.toUpperAt(0);
    EXPECT_EQ(utf8(n), "Mixed \xc3\x89");
}

TEST(StringTest, ConversionsBetweenWidths)
{
    String s = narrowString("\xf0\x9f\x8e\xb5 note");
    ASSERT_TRUE(s.makeWide());
    EXPECT_EQ(s.length(), 7); // a surrogate pair and five units
    ASSERT_TRUE(s.makeNarrow());
    EXPECT_EQ(utf8(s), "\xf0\x9f\x8e\xb5 note");

    String invalid = narrowString("a\xff");
    EXPECT_FALSE(invalid.makeWide());
    EXPECT_FALSE(invalid.isWide());
    EXPECT_EQ(invalid.wideText()[0], 0); // stays narrow, so no wide text

    String lone = String(u"a\xd800" "b", -1, true);
    ASSERT_TRUE(lone.makeNarrow());
    EXPECT_EQ(utf8(lone), "a\xef\xbf\xbd" "b");

    String utf;
    EXPECT_TRUE(utf.assignUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_TRUE(utf.isWide());
    EXPECT_EQ(utf.length(), 3);
    EXPECT_FALSE(utf.assignUtf8("\xc0\xaf")); // overlong
    EXPECT_TRUE(utf.isEmpty());
    EXPECT_FALSE(utf.isWide());

    EXPECT_EQ(wideToUtf8(u"\u00e9\U0001F3B5"), "\xc3\xa9\xf0\x9f\x8e\xb5");
    EXPECT_EQ(utf8ToWide("\xc3\xa9\xf0\x9f\x8e\xb5"), u"\u00e9\U0001F3B5");
    EXPECT_EQ(utf8ToWide("\xed\xa0\x80"), u""); // an encoded surrogate is not UTF-8
    EXPECT_EQ(wideToUtf8(u""), "");

    char16 wide[8];
    EXPECT_EQ(narrowToWide(wide, "abc", 8, kCodePageUtf8), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(narrowToWide(wide, "abcdefghij", 8, kCodePageUtf8), 0); // does not fit
    EXPECT_EQ(narrowToWide(wide, "", 8, kCodePageUtf8), 0);
    EXPECT_EQ(wide[0], 0);
    char8 narrowed[8];
    EXPECT_EQ(wideToNarrow(narrowed, u"\u00e9", 8, kCodePageAnsi), 3);
    EXPECT_STREQ(narrowed, "\xc3\xa9");
}

TEST(StringTest, WideCompareOfAtMostNUnits)
{
    struct Case
    {
        const char16* a;
        const char16* b;
        int32 n;
        int32 expected;
    } cases[] = {
        {u"abc", u"xyz", 0, 0},
        {u"abc", u"abd", 2, 0},
        {u"abc", u"abd", 3, -1},
        {u"ab", u"abc", 5, -1},
        {u"abc", u"ab", 5, 1},
        {u"\u00e9", u"a", 1, 0xE9 - 'a'},
        {u"same", u"same", 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareWideN(c.a, c.b, c.n), c.expected);

    int64 value = 0;
    EXPECT_TRUE(parseInt64(u"x-17", value, true));
    EXPECT_EQ(value, -17);
    uint64 unsignedValue = 0;
    EXPECT_TRUE(parseUInt64("  99", unsignedValue, false));
    EXPECT_EQ(unsignedValue, 99u);
    uint8 byte = 0;
    EXPECT_FALSE(parseHexByte(u"zz", byte, true));
    EXPECT_FALSE(parseInt64(static_cast<const char8*>(nullptr), value, true));
}

TEST(StringTest, ComposedForms)
{
    String decomposed = wideString(u"e\u0301");
    EXPECT_FALSE(decomposed.isComposed(0));
    EXPECT_TRUE(decomposed.compose(0));
    EXPECT_EQ(decomposed.length(), 1);
    EXPECT_EQ(decomposed.wideCharAt(0), u'\u00e9');
    EXPECT_TRUE(decomposed.isComposed(0));
    EXPECT_FALSE(decomposed.isComposed(1));
    EXPECT_FALSE(narrowString("e").isComposed(0));
    String narrow = narrowString("e");
    EXPECT_FALSE(narrow.compose(0));
}

TEST(StringTest, CopiesIntoBuffers)
{
    const String s = wideString(u"h\u00e9llo");
    char8 narrow[16];
    EXPECT_EQ(s.copyNarrowTo(narrow, 0, -1), 6);
    EXPECT_STREQ(narrow, "h\xc3\xa9llo");
    EXPECT_EQ(s.copyNarrowTo(narrow, 3, 2), 2);
    EXPECT_STREQ(narrow, "ll");
    EXPECT_EQ(s.copyNarrowTo(narrow, 5, -1), 0);
    EXPECT_STREQ(narrow, "");
    EXPECT_EQ(s.copyNarrowTo(nullptr, 0, -1), 0);
    char16 wide[16];
    EXPECT_EQ(StringRef("hello").copyWideTo(wide, 1, 3), 3);
    EXPECT_EQ(std::u16string(wide), u"ell");
    EXPECT_EQ(StringRef("hello").copyTo(wide, 9, 3), 0);
    EXPECT_EQ(wide[0], 0);

    String part;
    EXPECT_TRUE(StringRef("abcdef").extractTo(part, 2, 2));
    EXPECT_EQ(utf8(part), "cd");
    EXPECT_TRUE(StringRef("abcdef").extractTo(part, 4, 99));
    EXPECT_EQ(utf8(part), "ef");
    EXPECT_FALSE(StringRef("abc").extractTo(part, 3, 1));
    String self = narrowString("abcdef");
    EXPECT_TRUE(self.extractTo(self, 1, 3));
    EXPECT_EQ(utf8(self), "bcd");

    const StringRef view(StringRef("abcdef"), 2, 3);
    EXPECT_EQ(view.length(), 3);
    EXPECT_EQ(utf8(view), "cde");
    EXPECT_EQ(StringRef(StringRef("abc"), 10, -1).length(), 0);
}

TEST(StringTest, LengthPrefixedForm)
{
    uint8 out[257];
    const String s = wideString(u"abc");
    s.toLengthPrefixed(out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(std::memcmp(out + 1, "abc", 4), 0);
    String back;
    back.fromLengthPrefixed(out);
    EXPECT_EQ(utf8(back), "abc");

    const String longText(std::string(300, 'x').c_str(), -1, true);
    std::memset(out, 0xEE, sizeof(out));
    longText.toLengthPrefixed(out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[256], 'x'); // 256 bytes of text, no terminator
    String empty;
    out[0] = 9;
    empty.toLengthPrefixed(out);
    EXPECT_EQ(out[0], 0);
}

TEST(StringTest, Hashing)
{
    EXPECT_EQ(hashText("ab", 1000), 306u);
    EXPECT_EQ(hashText(u"ab", 1000), 306u);
    EXPECT_EQ(hashText(static_cast<const char8*>(nullptr), 10), 0u);
    EXPECT_EQ(hashText("AB", 50), 26u);
    EXPECT_EQ(hashText("\xff", 1000), static_cast<uint32>(-1) % 1000); // sign-extended unit
    EXPECT_EQ(hashText("ab", 0), 0u);
}

TEST(StringTest, FormattingCutsAt4094Units)
{
    const std::string longText(5000, 'q');
    String s;
    s.format("%s", longText.c_str());
    EXPECT_FALSE(s.isWide());
    EXPECT_EQ(s.length(), 4094);
    s.format(u"%s", std::u16string(5000, u'w').c_str());
    EXPECT_TRUE(s.isWide());
    EXPECT_EQ(s.length(), 4094);
    s.format("");
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.data(), nullptr);
}

TEST(StringTest, FormatConversions)
{
    struct Case
    {
        std::string expected;
        String produced;
    };
    const Case cases[] = {
        {"42 -7 ff 0X1F", String().format("%d %I64d %x %#X", 42, static_cast<int64>(-7), 255u, 31u)},
        {"[  ab] [ab  ] [a]", String().format("[%4s] [%-4s] [%.1s]", "ab", "ab", "abc")},
        {"w\xc3\xa9 n", String().format("%S %s", u"w\u00e9", "n")},
        {"1.50 2.5e+00", String().format("%.2f %.1e", 1.5, 2.5)},
        {"%c!", String().format("%%c%c", '!')},
        {"18446744073709551615", String().format("%I64u", ~uint64(0))},
        {"(null)", String().format("%s", static_cast<const char*>(nullptr))},
        {"wide \xc3\xa9 narrow x", String().format(u"wide %s narrow %S", u"\u00e9", "x")},
        {"pad   9", String().format(u"pad %3d", 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.produced), c.expected);

    char16 out[6];
    EXPECT_EQ(formatWide(out, 6, u"%d-%d", 1234, 5678), 5);
    EXPECT_EQ(std::u16string(out), u"1234-");
    int ignored = 0;
    EXPECT_EQ(formatWide(out, 6, u"ab%n", &ignored), -1);
    EXPECT_EQ(formatWide(out, 6, u"%y"), -1);
    String refused("keep", -1, true);
    refused.format("%q");
    EXPECT_TRUE(refused.isEmpty());
}

TEST(StringTest, BumpTrailingNumber)
{
    struct Case
    {
        const char* text;
        int32 width;
        char16 separator;
        uint32 minNumber;
        bool keep;
        const char* expected;
    } cases[] = {
        {"Take_07", 2, u'_', 1, false, "Take_08"},
        {"Take", 2, u'_', 1, false, "Take_01"},
        {"Take_07", 2, u'_', 1, true, "Take_07"},
        {"Take9", 0, u'_', 1, false, "Take_10"},
        {"Take", 0, 0, 1, false, "Take1"},
        {"Take", 3, u' ', 5, false, "Take 005"},
        {"", 2, u'_', 1, false, "01"},
        {"12", 0, u'_', 1, false, "13"},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            String s = wide ? String(c.text, kCodePageAnsi, -1, true) : narrowString(c.text);
            EXPECT_TRUE(s.bumpTrailingNumber(c.width, c.separator, c.minNumber, c.keep));
            EXPECT_EQ(utf8(s), c.expected) << c.text << (wide ? " wide" : "");
        }
    }
    String s = narrowString("x");
    EXPECT_FALSE(s.bumpTrailingNumber(33, u'_', 1, false));
    EXPECT_EQ(utf8(s), "x");
}

TEST(StringTest, BufferHandOver)
{
    String a = narrowString("first");
    String b = wideString(u"second");
    a.swap(b);
    EXPECT_TRUE(a.isWide());
    EXPECT_EQ(utf8(a), "second");
    EXPECT_EQ(utf8(b), "first");

    String moved(std::move(a));
    EXPECT_EQ(utf8(moved), "second");
    EXPECT_TRUE(a.isEmpty());
    EXPECT_TRUE(a.isWide()); // keeps its width flag

    void* detached = moved.detachBuffer();
    EXPECT_TRUE(moved.isEmpty());
    String adopter;
    adopter.adoptBuffer(detached, true);
    EXPECT_EQ(utf8(adopter), "second");

    String taker;
    taker.takeFrom(b);
    EXPECT_EQ(utf8(taker), "first");
    EXPECT_TRUE(b.isEmpty());
    taker = std::move(adopter);
    EXPECT_EQ(utf8(taker), "second");

    String self = narrowString("same");
    self.assign(self.narrowText());
    EXPECT_EQ(utf8(self), "same");
    self = self;
    EXPECT_EQ(utf8(self), "same");
}

// A store that keeps tagged values by id.
class MemoryStore : public IAttributeStore
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult setValue(const char8* id, const TaggedValue& value) override
    {
        const uint16 kind = value.typeWithoutOwnership();
        if (kind == TaggedValue::kWideText)
            texts[id] = wideToUtf8(value.value.wide);
        else if (kind == TaggedValue::kNarrowText)
            texts[id] = value.value.narrow;
        else
            return E_INVALIDARG;
        wide[id] = kind == TaggedValue::kWideText;
        return S_OK;
    }
    tresult getValue(const char8* id, TaggedValue& value) override
    {
        if (id == std::string("number")) {
            value.setInteger(-12);
            return S_OK;
        }
        auto found = texts.find(id);
        if (found == texts.end())
            return E_INVALIDARG;
        // Hand out an owned copy, as a store that allocates would.
        value.setNarrowText(strdup(found->second.c_str()), true);
        return S_OK;
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> wide;
};

TEST(StringTest, TaggedValuesAndAttributeStores)
{
    struct Case
    {
        TaggedValue value;
        bool ok;
        const char* text;
    };
    TaggedValue integer;
    integer.setInteger(-5);
    TaggedValue number;
    number.setFloat(0.125);
    TaggedValue narrowText;
    narrowText.setNarrowText("abc", false);
    TaggedValue wideText;
    wideText.setWideText(u"d\u00e9f", false);
    TaggedValue object;
    object.type = TaggedValue::kObject;
    const Case cases[] = {
        {integer, true, "-5"}, {number, true, "0.125"}, {narrowText, true, "abc"},
        {wideText, true, "d\xc3\xa9" "f"}, {object, false, ""},
    };
    for (const Case& c : cases) {
        String s = narrowString("before");
        EXPECT_EQ(s.fromTaggedValue(c.value), c.ok);
        EXPECT_EQ(utf8(s), c.text);
    }
    EXPECT_EQ(utf8(StringRef(wideText)), "d\xc3\xa9" "f");
    EXPECT_TRUE(StringRef(integer).isEmpty());

    String owned = wideString(u"owned");
    TaggedValue moved;
    owned.moveIntoValue(moved);
    EXPECT_EQ(moved.type, TaggedValue::kWideText | TaggedValue::kOwned);
    EXPECT_TRUE(owned.isEmpty());
    EXPECT_EQ(std::u16string(moved.value.wide), u"owned");
    moved.clear(); // frees the buffer (checked by the sanitizer build)
    EXPECT_EQ(moved.type, 0);
    EXPECT_EQ(moved.value.bits, 0u);
    String emptyNarrow("", -1, true);
    emptyNarrow.moveIntoValue(moved);
    EXPECT_EQ(moved.type, TaggedValue::kNarrowText);

    MemoryStore store;
    EXPECT_TRUE(wideString(u"v\u00e9").storeAttribute(&store, "name"));
    EXPECT_EQ(store.texts["name"], "v\xc3\xa9");
    EXPECT_TRUE(store.wide["name"]);
    String loaded;
    EXPECT_TRUE(loaded.loadAttribute(&store, "name"));
    EXPECT_EQ(utf8(loaded), "v\xc3\xa9");
    EXPECT_TRUE(loaded.loadAttribute(&store, "number"));
    EXPECT_EQ(utf8(loaded), "-12");
    EXPECT_FALSE(loaded.loadAttribute(&store, "missing"));
    EXPECT_FALSE(loaded.loadAttribute(nullptr, "name"));
}

class ResultOnly : public FObject, public IStringResult
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (answerInterface<IStringResult>(iid, this, obj))
            return S_OK;
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void setText(const char8* text) override { received = text ? text : "(null)"; }
    std::string received;
};

TEST(StringTest, StringObjectAndResults)
{
    auto* object = new StringObject;
    EXPECT_STREQ(object->className(), "StringObject");
    EXPECT_TRUE(object->isTypeOf("FObject", true));
    void* holderView = nullptr;
    ASSERT_EQ(object->queryInterface(IStringHolder::iid.toTUID(), &holderView), S_OK);
    auto* holder = static_cast<IStringHolder*>(holderView);
    holder->setWide(u"h\u00e9");
    EXPECT_TRUE(holder->isWide());
    EXPECT_STREQ(holder->getNarrow(), "h\xc3\xa9");
    EXPECT_FALSE(holder->isWide());
    EXPECT_EQ(std::u16string(holder->getWide()), u"h\u00e9");

    // A wide string goes to a holder as wide text, a narrow one as narrow text.
    wideString(u"w\u00e9").copyToResult(object);
    EXPECT_TRUE(object->isWide());
    EXPECT_EQ(utf8(object->string()), "w\xc3\xa9");
    narrowString("n").copyToResult(object);
    EXPECT_FALSE(object->isWide());
    narrowString("h").copyToHolder(*holder);
    EXPECT_FALSE(holder->isWide());

    const String fromHolder(holder);
    EXPECT_EQ(utf8(fromHolder), "h");

    void* resultView = nullptr;
    ASSERT_EQ(object->queryInterface(IStringResult::iid.toTUID(), &resultView), S_OK);
    static_cast<IStringResult*>(resultView)->setText(nullptr);
    EXPECT_TRUE(object->string().isEmpty());

    auto* adopted = static_cast<char8*>(std::malloc(4));
    std::memcpy(adopted, "abc", 4);
    holder->adopt(adopted, false);
    EXPECT_EQ(utf8(object->string()), "abc");

    EXPECT_EQ(object->getRefCount(), 3);
    holder->release();
    static_cast<IStringResult*>(resultView)->release();
    EXPECT_EQ(object->release(), 0u);

    // Without a holder interface a wide string arrives as narrow text.
    ResultOnly result;
    wideString(u"\u00e9").copyToResult(&result);
    EXPECT_EQ(result.received, "\xc3\xa9");
    narrowString("plain").copyToResult(&result);
    EXPECT_EQ(result.received, "plain");
}

TEST(FixedString16Test, AssignPrintAndScan)
{
    char16 buffer[8];
    TFixedString16 text(buffer, 8);
    text = u"0123456789";
    EXPECT_EQ(std::u16string(buffer), u"0123456");
    EXPECT_TRUE(text.printDouble(3.14159, 2));
    EXPECT_EQ(std::u16string(buffer), u"3.14");
    double value = 0;
    EXPECT_TRUE(text.scanDouble(value));
    EXPECT_DOUBLE_EQ(value, 3.14);

    value = 7;
    text = u"abc";
    EXPECT_TRUE(text.scanDouble(value)); // no number: true, value unchanged
    EXPECT_EQ(value, 7);
    text = u"";
    EXPECT_FALSE(text.scanDouble(value)); // end of input
}

} // namespace
