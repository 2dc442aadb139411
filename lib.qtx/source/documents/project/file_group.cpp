#include "lib.qtx/source/documents/project/file_group.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/files/whole_file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/preferred_answers.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/save_question.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QDataStream>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <exception>
#include <memory>

namespace {

TMetaDocument* gFileGroupType = nullptr;

QString FileGroupsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return TPath(documents, SettingsFolderName(), QStringLiteral("File Groups")).text();
}

} // namespace

// --- the document type ---

TFileGroupMetaDocument::TFileGroupMetaDocument()
    : TMetaDocument("FileGroup", kFileGroupTypeId, "400")
{
    m_displayName = ContextText("QFile", "File Group");
    m_editorTitle = m_displayName;
    m_pluralName = ContextText("QFile", "File Groups");
    m_categoryWord = QStringLiteral("file groups");
    m_shortKey = "file_group";
    m_iconName = "file_group";
    m_openActionKey = "ActOpenSpecifiedFileGroup";
    m_recentListName = "Recent File Groups";
    m_saveFilterText += ContextText("QFile", "{txt}Text Format (*.txt)|*.txt");
    m_openFilterText = ContextText("QFile", "{txt}Text Format (*.txt, *.csv)|*.txt;*.csv") + u'|'
                       + ContextText("QFile", "{fileList}Old File List Format|*.fileList");
    m_defaultExtension = QStringLiteral("wfg");
    m_order = 1900;
    m_defaultUntitledName = ContextText("TFileGroup", "File Group");
    m_initialOpenFolder = FileGroupsFolder();
    m_initialSaveFolder = m_initialOpenFolder;
    m_defaultFavouriteFolders.append(m_initialOpenFolder);
    m_openerTypeId = kProjectTypeId;
    setFlag(EFlag::MultipleSelection);
    setFlag(EFlag::FileGroupType);
    setFlag(EFlag::FolderPreferences, false);
    if (gFileGroupType == nullptr)
        gFileGroupType = this;
}

TFileGroupMetaDocument::~TFileGroupMetaDocument()
{
    if (gFileGroupType == this)
        gFileGroupType = nullptr;
}

TRetainPtr<TDocument> TFileGroupMetaDocument::createDocument(QWidget*, TDocument*, int, bool)
{
    TProject* project = GetProject();
    TFileGroup* group = project ? project->createFileGroup(2, TFileGroupId(GenerateObjectId()), false) : nullptr;
    return TRetainPtr<TDocument>(group);
}

TRetainPtr<TDocument> TFileGroupMetaDocument::createBoundToPath(QWidget*, const QString&)
{
    return {};
}

TRetainPtr<TDocument> TFileGroupMetaDocument::openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool,
                                                           bool, bool, const TOpenContext&, bool*)
{
    TProject* project = GetProject();
    if (!project)
        return {};
    auto* group = new TFileGroup(TFileGroupId(), project->getFunctions());
    // Held from here: a group that fails to read goes with this reference.
    TRetainPtr<TDocument> held(group);
    const TFileItemContext context{TPath::parentPath(path)};
    if (!group->readGroupFile(path, TAny(context)))
        return {};
    group->renewIds();
    group->setUntitledName({TDocument::BracketedText(TPath::baseName(path)), false});
    project->addFileGroup(group, false);
    project->setActiveFileGroup(group->groupId(), false);
    return held;
}

