#include "lib.qtx/source/docking/rename_dialog.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/paths/path_validity.h"
#include "foundation/paths/suffix_filter.h"
#include "foundation/text/string_helpers.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>

namespace {

QString RenameFileText(const char* text)
{
    return QCoreApplication::translate("RenameFileDialog", text);
}

// A document whose file may change its name and folder.
bool RenameAllowsMoving(TDocument* document)
{
    const TMetaDocument* type = document->type();
    return document->hasFilePath() && type && !type->testFlag(TMetaDocument::EFlag::NotAFile)
        && !document->doc_isTypeVirtual();
}

// The suffixes of the document's format, "|"-separated.
QString RenameFormatSuffixes(const TDocument* document)
{
    const TMetaDocument* type = document->type();
    if (!type)
        return {};
    QStringList suffixes;
    if (!type->defaultExtension().isEmpty())
        suffixes.append(type->defaultExtension());
    suffixes.append(type->extraSuffixes());
    return suffixes.join(u'|');
}

QString RenameFolderText(const QString& folder)
{
    TPath path(folder);
    path.trimTrailingSeparators();
    return path.text();
}

// A full path with only allowed names for a document with a file, a plain
// file name otherwise; a name that is only a suffix is refused too.
bool RenamePathIsValid(TDocument* document, const QString& path)
{
    const bool valid = document->hasFilePath()
        ? IsValidPath(TPath(path).toSystemPath(), false, false) && !TPath::splitName(TPath::fileName(path)).first.isEmpty()
        : IsValidFileName(path, false, false, true);
    if (!valid)
        ShowCriticalMessage(QCoreApplication::translate("QFile", "The file name is not valid."));
    return valid;
}

} // namespace

TRenameDialogMemory& RenameDialogMemory()
{
    static TRenameDialogMemory memory;
    return memory;
}

void Ui_RenameFileDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("RenameFileDialog"));
    dialog->resize(529, 176);
    dialog->setSizeGripEnabled(true);

    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_2003 = new QLabel(dialog);
    m_2003->setObjectName(QStringLiteral("m_2003"));
    m_2003->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(m_2003, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_renNewName = new QLineEdit(dialog);
    m_renNewName->setObjectName(QStringLiteral("m_renNewName"));
    horizontalLayout->addWidget(m_renNewName);
    m_renNewExt = new QComboBox(dialog);
    m_renNewExt->setObjectName(QStringLiteral("m_renNewExt"));
    horizontalLayout->addWidget(m_renNewExt);
    gridLayout->addLayout(horizontalLayout, 0, 1, 1, 2);

    m_labelrenNewPath = new QLabel(dialog);
    m_labelrenNewPath->setObjectName(QStringLiteral("m_labelrenNewPath"));
    m_labelrenNewPath->setEnabled(false);
    m_labelrenNewPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(m_labelrenNewPath, 1, 0);

    m_renNewPath = new TFolderPathEditBox(dialog);
    m_renNewPath->setObjectName(QStringLiteral("m_renNewPath"));
    m_renNewPath->setEnabled(false);
    QSizePolicy expanding(QSizePolicy::Expanding, m_renNewPath->sizePolicy().verticalPolicy());
    m_renNewPath->setSizePolicy(expanding);
    m_renNewPath->setProperty("m_useShortcuts", true);
    // Its inner field exists from the polish on; the tab order below needs it.
    m_renNewPath->ensurePolished();
    gridLayout->addWidget(m_renNewPath, 1, 1, 1, 2);

    m_renCanNewPath = new QCheckBox(dialog);
    m_renCanNewPath->setObjectName(QStringLiteral("m_renCanNewPath"));
    gridLayout->addWidget(m_renCanNewPath, 2, 1);
    m_renDefNewPath = new QCheckBox(dialog);
    m_renDefNewPath->setObjectName(QStringLiteral("m_renDefNewPath"));
    m_renDefNewPath->setEnabled(false);
    gridLayout->addWidget(m_renDefNewPath, 2, 2);
    gridLayout_2->addLayout(gridLayout, 0, 0);

    m_renExtraOption1 = new QCheckBox(dialog);
    m_renExtraOption1->setObjectName(QStringLiteral("m_renExtraOption1"));
    gridLayout_2->addWidget(m_renExtraOption1, 1, 0);

    m_labelrenNote = new QLabel(dialog);
    m_labelrenNote->setObjectName(QStringLiteral("m_labelrenNote"));
    m_labelrenNote->setWordWrap(true);
    gridLayout_2->addWidget(m_labelrenNote, 2, 0);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    horizontalLayout_2->addWidget(m_buttonBox);
    gridLayout_2->addLayout(horizontalLayout_2, 3, 0);

    m_2003->setBuddy(m_renNewName);
    m_labelrenNewPath->setBuddy(m_renNewPath);
    QWidget::setTabOrder(m_renNewName, m_renNewExt);
    QWidget::setTabOrder(m_renNewExt, m_renNewPath);
    QWidget::setTabOrder(m_renNewPath, m_renCanNewPath);
    QWidget::setTabOrder(m_renCanNewPath, m_renDefNewPath);
    QWidget::setTabOrder(m_renDefNewPath, m_renExtraOption1);
    retranslateUi(dialog);
}

