#include "lib.qtx/source/documents/project/file_item.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QDataStream>

#include <atomic>

namespace {

std::atomic<int32_t> gNextSerial{1};

constexpr int kStatusRole = Qt::UserRole + 14;
constexpr int kKeepSelectionRole = Qt::UserRole + 9;

} // namespace

TVoidItem::TVoidItem()
{
    setEnabled(false);
}

TFileTypeFolderModelItem::TFileTypeFolderModelItem(TFileGroup* group, TMetaDocument* type)
    : m_group(group)
    , m_type(type)
{
    setSelectable(false);
    setEditable(false);
}

QVariant TFileTypeFolderModelItem::data(int role) const
{
    if (m_type == nullptr)
        return QStandardItem::data(role);
    switch (role) {
    case Qt::DisplayRole:
        return m_type->pluralName();
    case Qt::DecorationRole:
        return m_type->icon(nullptr);
    case Qt::ForegroundRole:
        if (const auto& colour = GuiHooks().schemeColor) {
            const QColor folderColour = colour(1);
            if (folderColour.isValid())
                return folderColour;
        }
        return QStandardItem::data(role);
    default:
        return QStandardItem::data(role);
    }
}

bool TFileTypeFolderModelItem::operator<(const QStandardItem& other) const
{
    if (other.type() == type()) {
        const TMetaDocument* otherType = static_cast<const TFileTypeFolderModelItem&>(other).m_type;
        if (m_type && otherType)
            return m_type->order() < otherType->order();
    }
    return QStandardItem::operator<(other);
}

// --- the record ---

TFileItem::TFileItem(TMetaDocument* type)
    : metaDocument(type)
    , serial(gNextSerial.fetch_add(1))
{
}

TFileItem::~TFileItem() = default;

bool TFileItem::setOpen(bool open)
{
    if (isOpen == open)
        return false;
    isOpen = open;
    return true;
}

bool TFileItem::setTemporary(bool temporary)
{
    if (isTemporary == temporary)
        return false;
    isTemporary = temporary;
    return true;
}

void TFileItem::renewId()
{
    id = TFileItemId(GenerateObjectId());
}

TFileItemId TFileItem::assignNewId(TFileGroupId group)
{
    fileGroupId = group;
    renewId();
    return id;
}

void TFileItem::attachDocument(TDocument* document)
{
    if (document == nullptr)
        return;
    documentId = document->sessionId();
    paths = document->filePathUnion();
}

void TFileItem::documentDestroyed(TDocument* document)
{
    if (document == nullptr || document->sessionId() != documentId)
        return;
    documentId = TDocSessionId();
    if (isTemporary && !(document->isRecentFileRecordable() && document->doc_isRecentFileCandidate(document->filePaths())))
        isRecorded = false;
}

TDocument* TFileItem::document() const
{
    const TDocManager* manager = GetDocManager();
    return manager && documentId.isValid() ? manager->documentBySessionId(documentId) : nullptr;
}

TRetainPtr<TDocument> TFileItem::openDocument()
{
    if (TDocument* live = document())
        return TRetainPtr<TDocument>(live);
    TRetainPtr<TDocument> opened;
    if (restorer) {
        opened = restorer->restore(*this);
        if (opened)
            restorer.reset();
    }
    if (!opened && metaDocument) {
        if (TDocManager* manager = GetDocManager()) {
            opened = manager->openFile(nullptr, metaDocument, pathUnionText(), TDocManager::kNoInsertion, true,
                                       false, TDocManager::kOpenPlain, TOpenContext(),
                                       TDocViewPlacement::makeDefault());
        }
        // A file that cannot be opened (gone, say) still gets its document.
        if (!opened)
            opened = metaDocument->createBoundToPaths(nullptr, filePaths());
    }
    if (opened)
        attachDocument(opened.get());
    return opened;
}

QString TFileItem::listName() const
{
    if (restorer)
        return restorer->title();
    if (TDocument* live = document()) {
        const TGuiApplication* application = TheGuiApplication();
        const bool withExtension = application && metaDocument
                                   && application->showsFileExtension(QString::fromLatin1(metaDocument->key()));
        return live->doc_displayName(withExtension ? unsigned(TDocument::kNameWithExtension) : 0u);
    }
    if (paths.names.isEmpty())
        return paths.title;
    return paths.names.join(QStringLiteral(" | "));
}

QString TFileItem::menuText() const
{
    return listName() + QStringLiteral(" (") + TPath::nativeText(paths.folder) + u')';
}

bool TFileItem::lessByListName(const TFileItem* a, const TFileItem* b)
{
    return QString::compare(a->listName(), b->listName(), Qt::CaseInsensitive) < 0;
}

QString TFileItem::nativePath() const
{
    TPath folder(paths.folder);
    folder.normalize();
    return TPath::nativeText(folder.text());
}

QIcon TFileItem::icon() const
{
    return metaDocument ? metaDocument->icon(FileItemIconContext()) : QIcon();
}

QModelIndex TFileItem::parentIndex() const
{
    if (modelItem == nullptr || modelItem->model() == nullptr)
        return {};
    return modelItem->index().parent();
}

