#include "foundation/paths/file_dialog_filter.h"

#include "foundation/patterns/pattern_search.h"
#include "foundation/text/string_split.h"

#include <algorithm>

namespace {

const QByteArray kFilterAllKey = QByteArrayLiteral("all");
const QByteArray kFilterAnyKey = QByteArrayLiteral("any");
const QByteArray kFilterLastKey = QByteArrayLiteral("_any_");

// "/" escapes the braces of the matcher's syntax.
constexpr char16_t kKeyPattern[] = u"/{.+/}";

QStringList SplitTrimmedPatterns(const QString& text, const char16_t* separators)
{
    return SplitToStrings(reinterpret_cast<const char16_t*>(text.utf16()), separators, true, false);
}

} // namespace

TFileTypeFilter TFileTypeFilter::parse(const QString& text)
{
    TFileTypeFilter entry;
    QString rest = text;
    int start = 0;
    const int length = SearchSimplePattern(reinterpret_cast<const char16_t*>(text.utf16()), kKeyPattern, 0, &start);
    if (length > 0 && start == 0) {
        entry.key = text.mid(1, length - 2).toUtf8();
        rest = text.mid(length);
    }
    const QStringList parts = SplitTrimmedPatterns(rest, u"|");
    if (!parts.isEmpty())
        entry.description = parts[0];
    if (parts.size() > 1) {
        for (const QString& pattern : SplitTrimmedPatterns(parts[1], u";"))
            entry.patterns.emplaceBack(pattern);
    }
    return entry;
}

QString TFileTypeFilter::patternAt(int index) const
{
    if (patterns.isEmpty() || index < 0)
        return QString();
    return patterns[std::min<int64_t>(index, patterns.size() - 1)];
}

int TFileTypeFilter::indexOfPattern(const QString& text) const
{
    for (int i = 0; i < int(patterns.size()); ++i) {
        if (patterns[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TFileTypeFilter::plainExtensions(bool withStarDot) const
{
    QStringList plain;
    for (const QString& pattern : patterns) {
        if (pattern.contains(u'?') || pattern.contains(u'*'))
            continue;
        plain.append(withStarDot ? QStringLiteral("*.") + pattern : pattern);
    }
    return plain.join(u'|');
}

QString TFileTypeFilter::displayText() const
{
    QString text = description;
    const qsizetype ownList = text.indexOf(QLatin1String("(*"));
    if (ownList >= 0)
        text.truncate(ownList);
    text.remove(u'(');
    text.remove(u')');
    text = text.trimmed();
    QStringList list;
    for (const QString& pattern : patterns)
        list.append(pattern);
    return text + QStringLiteral(" (") + list.join(u' ') + u')';
}

TFileDialogFilter::TFileDialogFilter(const QString& filterText, const QString& allDescription,
                                     const QString& anyDescription, bool sortEntries)
    : sortEntries(sortEntries)
{
    const QStringList parts = SplitTrimmedPatterns(filterText, u"|");
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        m_entries.emplaceBack(TFileTypeFilter::parse(parts[i] + u'|' + parts[i + 1]));
    if (!allDescription.isEmpty())
        addAllSupported(allDescription);
    if (!anyDescription.isEmpty())
        addAnyType(anyDescription);
    if (sortEntries) {
        std::sort(m_entries.begin(), m_entries.end(), [](const TFileTypeFilter& a, const TFileTypeFilter& b) {
            return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
        });
    }
}

void TFileDialogFilter::add(const TFileTypeFilter& entry)
{
    const int same = indexOfKey(entry.key);
    if (same >= 0) {
        m_entries[same] = entry;
        return;
    }
    m_entries.emplaceBack(entry);
    if (entry.key == kFilterLastKey)
        return;
    const int last = indexOfKey(kFilterLastKey);
    if (last >= 0 && last < count() - 1)
        std::rotate(m_entries.begin() + last, m_entries.end() - 1, m_entries.end());
}

void TFileDialogFilter::addAll(const TFileDialogFilter& other)
{
    for (const TFileTypeFilter& entry : other.m_entries)
        add(entry);
}

void TFileDialogFilter::addAllSupported(const QString& description)
{
    TFileTypeFilter entry = TFileTypeFilter::parse(description);
    entry.patterns.clear();
    for (const TFileTypeFilter& other : m_entries) {
        for (const QString& pattern : other.patterns)
            entry.patterns.emplaceBack(pattern);
    }
    add(entry);
}

void TFileDialogFilter::addAnyType(const QString& description)
{
    add(TFileTypeFilter::parse(description + QStringLiteral("|*.*")));
}

void TFileDialogFilter::resetToAnyType()
{
    m_entries.clear();
    add(TFileTypeFilter::parse(QStringLiteral("*.*|*.*")));
}

int TFileDialogFilter::indexOfDescription(const QString& description) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_entries[i].description == description)
            return i;
    }
    return -1;
}

int TFileDialogFilter::indexOfKey(const QByteArray& key) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_entries[i].key == key)
            return i;
    }
    return -1;
}

QByteArray TFileDialogFilter::keyAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[index].key : QByteArray();
}

QString TFileDialogFilter::displayTextAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[index].displayText() : QString();
}

QString TFileDialogFilter::plainExtensions(bool withStarDot) const
{
    QStringList all;
    for (const TFileTypeFilter& entry : m_entries) {
        const QString plain = entry.plainExtensions(withStarDot);
        if (!plain.isEmpty())
            all.append(plain);
    }
    return all.join(u'|');
}

SuffixFilter TFileDialogFilter::suffixFilter() const
{
    return SuffixFilter(plainExtensions(false));
}

QString TFileDialogFilter::dialogString(QStringList* list, QMap<QByteArray, QString>* keyTexts) const
{
    QStringList texts;
    for (const TFileTypeFilter& entry : m_entries) {
        const QString text = entry.displayText();
        texts.append(text);
        if (list)
            list->append(text);
        if (keyTexts)
            keyTexts->insert(entry.key, text); // the map detaches when shared
    }
    return texts.join(QStringLiteral(";;"));
}

int TFileDialogFilter::findPattern(const QString& pattern, int* patternIndex, bool preferFewest) const
{
    int winner = -1;
    int winnerPattern = -1;
    for (int i = 0; i < count(); ++i) {
        const TFileTypeFilter& entry = m_entries[i];
        if (!preferFewest && entry.key == kFilterAnyKey)
            continue;
        const int found = entry.indexOfPattern(pattern);
        if (found < 0)
            continue;
        if (winner < 0 || (preferFewest && entry.patterns.size() < m_entries[winner].patterns.size())) {
            winner = i;
            winnerPattern = found;
            if (!preferFewest)
                break;
        }
    }
    if (patternIndex)
        *patternIndex = winnerPattern;
    return winner;
}

bool TFileDialogFilter::supportsExtension(const QString& extension) const
{
    return findPattern(QStringLiteral("*.") + extension, nullptr, false) >= 0;
}

int TFileDialogFilter::bestEntryForExtension(const QString& extension) const
{
    return findPattern(QStringLiteral("*.") + extension, nullptr, true);
}
