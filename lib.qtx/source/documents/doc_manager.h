#pragma once

// TDocManager: the one object through which the application knows its
// document types and its open documents. It keeps the registry of types,
// the list of open documents with a map by session id and the map of open
// views; it turns open requests into documents, reusing a document that
// already shows the file; it hands new documents to the project, which
// gives them a file item and a view; and it relays the documents' change
// notifications as its own signals.
//
// The application creates exactly one after the project; GetDocManager()
// returns it. Main thread only.

#include "lib.qtx/source/application/path_vector.h"
#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/meta_document.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class IDocView;
class QAction;
class QWidget;
class TFileGroup;
class TFilePathUnion;
class TProject;

// What setSource of a document learns of its source.
struct TDocumentSourceInfo
{
    QString firstPath;
    QString untitledBaseName;
    bool untitledNameIsGeneric = false;
};

// The recent folders, told of the folders files open from. Installed by
// the folder history; with none installed nothing is recorded.
struct TRecentFolderHooks
{
    std::function<void(const QString& path, bool isFolder)> addRecentFolder;
};

// What collectDocuments is asked for and what it found.
struct TDocumentFilter
{
    QList<TRetainPtr<TDocument>> result; // in the order visited
    bool viewsRequired = false;
    bool modifiedOnly = false;
    bool includeBackgroundSaving = false;
    // A document without a view is kept only when another document uses it.
    bool viewOrUserRequired = false;
    bool skipFileGroupTypes = false;
    TFileGroup* fileGroup = nullptr; // only the documents the group holds
    TMetaDocument* excludedType = nullptr;
    int32_t count = 0;
};

class QCompleter;
class TFileDialogFilter;

// The single filter of an open for one suffix: "*", ".", "," and ";"
// are removed; an empty suffix gives the all-files filter "*.*|*.*".
TFileDialogFilter OpenFilterForSuffix(const QString& suffixText);

class TDocManager : public QObject
{
    Q_OBJECT

public:
    // Open arguments.
    enum EInsertMode : int32_t {
        kNoInsertion = 0,
        kInsert = 1,
        kInsertAndActivate = 2,
    };
    enum EOpenFlag : int32_t {
        kOpenPlain = 0x1,
        kOpenCopyMask = 0x6,
        kOpenTypeFlag = 0x40,
    };

    TDocManager(TProject* project, bool persistentHistory);
    // Empties the list without touching the documents.
    ~TDocManager() override;

    TProject* project() const { return m_project; }
    bool hasPersistentHistory() const { return m_history.isPersistent(); }
    // The recent and favourite files.
    TFilePathHistory& history() { return m_history; }
    const TFilePathHistory& history() const { return m_history; }
    TRecentFolderHooks& recentFolders() { return m_recentFolders; }
    // A view shows the document's files.
    void notifyViewedFile(const QStringList& paths, const QByteArray& typeKey);
    // The variant of the template folders; empty unless something sets it.
    const QString& templateVariant() const { return m_templateVariant; }
    void setTemplateVariant(const QString& variant) { m_templateVariant = variant; }
    // True while the last file of a batch opens.
    bool isLastOfBatch() const { return m_lastOfBatch; }

    // --- type registry ---
    void registerMetaDocument(TMetaDocument* type);
    void unregisterMetaDocument(TMetaDocument* type);
    TMetaDocument* findMetaDocument(const QByteArray& key) const;
    TMetaDocument* metaDocumentById(int32_t id) const;
    // The first type in registry order whose tag is byte-wise equal.
    TMetaDocument* findMetaDocumentByTag(const char* tag) const;
    // Sorted by sort key.
    const QList<TMetaDocument*>& metaDocuments() const { return m_types; }
    // The primary file types, then (with the flag) the file-group types.
    QList<TMetaDocument*> fileTypes(bool includeGroupTypes);
    QList<int32_t> fileTypeIds();
    QList<QByteArray> fileTypeKeys();
    uint32_t fileTypeMask();
    TMetaDocument* typeAccepting(const QString& path, bool includeGroupTypes);
    TMetaDocument* commonTypeOfPaths(const QStringList& paths);
    // {category word, type id}; {"other", 0} when no type accepts the path.
    std::pair<QString, int32_t> categoryOfPath(const QString& path) const;
    bool anyTypeAcceptsUrls(const QList<QUrl>& urls) const;

