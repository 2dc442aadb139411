#pragma once

// TProjectFilesDialog: "Project Files", in which the user picks file items
// of the project from a tree, with check boxes or as a single selection.
// The caller runs it modally and, when accepted, takes chosenFileItems.
// Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QList>

#include <cstdint>

class QDialogButtonBox;
class QTreeWidget;
class TFileItem;
class TProjectTreeHelper;

class Ui_ProjectFilesDialog
{
public:
    QTreeWidget* m_tree = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TProjectFilesDialog : public TDialog, public Ui_ProjectFilesDialog
{
    Q_OBJECT

public:
    TProjectFilesDialog(QWidget* parent, const TFileItemSelection& selection, int32_t mode, bool showPaths);
    ~TProjectFilesDialog() override;

    QList<TFileItem*> chosenFileItems() const;
    TProjectTreeHelper* treeHelper() const { return m_helper; }

private:
    int32_t m_mode;
    TProjectTreeHelper* m_helper = nullptr;
};

// The project files dialog as the documents library asks for it: the
// chosen items, empty when cancelled.
QList<TFileItem*> PickProjectFiles(QWidget* parent, const TFileItemSelection& selection, int mode, bool showPaths);
