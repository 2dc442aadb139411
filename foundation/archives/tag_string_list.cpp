#include "foundation/archives/tag_string_list.h"

#include "foundation/text/string_split.h"

#include <cstring>

namespace {

const QString kStringType = QStringLiteral("s");
const QString kEmptyValue = QStringLiteral(" ");

// The number of non-empty NUL-terminated strings before the final NUL, when
// that NUL is the last of the length units; -1 for any other shape.
int CountBlockStrings(const char16_t* text, int length)
{
    if (!text || length < 1)
        return -1;
    int count = 0;
    int i = 0;
    while (i < length) {
        if (text[i] == 0)
            return i == length - 1 ? count : -1;
        while (i < length && text[i] != 0)
            ++i;
        if (i == length)
            return -1; // a string not ended within the block
        ++i;
        ++count;
    }
    return -1;
}

} // namespace

void TTagStringList::reserve(int count)
{
    m_names.reserve(count);
    m_types.reserve(count);
    m_values.reserve(count);
}

int TTagStringList::indexOf(const QString& name) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < count(); ++i) {
        if (m_names[i].compare(name, sensitivity) == 0)
            return i;
    }
    return -1;
}

void TTagStringList::set(const QString& name, const QString& value)
{
    const int index = indexOf(name);
    if (index >= 0) {
        m_values[index] = value;
        return;
    }
    m_names.emplaceBack(name);
    m_types.emplaceBack(kStringType);
    m_values.emplaceBack(value);
}

QString TTagStringList::value(const QString& name, int* index) const
{
    const int found = indexOf(name);
    if (index)
        *index = found;
    return found >= 0 ? m_values[found] : QString();
}

bool TTagStringList::replaceValue(const QString& name, const QString& expected, const QString& replacement)
{
    const int index = indexOf(name);
    if (index < 0 || m_values[index] != expected)
        return false;
    m_values[index] = replacement;
    m_types[index] = kStringType;
    return true;
}

void TTagStringList::toBlock(TFlexVector<char16_t>* block) const
{
    block->clear();
    const auto forEachString = [&](auto&& use) {
        for (int i = 0; i < count(); ++i) {
            if (m_names[i].isEmpty())
                continue;
            use(m_names[i]);
            use(m_types[i]);
            use(m_values[i].isEmpty() ? kEmptyValue : m_values[i]);
        }
    };
    // First the length, then the strings into room of exactly that length.
    int64_t length = 1;
    forEachString([&](const QString& text) {
        if (!text.isEmpty())
            length += text.size() + 1;
    });
    if (length == 1)
        length = 2; // an empty list is two NULs
    block->reserve(length);
    forEachString([&](const QString& text) {
        if (text.isEmpty())
            return;
        for (QChar c : text)
            block->emplaceBack(c.unicode());
        block->emplaceBack(u'\0');
    });
    while (block->size() < length)
        block->emplaceBack(u'\0');
}

QByteArray TTagStringList::toByteArray() const
{
    TFlexVector<char16_t> block;
    toBlock(&block);
    return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size() * 2));
}

void TTagStringList::fromBlock(const char16_t* text, int length)
{
    m_names.clear();
    m_types.clear();
    m_values.clear();
    const int strings = CountBlockStrings(text, length);
    if (strings <= 0 || strings % 3 != 0)
        return;
    // Block mode: no separators, trimmed, empty strings kept.
    const QStringList parts = SplitToStrings(text, u"", true, true);
    if (parts.size() != strings)
        return;
    reserve(strings / 3);
    for (int i = 0; i + 2 < strings; i += 3) {
        m_names.emplaceBack(parts[i]);
        m_types.emplaceBack(parts[i + 1]);
        m_values.emplaceBack(parts[i + 2]); // a blank, trimmed, is the empty value
    }
}
