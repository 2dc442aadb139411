#include "lib.qtx/source/widgets/folder_preferences.h"

#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

using EFlag = TMetaDocument::EFlag;

QString FolderFormText(const char* text)
{
    return QCoreApplication::translate("FolderPreferencesDialog", text);
}

QString FolderDialogText(const char* text)
{
    return QCoreApplication::translate("TFolderPreferences", text);
}

// The document type registered under the key, or null.
TMetaDocument* FolderPreferencesType(const QByteArray& key)
{
    TDocManager* manager = GetDocManager();
    if (!manager || key.isEmpty())
        return nullptr;
    for (TMetaDocument* type : manager->metaDocuments()) {
        if (type && type->key() == key)
            return type;
    }
    return nullptr;
}

// The four options of one side of a document type.
struct TFolderTypeFlags
{
    EFlag keepLast;
    EFlag changeWithOther;
    EFlag reset;
    EFlag useForBrowser;
};

constexpr TFolderTypeFlags kOpenFolderFlags{EFlag::KeepLastOpen, EFlag::ChangeOpenWithSave, EFlag::ResetOpen,
                                            EFlag::UseOpenFolderInFileBrowser};
constexpr TFolderTypeFlags kSaveFolderFlags{EFlag::KeepLastSave, EFlag::ChangeSaveWithOpen, EFlag::ResetSave,
                                            EFlag::UseSaveFolderInFileBrowser};

TFolderPathEntry FolderTypeEntry(TMetaDocument* type, EFolderContextKind kind)
{
    const TFolderTypeFlags& flags = kind == EFolderContextKind::Open ? kOpenFolderFlags : kSaveFolderFlags;
    TFolderPathEntry entry;
    entry.key = type->key();
    entry.kind = kind;
    entry.paired = !type->testFlag(EFlag::NoSaveFolder);
    entry.keepLastUsed = type->testFlag(flags.keepLast);
    entry.changeWithOther = type->testFlag(flags.changeWithOther);
    entry.resetWhenAppOpens = type->testFlag(flags.reset);
    entry.useForFileBrowser = type->testFlag(flags.useForBrowser);
    entry.lastUsedPath = kind == EFolderContextKind::Open ? type->lastOpenFolder() : type->lastSaveFolder();
    entry.startupPath = kind == EFolderContextKind::Open ? type->initialOpenFolder() : type->currentSaveFolder();
    entry.order = type->order();
    entry.title = type->displayName();
    return entry;
}

class TFolderPreferencesAdapter : public TDialogAdapter
{
public:
    explicit TFolderPreferencesAdapter(TFolderPreferences* dialog)
        : TDialogAdapter(dialog)
    {
    }
    ~TFolderPreferencesAdapter() override { delete dialog(); }
};

} // namespace

// ---- the form