namespace {

// Registers the file-group type when the settings load at start.
class TAutoSetting_FactoryFileGroup final : public TAutoSetting
{
public:
    TAutoSetting_FactoryFileGroup()
        : TAutoSetting(102, "FactoryFileGroup", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override { FileGroupMetaDocument(); }
};

TAutoSetting_FactoryFileGroup gFactoryFileGroupGroup;

} // namespace

TMetaDocument* FileGroupMetaDocument()
{
    if (gFileGroupType == nullptr) {
        static std::unique_ptr<TFileGroupMetaDocument> ownType;
        ownType = std::make_unique<TFileGroupMetaDocument>();
    }
    if (TDocManager* manager = GetDocManager();
        manager && manager->findMetaDocument(gFileGroupType->key()) != gFileGroupType)
        manager->registerMetaDocument(gFileGroupType);
    return gFileGroupType;
}

// --- drag payload ---

TFileItemMimeData::TFileItemMimeData(const TFileItemMimeData& other)
    : QMimeData()
    , itemIds(other.itemIds)
{
    for (const QString& format : other.formats())
        setData(format, other.data(format));
    if (other.hasUrls())
        setUrls(other.urls());
    if (other.hasText())
        setText(other.text());
}

// --- construction ---

TFileGroup::TFileGroup(TFileGroupId id, const TProjectFunction& functions)
    : TDocument(FileGroupMetaDocument(), QString(), UntitledNameSpec(), -1000)
    , m_groupId(id)
    , m_projectFunction(functions)
{
}

TFileGroup::~TFileGroup()
{
    clearItems();
    if (m_modelItem && m_modelItem->fileGroup() == this)
        m_modelItem = nullptr;
}

QString TFileGroup::displayTitleOf(TFileGroup* group)
{
    return group ? group->doc_displayName(0) : QString();
}

QIcon TFileGroup::groupIcon()
{
    if (m_soloMetaDoc)
        return m_soloMetaDoc->icon(FileItemIconContext());
    static const QIcon icon = DocumentNamedIcon(QStringLiteral("file_group 16"));
    return icon;
}

// --- items ---

void TFileGroup::reportPaths(const TFileItem* item, TProjectFunction::EOpcode opcode) const
{
    for (const QString& path : item->paths.filePaths())
        m_projectFunction(TPath(path), opcode);
}

void TFileGroup::addItem(TFileItem* item)
{
    if (item == nullptr)
        return;
    if (!item->id.isValid())
        item->renewId();
    m_items.append(item);
    m_index.insert(item->id, item);
    item->fileGroupId = m_groupId;
    reportPaths(item, TProjectFunction::kPathAdded);
    updateSoloMetaDoc(item->metaDocument);
}

void TFileGroup::removeItem(TFileItem* item)
{
    if (item == nullptr || !m_items.contains(item))
        return;
    reportPaths(item, TProjectFunction::kPathRemoved);
    m_index.remove(item->id);
    m_items.removeOne(item);
    m_activationHistory.removeAll(item->id);
    if (m_activeItemId == item->id)
        setActiveItem(TFileItemId());
    updateSoloMetaDoc(nullptr);
}

void TFileGroup::deleteItem(TFileItem* item)
{
    removeItem(item);
    delete item;
}

void TFileGroup::clearItems()
{
    while (!m_items.isEmpty())
        delete m_items.takeLast();
    m_index.clear();
    setActiveItem(TFileItemId());
    m_activationHistory.clear();
    setSoloMetaDoc(nullptr);
}

void TFileGroup::setItemOpened(TFileItem* item, bool opened)
{
    if (item == nullptr)
        return;
    if (item->setOpen(opened))
        setDirty();
    if (!opened && item->id == m_activeItemId)
        setActiveItem(TFileItemId());
}

void TFileGroup::addFiles(const QStringList& paths)
{
    TDocManager* manager = GetDocManager();
    if (manager == nullptr)
        return;
    QList<TMetaDocument*> typeOrder;
    QHash<TMetaDocument*, QStringList> pathsByType;
    for (const QString& path : paths) {
        if (!PathExists(TPath(path), kPathFile))
            continue;
        TMetaDocument* type = nullptr;
        for (TMetaDocument* candidate : manager->metaDocuments()) {
            if (candidate->acceptsFile(path, 0)) {
                type = candidate;
                break;
            }
        }
        if (type == nullptr || !type->testFlag(TMetaDocument::EFlag::ProjectTracked))
            continue;
        if (!pathsByType.contains(type))
            typeOrder.append(type);
        pathsByType[type].append(TPath(path).text());
    }

    const TProject* project = GetProject();
    const bool temporary = project == nullptr || project->isDefaultProject();
    const auto& unionsOfFiles = DocumentUiHooks().pathUnionsOfFiles;
    int created = 0;
    for (TMetaDocument* type : std::as_const(typeOrder)) {
        const QStringList& typePaths = pathsByType[type];
        const QList<TFilePathUnion> unions = unionsOfFiles ? unionsOfFiles(type, typePaths)
                                                           : FilePathUnionsFromPaths(typePaths);
        for (const TFilePathUnion& pathUnion : unions) {
            auto* item = new TFileItem(type);
            item->paths = pathUnion;
            item->isOpen = ++created <= kOpenedByAddFiles;
            item->isTemporary = temporary;
            item->renewId();
            addItem(item);
        }
    }
}

void TFileGroup::renewIds()
{
    const TFileItem* active = activeItem();
    m_groupId = TFileGroupId(GenerateObjectId());
    m_index.clear();
    for (TFileItem* item : std::as_const(m_items)) {
        item->renewId();
        item->fileGroupId = m_groupId;
        m_index.insert(item->id, item);
    }
    m_activeItemId = active ? active->id : TFileItemId();
}

// --- queries ---

QList<TFileItem*> TFileGroup::openedItems(TMetaDocument* type) const
{
    QList<TFileItem*> result;
    for (TFileItem* item : m_items) {
        if (item->isOpen && (type == nullptr || item->metaDocument == type))
            result.append(item);
    }
    return result;
}

QList<TFileItem*> TFileGroup::closedItems(TMetaDocument* type) const
{
    QList<TFileItem*> result;
    for (TFileItem* item : m_items) {
        if (!item->isOpen && (type == nullptr || item->metaDocument == type))
            result.append(item);
    }
    return result;
}

QList<TFileItem*> TFileGroup::itemsOfType(TMetaDocument* type) const
{
    return type == nullptr ? m_items : filterItemsOfType(m_items, type);
}

int TFileGroup::countClosedItems(TMetaDocument* type) const
{
    return int(closedItems(type).size());
}

QList<TFileItem*> TFileGroup::itemsAmong(const QList<TFileItem*>& items) const
{
    QList<TFileItem*> result;
    for (TFileItem* item : m_items) {
        if (items.contains(item))
            result.append(item);
    }
    return result;
}

QList<TFileItem*> TFileGroup::filterItemsOfType(const QList<TFileItem*>& items, TMetaDocument* type)
{
    QList<TFileItem*> result;
    for (TFileItem* item : items) {
        if (item->metaDocument == type)
            result.append(item);
    }
    return result;
}

QList<QUrl> TFileGroup::fileUrlsOfType(TMetaDocument* type) const
{
    QList<QUrl> urls;
    for (const TFileItem* item : itemsOfType(type)) {
        for (const QString& path : item->paths.filePaths())
            urls.append(TPath::toUrl(path));
    }
    return urls;
}

TFileItem* TFileGroup::findItemByFilePaths(const TFilePathUnion& paths) const
{
    for (TFileItem* item : m_items) {
        if (!item->paths.names.isEmpty() && item->paths == paths)
            return item;
    }
    return nullptr;
}

TFileItem* TFileGroup::itemOfDocument(const TDocument* document) const
{
    if (document == nullptr)
        return nullptr;
    for (TFileItem* item : m_items) {
        if (item->documentId == document->sessionId())
            return item;
    }
    return nullptr;
}

TFileItemId TFileGroup::itemIdOfDocument(const TDocument* document) const
{
    const TFileItem* item = itemOfDocument(document);
    return item ? item->id : TFileItemId();
}

TFileItem* TFileGroup::firstItemNotOfDocumentId(TDocSessionId id) const
{
    for (TFileItem* item : m_items) {
        if (item->documentId != id)
            return item;
    }
    return nullptr;
}

QList<TDocument*> TFileGroup::openDocuments() const
{
    QList<TDocument*> documents;
    for (const TFileItem* item : m_items) {
        TDocument* document = item->document();
        if (document && !documents.contains(document))
            documents.append(document);
    }
    return documents;
}

bool TFileGroup::hasModifiedDocuments() const
{
    for (const TFileItem* item : m_items) {
        if (TDocument* document = item->document(); document && document->doc_isModified())
            return true;
    }
    return false;
}

bool TFileGroup::hasPersistentItems() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const TFileItem* item) { return !item->isTemporary; });
}

