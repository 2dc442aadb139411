#include "foundation/text/text_split.h"

#include <cstring>

namespace {

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

void AddPart(QList<QByteArray>& parts, const char* first, const char* last, bool trim, bool keepEmpty)
{
    if (trim) {
        while (first < last && IsBlankByte(*first))
            ++first;
        while (last > first && IsBlankByte(last[-1]))
            --last;
    }
    if (first == last && !keepEmpty)
        return;
    parts.append(QByteArray(first, last - first));
}

} // namespace

QList<QByteArray> SplitToByteArrays(const char* text, const char* separators, bool trim, bool keepEmpty)
{
    QList<QByteArray> parts;
    if (!text)
        return parts;

    if (!separators || !*separators) {
        // A block of strings; the empty one ends it.
        while (*text) {
            const size_t length = std::strlen(text);
            AddPart(parts, text, text + length, trim, keepEmpty);
            text += length + 1;
        }
        return parts;
    }

    if (!*text)
        return parts;
    const char* p = text;
    for (;;) {
        const size_t length = std::strcspn(p, separators);
        AddPart(parts, p, p + length, trim, keepEmpty);
        if (p[length] == '\0')
            break;
        p += length + 1; // past the separator; a final one leaves an empty part
    }
    return parts;
}
