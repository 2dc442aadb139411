#include "lib.qtx/source/documents/history/lru_item_model.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/audio_file_info.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/mime_data.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <algorithm>

namespace {

constexpr char kDragFormatPrefix[] = "application/Ptr";

// Live models by their token; main thread only.
QHash<uint64_t, TLruItemModel*>& LiveModels()
{
    static QHash<uint64_t, TLruItemModel*> models;
    return models;
}

uint64_t NewToken()
{
    uint64_t token = 0;
    do {
        token = QRandomGenerator::global()->generate64() >> 1;
    } while (token == 0 || LiveModels().contains(token));
    return token;
}

QString Text(const char* text)
{
    return QCoreApplication::translate("TLruItemModel", text);
}

int CompareText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// Later dates first.
int CompareDates(const QDateTime& a, const QDateTime& b)
{
    if (a == b)
        return 0;
    return a < b ? 1 : -1;
}

bool AudioMask(int32_t mask)
{
    return mask == 1 || mask == 2 || mask == 64;
}

} // namespace

std::pair<QString, QString> SplitPathForDisplay(const QString& path)
{
    const QStringList parts = SplitMultiFilePath(path);
    if (parts.isEmpty())
        return {TPath::fileName(path), TPath::parentPath(path).toNativeText()};
    QStringList names;
    for (const QString& part : parts)
        names.append(TPath::fileName(part));
    return {names.join(QStringLiteral(" | ")), TPath::parentPath(parts.first()).toNativeText()};
}

// --- proxy ---

TLruFilterProxyModel::TLruFilterProxyModel(QObject* parent, TLruItemModel* source)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
}

void TLruFilterProxyModel::setOnlyWrittenFiles(TLruFilterProxyModel* proxy, bool flag)
{
    if (!proxy)
        return;
    proxy->m_onlyWritten = flag ? 1 : 0;
    proxy->invalidateFilter();
}

bool TLruFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_onlyWritten && m_source && sourceRow >= 0 && sourceRow < m_source->items().size() &&
        !m_source->items()[sourceRow].written)
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// --- model ---

TLruItemModel::TLruItemModel(QObject* parent, int32_t favourites, int32_t mode)
    : QAbstractTableModel(parent)
    , m_favourites(favourites)
    , m_mode(mode)
    , m_token(NewToken())
{
    LiveModels().insert(m_token, this);
    m_proxy = new TLruFilterProxyModel(this, this);
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_checkMarks.clear(); });
}

TLruItemModel::~TLruItemModel()
{
    LiveModels().remove(m_token);
}

QString TLruItemModel::dragFormat() const
{
    return QLatin1String(kDragFormatPrefix) + QString::number(m_token);
}

TLruItemModel* LruItemModelOfDrag(const QMimeData* data)
{
    if (!data)
        return nullptr;
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String(kDragFormatPrefix)))
            continue;
        bool valid = false;
        const uint64_t token = format.mid(int(qstrlen(kDragFormatPrefix))).toULongLong(&valid);
        if (valid)
            return LiveModels().value(token, nullptr);
    }
    return nullptr;
}

void TLruItemModel::load(int32_t typeMask)
{
    saveChanges();
    beginResetModel();
    TDocManager* manager = GetDocManager();
    m_items = manager ? manager->history().recentItems(TFilePathHistory::EList(m_favourites), typeMask)
                      : QList<TLruItem>();
    std::stable_sort(m_items.begin(), m_items.end(), &TLruItemModel::lessByUsageDate);
    m_typeMask = typeMask;
    const TMetaDocument* type = manager ? manager->metaDocumentById(typeMask) : nullptr;
    m_multiPick = type && type->testFlag(TMetaDocument::EFlag::MultipleSelection);
    endResetModel();
    sort(kUsageDate, Qt::AscendingOrder);
}

void TLruItemModel::setFavourites(int32_t flag)
{
    if (flag == m_favourites)
        return;
    m_favourites = flag;
    load(m_typeMask);
}

