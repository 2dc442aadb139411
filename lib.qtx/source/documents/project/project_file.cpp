// The project file: a binary archive with the root "Project" whose section
// "sta" holds the project's flags, its groups (each group's own record under
// "emb") and the active group; the paths derived from it, saving (the
// default project by itself after every change), the modification test
// and the end of a project.

#include "lib.qtx/source/documents/project/project.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/file_path_union.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/save_question.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/project/file_group.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtWidgets/QWidget>

#include <exception>

namespace {

// Project files larger than this are foreign; they are not read.
constexpr qint64 kMaxProjectFileSize = 256 * 1024 * 1024;

const QByteArray kProjectRoot = QByteArrayLiteral("Project");

} // namespace

QString TProject::defaultProjectPath()
{
    return TPath(ProgramCacheFolder().text(), QStringLiteral("DefProject.zpj")).text();
}

QString TProject::projectPath() const
{
    return m_isDefault ? defaultProjectPath() : m_projectFilePath;
}

QString TProject::projectFolder() const
{
    return TPath::parentPath(projectPath()).text();
}

QString TProject::projectFolderOrEmpty() const
{
    return m_isDefault ? QString() : projectFolder();
}

QString TProject::projectDataFolder() const
{
    return TPath(projectFolder(), QStringLiteral("system.zpj")).text();
}

QString TProject::projectName() const
{
    return m_isDefault ? QString() : TPath::baseName(m_projectFilePath);
}

bool TProject::isInProjectFolder(const QString& path) const
{
    if (m_isDefault || path.isEmpty())
        return false;
    return TPath::isSameOrInside(TPath(path).text(), projectFolder());
}

void TProject::writeProjectRecord(TArchiveSerializer& writer, const TArchiveKey& key)
{
    const TArchiveWriteSection section(writer, key);
    writer.writeBool(m_isDefault, "def");
    writer.writeInt(m_version, "vo");
    {
        const TArchiveWriteSection groups(writer, "Grp");
        for (qsizetype i = 0; i < m_fileGroups.size(); ++i) {
            const TArchiveWriteSection group(writer, TArchiveKey("grp", int32_t(i)));
            m_fileGroups[i]->writeRecord(writer, "emb");
        }
    }
    writer.writeInt64(m_activeFileGroupId.value(), "ag");
    writer.writeInt(m_displayMode, "Dis");
    serializeOverride(writer, "ovr");
}

bool TProject::readProjectRecord(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    const bool exists = section.exists();
    if (exists) {
        clearAllGroups();
        // Without named projects every project loads as the default one.
        m_isDefault = ProjectsEnabled() ? reader.readBool(false, "def") : true;
        m_version = reader.readInt(0, "vo");
        const std::optional<TPath> folder = ArchiveScopePath(reader);
        {
            const TArchiveScopeGuard scope = PushArchiveScope(reader, TFileItemContext{folder.value_or(TPath())});
            const TArchiveReadSection groups(reader, "Grp");
            if (groups.exists()) {
                for (int32_t index = 0; reader.hasKey(TArchiveKey("grp", index)); ++index) {
                    const TArchiveReadSection groupSection(reader, TArchiveKey("grp", index));
                    auto* group = new TFileGroup(TFileGroupId(), getFunctions());
                    if (group->readRecord(reader, "emb") && !m_fileGroupIndex.contains(group->groupId()))
                        addFileGroup(group, true);
                    else
                        group->doc_destroy();
                }
            }
        }
        m_displayMode = reader.readInt(m_displayMode, "Dis");
        m_activeFileGroupId = TFileGroupId(reader.readInt64(0, "ag"));
        if (!m_fileGroupIndex.contains(m_activeFileGroupId))
            m_activeFileGroupId = m_fileGroups.isEmpty() ? TFileGroupId() : m_fileGroups.first()->groupId();
        if (m_activeFileGroupId.isValid())
            m_activeGroupHistory.prepend(m_activeFileGroupId);
        deserializeOverride(reader, "ovr");
        rebuildModel();
    }
    emit signalExplicityChange(!m_isDefault);
    return exists;
}

bool TProject::writeProjectFile(const QString& path)
{
    try {
        const TPath folder = TPath::parentPath(path);
        CreateDirectoryWithMessage(folder, true);
        TArchiveSerializer writer(0, kProjectRoot, path);
        {
            const TArchiveScopeGuard scope = PushArchiveScope(writer, TProjectSerializerHelper{{}, folder, std::nullopt});
            writeProjectRecord(writer, "sta");
        }
        return writer.saveAs(path);
    } catch (const TException& error) {
        qCWarning(LogProject).noquote() << "Project not written:" << TPath::nativeText(path) << error.message;
        return false;
    }
}

