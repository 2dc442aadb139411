#include "lib.qtx/source/documents/history/file_path_history.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "foundation/threads/thread_context.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QMetaType>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QByteArray kCacheRoot = QByteArrayLiteral("PathRegistry");

// Cache files larger than this, or counts above this, are damage: the
// lists never hold more than a few hundred entries.
constexpr qint64 kMaxCacheFileSize = 64 * 1024 * 1024;
constexpr int32_t kMaxCacheRecords = 100000;

// Times are stored in the byte form of one fixed stream version, so that
// files stay readable whatever Qt writes by default.
constexpr QDataStream::Version kTimeStreamVersion = QDataStream::Qt_6_4;

QByteArray TimeBytes(const QDateTime& time)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kTimeStreamVersion);
    stream << time;
    return bytes;
}

QDateTime TimeFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QDataStream stream(bytes);
    stream.setVersion(kTimeStreamVersion);
    QDateTime time;
    stream >> time;
    return stream.status() == QDataStream::Ok ? time : QDateTime();
}

const char* ContextName(TFilePathHistory::EContext context)
{
    switch (context) {
    case TFilePathHistory::EContext::Startup:
        return "Startup";
    case TFilePathHistory::EContext::ViewingFile:
        return "ViewingFile";
    case TFilePathHistory::EContext::ClosingFile:
        return "ClosingFile";
    }
    return "?";
}

bool AllFilesExist(const QString& multiFilePath)
{
    const QStringList parts = SplitMultiFilePath(multiFilePath);
    return !parts.isEmpty()
           && std::all_of(parts.cbegin(), parts.cend(),
                          [](const QString& part) { return PathExists(TPath(part), kPathFile); });
}

// Icons of the history are asked for menus.
QObject* MenuIconContext()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    static QMenu* const menu = new QMenu;
    return menu;
}

int32_t LruMaxEx()
{
    return FileHistorySettings().lruMaxEx;
}

} // namespace

QStringList SplitMultiFilePath(const QString& multiFilePath)
{
    QString joined = multiFilePath;
    joined.replace(u'\t', u'|');
    QStringList parts;
    for (const TPath& path : SplitPathUnion(joined)) {
        if (!path.isEmpty())
            parts.append(path.text());
    }
    return parts;
}

const QFileInfo& TLruItem::fileInfo() const
{
    if (!m_fileInfo)
        m_fileInfo = QFileInfo(TPath(SplitMultiFilePath(path).value(0)).toSystemPath());
    return *m_fileInfo;
}

// --- construction ---

TFilePathHistory::TFilePathHistory(TDocManager* manager, bool persistent)
    : m_manager(manager)
    , m_persistent(persistent)
{
    qRegisterMetaType<TFilePathHistory::EContext>("TFilePathHistory::EContext");
    if (m_persistent)
        connect(this, &TFilePathHistory::signalAddRecentFile, this, &TFilePathHistory::_AddRecentFile,
                Qt::QueuedConnection);
}

TFilePathHistory::~TFilePathHistory() = default;

void TFilePathHistory::_AddRecentFile(QString multiFilePath, QByteArray id, QDateTime closingDateTime,
                                      QDateTime savedDateTime, TFilePathHistory::EContext context)
{
    addRecentFile(multiFilePath, id, closingDateTime, savedDateTime, context);
}

// --- recording ---

int TFilePathHistory::indexOfPath(const QString& path) const
{
    const QString key = TPath(path).text();
    for (qsizetype i = 0; i < m_recentFiles.size(); ++i) {
        if (m_recentFiles[i].path == key)
            return int(i);
    }
    return -1;
}

TRecentFileEntry TFilePathHistory::makeEntry(const QString& path, const QByteArray& typeKey, bool withListName) const
{
    TRecentFileEntry entry;
    entry.path = TPath(path).text();
    entry.typeKey = typeKey;
    if (withListName && m_manager) {
        if (const TMetaDocument* type = m_manager->findMetaDocument(typeKey)) {
            entry.listName = type->recentListName();
            if (!entry.listName.isEmpty())
                entry.menuOrder = type->order();
        }
    }
    return entry;
}

