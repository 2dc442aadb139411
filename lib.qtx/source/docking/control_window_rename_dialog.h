#pragma once

// TDialogRenameControlWindows: edits the names of the four control
// windows. It works on its own copy of the names; on OK each name is stored
// trimmed, and an empty one becomes that window's default name. Main
// thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

class Ui_DialogRenameControlWindows
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLineEdit* m_name1 = nullptr;
    QLineEdit* m_name2 = nullptr;
    QLineEdit* m_name3 = nullptr;
    QLineEdit* m_name4 = nullptr;
    QLabel* label_5 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TDialogRenameControlWindows : public TDialog, public Ui_DialogRenameControlWindows
{
    Q_OBJECT

public:
    TDialogRenameControlWindows(QWidget* parent, const QList<QString>& names);
    ~TDialogRenameControlWindows() override;

    // The names as the dialog ended: changed only by OK.
    const QList<QString>& names() const { return m_names; }

    void done(int result) override;

private:
    QList<QString> m_names;
};