void Ui_FolderPreferencesDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("FolderPreferencesDialog"));
    dialog->resize(843, 255);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_list = new QListWidget(dialog);
    m_list->setObjectName(QStringLiteral("m_list"));
    m_list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    m_list->setSpacing(1);
    m_list->setUniformItemSizes(true);
    gridLayout->addWidget(m_list, 0, 0);

    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(4);
    m_labelCurrentPath = new QLabel(dialog);
    m_labelCurrentPath->setObjectName(QStringLiteral("m_labelCurrentPath"));
    verticalLayout_2->addWidget(m_labelCurrentPath);
    m_currentPath = new TFolderPathEditBox(dialog);
    m_currentPath->setObjectName(QStringLiteral("m_currentPath"));
    m_currentPath->setProperty("m_useShortcuts", true);
    m_currentPath->setProperty("m_fileOutputContext", false);
    verticalLayout_2->addWidget(m_currentPath);
    verticalLayout->addLayout(verticalLayout_2);

    m_stackedWidget = new QStackedWidget(dialog);
    m_stackedWidget->setObjectName(QStringLiteral("m_stackedWidget"));
    m_mainPage = new QWidget();
    m_mainPage->setObjectName(QStringLiteral("m_mainPage"));
    auto* verticalLayout_3 = new QVBoxLayout(m_mainPage);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    m_keepLastUsed = new QCheckBox(m_mainPage);
    m_keepLastUsed->setObjectName(QStringLiteral("m_keepLastUsed"));
    verticalLayout_3->addWidget(m_keepLastUsed);
    m_changeWithOther = new QCheckBox(m_mainPage);
    m_changeWithOther->setObjectName(QStringLiteral("m_changeWithOther"));
    verticalLayout_3->addWidget(m_changeWithOther);
    m_useForFileBrowser = new QCheckBox(m_mainPage);
    m_useForFileBrowser->setObjectName(QStringLiteral("m_useForFileBrowser"));
    verticalLayout_3->addWidget(m_useForFileBrowser);
    m_mustResetOnOpenApp = new QCheckBox(m_mainPage);
    m_mustResetOnOpenApp->setObjectName(QStringLiteral("m_mustResetOnOpenApp"));
    verticalLayout_3->addWidget(m_mustResetOnOpenApp);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_pathToReset = new TFolderPathEditBox(m_mainPage);
    m_pathToReset->setObjectName(QStringLiteral("m_pathToReset"));
    m_pathToReset->setProperty("m_fileOutputContext", false);
    horizontalLayout->addWidget(m_pathToReset);
    verticalLayout_3->addLayout(horizontalLayout);
    verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(m_mainPage);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttonBox->setProperty("WhatsThisButton", QStringLiteral("bottomLeft"));
    horizontalLayout_2->addWidget(m_buttonBox);
    verticalLayout_3->addLayout(horizontalLayout_2);
    m_stackedWidget->addWidget(m_mainPage);

    m_cachePage = new QWidget();
    m_cachePage->setObjectName(QStringLiteral("m_cachePage"));
    auto* verticalLayout_4 = new QVBoxLayout(m_cachePage);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    m_useCache = new QCheckBox(m_cachePage);
    m_useCache->setObjectName(QStringLiteral("m_useCache"));
    verticalLayout_4->addWidget(m_useCache);
    auto* horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_labCacheDelay = new QLabel(m_cachePage);
    m_labCacheDelay->setObjectName(QStringLiteral("m_labCacheDelay"));
    m_labCacheDelay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_3->addWidget(m_labCacheDelay);
    m_cacheDelay = new TNumericSpinBox(m_cachePage);
    m_cacheDelay->setObjectName(QStringLiteral("m_cacheDelay"));
    m_cacheDelay->setProperty("min", 1.0);
    m_cacheDelay->setProperty("max", 1000.0);
    horizontalLayout_3->addWidget(m_cacheDelay);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_4->addLayout(horizontalLayout_3);
    verticalLayout_4->addItem(new QSpacerItem(17, 198, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_stackedWidget->addWidget(m_cachePage);
    verticalLayout->addWidget(m_stackedWidget);
    gridLayout->addLayout(verticalLayout, 0, 1);

    retranslateUi(dialog);
    m_stackedWidget->setCurrentIndex(1);
    QObject::connect(m_mustResetOnOpenApp, &QCheckBox::toggled, m_pathToReset, &QWidget::setEnabled);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_FolderPreferencesDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(FolderFormText("Folders"));
    m_list->setWhatsThis(FolderFormText("List of the folders that can be edited."));
    m_labelCurrentPath->setText(QString());
    m_currentPath->setWhatsThis(
        FolderFormText("Specify a folder to use for Saving or Opening documents of the selected type."));
    m_stackedWidget->setWhatsThis(FolderFormText(
        "When $APP_NAME$ opens an encoded file (e.g. MP3), it decodes the whole file into an editable format. This "
        "can take some time. If you often work with the same encoded files, it is recommended to activate this "
        "option. In that case, $APP_NAME$ does not erase the decoded file when closing the encoded file. This "
        "dramatically increases re-opening speed of encoded files.\n\nIf $APP_NAME$ detects that the original "
        "encoded file has changed location, size or date, the file is decoded again when opening it."));
    m_keepLastUsed->setText(FolderFormText("Keep Last Used"));
    m_keepLastUsed->setWhatsThis(
        FolderFormText("Remembers the last folder you used for saving or opening documents of the selected type."));
    m_changeWithOther->setText(QString());
    m_changeWithOther->setWhatsThis(FolderFormText(
        "Activate this if you want the folder to be redefined if the opposite operation is performed (open vs. "
        "save). If you set this option both for the Open and Save folders, then these folders will always be the "
        "same."));
    m_useForFileBrowser->setText(FolderFormText("Use for File Browser"));
    m_useForFileBrowser->setWhatsThis(
        FolderFormText("If this option is activated, the file browser path changes to the file type's path, when "
                       "you select the file type from the file browser filter menu."));
    m_mustResetOnOpenApp->setText(FolderFormText("On Reopening the Application, Revert to This Folder"));
    m_mustResetOnOpenApp->setWhatsThis(
        FolderFormText("If you want to reset the folder to a specific one each time you open the application, you "
                       "can specify its path here."));
    m_pathToReset->setWhatsThis(FolderFormText("The path to use if the above option is activated."));
    m_useCache->setText(FolderFormText("Use Cache Folder for Decoded Files"));
    m_useCache->setWhatsThis(QString());
    m_labCacheDelay->setText(FolderFormText("Delete Files Older Than"));
    m_cacheDelay->setSuffix(FolderFormText("Days"));
    m_cacheDelay->setWhatsThis(FolderFormText(
        "To prevent the cache folder to grow indefinitly, $APP_NAME$ checks the date of each file in this folder, "
        "and files which were created before this number of days, are deleted.\n\nThis procedure is excuted only "
        "when $APP_NAME$ needs to write a new file in the cache folder, and only once per session."));
}

// ---- the dialog

TFolderPreferences::TFolderPreferences(QWidget* parent, bool embedded)
    : TDialog(parent, DialogWindowFlags(embedded, Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                      | Qt::WindowCloseButtonHint))
    , m_embedded(embedded)
{
    buildEntries();
    setupUi(this);
    connect(m_list, &QListWidget::currentRowChanged, this, &TFolderPreferences::_NewSelectedItem);
    connect(m_useCache, &QCheckBox::clicked, this, &TFolderPreferences::_UseCacheFolder);
    ShareWhatsThisWithBuddies(this, false);
    if (m_embedded) {
        m_buttonBox->hide();
        setSizeGripEnabled(false);
    } else {
        setupButtonBox(m_buttonBox, 0, false);
        setPlacement(2);
    }
    fillList();
    setFocusWidgetLater(m_currentPath);
    _UseCacheFolder();
    if (!m_embedded)
        QTimer::singleShot(0, this, [this] { _adjustSize(); });
}

TFolderPreferences::~TFolderPreferences() = default;

void TFolderPreferences::buildEntries()
{
    m_entries.clear();
    const TAppFolderValues& values = AppFolderValues();
    const qsizetype temps = values.tempFolders.size();
    for (qsizetype i = 0; i < temps; ++i) {
        TFolderPathEntry entry;
        entry.key = kTempFolderKey;
        entry.kind = EFolderContextKind::Save;
        entry.number = int32_t(i);
        entry.single = true;
        entry.paired = true;
        entry.keepLastUsed = true;
        entry.useForFileBrowser = false;
        entry.changeWithOther = true;
        entry.resetWhenAppOpens = false;
        entry.lastUsedPath = values.tempFolders[i];
        entry.title = QCoreApplication::translate("QFile", "Folder for Temporary Files");
        if (temps > 1)
            entry.title += QStringLiteral(" #") + QString::number(i + 1);
        entry.iconName = QStringLiteral("clock 16");
        m_entries.append(entry);
    }

    TFolderPathEntry cache;
    cache.key = kCacheFolderKey;
    cache.kind = EFolderContextKind::Save;
    cache.single = true;
    cache.paired = false;
    cache.keepLastUsed = true;
    cache.changeWithOther = true;
    cache.lastUsedPath = values.cachePath;
    cache.days = uint32_t(std::clamp<int64_t>(values.cacheDays, 0, 1000));
    cache.use = values.useCache;
    cache.title = QCoreApplication::translate("QFile", "Cache Folder");
    cache.iconName = QStringLiteral("import 16");
    m_entries.append(cache);

    QList<TFolderPathEntry> second;
    for (const TFolderPathEntry& registered : FolderPathRegistry()) {
        if (!registered.titleSource)
            continue;
        TFolderPathEntry entry = registered;
        entry.title = QCoreApplication::translate("", registered.titleSource);
        second.append(entry);
    }
    if (TDocManager* manager = GetDocManager()) {
        for (TMetaDocument* type : manager->metaDocuments()) {
            if (!type || !type->testFlag(EFlag::FolderPreferences))
                continue;
            second.append(FolderTypeEntry(type, EFolderContextKind::Open));
            if (!type->testFlag(EFlag::NoSaveFolder))
                second.append(FolderTypeEntry(type, EFolderContextKind::Save));
        }
    }
    std::stable_sort(second.begin(), second.end(), [](const TFolderPathEntry& a, const TFolderPathEntry& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.title < b.title;
    });
    m_entries += second;
}

void TFolderPreferences::fillList()
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    int preselected = -1;
    for (int row = 0; row < m_entries.size(); ++row) {
        const TFolderPathEntry& entry = m_entries[row];
        QString text = entry.title;
        if (!entry.single && entry.paired)
            text = (entry.kind == EFolderContextKind::Open ? FolderDialogText("%1 - Open Folder")
                                                           : FolderDialogText("%1 - Save Folder"))
                       .arg(entry.title);
        auto* item = new QListWidgetItem(text, m_list);
        if (TMetaDocument* type = FolderPreferencesType(entry.key))
            item->setIcon(type->icon(this));
        else if (!entry.iconName.isEmpty())
            item->setIcon(NamedIcon(entry.iconName));
        if (preselected < 0 && !m_preselectedKey.isEmpty() && entry.key == m_preselectedKey)
            preselected = row;
    }
    const int row = m_entries.isEmpty() ? -1 : std::max(preselected, 0);
    m_list->setCurrentRow(row);
    _NewSelectedItem(row);
}

