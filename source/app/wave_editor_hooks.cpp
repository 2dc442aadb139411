#include "source/app/wave_editor_hooks.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/docking/file_overwrite.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/widgets/window_activation.h"
#include "source/app/audio_clipboard.h"
#include "source/app/sequencer_link.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/audio_process/range_edits.h"
#include "source/audio_process/rendered_audio_delivery.h"
#include "source/wave/wave.h"
#include "source/wave/wave_rendering.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_commands.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_view.h"

#include <QtCore/QMimeData>
#include <QtWidgets/QStatusBar>

namespace {

// The main window's registry carries the editor's commands.
TActionRegistry* WaveEditorHooksRegistry()
{
    if (const TMainWorkspace* workspace = TMainWorkspace::instance()) {
        if (TActionRegistry* registry = workspace->actionRegistry())
            return registry;
    }
    return MainWindowRegistry();
}

void WaveEditorHooksShowRegisteredMenu(const QByteArray& menuName, QWidget* widget, QPoint /*globalPosition*/)
{
    // The registry runs its menus at the pointer, which is where the
    // right-button press that asks for this one happened.
    if (TActionRegistry* registry = WaveEditorHooksRegistry())
        (void)registry->popupMenu(TActionKey(menuName), widget);
}

void WaveEditorHooksRevealMarker(TWave& document, TMarkerId id)
{
    const TMarkerHandle found = document.rawMarkers()->findById(id);
    RevealMarkerInMarkersWindow(false, found ? found.marker.get() : nullptr);
}

void WaveEditorHooksClearStatus()
{
    const TMainWorkspace* workspace = TMainWorkspace::instance();
    if (QStatusBar* bar = workspace ? workspace->wk_activeStatusBar() : nullptr)
        bar->clearMessage();
}

// The clipboard holds a shared reference that keeps one retain of the
// document for as long as it lives.
TDocumentRef WaveEditorHooksSharedDocument(const TRetainPtr<TWave>& document)
{
    if (!document)
        return nullptr;
    auto* held = new TRetainPtr<TWave>(document);
    return TDocumentRef(document.get(), [held](TDocument*) { delete held; });
}

void WaveEditorHooksInstallRangeEdits()
{
    TRangeEditHooks& edits = RangeEditHooks();
    edits.clipboardDocument = [] { return dynamic_cast<TWave*>(AudioClipboard().clipboardDocument().get()); };
    edits.setClipboardDocument = [](const TRetainPtr<TWave>& document) {
        AudioClipboard().setClipboardDocument(WaveEditorHooksSharedDocument(document));
    };
    edits.emptyClipboard = [] {
        AudioClipboard().clearAll();
        AudioClipboard().setSourceRange({}, 0, -1, 0);
    };
    edits.setClipboardRegion = [](const TClipboardRegion& region) {
        AudioClipboard().setSourceRange(region.isEmpty() ? QStringList() : region.filePaths, region.first,
                                        region.last, region.channelMask);
    };
}

// Every existing file is asked for on its own; the first refusal keeps all.
bool WaveEditorHooksConfirmOverwrite(const QStringList& existing)
{
    for (const QString& path : existing) {
        if (!AskReplaceExisting(path, nullptr))
            return false;
    }
    return true;
}

// The window goes where the main window puts new documents (no caller
// names a dock location yet).
bool WaveEditorHooksPlaceDocument(const TRetainPtr<TWave>& document, const std::optional<TDockLocation>&)
{
    TProject* project = GetProject();
    if (!document || !project)
        return false;
    project->insertDoc(TRetainPtr<TDocument>(document.get()), EVisibility::Persistent,
                       TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
    if (TMainWorkspace* workspace = TMainWorkspace::instance())
        BringWindowToFront(workspace, true);
    return true;
}

} // namespace

void InstallWaveEditorHooks()
{
    // The scene's pointer side. The detection and the paste of dropped audio,
    // the spectral features, the marker synchronisation and the control's
    // own context menu come from their owners; menus and text questions run
    // modally, and the markers window shows on its own (with the marker).
    WaveEditorHooksInstallRangeEdits();

    TWaveScenePointerHooks& pointer = WaveScenePointerHooks();
    pointer.canPasteMimeData = [](const QMimeData* mime, const TWave&) {
        TAudioRegion region;
        QString path;
        return ReadClipboardRegion(mime, region, path, nullptr);
    };
    pointer.showRegisteredPopupMenu = &WaveEditorHooksShowRegisteredMenu;

    // The mouse tools. Playback, seeking and the ruler grid keep the
    // library's own answers, which reach the engine and the scene already.
    TWaveMouseToolHooks& tools = WaveMouseToolHooks();
    tools.beginEdgeAutoScroll = [](TWaveControl* control, bool vertical) {
        if (control)
            control->startDragAutoScroll(vertical);
    };
    tools.endEdgeAutoScroll = [](TWaveControl* control) {
        if (control)
            control->stopDragAutoScroll();
    };
    tools.clearStatusHint = &WaveEditorHooksClearStatus;
    tools.showMarkerInMarkersWindow = &WaveEditorHooksRevealMarker;
    tools.refreshPlaybackRanges = [](TWave&) { PlaybackHooks().refreshTransportBarPlayRange(); };

    // The window: the file edited for the companion sequencer is the
    // document object the sequencer link remembers.
    TWaveViewHooks& view = WaveViewHooks();
    view.isSequencerEdit = [](const TWave& wave) { return IsSequencerEditedFile(static_cast<const QObject*>(&wave)); };

    WaveRenderingHooks().confirmOverwrite = &WaveEditorHooksConfirmOverwrite;

    // Switched commands of the editing control refresh their state in the
    // main window and show it the way the window's own commands do.
    WaveControlHooks().updateCommand = [](const char* key) {
        if (TActionRegistry* registry = WaveEditorHooksRegistry())
            registry->updateActions({key});
    };
    WaveControlCommandHooks().announceActionState = [](const char*, bool on) {
        if (ActionServices::ToolTipDelay() > 0)
            ActionServices::ShowTempOption(on);
    };

    // Rendered and processed results: a new document joins the project and
    // the main window comes to the front; a pasted range shows with a 10 %
    // margin in the destination's editing control.
    TRenderedAudioDeliveryHooks& delivery = RenderedAudioDeliveryHooks();
    delivery.placeDocument = &WaveEditorHooksPlaceDocument;
    delivery.showRange = [](TWave& document, int64_t first, int64_t last) {
        const TWaveView* window = TWaveView::viewOf(&document);
        if (TWaveControl* control = window ? window->mainControl() : nullptr)
            control->zoomToRange(first, last, 10, false);
    };
}
