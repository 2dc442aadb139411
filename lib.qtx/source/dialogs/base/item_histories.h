#pragma once

// The histories of a dialog's line edits, path edits and item views: texts
// the user entered, newest first, under the object name of the control.
// They are kept in the dialog's configuration, in the section
// "ItemViewHistories2": "cnt", then per history i its name "nam" i and its
// texts as a string list "lst" i. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TArchiveDeserializer;
class TArchiveSerializer;

class TItemHistories
{
public:
    // The most texts one history keeps.
    static constexpr int kMaxTexts = 30;

    QStringList historyFor(const QString& name) const { return m_histories.value(name); }
    // Puts the text first (moving it when present); empty texts and names
    // are ignored; the oldest texts beyond the limit go.
    void addToHistory(const QString& name, const QString& text);
    void clear() { m_histories.clear(); }
    bool isEmpty() const { return m_histories.isEmpty(); }
    qsizetype size() const { return m_histories.size(); }

    void save(TArchiveSerializer& writer) const;
    // Replaces the histories with those of the section; none when it is
    // absent. keepExisting keeps histories the archive does not hold.
    void load(TArchiveDeserializer& reader, bool keepExisting);

private:
    QHash<QString, QStringList> m_histories;
};
