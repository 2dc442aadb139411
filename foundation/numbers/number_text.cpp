#include "foundation/numbers/number_text.h"

#include "foundation/numbers/formatter_rounding.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// "00" to "99": values below 100 take two characters at a time.
constexpr std::array<char, 200> MakeDigitPairs()
{
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[size_t(2 * i)] = char('0' + i / 10);
        pairs[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kMaxDecimals = 9;
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr double kMinusInfinityAmplitude = 1.1920928955078125e-7; // 2^-23
constexpr double kLargestFloat = 3.4028234663852886e38;

std::atomic<bool> hugeValueWarned{false};

template <typename Char>
Char* CopyLatin1(Char* out, const char* text)
{
    while (*text)
        *out++ = Char(static_cast<unsigned char>(*text++));
    return out;
}

template <typename Char>
Char* CopyUtf16(Char* out, const char16_t* text)
{
    static_assert(std::is_same_v<Char, char16_t>);
    while (*text)
        *out++ = *text++;
    return out;
}

template <typename Char>
qsizetype Finish(Char* begin, Char* end)
{
    *end = Char(0);
    return end - begin;
}

// Digits of magnitude, right to left, padded with "0" to minDigits digits,
// with a space between groups of three when grouping. Returns the end.
template <typename Char>
Char* WriteMagnitude(Char* out, uint64_t magnitude, int minDigits, bool grouping)
{
    Char digits[kNumberTextSize];
    Char* p = digits + kNumberTextSize;
    int count = 0;
    if (grouping) {
        do {
            if (count > 0 && count % 3 == 0)
                *--p = Char(' ');
            *--p = Char('0' + magnitude % 10);
            magnitude /= 10;
            ++count;
        } while (magnitude != 0);
    } else {
        while (magnitude >= 100) {
            const size_t pair = size_t(magnitude % 100) * 2;
            magnitude /= 100;
            *--p = Char(kDigitPairs[pair + 1]);
            *--p = Char(kDigitPairs[pair]);
            count += 2;
        }
        if (magnitude >= 10) {
            *--p = Char(kDigitPairs[size_t(magnitude) * 2 + 1]);
            *--p = Char(kDigitPairs[size_t(magnitude) * 2]);
            count += 2;
        } else {
            *--p = Char('0' + magnitude);
            ++count;
        }
    }
    for (int pad = std::min(minDigits, kMaxMinDigits); count < pad; ++count)
        *--p = Char('0');
    const ptrdiff_t length = digits + kNumberTextSize - p;
    std::copy(p, p + length, out);
    return out + length;
}

template <typename Char>
Char* WriteInteger(Char* out, int64_t value, int minDigits, uint32_t flags)
{
    Char* const begin = out;
    if (value < 0)
        *out++ = Char('-');
    else if (value > 0 && (flags & kNumPlusSign))
        *out++ = Char('+');
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    out = WriteMagnitude(out, magnitude, minDigits, minDigits == 0 && (flags & kNumGroupDigits));
    if (flags & kNumLeadingSpaces) {
        // A text that starts with a sign keeps its zeros.
        for (Char* p = begin; p + 1 < out && *p == Char('0'); ++p)
            *p = Char(' ');
    }
    return out;
}

template <typename Char>
Char* WriteRoman(Char* out, int32_t value, uint32_t flags)
{
    static constexpr struct
    {
        int value;
        const char* lower;
        const char* upper;
    } kNumerals[] = {
        {1000, "m", "M"}, {900, "cm", "CM"}, {500, "d", "D"}, {400, "cd", "CD"}, {100, "c", "C"},
        {90, "xc", "XC"}, {50, "l", "L"},    {40, "xl", "XL"}, {10, "x", "X"},    {9, "ix", "IX"},
        {5, "v", "V"},    {4, "iv", "IV"},   {1, "i", "I"},
    };
    if (value <= 0 || value > 3999)
        return out;
    const bool capitals = flags & kNumRomanCapitals;
    for (const auto& numeral : kNumerals) {
        while (value >= numeral.value) {
            out = CopyLatin1(out, capitals ? numeral.upper : numeral.lower);
            value -= numeral.value;
        }
    }
    return out;
}

template <typename Char>
Char* WriteIntToString(Char* out, int32_t value, int minDigits, uint32_t flags)
{
    if (flags & kNumRoman)
        return WriteRoman(out, value, flags);
    return WriteInteger(out, value, minDigits, flags);
}

template <typename Char>
Char* WritePositiveDoubleWithoutDecimal(Char* out, double value, bool grouping)
{
    if (!std::isfinite(value)) {
        *out++ = Char('?');
        return out;
    }
    if (value > kTwoPow64) {
        if (!hugeValueWarned.exchange(true, std::memory_order_relaxed))
            qCWarning(LogNoGoZone, "%s",
                      MakeFunctionLineText("StringFromPositiveDoubleWithoutDecimal", 456).constData());
        value = kTwoPow64;
    }
    if (value >= kTwoPow64) {
        // 2^64 itself is one above the largest 64-bit integer.
        return CopyLatin1(out, grouping ? "18 446 744 073 709 551 616" : "18446744073709551616");
    }
    // The integer part of a double below 2^64 converts exactly, so every digit
    // is the true one, also above 2^53.
    const uint64_t whole = value >= 1 ? uint64_t(value) : 0;
    return WriteMagnitude(out, whole, 0, grouping);
}

// Significant-digit rounding: returns the rounded magnitude and the decimals
// its last non-zero digit needs.
double RoundToSignificant(double magnitude, int significant, int& neededDecimals)
{
    neededDecimals = 0;
    if (!(magnitude > kTwoPowMinus52) || !std::isfinite(magnitude))
        return magnitude;
    const auto scaled = [magnitude](int power) {
        return power >= 0 ? magnitude * std::pow(10.0, power) : magnitude / std::pow(10.0, -power);
    };
    int exponent = int(std::floor(std::log10(magnitude)));
    int power = significant - 1 - exponent;
    double mantissa = std::round(scaled(power));
    // log10 may be one off next to a power of ten.
    const double lowest = std::pow(10.0, significant - 1);
    if (mantissa < lowest) {
        ++power;
        mantissa = std::round(scaled(power));
    } else if (mantissa >= 10 * lowest && std::round(scaled(power - 1)) >= lowest) {
        --power;
        mantissa = std::round(scaled(power));
    }
    const double rounded = power >= 0 ? mantissa / std::pow(10.0, power) : mantissa * std::pow(10.0, -power);
    uint64_t digits = uint64_t(mantissa);
    int trailingZeros = 0;
    while (digits != 0 && digits % 10 == 0) {
        digits /= 10;
        ++trailingZeros;
    }
    const int lastDigitExponent = trailingZeros - power;
    neededDecimals = lastDigitExponent < 0 ? -lastDigitExponent : 0;
    return rounded;
}

template <typename Char>
Char* WriteExponent(Char* out, double value, uint32_t flags)
{
    // to_chars follows the C locale's "%.*e" whatever the process locale is.
    const int decimals = std::min(int(flags & kNumDecimalsMask), 10);
    char text[kNumberTextSize];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, decimals);
    *result.ptr = 0;
    return CopyLatin1(out, text);
}

template <typename Char>
Char* WriteDouble(Char* const begin, double value, uint32_t flags)
{
    Char* out = begin;
    if (flags & kNumExponent)
        return WriteExponent(out, value, flags);

    const bool negative = value < 0;
    double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) {
        if (std::isinf(value) && negative)
            *out++ = Char('-');
        else if (std::isinf(value) && (flags & kNumPlusSign))
            *out++ = Char('+');
        *out++ = Char('?');
    } else {
        const int significant = int((flags & kNumSignificantMask) >> 4);
        int decimals = 0;
        if (significant == 0) {
            decimals = std::min(int(flags & kNumDecimalsMask), kMaxDecimals);
            magnitude += 0.5 / kPowersOfTen[decimals];
        } else {
            int needed = 0;
            magnitude = RoundToSignificant(magnitude, significant, needed);
            decimals = (flags & kNumKeepZeros) ? std::max(needed, int(flags & kNumDecimalsMask)) : needed;
            decimals = std::min(decimals, kMaxDecimals);
        }
        double integerPart = std::floor(magnitude);
        uint64_t fraction = 0;
        if (decimals > 0) {
            const double scale = kPowersOfTen[decimals];
            const double scaled = (magnitude - integerPart) * scale;
            fraction = uint64_t(significant ? std::round(scaled) : scaled);
            if (fraction >= uint64_t(scale)) { // a carry lost to rounding
                fraction -= uint64_t(scale);
                integerPart += 1;
            }
            if (!(flags & kNumKeepZeros) && fraction != 0) {
                while (fraction % 10 == 0) {
                    fraction /= 10;
                    --decimals;
                }
            }
        }
        if (integerPart != 0 || fraction > 0) {
            if (negative)
                *out++ = Char('-');
            else if (flags & kNumPlusSign)
                *out++ = Char('+');
        }
        if (integerPart < 2147483647.0)
            out = WriteMagnitude(out, uint64_t(integerPart), 0, flags & kNumGroupDigits);
        else
            out = WritePositiveDoubleWithoutDecimal(out, integerPart, flags & kNumGroupDigits);
        if (decimals > 0 && (fraction > 0 || (flags & kNumKeepZeros))) {
            *out++ = Char('.');
            out = WriteMagnitude(out, fraction, decimals, false);
        }
    }

    if (flags & kNumAlign) {
        // 0x2000000 → 2, 0x6000000 → 3, 0xA000000 → 4, 0xE000000 → 5 characters.
        const ptrdiff_t width = 2 + ((flags >> 26) & 3);
        Char* point = std::find(begin, out, Char('.'));
        const ptrdiff_t integerWidth = point - begin;
        if (integerWidth < width) {
            const ptrdiff_t shift = width - integerWidth;
            std::copy_backward(begin, out, out + shift);
            std::fill(begin, begin + shift, Char(' '));
            out += shift;
        }
    }
    return out;
}

