#include "lib.qtx/source/dialogs/save_preset_dialog.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/actions/action_key.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "platform/files/reveal_in_file_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QSignalBlocker>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

namespace {

QString FileText(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

QString FormText(const char* text)
{
    return QCoreApplication::translate("SavePresetBox", text);
}

int& LastDomain()
{
    static int domain = 0;
    return domain;
}

TShortcutDescriber& Describer()
{
    static TShortcutDescriber describer;
    return describer;
}

struct TPresetCommandMaps
{
    QHash<QByteArray, TPresetCommandEntry> byCommand;
    QHash<QByteArray, TPresetCommandEntry> byExplicit;
};

TPresetCommandMaps& PresetCommands()
{
    static TPresetCommandMaps maps;
    return maps;
}

QString ListSuffix(const QByteArray& extension)
{
    return QString::fromLatin1(extension);
}

// The name with the extension as its suffix; a typed suffix equal to it is
// not doubled.
QString WithExtension(QString path, const QByteArray& extension)
{
    return ChangeFileSuffix(path, ListSuffix(extension), SuffixFilter(ListSuffix(extension)));
}

bool IsInside(const QString& path, const QString& root)
{
    return !root.isEmpty() && TPath::isSameOrInside(path, root);
}

} // namespace

bool HasPresetShortcuts(const TPresetCommandBinding* information)
{
    return information && information->registry && !information->commandKey.isEmpty();
}

void SetPresetShortcutDescriber(TShortcutDescriber describer)
{
    Describer() = std::move(describer);
}

// ---------------------------------------------------------------- model

TPresetFileModel::TPresetFileModel(const QByteArray& extension, const TPresetCommandBinding& shortcutInfo,
                                   QObject* parent)
    : TStyledFileSystemModel(parent, true)
    , m_shortcutInfo(shortcutInfo)
    , m_extension(extension)
{
    setReadOnly(true);
    setFilter(QDir::Dirs | QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    setNameFilters({QStringLiteral("*.%1").arg(ListSuffix(extension))});
    setNameFilterDisables(false);
}

TPresetFileModel::~TPresetFileModel() = default;

int TPresetFileModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return HasPresetShortcuts(&m_shortcutInfo) ? 2 : 1;
}

QVariant TPresetFileModel::data(const QModelIndex& index, int role) const
{
    const bool display = role == Qt::DisplayRole || (role == Qt::EditRole && !m_editRoleIsFullName);
    if (index.isValid() && display && index.column() == 0) {
        QString text = TStyledFileSystemModel::data(index, Qt::DisplayRole).toString();
        if (!isDir(index))
            RemoveFileSuffix(text, SuffixFilter(ListSuffix(m_extension)));
        return text;
    }
    if (index.isValid() && index.column() == 1 && HasPresetShortcuts(&m_shortcutInfo)) {
        if (role == Qt::DisplayRole)
            return isDir(index) ? QString() : shortcutDescription(filePath(index.siblingAtColumn(0)));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    return TStyledFileSystemModel::data(index, role);
}

QVariant TPresetFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return tr("Name");
        if (section == 1)
            return tr("Shortcut");
    }
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignCenter);
    return TStyledFileSystemModel::headerData(section, orientation, role);
}

QStringList TPresetFileModel::mimeTypes() const
{
    return TStyledFileSystemModel::mimeTypes() + m_extraMimeTypes;
}

QMimeData* TPresetFileModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (index.column() == 0 && !isDir(index))
            urls.append(QUrl::fromLocalFile(filePath(index)));
    }
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    for (const QString& type : m_extraMimeTypes)
        data->setData(type, QByteArray());
    return data;
}

Qt::ItemFlags TPresetFileModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = TStyledFileSystemModel::flags(index);
    result &= ~Qt::ItemIsDragEnabled;
    if (index.isValid() && !isDir(index) && !m_noDragging)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QString TPresetFileModel::relativePresetPath(const QString& file) const
{
    if (!QFileInfo(file).isFile())
        return {};
    return QDir(rootPath()).relativeFilePath(file);
}

QString TPresetFileModel::shortcutDescription(const QString& file) const
{
    const QString relative = relativePresetPath(file);
    if (relative.isEmpty() || !Describer())
        return {};
    const TActionKey key = MakeParameterisedActionKey(m_shortcutInfo.commandKey, QVariant(relative));
    return Describer()(m_shortcutInfo.registry, key, m_shortcutInfo.options).join(QStringLiteral(" / "));
}

// ---------------------------------------------------------------- tree

