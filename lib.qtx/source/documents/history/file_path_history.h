#pragma once

// TFilePathHistory: the recent files, most recent first, and the favourite
// files. The document type of each file decides whether it is recorded,
// under which recent list name it is grouped and where that group stands;
// the lists outlive a run in two cache files, "Cache/lru_file_paths.dat"
// and "Cache/fav_file_paths.dat" (archives with the root "PathRegistry").
// One instance is a member of the document manager.
//
// Paths are kept with backslash separators; a path holding "|" or a tab
// names the files of one document. Two entries are the same file when
// their paths are equal with letter case, as same-file decisions are here.
//
// The lists are touched on the main thread only; addRecentFile may be
// called on any thread and is repeated on the main thread.

#include "foundation/paths/file_path_union.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QIcon>

#include <cstdint>
#include <optional>

class TDocManager;

struct TRecentFileEntry
{
    QString path;
    QByteArray typeKey;
    QDateTime closingTime; // last closed or viewed; invalid when not known
    QDateTime savedTime;   // last written by the program; invalid when not known
    QByteArray listName;   // the type's recent list name when made; empty for favourites
    int32_t menuOrder = -1;
    int32_t menuNumber = 0;
    // A view shows the file in this run: left out of menus, items and counting.
    uint8_t inView = 0;
};

// The stored form of an entry.
struct TRecentFileRecord
{
    QString path;
    QByteArray typeKey;
    QDateTime closingTime;
    QDateTime savedTime;
};

// A row of the recently used files model.
class TLruItem
{
public:
    QString path;
    QDateTime usageDate;
    QIcon icon;
    bool written = false; // the saved time is the later one

    // Made on first request and kept.
    const QFileInfo& fileInfo() const;

private:
    mutable std::optional<QFileInfo> m_fileInfo;
};

class TFilePathHistory : public QObject
{
    Q_OBJECT

public:
    enum class EContext : int32_t {
        Startup = 0,     // read from the cache file
        ViewingFile = 1, // a view shows the file
        ClosingFile = 2, // closed, written, rendered or given a new name
    };
    Q_ENUM(EContext)

    enum EList : int32_t {
        kRecent = 0,
        kFavourites = 1,
    };

    static constexpr int kMaxPathUnions = 21;

    // Only a persistent history reads and writes the cache files and
    // repeats calls from other threads on the main thread.
    TFilePathHistory(TDocManager* manager, bool persistent);
    ~TFilePathHistory() override;

    // Records a file; any thread.
    void addRecentFile(const QString& multiFilePath, const QByteArray& typeKey, const QDateTime& closingTime,
                       const QDateTime& savedTime, EContext context);
    void notifyViewedFile(const QString& path, const QByteArray& typeKey);
    void addFavourite(const QString& path, const QByteArray& typeKey, const QDateTime& closingTime, bool quiet);
    // Keeps "lruMaxEx" entries per recent list name.
    void trimHistory(bool quiet);
    // An empty key means every type.
    void removeMissingFiles(const QByteArray& typeKey);
    void eraseEntries(const QByteArray& typeKey);
    // No signal, no modified flag.
    void removePath(const QString& path);
    // False when a file is missing (the user may remove the entry then).
    bool confirmFilesExist(const QString& multiFilePath);
    // Removes the entries of the type whose paths none of the items has.
    void keepOnlyItems(EList list, const QList<TLruItem>& items, int32_t typeId);
    QList<TLruItem> recentItems(EList list, int32_t typeId) const;
    // Numbers the entries not in view in list order (entries in view keep
    // theirs) and sorts the recent list by menu order, then menu number:
    // entries without list name first, then the groups by their type's
    // order, each still most recent first.
    void sortRecentForMenus();
    static bool menuOrderLess(const TRecentFileEntry& a, const TRecentFileEntry& b);
    // At most 21.
    QList<TFilePathUnion> recentPathUnions(EList list, const QByteArray& typeKey) const;

    void loadHistory();
    void saveHistory(bool quiet);
    void saveHistoryIfModified();

    const QList<TRecentFileEntry>& recentFiles() const { return m_recentFiles; }
    const QList<TRecentFileEntry>& favourites() const { return m_favourites; }
    bool isModified() const { return m_modified; }
    bool isLoaded() const { return m_loaded; }
    bool isPersistent() const { return m_persistent; }

    // True when the closing time is valid and the saved time invalid or not
    // later, and when both are invalid.
    static bool closingIsLatest(const TRecentFileEntry& entry);

    // The cache files below the program's cache folder.
    static QString recentFilesCachePath();
    static QString favouritesCachePath();
    // The records of a cache file; none for a missing, damaged or foreign file.
    static QList<TRecentFileRecord> readCacheFile(const QString& path);
    // Writes the records in one archive over the old file (through a
    // temporary file); whether it was written.
    static bool writeCacheFile(const QString& path, const QList<TRecentFileRecord>& records);

signals:
    void signalUpdatedFileHistory();
    void signalUpdatedFavouriteList();
    void signalAddRecentFile(QString multiFilePath, QByteArray id, QDateTime closingDateTime,
                             QDateTime savedDateTime, TFilePathHistory::EContext context);

private slots:
    void _AddRecentFile(QString multiFilePath, QByteArray id, QDateTime closingDateTime, QDateTime savedDateTime,
                        TFilePathHistory::EContext context);

private:
    int indexOfPath(const QString& path) const;
    TRecentFileEntry makeEntry(const QString& path, const QByteArray& typeKey, bool withListName) const;
    static QList<TRecentFileRecord> recordsOf(const QList<TRecentFileEntry>& entries);

    QList<TRecentFileEntry> m_recentFiles;
    QList<TRecentFileEntry> m_favourites;
    TDocManager* m_manager = nullptr;
    bool m_modified = false;
    bool m_loaded = false;
    bool m_persistent = false;
};

// The parts of a multi-file path, split at "|" and tab; a later part
// without a folder lies in the first part's folder.
QStringList SplitMultiFilePath(const QString& multiFilePath);
