#pragma once

// Opening a file with its default application, showing it in the desktop's
// file manager (or in a file manager the user chose), copying its path, and
// opening a text written to a temporary file. Programs are started with an
// argument list and never through a shell. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

enum EOpenPathMode : int {
    kOpenFile = 1,   // the default application; when that fails, the file manager
    kRevealFile = 2, // the file manager; when that fails, the default application
    kCopyPath = 3,   // the path, in native form, to the clipboard
};

// The general preferences' choice of file manager. commandLine is the
// argument template; "%1" in it stands for the path.
struct TFileManagerChoice
{
    bool useAlternative = false;
    QString program;
    QString commandLine;
};

// What the higher layers fill at start. Without an entry: the desktop's
// file manager, no clipboard, no wait cursor.
struct TRevealHooks
{
    // "useAltFileBrowser", "altFileBrowser" and "altFileBrowserCmdLine".
    std::function<TFileManagerChoice()> fileManagerChoice;
    // The application's clipboard routine.
    std::function<void(const QString& text)> copyText;
    // Called with true before a reveal and with false after it.
    std::function<void(bool busy)> showBusy;
};
TRevealHooks& RevealHooks();

// Any other mode does nothing.
void OpenPath(const QString& path, int mode);
// False unless the path names an existing file.
bool OpenInDefaultApplication(const QString& path);
// The chosen file manager at the path (or at its nearest existing folder);
// when that fails, the desktop's file manager showing the file selected,
// else its folder. False when nothing was started or the path and all its
// parents are gone.
bool RevealInFileManager(const QString& path);
// The lines, as UTF-8, in a new file of the temporary folder named after
// nameSource, with the extension ("txt" when empty); then OpenPath.
void OpenTextInTempFile(const QStringList& lines, const QString& nameSource, int mode,
                        const QString& extension = QString());

// The arguments for an alternative file manager: the template split into
// arguments first, then "%1" replaced inside each; no "%1" gives the path
// alone.
QStringList FileManagerArguments(const QString& commandLine, const QString& path);

// Tests replace the start of programs and the desktop's "ShowItems" call;
// null restores them.
using TRevealLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetRevealLauncher(TRevealLauncher launcher);
using TRevealShowItems = std::function<bool(const QString& fileUrl)>;
void SetRevealShowItems(TRevealShowItems showItems);