int TFileGroup::countVolatileItems() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const TFileItem* item) { return item->isTemporary; }));
}

// --- state ---

void TFileGroup::setDirty()
{
    if (m_dirty)
        return;
    m_dirty = true;
    emit signalIsDirty();
}

bool TFileGroup::updateHasModifiedDocuments()
{
    bool modified = false;
    for (const TFileItem* item : std::as_const(m_items)) {
        if (!item->isOpen || !item->documentId.isValid())
            continue;
        if (TDocument* document = item->document(); document && document->doc_isModified()) {
            modified = true;
            break;
        }
    }
    const bool changed = modified != m_hasModifiedDocuments;
    m_hasModifiedDocuments = modified;
    return changed;
}

void TFileGroup::updateSoloMetaDoc(TMetaDocument* candidate)
{
    if (candidate == m_soloMetaDoc)
        return;
    TMetaDocument* solo = m_items.isEmpty() ? nullptr : m_items.first()->metaDocument;
    for (const TFileItem* item : std::as_const(m_items)) {
        if (item->metaDocument != solo) {
            solo = nullptr;
            break;
        }
    }
    setSoloMetaDoc(solo);
}

void TFileGroup::setSoloMetaDoc(TMetaDocument* type)
{
    if (type == m_soloMetaDoc)
        return;
    m_soloMetaDoc = type;
    emit signalSoloMetaDoc(this);
}

