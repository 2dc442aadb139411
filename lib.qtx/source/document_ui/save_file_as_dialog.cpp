#include "lib.qtx/source/document_ui/save_file_as_dialog.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/paths/path_validity.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/save_request.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace {

QString SaveFileAsText(const char* text)
{
    return QCoreApplication::translate("SaveFileAs", text);
}

constexpr int32_t kModeSaveAs = 2;
constexpr int32_t kModeSaveCopy = 4;

} // namespace

void Ui_SaveFileAs::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("SaveFileAs"));
    dialog->resize(479, 134);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("topRight"));
    auto* outer = new QGridLayout(dialog);
    auto* inner = new QGridLayout();
    m_labFileTitle = new QLabel(dialog);
    m_labFileTitle->setObjectName(QStringLiteral("m_labFileTitle"));
    m_labFileTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    inner->addWidget(m_labFileTitle, 0, 0);
    m_fileName = new TFileNameEditBox(dialog);
    m_fileName->setObjectName(QStringLiteral("m_fileName"));
    inner->addWidget(m_fileName, 0, 1);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    inner->addWidget(label_2, 1, 0);
    m_folderName = new TFolderPathEditBox(dialog);
    m_folderName->setObjectName(QStringLiteral("m_folderName"));
    m_folderName->setProperty("m_useShortcuts", true);
    inner->addWidget(m_folderName, 1, 1);
    m_saveCopy = new QCheckBox(dialog);
    m_saveCopy->setObjectName(QStringLiteral("m_saveCopy"));
    inner->addWidget(m_saveCopy, 2, 1);
    outer->addLayout(inner, 0, 0);
    outer->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->addWidget(m_buttonBox);
    outer->addLayout(buttons, 2, 0);
    m_labFileTitle->setBuddy(m_fileName);
    label_2->setBuddy(m_folderName);
    QWidget::setTabOrder(m_fileName, m_folderName);
    retranslateUi(dialog);
    QObject::connect(m_buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(m_buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_SaveFileAs::retranslateUi(QDialog*)
{
    m_labFileTitle->setText(SaveFileAsText("Name"));
    label_2->setText(SaveFileAsText("Location"));
    m_saveCopy->setText(SaveFileAsText("Save Copy, Don't Change Current File"));
    m_saveCopy->setWhatsThis(SaveFileAsText("When this option is activated, a copy of the open document is saved and "
                                      "the document continues to refer to the source file."));
}

QString NameWithExtension(const QString& name, const QByteArray& extension)
{
    if (extension.isEmpty())
        return name;
    const QString suffix = QString::fromUtf8(extension);
    QString base = name;
    if (base.endsWith(u'.' + suffix, Qt::CaseInsensitive))
        base.chop(suffix.size() + 1);
    return base + u'.' + suffix;
}

TSaveFileAsDialog::TSaveFileAsDialog(TFileSelector* selector, const QString& documentName,
                                     const QByteArray& extension, TSaveRequest* request, bool copyAllowed,
                                     const QStringList& folderSuggestions, const QString& configName)
    : TDialog(selector ? selector->parent.data() : nullptr,
              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_selector(selector)
    , m_request(request)
    , m_extension(extension)
    , m_copyAllowed(copyAllowed)
{
    setupUi(this);
    m_labFileTitle->setWhatsThis(m_fileName->whatsThis());
    label_2->setWhatsThis(m_folderName->whatsThis());
    fixHeight();
    if (!configName.isEmpty())
        setConfigName(configName);

    const int32_t mode = m_request ? m_request->mode : 0;
    if (m_copyAllowed && mode == kModeSaveCopy) {
        m_saveCopy->setChecked(true);
        m_saveCopy->setEnabled(false);
    } else if (m_copyAllowed && mode == kModeSaveAs) {
        m_saveCopy->setChecked(false);
    } else {
        m_saveCopy->hide();
    }
    m_folderName->setOtherPaths(folderSuggestions);

    if (m_selector && !m_selector->caption.isEmpty()) {
        setWindowTitle(m_selector->caption);
    } else {
        QString title = tr("Save %1 as").arg(documentName);
        if (m_request && !m_request->path.isEmpty())
            title += QStringLiteral(" (") + m_request->path + u')';
        setWindowTitle(title);
    }
    m_fileName->setFocus();
}

TSaveFileAsDialog::~TSaveFileAsDialog() = default;

void TSaveFileAsDialog::setSaveButtonText(const QString& text)
{
    if (QPushButton* save = m_buttonBox->button(QDialogButtonBox::Save))
        save->setText(text);
}

bool TSaveFileAsDialog::selectPath(QString* path)
{
    if (path)
        path->clear();
    m_folderName->setPath(m_selector ? m_selector->initialFolder : QString());
    QString name = m_selector ? TPath::fileName(m_selector->proposedPath) : QString();
    if (!m_extension.isEmpty())
        name = TPath::fileName(name, false);
    m_folderName->linkFileNameBox(m_fileName, name, m_selector, true);
    m_fileName->selectAllText(true);
    if (exec() != QDialog::Accepted)
        return false;
    if (path)
        *path = TPath(chosenPath()).text();
    return true;
}

QString TSaveFileAsDialog::chosenPath() const
{
    const QString name = NameWithExtension(m_fileName->text().trimmed(), m_extension);
    return TPath(m_folderName->path().text(), name).text();
}

void TSaveFileAsDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!CheckFolderPathOrCreate(m_folderName)
            || !ValidateFileName(m_fileName->text(), EFileNameCharset::Name, m_fileName))
            return;
        const QString path = chosenPath();
        if ((!m_selector || m_selector->confirmOverwrite) && PathExists(TPath(path), 3)) {
            const QString question =
                tr("%1\n\nThis file already exists. Do you want to replace it?").arg(TPath::nativeText(path));
            if (!AskYesNo(question, 0, QString(), this)) {
                m_fileName->setFocus();
                return;
            }
        }
        if (m_request && m_saveCopy->isChecked())
            m_request->mode = kModeSaveCopy;
    }
    TDialog::done(result);
}

