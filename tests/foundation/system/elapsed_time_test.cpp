#include "foundation/system/elapsed_time.h"
#include "foundation/system/stopwatch.h"
#include "foundation/numbers/time_conversion.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(ProcessClock, RunsForwardFromProgramStart)
{
    const int64_t first = ElapsedNanoseconds();
    EXPECT_GT(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int64_t second = ElapsedNanoseconds();
    EXPECT_GE(second - first, 2000000);
    const int64_t milliseconds = ElapsedMilliseconds();
    EXPECT_GE(milliseconds, second / 1000000);
    EXPECT_LE(milliseconds, ElapsedNanoseconds() / 1000000);
    EXPECT_GE(ElapsedSeconds(), double(second) / 1e9);
}

TEST(ProcessClock, IsWithinMillisecondsWhileTheClockHasNotPassed)
{
    // With a duration of 0 the answer is true exactly while the clock reads start.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int64_t start = ElapsedMilliseconds();
        const bool within = IsWithinMilliseconds(start, 0);
        if (ElapsedMilliseconds() == start) {
            EXPECT_TRUE(within);
            break;
        }
    }
    const int64_t start = ElapsedMilliseconds();
    while (ElapsedMilliseconds() == start)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(IsWithinMilliseconds(start, 0));
    EXPECT_TRUE(IsWithinMilliseconds(start, 60000));
    EXPECT_TRUE(IsWithinMilliseconds(start, std::numeric_limits<int64_t>::max())); // no overflow
    EXPECT_FALSE(IsWithinMilliseconds(std::numeric_limits<int64_t>::min(), -1));
}

TEST(ProcessClock, TickIntervalMeasuresBetweenTicks)
{
    int64_t meter = 0;
    double rate = 42;
    EXPECT_EQ(TickInterval(meter, rate), 0.0);
    EXPECT_EQ(rate, 0.0);
    EXPECT_GT(meter, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double interval = TickInterval(meter, rate);
    EXPECT_GE(interval, 0.005);
    EXPECT_LT(interval, 5.0);
    EXPECT_DOUBLE_EQ(rate, 1.0 / interval);
}

TEST(TimeUnitName, NamesTheSixUnits)
{
    const std::vector<const char*> names = {"ns", "us", "ms", "sec", "min", "h"};
    for (int code = 0; code < 6; ++code)
        EXPECT_STREQ(TimeUnitName(code), names[size_t(code)]);
    EXPECT_STREQ(TimeUnitName(-1), "");
    EXPECT_STREQ(TimeUnitName(6), "");
}

TEST(Stopwatch, FirstRestartReturnsZero)
{
    TStopwatch watch;
    EXPECT_FALSE(watch.isStarted());
    EXPECT_EQ(watch.restart(1000), std::make_pair(int64_t(0), int64_t(1000)));
    EXPECT_TRUE(watch.isStarted());
    EXPECT_TRUE(watch.isRunning());
    EXPECT_EQ(watch.restart(3500), std::make_pair(int64_t(2500), int64_t(3500)));
    EXPECT_EQ(watch.lastReading(), 3500);
}

TEST(Stopwatch, StoppedTwiceKeepsTheFirstStop)
{
    TStopwatch watch;
    watch.restart(1000);
    EXPECT_EQ(watch.stop(1800), std::make_pair(int64_t(800), int64_t(1800)));
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.stop(9000), std::make_pair(int64_t(800), int64_t(1800)));
    EXPECT_EQ(watch.elapsed(), 800.0);
}

TEST(Stopwatch, StartGathersAcrossRuns)
{
    TStopwatch watch;
    watch.restart(0);
    watch.stop(1000);
    watch.start(5000);
    watch.start(6000); // already running: nothing changes
    EXPECT_EQ(watch.stop(5500).first, 1500);
    // Restarting a stopped stopwatch reports the time it gathered, not the pause.
    EXPECT_EQ(watch.restart(20000).first, 1500);
    EXPECT_EQ(watch.stop(20100).first, 100);
}

