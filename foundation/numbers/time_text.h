#pragma once

// Sample positions as text in every time format, chosen by the time-format
// flag word. The flag words are stored by the time-format settings, so the
// bits and the texts are fixed. Any thread; no locks.
//
// Styles, tried in this order: 0x2 timecode, 0x1 clock time, 0x4 sample
// count, 0x8 bars and beats; with none of them the text is empty.
//
// Clock time (0x1): fields 0x40 hours, 0x80 minutes, 0x100 seconds (a zero
// position then reads "0 s"), 0x200 milliseconds, 0x400 microseconds, 0x4
// the remaining samples; 0x20000 units without a space when more than one
// field shows; 0x2000000 minute and second marks ' and "; 0x40000000 with
// it no second mark; 0x4000000 colon form (m:ss).
//
// Timecode (0x2): 0x3C0000 frame-rate code (0x040000 24, 0x080000 25,
// 0x0C0000 29.97, 0x100000 30, 0x140000 75, 0x180000 1000, 0x200000 1,
// 0x240000 23.976, 0x280000 24.975, 0x2C0000 59.94, 0x300000 50,
// 0x340000 60, others the context's rate); 0x40 hours also with
// 0x10000000; 0x800 quarter frames; 0x1000 hundredths of frames; 0x4000 no
// zero padding; 0x8000 unit words instead of separators; 0x20000 hide
// leading zero fields; 0x1000000 one count of all frames; 0x8000000 ":"
// before the frames; 0x10000000 no hours field; 0x20000000 no frames.
//
// Sample count (0x4): 0x8000 appends " smp".
// Bars and beats (0x8): 0x400000 counts from 1; 0x80000000 adds the ticks.
//
// Number flags: those of DoubleToString, and 0x200 "+" before a positive
// position; 0x4000 leading spaces; clock time only: 0x100000 every
// requested field with full digits, 0x400000 full digits after the first
// field, 0x200000 no filling of gaps between shown fields, 0x40000 keep the
// space between fields in the mark form.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <concepts>
#include <cstdint>

class TTimeFormatContext;

inline constexpr uint32_t kTimeClock = 0x1;
inline constexpr uint32_t kTimeTimecode = 0x2;
inline constexpr uint32_t kTimeSamples = 0x4;
inline constexpr uint32_t kTimeBarsBeats = 0x8;

// Characters the buffer form needs, the terminating NUL included.
inline constexpr int kTimeTextSize = 256;

// A position that is not finite gives an empty text.
QString TimeToString(double position, uint32_t timeFlags, const TTimeFormatContext& context,
                     uint32_t numberFlags = 0);
// 8-bit text: the same characters, "µ" as the Latin-1 byte 0xB5.
void TimeToString(QByteArray& text, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                  uint32_t numberFlags = 0);
// Integer sample counts of any width (int64_t, qint64, int).
template <std::integral T>
QString TimeToString(T position, uint32_t timeFlags, const TTimeFormatContext& context, uint32_t numberFlags = 0)
{
    return TimeToString(double(position), timeFlags, context, numberFlags);
}
template <std::integral T>
void TimeToString(QByteArray& text, T position, uint32_t timeFlags, const TTimeFormatContext& context,
                  uint32_t numberFlags = 0)
{
    TimeToString(text, double(position), timeFlags, context, numberFlags);
}
// Writes a NUL-terminated text into a buffer of kTimeTextSize characters;
// returns its length.
qsizetype TimeToString(char16_t* buffer, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                       uint32_t numberFlags);
qsizetype TimeToString(char* buffer, double position, uint32_t timeFlags, const TTimeFormatContext& context,
                       uint32_t numberFlags);

// Labels that drop-frame timecode (29.97 fps) skips up to a real frame number.
int32_t DroppedFrameCount(int64_t frame);

// Nanoseconds for logs and benchmarks: "0", "999 ns", "1.5 µs", "12.3 ms",
// "2.5 sec", "1.5 min", three significant digits.
QString DurationToString(int64_t nanoseconds);
// Milliseconds for messages: "1.2 s", "1 mn 5 s", "1 h 5 s"; whole seconds
// (rounded) from 10 seconds on.
QString MillisecondsToText(int32_t milliseconds);
