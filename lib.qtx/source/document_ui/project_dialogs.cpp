#include "lib.qtx/source/document_ui/project_dialogs.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/project/korvane_project.h"
#include "lib.qtx/source/documents/settings/project_options.h"
#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QString ImportText(const char* text)
{
    return QCoreApplication::translate("ProjectImportFilesDialog", text);
}

QString NameText(const char* text)
{
    return QCoreApplication::translate("ProjectNameAndPath", text);
}

QString ProjectText(const char* text)
{
    return QCoreApplication::translate("TProject", text);
}

TKorvaneProject* ProgramProject()
{
    return qobject_cast<TKorvaneProject*>(GetProject());
}

// Each component made a valid file name; components left empty go.
QString ValidFolder(const QString& text)
{
    QString root;
    QStringList parts;
    TPath::components(TPath(text.trimmed()).text(), root, parts);
    QString folder = root;
    for (QString part : std::as_const(parts)) {
        if (!MakeValidFileName(part, false, true, false, FileNameReplacementChar(), true) || part.isEmpty())
            continue;
        folder = TPath(folder, part).text();
    }
    return folder;
}

} // namespace

// --- import question ---

TProjectImportFilesDialog::TProjectImportFilesDialog(QWidget* parent, int files)
    : TDialog(parent, kDialogFlags)
{
    setObjectName(QStringLiteral("ProjectImportFilesDialog"));
    resize(370, 220);
    setMinimumWidth(370);
    setWindowTitle(ImportText("Import Files"));
    auto* layout = new QVBoxLayout(this);
    m_copyOption = new QCheckBox(files > 1 ? ImportText("Copy Files to Project Folder")
                                           : ImportText("Copy File to Project Folder"),
                                 this);
    m_copyOption->setObjectName(QStringLiteral("m_copyOption"));
    m_copyOption->setWhatsThis(ImportText("If this option is activated, the files are copied to the project folder. "
                                          "The original files remain intact."));
    layout->addWidget(m_copyOption);
    auto* group = new QGroupBox(ImportText("Keep the option and do not ask again"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setFlat(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(2);
    m_keepForThisProject = new QCheckBox(ImportText("For the active project"), group);
    m_keepForThisProject->setObjectName(QStringLiteral("m_keepForThisProject"));
    m_keepForAllProjects = new QCheckBox(ImportText("For all future projects"), group);
    m_keepForAllProjects->setObjectName(QStringLiteral("m_keepForAllProjects"));
    groupLayout->addWidget(m_keepForThisProject);
    groupLayout->addWidget(m_keepForAllProjects);
    layout->addWidget(group);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const TKorvaneProject* project = ProgramProject();
    m_copyOption->setChecked(project ? project->copyImportedFiles : true);
}

TProjectImportAnswer AskProjectImportCopy(QWidget* parent, int files)
{
    TProjectImportAnswer answer;
    answer.subFolder = QStringLiteral("audio");
    TKorvaneProject* project = ProgramProject();
    TProjectImportFileOptions& options = ProjectImportFileOptions();
    if (project && !project->askHowToImport) {
        answer.accepted = true;
        answer.copy = project->copyImportedFiles;
        return answer;
    }
    if (!options.showCopyDialogAll) {
        answer.accepted = true;
        answer.copy = options.importFileOptions;
        return answer;
    }
    TProjectImportFilesDialog dialog(parent, files);
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    const bool copy = dialog.m_copyOption->isChecked();
    const bool forAll = dialog.m_keepForAllProjects->isChecked();
    options.showCopyDialogAll = !forAll;
    if (forAll) {
        options.importFileOptions = copy;
        TPreferredAnswer remembered(0, QByteArrayLiteral("showCopyDialogForAllProjects"), 0, 0);
        ShowMessageBox(parent, QMessageBox::Information, {},
                       ProjectText("The selected option will remain active for all Projects in the future. "
                                   "You can reset this behavior in the preferences for Projects."),
                       QMessageBox::Ok, {}, &remembered);
    }
    const bool forThis = dialog.m_keepForThisProject->isChecked();
    if (project) {
        project->askHowToImport = !forThis;
        if (forThis)
            project->copyImportedFiles = copy;
    }
    if (forThis && !forAll) {
        ShowInformationMessage(ProjectText("The selected option will remain active for the active Project in the "
                                           "future. You can reset this behavior later in the preferences for "
                                           "Projects."),
                               parent);
    }
    answer.accepted = true;
    answer.copy = copy;
    return answer;
}

// --- name and folder of a new project ---

TProjectNameAndPathDialog::TProjectNameAndPathDialog(QWidget* parent, const QString& initialName)
    : TDialog(parent, kDialogFlags)
{
    setObjectName(QStringLiteral("ProjectNameAndPath"));
    resize(502, 301);
    setWindowTitle(NameText("Project Location"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(NameText("<b>Configure your new Project</b>"), this));
    auto* nameLabel = new QLabel(NameText("Name"), this);
    layout->addWidget(nameLabel);
    m_fileName = new TFileNameEditBox(this);
    m_fileName->setObjectName(QStringLiteral("m_fileName"));
    nameLabel->setBuddy(m_fileName);
    layout->addWidget(m_fileName);
    auto* folderGroup = new QGroupBox(NameText("Directory Where to Create the Project Folder"), this);
    folderGroup->setObjectName(QStringLiteral("m_folderGroupBox"));
    auto* folderLayout = new QVBoxLayout(folderGroup);
    m_folderPath = new TFolderPathEditBox(folderGroup);
    m_folderPath->setObjectName(QStringLiteral("m_folderPath"));
    m_folderPath->setMinimumHeight(26);
    folderLayout->addWidget(m_folderPath);
    layout->addWidget(folderGroup);
    auto* previewGroup = new QGroupBox(NameText("Preview"), this);
    previewGroup->setObjectName(QStringLiteral("groupBox"));
    previewGroup->setMinimumHeight(80);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    m_preview = new QLabel(QStringLiteral("preview"), previewGroup);
    m_preview->setObjectName(QStringLiteral("m_preview"));
    m_preview->setWordWrap(true);
    m_preview->setMinimumHeight(48);
    previewLayout->addWidget(m_preview);
    layout->addWidget(previewGroup);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &TProjectNameAndPathDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    {
        const QSignalBlocker blocker(m_fileName);
        m_fileName->setText(initialName);
    }
    connect(m_fileName, &TLineEdit::signalTextChanged, this, [this] {
        updateOkButton();
        updatePreview();
    });
    connect(m_folderPath, &TLineEdit::signalTextChanged, this, [this](const QString& text) {
        m_folderText = text;
        updateOkButton();
        updatePreview();
    });
    m_folderPath->setPath(ProjectSpecificFolder());
    QTimer::singleShot(0, m_fileName, [this] { m_fileName->setFocus(); });
    updateOkButton();
    updatePreview();
}

QStringList TProjectNameAndPathDialog::computeTargets()
{
    QString name = m_fileName->text().trimmed();
    if (!name.isEmpty())
        MakeValidFileName(name, false, true, false, FileNameReplacementChar(), true);
    if (name.trimmed().isEmpty())
        return {QString(), QString(), QString()};
    ProjectSpecificFolder() = TPath(m_folderText.trimmed()).text();
    const QString folder = ValidFolder(m_folderText);
    if (folder.isEmpty())
        return {QString(), QString(), QString()};
    const QString projectFolder = TPath(folder, name).text();
    QString projectFile = TPath(projectFolder, name).text();
    projectFile += QStringLiteral(".zpj");
    return {name, projectFolder, projectFile};
}

void TProjectNameAndPathDialog::updateOkButton()
{
    if (QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(!computeTargets().first().isEmpty());
}

void TProjectNameAndPathDialog::updatePreview()
{
    const QStringList targets = computeTargets();
    if (targets.first().isEmpty()) {
        m_preview->clear();
        return;
    }
    m_preview->setText(QStringLiteral("<b>%1</b> \U0001F5C0 %2<br><br>")
                           .arg(targets[0].toHtmlEscaped(), (TPath::nativeText(targets[1]) + u'/').toHtmlEscaped()) +
                       QCoreApplication::translate("Montage", "This file will be created inside the project folder: %1")
                           .arg(TPath::fileName(targets[2]).toHtmlEscaped()));
}

void TProjectNameAndPathDialog::accept()
{
    m_results = computeTargets();
    if (m_results.first().isEmpty()) {
        QDialog::accept();
        return;
    }
    if (PathExists(TPath(m_results[2]), 0)) {
        ShowWarningMessage(ProjectText("This project file name already exists. Please use another name."), QString(),
                           this);
        return;
    }
    if (!CreateDirectoryWithMessage(TPath(m_results[1]), false)) {
        ShowWarningMessage(ProjectText("The folder cannot be written. Please verify its validity."), QString(), this);
        return;
    }
    QDialog::accept();
}

QStringList QueryProjectNameAndPath(QWidget* parent, const QString& initialName)
{
    TProjectNameAndPathDialog dialog(parent, initialName);
    if (dialog.exec() != QDialog::Accepted)
        return {QString(), QString(), QString()};
    return dialog.results();
}
