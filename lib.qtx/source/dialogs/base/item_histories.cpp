#include "lib.qtx/source/dialogs/base/item_histories.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>

namespace {

constexpr char kItemHistoriesSection[] = "ItemViewHistories2";
// Damaged sections stop the reading here.
constexpr qint32 kItemHistoriesMaxEntries = 4096;

} // namespace

void WriteItemViewHistories(TArchiveSerializer& writer, const TItemViewHistories& histories)
{
    if (histories.isEmpty())
        return;
    const TArchiveWriteSection section(writer, TArchiveKey(kItemHistoriesSection));
    // Sorted, so that equal histories give equal files.
    QStringList views = histories.keys();
    std::sort(views.begin(), views.end());
    for (qint32 i = 0; i < qint32(views.size()); ++i) {
        const TArchiveWriteSection viewSection(writer, TArchiveKey("ItemView", i));
        writer.writeString(views[i], TArchiveKey("nam"));
        const QHash<QString, QStringList>& cells = histories[views[i]];
        QStringList cellNames = cells.keys();
        std::sort(cellNames.begin(), cellNames.end());
        for (qint32 j = 0; j < qint32(cellNames.size()); ++j) {
            const TArchiveWriteSection cellSection(writer, TArchiveKey("CellHistory", j));
            writer.writeString(cellNames[j], TArchiveKey("nam"));
            const QStringList& texts = cells[cellNames[j]];
            for (qint32 k = 0; k < qint32(texts.size()); ++k)
                writer.writeString(texts[k], TArchiveKey("h", k));
        }
    }
}

bool ReadItemViewHistories(TArchiveDeserializer& reader, TItemViewHistories& histories)
{
    histories.clear();
    const TArchiveReadSection section(reader, TArchiveKey(kItemHistoriesSection));
    if (!section.exists())
        return false;
    for (qint32 i = 0; i < kItemHistoriesMaxEntries; ++i) {
        const TArchiveReadSection viewSection(reader, TArchiveKey("ItemView", i));
        if (!viewSection.exists())
            break;
        const QString viewName = reader.readString(QString(), TArchiveKey("nam"));
        if (viewName.isEmpty())
            continue;
        QHash<QString, QStringList> cells;
        for (qint32 j = 0; j < kItemHistoriesMaxEntries; ++j) {
            const TArchiveReadSection cellSection(reader, TArchiveKey("CellHistory", j));
            if (!cellSection.exists())
                break;
            const QString cellName = reader.readString(QString(), TArchiveKey("nam"));
            QStringList texts;
            for (qint32 k = 0; k < kItemHistoriesMaxEntries && reader.hasKey(TArchiveKey("h", k)); ++k)
                texts << reader.readString(QString(), TArchiveKey("h", k));
            cells.insert(cellName, texts);
        }
        if (!cells.isEmpty())
            histories.insert(viewName, cells);
    }
    return true;
}

void TItemHistories::addToHistory(const QString& view, const QString& cell, const QString& text)
{
    if (view.isEmpty() || text.isEmpty())
        return;
    QStringList& texts = m_histories[view][cell];
    texts.removeAll(text);
    texts.prepend(text);
    while (texts.size() > kMaxTexts)
        texts.removeLast();
}

void TItemHistories::save(TArchiveSerializer& writer) const
{
    WriteItemViewHistories(writer, m_histories);
}

void TItemHistories::load(TArchiveDeserializer& reader, bool keepExisting)
{
    TItemViewHistories read;
    ReadItemViewHistories(reader, read);
    for (auto view = read.begin(); view != read.end(); ++view) {
        for (QStringList& texts : *view) {
            texts.removeAll(QString());
            while (texts.size() > kMaxTexts)
                texts.removeLast();
        }
    }
    if (!keepExisting) {
        m_histories = std::move(read);
        return;
    }
    for (auto view = read.cbegin(); view != read.cend(); ++view)
        m_histories.insert(view.key(), view.value());
}
