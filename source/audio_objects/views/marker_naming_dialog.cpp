#include "source/audio_objects/views/marker_naming_dialog.h"

#include "lib.qtx/source/application/variables_registry.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/widget_utilities.h"
#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/views/marker_type_chooser.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {

QString MarkerNamingText(const char* text)
{
    return QCoreApplication::translate("MarkerNaming", text);
}

} // namespace

void Ui_MarkerNaming::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("MarkerNaming"));
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButtonWin", true);
    gridLayout = new QGridLayout(dialog);
    m_markerType = new QComboBox(dialog);
    m_markerType->setObjectName(QStringLiteral("m_markerType"));
    m_markerType->setMaxVisibleItems(30);
    gridLayout->addWidget(m_markerType, 0, 0);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    m_label = new QLabel(dialog);
    m_label->setObjectName(QStringLiteral("m_label"));
    verticalLayout->addWidget(m_label);
    m_name = new TLineEdit(dialog);
    m_name->setObjectName(QStringLiteral("m_name"));
    m_name->setProperty("DropDownButton", true);
    m_name->setProperty("EraseButton", true);
    m_name->setProperty("CanVariables", true);
    verticalLayout->addWidget(m_name);
    gridLayout->addLayout(verticalLayout, 1, 0);
    gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    horizontalLayout->addWidget(m_buttonBox);
    gridLayout->addLayout(horizontalLayout, 3, 0);

    retranslateUi(dialog);

    QObject::connect(m_markerType, SIGNAL(currentIndexChanged(int)), dialog, SLOT(_OnMarkerType()));
    QObject::connect(m_name, SIGNAL(signalTextChanged(QString)), dialog, SLOT(_TextChanged(QString)));
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_MarkerNaming::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(MarkerNamingText("Default Marker Names"));
    m_markerType->setWhatsThis(
        MarkerNamingText("Here, you select the type of marker to which you want to assign a default name."));
    m_label->setText(MarkerNamingText("Default Name for This Marker Type"));
    m_name->setWhatsThis(MarkerNamingText("Here, you specify the default name for the selected marker type."));
}

TMarkerNamingDialog::TMarkerNamingDialog(QWidget* parent, bool montage, AVariablesRegistryPtr variables)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_names(DefaultMarkerNames())
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);
    setVariablesRegistry(std::move(variables));
    fillMarkerTypeCombo(m_markerType, uint32_t(-1), montage, EMarkerTypeComboOption::SeparateStartEnd);
    _OnMarkerType();
    if (m_markerType->count() <= 1) {
        m_markerType->hide();
        m_label->setText(QCoreApplication::translate("TMarkerNamingDialog", "Default Name for Marker"));
    }
}

TMarkerNamingDialog::~TMarkerNamingDialog() = default;

int32_t TMarkerNamingDialog::selectedType() const
{
    const QVariant data = m_markerType->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void TMarkerNamingDialog::_OnMarkerType()
{
    const int32_t type = selectedType();
    m_name->setText(m_names && type >= 0 ? m_names->name(type) : QString());
    m_name->setFocus();
}

void TMarkerNamingDialog::_TextChanged(const QString& text)
{
    const int32_t type = selectedType();
    if (type < 0)
        return;
    // Unchanged names keep the copy shared with the process-wide table.
    if (m_names && m_names->hasName(type) && m_names->name(type) == text)
        return;
    DetachDefaultMarkerNames(m_names);
    m_names->setName(type, text);
}

bool editDefaultMarkerNames(QWidget* parent, TAudioObject* document)
{
    auto variables = std::make_shared<AVariablesRegistry>(document ? document->TDocument::filePath() : QString());
    if (document)
        variables->setDocumentName(document->titleText());
    const bool montage = document && document->documentType() != EDocumentType::Wave;
    TMarkerNamingDialog dialog(parent, montage, variables);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetDefaultMarkerNames(dialog.names());
    return true;
}
