#pragma once

// The application-wide access points: the project, the document manager,
// the active file group, the main window and its edit area. Plain reads of
// application-wide state; main thread only.
//
// The application creates one project and one manager at start and keeps
// them for its whole life; each registers itself here when it is
// constructed and leaves when it is destroyed. The main window is held by a
// guarded pointer, so it reads as null as soon as the window is destroyed.

class QObject;
class QWidget;
class TDocManager;
class TFileGroup;
class TProject;

TProject* GetProject();
TDocManager* GetDocManager();
// Null while the project is not started or is busy.
TFileGroup* GetActiveFileGroup();
QWidget* GetMainWindow();
bool HasMainWindow();
// Null without a main window.
QObject* GetMainEditArea();
void SetMainWindow(QWidget* window);

// Called by the constructors and destructors of the project and the
// manager; the first one constructed is the application's.
void RegisterApplicationProject(TProject* project, bool registered);
void RegisterApplicationDocManager(TDocManager* manager, bool registered);
