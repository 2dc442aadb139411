#pragma once

// TSaveFileAsDialog: the program's own save-as dialog, a name box, a folder
// box and, for documents that allow it, the option to save a copy while the
// document keeps referring to its file. TFileSelector::Select runs it as
// its special selector in save mode. Main thread only.

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/documents/save_request.h"
#include "lib.qtx/source/widgets/file_name_edit_box.h"
#include "lib.qtx/source/widgets/path_edit_box.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QWidget;
class TDocument;
class TFileSelector;
class TMetaDocument;
struct TSaveRequest;

class Ui_SaveFileAs
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QLabel* m_labFileTitle = nullptr;
    TFileNameEditBox* m_fileName = nullptr;
    QLabel* label_2 = nullptr;
    TFolderPathEditBox* m_folderName = nullptr;
    QCheckBox* m_saveCopy = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

class TSaveFileAsDialog : public TDialog, public TSpecialFileSelector, public Ui_SaveFileAs
{
    Q_OBJECT

public:
    // The request's mode is read and may become 4 (save a copy).
    TSaveFileAsDialog(TFileSelector* selector, const QString& documentName, const QByteArray& extension,
                      TSaveRequest* request, bool copyAllowed, const QStringList& folderSuggestions,
                      const QString& configName);
    ~TSaveFileAsDialog() override;

    void setSaveButtonText(const QString& text);
    bool selectPath(QString* path) override;
    // The folder box's path joined with the name, which gets the extension.
    QString chosenPath() const;
    void done(int result) override;

private:
    TFileSelector* m_selector = nullptr;
    TSaveRequest* m_request = nullptr;
    QByteArray m_extension;
    bool m_copyAllowed = false;
};

// Runs the dialog through the selector; whether the user accepted.
bool ShowSaveFileAsDialog(TFileSelector* selector, const QString& documentName, const QByteArray& extension,
                          TSaveRequest* request, bool copyAllowed, const AVariablesRegistryPtr& variables,
                          const QStringList& folderSuggestions, const char* configName,
                          const QString& saveButtonText);

// The generic save-as of a document: its type's display name, the file-type
// key as extension, the copy option when remembered saves are asked for, the
// document's text variables and its type's save folders as suggestions.
bool RunDocumentSaveAsDialog(TDocument* document, TFileSelector* selector, const QByteArray& fileTypeKey,
                             TSaveRequest& request, bool remember, const TSaveOptionsPtr& options,
                             const char* settingsKey);

// The folders a save of the type suggests: the last save folder, then the
// favourite folders (the defaults while none were set), without repeats.
QStringList SaveFolderSuggestions(const TMetaDocument* type);

// The name with the extension: a suffix the extension matches (ignoring
// case) is dropped, then "." and the extension appended; an empty
// extension leaves the name alone.
QString NameWithExtension(const QString& name, const QByteArray& extension);
