#pragma once

// Whether a module file may be loaded: code that another user can change is
// never run. A file is refused when it, or any folder on its way from "/",
// can be written by others: writable by everyone (sticky "/tmp"-style
// folders included, since a new name can always be placed there) or owned
// by a user other than root and the current one. Both the path as given and
// the path its links lead to are checked. Group permissions are not judged.

#include <string>

// The first file or folder on the way that others can write, or empty when
// none can (also when the path does not exist: loading fails by itself).
std::string FindWritableByOthers(const std::string& path);
