#include "lib.qtx/source/documents/project/project_meta_document.h"

#include "foundation/containers/object_id.h"
#include "foundation/paths/path.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

#include <memory>

namespace {

TMetaDocument* gProjectType = nullptr;

QString ProjectsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return TPath(documents, SettingsFolderName(), QStringLiteral("Projects")).text();
}

// The lines of a text file, without their line ends; none when unreadable.
QStringList ReadLines(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines.append(stream.readLine());
    return lines;
}

// Builds the project type when the settings load at start.
class TAutoSetting_FactoryProject final : public TAutoSetting
{
public:
    TAutoSetting_FactoryProject()
        : TAutoSetting(102, "FactoryProject", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override { ProjectMetaDocument(); }
};

TAutoSetting_FactoryProject gFactoryProjectGroup;

} // namespace

// --- the type ---

TProjectMetaDocument::TProjectMetaDocument()
    : TMetaDocument("Project", kProjectTypeId, "390")
{
    m_displayName = ContextText("TProject", "Project");
    m_editorTitle = m_displayName;
    m_pluralName = m_displayName;
    m_categoryWord = QStringLiteral("projets");
    m_shortKey = "project";
    m_iconName = "project";
    m_openActionKey = "ActOpenSpecifiedProject";
    m_recentListName = "Recent Projects";
    m_keyText = QStringLiteral("Project");
    m_openFilterText = ContextText("TProject", "{proj}Projects (*.zpj)|*.zpj");
    m_saveFilterText = m_openFilterText;
    m_defaultExtension = QStringLiteral("zpj");
    m_tag = "zpj";
    m_order = 2000;
    m_initialOpenFolder = ProjectsFolder();
    m_initialSaveFolder = m_initialOpenFolder;
    m_defaultFavouriteFolders.append(m_initialOpenFolder);
    setFlag(EFlag::RecordInRecentFiles);
    setFlag(EFlag::FolderPreferences, ProjectsEnabled());
    if (gProjectType == nullptr)
        gProjectType = this;
}

TProjectMetaDocument::~TProjectMetaDocument()
{
    if (gProjectType == this)
        gProjectType = nullptr;
}

TRetainPtr<TDocument> TProjectMetaDocument::openDocument(QWidget*, const QString& path, const TDocMementoPtr&, bool,
                                                         bool flag, bool, const TOpenContext&, bool* handled)
{
    if (handled)
        *handled = true;
    if (TProject* project = GetProject())
        project->openProject(GetMainWindow(), path, flag, TProject::TOpenOptions{true, false});
    return {};
}

TRetainPtr<TDocument> TProjectMetaDocument::createDocument(QWidget*, TDocument*, int, bool)
{
    TProject* project = GetProject();
    TFileGroup* group = project ? project->createFileGroup(2, TFileGroupId(GenerateObjectId()), false) : nullptr;
    return TRetainPtr<TDocument>(group);
}

TRetainPtr<TDocument> TProjectMetaDocument::openFile(QWidget*, const QString& path, int)
{
    TProject* project = GetProject();
    if (project == nullptr)
        return {};
    auto* group = new TFileGroup(TFileGroupId(GenerateObjectId()), project->getFunctions());
    group->setUntitledName({TPath::baseName(path), false});
    group->addFiles(ReadLines(path));
    if (group->items().isEmpty()) {
        group->doc_destroy();
        return {};
    }
    const qsizetype imported = group->items().size();
    project->addFileGroup(group, false);
    project->rebuildModel();
    project->setActiveFileGroup(group->groupId(), true);
    project->activateItemOrActive(group->activeItemId(), true);
    project->markModified();
    if (const auto& hide = DocumentUiHooks().hideBackstageView)
        hide(0);
    if (imported > TFileGroup::kOpenedByAddFiles)
        ShowInformationMessage(ContextText("TProject", "%1 files successfully imported.\nThe first %2 files are opened in the "
                                              "edit area.\nThe other files can be accessed in the Project tool window.")
                                   .arg(imported)
                                   .arg(TFileGroup::kOpenedByAddFiles));
    return {};
}

TMetaDocument* ProjectMetaDocument()
{
    if (gProjectType == nullptr) {
        static std::unique_ptr<TProjectMetaDocument> ownType;
        ownType = std::make_unique<TProjectMetaDocument>();
    }
    if (TDocManager* manager = GetDocManager();
        manager && manager->findMetaDocument(gProjectType->key()) != gProjectType)
        manager->registerMetaDocument(gProjectType);
    return gProjectType;
}

// --- the pseudo-project ---

TPseudoProject::TPseudoProject(TProject* project)
    : TDocument(ProjectMetaDocument(), QString(), UntitledNameSpec{QString(), true})
    , m_project(project)
{
    setRecordInRecentFiles(false);
    if (project && !project->isDefaultProject())
        bindToPath(project->projectFilePath(), true);
}

TPseudoProject::~TPseudoProject() = default;

QString TPseudoProject::doc_displayName(unsigned)
{
    return m_project ? m_project->projectName() : QString();
}

void TPseudoProject::doc_onTemplateSaved()
{
    if (m_project)
        m_project->setTemplateMode(0);
}

void TPseudoProject::doc_onWritten(const TSaveRequest& request, const TFileFormatPtr& format,
                                   const QStringList& newPaths, const QStringList& oldPaths,
                                   const QString& oldDisplayName, const TSaveOptionsPtr& options)
{
    TDocument::doc_onWritten(request, format, newPaths, oldPaths, oldDisplayName, options);
    setUntitledName({QString(), true});
}

bool TPseudoProject::doc_writeToFile(QWidget*, const TFileFormatPtr&, const QString& path, const TSaveRequest&, bool*,
                                     const TSaveOptionsPtr&, bool)
{
    return m_project && m_project->saveAsExplicit(path);
}
