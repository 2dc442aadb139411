#include "foundation/numbers/number_text.h"

#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TIntCase
{
    int32_t value;
    int minDigits;
    uint32_t flags;
    const char* expected;
};

const std::vector<TIntCase> kIntCases = {
    {7, 2, 0, "07"},
    {7, 3, 0, "007"},
    {7, 3, 0x4000, "  7"},
    {0, 3, 0x4000, "  0"},
    {0, 0, 0x4000, "0"},
    {1234567, 0, 0x100, "1 234 567"},
    {5, 0, 0x200, "+5"},
    {0, 0, 0x200, "0"},
    {-7, 2, 0, "-07"},
    {-7, 3, 0x4000, "-007"}, // a text that starts with its sign keeps its zeros
    {7, 3, 0x4200, "+007"},
    {99, 0, 0x100, "99"},
    {100, 0, 0x100, "100"},
    {1000, 0, 0x100, "1 000"},
    {123456, 3, 0x100, "123456"}, // grouping only without a minimum
    {123456, 2, 0, "123456"},     // a longer number is not cut
    {5, 1, 0, "5"},
    {12345, 7, 0, "0012345"},
    {-1234, 0, 0x100, "-1 234"},
    {5, -3, 0, "5"},
    {std::numeric_limits<int32_t>::min(), 0, 0, "-2147483648"},
    {std::numeric_limits<int32_t>::min(), 0, 0x100, "-2 147 483 648"},
    {std::numeric_limits<int32_t>::max(), 0, 0x300, "+2 147 483 647"},
    {2024, 0, 0x10000, "mmxxiv"},
    {2024, 0, 0x30000, "MMXXIV"},
    {1999, 0, 0x10000, "mcmxcix"},
    {1999, 0, 0x30000, "MCMXCIX"},
    {3999, 0, 0x30000, "MMMCMXCIX"},
    {3888, 0, 0x30000, "MMMDCCCLXXXVIII"},
    {4, 5, 0x10200, "iv"}, // Roman numerals ignore digits and sign
    {4000, 0, 0x10000, ""},
    {0, 0, 0x10000, ""},
    {-5, 0, 0x10000, ""},
};

TEST(IntToString, WritesTheTableInBothForms)
{
    for (const TIntCase& c : kIntCases) {
        SCOPED_TRACE(testing::Message() << c.value << " digits " << c.minDigits << " flags 0x" << std::hex << c.flags);
        EXPECT_EQ(IntToString(c.value, c.minDigits, c.flags), QString::fromLatin1(c.expected));
        QByteArray bytes = "stale";
        IntToString(bytes, c.value, c.minDigits, c.flags);
        EXPECT_EQ(bytes, QByteArray(c.expected));

        char narrow[kNumberTextSize];
        char16_t wide[kNumberTextSize];
        const qsizetype length = qsizetype(std::strlen(c.expected));
        EXPECT_EQ(IntToString(narrow, c.value, c.minDigits, c.flags), length);
        EXPECT_STREQ(narrow, c.expected);
        EXPECT_EQ(IntToString(wide, c.value, c.minDigits, c.flags), length);
        EXPECT_EQ(QString::fromUtf16(wide), QString::fromLatin1(c.expected));
    }
}

TEST(IntToString, HugeMinimumDigitCountStaysInTheBuffer)
{
    char buffer[kNumberTextSize + 8];
    std::memset(buffer, 'x', sizeof buffer);
    const qsizetype length = IntToString(buffer, -5, 1000, 0);
    EXPECT_EQ(length, kMaxMinDigits + 1);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(buffer[0], '-');
    EXPECT_EQ(buffer[length - 1], '5');
    EXPECT_EQ(buffer[kNumberTextSize], 'x');
    EXPECT_EQ(IntToString(5, 1000).size(), kMaxMinDigits);
}

TEST(IntToRoman, TakesNumeralsFromTheLargest)
{
    EXPECT_EQ(IntToRoman(1999), "mcmxcix");
    EXPECT_EQ(IntToRoman(1999, 0x20000), "MCMXCIX");
    EXPECT_EQ(IntToRoman(1), "i");
    EXPECT_EQ(IntToRoman(3999), "mmmcmxcix");
    EXPECT_EQ(IntToRoman(4000), "");
    EXPECT_EQ(IntToRoman(0), "");
    EXPECT_EQ(IntToRoman(-1), "");
}

