#pragma once

// TAddLinkDialog: asks for the title and address of a web link and inserts
// it as an anchor at the cursor of a text edit. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QPointer>

class QDialogButtonBox;
class QLineEdit;
class QTextEdit;

class TAddLinkDialog : public TDialog
{
    Q_OBJECT

public:
    TAddLinkDialog(QTextEdit* edit, QWidget* parent);
    ~TAddLinkDialog() override;

    // Fills the fields from the edit's selection and runs the dialog.
    int execForSelection();

    // The anchor of a link: title and address are escaped, the address
    // normalised to a web address.
    static QString LinkHtml(const QString& title, const QString& url);

public slots:
    void accept() override;

private:
    QPointer<QTextEdit> m_edit;
    QLineEdit* m_titleInput = nullptr;
    QLineEdit* m_urlInput = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
