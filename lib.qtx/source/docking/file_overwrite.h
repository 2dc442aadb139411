#pragma once

// The one protocol the program follows before it writes over an existing
// file: a file being written elsewhere is refused, the user chooses how the
// existing file is treated (replaced, kept as a backup, or kept while the
// new file gets a numbered name), the backup is made, and the caller gets
// the path to write to, or an empty path when nothing may be written. The
// existing file is never opened for writing here, and every refusal and
// every cancel leaves it exactly as it was. Main thread only: every path
// may show a modal box.

#include <QtCore/QString>

class QWidget;

// What the caller allows the user to choose.
enum EOverwriteQuestion : int {
    kOverwriteWithoutQuestion = 1,
    kOverwriteAskReplace = 2,         // Replace or Cancel
    kOverwriteAskKeepOld = 3,         // Replace, Replace and Keep Old, or Cancel
    kOverwriteAskUniqueName = 4,      // Replace, Create Unique File Name, or Cancel
};

// The answer (EOverwriteAnswer of the document framework: 1 replace, 2 keep
// the old file as a backup, 3 a unique name for the new file, 4 cancel). A
// type outside 2 to 4 answers cancel. Type 3 remembers a replace (1) or a
// keep-old (2) answer in the "FileOverwritingProtocol" settings.
[[nodiscard]] int AskOverwrite(const QString& path, int type);

// True when nothing exists at the path or the user answers Yes.
[[nodiscard]] bool AskReplaceExisting(const QString& path, QWidget* parent = nullptr);

// The path to write to: the path itself, a numbered path beside it that
// does not exist yet (the unique-name answer; uniqueNamePattern holds "%1"
// for the number, empty for the plain number), or empty when the write must
// not happen. backupExtension null: no question and no backup. With
// copyBackup, or when the file is in use, the backup is a copy; otherwise
// the existing file is renamed to the backup name.
[[nodiscard]] QString PrepareOverwrite(const QString& path, const QString& uniqueNamePattern, bool refuseInUse,
                                       int type, const char* backupExtension, bool copyBackup);

// Fills the overwrite questions that the document framework and the preset
// files ask through their hooks.
void InstallFileOverwriteHooks();
