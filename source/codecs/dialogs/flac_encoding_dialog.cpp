#include "source/codecs/dialogs/flac_encoding_dialog.h"

#include "source/codecs/dialogs/encoding_dialog_flags.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

namespace {

QString FlacText(const char* text)
{
    return QCoreApplication::translate("FlacEncodingDialog", text);
}

QLabel* MakeFlacLabel(const char* name, const char* text)
{
    auto* label = new QLabel(FlacText(text));
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TFlacEncodingDialog::TFlacEncodingDialog(QWidget* parent, TFlacEncoderSettings& settings)
    : TDialog(parent, EncodingDialogFlags())
    , m_caller(settings)
    , m_edited(settings)
{
    setObjectName(QStringLiteral("FlacEncodingDialog"));
    const ScopedFill fill(*this);
    buildControls();
    setupButtonBox(m_buttonBox, 0, false);
    // The slider's range clamps a level from a damaged record.
    m_encodingLevel->setValue(m_edited.level);
}

TFlacEncodingDialog::~TFlacEncodingDialog() = default;

void TFlacEncodingDialog::buildControls()
{
    setWindowTitle(FlacText("FLAC Encoding"));
    setSizeGripEnabled(true);
    resize(255, 298);

    m_encodingLevel = new QSlider(Qt::Vertical);
    m_encodingLevel->setObjectName(QStringLiteral("m_encodingLevel"));
    m_encodingLevel->setRange(0, 8);
    m_encodingLevel->setPageStep(1);
    m_encodingLevel->setTickPosition(QSlider::TicksBothSides);
    m_encodingLevel->setTickInterval(1);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addStretch();
    sliderRow->addWidget(m_encodingLevel);
    sliderRow->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(MakeFlacLabel("label_2", "Most Compression (Slowest)"));
    left->addLayout(sliderRow, 1);
    left->addWidget(MakeFlacLabel("label", "Least Compression (Fastest)"));
    left->addWidget(MakeFlacLabel("label_3", "<b>Compression Level</b>"));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_buttonBox);
}

void TFlacEncodingDialog::updatePreset()
{
    TDialogBase::updatePreset();
    m_edited.level = m_encodingLevel->value();
}

void TFlacEncodingDialog::onAccepted()
{
    m_caller = m_edited;
}

bool RunFlacEncodingDialog(QWidget* parent, TFlacEncoderSettings& settings)
{
    // The dialog writes into settings only as it is accepted.
    TFlacEncodingDialog dialog(parent, settings);
    return dialog.exec() == QDialog::Accepted;
}