bool TProject::loadProjectFile(const QString& path)
{
    const int64_t size = GetFileSizeWithMessage(TPath(path), false);
    if (size <= 0 || size > kMaxProjectFileSize)
        return false;
    try {
        TArchiveDeserializer reader(0, path, true, false);
        if (!reader.hasData() || reader.archiveName() != kProjectRoot)
            return false;
        const TArchiveScopeGuard scope = PushArchiveScope(reader, TPath::parentPath(path));
        return readProjectRecord(reader, reader.hasKey("sta") ? "sta" : "cfg");
    } catch (const TException& error) {
        qCWarning(LogProject).noquote() << "Project not read:" << TPath::nativeText(path) << error.message;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool TProject::saveToFile(const QString& path, bool commit)
{
    if (!m_persistenceEnabled)
        return true;
    const TPath folder = TPath::parentPath(path);
    if (!CreateDirectoryWithMessage(folder, false))
        return false;
    beforeSaving();
    if (!writeProjectFile(path))
        return false;
    if (commit) {
        takeSnapshot();
        m_isModified = false;
        rememberLastProjectPath(path);
        if (TPath(path) != TPath(m_projectFilePath)) {
            addToRecentProjects(path);
            m_projectFilePath = path;
            if (QWidget* window = GetMainWindow())
                DelayedCall(window, "_UpdateTitle", 0);
        }
    }
    m_isModified = false;
    afterSaving(folder.text());
    return true;
}

void TProject::saveProject()
{
    // A failed write has been logged by the writer; the project stays modified.
    if (m_isStarted && !saveToFile(projectPath(), true))
        m_isModified = true;
}

void TProject::saveDefaultProjectIfDirty()
{
    if (!m_isDefault || m_busyDepth != 0)
        return;
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        if (group->groupId() == m_activeFileGroupId)
            emit signalAboutToSaveActiveFileGroup();
        if (group->isDirty()) {
            group->m_dirty = false;
            m_isModified = true;
        }
    }
    if (m_isModified)
        saveProject();
}

bool TProject::saveAsExplicit(const QString& path)
{
    const bool wasDefault = m_isDefault;
    m_isDefault = false;
    if (!saveToFile(path, true)) {
        m_isDefault = wasDefault;
        return false;
    }
    afterBecomingExplicit();
    emit signalExplicityChange(true);
    return true;
}

bool TProject::stateDiffers()
{
    return comparableState() != m_savedState;
}

bool TProject::isProjectModified()
{
    return !m_isDefault && (m_isModified || stateDiffers());
}

void TProject::rememberLastProjectPath(const QString& path)
{
    const TApplication* application = TheApplication();
    if (application && application->options().keepMessageBoxesOnTop)
        return;
    static QString lastRemembered;
    const QString stored = TPath(path).text();
    if (stored == lastRemembered)
        return;
    if (const auto& store = DocumentUiHooks().storeStartupValue)
        store(QStringLiteral("Project12"), stored);
    else if (TApplication* running = TheApplication())
        running->setStartupValue(QStringLiteral("Project12"), stored, true);
    lastRemembered = stored;
}

void TProject::endProject()
{
    const TScopedLogMarker marker(LogQuitting(), "EndProject");
    if (!m_isStarted)
        return;
    m_isEnding = true;
    const auto& forced = DocumentUiHooks().forcedQuit;
    if (!(forced && forced())) {
        if (TFileGroup* group = fileGroup(m_activeFileGroupId))
            group->setActiveItem(TFileItemId());
        emitActivatedFileItem(TFileItemId(), BTakeFocus(false));
    }
    if (m_isDefault)
        saveProject();
    clearAllGroups();
    m_isStarted = false;
    afterEnding(false);
}

bool TProject::askSaveModifiedFiles(QWidget* mainWindow, int kind)
{
    const TBusyScope busy(*this);
    QList<TDocument*> documents;
    for (const TFileGroup* group : std::as_const(m_fileGroups)) {
        for (TDocument* document : group->openDocuments()) {
            if (!documents.contains(document))
                documents.append(document);
        }
    }
    const QList<TRetainPtr<TDocument>> keep = TDocument::retainAll(documents);
    TCloseRequest request;
    request.kind = kind == 0 ? 1 : 2;
    request.documents = &documents;
    request.allowChoice = true;
    switch (kind) {
    case 1:
        request.title = ProjectText("Modified files to optionally save before creating the new project");
        break;
    case 2:
        request.title = ProjectText("Modified files to optionally save before opening a new project");
        break;
    default:
        request.title = m_isDefault ? ProjectText("Modified files to optionally save before proceeding")
                                    : ProjectText("Modified files to optionally save before closing the project");
        break;
    }
    return AskSaveBeforeClosing(mainWindow, request);
}

QByteArray TProject::comparableState()
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    for (const TFileGroup* group : std::as_const(m_fileGroups))
        group->writeToStream(stream);
    serializeComparableState(stream);
    return state;
}

void TProject::clearAllGroups()
{
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        for (TFileItem* item : group->items())
            item->modelItem = nullptr;
    }
    {
        const QSignalBlocker blocker(m_selectionModel);
        m_selectionModel->clear();
        removeRows(0, rowCount());
    }
    while (!m_fileGroups.isEmpty()) {
        TFileGroup* group = m_fileGroups.takeFirst();
        m_fileGroupIndex.remove(group->groupId());
        group->doc_destroy();
    }
    m_fileGroupIndex.clear();
    m_activeFileGroupId = TFileGroupId();
    m_activeGroupHistory.clear();
    m_knownPaths.clear();
}
