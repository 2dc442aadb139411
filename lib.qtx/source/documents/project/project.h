#pragma once

// TProject: the one application-wide model of what the user works on: an
// ordered list of file groups, each holding file items, one per file or
// document that belongs to the project. Every document that is opened,
// created or rendered becomes a file item through insertDoc; the main
// window creates the views in reaction to the project's signals. The
// project is also the item model of the project window (group rows with
// their item rows) and is kept in a project file.
//
// Re-entrancy is guarded by depth counters (busy, item closing, insertion),
// not by locks; most operations do nothing while the project is busy.
// Main thread only.

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>

#include <cstdint>
#include <memory>

class IDocView;
class QDataStream;
class QMimeData;
class QItemSelectionModel;
class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;
class TDocument;
class TFileGroup;
class TFileItem;
class TFilePathUnion;
class TMetaDocument;
class TPath;
struct TArchiveKey;

// What collectItems is asked for.
struct TFileItemQuery
{
    QSet<QByteArray> typeKeys; // empty: every type
    TFileGroupId fileGroupId;  // 0: every group
    bool onlyModified = false;
    bool includeOpened = true;
    bool includeClosed = true;
};

// What collectItems finds: per group, its items and whether each starts checked.
struct TFileItemSelectionEntry
{
    TFileGroupId fileGroupId;
    QList<QPair<TFileItemId, bool>> items;
};
using TFileItemSelection = QList<TFileItemSelectionEntry>;

