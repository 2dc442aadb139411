#pragma once

// Small text helpers: a set of texts that ignores letter case, a substring
// test over a list and the lines of a text.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Texts are lower-cased before they are stored or looked up.
class CaseInsensitiveStringSet
{
public:
    explicit CaseInsensitiveStringSet(qsizetype reserve = 0);

    void insert(const QString& text);
    bool contains(const QString& text) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QSet<QString> m_texts;
};

// Whether any string of the list contains text, letter case ignored.
bool ContainsSubstring(const QStringList& strings, const QString& text);

// The text cut at every CR and every LF; trim removes blanks and tabs at both
// ends of each part, keepEmpty keeps the empty parts (so CR LF gives one).
QStringList SplitLines(const QString& text, bool trim, bool keepEmpty);