void TFilePathHistory::addRecentFile(const QString& multiFilePath, const QByteArray& typeKey,
                                     const QDateTime& closingTime, const QDateTime& savedTime, EContext context)
{
    const bool startup = context == EContext::Startup;
    const TScopedLogMarker marker(LogPaths(), "addRecentFile", !startup);
    if (!startup && LogPaths().isInfoEnabled())
        qCInfo(LogPaths).noquote() << typeKey << multiFilePath << ContextName(context);

    if (!IsMainThread()) {
        emit signalAddRecentFile(multiFilePath, typeKey, closingTime, savedTime, context);
        return;
    }

    if (!multiFilePath.isEmpty()) {
        // A document whose files are not all there is not recorded.
        if (!AllFilesExist(multiFilePath))
            return;
        const TMetaDocument* type = m_manager ? m_manager->findMetaDocument(typeKey) : nullptr;
        if (type && !type->testFlag(TMetaDocument::EFlag::NotDirectlyOpenable)) {
            TRecentFileEntry entry = makeEntry(multiFilePath, typeKey, true);
            entry.closingTime = closingTime;
            entry.savedTime = savedTime;
            if (const int old = indexOfPath(multiFilePath); old >= 0) {
                m_recentFiles.removeAt(old);
                if (!startup)
                    qCInfo(LogPaths) << "delete old";
            }
            if (startup) {
                m_recentFiles.append(entry);
            } else {
                entry.inView = context == EContext::ViewingFile ? 1 : 0;
                m_recentFiles.prepend(entry);
                qCInfo(LogPaths) << "added at start";
            }
        }
    }

    if (!startup) {
        trimHistory(false);
        m_modified = true;
        emit signalUpdatedFileHistory();
    }
}

void TFilePathHistory::notifyViewedFile(const QString& path, const QByteArray& typeKey)
{
    const TScopedLogMarker marker(LogPaths(), "notifyViewedFile");
    const int index = indexOfPath(path);
    if (index < 0) {
        addRecentFile(path, typeKey, QDateTime::currentDateTime(), QDateTime(), EContext::ViewingFile);
        return;
    }
    m_recentFiles[index].inView = 1;
    if (!ApplicationHasStarted())
        return;
    m_recentFiles.move(index, 0);
    qCInfo(LogPaths).noquote() << "Moved at start:" << typeKey << path;
    m_modified = true;
    emit signalUpdatedFileHistory();
}

void TFilePathHistory::addFavourite(const QString& path, const QByteArray& typeKey, const QDateTime& closingTime,
                                    bool quiet)
{
    if (path.isEmpty())
        return;
    TRecentFileEntry entry = makeEntry(path, typeKey, false);
    entry.closingTime = closingTime;
    m_favourites.removeIf([&entry](const TRecentFileEntry& old) { return old.path == entry.path; });
    m_favourites.append(entry);
    std::stable_sort(m_favourites.begin(), m_favourites.end(), [](const TRecentFileEntry& a, const TRecentFileEntry& b) {
        return a.menuOrder != b.menuOrder ? a.menuOrder < b.menuOrder : a.menuNumber < b.menuNumber;
    });
    if (quiet)
        return;
    m_modified = true;
    emit signalUpdatedFavouriteList();
}

bool TFilePathHistory::menuOrderLess(const TRecentFileEntry& a, const TRecentFileEntry& b)
{
    return a.menuOrder != b.menuOrder ? a.menuOrder < b.menuOrder : a.menuNumber < b.menuNumber;
}

void TFilePathHistory::sortRecentForMenus()
{
    int32_t number = 0;
    for (TRecentFileEntry& entry : m_recentFiles) {
        if (!entry.inView)
            entry.menuNumber = number++;
    }
    std::stable_sort(m_recentFiles.begin(), m_recentFiles.end(), &TFilePathHistory::menuOrderLess);
}

void TFilePathHistory::trimHistory(bool quiet)
{
    const int32_t limit = LruMaxEx();
    QHash<QByteArray, int32_t> counters;
    std::vector<bool> marked(size_t(m_recentFiles.size()), false);
    bool removed = false;
    for (qsizetype i = 0; i < m_recentFiles.size(); ++i) {
        const TRecentFileEntry& entry = m_recentFiles[i];
        if (entry.inView)
            continue;
        int32_t& counter = counters[entry.listName];
        if (counter < limit) {
            ++counter;
        } else {
            marked[size_t(i)] = true;
            removed = true;
            qCInfo(LogPaths).noquote() << "removed from history: " << entry.path;
        }
    }
    if (!removed)
        return;
    QList<TRecentFileEntry> kept;
    kept.reserve(m_recentFiles.size());
    for (qsizetype i = 0; i < m_recentFiles.size(); ++i) {
        if (!marked[size_t(i)])
            kept.append(m_recentFiles[i]);
    }
    m_recentFiles = std::move(kept);
    if (!quiet)
        emit signalUpdatedFileHistory();
}

// --- cleaning ---

