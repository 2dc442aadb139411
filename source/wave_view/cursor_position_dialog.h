#pragma once

// TCursorPositionDialog: asks for the position of the edit cursor in the
// unit of the main time ruler. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <cstdint>

class ATimeFormatSupplier;
class QDialogButtonBox;
class TTimeSpinBox;

class TCursorPositionDialog : public TDialog
{
    Q_OBJECT

public:
    // supplier: the main window's time format; without one the field counts
    // samples. position in frames.
    TCursorPositionDialog(QWidget* parent, ATimeFormatSupplier* supplier, int64_t position);
    ~TCursorPositionDialog() override;

    // The entered position in frames.
    int64_t position() const;
    TTimeSpinBox* positionField() const { return m_position; }

private:
    TTimeSpinBox* m_position = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
