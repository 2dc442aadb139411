#pragma once

// Numbers, levels, byte sizes and rates as text. Every formatter comes as
// twins that write the same characters: an 8-bit form (QByteArray, Latin-1)
// and a 16-bit form (QString). They never fail: out-of-range input gives a
// defined text. Any thread; no locks.
//
// The number-format flag word (callers pass it as a literal, e.g. 0x1201):
//   0xF        decimals after the point, 0 to 9 (DoubleToString)
//   0xF0       significant digits 1 to 15, shifted left by 4; 0 = use the decimals
//   0x100      group the integer digits in threes with a space (1 234 567)
//   0x200      "+" before a positive value (never before 0)
//   0x1000     keep trailing zeros; with significant digits, at least the low-bit decimals
//   0x2000     no unit after the number (LevelToString)
//   0x4000     leading zeros become spaces (IntToString, Int64ToString)
//   0x8000     exponent form, "%.*e" with at most 10 decimals
//   0x10000    Roman numerals (IntToString); 0x20000 in capitals
//   0x2000000  right-align the integer part; 0xC000000 picks the width 2 to 5

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>

inline constexpr uint32_t kNumDecimalsMask = 0xF;
inline constexpr uint32_t kNumSignificantMask = 0xF0;
inline constexpr uint32_t kNumGroupDigits = 0x100;
inline constexpr uint32_t kNumPlusSign = 0x200;
inline constexpr uint32_t kNumKeepZeros = 0x1000;
inline constexpr uint32_t kNumNoUnit = 0x2000;
inline constexpr uint32_t kNumLeadingSpaces = 0x4000;
inline constexpr uint32_t kNumExponent = 0x8000;
inline constexpr uint32_t kNumRoman = 0x10000;
inline constexpr uint32_t kNumRomanCapitals = 0x20000;
inline constexpr uint32_t kNumAlign = 0x2000000;

// Characters a buffer form needs, the terminating NUL included. Buffer forms
// write a NUL-terminated text and return its length.
inline constexpr int kNumberTextSize = 64;
// Larger minimum digit counts are not honoured, so the text fits the buffer.
inline constexpr int kMaxMinDigits = kNumberTextSize - 2;

// ---- Integers

// minDigits 2 pads values below 100 to two digits; minDigits 0 writes all
// digits (grouped with 0x100); any other count pads with "0" up to that many
// digits without grouping, never cutting a longer number.
QString IntToString(int32_t value, int minDigits = 0, uint32_t flags = 0);
void IntToString(QByteArray& text, int32_t value, int minDigits = 0, uint32_t flags = 0);
qsizetype IntToString(char* buffer, int32_t value, int minDigits, uint32_t flags);
qsizetype IntToString(char16_t* buffer, int32_t value, int minDigits, uint32_t flags);

// IntToString without a minimum digit count and without Roman numerals.
QString Int64ToString(int64_t value, uint32_t flags = 0);
void Int64ToString(QByteArray& text, int64_t value, uint32_t flags = 0);
qsizetype Int64ToString(char* buffer, int64_t value, uint32_t flags);
qsizetype Int64ToString(char16_t* buffer, int64_t value, uint32_t flags);
// The same with IntToString's minimum digit rule, for fields of composed
// texts whose values may exceed 32 bits.
qsizetype Int64ToString(char* buffer, int64_t value, int minDigits, uint32_t flags);
qsizetype Int64ToString(char16_t* buffer, int64_t value, int minDigits, uint32_t flags);

// Roman numerals of 1 to 3999, lower case unless flags hold 0x20000; empty
// for anything else.
QString IntToRoman(int32_t value, uint32_t flags = 0);

// Decimal digits of the magnitude; 1 for 0.
int DecimalDigitCount(int32_t value);

// Appends number, zero-padded to the digit count of count, put in place of
// the "%s" of format ("%%" gives "%"): counter 7 of 12 gives "(07)".
void AppendCounter(QString& text, int32_t number, int32_t count, const char* format = "(%s)");

// ---- Decimals

QString DoubleToString(double value, uint32_t flags = 0);
void DoubleToString(QByteArray& text, double value, uint32_t flags = 0);
qsizetype DoubleToString(char* buffer, double value, uint32_t flags);
qsizetype DoubleToString(char16_t* buffer, double value, uint32_t flags);

// The integer digits of a non-negative value ("?" for NaN and infinity; "0"
// below 1). Values above 2^64 are shown as 2^64, with one warning per process.
QString StringFromPositiveDoubleWithoutDecimal(double value, bool grouping);
qsizetype StringFromPositiveDoubleWithoutDecimal(char* buffer, double value, bool grouping);
qsizetype StringFromPositiveDoubleWithoutDecimal(char16_t* buffer, double value, bool grouping);

// ---- Byte sizes

// Flags: 0x800 automatic unit (B, kB, MB, GB, TB of powers of 1024, the
// number by DoubleToString with flags & 0x100F); 0x80000 whole kB rounded
// up; 0x400 no space before the unit; otherwise "1 234 567 bytes".
QString ByteSizeToString(double bytes, uint32_t flags);
// Automatic unit, up to two decimals, no grouping, always a space.
void ByteSizeToString(QByteArray& text, double bytes);
// "1.5 MB", "2 KB", "512 B".
QString ByteSizeToShortString(int64_t bytes);

// ---- Levels and gain

// Unit flags: 0x001 linear amplitude shown in dB; 0x002 a value in dB;
// 0x004 (without 0x001) a ratio in percent; 0x008, 0x010, 0x020, 0x040 an
// amplitude as an 8-, 16-, 20- or 24-bit sample value; 0x100 LU and 0x200
// LUFS instead of dB. invalidText is returned alone for a negative amplitude
// and for a dB value at or above the largest float.
QString LevelToString(double value, uint32_t unitFlags, uint32_t numberFlags, QStringView invalidText = {});
void LevelToString(QByteArray& text, double value, uint32_t unitFlags, uint32_t numberFlags,
                   QByteArrayView invalidText = {});

// exp(dB * ln(10)/20); exactly 1 for 0 dB; 0 at or below -144 dB with the floor.
double DbToGain(double db, bool floorAtMinus144);
double DbToGain(double db);
// 20 log10(gain), at least floorDb; exactly 0 for 1; floorDb below 1e-50.
double GainToDb(double gain, double floorDb);

// ---- Rates and notes

// "44 100 Hz".
QString HertzToString(int32_t hertz);
void HertzToString(QByteArray& text, int32_t hertz);
// Bits per second as whole kilobits: "128kbps".
QString KbpsToString(int32_t bitsPerSecond);
void KbpsToString(QByteArray& text, int32_t bitsPerSecond);
