#include "foundation/numbers/time_text.h"

#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

std::atomic<bool> sampleRateWarned{false};
std::atomic<bool> frameRateWarned{false};
std::atomic<bool> styleWarned{false};

void WarnTimeTextOnce(std::atomic<bool>& flag, int marker)
{
    if (!flag.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("TimeToString", marker).constData());
}

// Copies Latin-1 text and returns the end, so fields append without measuring.
template <typename Char>
Char* Copy(Char* out, const char* text)
{
    while (*text)
        *out++ = Char(static_cast<unsigned char>(*text++));
    return out;
}

template <typename Char>
Char* WriteTimeNumber(Char* out, double value, int minDigits, uint32_t flags)
{
    return out + Int64ToString(out, TruncatedInt64(value), minDigits, flags);
}

template <typename Char>
Char* WriteSign(Char* out, double position, uint32_t numberFlags)
{
    if (position < 0)
        *out++ = Char('-');
    else if (position > 0 && (numberFlags & kNumPlusSign))
        *out++ = Char('+');
    return out;
}

// Takes whole units off the rest; the rest never drops below 0 through rounding.
double TakeWhole(double& rest, double unit)
{
    const double whole = std::max(std::floor(rest / unit), 0.0);
    rest = std::max(rest - whole * unit, 0.0);
    return whole;
}

struct TFrameRates
{
    double actual;
    double nominal;
};

TFrameRates TimecodeRates(uint32_t timeFlags, const TTimeFormatContext& context)
{
    switch (timeFlags & 0x3C0000) {
    case 0x040000: return {24.0, 24.0};
    case 0x080000: return {25.0, 25.0};
    case 0x0C0000: return {30000.0 / 1001.0, 30.0};
    case 0x100000: return {30.0, 30.0};
    case 0x140000: return {75.0, 75.0}; // CD frames
    case 0x180000: return {1000.0, 1000.0};
    case 0x200000: return {1.0, 1.0};
    case 0x240000: return {24000.0 / 1001.0, 24.0};
    case 0x280000: return {25000.0 / 1001.0, 25.0};
    case 0x2C0000: return {60000.0 / 1001.0, 60.0};
    case 0x300000: return {50.0, 50.0};
    case 0x340000: return {60.0, 60.0};
    default: return {context.frameRate(), context.nominalFrameRate()};
    }
}