void TFilePathHistory::removeMissingFiles(const QByteArray& typeKey)
{
    const qsizetype removed = m_recentFiles.removeIf([&typeKey](const TRecentFileEntry& entry) {
        return (typeKey.isEmpty() || entry.typeKey == typeKey) && !AllFilesExist(entry.path);
    });
    if (removed > 0)
        emit signalUpdatedFileHistory();
}

void TFilePathHistory::eraseEntries(const QByteArray& typeKey)
{
    TPreferredAnswer remembered(0, QByteArrayLiteral("EraseLruEntries"), 0, 0);
    if (!AskOkCancelWithOption(&remembered,
                               QCoreApplication::translate("TFilePathHistory",
                                                           "The recent files displayed in this menu will be removed "
                                                           "from the list.\n\nDo you wish to proceed?"),
                               1))
        return;
    const qsizetype removed = m_recentFiles.removeIf(
        [&typeKey](const TRecentFileEntry& entry) { return typeKey.isEmpty() || entry.typeKey == typeKey; });
    if (removed > 0)
        emit signalUpdatedFileHistory();
}

void TFilePathHistory::removePath(const QString& path)
{
    const QString key = TPath(path).text();
    m_recentFiles.removeIf([&key](const TRecentFileEntry& entry) { return entry.path == key; });
}

bool TFilePathHistory::confirmFilesExist(const QString& multiFilePath)
{
    QStringList missing;
    for (const QString& part : SplitMultiFilePath(multiFilePath)) {
        if (!PathExists(TPath(part), kPathFile))
            missing.append(TPath::nativeText(part));
    }
    if (missing.isEmpty())
        return true;
    const QString text = QCoreApplication::translate("TFilePathHistory",
                                                     "The following file cannot be found. Do you want to remove it "
                                                     "from the list?\n\n%1")
                             .arg(missing.join(u'\n'));
    if (AskOkCancel(text, 1)) {
        const QString key = TPath(multiFilePath).text();
        const auto same = [&key](const TRecentFileEntry& entry) { return entry.path == key; };
        const qsizetype removed = m_recentFiles.removeIf(same) + m_favourites.removeIf(same);
        if (removed > 0)
            m_modified = true;
    }
    return false;
}

void TFilePathHistory::keepOnlyItems(EList list, const QList<TLruItem>& items, int32_t typeId)
{
    const TMetaDocument* type = m_manager ? m_manager->metaDocumentById(typeId) : nullptr;
    if (type == nullptr)
        return;
    QList<TRecentFileEntry>& entries = list == kFavourites ? m_favourites : m_recentFiles;
    entries.removeIf([type, &items](const TRecentFileEntry& entry) {
        if (entry.typeKey != type->key())
            return false;
        return std::none_of(items.cbegin(), items.cend(), [&entry](const TLruItem& item) { return item.path == entry.path; });
    });
}

// --- reading the lists ---

bool TFilePathHistory::closingIsLatest(const TRecentFileEntry& entry)
{
    if (entry.closingTime.isValid())
        return !entry.savedTime.isValid() || !(entry.savedTime > entry.closingTime);
    return !entry.savedTime.isValid();
}

QList<TLruItem> TFilePathHistory::recentItems(EList list, int32_t typeId) const
{
    QByteArray filter;
    if (typeId != 0 && m_manager) {
        if (const TMetaDocument* type = m_manager->metaDocumentById(typeId))
            filter = type->key();
    }
    QList<TLruItem> items;
    const QList<TRecentFileEntry>& entries = list == kFavourites ? m_favourites : m_recentFiles;
    for (const TRecentFileEntry& entry : entries) {
        if (entry.inView || (!filter.isEmpty() && entry.typeKey != filter))
            continue;
        TMetaDocument* type = m_manager ? m_manager->findMetaDocument(entry.typeKey) : nullptr;
        if (type == nullptr)
            continue;
        TLruItem item;
        item.path = entry.path;
        if (closingIsLatest(entry)) {
            item.usageDate = entry.closingTime;
            item.icon = type->icon(MenuIconContext());
        } else {
            item.usageDate = entry.savedTime;
            item.icon = type->iconForDisplay(MenuIconContext());
            item.written = true;
        }
        items.append(item);
    }
    return items;
}

QList<TFilePathUnion> TFilePathHistory::recentPathUnions(EList list, const QByteArray& typeKey) const
{
    const TMetaDocument* type = m_manager ? m_manager->findMetaDocument(typeKey) : nullptr;
    const QList<TLruItem> items = recentItems(list, type ? type->id() : 0);
    QList<TFilePathUnion> unions;
    for (const TLruItem& item : items) {
        if (unions.size() >= kMaxPathUnions)
            break;
        const QStringList parts = SplitMultiFilePath(item.path);
        unions.append(parts.size() == 1 ? TFilePathUnion(parts.first()) : TFilePathUnion(parts));
    }
    return unions;
}

