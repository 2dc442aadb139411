#pragma once

// TRecentFilesDialog: "Recently Used Files" (or "Favorite Files"), in which
// the user picks one or several files of one document type from the
// history. Every click toggles a row, and a toggled row is a checked one;
// on accept the checked rows give the result, a two-file entry as both of
// its files. The history is only read here. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QItemSelection>
#include <QtCore/QStringList>

#include <cstdint>

class QCheckBox;
class QDialogButtonBox;
class QItemSelectionModel;
class QLabel;
class TLineEdit;
class TLruItemModel;
class TTableView;
class TViewHorizontalHeader;

class Ui_RecentFilesDialog
{
public:
    QCheckBox* m_onlyShowRecentlyCreatedFiles = nullptr;
    QLabel* label_2 = nullptr;
    TLineEdit* m_searchField = nullptr;
    TTableView* m_lruItems = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TRecentFilesDialog : public TDialog, public Ui_RecentFilesDialog
{
    Q_OBJECT

public:
    // list 0: the recent files, 1: the favourites; typeId: the document
    // type whose entries are listed; checkable: the rows carry check marks.
    TRecentFilesDialog(QWidget* parent, int32_t list, int32_t typeId, bool checkable);
    ~TRecentFilesDialog() override;

    // Empty until the dialog is accepted.
    const QStringList& chosenPaths() const { return m_result; }
    TLruItemModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

private slots:
    void _OnSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void _OnUpdatedSelectionModel();
    void _OnlyShowRecentlyWrittenFiles(bool on);

private:
    void onAccepted() override;
    void collectSelectedFiles();

    QStringList m_result;
    TLruItemModel* m_model = nullptr;
    TViewHorizontalHeader* m_header = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    int m_selectionDepth = 0;
};

// The application's recent-file picker: the chosen paths of the type's
// recent (list 0) or favourite (1) files, empty when cancelled.
QStringList ChooseRecentFiles(QWidget* parent, int list, const QByteArray& typeKey, bool checkable);
