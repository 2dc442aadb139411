#pragma once

// TDocument: the common base of every document the program opens (audio
// files, montages, scripts, videos, pictures, file groups, templates, the
// pseudo-project). It carries the document type, its file paths or its
// untitled name, the modified state and its signals, an intrusive reference
// count whose last release deletes the document on the main thread, a lock
// counter that marks it as being processed, the registries of its views and
// of the objects that use it, and the virtual operations (prefix doc_)
// through which the manager, the project and the workspaces drive every
// document type. It is also an item model, empty in the base.
//
// Documents live on the main thread. The reference count and the lock
// counter are atomic and may change on any thread; everything else is main
// thread only.

#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/controllable_parameter_proxy.h"
#include "lib.qtx/source/documents/doc_memento.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/save_request.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class AVariablesRegistry;
class QDebug;
class TClientOfDocumentsProxy;
class TDocManager;
class TFilePathUnion;
class TFileSelector;
class TMetaDocument;

// The untitled name asked for: a name (empty: the type's default) and
// whether it is a given default rather than derived from a file.
struct UntitledNameSpec
{
    QString name;
    bool generic = false;
};

// A tab's decoration: a state (3 modified) and a colour.
struct TDocDecoration
{
    int32_t state = 0;
    QColor colour;
};

class TDocument : public QAbstractItemModel, public AControllableParameterProxy
{
    Q_OBJECT

public:
    // Flags of doc_displayName.
    enum EDisplayNameFlag : unsigned {
        kNameWithExtension = 0x1,
        kNameModifiedMark = 0x4, // " *" while modified
        kNameBase = 0x8,         // untitled: the base name without number
    };
    // Flags of doc_fileNamesText.
    enum EFileNamesFlag : unsigned {
        kNamesWithExtension = 0x1,
        kNamesTypeExtensions = 0x2, // the extension when the type shows extensions
        kNamesFullPath = 0x4,
        kNamesWithFolder = 0x8,
        kNamesQuoted = 0x10,
        kNamesModifiedMark = 0x20,
    };

    // Registers with the manager last.
    explicit TDocument(TMetaDocument* type, const QString& path = {}, const UntitledNameSpec& untitled = {});
    // A new untitled document of the model's type, manager and recent-files flag.
    explicit TDocument(const TDocument& model);
    // Unregisters from the manager and runs the destruction callback.
    ~TDocument() override;

    // --- reference count (any thread but the real-time ones) ---
    void retain() const noexcept { m_referenceCount.fetch_add(1); }
    // The release that reaches 0 deletes the document on the main thread;
    // elsewhere it posts an event to it, so a real-time thread never holds
    // the last reference.
    static void release(TDocument* document) noexcept;
    int32_t referenceCount() const noexcept { return m_referenceCount.load(); }

    // --- lock counter (any thread) ---
    void lock();
    void unlock();
    bool isLocked() const { return m_lockCount.load() != 0; }

