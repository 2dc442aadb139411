#pragma once

// Conversions between sample counts, milliseconds and seconds, and between
// date-times and the 100-nanosecond file times of the file system.
// Results that do not fit their type are saturated.

#include <QtCore/QDateTime>

#include <concepts>
#include <cstdint>

// round(ms * rate / 1000), halves away from zero.
int64_t MillisecondsToSamples(int64_t milliseconds, int32_t rate);
int32_t MillisecondsToSamples(int32_t milliseconds, int32_t rate);
int64_t MillisecondsToSamples(double milliseconds, int32_t rate);
// qint64 is long long, int64_t long: both pick the 64-bit form.
template <std::signed_integral T>
    requires(sizeof(T) == 8 && !std::same_as<T, int64_t>)
int64_t MillisecondsToSamples(T milliseconds, int32_t rate)
{
    return MillisecondsToSamples(int64_t(milliseconds), rate);
}

int64_t SecondsToSamples(int64_t seconds, int32_t rate);
double SamplesToSeconds(int64_t samples, int32_t rate);
double SamplesToMillisecondsF(int64_t samples, int32_t rate);
// round(samples * 1000 / rate), halves away from zero.
int32_t SamplesToMilliseconds(double rate, int64_t samples);

struct TSplitNanoseconds
{
    int64_t seconds = 0;
    int32_t milliseconds = 0;
    int32_t microseconds = 0;
    int32_t nanoseconds = 0;

    bool operator==(const TSplitNanoseconds&) const = default;
};
// Each part by truncating division; the logger writes "%05d:%03d.%03d.%03d".
TSplitNanoseconds SplitNanoseconds(int64_t nanoseconds);

// 0 when equal, -1 when a precedes b, else 1.
int CompareDateTimes(const QDateTime& a, const QDateTime& b);

// 100-nanosecond ticks since 1601-01-01 UTC; 0 for an invalid date-time.
int64_t DateTimeToFileTime(const QDateTime& dateTime);
// The instant of the ticks, in UTC.
QDateTime FileTimeToDateTime(int64_t fileTime);
// Seconds since 1970; 4294967295 for an invalid date-time, one before 1970
// or one past the 32-bit range.
uint32_t DateTimeToUnixSeconds(const QDateTime& dateTime);
// In local time.
QDateTime UnixSecondsToDateTime(uint32_t seconds);
// Sets the date-time to 0 milliseconds since 1970, keeping its time zone.
void ResetDateTime(QDateTime& dateTime);
