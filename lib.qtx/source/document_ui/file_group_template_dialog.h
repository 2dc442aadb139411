#pragma once

// TFileGroupTemplateDialog: asks for the name under which a file group is
// saved as a template, and whether links to its files go in. Main thread.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QString>

class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class TDocument;

class Ui_FileGroupTemplateDialog
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QFrame* frame = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* m_sourceFilePath = nullptr;
    QCheckBox* m_includeFiles = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_name = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

class TFileGroupTemplateDialog : public TDialog, public Ui_FileGroupTemplateDialog
{
    Q_OBJECT

public:
    TFileGroupTemplateDialog(QWidget* parent, TDocument* document);
    ~TFileGroupTemplateDialog() override;

    // The cleaned name once the dialog was accepted.
    const QString& templateName() const { return m_templateName; }
    void done(int result) override;

private:
    QString m_templateName;
};

// The dialog as the file group's template operation runs it.
bool RunFileGroupTemplateDialog(QWidget* parent, TDocument* group, QString* name, bool* includeFiles);
