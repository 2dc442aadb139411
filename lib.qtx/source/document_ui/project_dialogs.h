#pragma once

// The project's two small dialogs: whether files imported into the project
// are copied into its folder (and whether that answer is kept), and the
// name and folder of a new project. Main thread.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;

struct TProjectImportAnswer
{
    bool accepted = false;
    bool copy = false;
    QString subFolder;
};

class TProjectImportFilesDialog : public TDialog
{
    Q_OBJECT

public:
    TProjectImportFilesDialog(QWidget* parent, int files);

    QCheckBox* m_copyOption = nullptr;
    QCheckBox* m_keepForThisProject = nullptr;
    QCheckBox* m_keepForAllProjects = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Asks, or answers from the project's or the global kept choice.
TProjectImportAnswer AskProjectImportCopy(QWidget* parent, int files);

class TProjectNameAndPathDialog : public TDialog
{
    Q_OBJECT

public:
    TProjectNameAndPathDialog(QWidget* parent, const QString& initialName);

    // {name, project folder, project file}; three empty texts without a name.
    QStringList computeTargets();
    void accept() override;
    const QStringList& results() const { return m_results; }

    // The least name and folder boxes: plain line edits for now.
    TFileNameEditBox* m_fileName = nullptr;
    TFolderPathEditBox* m_folderPath = nullptr;
    QLabel* m_preview = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

private:
    void updateOkButton();
    void updatePreview();

    QString m_folderText;
    QStringList m_results;
};

// {name, project folder, project file} of the accepted dialog; three empty
// texts when it was cancelled.
QStringList QueryProjectNameAndPath(QWidget* parent, const QString& initialName);
