#include "foundation/logging/log_channel.h"

#include "foundation/numbers/time_text.h"

#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(TestMonitoredCategory, "Test.MonitoredChannel", QtInfoMsg)

using std::chrono::nanoseconds;

struct TFloatTextCase
{
    bool fractional;
    std::optional<double> reference;
    double value;
    const char* text;
};

class FloatChannelValueText : public ::testing::TestWithParam<TFloatTextCase>
{
};

TEST_P(FloatChannelValueText, Reads)
{
    const TFloatTextCase& c = GetParam();
    TFloatValueMonitoredChannel channel(TestMonitoredCategory(), "float", c.fractional, 4);
    EXPECT_EQ(channel.formatValue(c.value, c.reference), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatChannelValueText,
    ::testing::Values(TFloatTextCase{false, {}, 2500.7, "2 500"}, TFloatTextCase{true, {}, 2500.7, "2500.700"},
                      TFloatTextCase{false, {}, 1234567, "1 234 567"}, TFloatTextCase{false, {}, -1234.9, "-1 234"},
                      TFloatTextCase{false, {}, 0.99, "0"},
                      // whole numbers show no share
                      TFloatTextCase{false, 4.0, 3, "3"},
                      TFloatTextCase{true, 200.0, 50, "50.000 (25%)"},
                      TFloatTextCase{true, 3.0, 1, "1.000 (33%)"},
                      TFloatTextCase{true, 4.0, -3, "-3.000 (-75%)"},
                      // a zero reference has no share rather than an undefined one
                      TFloatTextCase{true, 0.0, 5, "5.000"},
                      // beyond the 64-bit range and NaN: the ends and 0
                      TFloatTextCase{false, {}, std::nan(""), "0"},
                      TFloatTextCase{false, {}, 1e30, "9 223 372 036 854 775 807"},
                      TFloatTextCase{true, 1e-300, 1e10, "10000000000.000 (9223372036854775807%)"}));

TEST(FloatMonitoredChannel, FormatterTakesOverAndGetsTheReference)
{
    TFloatValueMonitoredChannel channel(TestMonitoredCategory(), "Guard Blocks", true, 100);
    channel.setFormatter([](double x, std::optional<double> reference) {
        const QString text = QString::number(x, 'f', 1);
        return reference ? QStringLiteral("%1 (%2%)").arg(text).arg(qint64(x * 100 / *reference)) : text;
    });
    EXPECT_EQ(channel.formatValue(2, std::nullopt), QStringLiteral("2.0"));
    channel.setReference(4.0);
    const std::optional<TMonitoredValueRow> row = channel.monitoringRow(TAny(3.0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->last, QStringLiteral("3.0 (75%)"));
}

TEST(FloatMonitoredChannel, RowFollowsRangeAndSmoothedAverage)
{
    TFloatValueMonitoredChannel channel(TestMonitoredCategory(), "Seq Size", true, 100);
    const struct
    {
        double value;
        const char* minimum;
        const char* maximum;
        const char* average;
    } steps[] = {
        // the first value is minimum, maximum and last at once; the average a tenth of it
        {10, "10.000", "10.000", "1.000"},
        {30, "10.000", "30.000", "3.900"},
        {20, "10.000", "30.000", "5.510"},
        {4, "4.000", "30.000", "5.359"},
    };
    for (const auto& step : steps) {
        const std::optional<TMonitoredValueRow> row = channel.monitoringRow(TAny(step.value));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->channelId, channel.id());
        EXPECT_EQ(row->channelName, QStringLiteral("Seq Size"));
        EXPECT_EQ(row->last, QString::number(step.value, 'f', 3));
        EXPECT_EQ(row->minimum, QString::fromUtf8(step.minimum)) << step.value;
        EXPECT_EQ(row->maximum, QString::fromUtf8(step.maximum)) << step.value;
        EXPECT_EQ(row->average, QString::fromUtf8(step.average)) << step.value;
        EXPECT_TRUE(row->extra.isEmpty());
    }
}

TEST(FloatMonitoredChannel, SmoothingParametersCanBeSet)
{
    TFloatValueMonitoredChannel channel(TestMonitoredCategory(), "Live Input Queue", true, 100);
    channel.setSmoothing(10, 0.5);
    EXPECT_EQ(channel.monitoringRow(TAny(20.0))->average, QStringLiteral("15.000"));
}

TEST(FloatMonitoredChannel, ResetForgetsStatisticsButKeepsEntries)
{
    TFloatValueMonitoredChannel channel(TestMonitoredCategory(), "Rand Count", false, 100);
    channel.addValue(7);
    channel.add(TLogEntry<double>(5, 8));
    channel.monitoringRow(TAny(1000.0));
    {
        QMutexLocker lock(&channel.mutex());
        channel.reset();
    }
    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    ASSERT_TRUE(channel.takeValue(value, time, tag));
    EXPECT_EQ(*value.get<double>(), 7.0);
    EXPECT_GT(time, 0); // stamped with the process clock
    ASSERT_TRUE(channel.takeValue(value, time, tag));
    EXPECT_EQ(time, 5);

    const std::optional<TMonitoredValueRow> row = channel.monitoringRow(TAny(50.0));
    EXPECT_EQ(row->minimum, QStringLiteral("50"));
    EXPECT_EQ(row->maximum, QStringLiteral("50"));
    EXPECT_EQ(row->average, QStringLiteral("5"));
}

TEST(MonitoredChannels, ValueOfAnotherTypeIsRefused)
{
    TFloatValueMonitoredChannel floats(TestMonitoredCategory(), "floats", false, 4);
    TTimeValueMonitoredChannel times(TestMonitoredCategory(), "times", 4);
    EXPECT_THROW(floats.monitoringRow(TAny(3)), std::bad_any_cast);
    EXPECT_THROW(floats.monitoringRow(TAny()), std::bad_any_cast);
    EXPECT_THROW(times.monitoringRow(TAny(2.0)), std::bad_any_cast);
    // A refused value leaves the statistics untouched.
    EXPECT_EQ(floats.monitoringRow(TAny(9.0))->minimum, QStringLiteral("9"));
}

TEST(TimeMonitoredChannel, DurationsReadAsShareOfTheReference)
{
    TTimeValueMonitoredChannel channel(TestMonitoredCategory(), "a2: Process Time", 100);
    EXPECT_EQ(channel.formatDuration(2000000), DurationToString(2000000));
    channel.setReference(nanoseconds(10000000));
    const struct
    {
        int64_t duration;
        const char* share;
    } cases[] = {{2000000, " (20.0%)"}, {10000000, " (100.0%)"}, {15000000, " (150.0%)"}, {1, " (0.0%)"}};
    for (const auto& c : cases)
        EXPECT_EQ(channel.formatDuration(c.duration), DurationToString(c.duration) + QString::fromUtf8(c.share));
    // A zero reference has no share rather than an undefined one.
    channel.setReference(nanoseconds(0));
    EXPECT_EQ(channel.formatDuration(2000000), DurationToString(2000000));
    channel.setReference(std::nullopt);
    EXPECT_FALSE(channel.reference());
}

TEST(TimeMonitoredChannel, ZeroDurationNeitherCountsNorGivesARow)
{
    TTimeValueMonitoredChannel channel(TestMonitoredCategory(), "a3: Blocking Time", 100);
    EXPECT_FALSE(channel.monitoringRow(TAny(nanoseconds(0))));
    const std::optional<TMonitoredValueRow> first = channel.monitoringRow(TAny(nanoseconds(3000)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->minimum, DurationToString(3000));
    EXPECT_EQ(first->maximum, DurationToString(3000));
    EXPECT_EQ(first->last, DurationToString(3000));
    EXPECT_EQ(first->average, DurationToString(300));
    EXPECT_FALSE(channel.monitoringRow(TAny(nanoseconds(0))));
    const std::optional<TMonitoredValueRow> second = channel.monitoringRow(TAny(nanoseconds(1000)));
    EXPECT_EQ(second->minimum, DurationToString(1000));
    EXPECT_EQ(second->maximum, DurationToString(3000));
    EXPECT_EQ(second->average, DurationToString(370)); // 0.1 * 1000 + 0.9 * 300
    EXPECT_EQ(second->channelName, QStringLiteral("a3: Blocking Time"));
    EXPECT_EQ(second->channelId, channel.id());

    {
        QMutexLocker lock(&channel.mutex());
        channel.reset();
    }
    EXPECT_EQ(channel.monitoringRow(TAny(nanoseconds(5000)))->minimum, DurationToString(5000));
}

TEST(CreateFloatValueChannel, StoresACountedReferenceInTheSlot)
{
    TRetainPtr<TFloatValueMonitoredChannel> slot;
    CreateFloatValueChannel(slot, TestMonitoredCategory(), "gui timer 1", false, 100);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->referenceCount(), 1);
    EXPECT_EQ(slot->name(), QByteArray("gui timer 1"));
    EXPECT_EQ(slot->category(), &TestMonitoredCategory());
    EXPECT_EQ(slot->capacity(), 100);
    EXPECT_EQ(slot->kind(), ALogChannel::kValueChannel);
    EXPECT_EQ(slot->formatValue(2500.7, std::nullopt), QStringLiteral("2 500"));

    const TRetainPtr<TFloatValueMonitoredChannel> first = slot;
    CreateFloatValueChannel(slot, TestMonitoredCategory(), "gui timer 2", true, 10);
    EXPECT_NE(slot.get(), first.get());
    EXPECT_EQ(first->referenceCount(), 1); // the slot let go of the first channel
    EXPECT_EQ(slot->formatValue(2500.7, std::nullopt), QStringLiteral("2500.700"));
}

} // namespace