    // --- open documents ---
    void addDocument(TDocument* document);
    void removeDocument(TDocument* document);
    const QList<TDocument*>& documents() const { return m_documents; }
    TDocument* documentBySessionId(TDocSessionId id) const { return m_documentsById.value(id); }
    void registerView(IDocView* view);
    void unregisterView(IDocView* view);
    // The registered view of that id, or null.
    IDocView* viewById(int64_t id) const { return m_views.value(id); }
    // The callback answers 1 to stop.
    void forEachView(const std::function<int(IDocView*)>& callback);
    TDocument* findDocumentOfFile(TMetaDocument* type, const QString& pathUnion);
    TDocument* findDocumentOfType(TMetaDocument* type) const;
    QList<TDocument*> documentsOfType(TMetaDocument* type) const;
    QList<TDocument*> documentsWithViews(TMetaDocument* type) const;
    void forEachDocument(TMetaDocument* type, const std::function<int(TDocument*)>& callback);
    void forEachDocumentView(const std::function<int(TDocument*, IDocView*)>& callback);
    bool hasDocumentWithSessionId(TDocSessionId id) const { return m_documentsById.contains(id); }
    bool isLiveDocument(const TDocument* document) const;
    QList<TDocSessionId> sessionIds() const;
    // Retained pointers to the documents whose reference count is not 0.
    QList<TRetainPtr<TDocument>> liveDocuments() const;
    TDocumentSourceInfo sourceInfoOfSession(TDocSessionId id) const;
    bool isViewOfAnyDocument(IDocView* view) const;
    void clearMarks(TMetaDocument* type);
    void refreshAllViewTitles();
    bool isAnyDocumentModified();
    bool isAnyDocumentBusy(TFileGroup* group, bool tellUser);
    void rearmSaveQuestions();
    void addToFavouriteFiles(TDocument* document);
    static QStringList allFilePaths(const QList<TDocument*>& documents);
    // "<", any text, then ">." and the type's default extension.
    static bool isUntitledPlaceholder(const QString& path, const TMetaDocument* type);

    // --- opening (each returns retained documents; empty: nothing opened) ---
    TRetainPtr<TDocument> openFile(QWidget* window, TMetaDocument* type, const QString& path, int insertMode,
                                   bool typeOption, bool skipReuse, int openFlags, const TOpenContext& context,
                                   const TDocViewPlacement& placement);
    TRetainPtr<TDocument> openPath(QWidget* window, const QString& path, const TDocViewPlacement& placement);
    QList<TRetainPtr<TDocument>> openFiles(QWidget* window, const QStringList& paths,
                                           const TDocViewPlacement& placement);
    QList<TRetainPtr<TDocument>> openFilesOfType(QWidget* window, const QStringList& paths, TMetaDocument* type,
                                                 bool noProjectInsertion, bool typeOption, int openFlags,
                                                 const TOpenContext& context, const TDocViewPlacement& placement);
    TRetainPtr<TDocument> openFilesOneByOne(QWidget* window, TMetaDocument* type, const QStringList& paths,
                                            int insertMode, const TOpenContext& context,
                                            const TDocViewPlacement& placement);
    TRetainPtr<TDocument> openAsNewDocument(QWidget* window, TMetaDocument* type, int option, const QString& path,
                                            bool typeOption, int insertMode, const TDocViewPlacement& placement);
    // The open file selector of a type: opens what the user chose; empty
    // when cancelled. suffixText: null for the type's filters, empty for all
    // files, else one filter for that suffix. selectionMode 1 allows several
    // files where the type does.
    QList<TRetainPtr<TDocument>> browseAndOpen(QWidget* window, TMetaDocument* type, const QString& caption,
                                               bool noProjectInsertion, bool typeOption, int selectionMode,
                                               const char* suffixText, const TOpenContext& context,
                                               const QString* priorityFolder);
    // The same selector; only returns the chosen paths (true when any).
    bool browseForFiles(QWidget* window, TMetaDocument* type, const QString& caption, int selectionMode,
                        QStringList& paths, int selectorOption, const char* suffixText,
                        const QString* priorityFolder);
    // Completes the base names of the type's templates; null for an unknown key.
    QCompleter* createTemplateNameCompleter(const QByteArray& typeKey, QObject* parent);
    void openRecentFile(const QString& pathUnion, int32_t typeId);
    void openRecentFromAction(QAction* action, int32_t typeId);
    void openFilesFromClipboard();
    // Used once by the next openRecentFile; null clears it.
    void setPendingPlacement(std::unique_ptr<TDocViewPlacement> placement);
    const TDocViewPlacement* pendingPlacement() const { return m_pendingPlacement.get(); }
    // Queues _Open (list) on the manager.
    void openLater(const QStringList& paths);