void TLruItemModel::saveChanges()
{
    if (!m_modified)
        return;
    m_modified = false;
    QList<TLruItem> rows = m_items;
    std::stable_sort(rows.begin(), rows.end(), &TLruItemModel::lessByUsageDate);
    if (TDocManager* manager = GetDocManager())
        manager->history().keepOnlyItems(TFilePathHistory::EList(m_favourites), rows, m_typeMask);
}

void TLruItemModel::removeSelected(const QModelIndexList& selected, QSortFilterProxyModel* proxy)
{
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex& index : selected) {
        if (index.column() == 0)
            rows.append(QPersistentModelIndex(index));
    }
    for (const QPersistentModelIndex& index : std::as_const(rows)) {
        if (!index.isValid())
            continue;
        const int row = proxy ? proxy->mapToSource(index).row() : index.row();
        if (row < 0 || row >= m_items.size())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
        m_modified = true;
    }
    m_checkMarks.clear();
}

int TLruItemModel::removeNonExistent()
{
    int removed = 0;
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        const QStringList parts = SplitMultiFilePath(m_items[row].path);
        const bool missing = std::any_of(parts.begin(), parts.end(),
                                         [](const QString& part) { return !PathExists(TPath(part), 0); });
        if (missing) {
            m_items.removeAt(row);
            ++removed;
        }
    }
    if (removed > 0) {
        m_modified = true;
        beginResetModel();
        endResetModel();
    }
    return removed;
}

int TLruItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int TLruItemModel::columnCount(const QModelIndex&) const
{
    return AudioMask(m_typeMask) ? 8 : 3;
}

Qt::ItemFlags TLruItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (m_mode == 1 && index.column() == kName)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TLruItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const TLruItem& item = m_items[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == kName)
            return SplitPathForDisplay(item.path).first;
        if (column == kPath)
            return SplitPathForDisplay(item.path).second;
        if (column == kUsageDate) {
            if (!item.usageDate.isValid())
                return {};
            return QLocale::system().toString(item.usageDate, QLocale::ShortFormat);
        }
        if (column >= kSampleRate && column <= kChannels) {
            const auto& text = DocumentUiHooks().audioPropertyText;
            return text ? text(item.path, LruColumnToBrowserKind(column)) : QString();
        }
        return {};
    case Qt::DecorationRole:
        return column == kName ? QVariant(item.icon) : QVariant();
    case Qt::TextAlignmentRole:
        if (column >= kSampleRate && column <= kLength)
            return int(Qt::AlignRight);
        if (column == kChannels)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        return int(Qt::AlignLeft);
    case Qt::ForegroundRole:
        if (item.written) {
            const auto& colour = DocumentUiHooks().schemeColor;
            const QColor value = colour ? colour(2) : QColor();
            return value.isValid() ? QVariant(value) : QVariant();
        }
        return {};
    case Qt::CheckStateRole:
        if (column != kName)
            return {};
        return m_checkMarks.value(index.row(), false) ? int(Qt::Checked) : int(Qt::Unchecked);
    case Qt::UserRole:
        return true;
    default:
        return {};
    }
}

bool TLruItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != kName || index.row() < 0 ||
        index.row() >= m_items.size())
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    m_checkMarks.insert(index.row(), checked);
    const int last = columnCount() - 1;
    if (m_selectionModel) {
        for (int column = 0; column <= last; ++column) {
            m_selectionModel->select(this->index(index.row(), column),
                                     checked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
        }
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), last));
    return true;
}

QVariant TLruItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[] = {"Name", "Path", "Usage Date", "Sample Rate", "Bits", "Bit Rate", "Length",
                                         "Channels"};
    static const char* const tips[] = {"Name",
                                       "Path",
                                       "Date of the last time the file was either saved or closed.",
                                       "Sample Rate in Hz",
                                       "Bit Depth in Bits",
                                       "Bit Rate in kbps",
                                       "Audio File length",
                                       "Number of Channels"};
    if (section < 0 || section > kChannels)
        return role == Qt::DisplayRole ? QVariant(QString())
                                       : QAbstractTableModel::headerData(section, orientation, role);
    return Text(role == Qt::DisplayRole ? titles[section] : tips[section]);
}