template <typename Char>
Char* WriteUnitSeparator(Char* out, uint32_t flags)
{
    if (!(flags & 0x400))
        *out++ = Char(' ');
    return out;
}

template <typename Char>
Char* WriteByteSize(Char* out, double bytes, uint32_t flags)
{
    if (flags & 0x80000) {
        out = WriteInteger(out, TruncatedInt64(std::ceil(bytes / 1024.0)), 0, kNumGroupDigits);
        out = WriteUnitSeparator(out, flags);
        return CopyLatin1(out, "kB");
    }
    if (flags & 0x800) {
        if (!std::isfinite(bytes)) {
            *out++ = Char('?');
            return out;
        }
        if (bytes < 1024.0) {
            const int64_t whole = TruncatedInt64(bytes);
            out = WriteInteger(out, whole, 0, 0);
            if (whole == 0)
                return out;
            out = WriteUnitSeparator(out, flags);
            return CopyLatin1(out, "B");
        }
        static constexpr struct
        {
            double below;
            double scale;
            const char* unit;
        } kUnits[] = {
            {1048576.0, 1.0 / 1024.0, "kB"},
            {1073741824.0, 1.0 / 1048576.0, "MB"},
            {1099511627776.0, 1.0 / 1073741824.0, "GB"},
            {HUGE_VAL, 1.0 / 1099511627776.0, "TB"},
        };
        const auto* unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                        [bytes](const auto& u) { return bytes < u.below; });
        out = WriteDouble(out, bytes * unit->scale, flags & 0x100F);
        out = WriteUnitSeparator(out, flags);
        return CopyLatin1(out, unit->unit);
    }
    out = WriteDouble(out, bytes, 0x102);
    return CopyLatin1(out, " bytes");
}