bool ShowSaveFileAsDialog(TFileSelector* selector, const QString& documentName, const QByteArray& extension,
                          TSaveRequest* request, bool copyAllowed, const AVariablesRegistryPtr& variables,
                          const QStringList& folderSuggestions, const char* configName,
                          const QString& saveButtonText)
{
    if (!selector)
        return false;
    TSaveFileAsDialog dialog(selector, documentName, extension, request, copyAllowed, folderSuggestions,
                             configName ? QString::fromUtf8(configName) : QString());
    if (!saveButtonText.isEmpty())
        dialog.setSaveButtonText(saveButtonText);
    if (variables)
        dialog.setVariablesRegistry(variables);
    return selector->Select(&dialog);
}

QStringList SaveFolderSuggestions(const TMetaDocument* type)
{
    if (!type)
        return {};
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    };
    add(type->lastSaveFolder());
    const QStringList& favourites =
        type->favouriteFolders().isEmpty() ? type->defaultFavouriteFolders() : type->favouriteFolders();
    for (const QString& folder : favourites)
        add(TPath(folder).text());
    return folders;
}

bool RunDocumentSaveAsDialog(TDocument* document, TFileSelector* selector, const QByteArray& fileTypeKey,
                             TSaveRequest& request, bool remember, const TSaveOptionsPtr&, const char* settingsKey)
{
    if (!document || !selector)
        return false;
    TMetaDocument* type = document->type();
    const QString typeName = type ? type->displayName() : QString();
    return ShowSaveFileAsDialog(selector, typeName, fileTypeKey, &request, remember,
                                document->doc_createVariablesRegistry(), SaveFolderSuggestions(type), settingsKey,
                                QString());
}
