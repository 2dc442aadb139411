#pragma once

// The system's program folders and the shared folder of the vendor
// Rudireru Systems, as the system's registry names them. Here the registry
// is the INI file "Korvane Zentho/registry.ini" in the system-wide
// configuration folder (/etc/xdg), with the registry's key paths as keys,
// for example "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/
// ProgramFilesDir". Values absent there give the fall-backs.

#include "foundation/paths/path.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// "ProgramFilesDir" when it names an existing folder, else "/opt".
TPath ProgramFilesFolder();
// "CommonFilesDir" when set (not checked), else "/usr/local/lib".
TPath CommonFilesFolder();

// A text value under HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion";
// a null name reads the key's default value, "(Default)" in the file.
// found tells whether a text value was there; the result is empty otherwise.
QString ReadCurrentVersionString(const char* valueName, bool* found);
// "SharedPath" under HKEY_LOCAL_MACHINE "SOFTWARE\Rudireru Systems", as
// 8-bit text.
QByteArray ReadVendorSharedPath(bool* found);
