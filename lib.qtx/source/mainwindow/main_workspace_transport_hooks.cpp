#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"

#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"

namespace {

IMainWorkspaceAudio* gMainWorkspaceAudioInstalled = nullptr;

} // namespace

void IMainWorkspaceAudio::openRenderPage(QWidget* window, QObject* /*object*/)
{
    MainWorkspaceCommandServices().openBackstagePage(window, 5, 8);
}

void InstallMainWorkspaceAudio(IMainWorkspaceAudio* audio)
{
    gMainWorkspaceAudioInstalled = audio;
}

IMainWorkspaceAudio& MainWorkspaceAudio()
{
    static IMainWorkspaceAudio standIn;
    return gMainWorkspaceAudioInstalled ? *gMainWorkspaceAudioInstalled : standIn;
}