class TProject : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int kActiveGroupHistoryCapacity = 20;
    // insertDoc pumps the event loop at most this often for a view.
    static constexpr int kViewPumps = 10;

    enum ECloseMode : int32_t {
        kCloseSilently = 0,
        kCloseByUser = 1,
        kCloseItemsKeepGroup = 2,
    };

    TProject(QObject* parent, bool persistenceEnabled);
    ~TProject() override;

    // --- insertion ---
    TFileItemId insertDoc(TRetainPtr<TDocument> document, EVisibility visibility, const TDocViewPlacement& placement,
                          EExecution execution);
    void beginInsertFileItems(EVisibility visibility, const TDocViewPlacement& placement);
    void endInsertFileItems(const QList<TFileItemId>& itemIds, const QList<TDocument*>& documents);
    void insertDocuments(const QList<TDocument*>& documents, const TDocViewPlacement& placement);
    TFileItemId insertFileItemFromFilePathUnion(const TFilePathUnion& paths, bool temporary, bool* existed);

    // --- groups ---
    TFileGroup* createFileGroup(int32_t kind, TFileGroupId id, bool quiet);
    void addFileGroup(TFileGroup* group, bool quiet);
    void closeFileGroup(TFileGroupId id, int32_t mode);
    void closeAllFileGroups();
    void closeOtherFileGroups(TFileGroup* keep);
    void deleteFileGroup(TFileGroup* group);
    void recreateFileGroupId(TFileGroup* group);
    bool renameFileGroup(QWidget* parent, TFileGroup* group);
    void moveFileGroup(int from, int to);
    const QList<TFileGroup*>& fileGroups() const { return m_fileGroups; }
    TFileGroup* fileGroup(TFileGroupId id) const { return m_fileGroupIndex.value(id); }
    int fileGroupPosition(const TFileGroup* group) const;
    void groupTitleChanged(TFileGroup* group);

    // --- activation ---
    bool setActiveFileGroup(TFileGroupId id, bool force);
    // Null while not started or busy.
    TFileGroup* activeFileGroup() const;
    TFileGroupId activeFileGroupId() const { return m_activeFileGroupId; }
    TFileGroupId lastActiveFileGroupId() const { return m_lastActiveFileGroupId; }
    const QList<TFileGroupId>& activeGroupHistory() const { return m_activeGroupHistory; }
    TFileItemId activeFileItemId() const;
    bool activateFileItem(TFileItemId id, bool force, BTakeFocus takeFocus);
    void activateActiveItem();
    void activateItemOrActive(TFileItemId id, bool force);
    void activateActiveItemOr(TFileItemId fallback);
    void clearActiveItemOfGroup(TFileGroupId id);
    bool activateItemOfDocument(TDocument* document, bool activeGroupOnly);
    bool activateItemOfType(const QByteArray& typeKey, bool activeGroupOnly);
    void emitActivatedFileItem(TFileItemId id, BTakeFocus takeFocus);

    // --- items ---
    bool closeFileItem(TFileItemId id, bool closeDocument, int closeArgument);
    void closeFileItemTab(TFileItemId id, TFileItemId next);
    void closeFileItems(TFileGroup* group, const QList<TFileItem*>* items, bool force);
    TFileItemId moveFileItem(TFileItem* item, const TDocViewPlacement& placement);
    void setItemTemporary(TFileItemId id, bool temporary);
    void setItemOpen(TFileItem* item, bool open, bool quiet);
    void makeAllItemsPersistent(TFileGroupId id);
    // Closes the document's items in every group and activates the active
    // group's active item (a document's close).
    void closeDocumentEverywhere(TDocument* document);
    void closeItemOfDocument(TDocument* document);
    void reloadPhase(int step);

    // --- look-ups ---
    TFileGroup* fileGroupOfItem(TFileItemId id) const;
    TFileGroupId fileGroupIdOfItem(TFileItemId id) const;
    TFileItem* findFileItem(TFileItemId id, TFileGroupId groupId) const;
    TFileItemId fileItemOfDocument(const TDocument* document) const;
    TFileItem* findItemByPathUnion(const TFilePathUnion& paths) const;
    bool isDocumentInProject(const TDocument* document) const;
    // Case-sensitive, as same-file decisions are here.
    bool isPathKnown(const QString& path) const;
    QList<TDocument*> loadedDocumentsOfItems(const QList<TFileItemId>& ids) const;
    QList<TRetainPtr<TDocument>> documentsOfItems(const QList<TFileItemId>& ids);
    QStringList filePathsOfItems(const QList<TFileItem*>& items) const;
    TFileItemSelection collectItems(const TFileItemQuery& query, bool* found) const;
    TFileGroup* fileGroupOfFirstItem(const QList<TFileItemId>& ids) const;
    QByteArray typeKeyOfFirstItem(const QList<TFileItemId>& ids) const;
    QList<TFileItem*> itemsOfVariants(const QVariantList& variants) const;
    IDocView* viewForFileItem(QObject* tabArea, TFileItemId id);
    TFileItem* contextFileItem() const;
    void setContextItemId(TFileItemId id) { m_contextItemId = id; }
    TFileGroupId firstEmptyGroupWithLayout(int kind) const;

    // --- the item model of the project window ---
    // The rows anew from the groups; the active item stays current.
    void rebuildModel();
    // Tool tips of the rows are the project's own; every other role is
    // the cells'.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    // Only the first index counts: a file item (its document, else its
    // paths, with its group), a group's or a type folder's files as URLs.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Drops are accepted and change nothing.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The item of the index's row (read from its first cell), or null.
    TFileItem* fileItemOfIndex(const QModelIndex& index) const;
    QModelIndex indexOfFileItem(const TFileItem* item) const;
    QModelIndex indexOfFileGroup(const TFileGroup* group) const;
    // The group's folder cell of the type, made when missing (display mode 1).
    QStandardItem* folderItemForType(TFileGroup* group, TMetaDocument* type);
    // Display mode 1: drops the folder cells left without items.
    void removeEmptyFolders(TFileGroup* group);
    void removeFileItemRow(TFileItem* item, bool cleanFolders);
    // The group's rows; the whole model when the id names no group.
    void sortGroup(TFileGroupId id);

    // --- state ---
    void markModified();
    TProjectFunction getFunctions();
    bool isDefaultProject() const { return m_isDefault; }
    bool isStarted() const { return m_isStarted; }
    bool isModified() const { return m_isModified; }
    bool isBusy() const { return m_busyDepth != 0; }
    int32_t templateMode() const { return m_templateMode; }
    void setTemplateMode(int32_t mode) { m_templateMode = mode; }
    int32_t displayMode() const { return m_displayMode; }
    void setDisplayMode(int32_t mode) { m_displayMode = mode; }
    int32_t version() const { return m_version; }
    int64_t modelGeneration() const { return m_modelGeneration; }
    bool isPersistenceEnabled() const { return m_persistenceEnabled; }
    QItemSelectionModel* selectionModel() const { return m_selectionModel; }
    void setLoading(bool loading) { m_isLoading = loading; }
    bool isLoading() const { return m_isLoading; }
    // Creates one group when there is none and marks the project started.
    void start();
    // While it lives, the project is busy (a project change).
    class TBusyScope
    {
    public:
        explicit TBusyScope(TProject& project)
            : m_project(project)
        {
            ++m_project.m_busyDepth;
        }
        ~TBusyScope() { --m_project.m_busyDepth; }
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TProject& m_project;
    };

    // --- the project file ---
    // The default project's path for the default project, else the file.
    QString projectPath() const;
    // "Cache/DefProject.zpj" of the settings.
    static QString defaultProjectPath();
    const QString& projectFilePath() const { return m_projectFilePath; }
    QString projectFolder() const;
    // Empty for the default project.
    QString projectFolderOrEmpty() const;
    // The project folder's "system.zpj".
    QString projectDataFolder() const;
    // Empty for the default project, else the file's base name.
    QString projectName() const;
    // False for the default project.
    bool isInProjectFolder(const QString& path) const;
    void writeProjectRecord(TArchiveSerializer& writer, const TArchiveKey& key);
    // Whether the section exists. Without the projects switch every
    // project loads as the default one.
    [[nodiscard]] bool readProjectRecord(TArchiveDeserializer& reader, const TArchiveKey& key);
    [[nodiscard]] bool writeProjectFile(const QString& path);
    [[nodiscard]] bool loadProjectFile(const QString& path);
    // A failed write leaves the file on disk, the path and the saved state
    // as they were.
    [[nodiscard]] bool saveToFile(const QString& path, bool commit);
    void saveProject();
    void saveDefaultProjectIfDirty();
    // Writes the project there and makes it a named project; a failure
    // leaves it as it was.
    [[nodiscard]] bool saveAsExplicit(const QString& path);
    QByteArray comparableState();
    bool stateDiffers();
    void takeSnapshot() { m_savedState = comparableState(); }
    // False for the default project; otherwise modified or changed since
    // the last save or load.
    bool isProjectModified();
    void clearAllGroups();
    void endProject();
    // The save question for the documents of every group before the
    // project changes: kind 1 a new project, 2 another project, 3 closing
    // the project (0: only saving). True when the caller may go on.
    bool askSaveModifiedFiles(QWidget* mainWindow, int kind);
    // The path in the start-up settings ("Project12") when it changed.
    static void rememberLastProjectPath(const QString& path);

    // --- project services of the main window ---
    struct TOpenOptions
    {
        bool askToSave = true;
        bool afterLoadingArgument = false;
    };
    // What the project's own state does once its groups were closed.
    struct TCloseOptions
    {
        // The groups closed to make room for a new project.
        bool forNewProject = false;
        // The next project keeps the master section as it is.
        bool keepMasterSection = false;
    };
    // Opens the project file, or (isNew) asks for a new project; false when
    // the user cancelled and nothing changed.
    bool openProject(QWidget* mainWindow, const QString& path, bool isNew, const TOpenOptions& options);
    void startProject(QWidget* mainWindow, const QString& sourcePath, bool askNew, const QString& targetPath,
                      bool useTarget, bool skipLoad, bool afterLoadingArgument, bool saveNow);
    // The project the start opens: the given project file, else the
    // default project.
    void startUpProject(QWidget* mainWindow, const QString& projectPath);
    // A named project's path goes to the recent projects.
    void onMainWindowClose();
    void addToRecentProjects(const QString& path);

    // --- hooks of the program's project ---
    virtual void beforeChangingProject(QWidget* mainWindow, const QString& path, bool isNew);
    // The name and folder of a new project: a non-empty first text
    // accepts, the third is the project file. The base asks the installed
    // dialog; empty without one.
    virtual QStringList queryNewProject(QWidget* mainWindow, const QString& text);
    virtual void serializeOverride(TArchiveSerializer& writer, const TArchiveKey& key);
    virtual bool deserializeOverride(TArchiveDeserializer& reader, const TArchiveKey& key);
    virtual void serializeComparableState(QDataStream& stream);
    virtual void afterLoading(bool argument);
    // Forgets what belonged to the project that ended (its path registry).
    virtual void resetOwnState();
    // After the groups of the project were closed, before the next starts.
    virtual void afterClosing(const TCloseOptions& options);
    virtual void afterEnding(bool argument);
    virtual void beforeSaving();
    virtual void afterSaving(const QString& folder);
    virtual void afterBecomingExplicit();
    virtual void aboutToCloseMainWindow();
    virtual void aboutToQuit();

