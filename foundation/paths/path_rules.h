#pragma once

// File-name rules that follow the Windows file system (the stored names must
// stay valid there) and paths relative to a folder.

#include <QtCore/QString>
#include <QtCore/QStringView>

// Whether the name may be used as a file name. separatorsAllowed accepts "\"
// and "/" (a relative path); strict rejects white space at the start and white
// space or "." at the end; reservedNameTest rejects device names such as CON,
// NUL, COM1 and LPT1, also with a suffix (Con.txt).
bool IsValidFileName(QStringView name, bool separatorsAllowed, bool strict, bool reservedNameTest);

// Makes the name valid in place: invalid characters at the ends go, the others
// become replacement (or go when it is 0); a name still invalid gets "_" in
// front (NUL becomes _NUL); with fallbackName an empty result becomes "X".
// Returns whether the result is not empty.
bool MakeValidFileName(QString& name, bool separatorsAllowed, bool strict, bool fallbackName, QChar replacement,
                       bool reservedNameTest);

// The process-wide character that name-building code passes to
// MakeValidFileName; "_" unless the application changed it at start.
QChar FileNameReplacementChar();
void SetFileNameReplacementChar(QChar replacement);

// How MakeRelativePath relates the target to the base folder.
enum ERelativePathKind : int {
    kRelativeNoBase = 0,  // no base folder: the target without its root
    kRelativeInside = 1,  // the base folder itself or below it
    kRelativeUpwards = 2, // reached with ".." steps
    kRelativeNone = 3,    // different roots: no relative path
};

// The target written relative to the base folder, with backslashes ("." for
// the folder itself); empty with kind kRelativeNone when the roots differ.
// Folder names compare case-sensitively on this platform.
QString MakeRelativePath(const QString& base, const QString& target, int* kind = nullptr);
