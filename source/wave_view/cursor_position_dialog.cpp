#include "source/wave_view/cursor_position_dialog.h"

#include "lib.qtx/source/widgets/audio_controls/time_format_supplier.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

TCursorPositionDialog::TCursorPositionDialog(QWidget* parent, ATimeFormatSupplier* supplier, int64_t position)
    : TDialog(parent)
{
    setObjectName(QStringLiteral("CursorPosition"));
    setWindowTitle(QCoreApplication::translate("CursorPosition", "Cursor Position"));
    resize(263, 72);

    m_position = new TTimeSpinBox;
    m_position->setObjectName(QStringLiteral("m_position"));
    m_position->setTimeContext(TTimeSpinBox::k_audioPosition);
    m_position->setWhatsThis(QCoreApplication::translate(
        "CursorPosition",
        "Specify a time (position) to place the edit cursor. Uses the same units as the main time ruler."));
    if (supplier)
        ConnectTimeSpinBoxToSupplier(m_position, supplier);
    else
        m_position->setFormat(TTimeSpinBox::k_samples);
    // The value counts samples of the field's rate: frames when it is the file's.
    m_position->setMinimum(0.0);
    m_position->setMaximum(9.0e15);
    m_position->setValue(double(std::max<int64_t>(0, position)));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_position);
    layout->addWidget(m_buttonBox);
    setupButtonBox(m_buttonBox, 0, false);
    setPlacement(1);
    setFixedHeight(72);
}

TCursorPositionDialog::~TCursorPositionDialog() = default;

int64_t TCursorPositionDialog::position() const
{
    const double value = m_position->value();
    return std::isfinite(value) && value > 0.0 ? int64_t(std::llround(value)) : 0;
}
