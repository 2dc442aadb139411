#include "lib.qtx/source/documents/access_points.h"

#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace {

TProject* gProject = nullptr;
TDocManager* gDocManager = nullptr;

QPointer<QWidget>& MainWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

TProject* GetProject()
{
    return gProject;
}

TDocManager* GetDocManager()
{
    return gDocManager;
}

TFileGroup* GetActiveFileGroup()
{
    return gProject ? gProject->activeFileGroup() : nullptr;
}

QWidget* GetMainWindow()
{
    return MainWindowPointer().data();
}

bool HasMainWindow()
{
    return GetMainWindow() != nullptr;
}

QObject* GetMainEditArea()
{
    QWidget* window = GetMainWindow();
    if (window == nullptr)
        return nullptr;
    const auto& area = DocumentUiHooks().mainEditArea;
    return area ? area(window) : nullptr;
}

void SetMainWindow(QWidget* window)
{
    MainWindowPointer() = window;
}

void RegisterApplicationProject(TProject* project, bool registered)
{
    if (registered && gProject == nullptr)
        gProject = project;
    else if (!registered && gProject == project)
        gProject = nullptr;
}

void RegisterApplicationDocManager(TDocManager* manager, bool registered)
{
    if (registered && gDocManager == nullptr)
        gDocManager = manager;
    else if (!registered && gDocManager == manager)
        gDocManager = nullptr;
}