// --- the cache files ---

QString TFilePathHistory::recentFilesCachePath()
{
    return TPath(ProgramCacheFolder().text(), QStringLiteral("lru_file_paths.dat")).text();
}

QString TFilePathHistory::favouritesCachePath()
{
    return TPath(ProgramCacheFolder().text(), QStringLiteral("fav_file_paths.dat")).text();
}

QList<TRecentFileRecord> TFilePathHistory::readCacheFile(const QString& path)
{
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    if (size <= 0 || size > kMaxCacheFileSize)
        return {};
    QList<TRecentFileRecord> records;
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (!reader.hasData() || reader.archiveName() != kCacheRoot)
            return {};
        const TArchiveReadSection list(reader, reader.hasKey("sta") ? "sta" : "cfg");
        if (!list.exists())
            return {};
        int32_t count = reader.readInt(0, "cnt");
        const char* itemKey = "itm";
        if (count <= 0) {
            count = reader.readInt(0, "Siz");
            itemKey = "E";
        }
        count = std::min(count, kMaxCacheRecords);
        for (int32_t i = 0; i < count; ++i) {
            const TArchiveReadSection item(reader, TArchiveKey(itemKey, i));
            if (!item.exists())
                continue;
            TRecentFileRecord record;
            record.path = TPath(reader.readString(QString(), "pat")).text();
            record.typeKey = reader.readCString(QByteArray(), "typ");
            record.closingTime = TimeFromBytes(reader.readBytes(QByteArray(), "clo"));
            record.savedTime = TimeFromBytes(reader.readBytes(QByteArray(), "sav"));
            records.append(record);
        }
    } catch (const TException& error) {
        qCInfo(LogPaths).noquote() << "Recent files not read:" << TPath::nativeText(path) << error.message;
        return {};
    } catch (const std::exception&) {
        return {};
    }
    return records;
}

bool TFilePathHistory::writeCacheFile(const QString& path, const QList<TRecentFileRecord>& records)
{
    try {
        if (!CreateDirectoryWithMessage(TPath::parentPath(path), false))
            return false;
        TArchiveSerializer writer(0, kCacheRoot, path);
        if (!records.isEmpty()) {
            const TArchiveWriteSection list(writer, "sta");
            writer.writeInt(int32_t(records.size()), "cnt");
            for (qsizetype i = 0; i < records.size(); ++i) {
                const TRecentFileRecord& record = records[i];
                const TArchiveWriteSection item(writer, TArchiveKey("itm", int32_t(i)));
                writer.writeString(record.path, "pat");
                writer.writeCString(record.typeKey, "typ");
                writer.writeBytes(TimeBytes(record.closingTime), "clo");
                writer.writeBytes(TimeBytes(record.savedTime), "sav");
            }
        }
        return writer.saveAs(path);
    } catch (const TException& error) {
        qCInfo(LogPaths).noquote() << "Recent files not written:" << TPath::nativeText(path) << error.message;
        return false;
    }
}

QList<TRecentFileRecord> TFilePathHistory::recordsOf(const QList<TRecentFileEntry>& entries)
{
    QList<TRecentFileRecord> records;
    records.reserve(entries.size());
    for (const TRecentFileEntry& entry : entries)
        records.append({entry.path, entry.typeKey, entry.closingTime, entry.savedTime});
    return records;
}

void TFilePathHistory::loadHistory()
{
    m_loaded = true;
    if (!m_persistent)
        return;
    for (const TRecentFileRecord& record : readCacheFile(recentFilesCachePath()))
        addRecentFile(record.path, record.typeKey, record.closingTime, record.savedTime, EContext::Startup);
    trimHistory(false);
    for (const TRecentFileRecord& record : readCacheFile(favouritesCachePath()))
        addFavourite(record.path, record.typeKey, record.closingTime, true);
}

void TFilePathHistory::saveHistory(bool quiet)
{
    if (!m_persistent || !m_loaded)
        return;
    m_modified = false;
    // A test run leaves the user's caches alone.
    if (!IsRegularRun())
        return;
    trimHistory(quiet);
    // A failed write keeps the lists in memory; the next save tries again.
    (void)writeCacheFile(recentFilesCachePath(), recordsOf(m_recentFiles));
    (void)writeCacheFile(favouritesCachePath(), recordsOf(m_favourites));
}

void TFilePathHistory::saveHistoryIfModified()
{
    if (m_modified)
        saveHistory(false);
}