template <typename Char>
Char* WriteMinusInfinity(Char* out)
{
    if constexpr (std::is_same_v<Char, char16_t>)
        return CopyUtf16(out, u"-\u221E");
    else
        return CopyLatin1(out, "-oo");
}

template <typename Char>
Char* WriteLevelUnit(Char* out, uint32_t unitFlags)
{
    if constexpr (std::is_same_v<Char, char16_t>) {
        // Loudness units in small capitals.
        if (unitFlags & 0x100)
            return CopyUtf16(out, u" \u029F\u1D1C");
        if (unitFlags & 0x200)
            return CopyUtf16(out, u" \u029F\u1D1C\u0493s");
    } else {
        if (unitFlags & 0x100)
            return CopyLatin1(out, " LU");
        if (unitFlags & 0x200)
            return CopyLatin1(out, " LUFS");
    }
    return CopyLatin1(out, " dB");
}

// Writes the level into out and returns the end, or null when the caller's
// invalid text stands alone.
template <typename Char>
Char* WriteLevel(Char* out, double value, uint32_t unitFlags, uint32_t numberFlags)
{
    const bool withUnit = !(numberFlags & kNumNoUnit);
    if (unitFlags & 0x001) {
        if (value < 0)
            return nullptr;
        if (value <= kMinusInfinityAmplitude)
            out = WriteMinusInfinity(out);
        else
            out = WriteDouble(out, 20.0 * std::log10(value), numberFlags);
        return withUnit ? WriteLevelUnit(out, unitFlags) : out;
    }
    if (unitFlags & 0x004) {
        out = WriteDouble(out, value * 100.0, numberFlags);
        return withUnit ? CopyLatin1(out, " %") : out;
    }
    if (unitFlags & 0x002) {
        if (value >= kLargestFloat)
            return nullptr;
        if (value <= -144.0)
            out = WriteMinusInfinity(out);
        else
            out = WriteDouble(out, value, numberFlags);
        return withUnit ? WriteLevelUnit(out, unitFlags) : out;
    }
    static constexpr struct
    {
        uint32_t flag;
        double fullScale;
    } kSampleValues[] = {{0x008, 128.0}, {0x010, 32768.0}, {0x020, 524288.0}, {0x040, 8388608.0}};
    for (const auto& sample : kSampleValues) {
        if (unitFlags & sample.flag)
            return WriteIntToString(out, RoundedInt32(value * sample.fullScale), 0, numberFlags);
    }
    return WriteDouble(out, value, numberFlags);
}