    // --- paths and names ---
    TMetaDocument* type() const { return m_type; }
    TDocManager* manager() const { return m_manager; }
    TDocSessionId sessionId() const { return m_sessionId; }
    const QStringList& filePaths() const { return m_filePaths; }
    QString filePath(int index = 0) const;
    bool hasFilePath() const { return !m_filePaths.isEmpty(); }
    bool isUntitled() const { return m_filePaths.isEmpty(); }
    // "<" + session id + ">." + the type's default extension.
    QString untitledKey() const;
    // The first path, or the untitled key.
    QString documentKey() const;
    QString folder() const;
    QString folderOrDefault();
    TFilePathUnion filePathUnion() const;
    // The names of filePathUnion and its folder in parentheses.
    QString filePathUnionText() const;
    void setFirstFileName(const QString& name);
    void appendFilePath(const QString& path);
    void bindToPaths(const QStringList& paths, bool fileOnDisk);
    void bindToPath(const QString& path, bool fileOnDisk);
    void setUntitledName(const UntitledNameSpec& untitled);
    // Numbers the untitled name so that no other shown document has it.
    void makeUntitledName(const UntitledNameSpec& untitled = {});
    int32_t untitledNumber() const { return m_untitledNumber; }
    const QString& untitledBaseName() const { return m_untitledBaseName; }
    bool isUntitledNameGeneric() const { return m_untitledNameIsGeneric; }
    const QString& untitledDisplayName() const { return m_untitledDisplayName; }
    bool isFileOnDisk() const { return m_fileOnDisk; }
    void setSource(TDocSessionId sourceId);
    TDocSessionId sourceId() const { return m_sourceId; }
    const QString& sourcePath() const { return m_sourcePath; }
    bool hasDefaultUntitledName() const;
    QString suggestedBaseName() const;
    QString suggestedBaseNameOrType() const;
    // kind 0 full path, 1 folder, 2 folder name, 3 file name, 4 base name,
    // 5 extension; every path joined by " | ".
    QString fileNameText(int kind) const;
    void copyFileNameText(int kind) const;
    QString fileTypeIdsText();
    QByteArray firstFileSuffix() const;
    void revealInFileManager();
    void viewCaptionAndTip(QString* caption, QString* tip, uint8_t flags);

    // --- change status ---
    void setDataChanged(bool changed);
    void resetChangeStatus();
    bool isDataChanged() const { return m_dataChanged; }
    bool shownChangeStatus() const { return m_shownChangeStatus; }
    bool needsSaveQuestion();
    bool isSaveQuestionEnabled() const { return m_saveQuestionEnabled; }
    void setSaveQuestionEnabled(bool enabled) { m_saveQuestionEnabled = enabled; }
    bool saveListCheck() const { return m_saveListCheck; }
    void setSaveListCheck(bool checked) { m_saveListCheck = checked; }
    bool traversalMark() const { return m_traversalMark; }
    void setTraversalMark(bool mark) { m_traversalMark = mark; }

    // --- views, clients, users ---
    const QList<IDocView*>& views() const { return m_views; }
    bool hasViews() const { return !m_views.isEmpty(); }
    // Called by the views themselves; a new view clears the closing flag.
    void addView(IDocView* view);
    void removeView(IDocView* view);
    void refreshViewTitles();
    void relayToFirstView();
    int askViews(int a, int b, int c);
    bool anyView(const std::function<bool(IDocView*)>& predicate) const;
    void addClient(TClientOfDocumentsProxy* client);
    void removeClient(TClientOfDocumentsProxy* client, bool oneUse);
    void notifyClients();
    bool hasClients() const { return !m_clients.isEmpty(); }
    // Clients other than views: objects that reference this document.
    int clientCount() const { return int(m_clients.size()); }
    bool isClosing() const { return m_closing; }
    // Activates the first view later, from the event loop.
    void activateAnyViewLater();

    // --- owner, recent files, temporary state ---
    TDocument* ownerOrSelf();
    void setOwner(TDocument* owner) { m_owner = owner; }
    TDocument* linkedDocument() const { return m_linkedDocument.data(); }
    void recordInRecentFiles();
    bool isRecentFileRecordable() const;
    bool recordsInRecentFiles() const { return m_recordInRecentFiles; }
    void setRecordInRecentFiles(bool record) { m_recordInRecentFiles = record; }
    void markTemporary();
    bool isTemporary() const { return m_temporary; }
    const QString& temporaryPath() const { return m_temporaryPath; }
    void setTemporaryPath(const QString& path) { m_temporaryPath = path; }
    const QString& projectInsertionText() const { return m_projectInsertionText; }
    void setProjectInsertionText(const QString& text) { m_projectInsertionText = text; }
    const QDateTime& creationTime() const { return m_creationTime; }
    void setDestructionCallback(std::function<void(TDocument*)> callback) { m_destructionCallback = std::move(callback); }

