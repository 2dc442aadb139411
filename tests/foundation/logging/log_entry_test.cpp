#include "foundation/logging/log_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TDoubleTextCase
{
    double value;
    const char* text;
};

class DoubleLogEntryText : public ::testing::TestWithParam<TDoubleTextCase>
{
};

TEST_P(DoubleLogEntryText, IsTwoDecimals)
{
    const TLogEntry<double> entry(5, GetParam().value);
    EXPECT_EQ(entry.text(), QByteArray(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, DoubleLogEntryText,
                         ::testing::Values(TDoubleTextCase{3.14159, "3.14"}, TDoubleTextCase{0.0, "0.00"},
                                           TDoubleTextCase{-2.5, "-2.50"},
                                           // 1.005 is stored a little below, so it rounds down
                                           TDoubleTextCase{1.005, "1.00"}, TDoubleTextCase{2500.7, "2500.70"},
                                           TDoubleTextCase{1e20, "100000000000000000000.00"},
                                           TDoubleTextCase{std::numeric_limits<double>::infinity(), "inf"},
                                           TDoubleTextCase{std::nan(""), "nan"}));

TEST(DoubleLogEntry, LargestValueKeepsEveryDigit)
{
    const QByteArray text = TLogEntry<double>(0, std::numeric_limits<double>::max()).text();
    EXPECT_EQ(text.size(), 309 + 3);
    EXPECT_TRUE(text.startsWith("17976931348623157"));
    EXPECT_TRUE(text.endsWith(".00"));
}

TEST(DoubleLogEntry, ValueHoldsTheDoubleAndTheEntryKeepsTimeAndTag)
{
    const TLogEntry<double> entry(123456789, 2.5, 7);
    EXPECT_EQ(entry.time, 123456789);
    EXPECT_EQ(entry.tag, 7u);
    const TAny value = entry.value();
    ASSERT_TRUE(value.holds<double>());
    EXPECT_EQ(*value.get<double>(), 2.5);
    EXPECT_EQ(TLogEntry<double>(1, 1.0).tag, 0u);
}

TEST(DurationLogEntry, TextIsTheCountAndValueTheDuration)
{
    using std::chrono::nanoseconds;
    const struct
    {
        int64_t count;
        const char* text;
    } cases[] = {{0, "0"}, {1234, "1234"}, {-5, "-5"}, {std::numeric_limits<int64_t>::max(), "9223372036854775807"}};
    for (const auto& c : cases) {
        const TLogEntry<nanoseconds> entry(9, nanoseconds(c.count));
        EXPECT_EQ(entry.text(), QByteArray(c.text)) << c.count;
        const TAny value = entry.value();
        ASSERT_TRUE(value.holds<nanoseconds>());
        EXPECT_EQ(value.get<nanoseconds>()->count(), c.count);
    }
}

TEST(LogEntry, BaseEntryHasNoValueAndNoText)
{
    const ALogEntry entry(1, 2);
    EXPECT_TRUE(entry.value().isEmpty());
    EXPECT_TRUE(entry.text().isEmpty());
    // Read through the base, a derived entry gives its own forms.
    const TLogEntry<double> derived(1, 0.5);
    const ALogEntry& base = derived;
    EXPECT_EQ(base.text(), QByteArray("0.50"));
}

} // namespace