bool TFileGroup::setActiveItem(TFileItemId id)
{
    if (id == m_activeItemId)
        return false;
    m_activeItemId = id;
    if (TProject* project = GetProject())
        project->setContextItemId(id);
    if (id.isValid()) {
        m_activationHistory.removeAll(id);
        m_activationHistory.prepend(id);
        while (m_activationHistory.size() > kActivationHistoryCapacity)
            m_activationHistory.removeLast();
    }
    return true;
}

TFileItemId TFileGroup::lastActivatedOpenedItemId()
{
    for (qsizetype i = 0; i < m_activationHistory.size();) {
        const TFileItem* candidate = m_index.value(m_activationHistory[i]);
        if (candidate && candidate->isOpen)
            return candidate->id;
        m_activationHistory.removeAt(i);
    }
    return {};
}

bool TFileGroup::ensureSomeValidActiveFileItemIfPossible(TFileItemId excluded)
{
    if (m_activeItemId.isValid())
        return false;
    TFileItemId chosen = lastActivatedOpenedItemId();
    if (!chosen.isValid() || chosen == excluded) {
        chosen = TFileItemId();
        for (const TFileItem* candidate : std::as_const(m_items)) {
            if (candidate->isOpen && candidate->id != excluded) {
                chosen = candidate->id;
                break;
            }
        }
    }
    if (!chosen.isValid())
        return false;
    setActiveItem(chosen);
    setDirty();
    return true;
}

// --- persistence ---

void TFileGroup::writeRecord(TArchiveSerializer& writer, const TArchiveKey& key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeString(untitledBaseName(), "Nam");
    writer.writeInt64(m_groupId.value(), "oid");
    m_layout.write(writer, "lay");
    writer.writeInt64(m_activeItemId.value(), "afi");
    const TProject* project = GetProject();
    if (project && project->templateMode() == 3)
        return;
    const auto* helper = writer.scope().get<TProjectSerializerHelper>();
    const TArchiveWriteSection elements(writer, "ele");
    int32_t index = 0;
    for (const TFileItem* item : std::as_const(m_items)) {
        if (!item->isRecorded)
            continue;
        if (helper && !helper->excludedPaths.isEmpty()) {
            const QStringList itemPaths = item->paths.filePaths();
            const bool excluded = std::any_of(itemPaths.cbegin(), itemPaths.cend(), [helper](const QString& path) {
                return helper->excludedPaths.contains(path);
            });
            if (excluded)
                continue;
        }
        item->write(writer, TArchiveKey("itm", index++));
    }
}

