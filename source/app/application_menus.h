#pragma once

// The application's answers about files, menus, views and windows: the
// order of the dock windows, the preset paths the preset menus leave out,
// the dynamic menus it builds for other windows, the actions it creates
// itself and the functions the main window calls. The overrides of the GUI
// application's hooks are members of TKorvaneApplication. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QAction;
class QObject;

// The position of the dock window's name in the program's order; 0 (with a
// warning, once per process) for a name it lacks.
int DockWindowSortIndex(const QByteArray& name);
// Folders (kind 0) and files (kind 1) of the presets that the preset menus
// list; with filter off (the runs without user interface) every path is.
bool IsPresetPathOffered(const QString& path, int kind, bool filter);
// "InvisibleMenuAppMisc" with the flag value 16, to a command-bar builder.
void RegisterInvisibleAppMenu(const std::function<void(const char* menu, int flags)>& addMenu);
// "ActAddToMontage" (context kind 1) and "ActAddToBatch" (kinds 1 and 2)
// of the main window, brought up to date.
QList<QAction*> AddToActions(int contextKind);
// The view becomes the current one of its notification centre.
void SetCurrentViewEverywhere(QObject* view);
// The edit area, both notification centres and the document manager learn
// that the view became active.
void NotifyNewActiveView(QObject* view);
// The main edit area's current type is that type; for "Wave" and
// "AudioMontage" the project has an active document of it; for others a
// file group holds one.
bool HasDocumentOfType(const QString& typeName);
