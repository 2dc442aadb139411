#include "lib.qtx/source/document_ui/file_group_template_dialog.h"

#include "foundation/paths/path_rules.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/project/file_group.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {

QString GroupTemplateText(const char* text)
{
    return QCoreApplication::translate("FileGroupTemplateDialog", text);
}

} // namespace

void Ui_FileGroupTemplateDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("FileGroupTemplateDialog"));
    dialog->resize(438, 234);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("topRight"));
    auto* outer = new QVBoxLayout(dialog);

    frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(20, 20, 20, 20);
    label_3 = new QLabel(frame);
    label_3->setObjectName(QStringLiteral("label_3"));
    grid->addWidget(label_3, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    m_sourceFilePath = new QLabel(frame);
    m_sourceFilePath->setObjectName(QStringLiteral("m_sourceFilePath"));
    m_sourceFilePath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(m_sourceFilePath, 1, 1);
    outer->addWidget(frame);
    outer->addItem(new QSpacerItem(17, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_includeFiles = new QCheckBox(dialog);
    m_includeFiles->setObjectName(QStringLiteral("m_includeFiles"));
    outer->addWidget(m_includeFiles);
    outer->addItem(new QSpacerItem(17, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* nameRow = new QHBoxLayout();
    nameRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameRow->addWidget(label_2);
    m_name = new QLineEdit(dialog);
    m_name->setObjectName(QStringLiteral("m_name"));
    nameRow->addWidget(m_name);
    label_2->setBuddy(m_name);
    outer->addLayout(nameRow);
    outer->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttonRow->addWidget(m_buttonBox);
    outer->addLayout(buttonRow);
    retranslateUi(dialog);
}

void Ui_FileGroupTemplateDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(GroupTemplateText("File Group Template"));
    label_3->setText(GroupTemplateText("Create template based on the contents of:"));
    m_sourceFilePath->setText(QStringLiteral("---"));
    m_includeFiles->setText(GroupTemplateText("Include Links to the Files Inside the File Group"));
    label_2->setText(GroupTemplateText("Template Name"));
}

TFileGroupTemplateDialog::TFileGroupTemplateDialog(QWidget* parent, TDocument* document)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    label_2->setWhatsThis(m_name->whatsThis());
    QObject::connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok))
        ok->setText(QCoreApplication::translate("QFile", "Save"));
    if (document) {
        // A group has no file: its text comes from its name.
        QString source = document->filePathUnionText();
        if (auto* group = qobject_cast<TFileGroup*>(document); group && !group->hasFilePath())
            source = TFileGroup::displayTitleOf(group);
        m_sourceFilePath->setText(source);
    }
    if (TDocManager* manager = GetDocManager())
        m_name->setCompleter(manager->createTemplateNameCompleter("FileGroup", m_name));
    m_name->setFocus();
}

TFileGroupTemplateDialog::~TFileGroupTemplateDialog() = default;

void TFileGroupTemplateDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        m_templateName = m_name->text().trimmed();
        if (!m_templateName.isEmpty())
            MakeValidFileName(m_templateName, false, true, false, FileNameReplacementChar(), true);
        if (m_templateName.trimmed().isEmpty()) {
            m_templateName.clear();
            ShowWarningMessage(QCoreApplication::translate("QFile", "Please enter a valid name for the template."),
                               QString(), this);
            m_name->setFocus();
            return;
        }
    }
    TDialog::done(result);
}

bool RunFileGroupTemplateDialog(QWidget* parent, TDocument* group, QString* name, bool* includeFiles)
{
    TFileGroupTemplateDialog dialog(parent, group);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (name)
        *name = dialog.templateName();
    if (includeFiles)
        *includeFiles = dialog.m_includeFiles->isChecked();
    return true;
}