void TFolderPreferences::_NewSelectedItem(int iRow)
{
    storeCurrentRow();
    m_currentRow = iRow < m_entries.size() ? iRow : -1;
    const bool valid = m_currentRow >= 0;
    const TFolderPathEntry* entry = valid ? &m_entries[m_currentRow] : nullptr;
    const bool cacheRow = entry && entry->key == kCacheFolderKey;
    m_stackedWidget->setCurrentIndex(cacheRow ? 1 : 0);
    if (cacheRow) {
        m_useCache->setChecked(entry->use);
        m_cacheDelay->setIntValue(int(entry->days));
    }
    m_labelCurrentPath->setText(FolderDialogText("Folder"));
    const bool several = entry && !entry->single;
    if (several) {
        m_labelCurrentPath->setText(FolderDialogText("Current Folder"));
        m_changeWithOther->setText(entry->kind != EFolderContextKind::Open
                                       ? FolderDialogText("Change When Open Folder Changes")
                                       : FolderDialogText("Change When Save Folder Changes"));
    }
    m_labelCurrentPath->setVisible(valid);
    m_currentPath->setVisible(valid);
    for (QWidget* widget : {static_cast<QWidget*>(m_keepLastUsed), static_cast<QWidget*>(m_useForFileBrowser),
                            static_cast<QWidget*>(m_mustResetOnOpenApp), static_cast<QWidget*>(m_pathToReset)})
        widget->setVisible(several);
    m_changeWithOther->setVisible(several && entry->paired);
    if (!entry)
        return;
    m_currentPath->setPath(entry->lastUsedPath);
    m_pathToReset->setPath(entry->startupPath);
    m_keepLastUsed->setChecked(entry->keepLastUsed);
    m_useForFileBrowser->setChecked(entry->useForFileBrowser);
    m_changeWithOther->setChecked(entry->changeWithOther);
    m_mustResetOnOpenApp->setChecked(entry->resetWhenAppOpens);
    m_pathToReset->setEnabled(entry->resetWhenAppOpens);
    _UseCacheFolder();
}

