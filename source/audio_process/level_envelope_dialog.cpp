#include "source/audio_process/level_envelope_dialog.h"

#include "source/wave/wave.h"
#include "source/wave_view/envelope_editor.h"

#include "lib.qtx/source/dialogs/preset_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

namespace {

QString LevelEnvelopeFormText(const char* text)
{
    return QCoreApplication::translate("LevelEnvelope", text);
}

} // namespace

void Ui_LevelEnvelope::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("LevelEnvelope"));
    dialog->resize(747, 348);
    dialog->setSizeGripEnabled(true);
    dialog->setProperty("WhatsThisButton", QStringLiteral("topRight"));
    gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    {
        const QMargins margins = gridLayout_2->contentsMargins();
        gridLayout_2->setContentsMargins(margins.left(), 2, margins.right(), margins.bottom());
    }

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_envelopeControl = new TWaveEnvelopeControl(dialog);
    m_envelopeControl->setObjectName(QStringLiteral("m_envelopeControl"));
    m_envelopeControl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_envelopeControl->setMinimumWidth(150);
    horizontalLayout_3->addWidget(m_envelopeControl);
    gridLayout_2->addLayout(horizontalLayout_3, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_presetBox = MakeProcessPresetBox(dialog);
    QSizePolicy presetPolicy = m_presetBox->sizePolicy();
    presetPolicy.setHorizontalPolicy(QSizePolicy::Expanding);
    m_presetBox->setSizePolicy(presetPolicy);
    horizontalLayout->addWidget(m_presetBox);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = MakeProcessButtonBox(dialog);
    horizontalLayout->addWidget(m_buttonBox);
    gridLayout_2->addLayout(horizontalLayout, 1, 0);

    retranslateUi(dialog);
}

void Ui_LevelEnvelope::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(LevelEnvelopeFormText("Envelope"));
}

TLevelEnvelopeDialog::TLevelEnvelopeDialog(QWidget* parent, EProcessWindowOpening opening)
    : TProcessWindow(parent, opening)
{
    setupUi(this);
    // Gain scale: the editor shows factors as levels.
    m_envelopeControl->setEnvelopes(&m_configuration.envelopes, TWaveEnvelopeScene::Gain);
    connect(m_envelopeControl->scene(), &TWaveEnvelopeScene::signalEnvelopeChange, this,
            [this] { _ChangedPreset(); });
    TSetUp setUp;
    setUp.title = LevelEnvelopeFormText("Envelope");
    setUp.configuration = &m_configuration;
    setUp.presetCommand = QByteArrayLiteral("ActExplicitLevelEnvelope");
    setUp.presetBox = Ui_LevelEnvelope::m_presetBox;
    setUp.buttonBox = m_buttonBox;
    setUpProcessWindow(setUp);
}

TLevelEnvelopeDialog::~TLevelEnvelopeDialog() = default;

void TLevelEnvelopeDialog::updateFromPreset()
{
    const ScopedUpdate update(*this);
    // A load may have left an empty list; the editor needs an envelope to draw.
    if (m_configuration.envelopes.isEmpty())
        m_configuration.envelopes = {TLevelEnvelopeConfig::makeDefaultEnvelope()};
    m_envelopeControl->refresh();
}

bool TLevelEnvelopeDialog::canApply() const
{
    const TWave* document = activeDocument();
    return document && document->length() > 0;
}

void TLevelEnvelopeDialog::runProcess(TWave& document, int32_t stereoMode)
{
    if (document.length() <= 0)
        return;
    (void)RunLevelEnvelopePreset(this, document, m_configuration, stereoMode);
}
