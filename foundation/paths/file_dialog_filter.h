#pragma once

// The filters of the file dialogs: entries made of an optional key, a
// description and patterns, built from the program's filter texts
// ("{key}Description|*.wav;*.wave|Other|*.aif"), kept in a defined order,
// and turned into what the dialogs and file selectors need.
//
// Keys: "all" marks the entry of all supported types, "any" the entry of
// any type, "_any_" an entry that stays last.

#include "foundation/paths/suffix_filter.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TFileTypeFilter
{
public:
    // "{key}Description|pattern;pattern": the key is optional; blanks around
    // the parts are dropped, and so are empty parts.
    static TFileTypeFilter parse(const QString& text);

    // The pattern at index, the last one beyond the end; empty without any.
    QString patternAt(int index) const;
    // The first pattern equal to text ignoring case, or -1.
    int indexOfPattern(const QString& text) const;
    // The patterns without "?" and "*", joined by "|", each with "*." in
    // front when asked.
    QString plainExtensions(bool withStarDot) const;
    // The description without its own "(*...)" list and parentheses, then
    // " (" and the real patterns joined by blanks, ")".
    QString displayText() const;

    QByteArray key;
    QString description;
    TFlexVector<QString> patterns;
};

class TFileDialogFilter
{
public:
    TFileDialogFilter() = default;
    // Pairs of description and patterns from filterText (an odd last part is
    // ignored), then the entry of all supported types (allDescription) and
    // the entry of any type (anyDescription) when those are not empty, then
    // sorted by description ignoring case when asked.
    TFileDialogFilter(const QString& filterText, const QString& allDescription, const QString& anyDescription,
                      bool sortEntries);

    // Replaces the entry with the same key in place; an "_any_" entry is
    // appended; any other goes before the first "_any_" entry, or last.
    void add(const TFileTypeFilter& entry);
    void addAll(const TFileDialogFilter& other);
    // An entry with every pattern of every entry, in order.
    void addAllSupported(const QString& description);
    // The entry parsed from description followed by "|*.*".
    void addAnyType(const QString& description);
    // Only the entry "*.*" with the pattern "*.*".
    void resetToAnyType();

    int count() const noexcept { return int(m_entries.size()); }
    const TFileTypeFilter& entryAt(int index) const { return m_entries[index]; }

    int indexOfDescription(const QString& description) const;
    int indexOfKey(const QByteArray& key) const;
    int indexOfAllEntry() const { return indexOfKey(QByteArrayLiteral("all")); }
    // Empty outside 0 to count - 1.
    QByteArray keyAt(int index) const;
    QString displayTextAt(int index) const;

    // The non-empty plain extensions of all entries, joined by "|".
    QString plainExtensions(bool withStarDot) const;
    SuffixFilter suffixFilter() const;

    // The display texts joined by ";;". Each also goes to list when given,
    // and key -> display text into the map when given (replacing the text
    // of a key already there; a map shared with others is copied first).
    QString dialogString(QStringList* list = nullptr, QMap<QByteArray, QString>* keyTexts = nullptr) const;

    // The entry holding the pattern (ignoring case): the first one, skipping
    // the "any" entry; with preferFewest, the one with the fewest patterns
    // (the earliest among equals), the "any" entry included. patternIndex
    // gets the pattern's index in it, -1 without one.
    int findPattern(const QString& pattern, int* patternIndex, bool preferFewest) const;
    bool supportsExtension(const QString& extension) const;
    // The most specific entry for "*." + extension, or -1.
    int bestEntryForExtension(const QString& extension) const;

    bool sortEntries = true;

private:
    TFlexVector<TFileTypeFilter> m_entries;
};
