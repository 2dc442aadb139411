#pragma once

// Shows a file or folder in the desktop's file manager. Here the least
// form: the folder that holds the file (or the folder itself) opens through
// "xdg-open", started with an argument list and never through a shell.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// Whether a file manager was started; false for a path that does not exist.
bool RevealInFileManager(const QString& path);

// Tests replace the start of the program; null restores it.
using TRevealLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetRevealLauncher(TRevealLauncher launcher);