QString FromBuffer(const char16_t* begin, const char16_t* end)
{
    return QString::fromUtf16(begin, end - begin);
}

QByteArray FromBuffer(const char* begin, const char* end)
{
    return QByteArray(begin, end - begin);
}

template <typename Char>
Char* WriteHertz(Char* out, int32_t hertz)
{
    out = WriteInteger(out, hertz, 0, kNumGroupDigits);
    return CopyLatin1(out, " Hz");
}

template <typename Char>
Char* WriteKbps(Char* out, int32_t bitsPerSecond)
{
    out = WriteInteger(out, bitsPerSecond / 1000, 0, kNumGroupDigits);
    return CopyLatin1(out, "kbps");
}

} // namespace

// ---- Integers

QString IntToString(int32_t value, int minDigits, uint32_t flags)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteIntToString(buffer, value, minDigits, flags));
}

void IntToString(QByteArray& text, int32_t value, int minDigits, uint32_t flags)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteIntToString(buffer, value, minDigits, flags));
}

qsizetype IntToString(char* buffer, int32_t value, int minDigits, uint32_t flags)
{
    return Finish(buffer, WriteIntToString(buffer, value, minDigits, flags));
}

qsizetype IntToString(char16_t* buffer, int32_t value, int minDigits, uint32_t flags)
{
    return Finish(buffer, WriteIntToString(buffer, value, minDigits, flags));
}

QString Int64ToString(int64_t value, uint32_t flags)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteInteger(buffer, value, 0, flags));
}

void Int64ToString(QByteArray& text, int64_t value, uint32_t flags)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteInteger(buffer, value, 0, flags));
}

qsizetype Int64ToString(char* buffer, int64_t value, uint32_t flags)
{
    return Finish(buffer, WriteInteger(buffer, value, 0, flags));
}

qsizetype Int64ToString(char16_t* buffer, int64_t value, uint32_t flags)
{
    return Finish(buffer, WriteInteger(buffer, value, 0, flags));
}

qsizetype Int64ToString(char* buffer, int64_t value, int minDigits, uint32_t flags)
{
    return Finish(buffer, WriteInteger(buffer, value, minDigits, flags));
}

qsizetype Int64ToString(char16_t* buffer, int64_t value, int minDigits, uint32_t flags)
{
    return Finish(buffer, WriteInteger(buffer, value, minDigits, flags));
}

QString IntToRoman(int32_t value, uint32_t flags)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteRoman(buffer, value, flags));
}

int DecimalDigitCount(int32_t value)
{
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    int count = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++count;
    }
    return count;
}

void AppendCounter(QString& text, int32_t number, int32_t count, const char* format)
{
    // The format is substituted here rather than handed to printf, so that
    // no other conversion in it can read a missing argument.
    const QString digits = IntToString(number, DecimalDigitCount(count));
    for (const char* p = format ? format : "(%s)"; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            text += digits;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            text += QLatin1Char('%');
            ++p;
        } else {
            text += QLatin1Char(*p);
        }
    }
}

