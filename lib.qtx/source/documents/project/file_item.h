#pragma once

// TFileItem: one file (or the two files of a dual-mono pair) of a file
// group, with its document type, whether its document has a tab and whether
// it stays in the project once closed. The item never holds its document:
// it keeps the document's session id and looks it up in the manager. Owned
// by its file group. Also the cells of its row in the project model.
// Main thread only.

#include "foundation/paths/file_path_union.h"
#include "lib.qtx/source/application/value_types.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "lib.qtx/source/documents/tab_color.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QStandardItem>

#include <cstdint>
#include <memory>

class QDataStream;
class TArchiveDeserializer;
class TArchiveSerializer;
class TDocument;
class TFileGroup;
class TMetaDocument;
class TProject;
struct TArchiveKey;

class TFileItem;

// Re-creates the document of an item that cannot simply be opened again,
// and names the item until then.
class IFileItemRestorer
{
public:
    virtual ~IFileItemRestorer() = default;
    virtual QString title() const = 0;
    // Null when it cannot; the item then opens its files itself.
    virtual TRetainPtr<TDocument> restore(TFileItem& item) = 0;
};

// The cell that holds nothing (the empty cells of group and folder rows).
class TVoidItem : public QStandardItem
{
public:
    TVoidItem();
    int type() const override { return 1001; }
    QStandardItem* clone() const override { return new TVoidItem; }
};

// The folder cell of a document type under a group (display mode 1): the
// type's plural name and icon; folders sort by the types' order values.
class TFileTypeFolderModelItem : public QStandardItem
{
public:
    TFileTypeFolderModelItem(TFileGroup* group, TMetaDocument* type);
    int type() const override { return 1003; }
    QStandardItem* clone() const override { return new TFileTypeFolderModelItem(m_group, m_type); }
    QVariant data(int role = Qt::UserRole + 1) const override;
    bool operator<(const QStandardItem& other) const override;
    TFileGroup* fileGroup() const { return m_group; }
    TMetaDocument* documentType() const { return m_type; }

private:
    TFileGroup* m_group;
    TMetaDocument* m_type;
};

class TFileItem
{
public:
    // The head cell of the item's row; sorts by serial.
    class TModelItem : public QStandardItem
    {
    public:
        explicit TModelItem(TFileItem* item);
        int type() const override { return 1004; }
        QVariant data(int role = Qt::UserRole + 1) const override;
        QStandardItem* clone() const override { return new TModelItem(m_item); }
        bool operator<(const QStandardItem& other) const override;
        TFileItem* fileItem() const { return m_item; }

    private:
        TFileItem* m_item;
    };

    // The open (1005), persistence (1006) and modification (1007) cells.
    class TStatusItem : public QStandardItem
    {
    public:
        TStatusItem(TProject* project, TFileItem* item, int kind);
        int type() const override { return m_kind; }
        QVariant data(int role = Qt::UserRole + 1) const override;
        void setData(const QVariant& value, int role = Qt::UserRole + 1) override;
        QStandardItem* clone() const override { return new TStatusItem(m_project, m_item, m_kind); }

    private:
        TProject* m_project;
        TFileItem* m_item;
        int m_kind;
    };

    explicit TFileItem(TMetaDocument* type);
    ~TFileItem();
    TFileItem(const TFileItem&) = delete;
    TFileItem& operator=(const TFileItem&) = delete;

    // Whether the flag changed.
    bool setOpen(bool open);
    bool setTemporary(bool temporary);
    void renewId();
    // Takes the group's id and a new id of its own, and returns that.
    TFileItemId assignNewId(TFileGroupId group);

    // Keeps the document's session id and a copy of its path union.
    void attachDocument(TDocument* document);
    // Forgets the document; a temporary item whose document does not go to
    // the recent files is no longer recorded.
    void documentDestroyed(TDocument* document);
    // The live document, looked up in the manager; null when none.
    TDocument* document() const;
    // The document, opened when needed: through the restorer, which goes
    // once it produced one; else by the manager; else made by the type for
    // the paths. Null when none of them gives one.
    TRetainPtr<TDocument> openDocument();

    // The restorer's title, else the document's display name, else the file
    // names of the union.
    QString listName() const;
    // The list name, " (", the folder, ")".
    QString menuText() const;
    // By list name, without regard to case.
    static bool lessByListName(const TFileItem* a, const TFileItem* b);
    // The paths of the union joined with "|": the text a manager opens.
    QString pathUnionText() const;
    QStringList filePaths() const { return paths.filePaths(); }
    static QStringList allFilePaths(const QList<TFileItem*>& items);
    // The folder in native form, normalised.
    QString nativePath() const;
    // The type's icon for file items; none without a type.
    QIcon icon() const;
    // The parent of the item's row in the project model; invalid without one.
    QModelIndex parentIndex() const;

    TTabColor tabColor() const { return {colourIndex, colour}; }
    // Whether it changed.
    bool setTabColor(const TTabColor& tabColor);

    // "Fnu", "vis", "out", "typ", "oid", "TCo" inside the key's section; an
    // item without folder or name writes an empty section. "TCo" is the
    // colour as RGBA (project files hold it so), only when there is one; the
    // colour index is not stored. Paths are written relative to the folder
    // of a TProjectSerializerHelper on the scope stack.
    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Whether the section exists. An unknown "typ" leaves the item without a
    // type (its group drops it); a missing "oid" gives a new id; relative
    // paths start at the folder of a TFileItemContext on the scope stack.
    bool read(TArchiveDeserializer& reader, const TArchiveKey& key);
    // The change snapshot: the id (64-bit), out and visible (a byte each).
    void writeToStream(QDataStream& stream) const;

    TFileItemId id;
    TFileGroupId fileGroupId;
    TDocSessionId documentId;
    TFilePathUnion paths;
    std::unique_ptr<IFileItemRestorer> restorer;
    TMetaDocument* metaDocument = nullptr;
    TModelItem* modelItem = nullptr;
    QColor colour;
    int colourIndex = 0;
    int32_t serial = 0;
    bool isTemporary = false;
    bool isOpen = false;
    bool isRecorded = true;
};