bool TFileGroup::readRecord(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    setUntitledName({reader.readStringOrLegacy(untitledBaseName(), "Nam", "nam"), false});
    m_groupId = TFileGroupId(reader.readInt64(0, "oid"));
    if (!m_groupId.isValid())
        m_groupId = TFileGroupId(GenerateObjectId());
    const TFileItemId activeId(reader.readInt64(0, "afi"));
    m_layout.read(reader, "lay");

    {
        const TArchiveReadSection elements(reader, "ele");
        if (elements.exists()) {
            for (int32_t index = 0; reader.hasKey(TArchiveKey("itm", index)); ++index) {
                auto* item = new TFileItem(nullptr);
                const bool usable = item->read(reader, TArchiveKey("itm", index)) && item->metaDocument
                                    && !item->paths.names.isEmpty() && !item->paths.title.isEmpty();
                if (usable)
                    addItem(item);
                else
                    delete item;
            }
        }
    }

    if (activeId.isValid() && m_index.contains(activeId))
        setActiveItem(activeId);
    else
        ensureSomeValidActiveFileItemIfPossible(TFileItemId());
    return true;
}

bool TFileGroup::writeGroupFile(const QString& path, const TAny& context)
{
    CreateDirectoryWithMessage(TPath::parentPath(path), true);
    TArchiveSerializer writer(0, QByteArrayLiteral("WFileGroup"), path);
    {
        const TArchiveScopeGuard scope = PushArchiveScope(writer, context);
        writeRecord(writer, "sta");
    }
    return writer.saveAs(path);
}

bool TFileGroup::readGroupFile(const QString& path, const TAny& context)
{
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    if (size <= 0 || size > kMaxGroupFileSize)
        return false;
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (!reader.hasData() || reader.archiveName() != "WFileGroup")
            return false;
        const TArchiveScopeGuard scope = PushArchiveScope(reader, context);
        return readRecord(reader, reader.hasKey("sta") ? "sta" : "cfg");
    } catch (const TException& error) {
        qCInfo(LogProject).noquote() << "Group file not read:" << TPath::nativeText(path) << error.message;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool TFileGroup::writeGroupFileAt(const QString& path)
{
    const TProject* project = GetProject();
    if (project && project->isBusy())
        return false;
    const TPath folder = TPath::parentPath(path);
    if (path.isEmpty() || !CreateDirectoryWithMessage(folder, false))
        return false;
    try {
        // Relative paths of the items start at the group file's folder.
        if (!writeGroupFile(path, TAny(folder)))
            return false;
    } catch (const TException& error) {
        qCWarning(LogProject).noquote() << "Group file not written:" << TPath::nativeText(path) << error.message;
        return false;
    }
    m_dirty = false;
    return true;
}

QString TFileGroup::exportFilePathsAsText(const QString& path)
{
    QString target = path;
    ChangeFileSuffix(target, u"txt", SuffixFilter(QStringLiteral("txt")));
    QByteArray text("\xEF\xBB\xBF");
    for (const TFileItem* item : std::as_const(m_items)) {
        for (const QString& filePath : item->paths.filePaths()) {
            text += TPath::nativeText(filePath).toUtf8();
            text += '\n';
        }
    }
    try {
        WriteWholeFile(TPath(target), text.constData(), text.size(), false, false);
    } catch (const TException& error) {
        qCWarning(LogProject).noquote() << "Text list not written:" << TPath::nativeText(target) << error.message;
        return {};
    }
    return target;
}

bool TFileGroup::doc_writeToFile(QWidget*, const TFileFormatPtr& format, const QString& path, const TSaveRequest&,
                                 bool*, const TSaveOptionsPtr&, bool)
{
    if (format && format->formatKey == "txt")
        return !exportFilePathsAsText(path).isEmpty();
    return writeGroupFileAt(path);
}

void TFileGroup::writeToStream(QDataStream& stream) const
{
    stream << qint64(m_groupId.value()) << layoutToBytes(m_layout) << qint64(m_activeItemId.value());
    for (const TFileItem* item : m_items)
        item->writeToStream(stream);
}

QByteArray TFileGroup::layoutToBytes(const TEditAreaLayout& layout)
{
    try {
        TArchiveSerializer writer(0, QByteArrayLiteral("layout"));
        layout.write(writer, "sta");
        return writer.data();
    } catch (...) {
        return {};
    }
}

// --- the removal question ---

bool TFileGroup::confirmAndClose(bool closeDocuments, bool ask)
{
    if (ask) {
        if (hasPersistentItems()) {
            if (!AskOkCancel(ContextText("TFileGroup", "The file group contains files marked as persistent for this project. "
                                              "Closing the file group will result in the removal of all these files "
                                              "from the project."),
                             0))
                return false;
        } else if (!m_items.isEmpty()) {
            TPreferredAnswer remembered(0, QByteArrayLiteral("DeleteFileGroupWithFiles"), 0, 0);
            if (!AskOkCancelWithOption(
                    &remembered,
                    ContextText("TFileGroup", "This file group and all its files will be removed from the project and closed."),
                    1))
                return false;
        } else if (const TProject* project = GetProject(); project && project->fileGroups().size() > 1) {
            TPreferredAnswer remembered(0, QByteArrayLiteral("DeleteFileGroup"), 0, 0);
            if (!AskOkCancelWithOption(&remembered,
                                       ContextText("TFileGroup", "This empty file group is going to be removed from the project."),
                                       1))
                return false;
        }
    }
    if (!closeDocuments)
        return true;
    const QList<TDocument*> documents = openDocuments();
    if (documents.isEmpty())
        return true;
    const QList<TRetainPtr<TDocument>> keep = retainAll(documents);
    QWidget* window = GetMainWindow();
    TCloseRequest request;
    request.fileGroup = this;
    request.kind = TCloseRequest::kCloseFiles;
    request.documents = &documents;
    if (!AskSaveBeforeClosing(window, request))
        return false;
    bool closed = true;
    for (TDocument* document : documents)
        closed = document->close(window, true) && closed;
    return closed;
}

// --- model row ---

QList<QStandardItem*> TFileGroup::modelRow(TFileGroup* group)
{
    return {new TModelItem(group), new TVoidItem, new TVoidItem, new TVoidItem};
}

TFileGroup::TModelItem::TModelItem(TFileGroup* group)
    : m_group(group)
{
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    if (group)
        group->m_modelItem = this;
}

TFileGroup::TModelItem::~TModelItem()
{
    if (m_group && m_group->m_modelItem == this)
        m_group->m_modelItem = nullptr;
}

QVariant TFileGroup::TModelItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayTitleOf(m_group);
    case Qt::DecorationRole: {
        const auto& colour = DocumentUiHooks().iconColor;
        return DocumentColorizedIcon(DocumentNamedIcon(QStringLiteral("file_group 16")), colour ? colour() : QColor());
    }
    case Qt::ForegroundRole: {
        const TProject* project = GetProject();
        const auto& highlight = DocumentUiHooks().highlightColor;
        if (m_group && project && highlight && project->activeFileGroupId() == m_group->groupId()) {
            const QColor colour = highlight();
            if (colour.isValid())
                return colour;
        }
        return QStandardItem::data(role);
    }
    default:
        return QStandardItem::data(role);
    }
}

