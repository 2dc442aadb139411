#include "foundation/text/utf_conversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Source in a heap block of exactly its size, so that a read past the end
// shows under the address sanitizer.
template <typename Unit>
std::unique_ptr<Unit[]> Tight(const std::basic_string<Unit>& text)
{
    std::unique_ptr<Unit[]> copy(new Unit[text.size() ? text.size() : 1]);
    std::copy(text.begin(), text.end(), copy.get());
    return copy;
}

struct Utf8Case
{
    const char* name;
    std::string utf8;
    int result;
    std::u16string converted; // what is written before the conversion stops
};

class Utf8ToUtf16Table : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8ToUtf16Table, ConvertsOrStopsWithStatus)
{
    const Utf8Case& c = GetParam();
    auto source = Tight(c.utf8);
    const char* end = source.get() + c.utf8.size();

    char16_t target[16];
    std::fill(std::begin(target), std::end(target), u'#');
    EXPECT_EQ(ConvertUtf8ToUtf16(source.get(), end, target, target + 16), c.result);
    EXPECT_EQ(std::u16string(target, c.converted.size()), c.converted);
    EXPECT_EQ(target[c.converted.size()], u'#') << "wrote past the stop";

    qint64 counter = -1;
    EXPECT_EQ(ConvertUtf8ToUtf16(source.get(), end, nullptr, nullptr, &counter), c.result);
    EXPECT_EQ(counter, qint64(c.converted.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Table,
    ::testing::Values(
        Utf8Case{"Empty", "", 0, u""},
        Utf8Case{"Ascii", "abc", 0, u"abc"},
        Utf8Case{"TwoThreeFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0, u"\u00e9\u20ac\U0001F600"},
        Utf8Case{"Pair", "\xF0\x9F\x98\x80", 0, u"\xD83D\xDE00"},
        Utf8Case{"Largest", "\xF4\x8F\xBF\xBF", 0, u"\U0010FFFF"},
        Utf8Case{"OverlongTwoByte", "a\xC0\x80", 3, u"a"},
        Utf8Case{"OverlongC1", "\xC1\xBF", 3, u""},
        Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", 3, u""},
        Utf8Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF", 3, u""},
        Utf8Case{"EncodedSurrogate", "x\xED\xA0\x80", 3, u"x"},
        Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", 3, u""},
        Utf8Case{"LeadAboveF4", "\xF5\x80\x80\x80", 3, u""},
        Utf8Case{"LoneContinuation", "ab\x80", 3, u"ab"},
        Utf8Case{"BadContinuation", "\xE2\x82\x41", 3, u""},
        Utf8Case{"BadThirdOfFour", "\xF0\x9F\xC0\x80", 3, u""},
        Utf8Case{"CutTwoByte", "ab\xC3", 1, u"ab"},
        Utf8Case{"CutThreeByte", "\xE2\x82", 1, u""},
        Utf8Case{"CutFourByte", "z\xF0\x9F\x98", 1, u"z"},
        Utf8Case{"IllegalBeforeCut", "\xC0\xE2\x82", 3, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertUtf8ToUtf16, StopsWhenTargetIsFull)
{
    const std::string utf8("a\xF0\x9F\x98\x80");
    char16_t target[2] = {u'#', u'#'};
    // The pair does not fit behind "a": nothing of it is written.
    EXPECT_EQ(ConvertUtf8ToUtf16(utf8.data(), utf8.data() + utf8.size(), target, target + 2), 2);
    EXPECT_EQ(target[0], u'a');
    EXPECT_EQ(target[1], u'#');
    EXPECT_EQ(ConvertUtf8ToUtf16(utf8.data(), utf8.data() + utf8.size(), target, target), 2);
}

struct Utf16Case
{
    const char* name;
    std::u16string utf16;
    int result;
    std::string converted;
};

class Utf16ToUtf8Table : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf16ToUtf8Table, ConvertsOrStopsWithStatus)
{
    const Utf16Case& c = GetParam();
    auto source = Tight(c.utf16);
    const char16_t* end = source.get() + c.utf16.size();

    char target[32];
    std::fill(std::begin(target), std::end(target), '#');
    EXPECT_EQ(ConvertUtf16ToUtf8(source.get(), end, target, target + 32), c.result);
    EXPECT_EQ(std::string(target, c.converted.size()), c.converted);
    EXPECT_EQ(target[c.converted.size()], '#') << "wrote past the stop";

    qint64 counter = -1;
    EXPECT_EQ(ConvertUtf16ToUtf8(source.get(), end, nullptr, nullptr, &counter), c.result);
    EXPECT_EQ(counter, qint64(c.converted.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Table,
    ::testing::Values(
        Utf16Case{"Empty", u"", 0, ""},
        Utf16Case{"OneTwoThreeBytes", u"a\u00e9\u20ac", 0, "a\xC3\xA9\xE2\x82\xAC"},
        Utf16Case{"Boundaries", u"\u007f\u0080\u07ff\u0800\uffff", 0, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        Utf16Case{"Pair", u"\xD83D\xDE00", 0, "\xF0\x9F\x98\x80"},
        Utf16Case{"Largest", u"\xDBFF\xDFFF", 0, "\xF4\x8F\xBF\xBF"},
        Utf16Case{"HighSurrogateAtEnd", u"ab\xD800", 1, "ab"},
        Utf16Case{"UnpairedHigh", u"\xD800" u"A", 0, "\xED\xA0\x80" "A"},
        Utf16Case{"LoneLow", u"\xDC00", 0, "\xED\xB0\x80"},
        Utf16Case{"LowThenHigh", u"\xDC00\xD800" u"x", 0, "\xED\xB0\x80\xED\xA0\x80x"},
        Utf16Case{"NulInside", std::u16string(u"a\0b", 3), 0, std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertUtf16ToUtf8, StopsWhenTargetIsFull)
{
    const std::u16string utf16(u"a\u20ac");
    char target[3] = {'#', '#', '#'};
    EXPECT_EQ(ConvertUtf16ToUtf8(utf16.data(), utf16.data() + utf16.size(), target, target + 3), 2);
    EXPECT_EQ(std::string(target, 3), "a##");
}

} // namespace
