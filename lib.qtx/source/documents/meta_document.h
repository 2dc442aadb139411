#pragma once

// TMetaDocument: one document type. It knows the type's names, id and key,
// the file filters it opens and saves, the folders it remembers, its
// templates, its icon and the behaviour flags that the generic document
// code, the manager and the folder preferences read; it is also the factory
// of the type's documents and views. One instance per type registers with
// the document manager when constructed and unregisters when destroyed.
// Subclasses set their values in their constructors and override the
// factory operations. Main thread only.

#include "foundation/paths/file_dialog_filter.h"
#include "lib.qtx/source/documents/doc_memento.h"
#include "lib.qtx/source/documents/document.h"

#include <QtCore/QByteArray>
#include <QtCore/QFlags>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>
#include <utility>

class IDocView;
class QObject;
class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;
class TFilePathUnion;

// Splits file paths into the unions of several files that form one
// document (the two halves of a dual-mono pair).
class IFilePathUnionParser
{
public:
    virtual ~IFilePathUnionParser() = default;
    virtual QList<TFilePathUnion> parse(const QStringList& paths) const = 0;
};

// What the caller of an open passes through to the type unchanged.
using TOpenContext = std::function<void(TDocument*)>;

class TMetaDocument
{
public:
    enum class EFlag : uint32_t {
        MultipleSelection = 1u << 0,
        RecordInRecentFiles = 1u << 1,
        BackupOnSave = 1u << 2,
        NotAFile = 1u << 3,
        NeverAsksToSave = 1u << 4,
        ReopenReplaces = 1u << 5,
        ReopenReplacesConfirmed = 1u << 6, // the second flag of the pair
        FileGroupType = 1u << 7,
        ShowInformation = 1u << 8,
        NotDirectlyOpenable = 1u << 9,
        RevealAllowed = 1u << 10,
        NoSaveFolder = 1u << 11,
        ShowExtensions = 1u << 12,
        StripExtension = 1u << 13,
        KeepLastOpen = 1u << 14,
        ChangeOpenWithSave = 1u << 15,
        ResetOpen = 1u << 16,
        UseOpenFolderInFileBrowser = 1u << 17,
        KeepLastSave = 1u << 18,
        ChangeSaveWithOpen = 1u << 19,
        ResetSave = 1u << 20,
        UseSaveFolderInFileBrowser = 1u << 21,
        OpensThroughPreparation = 1u << 22,
        ProjectTracked = 1u << 23,
        PrimaryFileType = 1u << 24,
        FolderPreferences = 1u << 25,
        DefaultOpenFilter = 1u << 26,
    };
    Q_DECLARE_FLAGS(TFlags, EFlag)

    using TFilterBuilder = TFileDialogFilter (*)();
    using TSaveFilterBuilder = TFileDialogFilter (*)(const TSaveRequest& request, const TFileFormatPtr& format,
                                                     const TSaveOptionsPtr& options);

    // Sets the defaults and registers with the document manager.
    TMetaDocument(const char* key, int32_t id, const char* sortKey);
    // Unregisters.
    virtual ~TMetaDocument();
    TMetaDocument(const TMetaDocument&) = delete;
    TMetaDocument& operator=(const TMetaDocument&) = delete;

    // --- virtual operations ---
    // Whether the path's suffix is one of the open filters'.
    virtual bool acceptsFile(const QString& path, int flags);
    virtual bool acceptsThroughOtherTypes(const QString& path);
    virtual TRetainPtr<TDocument> openDocument(QWidget* window, const QString& path, const TDocMementoPtr& memento,
                                               bool typeOption, bool flag, bool skipReuse,
                                               const TOpenContext& context, bool* handled);
    virtual TRetainPtr<TDocument> prepareOpen(QWidget* window, const QString& path, int option, bool typeOption);
    virtual TRetainPtr<TDocument> createDocument(QWidget* window, TDocument* source, int flags, bool fromTemplate);
    virtual TRetainPtr<TDocument> createBoundToPaths(QWidget* window, const QStringList& paths);
    virtual TRetainPtr<TDocument> createBoundToPath(QWidget* window, const QString& path);
    virtual QString templatePath(const QString& name);
    virtual TDocMementoPtr createMemento();
    virtual QString variantName(const QString& path, int kind);
    virtual bool beginBatch(int count);
    virtual void endBatch();
    virtual IDocView* createView(QObject* parent, TDocument* document);
    virtual int classifyFile(const QString& path);
    virtual TRetainPtr<TDocument> openFile(QWidget* window, const QString& path, int kind);

    // --- identity ---
    int32_t id() const { return m_id; }
    const QByteArray& key() const { return m_key; }
    const QByteArray& sortKey() const { return m_sortKey; }
    const char* tag() const { return m_tag; }
    const QString& defaultExtension() const { return m_defaultExtension; }
    const QString& displayName() const { return m_displayName; }
    const QString& pluralName() const { return m_pluralName; }
    const QString& categoryWord() const { return m_categoryWord; }
    const QByteArray& recentListName() const { return m_recentListName; }
    const QByteArray& openActionKey() const { return m_openActionKey; }
    const QString& defaultUntitledName() const { return m_defaultUntitledName; }
    const char* backupSuffix() const { return m_backupSuffix; }
    int32_t order() const { return m_order; }
    int32_t openerTypeId() const { return m_openerTypeId; }
    IFilePathUnionParser* pathUnionParser() const { return m_pathUnionParser; }
    QByteArray mementoKey() const { return QByteArrayLiteral("Memento") + m_key; }
    std::pair<QString, QByteArray> nameAndKey() const { return {m_displayName, m_key}; }
    std::pair<int32_t, int32_t> overwritePolicy() const { return m_overwritePolicy; }
    const QList<QByteArray>& acceptedTypes() const { return m_acceptedTypes; }
    const QStringList& extraSuffixes() const { return m_extraSuffixes; }