    // --- closing, reverting, deleting (main thread) ---
    // Asks every document; closes every view when all agreed. False when
    // one refused: then nothing is closed.
    bool closeAll();
    bool canCloseAll();
    // Asks the closable documents of the group (all with none); closes nothing.
    bool queryCloseDocuments(TFileGroup* group);
    // Closes every view of every live document, without a question.
    void closeAllViews();
    void storeViewStates();
    void prepareAllForSaveAll();
    // The documents of the type (every type when null, or with excludeType
    // every type but it) that pass the filter, in list order, or sorted by
    // display name.
    QList<TRetainPtr<TDocument>> collectDocuments(TMetaDocument* type, TFileGroup* group, bool sorted,
                                                  bool viewsRequired, bool modifiedOnly, bool includeBackgroundSaving,
                                                  bool viewOrUserRequired, bool skipFileGroupTypes, bool excludeType);
    void collectDocuments(TMetaDocument* type, bool sorted, TDocumentFilter& filter);
    static bool compareDocumentsByDisplayName(TDocument* a, TDocument* b);
    // Reloads the document from its file, at the place of its view.
    void revertDocument(TDocument* document, bool force);
    // Deletes the files in order and tells every document of each deleted
    // one; stops with a warning at the first file that cannot go.
    void deleteFiles(const QStringList& paths, bool knownInUse);
    // Queues deleteFiles, so that it runs after the asking document closed.
    void deleteFilesLater(const QStringList& paths);
    // Tells the renamed document's clients, emits signalRenamedDocument and
    // gives every document the pairs of old and new paths.
    void notifyFileRenamed(const QStringList& oldPaths, const QStringList& newPaths, TDocument* renamed);

signals:
    void signalModifiedDocument(TDocument& document);
    void signalDocumentUpdatedChangeStatus(TDocSessionId id);
    void signalAddedDocument(TDocument* document);
    void signalAboutToDestroyDocument(TDocument& document);
    void signalRenamedDocument(TDocument* document);
    void signalNewActiveView(IDocView* view);
    void signalAboutToOpenMultipleFiles(TPathVector paths);
    void signalAboutToOverwrite(TPath path);

public slots:
    void _Open(QString path);
    void _Open(QStringList paths);

private slots:
    void _UpdatedDocumentChangeStatus();

private:
    void resetTypeCaches();
    void fillTypeCaches();
    // Inserts into the project when the type is project-tracked.
    void insertIntoProject(TDocument* document, int insertMode, const TDocViewPlacement& placement);
    bool closeForReopen(QWidget* window, TMetaDocument* type);

    TFilePathHistory m_history;
    TRecentFolderHooks m_recentFolders;
    std::unique_ptr<TDocViewPlacement> m_pendingPlacement;
    QHash<QByteArray, TMetaDocument*> m_typesByKey;
    QHash<int32_t, TMetaDocument*> m_typesById;
    QList<TMetaDocument*> m_types;
    QHash<int32_t, QByteArray> m_keysById;
    QHash<QByteArray, int32_t> m_idsByKey;
    QHash<int64_t, IDocView*> m_views;
    QList<int32_t> m_primaryTypeIds;
    QList<QByteArray> m_primaryTypeKeys;
    uint32_t m_primaryTypeMask = 0;
    QList<TMetaDocument*> m_primaryTypes;
    QList<TMetaDocument*> m_openableTypes;
    TProject* m_project = nullptr;
    QList<TDocument*> m_documents;
    QHash<TDocSessionId, TDocument*> m_documentsById;
    bool m_lastOfBatch = false;
    QString m_templateVariant;
};

// "Please save the file first.", with the quoted name below when given, as
// a message that goes by itself.
void ShowPleaseSaveFirst(const QString& name);
QString PleaseSaveFirstText(const QString& name);

// The application-wide object named "FileItem" that views of file items
// pass as the icon context; made on first use, kept until exit.
QObject* FileItemIconContext();
