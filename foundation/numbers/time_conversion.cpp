#include "foundation/numbers/time_conversion.h"

#include "foundation/numbers/formatter_rounding.h"

#include <QtCore/QTimeZone>

#include <limits>

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeOf1970 = 116444736000000000;
constexpr uint64_t kMillisecondsFrom1601To1970 = 11644473600000;
constexpr uint32_t kNoUnixSeconds = 0xFFFFFFFF;

} // namespace

int64_t MillisecondsToSamples(int64_t milliseconds, int32_t rate)
{
    return RoundedInt64(double(milliseconds) * double(rate) * 0.001);
}

int32_t MillisecondsToSamples(int32_t milliseconds, int32_t rate)
{
    return RoundedInt32(double(milliseconds) * double(rate) * 0.001);
}

int64_t MillisecondsToSamples(double milliseconds, int32_t rate)
{
    return RoundedInt64(milliseconds * double(rate) * 0.001);
}

int64_t SecondsToSamples(int64_t seconds, int32_t rate)
{
    int64_t samples = 0;
    if (__builtin_mul_overflow(seconds, int64_t(rate), &samples))
        return (seconds < 0) != (rate < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return samples;
}

double SamplesToSeconds(int64_t samples, int32_t rate)
{
    return double(samples) / double(rate);
}

double SamplesToMillisecondsF(int64_t samples, int32_t rate)
{
    return double(samples) * 1000.0 / double(rate);
}

int32_t SamplesToMilliseconds(double rate, int64_t samples)
{
    return RoundedInt32(double(samples) * 1000.0 / rate);
}

TSplitNanoseconds SplitNanoseconds(int64_t nanoseconds)
{
    TSplitNanoseconds parts;
    parts.seconds = nanoseconds / 1000000000;
    parts.milliseconds = int32_t(nanoseconds / 1000000 % 1000);
    parts.microseconds = int32_t(nanoseconds / 1000 % 1000);
    parts.nanoseconds = int32_t(nanoseconds % 1000);
    return parts;
}

int CompareDateTimes(const QDateTime& a, const QDateTime& b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int64_t DateTimeToFileTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0;
    int64_t ticks = 0;
    if (__builtin_mul_overflow(int64_t(dateTime.toMSecsSinceEpoch()), int64_t(10000), &ticks)
        || __builtin_add_overflow(ticks, kFileTimeOf1970, &ticks)) {
        return dateTime.toMSecsSinceEpoch() < 0 ? std::numeric_limits<int64_t>::min()
                                                 : std::numeric_limits<int64_t>::max();
    }
    return ticks;
}

QDateTime FileTimeToDateTime(int64_t fileTime)
{
    // Unsigned, as the file system reads the ticks.
    const uint64_t milliseconds = uint64_t(fileTime) / 10000 - kMillisecondsFrom1601To1970;
    return QDateTime::fromMSecsSinceEpoch(int64_t(milliseconds), QTimeZone::utc());
}

uint32_t DateTimeToUnixSeconds(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return kNoUnixSeconds;
    const int64_t seconds = dateTime.toMSecsSinceEpoch() / 1000;
    if (seconds < 0 || seconds >= int64_t(kNoUnixSeconds))
        return kNoUnixSeconds;
    return uint32_t(seconds);
}

QDateTime UnixSecondsToDateTime(uint32_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(int64_t(seconds));
}

void ResetDateTime(QDateTime& dateTime)
{
    dateTime.setMSecsSinceEpoch(0);
}
