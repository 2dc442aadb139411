#include "base/text_codec.h"

#include <cstring>

namespace Halvorn {

namespace {

bool isUtf8CodePage(uint32 codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePageUtf8;
}

// Decodes one strictly valid UTF-8 sequence; returns its length or 0.
int decodeUtf8(const uint8* s, int available, uint32& codePoint)
{
    const uint8 lead = s[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    uint32 minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (length > available)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

int32 convertNarrowToWide(uint32 codePage, const char8* in, int32 inLength, char16* out, int32 capacity)
{
    if (!in || !isUtf8CodePage(codePage) || capacity < 0)
        return 0;
    const int64 length = inLength < 0 ? static_cast<int64>(std::strlen(in)) + 1 : inLength;
    const auto* bytes = reinterpret_cast<const uint8*>(in);
    int64 written = 0;
    for (int64 i = 0; i < length;) {
        uint32 codePoint = 0;
        const int used = decodeUtf8(bytes + i, static_cast<int>(length - i < 4 ? length - i : 4), codePoint);
        if (used == 0)
            return 0;
        i += used;
        const int units = codePoint >= 0x10000 ? 2 : 1;
        if (capacity > 0) {
            if (written + units > capacity)
                return 0;
            if (units == 2) {
                codePoint -= 0x10000;
                out[written] = static_cast<char16>(0xD800 + (codePoint >> 10));
                out[written + 1] = static_cast<char16>(0xDC00 + (codePoint & 0x3FF));
            } else {
                out[written] = static_cast<char16>(codePoint);
            }
        }
        written += units;
        if (written > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int32>(written);
}

int32 convertWideToNarrow(uint32 codePage, const char16* in, int32 inLength, char8* out, int32 capacity)
{
    if (!in || !isUtf8CodePage(codePage) || capacity < 0)
        return 0;
    int64 length = inLength;
    if (length < 0) {
        length = 0;
        while (in[length])
            ++length;
        ++length;
    }
    int64 written = 0;
    for (int64 i = 0; i < length; ++i) {
        uint32 codePoint = in[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00
            && in[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        uint8 encoded[4];
        int units = 0;
        if (codePoint < 0x80) {
            encoded[units++] = static_cast<uint8>(codePoint);
        } else if (codePoint < 0x800) {
            encoded[units++] = static_cast<uint8>(0xC0 | (codePoint >> 6));
            encoded[units++] = static_cast<uint8>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            encoded[units++] = static_cast<uint8>(0xE0 | (codePoint >> 12));
            encoded[units++] = static_cast<uint8>(0x80 | ((codePoint >> 6) & 0x3F));
            encoded[units++] = static_cast<uint8>(0x80 | (codePoint & 0x3F));
        } else {
            encoded[units++] = static_cast<uint8>(0xF0 | (codePoint >> 18));
            encoded[units++] = static_cast<uint8>(0x80 | ((codePoint >> 12) & 0x3F));
            encoded[units++] = static_cast<uint8>(0x80 | ((codePoint >> 6) & 0x3F));
            encoded[units++] = static_cast<uint8>(0x80 | (codePoint & 0x3F));
        }
        if (capacity > 0) {
            if (written + units > capacity)
                return 0;
            std::memcpy(out + written, encoded, static_cast<size_t>(units));
        }
        written += units;
        if (written > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int32>(written);
}

namespace {

template <class Out, class In>
Out convertText(int32 (*convert)(uint32, const In*, int32, typename Out::value_type*, int32), uint32 codePage,
                const In* text, size_t length, bool* ok)
{
    if (ok)
        *ok = true;
    if (!text || length == 0)
        return {};
    if (length > 0x7FFFFFFF) {
        if (ok)
            *ok = false;
        return {};
    }
    const int32 needed = convert(codePage, text, static_cast<int32>(length), nullptr, 0);
    if (needed <= 0) {
        if (ok)
            *ok = false;
        return {};
    }
    Out result(static_cast<size_t>(needed), typename Out::value_type(0));
    convert(codePage, text, static_cast<int32>(length), result.data(), needed);
    return result;
}

} // namespace

std::u16string narrowToWideText(uint32 codePage, const char8* text, size_t length, bool* ok)
{
    return convertText<std::u16string>(convertNarrowToWide, codePage, text, length, ok);
}

std::string wideToNarrowText(uint32 codePage, const char16* text, size_t length, bool* ok)
{
    return convertText<std::string>(convertWideToNarrow, codePage, text, length, ok);
}

} // namespace Halvorn