signals:
    void signalRecreatedFileGroupId(TFileGroupId oldId, TFileGroupId newId);
    void signalClosedFileGroup(TFileGroupId id);
    void signalClosedFileGroupItem(const TFileItem* item, bool preserveDocAndView);
    void signalAboutToSaveActiveFileGroup();
    void signalAboutToCloseFileGroup(TFileGroup* group);
    void signalNeedUpdatedFileGroupLayout(TFileGroup* group);
    void signalAboutToChangeActiveFileGroup();
    void signalAddedFileGroup(TFileGroupId id);
    void signalFileGroupInsertion(TFileGroupId groupId, TFileItemId itemId);
    void signalUpdatedFileGroupTitle(TFileGroupId id);
    void signalActivatedFileGroup(TFileGroupId oldFileGroup, TFileGroupId newFileGroup);
    void signalInsertedFileItem(TFileItemId id, TDocViewPlacement placement, bool setAsCurrentTab);
    void signalReloadedDocument(TFileItemId id, TDocViewPlacement placement, bool setAsCurrentTab);
    void signalActivatedFileItem(TFileItemId newFileItemId, BTakeFocus takeFocus) const;
    void signalReplacingFileItem();
    void signalBeforeClosingFileItems(TFileGroupId id);
    void signalRebuiltModel();
    void signalFileGroupSoloedFactory(TFileGroup* group);
    void signalUpdatedFileGroupChangeStatus(const TFileGroup* group);
    void signalProjectReset();
    void signalExplicityChange(bool explicitProject);