void TFileGroup::TModelItem::setData(const QVariant& value, int role)
{
    QStandardItem::setData(value, role);
}

bool TFileGroup::TModelItem::operator<(const QStandardItem& other) const
{
    const TProject* project = GetProject();
    if (project && other.type() == type())
        return project->fileGroupPosition(m_group)
               < project->fileGroupPosition(static_cast<const TModelItem&>(other).m_group);
    return QStandardItem::operator<(other);
}

// --- templates ---

TRetainPtr<TDocument> TFileGroup::doc_createTemplateDocument(QWidget* parent, QString* name, bool* fromDialog)
{
    const auto& run = DocumentUiHooks().runFileGroupTemplateDialog;
    QString chosen;
    bool includeFiles = false;
    if (!run || !run(parent, this, &chosen, &includeFiles))
        return {};
    if (name)
        *name = chosen;
    if (TProject* project = GetProject()) {
        project->setTemplateMode(includeFiles ? 2 : 3);
        emit project->signalNeedUpdatedFileGroupLayout(this);
    }
    if (fromDialog)
        *fromDialog = false;
    return TRetainPtr<TDocument>(this);
}

void TFileGroup::doc_onTemplateSaved()
{
    if (TProject* project = GetProject())
        project->setTemplateMode(0);
}