TEST(Int64ToString, FollowsTheIntegerRulesWithoutMinimum)
{
    struct TCase
    {
        int64_t value;
        uint32_t flags;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {std::numeric_limits<int64_t>::min(), 0, "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), 0x300, "+9 223 372 036 854 775 807"},
        {0, 0x4200, "0"},
        {7, 0x10000, "7"}, // no Roman numerals here
        {-42, 0x100, "-42"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Int64ToString(c.value, c.flags), QString::fromLatin1(c.expected));
        QByteArray bytes;
        Int64ToString(bytes, c.value, c.flags);
        EXPECT_EQ(bytes, QByteArray(c.expected));
    }
    char buffer[kNumberTextSize];
    EXPECT_EQ(Int64ToString(buffer, int64_t(5000000000), 3, 0), 10);
    EXPECT_STREQ(buffer, "5000000000");
    EXPECT_EQ(Int64ToString(buffer, 7, 3, 0x4000), 3);
    EXPECT_STREQ(buffer, "  7");
}

TEST(DecimalDigitCount, CountsTheMagnitude)
{
    const std::vector<std::pair<int32_t, int>> cases = {
        {0, 1}, {9, 1}, {10, 2}, {-10, 2}, {99999, 5}, {100000, 6},
        {std::numeric_limits<int32_t>::max(), 10}, {std::numeric_limits<int32_t>::min(), 10},
    };
    for (const auto& [value, digits] : cases)
        EXPECT_EQ(DecimalDigitCount(value), digits) << value;
}

TEST(AppendCounter, PadsToTheDigitsOfTheCount)
{
    struct TCase
    {
        int32_t number;
        int32_t count;
        const char* format;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {7, 12, "(%s)", "Take (07)"},
        {7, 100, "(%s)", "Take (007)"},
        {7, 5, "(%s)", "Take (7)"},
        {12, 12, "%s : ", "Take 12 : "},
        {3, 10, "%s%%", "Take 03%"},
        {5, 10, "%d(%s)", "Take %d(05)"}, // other conversions stay text
    };
    for (const TCase& c : cases) {
        QString text = "Take ";
        AppendCounter(text, c.number, c.count, c.format);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
    QString text = "Take ";
    AppendCounter(text, 7, 12);
    EXPECT_EQ(text, "Take (07)");
}

struct TDoubleCase
{
    double value;
    uint32_t flags;
    const char* expected;
};

const std::vector<TDoubleCase> kDoubleCases = {
    {1234.5, 0x102, "1 234.5"},
    {1.0, 0x1002, "1.00"},
    {1.0, 0x2, "1"},
    {0.000123456, 0x30, "0.000123"},
    {-0.004, 0x202, "0"}, // rounds to zero: no sign
    {3.14159, 0xA000002, "   3.14"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {2.5, 0x200, "+3"},
    {0.0, 0x200, "0"},
    {-0.0, 0, "0"},
    {5.05, 2, "5.05"}, // the zero after the point stays
    {1.10, 2, "1.1"},
    {1.001, 2, "1"},
    {0.5, 0x1001, "0.5"},
    {1.0, 0x1000, "1"}, // no decimals, no point
    {-1.25, 0x1003, "-1.250"},
    {3e9, 0x100, "3 000 000 000"},
    {3e9, 0, "3000000000"},
    {2147483646.0, 0, "2147483646"},
    {2147483647.0, 0, "2147483647"},
    {1e19, 0, "10000000000000000000"},
    {18446744073709551616.0, 0x100, "18 446 744 073 709 551 616"},
    {123456.0, 0x30, "123000"},
    {123456.0, 0x130, "123 000"},
    {0.30000000000000004, 0x20, "0.3"},
    {9.99, 0x20, "10"},
    {9.96, 0x20, "10"},
    {1.5, 0x1022, "1.50"}, // significant digits with at least the low-bit decimals
    {1.5, 0x22, "1.5"},
    {0.001, 0x10, "0.001"},
    {1000.0, 0x10, "1000"},
    {1e-20, 0x30, "0"}, // below 2^-52: not rounded, no decimals
    {1e-20, 0x1032, "0.00"},
    {0.1234567891234, 0xF, "0.123456789"}, // at most 9 decimals
    {5.0, 0x2000000, " 5"},
    {5.0, 0x6000000, "  5"},
    {5.0, 0xA000000, "   5"},
    {5.0, 0xE000000, "    5"},
    {-5.5, 0x6000001, " -5.5"},
    {12345.0, 0x2000000, "12345"},
    {1234.5, 0x8002, "1.23e+03"},
    {1234.5, 0x800F, "1.2345000000e+03"}, // at most 10 decimals
    {-0.00012, 0x8001, "-1.2e-04"},
    {kNaN, 0, "?"},
    {kNaN, 0x200, "?"},
    {kInf, 0, "?"},
    {kInf, 0x200, "+?"},
    {-kInf, 0x1002, "-?"},
};

TEST(DoubleToString, WritesTheTableInBothForms)
{
    TLogCapture quiet;
    for (const TDoubleCase& c : kDoubleCases) {
        SCOPED_TRACE(testing::Message() << c.value << " flags 0x" << std::hex << c.flags);
        EXPECT_EQ(DoubleToString(c.value, c.flags), QString::fromLatin1(c.expected));
        QByteArray bytes;
        DoubleToString(bytes, c.value, c.flags);
        EXPECT_EQ(bytes, QByteArray(c.expected));
        char narrow[kNumberTextSize];
        char16_t wide[kNumberTextSize];
        EXPECT_EQ(DoubleToString(narrow, c.value, c.flags), qsizetype(std::strlen(c.expected)));
        EXPECT_STREQ(narrow, c.expected);
        DoubleToString(wide, c.value, c.flags);
        EXPECT_EQ(QString::fromUtf16(wide), QString::fromLatin1(c.expected));
    }
}

TEST(DoubleToString, HalvesRoundUpAtEveryDecimalCount)
{
    // Half a unit of the last decimal is added before truncating.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        const QString text = DoubleToString(7 + 0.6 * unit, uint32_t(decimals) | 0x1000);
        const QString expected = decimals == 0 ? QString("8") : "7." + QString(decimals - 1, '0') + "1";
        EXPECT_EQ(text, expected) << decimals;
    }
}

TEST(StringFromPositiveDoubleWithoutDecimal, WritesTheIntegerDigits)
{
    TLogCapture quiet;
    const std::vector<std::tuple<double, bool, const char*>> cases = {
        {kNaN, false, "?"},
        {kInf, true, "?"},
        {0.0, false, "0"},
        {0.99, false, "0"},
        {-3.0, false, "0"},
        {1234567.9, true, "1 234 567"},
        {1234567.9, false, "1234567"},
        {9007199254740993.0, false, "9007199254740992"}, // the double's own value
        {18446744073709551616.0, false, "18446744073709551616"},
        {1e30, true, "18 446 744 073 709 551 616"},
    };
    for (const auto& [value, grouping, expected] : cases) {
        EXPECT_EQ(StringFromPositiveDoubleWithoutDecimal(value, grouping), QString::fromLatin1(expected)) << value;
        char narrow[kNumberTextSize];
        EXPECT_EQ(StringFromPositiveDoubleWithoutDecimal(narrow, value, grouping), qsizetype(std::strlen(expected)));
        EXPECT_STREQ(narrow, expected);
    }
}

TEST(StringFromPositiveDoubleWithoutDecimal, WarnsOnceAboveTwoToThe64)
{
    ExpectInFreshProcess([]() -> std::string {
        TLogCapture capture;
        StringFromPositiveDoubleWithoutDecimal(18446744073709551616.0, false); // at the limit: no warning
        if (!capture.take().empty())
            return "2^64 itself warned\n";
        DoubleToString(1e25, 0);
        StringFromPositiveDoubleWithoutDecimal(1e20, true);
        const std::vector<TCapturedMessage> messages = capture.take();
        if (messages.size() != 1)
            return std::to_string(messages.size()) + " warnings\n";
        const TCapturedMessage& m = messages.front();
        if (m.type != QtWarningMsg || m.category != "Log.NoGoZone"
            || m.text != "StringFromPositiveDoubleWithoutDecimal (456)")
            return "wrong warning: " + m.text.toStdString() + "\n";
        return {};
    });
}

struct TByteSizeCase
{
    double bytes;
    uint32_t flags;
    const char* expected;
};

TEST(ByteSizeToString, ChoosesUnitsAndSpaces)
{
    const std::vector<TByteSizeCase> cases = {
        {1536, 0x802, "1.5 kB"},
        {1536, 0xC02, "1.5kB"},
        {0, 0x800, "0"},
        {0.5, 0x800, "0"},
        {1234567, 0, "1 234 567 bytes"},
        {1234.567, 0, "1 234.57 bytes"},
        {512, 0x800, "512 B"},
        {512, 0xC00, "512B"},
        {1023.9, 0x800, "1023 B"},
        {1024, 0x800, "1 kB"},
        {1310720, 0x802, "1.25 MB"},
        {3.0 * 1073741824.0, 0x802, "3 GB"},
        {2.5 * 1099511627776.0, 0x801, "2.5 TB"},
        {1500.0 * 1099511627776.0, 0x900, "1500 TB"}, // the scaled value is never grouped
        {1500.0 * 1099511627776.0, 0x800, "1500 TB"},
        {1.5 * 1048576.0, 0x1802, "1.50 MB"},
        {1, 0x80000, "1 kB"},
        {1024, 0x80000, "1 kB"},
        {1025, 0x80000, "2 kB"},
        {1025, 0x80400, "2kB"},
        {1024.0 * 1234.0, 0x80000, "1 234 kB"},
        {0, 0x80000, "0 kB"},
        {kNaN, 0x800, "?"},
    };
    for (const TByteSizeCase& c : cases)
        EXPECT_EQ(ByteSizeToString(c.bytes, c.flags), QString::fromLatin1(c.expected)) << c.bytes << " " << c.flags;
}

TEST(ByteSizeToString, PlainEightBitFormUsesAutomaticUnits)
{
    const std::vector<std::pair<double, const char*>> cases = {
        {1536, "1.5 kB"}, {0, "0"}, {100, "100 B"}, {1234567, "1.18 MB"}, {1234567890123.0, "1.12 TB"},
    };
    for (const auto& [bytes, expected] : cases) {
        QByteArray text;
        ByteSizeToString(text, bytes);
        EXPECT_EQ(text, QByteArray(expected)) << bytes;
    }
}

TEST(ByteSizeToShortString, ScalesByPowersOf1024)
{
    const std::vector<std::pair<int64_t, const char*>> cases = {
        {1572864, "1.5 MB"},
        {2048, "2 KB"},
        {512, "512 B"},
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {int64_t(1) << 30, "1 GB"},
        {(int64_t(3) << 29), "1.5 GB"},
        {int64_t(5000) << 30, "5000 GB"},
        {-5, "-5 B"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(ByteSizeToShortString(bytes), QString::fromLatin1(expected)) << bytes;
}

struct TLevelCase
{
    double value;
    uint32_t unitFlags;
    uint32_t numberFlags;
    const char16_t* invalid; // null: none given
    const char16_t* expected16;
    const char* expected8;
};

const std::vector<TLevelCase> kLevelCases = {
    {0.0, 0x001, 0, u"-", u"-\u221E dB", "-oo dB"},
    {0.0, 0x001, 0x2000, u"-", u"-\u221E", "-oo"},
    {1.1920928955078125e-7, 0x001, 0, nullptr, u"-\u221E dB", "-oo dB"},
    {1.2e-7, 0x001, 0x1, nullptr, u"-138.4 dB", "-138.4 dB"},
    {-0.1, 0x001, 0, u"-", u"-", "-"},
    {-0.1, 0x001, 0, nullptr, u"", ""},
    {1.0, 0x001, 0x201, nullptr, u"0 dB", "0 dB"},
    {1.0, 0x001, 0x1201, nullptr, u"0.0 dB", "0.0 dB"},
    {0.5, 0x001, 0x201, nullptr, u"-6 dB", "-6 dB"},
    {0.5, 0x001, 0x1201, nullptr, u"-6.0 dB", "-6.0 dB"},
    {2.0, 0x001, 0x202, nullptr, u"+6.02 dB", "+6.02 dB"},
    {1.0, 0x201, 0x1201, nullptr, u"0.0 \u029F\u1D1C\u0493s", "0.0 LUFS"},
    {0.0, 0x201, 0x1201, nullptr, u"-\u221E \u029F\u1D1C\u0493s", "-oo LUFS"},
    {0.5, 0x004, 0, nullptr, u"50 %", "50 %"},
    {0.123, 0x004, 0x1, nullptr, u"12.3 %", "12.3 %"},
    {0.5, 0x004, 0x2000, nullptr, u"50", "50"},
    {0.5, 0x005, 0, nullptr, u"-6 dB", "-6 dB"}, // amplitude wins over percent
    {-23.0, 0x202, 0x1201, nullptr, u"-23.0 \u029F\u1D1C\u0493s", "-23.0 LUFS"},
    {-23.0, 0x102, 0x1201, nullptr, u"-23.0 \u029F\u1D1C", "-23.0 LU"},
    {6.0, 0x002, 0x201, nullptr, u"+6 dB", "+6 dB"},
    {-144.0, 0x002, 0, nullptr, u"-\u221E dB", "-oo dB"},
    {-150.0, 0x202, 0, nullptr, u"-\u221E \u029F\u1D1C\u0493s", "-oo LUFS"},
    {-143.96, 0x002, 0x1, nullptr, u"-144 dB", "-144 dB"},
    {3.4028234663852886e38, 0x002, 0, u"-", u"-", "-"},
    {1e300, 0x002, 0, u"n/a", u"n/a", "n/a"},
    {-3.0, 0x002, 0x2000, nullptr, u"-3", "-3"},
    {0.5, 0x010, 0, nullptr, u"16384", "16384"},
    {-0.5, 0x010, 0, nullptr, u"-16384", "-16384"},
    {0.5, 0x010, 0x200, nullptr, u"+16384", "+16384"},
    {1.0, 0x008, 0, nullptr, u"128", "128"},
    {0.5, 0x020, 0, nullptr, u"262144", "262144"},
    {1.0, 0x040, 0x100, nullptr, u"8 388 608", "8 388 608"},
    {1.0 / 65536.0, 0x010, 0, nullptr, u"1", "1"}, // half a step rounds away from zero
    {-1.0 / 65536.0, 0x010, 0, nullptr, u"-1", "-1"},
    {1e12, 0x040, 0, nullptr, u"2147483647", "2147483647"},
    {0.25, 0x000, 0x2, nullptr, u"0.25", "0.25"},
    {kNaN, 0x002, 0, nullptr, u"? dB", "? dB"},
};

TEST(LevelToString, WritesTheTableInBothForms)
{
    for (const TLevelCase& c : kLevelCases) {
        SCOPED_TRACE(testing::Message() << c.value << " unit 0x" << std::hex << c.unitFlags << " number 0x"
                                        << c.numberFlags);
        const QString invalid16 = c.invalid ? QString::fromUtf16(c.invalid) : QString();
        const QByteArray invalid8 = invalid16.toLatin1();
        EXPECT_EQ(LevelToString(c.value, c.unitFlags, c.numberFlags, invalid16), QString::fromUtf16(c.expected16));
        QByteArray bytes;
        LevelToString(bytes, c.value, c.unitFlags, c.numberFlags,
                      c.invalid ? QByteArrayView(invalid8) : QByteArrayView());
        EXPECT_EQ(bytes, QByteArray(c.expected8));
    }
}

TEST(DbToGain, ConvertsWithAndWithoutTheFloor)
{
    EXPECT_EQ(DbToGain(0.0, true), 1.0);
    EXPECT_EQ(DbToGain(0.0), 1.0);
    EXPECT_EQ(DbToGain(-200.0, true), 0.0);
    EXPECT_EQ(DbToGain(-144.0, true), 0.0);
    EXPECT_GT(DbToGain(-143.9, true), 0.0);
    EXPECT_NEAR(DbToGain(-200.0, false) / 1e-10, 1.0, 1e-12);
    EXPECT_NEAR(DbToGain(-200.0) / 1e-10, 1.0, 1e-12);
    EXPECT_NEAR(DbToGain(20.0), 10.0, 1e-12);
    EXPECT_NEAR(DbToGain(-6.020599913279624), 0.5, 1e-15);
}

TEST(GainToDb, ConvertsWithItsFloor)
{
    EXPECT_EQ(GainToDb(0.0, -144.0), -144.0);
    EXPECT_EQ(GainToDb(1.0, -144.0), 0.0);
    EXPECT_EQ(GainToDb(-1.0, -100.0), -100.0);
    EXPECT_EQ(GainToDb(1e-51, -144.0), -144.0);
    EXPECT_EQ(GainToDb(1e-10, -100.0), -100.0);
    EXPECT_NEAR(GainToDb(1e-10, -300.0), -200.0, 1e-9);
    EXPECT_NEAR(GainToDb(2.0, -144.0), 6.020599913279624, 1e-12);
    EXPECT_NEAR(GainToDb(DbToGain(-37.5), -144.0), -37.5, 1e-12);
}

TEST(HertzAndKbps, AreGroupedWithTheirUnit)
{
    const std::vector<std::pair<int32_t, const char*>> hertz = {
        {44100, "44 100 Hz"}, {0, "0 Hz"}, {100, "100 Hz"}, {8000, "8 000 Hz"}, {-44100, "-44 100 Hz"},
    };
    for (const auto& [value, expected] : hertz) {
        EXPECT_EQ(HertzToString(value), QString::fromLatin1(expected));
        QByteArray text;
        HertzToString(text, value);
        EXPECT_EQ(text, QByteArray(expected));
    }
    const std::vector<std::pair<int32_t, const char*>> kbps = {
        {128000, "128kbps"}, {1411200, "1 411kbps"}, {999, "0kbps"}, {320999, "320kbps"},
    };
    for (const auto& [value, expected] : kbps) {
        EXPECT_EQ(KbpsToString(value), QString::fromLatin1(expected));
        QByteArray text;
        KbpsToString(text, value);
        EXPECT_EQ(text, QByteArray(expected));
    }
}

} // namespace
