#include "base/print_format.h"

#include "base/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Halvorn {

namespace {

// Collects output units, cutting at the capacity.
template <class C>
class Output
{
public:
    Output(C* out, int32 capacity) : out(out), capacity(capacity) {}

    void put(C unit)
    {
        if (out && written + 1 < capacity)
            out[written++] = unit;
    }
    void putAscii(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            put(static_cast<C>(static_cast<unsigned char>(text[i])));
    }
    void putUnits(const C* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            put(text[i]);
    }
    void pad(int32 count)
    {
        for (int32 i = 0; i < count; ++i)
            put(static_cast<C>(' '));
    }
    int32 finish()
    {
        if (out && capacity > 0)
            out[written] = 0;
        return written;
    }

private:
    C* out;
    int32 capacity;
    int32 written = 0;
};

std::u16string widen(const char8* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    bool ok = true;
    std::u16string result = narrowToWideText(kCodePageAnsi, text, length, &ok);
    if (!ok) {
        // Not valid in the code page: keep every byte as a Latin-1 character.
        for (size_t i = 0; i < length; ++i)
            result.push_back(static_cast<char16>(static_cast<unsigned char>(text[i])));
    }
    return result;
}

std::string narrow(const char16* text)
{
    size_t length = 0;
    while (text && text[length])
        ++length;
    return wideToNarrowText(kCodePageAnsi, text, length);
}

template <class C>
bool isOneOf(C c, const char* set)
{
    for (; *set; ++set)
        if (c == static_cast<C>(*set))
            return true;
    return false;
}

enum class Length { None, Char, Short, Long, LongLong, LongDouble, IntMax, Size, PtrDiff, Int32, Int64, Wide };

template <class C>
int32 formatList(C* outBuffer, int32 capacity, const C* format, va_list argsIn)
{
    if (!format)
        return -1;
    constexpr bool kWideFormat = sizeof(C) == 2;
    Output<C> out(outBuffer, capacity);
    va_list args;
    va_copy(args, argsIn);
    int32 result = 0;

    // Formats one converted number through the C library with the given spec.
    auto emitNumber = [&out](const std::string& spec, auto value) {
        char local[128];
        const int n = std::snprintf(local, sizeof(local), spec.c_str(), value);
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < sizeof(local)) {
            out.putAscii(local, static_cast<size_t>(n));
        } else {
            std::vector<char> large(static_cast<size_t>(n) + 1);
            std::snprintf(large.data(), large.size(), spec.c_str(), value);
            out.putAscii(large.data(), static_cast<size_t>(n));
        }
        return true;
    };

    const C* f = format;
    while (*f) {
        if (*f != static_cast<C>('%')) {
            out.put(*f++);
            continue;
        }
        ++f;
        if (*f == static_cast<C>('%')) {
            out.put(*f++);
            continue;
        }
        std::string flags;
        while (*f && isOneOf(*f, "-+ #0"))
            flags.push_back(static_cast<char>(*f++));
        int32 width = -1;
        if (*f == static_cast<C>('*')) {
            width = va_arg(args, int);
            if (width < 0) {
                flags.push_back('-');
                width = width == INT32_MIN ? INT32_MAX : -width;
            }
            ++f;
        } else {
            while (*f >= static_cast<C>('0') && *f <= static_cast<C>('9')) {
                width = (width < 0 ? 0 : width) * 10 + static_cast<int32>(*f - static_cast<C>('0'));
                if (width > 100000) {
                    va_end(args);
                    out.finish();
                    return -1;
                }
                ++f;
            }
        }
        int32 precision = -1;
        if (*f == static_cast<C>('.')) {
            ++f;
            precision = 0;
            if (*f == static_cast<C>('*')) {
                precision = va_arg(args, int);
                ++f;
            } else {
                while (*f >= static_cast<C>('0') && *f <= static_cast<C>('9')) {
                    precision = precision * 10 + static_cast<int32>(*f - static_cast<C>('0'));
                    if (precision > 100000) {
                        va_end(args);
                        out.finish();
                        return -1;
                    }
                    ++f;
                }
            }
        }
        Length length = Length::None;
        if (f[0] == static_cast<C>('I') && f[1] == static_cast<C>('6') && f[2] == static_cast<C>('4')) {
            length = Length::Int64;
            f += 3;
        } else if (f[0] == static_cast<C>('I') && f[1] == static_cast<C>('3') && f[2] == static_cast<C>('2')) {
            length = Length::Int32;
            f += 3;
        } else if (f[0] == static_cast<C>('I')) {
            length = Length::Size;
            f += 1;
        } else if (f[0] == static_cast<C>('h')) {
            length = f[1] == static_cast<C>('h') ? Length::Char : Length::Short;
            f += f[1] == static_cast<C>('h') ? 2 : 1;
        } else if (f[0] == static_cast<C>('l')) {
            length = f[1] == static_cast<C>('l') ? Length::LongLong : Length::Long;
            f += f[1] == static_cast<C>('l') ? 2 : 1;
        } else if (f[0] == static_cast<C>('L')) {
            length = Length::LongDouble;
            ++f;
        } else if (f[0] == static_cast<C>('j')) {
            length = Length::IntMax;
            ++f;
        } else if (f[0] == static_cast<C>('z')) {
            length = Length::Size;
            ++f;
        } else if (f[0] == static_cast<C>('t')) {
            length = Length::PtrDiff;
            ++f;
        } else if (f[0] == static_cast<C>('w')) {
            length = Length::Wide;
            ++f;
        }
        const C conversion = *f;
        if (!conversion) {
            result = -1;
            break;
        }
        ++f;

        std::string spec(1, '%');
        spec += flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }
        const bool leftAligned = flags.find('-') != std::string::npos;