void InitPresetTreeView(QTreeView* tree, TPresetFileModel* model, QString root, QString folder)
{
    if (!CreateDirectoryWithMessage(TPath(root), false)) {
        const QString native = TPath::nativeText(root);
        qCWarning(LogPaths) << "InitPresetTreeView1: path can't be created" << native;
        RaiseException(TErrorPolicy{true},
                       FileText("$APP_NAME$ cannot access or create the following path:\n\n%1\n\nMake sure that this "
                                "folder can be accessed or created from the file manager of the operating system.")
                           .arg(native),
                       0);
        const TPath temp = GetReliableGenericTempFolder();
        root = temp.isEmpty() ? QDir::tempPath() : temp.text();
    }
    if (!CreateDirectoryWithMessage(TPath(folder), false)) {
        qCWarning(LogPaths) << "InitPresetTreeView2: path can't be created" << TPath::nativeText(folder);
        folder = root;
    }
    const QModelIndex rootIndex = model->setRootPath(TPath(root).toSystemPath());
    tree->setRootIndex(rootIndex);
    const QModelIndex folderIndex = model->index(TPath(folder).toSystemPath());
    if (folderIndex.isValid()) {
        tree->expand(folderIndex);
        tree->setCurrentIndex(folderIndex);
    }
    QHeaderView* header = tree->header();
    if (HasPresetShortcuts(&model->shortcutInfo())) {
        header->setSectionResizeMode(0, QHeaderView::Interactive);
        header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    } else {
        for (int section = 1; section <= 3; ++section)
            tree->setColumnHidden(section, true);
        header->hide();
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    model->sort(0, Qt::AscendingOrder);
}

// ---------------------------------------------------------------- box

TSavePresetBox::TSavePresetBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SavePresetBox"));
    resize(409, 475);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    m_domainBox = new QWidget(this);
    m_domainBox->setObjectName(QStringLiteral("m_domainBox"));
    auto* domainLayout = new QHBoxLayout(m_domainBox);
    domainLayout->setContentsMargins(0, 0, 0, 0);
    domainLayout->addStretch();
    m_lab_domain = new QLabel(FormText("Domain"), m_domainBox);
    m_lab_domain->setObjectName(QStringLiteral("m_lab_domain"));
    m_folderSelector = new QComboBox(m_domainBox);
    m_folderSelector->setObjectName(QStringLiteral("m_folderSelector"));
    m_folderSelector->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_lab_domain->setBuddy(m_folderSelector);
    domainLayout->addWidget(m_lab_domain);
    domainLayout->addWidget(m_folderSelector);
    domainLayout->addStretch();
    layout->addWidget(m_domainBox);

    auto* pathRow = new QHBoxLayout;
    m_new = new QPushButton(this);
    m_new->setObjectName(QStringLiteral("m_new"));
    m_new->setIcon(QIcon(QStringLiteral(":/icons/folder 16.png")));
    m_pathHyperLink = new QPushButton(FormText("Folder"), this);
    m_pathHyperLink->setObjectName(QStringLiteral("m_pathHyperLink"));
    m_pathHyperLink->setFlat(true);
    m_pathHyperLink->setCursor(Qt::PointingHandCursor);
    pathRow->addWidget(m_new);
    pathRow->addWidget(m_pathHyperLink, 1);
    layout->addLayout(pathRow);

    m_presetTreeView = new QTreeView(this);
    m_presetTreeView->setObjectName(QStringLiteral("m_presetTreeView"));
    m_presetTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    m_presetTreeView->setProperty("showDropIndicator", false);
    m_presetTreeView->setUniformRowHeights(true);
    layout->addWidget(m_presetTreeView, 1);

    auto* nameRow = new QHBoxLayout;
    m_label = new QLabel(FormText("Name"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("m_fileName"));
    m_label->setBuddy(m_fileName);
    nameRow->addWidget(m_label);
    nameRow->addWidget(m_fileName, 1);
    layout->addLayout(nameRow);

    setTabOrder(m_fileName, m_presetTreeView);
    setTabOrder(m_presetTreeView, m_new);

    m_folderSelector->setWhatsThis(FormText(
        "If a project is currently being used, select if you want to save the preset for this project only or "
        "globally. In the later case, the preset will be available independently from any project."));
    m_lab_domain->setWhatsThis(m_folderSelector->whatsThis());
    m_new->setWhatsThis(FormText("Creates a subfolder in which presets can be stored."));
    m_pathHyperLink->setWhatsThis(FormText("The root path for storing presets."));
    m_presetTreeView->setWhatsThis(
        FormText("This is the list of all existing presets. Presets can be stored in subfolders."));
    m_fileName->setWhatsThis(FormText("Here, you specify the name of the preset to save."));
    m_label->setWhatsThis(m_fileName->whatsThis());

    connect(m_pathHyperLink, SIGNAL(clicked()), this, SLOT(_Explore()));
    connect(m_fileName, SIGNAL(textChanged(QString)), this, SLOT(_NameChanged(QString)));
    connect(m_new, SIGNAL(clicked()), this, SLOT(_Add()));
    connect(m_presetTreeView, SIGNAL(doubleClicked(const QModelIndex&)), this,
            SLOT(_DoubleClicked(const QModelIndex&)));
}

TSavePresetBox::~TSavePresetBox() = default;

int TSavePresetBox::LastChosenDomain()
{
    return LastDomain();
}

void TSavePresetBox::init(const TSavePresetRequest& request)
{
    const bool projectDomain = QCoreApplication::instance() && DialogLayerState().projectPresetDomain
        && request.projectDomainAllowed;
    CreateDirectoryWithMessage(TPath(request.globalRoot), false);

    const auto startIn = [&request](const QString& root) {
        if (!request.startPath.isEmpty() && IsInside(request.startPath, root)
            && QFileInfo(TPath(request.startPath).toSystemPath()).isDir())
            return request.startPath;
        return root;
    };
    m_globalRoot = request.globalRoot;
    m_projectRoot = request.projectRoot;
    m_currentGlobalFolder = startIn(m_globalRoot);
    m_currentProjectFolder = startIn(m_projectRoot);
    m_extension = request.extension.isEmpty() ? QByteArray("dat") : request.extension;

    static const TPresetCommandBinding noShortcuts;
    const TPresetCommandBinding& information = request.shortcutInfo ? *request.shortcutInfo : noShortcuts;
    m_model = new TPresetFileModel(m_extension, information, this);
    connect(m_model, SIGNAL(directoryLoaded(const QString&)), this, SLOT(_ResizeColumns()));
    m_presetTreeView->setModel(m_model);
    connect(m_presetTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TSavePresetBox::_currentChanged);

    if (projectDomain) {
        m_folderSelector->addItem(FormText("Global"), 0);
        if (!m_projectRoot.isEmpty()) {
            m_folderSelector->addItem(FormText("Project"), 1);
            const QSignalBlocker blocker(m_folderSelector);
            m_folderSelector->setCurrentIndex(std::max(0, m_folderSelector->findData(LastDomain())));
            connect(m_folderSelector, &QComboBox::currentIndexChanged, this, [this](int index) {
                LastDomain() = index;
                refreshDomain();
            });
        } else {
            m_folderSelector->setEnabled(false);
            LastDomain() = 0;
        }
    } else {
        m_domainBox->hide();
    }
    refreshDomain();

    m_shortcutCheckBox = request.shortcutCheckBox;
    if (m_shortcutCheckBox) {
        if (!HasPresetShortcuts(&information)) {
            m_shortcutCheckBox->hide();
        } else {
            const bool applies = information.second == 1;
            m_shortcutCheckBox->setText(applies ? tr("Create Shortcut for Applying the Preset")
                                                : tr("Create Shortcut for Selecting the Preset"));
            connect(m_shortcutCheckBox, SIGNAL(clicked(bool)), this, SLOT(_ExplicitShortcutWanted(bool)));
            m_shortcutCheckBox->setWhatsThis(
                applies ? tr("If this is activated, you will be prompted to specify a shortcut for this preset. When "
                             "this shortcut is executed, the preset is loaded and the associated function is "
                             "<b>executed</b> directly.")
                        : tr("If this is activated, you will be prompted to specify a shortcut for this preset. When "
                             "this shortcut is executed, the preset is loaded."));
        }
    }

    m_fileName->setText(request.defaultName);
    m_fileName->selectAll();
    m_fileName->setFocus();
}

void TSavePresetBox::refreshDomain()
{
    const bool project = LastDomain() == 1 && !m_projectRoot.isEmpty() && !m_domainBox->isHidden();
    const QString root = project ? m_projectRoot : m_globalRoot;
    const QString folder = project ? m_currentProjectFolder : m_currentGlobalFolder;
    m_pathHyperLink->setText(TPath::nativeText(root));
    InitPresetTreeView(m_presetTreeView, m_model, root, folder);
}

void TSavePresetBox::hideDomain()
{
    m_folderSelector->hide();
    m_lab_domain->hide();
}

void TSavePresetBox::setFixedPath(const QString& text, QWidget* widget)
{
    m_presetTreeView->setEnabled(false);
    m_pathHyperLink->setEnabled(false);
    m_new->setEnabled(false);
    m_fileName->setText(text);
    m_fileName->setFocus();
    if (widget)
        widget->hide();
}

QString TSavePresetBox::GetCurrentPath() const
{
    const QModelIndex current = m_presetTreeView->currentIndex();
    if (!current.isValid()) {
        qCInfo(LogPaths) << "TSavePresetBox::GetCurrentPath-3:" << TPath::nativeText(m_globalRoot);
        return m_globalRoot;
    }
    const QString path = m_model->filePath(current.siblingAtColumn(0));
    if (!m_presetTreeView->isExpanded(current.siblingAtColumn(0))) {
        const QString parent = QFileInfo(path).absolutePath();
        qCInfo(LogPaths) << "TSavePresetBox::GetCurrentPath-2:" << TPath::nativeText(parent);
        return TPath(parent).text();
    }
    qCInfo(LogPaths) << "TSavePresetBox::GetCurrentPath-1:" << TPath::nativeText(path);
    return TPath(path).text();
}

TSavePresetBox::TSelection TSavePresetBox::getSelectedFilePath(bool showMessage)
{
    TSelection result;
    QString name = m_fileName->text();
    if (!m_presetTreeView->isEnabled()) {
        result.path = name;
        return result;
    }
    name = name.trimmed();
    if (!MakeValidFileName(name, false, true, false, FileNameReplacementChar(), true)) {
        if (showMessage)
            ShowWarningMessage(FileText("No valid preset name was specified. Nothing was saved."), {}, this);
        return result;
    }
    const QString folder = GetCurrentPath();
    qCInfo(LogPaths) << "TSavePresetBox::getSelectedFilePath::Path:" << TPath::nativeText(folder);
    result.path = WithExtension(TPath(folder, name).text(), m_extension);
    if (IsInside(result.path, m_globalRoot))
        result.domain = 0;
    else if (IsInside(result.path, m_projectRoot))
        result.domain = 1;
    return result;
}

void TSavePresetBox::_NameChanged(const QString& name)
{
    if (!m_model)
        return;
    const QString candidate = WithExtension(QDir(m_model->rootPath()).filePath(name), m_extension);
    const QModelIndex found = QFileInfo(candidate).isFile() ? m_model->index(candidate) : QModelIndex();
    if (!found.isValid()) {
        emit signalNameChange(false, false);
        if (m_shortcutCheckBox) {
            m_shortcutCheckBox->setEnabled(true);
            m_shortcutCheckBox->setChecked(m_explicitShortcutWanted);
        }
        return;
    }
    {
        const QSignalBlocker blocker(m_fileName);
        m_presetTreeView->scrollTo(found);
        m_presetTreeView->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect
                                                                       | QItemSelectionModel::Rows);
    }
    const bool hasShortcut = !m_model->shortcutDescription(candidate).isEmpty();
    emit signalNameChange(true, hasShortcut);
    if (m_shortcutCheckBox) {
        m_shortcutCheckBox->setEnabled(!hasShortcut);
        m_shortcutCheckBox->setChecked(hasShortcut || m_explicitShortcutWanted);
    }
}