QStringList TLruItemModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TLruItemModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_items.size())
            continue;
        for (const QString& part : SplitMultiFilePath(m_items[index.row()].path))
            urls.append(QUrl::fromLocalFile(TPath(part).toSystemPath()));
    }
    if (urls.isEmpty())
        return nullptr;
    auto* data = new TMimeData();
    data->setUrls(urls);
    data->setData(dragFormat(), QByteArray());
    return data;
}

int LruColumnToBrowserKind(int column)
{
    return column >= TLruItemModel::kUsageDate && column <= TLruItemModel::kChannels ? column + 1 : 0;
}

bool TLruItemModel::lessByName(const TLruItem& a, const TLruItem& b)
{
    const auto [nameA, folderA] = SplitPathForDisplay(a.path);
    const auto [nameB, folderB] = SplitPathForDisplay(b.path);
    if (const int byName = CompareText(nameA, nameB); byName != 0)
        return byName < 0;
    if (a.written != b.written)
        return a.written;
    if (const int byFolder = CompareText(folderA, folderB); byFolder != 0)
        return byFolder < 0;
    return CompareDates(a.usageDate, b.usageDate) < 0;
}

bool TLruItemModel::lessByFolder(const TLruItem& a, const TLruItem& b)
{
    const auto [nameA, folderA] = SplitPathForDisplay(a.path);
    const auto [nameB, folderB] = SplitPathForDisplay(b.path);
    if (const int byFolder = CompareText(folderA, folderB); byFolder != 0)
        return byFolder < 0;
    if (a.written != b.written)
        return a.written;
    if (const int byName = CompareText(nameA, nameB); byName != 0)
        return byName < 0;
    return CompareDates(a.usageDate, b.usageDate) < 0;
}

bool TLruItemModel::lessByUsageDate(const TLruItem& a, const TLruItem& b)
{
    const bool validA = a.usageDate.isValid();
    const bool validB = b.usageDate.isValid();
    if (validA && validB && a.usageDate != b.usageDate)
        return a.usageDate > b.usageDate;
    if (validA != validB)
        return validA;
    const auto [nameA, folderA] = SplitPathForDisplay(a.path);
    const auto [nameB, folderB] = SplitPathForDisplay(b.path);
    if (const int byName = CompareText(nameA, nameB); byName != 0)
        return byName < 0;
    if (a.written != b.written)
        return a.written;
    return CompareText(folderA, folderB) < 0;
}

bool TLruItemModel::lessByAudioProperty(const TLruItem& a, const TLruItem& b, int column)
{
    const TAudioFileInfo infoA = GetAudioFileInfo(a.fileInfo());
    const TAudioFileInfo infoB = GetAudioFileInfo(b.fileInfo());
    if (!infoA.hasAudio() || !infoB.hasAudio())
        return false;
    switch (column) {
    case kSampleRate:
        return infoA.sampleRate < infoB.sampleRate;
    case kBits:
        return infoA.bitsPerSample < infoB.bitsPerSample;
    case kBitRate:
        return infoA.bitRate < infoB.bitRate;
    case kLength:
        return infoA.lengthFrames < infoB.lengthFrames;
    case kChannels:
        return infoA.channels < infoB.channels;
    default:
        return false;
    }
}

void TLruItemModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    if (column >= kSampleRate && column <= kChannels) {
        // Rows without audio information are not ordered against the
        // others, which is no strict weak order: a stable sort keeps them
        // where they are and cannot run off the range.
        std::stable_sort(m_items.begin(), m_items.end(), [column](const TLruItem& a, const TLruItem& b) {
            return lessByAudioProperty(a, b, column);
        });
    } else {
        auto less = &TLruItemModel::lessByName;
        if (column == kPath)
            less = &TLruItemModel::lessByFolder;
        else if (column == kUsageDate)
            less = &TLruItemModel::lessByUsageDate;
        std::sort(m_items.begin(), m_items.end(), less);
    }
    if (order == Qt::DescendingOrder)
        std::reverse(m_items.begin(), m_items.end());
    emit layoutChanged();
    emit signalSorted(column);
}