TEST(Stopwatch, ElapsedUsesItsUnit)
{
    struct TCase
    {
        int8_t unit;
        double elapsed;
    };
    const std::vector<TCase> cases = {{0, 2.5e9}, {1, 2.5e6}, {2, 2500}, {3, 2.5}, {7, 2.5e9}};
    for (const TCase& c : cases) {
        TStopwatch watch(c.unit);
        watch.restart(0);
        watch.stop(2500000000);
        EXPECT_DOUBLE_EQ(watch.elapsed(), c.elapsed) << int(c.unit);
        EXPECT_EQ(watch.elapsedMilliseconds(), 2500);
        EXPECT_DOUBLE_EQ(watch.elapsedSeconds(), 2.5);
    }
}

TEST(Stopwatch, ElapsedRoundedGoesAwayFromZero)
{
    TStopwatch positive(1);
    positive.restart(0);
    positive.stop(2500);
    EXPECT_EQ(positive.elapsedRounded(), 3);
    TStopwatch negative(1);
    negative.restart(1000);
    negative.stop(-1500);
    EXPECT_EQ(negative.elapsedRounded(), -3);
}

TEST(Stopwatch, ElapsedReadsTheClockWhileRunning)
{
    TStopwatch watch;
    const int64_t start = ElapsedNanoseconds();
    watch.restart(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(watch.elapsed(), 2e6);
    EXPECT_GE(watch.lastReading(), start + 2000000);
}

TEST(Stopwatch, ElapsedTextIsAClockTime)
{
    struct TCase
    {
        int8_t unit;
        int64_t nanoseconds;
        double divisor;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        {0, 1500000000, 1, "1 s 500 ms"},
        {0, 1234567, 1, "1 ms 235 \xB5s"},
        {1, 1234567, 1, "1 ms 235 \xB5s"},
        {2, 1500000000, 1, "1 s 500 ms"},
        {2, 1234567, 1, "1 ms"},
        {3, 5500000000, 1, "5 s 500 ms"},
        {0, 3000000000, 3, "1 s"},
        {2, 0, 1, "0 s"},
        {0, 3725000000000, 1, "1 h 2 mn 5 s"},
    };
    for (const TCase& c : cases) {
        TStopwatch watch(c.unit);
        watch.restart(0);
        watch.stop(c.nanoseconds);
        EXPECT_EQ(watch.elapsedText(c.divisor), QByteArray(c.expected)) << c.nanoseconds << " unit " << int(c.unit);
    }
}

TEST(TimeConversion, SamplesAndMilliseconds)
{
    EXPECT_EQ(MillisecondsToSamples(int64_t(1), 44100), 44);
    EXPECT_EQ(MillisecondsToSamples(int64_t(-1), 44100), -44);
    EXPECT_EQ(MillisecondsToSamples(int32_t(1), 44100), 44);
    EXPECT_EQ(MillisecondsToSamples(int32_t(-1), 44100), -44);
    EXPECT_EQ(MillisecondsToSamples(qint64(10), 44100), 441);
    EXPECT_EQ(MillisecondsToSamples(0.5, 1000), 1);
    EXPECT_EQ(MillisecondsToSamples(-0.5, 1000), -1);
    EXPECT_EQ(MillisecondsToSamples(int32_t(2000000000), 192000), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MillisecondsToSamples(int64_t(3600000), 48000), int64_t(172800000));

    EXPECT_EQ(SecondsToSamples(3, 48000), 144000);
    EXPECT_EQ(SecondsToSamples(-3, 48000), -144000);
    EXPECT_EQ(SecondsToSamples(std::numeric_limits<int64_t>::max() / 2, 48000), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SecondsToSamples(std::numeric_limits<int64_t>::min() / 2, 48000), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(SamplesToSeconds(72000, 48000), 1.5);
    EXPECT_EQ(SamplesToMillisecondsF(72000, 48000), 1500.0);
    EXPECT_EQ(SamplesToMilliseconds(44100.0, 22050), 500);
    EXPECT_EQ(SamplesToMilliseconds(44100.0, 1), 0);
    EXPECT_EQ(SamplesToMilliseconds(2000.0, 1), 1); // 0.5 rounds away from zero
    EXPECT_EQ(SamplesToMilliseconds(2000.0, -1), -1);
    EXPECT_EQ(SamplesToMilliseconds(0.0, 5), std::numeric_limits<int32_t>::max());
}

TEST(TimeConversion, SplitNanosecondsTruncatesEachPart)
{
    EXPECT_EQ(SplitNanoseconds(1234567891), (TSplitNanoseconds{1, 234, 567, 891}));
    EXPECT_EQ(SplitNanoseconds(0), TSplitNanoseconds());
    EXPECT_EQ(SplitNanoseconds(999), (TSplitNanoseconds{0, 0, 0, 999}));
    EXPECT_EQ(SplitNanoseconds(-1234567891), (TSplitNanoseconds{-1, -234, -567, -891}));
}

QDateTime Utc(const char* iso)
{
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    dateTime.setTimeZone(QTimeZone::utc());
    return dateTime;
}

TEST(TimeConversion, ComparesDateTimes)
{
    const QDateTime a = Utc("2024-05-06T07:08:09.123");
    EXPECT_EQ(CompareDateTimes(a, a), 0);
    EXPECT_EQ(CompareDateTimes(a, a.addMSecs(1)), -1);
    EXPECT_EQ(CompareDateTimes(a.addMSecs(1), a), 1);
    EXPECT_EQ(CompareDateTimes(a, a.toTimeZone(QTimeZone(3600))), 0); // the same instant
}

TEST(TimeConversion, FileTimesCountFrom1601)
{
    const QDateTime epoch = Utc("1970-01-01T00:00:00.000");
    EXPECT_EQ(DateTimeToFileTime(epoch), 116444736000000000);
    EXPECT_EQ(FileTimeToDateTime(116444736000000000), epoch);
    EXPECT_EQ(FileTimeToDateTime(116444736000000000).toMSecsSinceEpoch(), 0);
    EXPECT_EQ(FileTimeToDateTime(0), Utc("1601-01-01T00:00:00.000"));

    const QDateTime moment = Utc("2024-05-06T07:08:09.123");
    EXPECT_EQ(FileTimeToDateTime(DateTimeToFileTime(moment)), moment);
    EXPECT_EQ(DateTimeToFileTime(moment) % 10000, 0);
    EXPECT_EQ(DateTimeToFileTime(QDateTime()), 0);
    EXPECT_EQ(DateTimeToFileTime(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 1000)),
              std::numeric_limits<int64_t>::max());
}

TEST(TimeConversion, UnixSecondsFitThirtyTwoBits)
{
    struct TCase
    {
        QDateTime dateTime;
        uint32_t seconds;
    };
    const std::vector<TCase> cases = {
        {QDateTime(), 0xFFFFFFFF},
        {Utc("1969-12-31T23:59:59.000"), 0xFFFFFFFF},
        {Utc("1970-01-01T00:00:00.000"), 0},
        {Utc("1970-01-01T00:00:01.999"), 1},
        {Utc("2024-05-06T07:08:09.000"), 1714979289},
        {Utc("2106-02-07T06:28:14.000"), 4294967294},
        {Utc("2106-02-07T06:28:15.000"), 0xFFFFFFFF},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DateTimeToUnixSeconds(c.dateTime), c.seconds) << c.dateTime.toString(Qt::ISODate).toStdString();

    const QDateTime local = UnixSecondsToDateTime(86400);
    EXPECT_EQ(local.toSecsSinceEpoch(), 86400);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
}

TEST(TimeConversion, ResetDateTimeGoesTo1970)
{
    QDateTime dateTime = Utc("2024-05-06T07:08:09.123");
    ResetDateTime(dateTime);
    EXPECT_EQ(dateTime.toMSecsSinceEpoch(), 0);
    QDateTime invalid;
    ResetDateTime(invalid);
    EXPECT_TRUE(invalid.isValid());
    EXPECT_EQ(invalid.toMSecsSinceEpoch(), 0);
}

} // namespace
