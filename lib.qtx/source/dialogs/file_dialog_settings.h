#pragma once

// The bytes the file dialogs keep across runs: the settings groups
// "FileDialogState" and "FileDialogGeometry" of the settings file, each
// holding one byte array under a key equal to its name. The bytes exist
// from the loading of the settings to their saving. Main thread only.

#include <QtCore/QByteArray>

class TAutoSetting;

// Null outside the settings' lifetime.
QByteArray* FileDialogState();
QByteArray* FileDialogGeometry();

TAutoSetting& FileDialogStateGroup();
TAutoSetting& FileDialogGeometryGroup();
