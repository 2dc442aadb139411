#include "foundation/text/text_utilities.h"

#include "foundation/text/string_split.h"

CaseInsensitiveStringSet::CaseInsensitiveStringSet(qsizetype reserve)
{
    m_texts.reserve(reserve);
}

void CaseInsensitiveStringSet::insert(const QString& text)
{
    m_texts.insert(text.toLower());
}

bool CaseInsensitiveStringSet::contains(const QString& text) const
{
    return m_texts.contains(text.toLower());
}

bool ContainsSubstring(const QStringList& strings, const QString& text)
{
    for (const QString& string : strings) {
        if (string.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList SplitLines(const QString& text, bool trim, bool keepEmpty)
{
    return SplitToStrings(reinterpret_cast<const char16_t*>(text.utf16()), u"\r\n", trim, keepEmpty);
}