    // --- saving (main thread) ---
    // The one procedure through which every save writes: the overwrite
    // policy, the target, the write and the bookkeeping after it.
    bool saveTo(QWidget* parent, const TFileFormatPtr& format, const QString& path, const TSaveRequest& request,
                const TSaveOptionsPtr& options, TOverwritePolicy policy, bool wait);
    // Saves each with doc_save, type by type in the manager's order, the
    // project last; stops at the first failure.
    static bool saveDocumentsInTypeOrder(QWidget* parent, const QList<TDocument*>& documents);
    // An untitled document asks the question (when given) and then for a
    // name; whether it has a path afterwards.
    bool askSaveUntitled(QWidget* parent, const QString& question);
    // A path and no unsaved changes; otherwise, verbose, asks to save first.
    bool checkSavedForOperation(bool verbose);

    // --- closing, renaming, reverting (main thread) ---
    // Unless the program quits, the close question must agree; then the
    // project closes the document's file items.
    bool close(QWidget* parent, bool force);
    // Renames the document's file (or its untitled name); oldPaths receives
    // the paths it had. False, with a message, when refused.
    bool rename(const QString& newPath, QStringList* oldPaths);
    // Set while the manager reverts the document, until it is deleted.
    bool isBeingReverted() const { return m_beingReverted; }
    void setBeingReverted() { m_beingReverted = true; }

    static QList<TRetainPtr<TDocument>> retainAll(const QList<TDocument*>& documents);
    static QString BracketedText(const QString& text);
    static QString StripBrackets(const QString& text);

    // --- item model: empty ---
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // --- controllable parameters: none ---
    void setParameterValue(const TControllableParameter&, double, int) override {}
    void triggerParameter(const TControllableParameter&) override {}
    double parameterValue(const TControllableParameter&) const override { return -1.0; }

