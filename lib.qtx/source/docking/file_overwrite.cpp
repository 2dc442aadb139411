#include "lib.qtx/source/docking/file_overwrite.h"

#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_forms.h"
#include "foundation/paths/unique_path_search.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/rich_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/settings/dialog_settings.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/file_in_use.h"
#include "lib.qtx/source/documents/save_request.h"

#include <QtCore/QCoreApplication>

namespace {

QString FileOverwriteText(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

void ShowFileOverwriteError(const QString& text)
{
    ShowMessageBox(nullptr, QMessageBox::Critical, FileOverwriteText("Error"), text, QMessageBox::Ok);
}

// A name beside the path that nothing uses yet: "_" and the number before
// the suffix, the number written through the pattern when one is given.
QString FileOverwriteUniquePath(const QString& path, const QString& pattern)
{
    const auto isFree = [](const TPath& candidate) { return !PathExists(candidate, kPathFileOrFolder); };
    const TPath folder = TPath::parentPath(path);
    if (!pattern.contains(QStringLiteral("%1")))
        return UniquePathSearch(folder.text(), TPath::fileName(path), isFree).text();
    const QString name = TPath::fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int number = 2;; ++number) {
        const TPath candidate(folder.text(), stem + u'_' + pattern.arg(number) + suffix);
        if (isFree(candidate))
            return candidate.text();
    }
}

// Keeps the existing file under the backup name before the new one is
// written; false (the existing file as it was) when that failed.
bool FileOverwriteMakeBackup(const QString& path, const char* extension, bool copy)
{
    TPath backup(path);
    BackupFileName(backup, extension);
    try {
        if (copy) {
            // The copy goes through a temporary file, so a failure leaves an
            // older backup too as it was.
            CopyFileWithMessage(TPath(path), backup, true, 1, true);
        } else {
            DeleteFileWithMessage(backup, true, 1);
            RenameWithMessage(TPath(path), backup, true, true);
        }
        return true;
    } catch (const TException& error) {
        qCWarning(LogFileSystem).noquote() << error.message;
        return false;
    }
}

} // namespace

int AskOverwrite(const QString& path, int type)
{
    if (type < kOverwriteAskReplace || type > kOverwriteAskUniqueName)
        return kOverwriteCancel;

    const QString text = FileOverwriteText("The following file already exists.\n\n\"<b>%1</b>\".")
                             .arg(TPath::nativeText(path).toHtmlEscaped());
    QList<TMessageBoxButton> buttons;
    QString detail;
    if (type == kOverwriteAskKeepOld) {
        buttons.append({QMessageBox::YesToAll, FileOverwriteText("Replace and Keep Old"), "keep_both_files 16"});
        detail = FileOverwriteText("If you select \"Keep Old\", the existing file will be renamed with the extension "
                                   "\".bak\"");
    } else if (type == kOverwriteAskUniqueName) {
        buttons.append(
            {QMessageBox::YesToAll, FileOverwriteText("Create Unique File Name (Keep Old)"), "keep_both_files 16"});
        // The existing file keeps its name; the new one is numbered.
        detail = FileOverwriteText("If you choose to create a unique file name, the new file will be suffixed with a "
                                   "number.");
    }
    buttons.append({QMessageBox::No, FileOverwriteText("Cancel"), "cancel 16"});
    buttons.append({QMessageBox::Yes, FileOverwriteText("Replace"), "replace 16"});

    // Cancel is the default: a box answered without a user loses nothing.
    const int chosen = AskWithButtons(text, buttons, QMessageBox::No, detail);
    if (chosen == QMessageBox::Yes) {
        if (type == kOverwriteAskKeepOld)
            FileOverwritingChoice() = kOverwriteReplace;
        return kOverwriteReplace;
    }
    if (chosen == QMessageBox::YesToAll && type == kOverwriteAskUniqueName)
        return kOverwriteUniqueName;
    if (chosen == QMessageBox::YesToAll && type == kOverwriteAskKeepOld) {
        FileOverwritingChoice() = kOverwriteKeepOld;
        return kOverwriteKeepOld;
    }
    return kOverwriteCancel;
}

bool AskReplaceExisting(const QString& path, QWidget* parent)
{
    if (!PathExists(TPath(path), kPathFileOrFolder))
        return true;
    const QString shown = HtmlPathText(TPath::nativeText(path), 0, HtmlPathKeepsSuffix | HtmlPathInPathColor);
    return AskYesNo(FileOverwriteText("%1\n\nThis file already exists. Do you want to replace it?").arg(shown), 0, {},
                    parent);
}

QString PrepareOverwrite(const QString& path, const QString& uniqueNamePattern, bool refuseInUse, int type,
                         const char* backupExtension, bool copyBackup)
{
    if (!PathExists(TPath(path), kPathFileOrFolder))
        return path;
    // A folder cannot be written over as a file: it counts as in use.
    const bool inUse = IsDirectory(TPath(path)) || IsFileInUse(path);
    if (inUse && refuseInUse) {
        ShowFileOverwriteError(
            FileOverwriteText("This file cannot be overwritten because it is already in use. Please use another name."));
        return {};
    }
    if (!backupExtension || type == kOverwriteWithoutQuestion)
        return path;

    switch (AskOverwrite(path, type)) {
    case kOverwriteCancel:
        return {};
    case kOverwriteKeepOld:
        // A file in use keeps its name: whoever writes it goes on writing
        // the file the user sees, and the backup is a copy.
        if (!FileOverwriteMakeBackup(path, backupExtension, copyBackup || inUse)) {
            ShowFileOverwriteError(FileOverwriteText("The backup file could not be created. The operation has been "
                                                     "cancelled and your file has not been saved."));
            return {};
        }
        return path;
    case kOverwriteUniqueName:
        return FileOverwriteUniquePath(path, uniqueNamePattern);
    default:
        return path;
    }
}

void InstallFileOverwriteHooks()
{
    DocumentUiHooks().askFileOverwrite = [](const QString& path, int type, int) { return AskOverwrite(path, type); };
    DialogUiHooks().askOverwriteFile = [](const QString& path, QWidget* parent) {
        return AskReplaceExisting(path, parent);
    };
}