template <typename Char>
Char* WriteTimecode(Char* out, double position, double sampleRate, uint32_t tf, const TTimeFormatContext& context,
                    uint32_t nf)
{
    TFrameRates rates = TimecodeRates(tf, context);
    if (!(rates.actual > 0) || !std::isfinite(rates.actual)) {
        WarnTimeTextOnce(frameRateWarned, 167);
        rates = {25.0, 25.0};
    }
    if (!(rates.nominal > 0) || !std::isfinite(rates.nominal))
        rates.nominal = rates.actual;
    const double actual = rates.actual;

    out = WriteSign(out, position, nf);
    const bool hundredths = tf & 0x1000;
    const bool quarters = !hundredths && (tf & 0x800);
    // Half a unit of the finest field, so that the fields below truncate.
    const double halves = hundredths ? 200.0 : quarters ? 8.0 : 2.0;
    double rest = std::fabs(position) + sampleRate / (halves * actual) * 0.9999;

    if (std::fabs(actual - 29.97) <= 0.01 && context.isDropFrame()) {
        // Real frames become timecode labels, which count 30 per second.
        const double frames = actual * rest / sampleRate;
        rest = (DroppedFrameCount(TruncatedInt64(std::floor(frames))) + frames) * sampleRate / 30.0;
    } else if (rates.nominal != actual) {
        // Non-drop 29.97 counts 30 labels per timecode second.
        rest *= actual / rates.nominal;
    }

    const bool noHours = tf & 0x10000000;
    const bool noFrames = tf & 0x20000000;
    double hours = noHours ? 0.0 : TakeWhole(rest, sampleRate * 3600.0);
    double minutes = TakeWhole(rest, sampleRate * 60.0);
    double seconds = 0;
    double frames = 0;
    if (noFrames) {
        seconds = std::round(rest / sampleRate);
        rest = 0;
        if (seconds >= 60) { // rounded up to a whole minute
            seconds -= 60;
            minutes += 1;
            if (minutes >= 60 && !noHours) {
                minutes -= 60;
                hours += 1;
            }
        }
    } else {
        seconds = TakeWhole(rest, sampleRate);
        frames = TakeWhole(rest, sampleRate / actual);
    }
    const bool wantSub = hundredths || quarters;
    double sub = 0;
    if (wantSub) {
        const double steps = hundredths ? 100.0 : 4.0;
        sub = std::min(std::round(rest / (sampleRate / (steps * actual))), steps - 1);
    }

    const bool hideZeros = tf & 0x20000;
    const bool words = tf & 0x8000;
    bool showHours = ((tf & 0x40) || !noHours) && (hours != 0 || !hideZeros);
    bool showMinutes = minutes != 0 || !hideZeros || (!words && hours != 0);
    bool showSeconds = seconds != 0 || !hideZeros || (!words && (hours != 0 || minutes != 0));
    bool showFrames = !noFrames
                      && (frames != 0 || !hideZeros || (!words && (hours != 0 || minutes != 0 || seconds != 0)));
    const bool othersZero = hours == 0 && minutes == 0 && seconds == 0 && frames == 0;
    bool showSub = wantSub && !(sub == 0 && hideZeros && (othersZero || words));
    if (!showHours && !showMinutes && !showSeconds && !showFrames && !showSub)
        showSeconds = true;

    const bool unpadded = tf & 0x4000;
    const uint32_t fieldFlags = nf & 0x104000;
    if (tf & 0x1000000) {
        const double all = ((hours * 60.0 + minutes) * 60.0 + seconds) * actual + frames;
        out = WriteTimeNumber(out, std::floor(all), 0, nf & 0x104100);
        if (words)
            out = Copy(out, "fr ");
    } else {
        bool written = false;
        const auto writeField = [&](double value, const char* word) {
            if (written && !words)
                *out++ = Char(':');
            out = WriteTimeNumber(out, value, unpadded ? 0 : 2, fieldFlags);
            if (words)
                out = Copy(out, word);
            written = true;
        };
        if (showHours)
            writeField(hours, "h ");
        if (showMinutes)
            writeField(minutes, "mn ");
        if (showSeconds)
            writeField(seconds, "s ");
        if (showFrames) {
            if (!words)
                *out++ = Char((tf & 0x8000000) ? ':' : '.');
            int digits = 0;
            if (!unpadded)
                digits = actual > 10000 ? 5 : actual > 1000 ? 4 : actual > 100 ? 3 : actual > 10 ? 2 : 0;
            out = WriteTimeNumber(out, frames, digits, fieldFlags);
            if (words)
                out = Copy(out, "fr ");
        }
    }
    if (showSub) {
        if (!words)
            *out++ = Char('.');
        out = WriteTimeNumber(out, sub, hundredths ? (unpadded ? 0 : 2) : 1, fieldFlags);
        if (words)
            out = Copy(out, hundredths ? "hf" : "qf");
    }
    return out;
}