public slots:
    void _maybeSaveIfNameless();

private:
    struct TInsertionContext
    {
        int32_t count = 0;
        EVisibility visibility = EVisibility::Persistent;
        TDocViewPlacement placement;
    };

    // Depth counters restored on every exit path.
    class TDepth
    {
    public:
        explicit TDepth(int32_t& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~TDepth() { --m_depth; }
        TDepth(const TDepth&) = delete;
        TDepth& operator=(const TDepth&) = delete;

    private:
        int32_t& m_depth;
    };

    TFileItemId createFileItemForDocument(TDocument* document, bool temporary);
    void addItemToGroup(TFileItem* item, TFileGroup* group, const TDocViewPlacement& placement);
    TDocViewPlacement placementForType(TMetaDocument* type);
    void connectDocument(TDocument* document);
    void onDocumentAboutToBeDestroyed(const TDocument* document);
    void onDocumentChangeStatus(TDocSessionId id);
    void runDeferredInsertion(const QList<TFileItemId>& ids, const QList<QPointer<TDocument>>& documents);
    void appendItemRow(TFileItem* item, TFileGroup* group);
    void onRenamedDocument(TDocument* document);
    // The manager's rename and change-status signals reach the model.
    void connectManager();
    void removeItemRow(TFileItem* item);
    void sortGroupRow(TFileGroup* group);
    void sortItemRows(const TFileItem* item);
    void removeGroupRow(TFileGroup* group);
    void updateKnownPaths(const TPath& path, TProjectFunction::EOpcode opcode);
    void refreshItemCells(const TFileItem* item);

    QString m_projectFilePath;
    QItemSelectionModel* m_selectionModel = nullptr;
    std::unique_ptr<TInsertionContext> m_insertionContext;
    QList<TFileGroup*> m_fileGroups;
    QHash<TFileGroupId, TFileGroup*> m_fileGroupIndex;
    TFileGroupId m_activeFileGroupId;
    int32_t m_version = 2;
    int32_t m_insertionDepth = 0;
    int32_t m_deferredInsertionDepth = 0;
    int32_t m_closingItemsDepth = 0;
    int32_t m_busyDepth = 0;
    bool m_isDefault = true;
    bool m_isModified = false;
    bool m_isStarted = false;
    bool m_isEnding = false;
    bool m_notifyReload = false;
    bool m_isClosingFileGroup = false;
    bool m_isLoading = false;
    bool m_persistenceEnabled = false;
    int32_t m_templateMode = 0;
    int32_t m_displayMode = 0;
    QList<TFileGroupId> m_activeGroupHistory;
    TFileItemId m_contextItemId;
    TFileGroupId m_lastActiveFileGroupId;
    QByteArray m_savedState;
    // A counted set: a path that two groups share stays known while one holds it.
    QHash<QString, int32_t> m_knownPaths;
    int64_t m_modelGeneration = 0;
    // Coalesces the deferred saves of markModified.
    QTimer m_saveTimer;
};
