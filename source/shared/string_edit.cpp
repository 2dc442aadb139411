#include "source/shared/string_edit.h"

#include <string>

namespace {

bool InSet(char16_t c, const char16_t* set) noexcept
{
    for (; *set; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

} // namespace

std::pair<qsizetype, qsizetype> TrimRange(const char16_t* chars, qsizetype length, const char16_t* characters, int flags)
{
    if (!characters)
        characters = u" \t";
    if (length < 0)
        length = chars ? qsizetype(std::char_traits<char16_t>::length(chars)) : 0;
    qsizetype first = 0;
    qsizetype last = length - 1;
    if (flags & TrimStart) {
        while (first < length && InSet(chars[first], characters))
            ++first;
    }
    if (flags & TrimEnd) {
        while (last >= first && InSet(chars[last], characters))
            --last;
    }
    if (last < first)
        last = first - 1;
    return {first, last};
}

void TrimCharacters(QString& text, const char16_t* characters, int flags)
{
    const QStringView view(text);
    const auto [first, last] = TrimRange(view.utf16(), view.size(), characters, flags);
    if (first == 0 && last == text.size() - 1)
        return; // nothing removed: leave the text (and its sharing) alone
    if (last < first) {
        text.clear();
        return;
    }
    text = text.mid(first, last - first + 1);
}

qsizetype FindLastOf(QStringView text, const char16_t* characters)
{
    if (!characters)
        return -1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (InSet(text[i].unicode(), characters))
            return i;
    }
    return -1;
}

qsizetype FindLastDot(const char16_t* chars)
{
    qsizetype found = -1;
    if (!chars)
        return found;
    for (qsizetype i = 0; chars[i]; ++i) {
        if (chars[i] == u'.')
            found = i;
    }
    return found;
}

void AppendCharacterIfMissing(QString& text, QChar c)
{
    if (text.isEmpty() || text.back() != c)
        text.append(c);
}

void InsertCharacters(QString& text, qsizetype position, QChar c, qsizetype count)
{
    if (count <= 0)
        return;
    if (position < 0 || position > text.size())
        position = text.size();
    text.insert(position, QString(count, c));
}

void RemoveCharacters(QString& text, qsizetype index, qsizetype count)
{
    if (index < 0 || index >= text.size() || count == 0)
        return;
    if (count < 0 || count > text.size() - index)
        count = text.size() - index;
    text.remove(index, count);
}

void TruncateAt(QString& text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return;
    text.truncate(index);
}

char16_t LastCharacter(QStringView text)
{
    return text.isEmpty() ? char16_t(0) : text.back().unicode();
}

const char16_t* FindCaseInsensitive(const char16_t* haystack, const char16_t* needle)
{
    if (!haystack)
        return nullptr;
    if (!needle || !*needle)
        return haystack;
    const auto upper = [](char16_t c) { return QChar(c).toUpper().unicode(); };
    for (const char16_t* start = haystack; *start; ++start) {
        const char16_t* h = start;
        const char16_t* n = needle;
        while (*h && *n && upper(*h) == upper(*n)) {
            ++h;
            ++n;
        }
        if (!*n)
            return start;
        if (!*h)
            return nullptr; // the rest of the haystack is shorter than the needle
    }
    return nullptr;
}

QString QByteArrayToQString(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

void AssignQStringFromUtf16(QString& text, const char16_t* chars)
{
    text = chars ? QString::fromUtf16(chars) : QString();
}
