#include "lib.qtx/source/docking/global_layout_dialog.h"

#include "foundation/events/event_loop.h"
#include "lib.qtx/source/actions/custom_actions.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/dialogs/save_preset_dialog.h"
#include "lib.qtx/source/docking/window_layout.h"
#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {

QString GlobalLayoutText(const char* text)
{
    return QCoreApplication::translate("GlobalLayoutDialog", text);
}

} // namespace

void Ui_GlobalLayoutDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("GlobalLayoutDialog"));
    dialog->resize(411, 451);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    dialog->setSizePolicy(policy);
    dialog->setSizeGripEnabled(true);
    dialog->setModal(false);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_presetSaveBox = new TSavePresetBox(dialog);
    m_presetSaveBox->setObjectName(QStringLiteral("m_presetSaveBox"));
    verticalLayout->addWidget(m_presetSaveBox);
    verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_shortcut = new QCheckBox(dialog);
    m_shortcut->setObjectName(QStringLiteral("m_shortcut"));
    m_shortcut->setIcon(QIcon(QStringLiteral(":/icons/shortcut 16.png")));
    m_shortcut->setChecked(false);
    verticalLayout->addWidget(m_shortcut);
    verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    horizontalLayout->addWidget(m_buttonBox);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi(dialog);
}

void Ui_GlobalLayoutDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(GlobalLayoutText("Workspace Layout"));
    m_shortcut->setText(GlobalLayoutText("Associate shortcut"));
}

TGlobalLayoutDialog::TGlobalLayoutDialog(QWidget* parent, TWindowLayoutConfig* preset,
                                         const TPresetCommandBinding& action)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_preset(preset)
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);

    TSavePresetRequest request;
    request.globalRoot = m_preset->presetRoot(0);
    request.extension = m_preset->extension();
    request.shortcutCheckBox = m_shortcut;
    request.shortcutInfo = &action;
    m_presetSaveBox->init(request);

    connect(m_presetSaveBox, &TSavePresetBox::signalUserHasSelectedFilePath, this, &QDialog::accept);
    if (QAbstractButton* save = m_buttonBox->button(QDialogButtonBox::Save))
        connect(save, &QAbstractButton::clicked, this, &QDialog::accept);
    m_presetSaveBox->nameEdit()->setFocus();
}

TGlobalLayoutDialog::~TGlobalLayoutDialog() = default;

void TGlobalLayoutDialog::done(int result)
{
    if (result == QDialog::Accepted
        && !ValidateFileName(m_presetSaveBox->nameEdit()->text(), EFileNameCharset::Name, m_presetSaveBox->nameEdit()))
        return;
    TDialog::done(result);
}

void LetUserSaveWindowLayout(QWidget* parent, TMenuCommandBarBuilder*, TPresetCommandBinding& action)
{
    TWindowLayoutConfig preset;
    QString path;
    bool associateShortcut = false;
    {
        TGlobalLayoutDialog dialog(parent, &preset, action);
        if (dialog.exec() != QDialog::Accepted)
            return;
        path = dialog.m_presetSaveBox->getSelectedFilePath(true).path;
        associateShortcut = dialog.m_shortcut->isChecked();
    }
    if (path.isEmpty())
        return;
    // The closed dialog must be gone from the screen before the capture.
    PumpEventLoop("void __cdecl LetUserSaveWindowLayout(class XJ::QWidget *,class TMenuCommandBarBuilder *,class "
                  "TCustomActionHelper &)",
                  5, QEventLoop::ExcludeUserInputEvents);
    preset.captureCurrentLayout();
    if (!preset.ap_save(parent, path, kLoadByUser, true, nullptr))
        return;
    if (TGuiApplication* application = TheGuiApplication())
        application->emitMenuCustomization(QByteArrayLiteral("SubMenuMultiLayout"));
    if (associateShortcut)
        (void)DefinePresetShortcut(parent, action, preset.relativeName());
}