void TSavePresetBox::_currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    (void)previous;
    if (!current.isValid() || m_model->isDir(current))
        return;
    if (m_fileName->signalsBlocked())
        return;
    m_fileName->setText(m_model->data(current.siblingAtColumn(0), Qt::DisplayRole).toString());
}

void TSavePresetBox::_DoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || m_model->isDir(index))
        return;
    const QString file = m_model->filePath(index.siblingAtColumn(0));
    if (index.column() == 0) {
        if (QFileInfo(file).isFile())
            emit signalUserHasSelectedFilePath(file);
        return;
    }
    if (index.column() == 1
        && DefinePresetShortcut(window(), m_model->shortcutInfo(), m_model->relativePresetPath(file)))
        m_model->emitCellChanged(index);
}

void TSavePresetBox::_Add()
{
    const QString folder = GetCurrentPath();
    const QString prompt = FileText("Please enter the name of the preset folder you want to create. It will be "
                                    "created in:")
        + QStringLiteral("<br><br><b>\"%1\"</b><br>").arg(TPath::nativeText(folder).toHtmlEscaped());
    bool confirmed = false;
    QString name = QInputDialog::getText(this, FileText("Folder Name"), prompt, QLineEdit::Normal, QString(),
                                         &confirmed);
    if (!confirmed || !MakeValidFileName(name, false, true, false, FileNameReplacementChar(), true))
        return;
    CreateDirectoryWithMessage(TPath(folder, name), false);
}

