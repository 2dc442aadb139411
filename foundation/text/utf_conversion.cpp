#include "foundation/text/utf_conversion.h"

namespace {

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

int ConvertUtf16ToUtf8(const char16_t* source, const char16_t* sourceEnd, char* target, char* targetEnd,
                       qint64* counter)
{
    qint64 count = 0;
    int result = UtfConversionDone;
    while (source < sourceEnd) {
        char32_t c = *source;
        int consumed = 1;
        if (IsHighSurrogate(c)) {
            if (sourceEnd - source < 2) {
                result = UtfSourceCut;
                break;
            }
            if (IsLowSurrogate(source[1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(source[1]) - 0xDC00);
                consumed = 2;
            }
        }
        const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (counter) {
            count += n;
        } else {
            if (targetEnd - target < n) {
                result = UtfTargetFull;
                break;
            }
            switch (n) {
            case 1:
                *target++ = char(c);
                break;
            case 2:
                *target++ = char(0xC0 | (c >> 6));
                *target++ = char(0x80 | (c & 0x3F));
                break;
            case 3:
                *target++ = char(0xE0 | (c >> 12));
                *target++ = char(0x80 | ((c >> 6) & 0x3F));
                *target++ = char(0x80 | (c & 0x3F));
                break;
            default:
                *target++ = char(0xF0 | (c >> 18));
                *target++ = char(0x80 | ((c >> 12) & 0x3F));
                *target++ = char(0x80 | ((c >> 6) & 0x3F));
                *target++ = char(0x80 | (c & 0x3F));
                break;
            }
        }
        source += consumed;
    }
    if (counter)
        *counter = count;
    return result;
}

int ConvertUtf8ToUtf16(const char* source, const char* sourceEnd, char16_t* target, char16_t* targetEnd,
                       qint64* counter)
{
    qint64 count = 0;
    int result = UtfConversionDone;
    while (source < sourceEnd) {
        const auto* s = reinterpret_cast<const unsigned char*>(source);
        const unsigned char lead = s[0];
        int n = 1;
        char32_t c = lead;
        if (lead >= 0x80) {
            // 80-BF continue a sequence, C0 and C1 could only start overlong
            // forms, F5 and above would exceed U+10FFFF.
            if (lead < 0xC2 || lead > 0xF4) {
                result = UtfIllegalSequence;
                break;
            }
            n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (sourceEnd - source < n) {
                result = UtfSourceCut;
                break;
            }
            // The second byte rules out overlong forms, surrogates and values
            // above U+10FFFF.
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
            else if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
            bool legal = s[1] >= low && s[1] <= high;
            for (int i = 2; i < n && legal; ++i)
                legal = (s[i] & 0xC0) == 0x80;
            if (!legal) {
                result = UtfIllegalSequence;
                break;
            }
            c = lead & (0x7F >> n);
            for (int i = 1; i < n; ++i)
                c = (c << 6) | (s[i] & 0x3F);
        }
        const int units = c > 0xFFFF ? 2 : 1;
        if (counter) {
            count += units;
        } else {
            if (targetEnd - target < units) {
                result = UtfTargetFull;
                break;
            }
            if (units == 2) {
                *target++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
                *target++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                *target++ = char16_t(c);
            }
        }
        source += n;
    }
    if (counter)
        *counter = count;
    return result;
}
