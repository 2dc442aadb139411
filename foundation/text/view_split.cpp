#include "foundation/text/view_split.h"

#include "foundation/text/wide_string.h"

namespace {

bool IsOneOfSeparators(char16_t c, const char16_t* separators) noexcept
{
    for (const char16_t* s = separators; *s; ++s) {
        if (*s == c)
            return true;
    }
    return false;
}

void AppendItem(QList<QStringView>& items, const char16_t* first, const char16_t* last, bool trim, bool keepEmpty)
{
    if (trim) {
        while (first < last && IsBlank(*first))
            ++first;
        while (last > first && IsBlank(last[-1]))
            --last;
    }
    if (first < last)
        items.append(QStringView(first, last - first));
    else if (keepEmpty)
        items.append(QStringView());
}

// A block of NUL-terminated items that ends with an empty one.
QList<QStringView> SplitBlock(const char16_t* text, bool trim, bool keepEmpty)
{
    QList<QStringView> items;
    const char16_t* item = text;
    while (*item) {
        const char16_t* end = item;
        while (*end)
            ++end;
        AppendItem(items, item, end, trim, keepEmpty);
        item = end + 1;
    }
    return items;
}

} // namespace

QList<QStringView> SplitToViews(const char16_t* text, const char16_t* separators, bool trim, bool keepEmpty)
{
    if (!text)
        return {};
    if (!separators || !*separators)
        return SplitBlock(text, trim, keepEmpty);

    QList<QStringView> items;
    const char16_t* position = text;
    const char16_t* const end = text + std::char_traits<char16_t>::length(text);
    while (position < end) {
        if (!keepEmpty) {
            while (position < end && IsOneOfSeparators(*position, separators))
                ++position;
            if (position == end)
                break;
        }
        const char16_t* separator = position;
        while (separator < end && !IsOneOfSeparators(*separator, separators))
            ++separator;
        AppendItem(items, position, separator, trim, keepEmpty);
        if (separator == end)
            break;
        position = separator + 1;
        if (position == end && keepEmpty)
            items.append(QStringView()); // the text ends with a separator
    }
    return items;
}
