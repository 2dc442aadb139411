#pragma once

// Whether a file that is about to be replaced is being written elsewhere: by
// a file object of this program (the application's open-file registry), by
// another handle that holds the file layer's share marks for writing or
// denying access, or by another program that holds a lock on part of it.
// Readers do not count: replacing a file under a reader loses nothing here.
// The test opens the file for reading only, without creating or truncating
// it, so the file is never changed by asking. Any thread.

#include <QtCore/QString>

// False for a path where nothing exists.
[[nodiscard]] bool IsFileInUse(const QString& path);

// Whether this user may write the existing file, asked without opening it
// (the super-user may write a file without write permission bits).
[[nodiscard]] bool MayWriteFile(const QString& path);
