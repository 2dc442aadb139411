#pragma once

// Where run-time loaded libraries live: shared objects (".so") in the folder
// "System" beside the program.

#include <QtCore/QString>

class TAnyStringView;
class TPath;

// "System/" followed by name: the place of a library relative to the
// program folder.
QString SystemFolderPath(TAnyStringView name);

// name with a ".dll", ".dylib" or ".so" suffix replaced by ".so" (added when
// it has none), as a TPath; with inLib64, inside "lib64".
TPath LibraryFilePath(TAnyStringView name, bool inLib64);

// "*.so": the pattern of the folder scan for file I/O plug-ins.
QString LibraryFilePattern();