    // --- virtual operations ---
    virtual void doc_destroy();
    virtual QIcon doc_icon(QObject* context);
    virtual bool doc_isBlank() const { return false; }
    virtual QDateTime doc_modificationTime();
    virtual TDocMementoPtr doc_createMemento() { return {}; }
    virtual bool doc_restoreMemento(const TDocMementoPtr&) { return false; }
    virtual void doc_prepareForSaveAll() {}
    virtual void doc_onActivated() {}
    virtual void doc_onViewClosing(IDocView*) {}
    virtual bool doc_togglePlayback() { return false; }
    virtual void doc_stopPlayback() {}
    virtual bool doc_isBeingPlayed() { return false; }
    virtual bool doc_canPlay() { return false; }
    virtual bool doc_syncSaveOnClose() { return true; }
    virtual void doc_renameWithDialog(QWidget* parent);
    virtual void doc_deleteFile(bool verbose);
    // Index -1 renames the untitled name; otherwise the file at the index
    // is renamed on disk and the two lists receive the old and new path.
    virtual bool doc_doRenameAs(const QString& newPath, QStringList* oldPaths, QStringList* newPaths, int index);
    virtual bool doc_canRenameTo(const QString& path, QString* existing);
    virtual bool doc_prepareRename() { return true; }
    virtual bool doc_canRename(bool) { return true; }
    virtual bool doc_canRevealFile();
    virtual bool doc_onReferencedFileRenamed(TDocument*, const QString&, const QString&) { return false; }
    // False for a virtual, untitled or unwritten document, one saving in
    // the background and, verbose, one that other documents reference.
    virtual bool doc_canDelete(bool verbose, QStringList* paths);
    virtual bool doc_onFileDeleted(const QString&) { return false; }
    virtual bool doc_isRecentFileCandidate(const QStringList&) { return m_recordInRecentFiles; }
    virtual int doc_combinedState(int argument, unsigned flags);
    virtual QString doc_defaultFolder() { return {}; }
    virtual bool doc_isFile(const QString& path);
    virtual QString doc_fileNamesText(unsigned flags, QString* folder = nullptr);
    virtual QString doc_extraTitleInfo() { return {}; }
    virtual TDocDecoration doc_decoration(const TDocDecoration& in, bool plain);
    virtual QString doc_displayName(unsigned flags);
    virtual bool doc_isModified() { return m_dataChanged; }
    virtual bool doc_canReopen() { return true; }
    virtual bool doc_refersTo(TDocument*) { return false; }
    virtual void doc_onReferencedDocumentChanged(TDocument*) {}
    virtual QString doc_closeQuestion(unsigned flags);
    virtual TRetainPtr<TDocument> doc_cloneIntoProject(QObject*, int) { return {}; }
    virtual TRetainPtr<TDocument> doc_clone(int, const TSaveOptionsPtr&) { return {}; }
    virtual bool doc_canSave(bool) { return true; }
    virtual bool doc_save(QWidget* parent, const QString& helpToken, bool wait);
    virtual void doc_discardChanges() {}
    virtual void doc_refreshAfterSave(bool) {}
    virtual void doc_showInfo();
    // The path to write: the same path, a unique one, or empty when the
    // file is in use or the user cancelled; an old file kept as a backup
    // gets its new name here.
    virtual QString doc_prepareSaveTarget(const QString& path, const TFileFormatPtr& format,
                                          const TSaveOptionsPtr& options, TOverwritePolicy policy, bool newLocation);
    // Lets the user choose a name and saves there; the path written, or empty.
    virtual QString doc_letUserSelectNameAndOptionsForLaterSaving(QWidget* parent, bool wait,
                                                                  const TSaveRequest& request,
                                                                  const TFileFormatPtr& format,
                                                                  const TSaveOptionsPtr& options,
                                                                  const QString& helpToken);
    // The dialog may turn the request into a copy (mode 4).
    virtual bool doc_runSaveAsDialog(TFileSelector* selector, const QByteArray& fileTypeKey,
                                     TSaveRequest& request, bool remember, const TSaveOptionsPtr& options,
                                     const char* settingsKey);
    virtual bool doc_adjustPathForFormat(QString*, const TFileFormatPtr&) { return true; }
    virtual std::shared_ptr<AVariablesRegistry> doc_createVariablesRegistry() { return {}; }
    virtual bool doc_saveAsTemplate(QWidget* parent, const QString& name);
    virtual bool doc_isSavingInBackground() { return false; }
    virtual TRetainPtr<TDocument> doc_createTemplateDocument(QWidget*, QString*, bool*) { return {}; }
    virtual void doc_onTemplateSaved() {}
    virtual bool doc_fileTypeIds(QList<QByteArray>* ids, int kind);
    // When the file is on disk, the manager reloads the document from it.
    virtual void doc_revert(bool ask);
    virtual bool doc_queryClose(QWidget* parent, int flags, bool force);
    virtual bool doc_isBusy(bool verbose, int purpose);
    virtual TFileFormatPtr doc_defaultFileFormat(const TSaveRequest&, const QString&);
    virtual bool doc_savedFilePaths(bool verbose, QStringList* paths);
    virtual void doc_setUser(bool release, int kind, void* user);
    virtual bool doc_isTypeVirtual();
    virtual bool doc_isTypeReadOnly();
    virtual void doc_setClosing(bool closing) { m_closing = closing; }
    // The bookkeeping after a write: adopting the new path, the change
    // status, the recent files, signalSaved.
    virtual void doc_onWritten(const TSaveRequest& request, const TFileFormatPtr& format, const QStringList& newPaths,
                               const QStringList& oldPaths, const QString& oldDisplayName,
                               const TSaveOptionsPtr& options);
    virtual bool doc_setFilePaths(const QStringList& paths);
    virtual bool doc_isNewLocation(const QStringList& paths);
    virtual QString doc_defaultSaveName();
    virtual QString doc_infoText();
    virtual void doc_saveDialogExtra(QString*) {}
    virtual void doc_onLastViewClosed() {}
    virtual void doc_onNewFilePath();
    virtual bool doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                                 const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options,
                                 bool wait);
    virtual bool doc_writeSpecial(QWidget*, const QString&, const TSaveOptionsPtr&) { return true; }

