#include "lib.qtx/source/docking/window_manager_control_window.h"

#include "lib.qtx/source/docking/control_window_rename_dialog.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/window_manager.h"

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

namespace {

constexpr char kControlWindowIdPrefix[] = "ControlWindow";

QString ControlWindowCurrentName(int index)
{
    const TWindowManager* manager = GetWindowManager();
    return manager ? manager->controlWindowNames().value(index) : QString();
}

} // namespace

TControlWindow::TControlWindow(QWidget* parent, int index, const TControlWindowCommandBars& bars,
                               const TDockSite* mainSite)
    : TWorkspace(parent, ControlWindowCurrentName(index), ControlWindowLayoutId(index), bars.registryName,
                 bars.registryOption, bars.menuBarKey, 0)
    , m_index(index)
{
    setObjectName(QString::fromLatin1(ControlWindowLayoutId(index)));
    // Closing hides: the window keeps its docked panels for the next show,
    // and closing it never ends the program.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (mainSite != nullptr)
        dockSite()->acceptTags(mainSite->controlWindowTags(), false);
    // Both bars of the workspace, from the window manager's configuration.
    if (!bars.menuBarKey.isEmpty()) {
        TMenuCommandBarBuilder& builder = commandBarBuilder();
        setMenuBar(builder.createMenuBar(nullptr));
        builder.buildMenus();
        if (QToolBar* commandBar = builder.createCommandBar()) {
            addToolBar(Qt::TopToolBarArea, commandBar);
            builder.buildCommandBars();
        }
    }
    resize(400, 300);
}

TControlWindow::~TControlWindow() = default;

QByteArray ControlWindowLayoutId(int index)
{
    return QByteArray(kControlWindowIdPrefix) + QByteArray::number(index + 1);
}

TControlWindow* ControlWindowById(const QByteArray& layoutId)
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return nullptr;
    for (int i = 0; i < TWindowManager::kControlWindowCount; ++i) {
        if (layoutId == ControlWindowLayoutId(i))
            return manager->ControlWindow(i);
    }
    return nullptr;
}

void CloseControlWindowIfEmpty(TDockSpace* space)
{
    TDockSite* site = nullptr;
    for (QWidget* widget = space ? space->parentWidget() : nullptr; widget && !site; widget = widget->parentWidget())
        site = qobject_cast<TDockSite*>(widget);
    if (site == nullptr || space->holdCount() != 0 || !site->dockSpace()->panels().isEmpty())
        return;
    if (auto* window = qobject_cast<TControlWindow*>(site->window()))
        window->close();
}

bool LetUserRenameControlWindows(QWidget* mainWindow)
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return false;
    QWidget* parent = manager->mainWindow() ? manager->mainWindow() : mainWindow;
    TDialogRenameControlWindows dialog(parent, manager->controlWindowNames());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    manager->SetControlWindowNames(dialog.names());
    return true;
}
