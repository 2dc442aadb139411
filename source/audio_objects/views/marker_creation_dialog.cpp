#include "source/audio_objects/views/marker_creation_dialog.h"

#include "lib.qtx/source/application/variables_registry.h"
#include "lib.qtx/source/dialogs/base/dialog_buttons.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/widget_hooks.h"
#include "lib.qtx/source/widgets/widget_utilities.h"
#include "lib.qtx/source/widgets/window_activation.h"
#include "source/audio_objects/active_audio_objects.h"
#include "source/audio_objects/audio_object.h"
#include "source/audio_objects/playback_commands.h"
#include "source/audio_objects/views/default_marker_names.h"
#include "source/audio_objects/views/marker_type_chooser.h"
#include "source/markers/marker.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr const char* kMarkerCreationDialogName = "MarkerCreationDialog";
// Types whose creation moves the type choice to the partner: 2 to 4, 6 to 9
// and 11 to 16.
constexpr uint32_t kMarkerCreationToggleTypes = 0x1fbdc;

QString MarkerCreationText(const char* text)
{
    return QCoreApplication::translate("MarkerCreationDialog", text);
}

TMarkerCreationDialog* FindMarkerCreationDialog(QWidget* owner)
{
    if (!owner)
        return nullptr;
    return owner->findChild<TMarkerCreationDialog*>(QLatin1String(kMarkerCreationDialogName),
                                                    Qt::FindChildrenRecursively);
}

} // namespace

void Ui_MarkerCreationDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QLatin1String(kMarkerCreationDialogName));
    dialog->setProperty("WhatsThisButtonWin", true);
    gridLayout = new QGridLayout(dialog);
    verticalLayout = new QVBoxLayout();

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);

    m_nameLayout = new QHBoxLayout();
    m_nameLayout->setObjectName(QStringLiteral("m_nameLayout"));
    m_name = new TLineEdit(dialog);
    m_name->setObjectName(QStringLiteral("m_name"));
    m_name->setProperty("DropDownButton", true);
    m_name->setProperty("EraseButton", true);
    m_name->setProperty("CanVariables", true);
    m_nameLayout->addWidget(m_name);
    m_autoNaming = new QToolButton(dialog);
    m_autoNaming->setObjectName(QStringLiteral("m_autoNaming"));
    m_autoNaming->setCheckable(true);
    m_autoNaming->setAutoRaise(true);
    m_autoNaming->setIcon(QIcon(QStringLiteral(":/icons/text_auto_naming 16.png")));
    m_nameLayout->addWidget(m_autoNaming);
    verticalLayout->addLayout(m_nameLayout);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    m_labRegionType = new QLabel(dialog);
    m_labRegionType->setObjectName(QStringLiteral("m_labRegionType"));
    verticalLayout_2->addWidget(m_labRegionType);
    m_markerType = new QComboBox(dialog);
    m_markerType->setObjectName(QStringLiteral("m_markerType"));
    m_markerType->setMaxVisibleItems(30);
    verticalLayout_2->addWidget(m_markerType);
    verticalLayout_2->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_toggleStartEnd = new QCheckBox(dialog);
    m_toggleStartEnd->setObjectName(QStringLiteral("m_toggleStartEnd"));
    verticalLayout_2->addWidget(m_toggleStartEnd);
    verticalLayout->addLayout(verticalLayout_2);
    m_labRegionType->setBuddy(m_markerType);

    m_labComment = new QLabel(dialog);
    m_labComment->setObjectName(QStringLiteral("m_labComment"));
    verticalLayout->addWidget(m_labComment);
    m_comment = new QLineEdit(dialog);
    m_comment->setObjectName(QStringLiteral("m_comment"));
    m_comment->setClearButtonEnabled(true);
    verticalLayout->addWidget(m_comment);
    verticalLayout->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));
    gridLayout->addLayout(verticalLayout, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_create = new QPushButton(dialog);
    m_create->setObjectName(QStringLiteral("m_create"));
    m_create->setIcon(QIcon(QStringLiteral(":/icons/arrow_act_down 16.png")));
    horizontalLayout->addWidget(m_create);
    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setIcon(QIcon(QStringLiteral(":/icons/check 16.png")));
    horizontalLayout->addWidget(pushButton);
    horizontalLayout->addItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setStandardButtons(QDialogButtonBox::Close | QDialogButtonBox::Help);
    horizontalLayout->addWidget(m_buttonBox);
    gridLayout->addLayout(horizontalLayout, 1, 0);

    retranslateUi(dialog);

    QObject::connect(pushButton, SIGNAL(clicked()), dialog, SLOT(accept()));
    QObject::connect(m_create, SIGNAL(clicked()), dialog, SLOT(_Create()));
    QObject::connect(m_autoNaming, SIGNAL(clicked(bool)), dialog, SLOT(_AutoNaming(bool)));
    QObject::connect(m_markerType, SIGNAL(currentIndexChanged(int)), dialog, SLOT(_OnMarkerType()));
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_MarkerCreationDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(MarkerCreationText("Create Marker"));
    label->setText(MarkerCreationText("Name"));
    m_name->setWhatsThis(MarkerCreationText(
        "Here, you can enter the name of the marker. If nothing is entered, a generic name is created."));
    m_autoNaming->setWhatsThis(MarkerCreationText(
        "If this button is activated, a default name is suggested.\n\n$INFO$ Default names can be edited using the "
        "functions in the Markers window."));
    m_labRegionType->setText(MarkerCreationText("Type"));
    m_markerType->setWhatsThis(MarkerCreationText("Here, you can select the type of marker you want to create."));
    m_toggleStartEnd->setText(MarkerCreationText("Toggle Start/End Markers"));
    m_toggleStartEnd->setWhatsThis(MarkerCreationText(
        "If this option is activated, everytime you create a <b>start</b> marker, the related <b>end</b> marker "
        "will be selected for creation, and vice versa."));
    m_labComment->setText(MarkerCreationText("Comment"));
    m_comment->setWhatsThis(MarkerCreationText(
        "Allows you to enter a comment. You can read and edit the comment in the <b>Markers</b> window."));
    m_create->setText(MarkerCreationText("Create"));
    m_create->setWhatsThis(MarkerCreationText("Create the marker without closing the dialog."));
    pushButton->setText(MarkerCreationText("Create and Close"));
    pushButton->setWhatsThis(MarkerCreationText("Create the marker and close the dialog."));
}

