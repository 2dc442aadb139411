#pragma once

// TFileGroup: the document of one file group, the files the user keeps
// together in one tab workspace. It holds an ordered list of owned file
// items with an index by id, the active item and the history of activated
// items, the one document type of all its items, and the layout record of
// its tab groups. Its title is a name (the untitled name of the document);
// it is written into the project file, into a group file ("wfg", root
// "WFileGroup") or as a text list of paths. The project owns the groups and
// deletes them: releases of retained pointers never delete a group.
// Main thread only.

#include "foundation/containers/any.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/edit_area_layout.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMimeData>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QStandardItem>

#include <cstdint>
#include <optional>

class QDataStream;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// The file-group document type, "FileGroup".
class TFileGroupMetaDocument : public TMetaDocument
{
public:
    TFileGroupMetaDocument();
    ~TFileGroupMetaDocument() override;

    // A group file opens as a new group of the project, with fresh ids and
    // named after the file in brackets: the group is not bound to the file.
    TRetainPtr<TDocument> openDocument(QWidget* window, const QString& path, const TDocMementoPtr& memento,
                                       bool typeOption, bool flag, bool skipReuse, const TOpenContext& context,
                                       bool* handled) override;
    // A new group of the project (kind 2, a new id).
    TRetainPtr<TDocument> createDocument(QWidget* window, TDocument* source, int flags, bool fromTemplate) override;
    // A file group is never bound to a file.
    TRetainPtr<TDocument> createBoundToPath(QWidget* window, const QString& path) override;
};

// The type that file groups use: the one constructed at start, else one
// made on first use. Registered with the current document manager.
TMetaDocument* FileGroupMetaDocument();

// What the project puts on the archive's scope stack while it writes its
// groups: paths whose items are left out, the project folder, and, when a
// project is written with its files elsewhere, each file's new path.
struct TProjectSerializerHelper
{
    QStringList excludedPaths;
    TPath folder;
    std::optional<QHash<QString, QString>> pathMap;
};

// What a reader of group records gets on the scope stack: the folder the
// record's relative paths start from.
struct TFileItemContext
{
    TPath folder;
};

// The files of several dragged file tabs: their ids beside the URLs.
class TFileItemMimeData : public QMimeData
{
public:
    TFileItemMimeData() = default;
    TFileItemMimeData(const TFileItemMimeData& other);
    TFileItemMimeData* clone() const { return new TFileItemMimeData(*this); }

    QList<TFileItemId> itemIds;
};

class TFileGroup : public TDocument
{
    Q_OBJECT

public:
    // The group's head cell in the project model.
    class TModelItem : public QStandardItem
    {
    public:
        explicit TModelItem(TFileGroup* group);
        ~TModelItem() override;
        QVariant data(int role = Qt::UserRole + 1) const override;
        void setData(const QVariant& value, int role = Qt::UserRole + 1) override;
        QStandardItem* clone() const override { return new TModelItem(m_group); }
        int type() const override { return 1002; }
        bool operator<(const QStandardItem& other) const override;
        TFileGroup* fileGroup() const { return m_group; }

    private:
        TFileGroup* m_group;
    };

    static constexpr int kActivationHistoryCapacity = 100;
    // Of a call of addFiles, this many items open; the others stay closed.
    static constexpr int kOpenedByAddFiles = 10;
    // Group files larger than this are foreign; they are not read.
    static constexpr qint64 kMaxGroupFileSize = 64 * 1024 * 1024;

    TFileGroup(TFileGroupId id, const TProjectFunction& functions);
    ~TFileGroup() override;

    TFileGroupId groupId() const { return m_groupId; }
    static QString displayTitleOf(TFileGroup* group);
    QIcon groupIcon();
    TEditAreaLayout& layout() { return m_layout; }
    int32_t pendingLayoutRequest() const { return m_pendingLayoutRequest; }
    void setPendingLayoutRequest(int32_t kind) { m_pendingLayoutRequest = kind; }
    TModelItem* modelItem() const { return m_modelItem; }

    // --- items ---
    const QList<TFileItem*>& items() const { return m_items; }
    TFileItem* item(TFileItemId id) const { return m_index.value(id); }
    // Gives a new id to an item without one; reports its paths as gained.
    void addItem(TFileItem* item);
    // Reports its paths as lost; the item is not deleted.
    void removeItem(TFileItem* item);
    void deleteItem(TFileItem* item);
    void clearItems();
    void setItemOpened(TFileItem* item, bool opened);
    // Items of the existing files of project-tracked types; the first ten open.
    void addFiles(const QStringList& paths);
    // A new group id, new item ids, the same item active.
    void renewIds();

