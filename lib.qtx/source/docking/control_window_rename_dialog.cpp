#include "lib.qtx/source/docking/control_window_rename_dialog.h"

#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>

namespace {

constexpr int kRenameControlWindowCount = 4;

QString RenameControlWindowsText(const char* text)
{
    return QCoreApplication::translate("DialogRenameControlWindows", text);
}

// The window manager's default name of the window, the same text without one.
QString RenameControlWindowsDefaultName(int index)
{
    if (const TWindowManager* manager = GetWindowManager())
        return manager->defaultControlWindowNames().value(index);
    return QCoreApplication::translate("TWindowManager", "Control Window #%1").arg(index + 1);
}

} // namespace

void Ui_DialogRenameControlWindows::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DialogRenameControlWindows"));
    dialog->resize(345, 236);
    dialog->setSizeGripEnabled(true);

    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    QLineEdit** edits[] = {&m_name1, &m_name2, &m_name3, &m_name4};
    for (int i = 0; i < kRenameControlWindowCount; ++i) {
        *edits[i] = new QLineEdit(groupBox);
        (*edits[i])->setObjectName(QStringLiteral("m_name%1").arg(i + 1));
        gridLayout->addWidget(*edits[i], i, 0);
    }
    gridLayout_2->addWidget(groupBox, 0, 0);

    label_5 = new QLabel(dialog);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setMargin(4);
    gridLayout_2->addWidget(label_5, 1, 0);
    gridLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    horizontalLayout->addWidget(m_buttonBox);
    gridLayout_2->addLayout(horizontalLayout, 3, 0);

    retranslateUi(dialog);
}

void Ui_DialogRenameControlWindows::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(RenameControlWindowsText("Rename Control Windows"));
    groupBox->setTitle(RenameControlWindowsText("Names"));
    label_5->setText(RenameControlWindowsText("These names are independent for each layout preset"));
}

TDialogRenameControlWindows::TDialogRenameControlWindows(QWidget* parent, const QList<QString>& names)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_names(names)
{
    while (m_names.size() < kRenameControlWindowCount)
        m_names.append(QString());
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);
    QLineEdit* edits[] = {m_name1, m_name2, m_name3, m_name4};
    for (int i = 0; i < kRenameControlWindowCount; ++i)
        edits[i]->setText(m_names[i]);
    m_name1->setFocus();
}

TDialogRenameControlWindows::~TDialogRenameControlWindows() = default;

void TDialogRenameControlWindows::done(int result)
{
    if (result == QDialog::Accepted) {
        const QLineEdit* edits[] = {m_name1, m_name2, m_name3, m_name4};
        for (int i = 0; i < kRenameControlWindowCount; ++i) {
            const QString name = edits[i]->text().trimmed();
            m_names[i] = name.isEmpty() ? RenameControlWindowsDefaultName(i) : name;
        }
    }
    TDialog::done(result);
}
