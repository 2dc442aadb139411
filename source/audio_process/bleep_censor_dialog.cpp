#include "source/audio_process/bleep_censor_dialog.h"

#include "source/audio_objects/selection_ranges.h"
#include "source/wave/wave.h"

#include "lib.qtx/source/dialogs/preset_box.h"
#include "lib.qtx/source/widgets/audio_controls/level_frequency_spin_box.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

QString BleepFormText(const char* text)
{
    return QCoreApplication::translate("BleepCensor", text);
}

QLabel* MakeBleepLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

void Ui_BleepCensor::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("BleepCensor"));
    dialog->resize(411, 209);
    dialog->setSizeGripEnabled(false);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_ambiance = new QGroupBox(dialog);
    m_ambiance->setObjectName(QStringLiteral("m_ambiance"));
    toneLayout = new QGridLayout(m_ambiance);
    toneLayout->setObjectName(QStringLiteral("toneLayout"));
    m_labelGain_3 = MakeBleepLabel(m_ambiance, "m_labelGain_3");
    toneLayout->addWidget(m_labelGain_3, 0, 0);
    m_beepFreq = new TFrequencySpinBox(m_ambiance);
    m_beepFreq->setObjectName(QStringLiteral("m_beepFreq"));
    m_beepFreq->setProperty("min", 110.0);
    m_beepFreq->setProperty("max", 1760.0);
    m_beepFreq->setProperty("NumDecimals", 3);
    toneLayout->addWidget(m_beepFreq, 0, 1);
    m_labelGain_2 = MakeBleepLabel(m_ambiance, "m_labelGain_2");
    toneLayout->addWidget(m_labelGain_2, 1, 0);
    m_beepGain = new TAudioLevelSpinBox(m_ambiance);
    m_beepGain->setObjectName(QStringLiteral("m_beepGain"));
    m_beepGain->setProperty("min", -48.0);
    m_beepGain->setProperty("max", 48.0);
    toneLayout->addWidget(m_beepGain, 1, 1);
    m_labelGain_3->setBuddy(m_beepFreq);
    m_labelGain_2->setBuddy(m_beepGain);
    gridLayout->addWidget(m_ambiance, 0, 0);

    m_canFade = new QGroupBox(dialog);
    m_canFade->setObjectName(QStringLiteral("m_canFade"));
    m_canFade->setCheckable(true);
    m_canFade->setChecked(true);
    auto* fadeLayout = new QHBoxLayout(m_canFade);
    m_fadeTime = new TTimeSpinBox(m_canFade);
    m_fadeTime->setObjectName(QStringLiteral("m_fadeTime"));
    m_fadeTime->setProperty("minMilliseconds", 1.0);
    m_fadeTime->setProperty("maxMilliseconds", 2000.0);
    m_fadeTime->setProperty("defMilliseconds", 20.0);
    m_fadeTime->setTimeContext(TTimeSpinBox::k_timeRange);
    fadeLayout->addWidget(m_fadeTime);
    gridLayout->addWidget(m_canFade, 0, 1);

    m_presetBox = MakeProcessPresetBox(dialog);
    gridLayout->addWidget(m_presetBox, 1, 0, 1, 2);
    m_buttonBox = MakeProcessButtonBox(dialog);
    gridLayout->addWidget(m_buttonBox, 2, 0, 1, 2);

    QWidget::setTabOrder(m_beepFreq, m_beepGain);
    QWidget::setTabOrder(m_beepGain, m_canFade);
    QWidget::setTabOrder(m_canFade, m_fadeTime);
    QWidget::setTabOrder(m_fadeTime, m_presetBox);
    QWidget::setTabOrder(m_presetBox, m_buttonBox);

    retranslateUi(dialog);
}

void Ui_BleepCensor::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(BleepFormText("Bleep Censor"));
    m_ambiance->setTitle(BleepFormText("Tone"));
    m_labelGain_3->setText(BleepFormText("Frequency"));
    m_beepFreq->setWhatsThis(BleepFormText("Allows you to specify the frequency of the bleep censor"));
    m_labelGain_2->setText(BleepFormText("Level"));
    m_beepGain->setWhatsThis(BleepFormText("Allows you to specify the level of the bleep censor tone"));
    m_canFade->setTitle(BleepFormText("Crossfading"));
    m_canFade->setWhatsThis(
        BleepFormText("If this option is activated, $APP_NAME$ creates a crossfade at the start and end of the bleep "
                      "censor region for a smoother transition. You can specify the crossfade time."));
}

TBleepCensorDialog::TBleepCensorDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    TSetUp setUp;
    setUp.title = BleepFormText("Bleep Censor");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitBleepCensor");
    setUp.presetBox = Ui_BleepCensor::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUp.spinBoxes = {m_beepFreq, m_beepGain, m_fadeTime};
    setUpProcessWindow(setUp);
    connectButtonChange(m_canFade);
}

TBleepCensorDialog::~TBleepCensorDialog() = default;

void TBleepCensorDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    m_beepFreq->setValue(m_configuration.frequency);
    SetAudioLevelSpinBoxValue(m_beepGain, m_configuration.level);
    m_canFade->setChecked(m_configuration.crossfade);
    m_fadeTime->setMilliseconds(m_configuration.crossfadeTimeMs);
}

void TBleepCensorDialog::updatePreset()
{
    TProcessWindow::updatePreset();
    m_configuration.frequency = m_beepFreq->value();
    m_configuration.level = double(float(GetAudioLevelSpinBoxValue(m_beepGain, true)));
    m_configuration.crossfade = m_canFade->isChecked();
    m_configuration.crossfadeTimeMs = m_fadeTime->milliseconds();
}

bool TBleepCensorDialog::canApply() const
{
    if (isModalDialog())
        return true;
    const TWave* document = activeDocument();
    return document && !SelectedRange(*document).isEmpty();
}

void TBleepCensorDialog::runProcess(TWave& document, int32_t stereoMode)
{
    (void)RunBleepCensor(this, &document, m_configuration, false, stereoMode);
}