void Ui_RenameFileDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(RenameFileText("Rename File"));
    m_2003->setText(RenameFileText("Name"));
    m_renNewName->setWhatsThis(RenameFileText("This is where you type in the new name."));
    m_renNewExt->setWhatsThis(RenameFileText(
        "The file extension can be changed, but only if it corresponds to the original file format (certain file "
        "formats can have different possible file extensions, e.g. \"aif\" or \"snd\")."));
    m_labelrenNewPath->setText(RenameFileText("Folder"));
    m_renNewPath->setWhatsThis(RenameFileText(
        "It is possible to change the file location while renaming it. Note that this is only possible within the "
        "same media drive partition."));
    m_renCanNewPath->setText(RenameFileText("Change Folder"));
    m_renCanNewPath->setWhatsThis(RenameFileText("If this is activated, you can change the file location."));
    m_renDefNewPath->setText(RenameFileText("Keep as Default"));
    m_renDefNewPath->setWhatsThis(RenameFileText(
        "If this is activated, the same path will be selected the next time you open the dialog. This is useful if "
        "you need to move several files successively."));
    m_labelrenNote->setText(RenameFileText(
        "<i>All open documents that have a reference to this file will be updated accordingly. Moreover, for audio "
        "files, peak and marker files are renamed accordingly.</i>"));
}

TRenameDialog::TRenameDialog(QWidget* parent, TDocument* document, TRenameOptions* options)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_document(document)
    , m_options(options)
{
    setupUi(this);
    m_2003->setWhatsThis(m_renNewName->whatsThis());
    m_labelrenNewPath->setWhatsThis(m_renNewPath->whatsThis());
    setupButtonBox(m_buttonBox, 0, false);
    fixHeight();

    m_oldFileName = m_document->doc_displayName(TDocument::kNameWithExtension);
    const QString name = m_document->doc_displayName(0);
    if (m_document->hasFilePath())
        m_oldFolder = RenameFolderText(TPath::parentPath(m_document->filePath(0)).text());

    const TRenameDialogMemory& memory = RenameDialogMemory();
    const QString folder =
        memory.keepAsDefault && !memory.defaultFolder.isEmpty() ? memory.defaultFolder : m_oldFolder;
    m_renCanNewPath->setChecked(memory.changeFolder);
    m_renCanNewPath->setEnabled(m_document->hasFilePath() && RenameAllowsMoving(m_document));
    m_renDefNewPath->setChecked(memory.keepAsDefault);
    connect(m_renCanNewPath, &QCheckBox::toggled, this, &TRenameDialog::_ToggledChangeFolder);
    _ToggledChangeFolder(m_renCanNewPath->isChecked());

    if (m_options) {
        m_renExtraOption1->setChecked(m_options->optionChecked);
        m_renExtraOption1->setText(m_options->optionText);
    }
    m_renExtraOption1->setHidden(!m_options || m_options->optionText.isEmpty());

    FillExtensionComboBox(m_document, m_renNewExt, true);
    m_renNewName->setText(name);
    m_renNewName->setFocus();
    m_renNewPath->setPath(folder);
}

TRenameDialog::~TRenameDialog() = default;

void TRenameDialog::_ToggledChangeFolder(bool on)
{
    // A document that may not move keeps the remembered tick, but its
    // folder stays locked.
    const bool movable = on && m_renCanNewPath->isEnabled();
    m_renNewPath->setEnabled(movable);
    m_labelrenNewPath->setEnabled(movable);
    m_renDefNewPath->setEnabled(movable);
}