TMarkerCreationDialog::TMarkerCreationDialog(QWidget* parent)
    : TDialog(parent, Qt::Tool)
    , m_autoHide(std::make_unique<TAutoHideChildToolWindow>(this))
    , m_owner(parent)
    , m_variables(std::make_shared<AVariablesRegistry>(QString()))
{
    setupUi(this);
    HideCloseButton(m_buttonBox);
    setAttribute(Qt::WA_DeleteOnClose);
    ShareWhatsThisWithBuddies(this, false);
    setupButtonBox(m_buttonBox, 0, false);

    m_comment->hide();
    m_labComment->hide();

    // The marker lands where playback stood when the user opened the dialog.
    TAudioObject* object = GetActiveAudioObject();
    if (object && object->isBeingPlayed())
        m_pendingPosition = GetPlaybackOrCursorPosition(object, nullptr, false);

    setVariablesRegistry(m_variables);

    const TMarkersUiSettings& settings = MarkersUiSettings();
    m_autoNaming->setChecked(settings.autoMarkerName);
    m_toggleStartEnd->setChecked(settings.toggleStartEnd);
    suggestName();
    fixHeight();

    fillMarkerTypeCombo(m_markerType, uint32_t(-1), false, EMarkerTypeComboOption::SeparateStartEnd);
    int index = m_markerType->findData(int(settings.lastMarkerType));
    if (index < 0)
        index = m_markerType->findData(int(kMarkerGeneric));
    m_markerType->setCurrentIndex(index);
    m_name->setFocus();
}

TMarkerCreationDialog::~TMarkerCreationDialog() = default;

int32_t TMarkerCreationDialog::selectedType() const
{
    const QVariant data = m_markerType->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void TMarkerCreationDialog::suggestName()
{
    if (!m_autoNaming->isChecked())
        return;
    if (TAudioObject* object = GetActiveAudioObject()) {
        m_variables->setFile(object->TDocument::filePath());
        m_variables->setDocumentName(object->titleText());
    }
    m_name->setText(defaultMarkerName(selectedType()));
}

void TMarkerCreationDialog::_OnMarkerType()
{
    suggestName();
}

void TMarkerCreationDialog::_AutoNaming(bool /*checked*/)
{
    suggestName();
}

void TMarkerCreationDialog::_Create()
{
    TAudioObject* object = GetActiveAudioObject();
    if (!object)
        return;
    const int32_t type = std::max(selectedType(), 0);
    // -1: the document's position for new markers.
    const TRetainPtr<TMarker> created = object->addMarker(type, m_name->text(), m_comment->text(), m_pendingPosition);
    m_pendingPosition = -1;
    if (!created || !m_toggleStartEnd->isChecked() || !(MarkerTypeBit(created->type()) & kMarkerCreationToggleTypes))
        return;
    const int32_t partner = PartnerMarkerType(created->type());
    const int index = partner >= 0 ? m_markerType->findData(int(partner)) : -1;
    if (index >= 0)
        m_markerType->setCurrentIndex(index);
}

void TMarkerCreationDialog::done(int result)
{
    if (result == QDialog::Accepted)
        _Create();
    TMarkersUiSettings& settings = MarkersUiSettings();
    settings.autoMarkerName = m_autoNaming->isChecked();
    settings.toggleStartEnd = m_toggleStartEnd->isChecked();
    if (const int32_t type = selectedType(); type >= 0)
        settings.lastMarkerType = type;
    TDialog::done(result);
}

bool createMarkerWithOpenDialog(QWidget* owner)
{
    TMarkerCreationDialog* dialog = FindMarkerCreationDialog(owner);
    if (!dialog || !dialog->isVisible())
        return false;
    dialog->_Create();
    return true;
}

TMarkerCreationDialog* showMarkerCreationDialog(QWidget* owner)
{
    TMarkerCreationDialog* dialog = FindMarkerCreationDialog(owner);
    if (!dialog)
        dialog = new TMarkerCreationDialog(owner);
    BringWindowToFront(dialog, true);
    return dialog;
}

void createMarkerViaDialog()
{
    QWidget* workspace = ApplicationMainWindow();
    if (!createMarkerWithOpenDialog(workspace))
        showMarkerCreationDialog(workspace);
}
