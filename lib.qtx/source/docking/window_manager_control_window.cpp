#include "lib.qtx/source/docking/window_manager_control_window.h"

#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"

TControlWindow::TControlWindow(QWidget* mainWindow, int index, const TDockSite* mainSite)
    : QMainWindow(mainWindow, Qt::Window)
    , m_index(index)
{
    setObjectName(QStringLiteral("ControlWindow%1").arg(index + 1));
    // Closing hides: the window keeps its docked panels for the next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_site = new TDockSite(this, false, QByteArrayLiteral("ControlWindow") + QByteArray::number(index + 1));
    if (mainSite != nullptr)
        m_site->acceptTags(mainSite->controlWindowTags(), false);
    setCentralWidget(m_site);
    resize(400, 300);
}

TControlWindow::~TControlWindow() = default;

void CloseControlWindowIfEmpty(TDockSpace* space)
{
    auto* site = space ? qobject_cast<TDockSite*>(space->parentWidget()) : nullptr;
    if (site == nullptr || !space->panels().isEmpty())
        return;
    if (auto* window = qobject_cast<TControlWindow*>(site->window()))
        window->close();
}
