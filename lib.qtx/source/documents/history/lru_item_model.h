#pragma once

// TLruItemModel: the recent or the favourite files of the history as a
// sortable table (name, folder, usage date and, for audio types, five audio
// properties), with check marks, drag-out as file URLs and removal of rows
// written back to the history on request. TLruFilterProxyModel hides the
// rows the program did not write last. Main thread.
//
// A drag names its source model with "application/Ptr%1", where %1 is a
// token drawn for each live model in this process, never an address: a
// drop resolves it with LruItemModelOfDrag, which knows only live models.

#include "lib.qtx/source/documents/history/file_path_history.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

#include <cstdint>

class QMimeData;
class TLruItemModel;

class TLruFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    TLruFilterProxyModel(QObject* parent, TLruItemModel* source);
    static void setOnlyWrittenFiles(TLruFilterProxyModel* proxy, bool flag);
    int onlyWrittenFiles() const { return m_onlyWritten; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TLruItemModel* m_source = nullptr;
    int32_t m_onlyWritten = 0;
};

class TLruItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum EColumn : int {
        kName = 0,
        kPath = 1,
        kUsageDate = 2,
        kSampleRate = 3,
        kBits = 4,
        kBitRate = 5,
        kLength = 6,
        kChannels = 7,
    };

    TLruItemModel(QObject* parent, int32_t favourites, int32_t mode);
    ~TLruItemModel() override;

    void load(int32_t typeMask);
    void setFavourites(int32_t flag);
    void saveChanges();
    void removeSelected(const QModelIndexList& selected, QSortFilterProxyModel* proxy);
    int removeNonExistent();

    void setSelectionModel(QItemSelectionModel* model) { m_selectionModel = model; }
    TLruFilterProxyModel* proxy() const { return m_proxy; }
    const QList<TLruItem>& items() const { return m_items; }
    bool isModified() const { return m_modified; }
    bool multiPick() const { return m_multiPick; }
    // The drag format naming this model: "application/Ptr" + its token.
    QString dragFormat() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static bool lessByName(const TLruItem& a, const TLruItem& b);
    static bool lessByFolder(const TLruItem& a, const TLruItem& b);
    static bool lessByUsageDate(const TLruItem& a, const TLruItem& b);
    // Columns 3 to 7 by the files' audio information; a row without it
    // never compares less, in either direction.
    static bool lessByAudioProperty(const TLruItem& a, const TLruItem& b, int column);

signals:
    void signalSorted(int column);

private:
    QPointer<QItemSelectionModel> m_selectionModel;
    TLruFilterProxyModel* m_proxy = nullptr;
    QList<TLruItem> m_items;
    int32_t m_typeMask = 0;
    int32_t m_favourites = 0;
    int32_t m_mode = 0;
    QHash<int, bool> m_checkMarks;
    bool m_modified = false;
    bool m_multiPick = false;
    uint64_t m_token = 0;
};

// The file browser's column kind of a model column: 2 to 7 give 3 to 8
// (date, then the audio properties); the others 0 (name).
int LruColumnToBrowserKind(int column);

// The live model a drag came from, or null for a foreign or stale token.
TLruItemModel* LruItemModelOfDrag(const QMimeData* data);

// The display name and folder of a path, "|"-joined paths as one.
std::pair<QString, QString> SplitPathForDisplay(const QString& path);
