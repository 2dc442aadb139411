#pragma once

// The input histories of a dialog's item views: per view name, per cell
// name, the texts the user entered, newest first. They are kept in the
// dialog's configuration in the section "ItemViewHistories2": per view i a
// section ("ItemView", i) with its name "nam" and, per cell j, a section
// ("CellHistory", j) with the cell name "nam" and the texts ("h", k).
// WriteItemViewHistories and ReadItemViewHistories are the one writer and
// reader of that section, for the dialog base and for the stored input
// states of the widget layer. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TArchiveDeserializer;
class TArchiveSerializer;

// Item-view name -> cell name -> the cell's input history.
using TItemViewHistories = QHash<QString, QHash<QString, QStringList>>;

// Nothing is written for empty histories.
void WriteItemViewHistories(TArchiveSerializer& writer, const TItemViewHistories& histories);
// Empties the histories, then reads the section; a view without cells is
// dropped, an empty cell name is kept. Whether the section existed.
bool ReadItemViewHistories(TArchiveDeserializer& reader, TItemViewHistories& histories);

class TItemHistories
{
public:
    // The most texts one history keeps.
    static constexpr int kMaxTexts = 30;

    // A history named by its view alone is the view's unnamed cell.
    QStringList historyFor(const QString& view, const QString& cell = QString()) const
    {
        return m_histories.value(view).value(cell);
    }
    // Puts the text first (moving it when present); empty texts and view
    // names are ignored; the oldest texts beyond the limit go.
    void addToHistory(const QString& view, const QString& text) { addToHistory(view, QString(), text); }
    void addToHistory(const QString& view, const QString& cell, const QString& text);
    void clear() { m_histories.clear(); }
    bool isEmpty() const { return m_histories.isEmpty(); }
    qsizetype size() const { return m_histories.size(); }
    const TItemViewHistories& histories() const { return m_histories; }

    void save(TArchiveSerializer& writer) const;
    // Replaces the histories with those of the section; none when it is
    // absent. keepExisting keeps the views the archive does not hold.
    void load(TArchiveDeserializer& reader, bool keepExisting);

private:
    TItemViewHistories m_histories;
};
