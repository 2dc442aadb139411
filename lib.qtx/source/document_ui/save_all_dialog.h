#pragma once

// TSaveAllDialog: the list of modified documents asked about before
// documents, a file group, the project or the program close, and when the
// user saves everything. With choice allowed the user checks the documents
// to save; on acceptance the unchecked ones leave the caller's list. The
// close button ("Close without Saving", "Quit without Saving") accepts
// with discard set. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class QAbstractButton;
class QDialogButtonBox;
class QPushButton;
class QTableWidget;
class TDocument;

class Ui_SaveAllDialog
{
public:
    QTableWidget* m_documentList = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TSaveAllDialog : public TDialog, public Ui_SaveAllDialog
{
    Q_OBJECT

public:
    TSaveAllDialog(QWidget* parent, QList<TRetainPtr<TDocument>>* documents, int32_t kind, bool quitting,
                   bool allowChoice, const QString& title, const QString& titleSuffix);
    ~TSaveAllDialog() override;

    void updateButtons();
    void keepCheckedDocuments();

    // The user chose to close without saving.
    bool discard() const { return m_discard; }
    QAbstractButton* closeButton() const;
    QAbstractButton* saveButton() const;

protected:
    void onAccepted() override { keepCheckedDocuments(); }

private slots:
    void _SelectAll();
    void _SelectNone();
    void _CellClicked(int row, int column);
    void _Command(QAbstractButton* button);

private:
    void setAllChecked(bool checked);

    QList<TRetainPtr<TDocument>>* m_documents; // the caller's, not owned
    int32_t m_kind;
    bool m_quitting;
    bool m_allowChoice;
    bool m_discard = false;
};

// One entry of a section handed to MarkCheckedEntries: an object and
// whether it is checked.
struct TCheckedEntry
{
    QObject* object = nullptr;
    bool checked = false;
};

// Sets the check flag of every entry of every section to whether its object
// is in the list.
void MarkCheckedEntries(QList<QList<TCheckedEntry>>& sections, const QList<QObject*>& objects);

// The list dialog of the save question as the documents library asks for
// it; whether it was accepted.
bool RunSaveAllDialog(QWidget* parent, QList<TRetainPtr<TDocument>>* documents, int kind, bool quitting,
                      bool allowChoice, const QString& title, const QString& titleSuffix, bool* discard);