bool TFileItem::setTabColor(const TTabColor& tabColor)
{
    if (tabColor == this->tabColor())
        return false;
    colourIndex = tabColor.colorIndex;
    colour = tabColor.color;
    return true;
}

QString TFileItem::pathUnionText() const
{
    return paths.filePaths().join(u'|');
}

QStringList TFileItem::allFilePaths(const QList<TFileItem*>& items)
{
    QStringList result;
    for (const TFileItem* item : items)
        result += item->filePaths();
    return result;
}

void TFileItem::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    if (paths.folder.isEmpty() || paths.title.isEmpty())
        return;
    if (const auto* helper = writer.scope().get<TProjectSerializerHelper>()) {
        // The folder is stored relative to the project's where it can be.
        const TArchiveScopeGuard base = PushArchiveScope(writer, TAny(helper->folder));
        if (helper->pathMap) {
            QStringList mapped;
            for (const QString& path : paths.filePaths())
                mapped.append(helper->pathMap->value(path));
            TFilePathUnion(mapped).write(writer, "Fnu");
        } else {
            paths.write(writer, "Fnu");
        }
    } else {
        paths.write(writer, "Fnu");
    }
    writer.writeBool(isOpen, "vis");
    writer.writeBool(isTemporary, "out");
    writer.writeCString(metaDocument ? metaDocument->key() : QByteArray(), "typ");
    writer.writeInt64(id.value(), "oid");
    if (colour.isValid())
        writer.writeUInt32(colour.rgba(), "TCo");
}

bool TFileItem::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    if (const auto* context = reader.scope().get<TFileItemContext>()) {
        const TArchiveScopeGuard base = PushArchiveScope(reader, TAny(context->folder));
        paths.read(reader, "Fnu");
    } else {
        paths.read(reader, "Fnu");
    }
    isOpen = reader.readBool(isOpen, "vis");
    isTemporary = reader.readBool(isTemporary, "out");
    id = TFileItemId(reader.readInt64(0, "oid"));
    if (!id.isValid())
        renewId();
    const TDocManager* manager = GetDocManager();
    metaDocument = manager ? manager->findMetaDocument(reader.readCString(QByteArray(), "typ")) : nullptr;
    // Only a whole RGBA value is a colour; anything else leaves it as it was.
    const qint32 colourSize = reader.valueSize("TCo");
    if (colourSize == qint32(sizeof(quint32)) || (colourSize > 0 && reader.hasTextValues()))
        colour = QColor::fromRgba(reader.readUInt32(0, "TCo"));
    return true;
}

void TFileItem::writeToStream(QDataStream& stream) const
{
    stream << qint64(id.value()) << isTemporary << isOpen;
}

// --- cells ---

TFileItem::TModelItem::TModelItem(TFileItem* item)
    : m_item(item)
{
    setEditable(false);
    setDragEnabled(true);
    setDropEnabled(false);
    if (item)
        item->modelItem = this;
}

QVariant TFileItem::TModelItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return m_item ? m_item->listName() : QString();
    case Qt::DecorationRole: {
        // Grouped by type, the folder row shows the icon.
        const auto* project = qobject_cast<const TProject*>(model());
        if (project && project->displayMode() == 1)
            return QStandardItem::data(role);
        if (m_item && m_item->metaDocument)
            return m_item->metaDocument->icon(FileItemIconContext());
        return {};
    }
    case kKeepSelectionRole:
        return true;
    default:
        return QStandardItem::data(role);
    }
}

bool TFileItem::TModelItem::operator<(const QStandardItem& other) const
{
    if (other.type() == type()) {
        const TFileItem* otherItem = static_cast<const TModelItem&>(other).m_item;
        if (m_item && otherItem)
            return m_item->serial < otherItem->serial;
    }
    return QStandardItem::operator<(other);
}

TFileItem::TStatusItem::TStatusItem(TProject* project, TFileItem* item, int kind)
    : m_project(project)
    , m_item(item)
    , m_kind(kind)
{
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    if (kind == 1005 || (kind == 1006 && item && item->isOpen))
        flags |= Qt::ItemIsEnabled;
    setFlags(flags);
}

QVariant TFileItem::TStatusItem::data(int role) const
{
    if (role == kStatusRole)
        return true;
    if (role != Qt::CheckStateRole || m_item == nullptr)
        return QStandardItem::data(role);
    bool checked = false;
    switch (m_kind) {
    case 1005:
        checked = m_item->isOpen;
        break;
    case 1006:
        checked = !m_item->isTemporary;
        break;
    case 1007:
        if (TDocument* document = m_item->document())
            checked = document->doc_isModified();
        break;
    default:
        break;
    }
    return checked ? Qt::Checked : Qt::Unchecked;
}

void TFileItem::TStatusItem::setData(const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole) {
        QStandardItem::setData(value, role);
        return;
    }
    if (m_kind != 1006 || m_item == nullptr || m_project == nullptr || m_project->isDefaultProject())
        return;
    const bool persistent = value.toInt() == Qt::Checked;
    if (m_item->setTemporary(!persistent)) {
        if (TFileGroup* group = m_project->fileGroup(m_item->fileGroupId))
            group->setDirty();
        emitDataChanged();
    }
}