// ---- Decimals

QString DoubleToString(double value, uint32_t flags)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteDouble(buffer, value, flags));
}

void DoubleToString(QByteArray& text, double value, uint32_t flags)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteDouble(buffer, value, flags));
}

qsizetype DoubleToString(char* buffer, double value, uint32_t flags)
{
    return Finish(buffer, WriteDouble(buffer, value, flags));
}

qsizetype DoubleToString(char16_t* buffer, double value, uint32_t flags)
{
    return Finish(buffer, WriteDouble(buffer, value, flags));
}

QString StringFromPositiveDoubleWithoutDecimal(double value, bool grouping)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WritePositiveDoubleWithoutDecimal(buffer, value, grouping));
}

qsizetype StringFromPositiveDoubleWithoutDecimal(char* buffer, double value, bool grouping)
{
    return Finish(buffer, WritePositiveDoubleWithoutDecimal(buffer, value, grouping));
}

qsizetype StringFromPositiveDoubleWithoutDecimal(char16_t* buffer, double value, bool grouping)
{
    return Finish(buffer, WritePositiveDoubleWithoutDecimal(buffer, value, grouping));
}

// ---- Byte sizes

QString ByteSizeToString(double bytes, uint32_t flags)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteByteSize(buffer, bytes, flags));
}

void ByteSizeToString(QByteArray& text, double bytes)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteByteSize(buffer, bytes, 0x802));
}

QString ByteSizeToShortString(int64_t bytes)
{
    static constexpr struct
    {
        int64_t from;
        const char* unit;
    } kUnits[] = {{int64_t(1) << 30, "GB"}, {int64_t(1) << 20, "MB"}, {int64_t(1) << 10, "KB"}};
    double value = double(bytes);
    const char* unit = "B";
    for (const auto& u : kUnits) {
        if (bytes >= u.from) {
            value = double(bytes) / double(u.from);
            unit = u.unit;
            break;
        }
    }
    char text[kNumberTextSize];
    char* end = text;
    if (value != std::floor(value)) // "%.1lf", without the process locale
        end = std::to_chars(text, text + 40, value, std::chars_format::fixed, 1).ptr;
    else
        end = std::to_chars(text, text + 40, TruncatedInt64(value)).ptr;
    *end++ = ' ';
    std::strcpy(end, unit);
    return QString::fromLatin1(text);
}

// ---- Levels and gain

QString LevelToString(double value, uint32_t unitFlags, uint32_t numberFlags, QStringView invalidText)
{
    char16_t buffer[kNumberTextSize];
    const char16_t* end = WriteLevel(buffer, value, unitFlags, numberFlags);
    return end ? FromBuffer(buffer, end) : invalidText.toString();
}

void LevelToString(QByteArray& text, double value, uint32_t unitFlags, uint32_t numberFlags,
                   QByteArrayView invalidText)
{
    char buffer[kNumberTextSize];
    const char* end = WriteLevel(buffer, value, unitFlags, numberFlags);
    text = end ? FromBuffer(buffer, end) : invalidText.toByteArray();
}

double DbToGain(double db, bool floorAtMinus144)
{
    if (db == 0)
        return 1.0;
    if (floorAtMinus144 && db <= -144.0)
        return 0.0;
    return std::exp(db * 0.11512925464970229); // ln(10)/20
}

double DbToGain(double db)
{
    return DbToGain(db, false);
}

double GainToDb(double gain, double floorDb)
{
    if (gain == 1.0)
        return 0.0;
    if (gain < 1e-50)
        return floorDb;
    return std::max(floorDb, std::log(gain) * 8.685889638065035); // 20/ln(10)
}

// ---- Rates

QString HertzToString(int32_t hertz)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteHertz(buffer, hertz));
}

void HertzToString(QByteArray& text, int32_t hertz)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteHertz(buffer, hertz));
}

QString KbpsToString(int32_t bitsPerSecond)
{
    char16_t buffer[kNumberTextSize];
    return FromBuffer(buffer, WriteKbps(buffer, bitsPerSecond));
}

void KbpsToString(QByteArray& text, int32_t bitsPerSecond)
{
    char buffer[kNumberTextSize];
    text = FromBuffer(buffer, WriteKbps(buffer, bitsPerSecond));
}
