#include "source/audio_objects/views/audio_object_tool_windows.h"

#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "source/audio_objects/views/history_tool_window.h"
#include "source/audio_objects/views/markers_tool_window.h"

void InstallAudioObjectToolWindows()
{
    TToolWindowHooks& hooks = ToolWindowHooks();
    hooks.createToolWindow = [previous = hooks.createToolWindow](const QByteArray& key) -> TToolWindow* {
        if (key == "HistoryWindow")
            return new THistoryToolWindow();
        if (key == "MarkersWindow")
            return new TMarkersToolWindow();
        return previous ? previous(key) : nullptr;
    };
}