        const char c = static_cast<char>(conversion);
        if (static_cast<C>(c) != conversion) {
            result = -1;
            break;
        }
        bool ok = true;
        switch (c) {
        case 'd':
        case 'i': {
            long long value = 0;
            switch (length) {
            case Length::Char: value = static_cast<signed char>(va_arg(args, int)); break;
            case Length::Short: value = static_cast<short>(va_arg(args, int)); break;
            case Length::Long: value = va_arg(args, long); break;
            case Length::LongLong:
            case Length::Int64: value = va_arg(args, long long); break;
            case Length::IntMax: value = va_arg(args, intmax_t); break;
            case Length::Size: value = static_cast<long long>(va_arg(args, size_t)); break;
            case Length::PtrDiff: value = va_arg(args, ptrdiff_t); break;
            case Length::Int32:
            default: value = va_arg(args, int); break;
            }
            ok = emitNumber(spec + "ll" + c, value);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long value = 0;
            switch (length) {
            case Length::Char: value = static_cast<unsigned char>(va_arg(args, unsigned int)); break;
            case Length::Short: value = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
            case Length::Long: value = va_arg(args, unsigned long); break;
            case Length::LongLong:
            case Length::Int64: value = va_arg(args, unsigned long long); break;
            case Length::IntMax: value = va_arg(args, uintmax_t); break;
            case Length::Size: value = va_arg(args, size_t); break;
            case Length::PtrDiff: value = static_cast<unsigned long long>(va_arg(args, ptrdiff_t)); break;
            case Length::Int32:
            default: value = va_arg(args, unsigned int); break;
            }
            ok = emitNumber(spec + "ll" + c, value);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == Length::LongDouble)
                ok = emitNumber(spec + "L" + c, va_arg(args, long double));
            else
                ok = emitNumber(spec + c, va_arg(args, double));
            break;
        case 'p':
            ok = emitNumber(spec + "p", va_arg(args, void*));
            break;
        case 'c':
        case 'C': {
            // Which width the character argument has depends on the format's width.
            bool wideArgument = kWideFormat ? (c == 'c') : (c == 'C');
            if (length == Length::Short)
                wideArgument = false;
            else if (length == Length::Long || length == Length::Wide)
                wideArgument = true;
            const int raw = va_arg(args, int);
            std::basic_string<C> unit;
            if (wideArgument == kWideFormat) {
                unit.push_back(static_cast<C>(raw));
            } else if (wideArgument) {
                const char16 text[2] = {static_cast<char16>(raw), 0};
                const std::string narrowed = narrow(text);
                unit.assign(narrowed.begin(), narrowed.end());
            } else {
                const char8 text[2] = {static_cast<char8>(raw), 0};
                const std::u16string widened = widen(text);
                unit.assign(widened.begin(), widened.end());
            }
            const int32 padding = width > 1 ? width - 1 : 0;
            if (!leftAligned)
                out.pad(padding);
            out.putUnits(unit.data(), unit.size());
            if (leftAligned)
                out.pad(padding);
            break;
        }
        case 's':
        case 'S': {
            bool wideArgument = kWideFormat ? (c == 's') : (c == 'S');
            if (length == Length::Short)
                wideArgument = false;
            else if (length == Length::Long || length == Length::Wide)
                wideArgument = true;
            std::basic_string<C> text;
            if (wideArgument) {
                const char16* argument = va_arg(args, const char16*);
                if (!argument)
                    argument = u"(null)";
                if constexpr (kWideFormat) {
                    text = argument;
                } else {
                    const std::string narrowed = narrow(argument);
                    text.assign(narrowed.begin(), narrowed.end());
                }
            } else {
                const char8* argument = va_arg(args, const char8*);
                if (!argument)
                    argument = "(null)";
                if constexpr (kWideFormat) {
                    const std::u16string widened = widen(argument);
                    text.assign(widened.begin(), widened.end());
                } else {
                    text = argument;
                }
            }
            if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                text.resize(static_cast<size_t>(precision));
            const int32 padding = width > static_cast<int32>(text.size()) ? width - static_cast<int32>(text.size()) : 0;
            if (!leftAligned)
                out.pad(padding);
            out.putUnits(text.data(), text.size());
            if (leftAligned)
                out.pad(padding);
            break;
        }
        default:
            // %n and unknown conversions.
            ok = false;
            break;
        }
        if (!ok) {
            result = -1;
            break;
        }
    }
    va_end(args);
    const int32 written = out.finish();
    return result < 0 ? -1 : written;
}

} // namespace

int32 formatNarrowList(char8* out, int32 capacity, const char8* format, va_list args)
{
    return formatList<char8>(out, capacity, format, args);
}

int32 formatWideList(char16* out, int32 capacity, const char16* format, va_list args)
{
    return formatList<char16>(out, capacity, format, args);
}

} // namespace Halvorn
