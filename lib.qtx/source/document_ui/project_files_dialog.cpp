#include "lib.qtx/source/document_ui/project_files_dialog.h"

#include "lib.qtx/source/document_ui/project_tree_helper.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

void Ui_ProjectFilesDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("ProjectFilesDialog");
    dialog->resize(439, 531);
    dialog->setSizeGripEnabled(true);
    auto* grid = new QGridLayout(dialog);
    m_tree = new QTreeWidget(dialog);
    m_tree->setObjectName("m_tree");
    grid->addWidget(m_tree, 0, 0);
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName("m_buttonBox");
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(m_buttonBox, 1, 0);
    retranslateUi(dialog);
}

void Ui_ProjectFilesDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ProjectFilesDialog", "Project Files"));
    m_tree->headerItem()->setText(0, QCoreApplication::translate("ProjectFilesDialog", "Files"));
}

TProjectFilesDialog::TProjectFilesDialog(QWidget* parent, const TFileItemSelection& selection, int32_t mode,
                                         bool showPaths)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_mode(mode)
{
    setupUi(this);
    if (showPaths)
        m_tree->setColumnCount(2);
    setupButtonBox(m_buttonBox, 0, false);

    m_helper = new TProjectTreeHelper(m_tree, mode, showPaths);
    m_helper->fill(selection);

    QAbstractButton* ok = m_buttonBox->button(QDialogButtonBox::Ok);
    const auto applySelectionRule = [this, ok] { ok->setEnabled(!m_tree->selectedItems().isEmpty()); };
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, applySelectionRule);
    connect(m_helper, &TProjectTreeHelper::signalSomeCheckStateChange, this,
            [ok](TProjectTreeHelper::EItemsCheckState, int checked) { ok->setEnabled(checked >= 1); });
    applySelectionRule();
}

TProjectFilesDialog::~TProjectFilesDialog() = default;

QList<TFileItem*> TProjectFilesDialog::chosenFileItems() const
{
    return m_helper->chosenFileItems();
}

QList<TFileItem*> PickProjectFiles(QWidget* parent, const TFileItemSelection& selection, int mode, bool showPaths)
{
    TProjectFilesDialog dialog(parent, selection, mode, showPaths);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenFileItems();
}
