#pragma once

// TColorTriangleDialog: the program's modal colour chooser, a colour
// triangle with buttons for the system colour dialog, copy and paste.
// ChooseColorWithTriangle runs it once with live feedback to the caller.
// Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtGui/QColor>

#include <functional>

class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QtColorTriangle;

class Ui_ColorTriangle
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QGridLayout* gridLayout = nullptr;
    QtColorTriangle* m_colorTriangle = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* m_classic = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_paste = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

class TColorTriangleDialog : public TDialog, public Ui_ColorTriangle
{
    Q_OBJECT

public:
    explicit TColorTriangleDialog(QWidget* parent);
    ~TColorTriangleDialog() override;

    // The same run as ChooseColorWithTriangle.
    static bool getColor(QWidget* parent, QColor& color, const std::function<void(const QColor&)>& liveChange = {});
};

// Runs the dialog on the colour. The callback (may be empty) sees every
// change while the user drags and, on cancel, the incoming colour once
// more. True when the user accepted a colour that differs from the given one.
bool ChooseColorWithTriangle(QWidget* parent, QColor& color, const std::function<void(const QColor&)>& liveChange);