void TFolderPreferences::_UseCacheFolder()
{
    if (m_currentRow < 0)
        return;
    const bool on = m_entries[m_currentRow].key == kCacheFolderKey && m_useCache->isChecked();
    m_cacheDelay->setEnabled(on);
    m_labCacheDelay->setEnabled(on);
}

void TFolderPreferences::storeCurrentRow()
{
    commitFocusedEditor();
    if (m_currentRow < 0 || m_currentRow >= m_entries.size())
        return;
    TFolderPathEntry& entry = m_entries[m_currentRow];
    entry.lastUsedPath = m_currentPath->path().text();
    entry.startupPath = m_pathToReset->path().text();
    entry.keepLastUsed = m_keepLastUsed->isChecked();
    entry.useForFileBrowser = m_useForFileBrowser->isChecked();
    entry.changeWithOther = m_changeWithOther->isChecked();
    entry.resetWhenAppOpens = m_mustResetOnOpenApp->isChecked();
    entry.days = uint32_t(std::max(0, m_cacheDelay->intValue()));
    entry.use = m_useCache->isChecked();
}

void TFolderPreferences::applyEntries()
{
    for (const TFolderPathEntry& entry : m_entries) {
        if (TMetaDocument* type = FolderPreferencesType(entry.key)) {
            const bool save = entry.kind == EFolderContextKind::Save;
            const TFolderTypeFlags& flags = save ? kSaveFolderFlags : kOpenFolderFlags;
            type->setFlag(flags.keepLast, entry.keepLastUsed);
            type->setFlag(flags.changeWithOther, entry.changeWithOther);
            type->setFlag(flags.reset, entry.resetWhenAppOpens);
            type->setFlag(flags.useForBrowser, entry.useForFileBrowser);
            if (save)
                type->updateSavePathHistory(entry.lastUsedPath, true);
            else
                type->updateOpenPathHistory(entry.lastUsedPath);
            continue;
        }
        if (TFolderPathEntry* registered = FindFolderPathEntry(entry.key, entry.kind)) {
            *registered = entry;
            continue;
        }
        if (entry.key == kTempFolderKey) {
            TAppSettings::setTempFolder(entry.number, entry.lastUsedPath);
        } else if (entry.key == kCacheFolderKey) {
            TAppSettings::setCachePath(entry.lastUsedPath);
            AppFolderValues().useCache = entry.use;
            AppFolderValues().cacheDays = entry.days;
        }
    }
}

void TFolderPreferences::updatePreset()
{
    storeCurrentRow();
}

void TFolderPreferences::onAccepted()
{
    applyEntries();
}

TDialogAdapter* CreateFolderPreferencesPage(QWidget* parent)
{
    return new TFolderPreferencesAdapter(new TFolderPreferences(parent, true));
}

void ShowFolderPreferencesDialog(QWidget* parent)
{
    TFolderPreferences dialog(parent, false);
    dialog.exec();
}