signals:
    void signalAboutToBeDestroyed(const TDocument* document);
    void signalSaved();
    void signalNewFilePath();
    void signalDataChanged();
    void signalUpdatedChangeStatus();
    void signalDesiredCurrentIndex(QModelIndex index,
                                   QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect);
    void signalAboutToSave();
    void signalLockedDocument(bool locked);

public slots:
    IDocView* _ActivateAnyView();

private slots:
    void _notifyAllDataChanged();
    void _DataChanged();

protected:
    // A file group's count starts far below 0, so that releases never
    // delete it: its owner does.
    TDocument(TMetaDocument* type, const QString& path, const UntitledNameSpec& untitled,
              int32_t initialReferenceCount);

private:
    friend class TClientOfDocumentsProxy;
    friend class TDocManager;

    // On the main thread: destroys when unreferenced and without clients;
    // elsewhere: repeats the release on the main thread later.
    void deferredDestroy();
    void registerWithManager();
    void resetUntitledState();

    mutable std::atomic<int32_t> m_referenceCount{0};
    TMetaDocument* m_type = nullptr;
    QPointer<TDocument> m_owner;
    QPointer<TDocument> m_linkedDocument;
    bool m_recordInRecentFiles = false;
    QStringList m_filePaths;
    bool m_saveQuestionEnabled = true;
    TDocSessionId m_sourceId;
    QString m_sourcePath;
    QString m_temporaryPath;
    TDocManager* m_manager = nullptr;
    std::atomic<int32_t> m_lockCount{0};
    QString m_projectInsertionText;
    QDateTime m_creationTime;
    std::vector<void*> m_users; // sorted
    bool m_closing = false;
    bool m_temporary = false;
    int32_t m_untitledNumber = 0;
    QString m_untitledBaseName;
    bool m_untitledNameIsGeneric = false;
    QString m_untitledDisplayName;
    std::function<void(TDocument*)> m_destructionCallback;
    bool m_fileOnDisk = true;
    bool m_saveListCheck = false;
    bool m_traversalMark = false;
    bool m_beingReverted = false;
    bool m_dataChanged = false;
    bool m_shownChangeStatus = false;
    TDocSessionId m_sessionId;
    QList<IDocView*> m_views;
    struct TClientUse
    {
        TClientOfDocumentsProxy* client;
        int32_t uses;
    };
    QList<TClientUse> m_clients;
};

// Holds a document retained and locked: every long operation on a document
// holds one, so that doc_isBusy reports it as being processed. Any thread.
class TDocumentLocker
{
public:
    TDocumentLocker() = default;
    explicit TDocumentLocker(TDocument* document);
    ~TDocumentLocker();
    TDocumentLocker(const TDocumentLocker&) = delete;
    TDocumentLocker& operator=(const TDocumentLocker&) = delete;

    // Unlocks the old document, retains and locks the new one.
    void reset(TDocument* document);
    TDocument* document() const { return m_document.get(); }

private:
    TRetainPtr<TDocument> m_document;
    bool m_locked = false;
};

// An object told about the documents it uses (another document that
// references them, a view). It keeps the set of those documents and leaves
// each of them when it goes.
class TClientOfDocumentsProxy
{
public:
    TClientOfDocumentsProxy() = default;
    TClientOfDocumentsProxy(const TClientOfDocumentsProxy&) = delete;
    TClientOfDocumentsProxy& operator=(const TClientOfDocumentsProxy&) = delete;
    virtual ~TClientOfDocumentsProxy();

    // A document the client uses changed its files.
    virtual void documentNotification(TDocument* document) = 0;

    const std::vector<TDocument*>& documents() const { return m_documents; }

private:
    friend class TDocument;

    std::vector<TDocument*> m_documents; // sorted
};

// Whether the program quits without further questions.
bool IsQuittingIrreversibly();

// The file names text with flags 9.
QDebug operator<<(QDebug debug, TDocument* document);

// "QItemSelectionModel::SelectionFlags"; once per process.
void RegisterDocumentMetaTypes();