    // --- queries (a null type: any type) ---
    QList<TFileItem*> openedItems(TMetaDocument* type) const;
    QList<TFileItem*> closedItems(TMetaDocument* type) const;
    QList<TFileItem*> itemsOfType(TMetaDocument* type) const;
    int countClosedItems(TMetaDocument* type) const;
    QList<TFileItem*> itemsAmong(const QList<TFileItem*>& items) const;
    static QList<TFileItem*> filterItemsOfType(const QList<TFileItem*>& items, TMetaDocument* type);
    QList<QUrl> fileUrlsOfType(TMetaDocument* type) const;
    TFileItem* findItemByFilePaths(const TFilePathUnion& paths) const;
    TFileItemId itemIdOfDocument(const TDocument* document) const;
    TFileItem* itemOfDocument(const TDocument* document) const;
    TFileItem* firstItemNotOfDocumentId(TDocSessionId id) const;
    bool containsDocument(const TDocument* document) const { return itemOfDocument(document) != nullptr; }
    QList<TDocument*> openDocuments() const;
    bool hasModifiedDocuments() const;
    bool hasPersistentItems() const;
    int countVolatileItems() const;

    // --- state ---
    void setDirty();
    bool isDirty() const { return m_dirty; }
    // Whether the has-modified-documents flag changed.
    bool updateHasModifiedDocuments();
    void updateSoloMetaDoc(TMetaDocument* candidate);
    void setSoloMetaDoc(TMetaDocument* type);
    TMetaDocument* soloMetaDoc() const { return m_soloMetaDoc; }
    TFileItemId activeItemId() const { return m_activeItemId; }
    TFileItem* activeItem() const { return item(m_activeItemId); }
    // Whether the active item changed.
    bool setActiveItem(TFileItemId id);
    const QList<TFileItemId>& activationHistory() const { return m_activationHistory; }
    // The newest opened item of the history; drops the ids of closed and
    // missing items on the way.
    TFileItemId lastActivatedOpenedItemId();
    bool ensureSomeValidActiveFileItemIfPossible(TFileItemId excluded);

    // --- persistence ---
    void writeRecord(TArchiveSerializer& writer, const TArchiveKey& key);
    // False when the section is absent; unreadable items are dropped.
    [[nodiscard]] bool readRecord(TArchiveDeserializer& reader, const TArchiveKey& key);
    [[nodiscard]] bool writeGroupFile(const QString& path, const TAny& context);
    [[nodiscard]] bool readGroupFile(const QString& path, const TAny& context);
    // The regular save; refused while the project is busy.
    [[nodiscard]] bool writeGroupFileAt(const QString& path);
    // The paths of every item, one a line; the target path ending in "txt",
    // or empty when it could not be written.
    QString exportFilePathsAsText(const QString& path);
    void writeToStream(QDataStream& stream) const;
    static QByteArray layoutToBytes(const TEditAreaLayout& layout);

    // Asks (when asked to) before the project removes the group and closes
    // its documents (when asked to); false when the user declined.
    bool confirmAndClose(bool closeDocuments, bool ask);

    // The project model's row: the head cell and three empty cells.
    static QList<QStandardItem*> modelRow(TFileGroup* group);

    // --- document operations ---
    bool doc_isModified() override { return m_hasModifiedDocuments; }
    // The template dialog: the group itself, written with or without its
    // items by the project's template mode; nothing when cancelled.
    TRetainPtr<TDocument> doc_createTemplateDocument(QWidget* parent, QString* name, bool* fromDialog) override;
    void doc_onTemplateSaved() override;
    bool doc_onReferencedFileRenamed(TDocument*, const QString&, const QString&) override { return true; }
    bool doc_writeToFile(QWidget* parent, const TFileFormatPtr& format, const QString& path,
                         const TSaveRequest& request, bool* adoptTarget, const TSaveOptionsPtr& options,
                         bool wait) override;

signals:
    void signalSoloMetaDoc(TFileGroup* group);
    void signalIsDirty();

private:
    void setGroupId(TFileGroupId id) { m_groupId = id; }
    void reportPaths(const TFileItem* item, TProjectFunction::EOpcode opcode) const;

    friend class TProject;

    TEditAreaLayout m_layout;
    TFileItemId m_activeItemId;
    int32_t m_pendingLayoutRequest = 0;
    QList<TFileItem*> m_items;
    QHash<TFileItemId, TFileItem*> m_index;
    TFileGroupId m_groupId;
    TModelItem* m_modelItem = nullptr;
    QList<TFileItemId> m_activationHistory;
    TMetaDocument* m_soloMetaDoc = nullptr;
    TProjectFunction m_projectFunction;
    bool m_dirty = false;
    bool m_hasModifiedDocuments = false;
};
