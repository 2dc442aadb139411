#include "audio_types/byte_string_edit.h"

#include "source/shared/string_edit.h"

#include <cstring>

namespace {

constexpr qsizetype kTabColumns = 4;

} // namespace

QByteArray GroupDigits(const QByteArray& text)
{
    const qsizetype length = text.size();
    if (length <= 3)
        return text;
    QByteArray grouped;
    grouped.reserve(length + length / 3);
    for (qsizetype i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped += ' ';
        grouped += text[i];
    }
    return grouped;
}

void PadWithZeros(QByteArray& text, qsizetype width, bool atFront)
{
    qsizetype columns = 0;
    for (char c : text)
        columns = c == '\t' ? (columns / kTabColumns + 1) * kTabColumns : columns + 1;
    if (columns >= width)
        return;
    if (atFront)
        PrependRepeatedChar(text, '0', width - columns);
    else
        AppendRepeatedChar(text, '0', width - columns);
}

void TrimCharacters(QByteArray& text, const char* characters, int flags)
{
    const char* set = characters && *characters ? characters : " \t";
    auto inSet = [set](char c) { return c != '\0' && std::strchr(set, c) != nullptr; };
    qsizetype first = 0;
    qsizetype end = text.size();
    if (flags & TrimStart) {
        while (first < end && inSet(text[first]))
            ++first;
    }
    if (flags & TrimEnd) {
        while (end > first && inSet(text[end - 1]))
            --end;
    }
    if (first != 0 || end != text.size())
        text = text.mid(first, end - first);
}

void InsertRepeatedChar(QByteArray& text, qsizetype position, char c, qsizetype count)
{
    if (count <= 0)
        return;
    if (position < 0 || position > text.size())
        position = text.size();
    text.insert(position, count, c);
}

void AppendRepeatedChar(QByteArray& text, char c, qsizetype count)
{
    InsertRepeatedChar(text, -1, c, count);
}

void PrependRepeatedChar(QByteArray& text, char c, qsizetype count)
{
    InsertRepeatedChar(text, 0, c, count);
}