    // --- flags ---
    TFlags flags() const { return m_flags; }
    bool testFlag(EFlag flag) const { return m_flags.testFlag(flag); }
    void setFlag(EFlag flag, bool on = true) { m_flags.setFlag(flag, on); }

    // --- filters ---
    // Built once from the open filter text, else the builder; an empty
    // result gets the entry of any type.
    const TFileDialogFilter& openFilter();
    // Built on every call.
    TFileDialogFilter saveFilter(const TSaveRequest& request, const TFileFormatPtr& format,
                                 const TSaveOptionsPtr& options) const;
    bool acceptsAll(const QStringList& paths);
    bool acceptsAllUrls(const QList<QUrl>& urls);
    bool acceptsDroppedFiles(const QStringList& paths);
    QStringList existingOpenablePaths(const QStringList& paths);

    // --- folders ---
    QString initialOpenFolder() const;
    QString currentSaveFolder() const;
    void updateOpenPathHistory(const QString& folder);
    void updateSavePathHistory(const QString& folder, bool force);
    const QString& lastOpenFolder() const { return m_lastOpenFolder; }
    const QString& lastSaveFolder() const { return m_lastSaveFolder; }
    const QStringList& favouriteFolders() const { return m_favouriteFolders; }
    void setFavouriteFolders(const QStringList& folders) { m_favouriteFolders = folders; }
    const QStringList& defaultFavouriteFolders() const { return m_defaultFavouriteFolders; }
    const QByteArray& lastUsedOpenFilter() const { return m_lastUsedOpenFilter; }
    void setLastUsedOpenFilter(const QByteArray& key) { m_lastUsedOpenFilter = key; }
    const QByteArray& lastUsedSaveFilter() const { return m_lastUsedSaveFilter; }
    void setLastUsedSaveFilter(const QByteArray& key) { m_lastUsedSaveFilter = key; }
    int32_t orientation() const { return m_orientation; }
    // Whether tabs of this type carry check boxes (pickers offer the
    // checked tabs); no type of the program sets it.
    bool hasTabCheckBoxes() const { return m_tabCheckBoxes; }
    void setTabCheckBoxes(bool on) { m_tabCheckBoxes = on; }

    // --- templates ---
    // The default template's path when that file exists, else empty.
    QString defaultTemplatePath();
    const QString& defaultTemplateName() const { return m_defaultTemplateName; }
    void setDefaultTemplateName(const QString& name) { m_defaultTemplateName = name; }

    // --- icons ---
    QIcon icon(QObject* context);
    // The icon with the small "save 10" icon in its lower right corner.
    QIcon iconForDisplay(QObject* context);
    void setIcon(const QIcon& icon);

    // --- settings (the type's settings group calls them) ---
    // Nothing for a type that is not a file.
    bool readSettings(TArchiveDeserializer& reader);
    void writeSettings(TArchiveSerializer& writer);

protected:
    int32_t m_openerTypeId = 0;
    QByteArray m_translationContext;
    QByteArray m_openActionKey;
    QString m_displayName;
    QString m_editorTitle;
    QString m_pluralName;
    QString m_categoryWord;
    QByteArray m_shortKey;
    QByteArray m_recentListName;
    QString m_openFilterText;
    QString m_saveFilterText;
    QStringList m_defaultFavouriteFolders;
    QStringList m_favouriteFolders;
    QString m_keyText;
    QString m_defaultTemplateName;
    IFilePathUnionParser* m_pathUnionParser = nullptr;
    TFilterBuilder m_openFilterBuilder = nullptr;
    TSaveFilterBuilder m_saveFilterBuilder = nullptr;
    QString m_allFilesLabel;
    QString m_defaultExtension;
    const char* m_tag = nullptr;
    const char* m_backupSuffix = "~";
    QString m_initialOpenFolder;
    QString m_lastOpenFolder;
    QString m_initialSaveFolder;
    QString m_lastSaveFolder;
    QByteArray m_lastUsedOpenFilter;
    QByteArray m_lastUsedSaveFilter;
    QByteArray m_iconName;
    int32_t m_order = 2147483647;
    QString m_defaultUntitledName;
    int32_t m_orientation = 0;
    QList<QByteArray> m_acceptedTypes;
    QStringList m_extraSuffixes;
    std::pair<int32_t, int32_t> m_overwritePolicy{1, 1};
    TFlags m_flags;

    // The open filter is built again on next use (after its text changed).
    void resetOpenFilter() { m_openFilterBuilt = false; }

private:
    const int32_t m_id;
    const QByteArray m_key;
    const QByteArray m_sortKey;
    TFileDialogFilter m_openFilter;
    bool m_openFilterBuilt = false;
    bool m_tabCheckBoxes = false;
    QIcon m_baseIcon;
    QHash<QByteArray, QIcon> m_iconCache;
    int32_t m_iconGeneration = -1;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TMetaDocument::TFlags)
