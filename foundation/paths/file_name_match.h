#pragma once

// File-name ordering, duplicate search and wildcard matching. Any thread.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

// The text before the last "." (the whole text when there is none).
QString RemoveLastSuffix(const QString& name);

// A drive or network-share root as one folder name for mirrored cache
// paths: C gives {C}, \\server\share\ gives {server}{share}.
QString RootFolderName(const QString& root);

// A key under which names that carry numbers sort by value: the leading and
// the trailing run of digits are padded with "0" to 15 characters.
QString NumericSortKey(const QString& name);

// Negative, 0 or positive: the numeric sort keys of the two base names
// compared without regard to case, then the base names themselves.
int CompareNumberedNames(const QString& a, const QString& b);

// The first name of the sorted list that equals another one when case is
// ignored; nothing when all differ.
std::optional<QString> FindDuplicateName(QStringList names);

// "*" matches any run of characters, "?" exactly one, every other character
// itself, without regard to case; the whole text must match.
bool MatchesWildcard(QStringView text, QStringView pattern);
// True for the pattern "*.*", otherwise MatchesWildcard(name, pattern).
bool MatchesFilePattern(QStringView pattern, QStringView name);
