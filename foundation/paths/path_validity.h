#pragma once

// Validity of whole paths and the cleaning of names and paths, by the rules
// of the Windows file system (stored names must stay usable there). The
// rules for single names are in path_rules.h.

#include <QtCore/QChar>
#include <QtCore/QString>

class TPath;

// A path with a root and only valid names below it. The root is a drive
// (C:), a UNC server and share (\\server\share, at least one name below it)
// or, on this platform, the root folder "\" of an absolute path. A relative
// path is invalid, and so are empty, "." and ".." names (C:\a\\b, C:\a\..\b).
// A root alone (C:\) is valid only with rootAloneAllowed; edgeSpacesRejected
// also refuses names that begin or end with a space.
bool IsValidPath(const QString& path, bool rootAloneAllowed, bool edgeSpacesRejected);

// A cleaned copy of name (MakeValidFileName), always with the reserved-name test.
QString ValidFileName(QString name, bool separatorsAllowed, bool strict, bool fallbackName, QChar replacement);

// The path with every name below its root made valid (not strict, with the
// fallback name "X", the current replacement character, the reserved-name
// test), joined with single backslashes.
TPath MakeValidPath(const QString& path);
