#include "source/audio_process/gain_dialog.h"

#include "source/audio_process/peak_finder.h"
#include "source/audio_process/process_errors.h"
#include "source/audio_process/process_presets.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"

#include "foundation/numbers/number_text.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/item_views/combo_box_helpers.h"
#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/hyper_link_control.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QString GainFormText(const char* text)
{
    return QCoreApplication::translate("Gain", text);
}

QString GainAudioText(const char* text)
{
    return QCoreApplication::translate("Audio", text);
}

// A linear peak in dB with three decimals ("-oo dB" for silence).
QString GainPeakText(float peak)
{
    constexpr uint32_t kLinearAmplitudeInDb = 0x001;
    return LevelToString(peak, kLinearAmplitudeInDb, 3);
}

} // namespace

void Ui_Gain::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Gain"));
    dialog->resize(344, 187);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(9);
    verticalLayout->setContentsMargins(50, 0, 50, 0);
    m_gain = new TAudioLevelSpinBox(widget);
    m_gain->setObjectName(QStringLiteral("m_gain"));
    m_gain->setProperty("min", -60.0);
    m_gain->setProperty("max", 24.0);
    m_gain->setProperty("NumDecimals", 3);
    verticalLayout->addWidget(m_gain);
    m_xfadeType = new QComboBox(widget);
    m_xfadeType->setObjectName(QStringLiteral("m_xfadeType"));
    verticalLayout->addWidget(m_xfadeType);
    gridLayout->addWidget(widget, 0, 0);

    m_findPeak = new THyperLinkControl(dialog);
    m_findPeak->setObjectName(QStringLiteral("m_findPeak"));
    gridLayout->addWidget(m_findPeak, 1, 0);
    gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 3, 0);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_testButton = new QPushButton(dialog);
    m_testButton->setObjectName(QStringLiteral("m_testButton"));
    buttonRow->addWidget(m_testButton);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = MakeProcessButtonBox(dialog);
    buttonRow->addWidget(m_buttonBox);
    gridLayout->addLayout(buttonRow, 4, 0);

    retranslateUi(dialog);
    QObject::connect(m_findPeak, SIGNAL(clicked()), dialog, SLOT(_FindPeak()));
}

void Ui_Gain::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(GainFormText("Gain"));
    m_gain->setWhatsThis(GainFormText("The audio level will be increased or decreased according to this value."));
    m_xfadeType->setWhatsThis(GainFormText(
        "Choose how the change blends into the surrounding audio. <b>Inner Crossfade</b>: the level moves from "
        "the original to the new one just inside the edges of the range. <b>Outer Crossfade</b>: the whole range "
        "gets the new level and the transitions lie just outside its edges."));
    m_findPeak->setText(GainFormText("Find Current Peak Level"));
    m_findPeak->setWhatsThis(GainFormText(
        "Search for the audio peak. This can give you a hint about what maximum gain to apply without clipping."));
    m_testButton->setText(GainFormText("Test"));
}

TGainDialog::TGainDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    m_testButton->hide();
    FillCrossfadeTypeBox(m_xfadeType, m_configuration.crossfadeType);
    TSetUp setUp;
    setUp.title = GainFormText("Gain");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitGain");
    setUp.presetBox = Ui_Gain::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_gain};
    setUp.comboBoxes = {m_xfadeType};
    setUpProcessWindow(setUp);
    updateForActiveDocument();
    setFocusWidgetLater(m_gain);
}

TGainDialog::~TGainDialog() = default;

void TGainDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    SetAudioLevelSpinBoxValue(m_gain, m_configuration.gain);
    SelectComboBoxItemByData(m_xfadeType, m_configuration.crossfadeType, true);
}

void TGainDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_configuration.gain = float(GetAudioLevelSpinBoxValue(m_gain, true));
    m_configuration.crossfadeType = int32_t(ComboBoxCurrentInt64(m_xfadeType, m_configuration.crossfadeType));
}

bool TGainDialog::canApply() const
{
    const TWave* document = activeDocument();
    return document && document->length() > 0 && GetAudioLevelSpinBoxValue(m_gain, true) != 1.0;
}

void TGainDialog::runProcess(TWave& document, int32_t stereoMode)
{
    (void)RunGainPreset(this, document, m_configuration, stereoMode);
}

void TGainDialog::_TargetChanged()
{
    updateForActiveDocument();
}

void TGainDialog::updateForActiveDocument()
{
    const TWave* document = activeDocument();
    const TAudioEditState* state = document ? document->editState() : nullptr;
    m_findPeak->setEnabled(document && document->length() > 0);
    m_xfadeType->setEnabled(state && state->selectionLast >= state->selectionFirst);
}

void TGainDialog::_FindPeak()
{
    TWave* document = activeDocument();
    if (!document)
        return;
    try {
        const QList<float> peaks =
            FindPeaks(this, *document, kSamplePeakMode, GetProcessRange(*document), ActiveProcessStereoMode());
        if (peaks.isEmpty())
            return;
        const float peak = *std::max_element(peaks.begin(), peaks.end());
        ShowInformationMessage(GainAudioText("The peak value is %1").arg(GainPeakText(peak)), this);
    } catch (const TException& error) {
        LogProcessError(error);
    }
}