void TRenameDialog::onAccepted()
{
    TRenameDialogMemory& memory = RenameDialogMemory();
    memory.changeFolder = m_renCanNewPath->isChecked();
    memory.keepAsDefault = m_renDefNewPath->isChecked();
    if (m_options)
        m_options->optionChecked = m_renExtraOption1->isChecked();

    const bool moving = m_renCanNewPath->isChecked() && m_renCanNewPath->isEnabled();
    m_chosenFolder = moving ? RenameFolderText(m_renNewPath->path().text()) : m_oldFolder;
    if (memory.keepAsDefault) {
        memory.defaultFolder = m_chosenFolder;
    } else {
        memory.defaultFolder.clear();
        if (m_chosenFolder == m_oldFolder)
            memory.changeFolder = false;
    }

    QString name = m_renNewName->text();
    MakeValidFileName(name, false, false, false, FileNameReplacementChar(), true);
    ChangeFileSuffix(name, m_renNewExt->currentText(), SuffixFilter(RenameFormatSuffixes(m_document)));
    m_newName = name;
    // Case counts for both: on this platform another case is another file
    // and another folder.
    m_changed = m_newName != m_oldFileName || m_chosenFolder != m_oldFolder;
    // An empty name leaves a path that ends in a separator, which the
    // validation refuses.
    if (m_chosenFolder.isEmpty())
        m_newFullPath = m_newName;
    else if (m_newName.isEmpty())
        m_newFullPath = TPath(m_chosenFolder).withTrailingSeparator().text();
    else
        m_newFullPath = TPath(m_chosenFolder, m_newName).text();
}

bool RenameDocumentFile(QWidget* parent, TDocument* document, TRenameOptions* options)
{
    if (!document || !document->doc_canRename(true))
        return false;
    TRenameOptions defaults;
    TRenameDialog dialog(parent, document, options ? options : &defaults);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!dialog.isChanged())
        return true;
    return ApplyRenamedPath(document, dialog.newFullPath());
}

void FillExtensionComboBox(TDocument* document, QComboBox* box, bool enable)
{
    box->clear();
    if (!document || !document->hasFilePath() || !RenameAllowsMoving(document)) {
        box->setEnabled(false);
        return;
    }
    const QString current = ExtractFileSuffix(document->filePath(0), NoSuffixes);
    int selected = -1;
    bool exact = false;
    int index = 0;
    for (const QString& suffix : RenameFormatSuffixes(document).split(u'|', Qt::SkipEmptyParts)) {
        QString capital = suffix;
        ChangeCase(capital, 2);
        for (const QString& item : {suffix.toLower(), capital, suffix.toUpper()}) {
            box->addItem(item, index++);
            if (item == current) {
                selected = box->count() - 1;
                exact = true;
            } else if (!exact && item.compare(current, Qt::CaseInsensitive) == 0) {
                selected = box->count() - 1;
            }
        }
    }
    if (selected < 0) {
        if (!current.isEmpty()) {
            box->addItem(current, index);
            selected = box->count() - 1;
        } else if (box->count() > 0) {
            selected = 0;
        }
    }
    box->setCurrentIndex(selected);
    box->setEnabled(enable);
}

bool ApplyRenamedPath(TDocument* document, const QString& newPath)
{
    if (!document || !RenamePathIsValid(document, newPath))
        return false;
    return document->rename(newPath, nullptr);
}

bool AskDeleteDocumentFile(TDocument* document)
{
    if (!document || !document->doc_canDelete(true, nullptr))
        return false;
    const QString shown = HtmlEmphasis(HtmlEscape(TPath::nativeText(document->filePath(0)), false));
    // Cancel is the default: a box answered without a user deletes nothing.
    if (!AskOkCancel(QCoreApplication::translate("QFile", "Are you sure you want to delete this file?\n\n%1").arg(shown),
                     0))
        return false;
    document->doc_deleteFile(true);
    return true;
}

void InstallRenameDialogHooks()
{
    // The document renames itself to the path handed back.
    DocumentUiHooks().renameDialog = [](TDocument* document, QWidget* parent) -> QString {
        TRenameOptions defaults;
        TRenameDialog dialog(parent, document, &defaults);
        if (dialog.exec() != QDialog::Accepted || !dialog.isChanged()
            || !RenamePathIsValid(document, dialog.newFullPath()))
            return {};
        return dialog.newFullPath();
    };
}