template <typename Char>
Char* WriteClockTime(Char* out, double position, double sampleRate, uint32_t tf, uint32_t nf)
{
    enum { kHours, kMinutes, kSeconds, kMilliseconds, kMicroseconds, kSamples, kFieldCount };
    if (position == 0 && (tf & 0x100))
        return Copy(out, "0 s");
    out = WriteSign(out, position, nf);

    bool wanted[kFieldCount] = {bool(tf & 0x40), bool(tf & 0x80),  bool(tf & 0x100),
                                bool(tf & 0x200), bool(tf & 0x400), bool(tf & 0x4)};
    double rest = std::fabs(position);
    if (!wanted[kSamples]) {
        // Half the smallest requested unit, in seconds.
        const double half = wanted[kMicroseconds]   ? 5e-7
                            : wanted[kMilliseconds] ? 0.0005
                            : wanted[kSeconds]      ? 0.5
                            : wanted[kMinutes]      ? 30.0
                                                    : 1800.0;
        rest += half * sampleRate * 0.9999;
    }
    // A field that is not requested keeps its amount in the next smaller one.
    double value[kFieldCount] = {};
    const double units[kFieldCount - 1] = {sampleRate * 3600.0, sampleRate * 60.0, sampleRate, sampleRate / 1000.0,
                                           sampleRate / 1000000.0};
    for (int field = kHours; field < kSamples; ++field) {
        if (wanted[field])
            value[field] = TakeWhole(rest, units[field]);
    }
    if (wanted[kSamples])
        value[kSamples] = std::round(rest);
    if (value[kMilliseconds] == 1000 && wanted[kSeconds]) {
        value[kMilliseconds] = 0;
        value[kSeconds] += 1;
    }

    const bool allDigits = nf & 0x100000;
    bool shown[kFieldCount];
    int shownCount = 0;
    for (int field = 0; field < kFieldCount; ++field) {
        shown[field] = wanted[field] && (value[field] != 0 || allDigits);
        shownCount += shown[field];
    }
    if (shownCount == 0) {
        static constexpr int kFinestFirst[] = {kSamples, kMicroseconds, kMilliseconds, kSeconds, kMinutes};
        const int* finest = std::find_if(std::begin(kFinestFirst), std::end(kFinestFirst),
                                         [&](int field) { return wanted[field]; });
        shown[finest != std::end(kFinestFirst) ? *finest : kHours] = true;
        shownCount = 1;
    }
    if (!(nf & 0x200000)) {
        // Requested fields between two shown ones fill the gap.
        const int first = int(std::find(shown, shown + kFieldCount, true) - shown);
        const int last = kFieldCount - 1 - int(std::find(std::rbegin(shown), std::rend(shown), true) - std::rbegin(shown));
        for (int field = first + 1; field < last; ++field)
            shown[field] = shown[field] || wanted[field];
    }
    const bool compact = (tf & 0x20000) && shownCount > 1;
    const bool marks = tf & 0x2000000;
    const bool colon = tf & 0x4000000;
    const bool markSpace = nf & 0x40000;
    const uint32_t fieldFlags = nf & 0x104000;

    bool preceded = false;
    const auto digits = [&](int full) { return allDigits || (preceded && (nf & 0x400000)) ? full : 0; };
    if (shown[kHours]) {
        out = WriteTimeNumber(out, value[kHours], allDigits ? 2 : 0, fieldFlags);
        out = Copy(out, compact ? "h" : " h");
        preceded = true;
    }
    if (shown[kMinutes]) {
        if (preceded && !colon && !(marks && !markSpace))
            *out++ = Char(' ');
        out = WriteTimeNumber(out, value[kMinutes], digits(2), fieldFlags);
        if (!colon)
            out = Copy(out, marks ? "'" : compact ? "mn" : " mn");
        preceded = true;
    }
    if (shown[kSeconds]) {
        if (preceded && colon)
            *out++ = Char(':');
        else if (preceded && !(marks && !markSpace))
            *out++ = Char(' ');
        out = WriteTimeNumber(out, value[kSeconds], marks || colon ? 2 : digits(2), fieldFlags);
        if (marks && !colon)
            out = Copy(out, (tf & 0x40000000) ? "" : "\"");
        else if (!colon)
            out = Copy(out, compact ? "s" : " s");
        preceded = true;
    }
    static constexpr struct
    {
        int field;
        int fullDigits;
        const char* unit;
    } kFineFields[] = {{kMilliseconds, 3, "ms"}, {kMicroseconds, 3, "\xB5s"}, {kSamples, 0, "smp"}};
    for (const auto& fine : kFineFields) {
        if (!shown[fine.field])
            continue;
        if (preceded)
            *out++ = Char(' ');
        out = WriteTimeNumber(out, value[fine.field], digits(fine.fullDigits), fieldFlags);
        if (!compact)
            *out++ = Char(' ');
        out = Copy(out, fine.unit);
        preceded = true;
    }
    return out;
}

template <typename Char>
Char* WriteBarsBeats(Char* out, double position, double sampleRate, uint32_t tf, const TTimeFormatContext& context,
                     uint32_t nf)
{
    const double magnitude = std::round(std::fabs(position));
    if (magnitude != 0)
        out = WriteSign(out, position, nf);
    const TMusicalTiming& timing = context.musical();
    TBarsBeats position3 = SecondsToBarsBeats(timing, magnitude / sampleRate);
    if (tf & 0x400000) {
        // Counted from 1; a position held at the largest count stays there.
        if (position3.bars < std::numeric_limits<int64_t>::max())
            ++position3.bars;
        if (position3.beats < std::numeric_limits<int64_t>::max())
            ++position3.beats;
    }
    const uint32_t fieldFlags = nf & 0x504000;
    out = WriteTimeNumber(out, double(position3.bars), 0, fieldFlags);
    *out++ = Char(':');
    out = WriteTimeNumber(out, double(position3.beats), 0, fieldFlags);
    if (tf & 0x80000000) {
        const double perBeat = timing.ticksPerBeat();
        int digits = 0;
        if (perBeat <= 100000)
            digits = perBeat > 10000 ? 5 : perBeat > 1000 ? 4 : perBeat > 100 ? 3 : perBeat > 10 ? 2 : 0;
        *out++ = Char('.');
        out = WriteTimeNumber(out, double(position3.ticks), digits, fieldFlags);
    }
    return out;
}