void TSavePresetBox::_Explore()
{
    RevealInFileManager(TPath(LastDomain() == 1 && !m_projectRoot.isEmpty() ? m_projectRoot : m_globalRoot)
                            .toSystemPath());
}

void TSavePresetBox::_ExplicitShortcutWanted(bool state)
{
    m_explicitShortcutWanted = state;
}

void TSavePresetBox::_ResizeColumns()
{
    m_presetTreeView->resizeColumnToContents(0);
}

// ---------------------------------------------------------------- dialog

TSavePresetDialog::TSavePresetDialog(QWidget* parent, const TSavePresetRequest& request)
    : TDialog(parent, Qt::WindowFlags(0x08003000))
{
    setObjectName(QStringLiteral("SavePresetDialog"));
    resize(422, 419);
    setSizeGripEnabled(true);
    setWindowTitle(QCoreApplication::translate("SavePresetDialog", "Save Preset As"));
    auto* grid = new QGridLayout(this);
    m_presetSaveBox = new TSavePresetBox(this);
    m_presetSaveBox->setObjectName(QStringLiteral("m_presetSaveBox"));
    grid->addWidget(m_presetSaveBox, 0, 0);
    auto* gap = new QSpacerItem(361, 2, QSizePolicy::Minimum, QSizePolicy::Fixed);
    grid->addItem(gap, 1, 0);
    m_shortcut = new QCheckBox(QCoreApplication::translate("SavePresetDialog", "Associate shortcut"), this);
    m_shortcut->setObjectName(QStringLiteral("m_shortcut"));
    m_shortcut->setIcon(QIcon(QStringLiteral(":/icons/shortcut 16.png")));
    grid->addWidget(m_shortcut, 2, 0);
    grid->addItem(new QSpacerItem(361, 7, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    buttonRow->addWidget(m_buttonBox);
    grid->addLayout(buttonRow, 4, 0);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    m_presetSaveBox->init(request);
    connect(m_presetSaveBox, &TSavePresetBox::signalUserHasSelectedFilePath, this, &QDialog::accept);
    if (!HasPresetShortcuts(request.shortcutInfo)) {
        grid->removeItem(gap);
        delete gap;
        m_shortcut->hide();
    }
    setupButtonBox(m_buttonBox, 0, false);
}

TSavePresetDialog::~TSavePresetDialog() = default;

void TSavePresetDialog::done(int result)
{
    if (result == QDialog::Accepted && m_presetSaveBox->nameEdit()->isEnabled()) {
        const QString name = m_presetSaveBox->nameEdit()->text().trimmed();
        if (!IsValidFileName(name, false, true, true)) {
            QString message = tr("Please enter a valid file name.");
            if (!name.isEmpty())
                message += u'\n' + tr("Some invalid characters have been found.");
            ShowWarningMessage(message, {}, this);
            m_presetSaveBox->nameEdit()->setFocus();
            return;
        }
    }
    TDialog::done(result);
}

TPresetSavePathAnswer AskPresetSavePathWithDialog(QWidget* parent, const QString& globalRoot,
                                                  const QString& projectRoot, TPresetSaveContext& context,
                                                  const QString& defaultName, const QByteArray& extension)
{
    TSavePresetRequest request;
    request.globalRoot = globalRoot;
    request.projectRoot = projectRoot;
    request.startPath = context.startFolder;
    request.projectDomainAllowed = true;
    request.defaultName = defaultName;
    request.extension = extension;
    request.shortcutInfo = &context.shortcut;
    TSavePresetDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    context.defineShortcutAfterwards = dialog.shortcutCheckBox()->isChecked();
    const TSavePresetBox::TSelection selection = dialog.box()->getSelectedFilePath(true);
    TPresetSavePathAnswer answer;
    answer.path = selection.path;
    answer.domain = selection.domain;
    return answer;
}

void InstallSavePresetDialog()
{
    SetPresetSavePathAsker(&AskPresetSavePathWithDialog);
}

// ---------------------------------------------------------------- registry

void RegisterPresetCommand(const QByteArray& commandKey, const TPresetCommandEntry& entry)
{
    PresetCommands().byCommand.insert(commandKey, entry);
    PresetCommands().byExplicit.insert(entry.explicitKey, entry);
}

QByteArray GetExplicitPresetCommand(const QByteArray& commandKey)
{
    return PresetCommands().byCommand.value(commandKey).explicitKey;
}

APreset* CreatePresetForCommand(const QByteArray& explicitKey)
{
    const auto found = PresetCommands().byExplicit.constFind(explicitKey);
    if (found == PresetCommands().byExplicit.cend() || !found->factory)
        return nullptr;
    return found->factory();
}
