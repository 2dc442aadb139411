#pragma once

// Renaming the file of an open document, optionally moving it to another
// folder of the same partition: the "Rename File" dialog, the extension box
// it shares with the backstage information page, applying a new path, and
// the question before a document's file is deleted. The dialog remembers
// its folder choices for the run of the program (not in the settings).
// Folders compare case-sensitively: on this platform a folder that differs
// in case is another folder. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"

#include <QtCore/QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TDocument;
class TFolderPathEditBox;

// What the caller offers besides the name: one option check box.
struct TRenameOptions
{
    QString optionText; // empty hides the option
    QString secondText; // the caller's own; the dialog does not read it
    bool optionChecked = false;
};

// Kept in memory while the program runs; the next dialog starts from them.
struct TRenameDialogMemory
{
    bool changeFolder = false;
    bool keepAsDefault = false;
    QString defaultFolder;
};
TRenameDialogMemory& RenameDialogMemory();

class Ui_RenameFileDialog
{
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_2003 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* m_renNewName = nullptr;
    QComboBox* m_renNewExt = nullptr;
    QLabel* m_labelrenNewPath = nullptr;
    TFolderPathEditBox* m_renNewPath = nullptr;
    QCheckBox* m_renCanNewPath = nullptr;
    QCheckBox* m_renDefNewPath = nullptr;
    QCheckBox* m_renExtraOption1 = nullptr;
    QLabel* m_labelrenNote = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TRenameDialog : public TDialog, public Ui_RenameFileDialog
{
    Q_OBJECT

public:
    // Neither the document nor the options are owned; options may be null.
    TRenameDialog(QWidget* parent, TDocument* document, TRenameOptions* options);
    ~TRenameDialog() override;

    // Set on acceptance.
    bool isChanged() const { return m_changed; }
    const QString& newName() const { return m_newName; }
    const QString& chosenFolder() const { return m_chosenFolder; }
    const QString& newFullPath() const { return m_newFullPath; }

protected:
    void onAccepted() override;

private slots:
    void _ToggledChangeFolder(bool on);

private:
    TDocument* m_document;
    TRenameOptions* m_options;
    bool m_changed = false;
    QString m_oldFileName; // with extension
    QString m_newName;
    QString m_oldFolder;
    QString m_chosenFolder;
    QString m_newFullPath;
};

// The document's rename: its preparation, the dialog, then the new path.
// True when the file got its new name or nothing had to change. Null
// options stand for the defaults.
bool RenameDocumentFile(QWidget* parent, TDocument* document, TRenameOptions* options = nullptr);

// The extensions the document's format allows, each in lower case, with a
// capital first letter and in upper case; the current one selected (added
// when the format does not list it). Empty and disabled for a document
// whose path cannot change.
void FillExtensionComboBox(TDocument* document, QComboBox* box, bool enable);

// Checks the path and lets the document take it (the file renamed or
// moved, every referring document updated); an invalid path is refused
// with a message and the document stays as it was.
bool ApplyRenamedPath(TDocument* document, const QString& newPath);

// Asks before the document's file is deleted; true when it was.
bool AskDeleteDocumentFile(TDocument* document);

// Lets the document framework's rename command open the dialog.
void InstallRenameDialogHooks();