template <typename Char>
qsizetype WriteTime(Char* const buffer, double position, uint32_t tf, const TTimeFormatContext& context, uint32_t nf)
{
    Char* out = buffer;
    int64_t rate = TruncatedInt64(context.sampleRate());
    if (rate < 1) {
        WarnTimeTextOnce(sampleRateWarned, 95);
        rate = 44100;
    }
    const double sampleRate = double(std::min<int64_t>(rate, std::numeric_limits<int32_t>::max()));
    if (!(tf & 0xF)) {
        WarnTimeTextOnce(styleWarned, 710);
    } else if (std::isfinite(position)) {
        if (tf & kTimeTimecode) {
            out = WriteTimecode(out, position, sampleRate, tf, context, nf);
        } else if (tf & kTimeClock) {
            out = WriteClockTime(out, position, sampleRate, tf, nf);
        } else if (tf & kTimeSamples) {
            out += DoubleToString(out, position, nf & 0x300);
            if (tf & 0x8000)
                out = Copy(out, " smp");
        } else {
            out = WriteBarsBeats(out, position, sampleRate, tf, context, nf);
        }
    }
    *out = Char(0);
    return out - buffer;
}

// Real frames at which the drop-frame minutes begin: every minute whose
// number is not a multiple of 10 skips two labels, up to 24 hours of labels.
constexpr int kDropMinuteCount = 1297;
constexpr std::array<int32_t, kDropMinuteCount> MakeDropMinutes()
{
    std::array<int32_t, kDropMinuteCount> starts{};
    int count = 0;
    for (int minute = 1; count < kDropMinuteCount; ++minute) {
        if (minute % 10 == 0)
            continue;
        starts[size_t(count)] = 1800 * minute - 2 * count;
        ++count;
    }
    return starts;
}
constexpr std::array<int32_t, kDropMinuteCount> kDropMinutes = MakeDropMinutes();
static_assert(kDropMinutes[1] == 3598 && kDropMinutes[2] == 5396);
static_assert(kDropMinutes.back() <= 2592000 && 1800 * 1442 - 2 * kDropMinuteCount > 2592000);

} // namespace

QString TimeToString(double position, uint32_t timeFlags, const TTimeFormatContext& context, uint32_t numberFlags)
{
    char16_t buffer[kTimeTextSize];
    const qsizetype length = WriteTime(buffer, position, timeFlags, context, numberFlags);
    return QString::fromUtf16(buffer, length);
}

void TimeToString(QByteArray& text, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                  uint32_t numberFlags)
{
    char buffer[kTimeTextSize];
    const qsizetype length = WriteTime(buffer, position, timeFlags, context, numberFlags);
    text = QByteArray(buffer, length);
}

qsizetype TimeToString(char16_t* buffer, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                       uint32_t numberFlags)
{
    return WriteTime(buffer, position, timeFlags, context, numberFlags);
}

qsizetype TimeToString(char* buffer, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                       uint32_t numberFlags)
{
    return WriteTime(buffer, position, timeFlags, context, numberFlags);
}

int32_t DroppedFrameCount(int64_t frame)
{
    const auto end = std::upper_bound(kDropMinutes.begin(), kDropMinutes.end(), frame,
                                      [](int64_t value, int32_t start) { return value < start; });
    return int32_t(2 * (end - kDropMinutes.begin()));
}

QString DurationToString(int64_t nanoseconds)
{
    if (nanoseconds == 0)
        return QStringLiteral("0");
    const auto scaled = [nanoseconds](const char16_t* pattern, double unit) {
        return QString::fromUtf16(pattern).arg(QString::number(double(nanoseconds) / unit, 'g', 3));
    };
    if (nanoseconds >= 60000000000)
        return scaled(u"%1 min", 6e10);
    if (nanoseconds >= 1000000000)
        return scaled(u"%1 sec", 1e9);
    if (nanoseconds >= 1000000)
        return scaled(u"%1 ms", 1e6);
    if (nanoseconds < 1000)
        return QStringLiteral("%1 ns").arg(nanoseconds);
    return scaled(u"%1 \u00B5s", 1000.0);
}

QString MillisecondsToText(int32_t milliseconds)
{
    if (milliseconds == 0)
        return QStringLiteral("0 ms");
    QString text;
    // A negative duration reads as its magnitude after a minus sign.
    int64_t ms = milliseconds;
    if (ms < 0) {
        text += QLatin1Char('-');
        ms = -ms;
    }
    const int64_t input = ms;
    if (ms >= 10000)
        ms += 500; // whole seconds from here on
    bool hoursWritten = false;
    if (ms >= 3600000) {
        text += QStringLiteral("%1 h").arg(ms / 3600000);
        ms %= 3600000;
        hoursWritten = true;
    }
    if (hoursWritten)
        text += QLatin1Char(' ');
    if (ms >= 60000) {
        text += QStringLiteral("%1 mn %2 s").arg(ms / 60000).arg(ms % 60000 / 1000);
    } else if (input >= 10000) {
        text += QStringLiteral("%1 s").arg(ms / 1000);
    } else {
        text += QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000 / 100);
    }
    return text;
}
