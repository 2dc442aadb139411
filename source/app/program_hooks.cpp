#include "source/app/program_hooks.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/dialogs/commands/customize_command_dialog.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog.h"
#include "lib.qtx/source/docking/command_bar.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/file_overwrite.h"
#include "lib.qtx/source/docking/rename_dialog.h"
#include "lib.qtx/source/docking/ribbon_section.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/docking/workspace_document_kinds.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_menus.h"
#include "lib.qtx/source/widgets/screen_queries.h"
#include "platform/files/reveal_in_file_manager.h"
#include "source/app/app_global_settings.h"
#include "source/app/audio_clipboard.h"
#include "source/app/device_layer_services.h"
#include "source/app/korvane_application.h"
#include "source/app/main_workspace_audio.h"
#include "source/app/process_command_services.h"
#include "source/app/rendering_write_back.h"
#include "source/app/wave_editor_hooks.h"
#include "source/audio_files/file_life/file_life_log.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/audio_objects/montage_main_settings.h"
#include "source/audio_objects/views/audio_object_tool_windows.h"
#include "source/audio_process/easy_fades.h"
#include "source/audio_process/loudness_normalizer_engine.h"
#include "source/audio_process/pitch_detection.h"
#include "source/audio_process/transient_detection.h"
#include "source/audio_process/wave_process_hooks_install.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/history_control.h"
#include "source/wave_view/markers_window.h"
#include "source/wave_view/sample_attributes_tool_window.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_notification_center.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_view.h"

#include <QtGui/QGuiApplication>

void InstallProgramHooks()
{
    TCommandTreeHooks& tree = CommandTreeHooks();
    tree.editShortcuts = [](QWidget* parent, const QString& titleSuffix, TActionRegistry* registry,
                            int strictConflicts, int sections, int focusSection, const TActionKey& key,
                            int foundMask) {
        int found = foundMask;
        return EditShortcuts(parent, titleSuffix, registry, strictConflicts, sections, focusSection, key,
                             foundMask != 0 ? &found : nullptr);
    };
    tree.isWorkspace = [](const QWidget* widget) {
        if (!widget)
            return false;
        for (const QPointer<QObject>& workspace : TGuiApplication::workspaces()) {
            if (workspace.data() == widget)
                return true;
        }
        return false;
    };
    // The command bars' "Customize" entry opens the dialog on the menu.
    CommandBarHooks().openCustomizeDialog = [](QWidget* parent, const QString& title, QMenuBar* menuBar,
                                               const TMenuCommandBarBuilder::TMenuReference& menu,
                                               TActionRegistry* registry, int mode, int menuContext) {
        OpenCustomizeCommandDialog(parent, title, menuBar, menu.key, registry, mode, menuContext);
    };
    BackstageHooks().desktopRect = [] { return GetVirtualDesktopGeometry(); };
    // Dock spaces and panel frames reach their dock site; what the window
    // manager and the workspaces answer comes with them. The GUI application
    // creates the one window manager.
    InstallDockSiteHooks();
    GuiHooks().createWindowManager = [](QObject* application) -> std::unique_ptr<QObject> {
        return std::make_unique<TWindowManager>(application);
    };
    InstallWorkspaceHooks();
    InstallMainWorkspaceHooks();
    InstallFileItemTabbedAreaDockHooks();
    InstallEditAreaHooks();
    // The dock class of the panels that serve each document kind, and the
    // kind of the active document, which picks the panels shown.
    DocumentKindTags() = {{1, QByteArrayLiteral("Wave")}, {2, QByteArrayLiteral("AudioMontage")},
                          {4, QByteArrayLiteral("Batch")}};
    WindowManagerHooks().activeDocumentKind = [] {
        const TEditArea* area = TEditArea::existingInstance();
        return area ? area->activeDocType : 0;
    };
    ToolWindowHooks().masterSectionCreated = [] {
        if (TKorvaneApplication* application = TheKorvaneApplication())
            emit application->signalMasterSectionCreated();
    };
    SetShortcutHintSettingQuery([] { return CanShowShortcutHintBar(); });
    WaveMetaDocumentHooks().mediaHasVideo = [](const QString& path) { return FFmpeg::HasVideoStream(path); };
    // Audio files open in their own window; the notification centre follows
    // the active one and brings the editor's commands to the main window.
    InstallWaveViewHooks();
    InstallWaveNotificationHooks();
    InstallWaveEditorHooks();
    // The editing control's commands reach the processes. Paste asks the
    // program's clipboard, which takes audio offered on the system clipboard.
    WaveProcessHooks().clipboardHasAudio = [](bool ensure) {
        TAudioClipboard& clipboard = AudioClipboard();
        if (ensure && !clipboard.hasAudio(false) && clipboard.externalContentAvailable())
            (void)clipboard.importSystemClipboard();
        return clipboard.hasAudio(false);
    };
    InstallWaveProcessHooks();
    // The editor's commands are available while an audio-file window is active.
    AppServices().activeWaveView = []() -> QWidget* { return GetWaveNotificationCenter()->activeView(); };
    AppServices().documentLength = [](const TDocument* document) -> int64_t {
        const auto* wave = dynamic_cast<const TWave*>(document);
        return wave ? wave->length() : 0;
    };
    // The history, markers and sample attributes panels, with the audio-file
    // pages of the first two.
    InstallAudioObjectToolWindows();
    InstallSampleAttributesToolWindow();
    InstallWaveHistoryPage();
    InstallWaveMarkersPage();
    // Crossed markers are reported only while "markersFollowPlayback" is on;
    // the windows drop their cached exportable range when the audio
    // clipboard is about to take one.
    InstallMarkersFollowPlaybackQuery();
    WaveViewHooks().audioClipboard = [] { return static_cast<QObject*>(&AudioClipboard()); };
    // The processes' analyses behind the editor: pitch for the sample
    // attributes, cue points for the scene and the tools, whose switches
    // ("d1" selecting, "d2" time ruler, "d3" cursor drag) they keep.
    InstallPitchDetectionHooks();
    InstallTransientDetectionHooks();
    // A crop fades its edges; the fade commands draw their shapes.
    InstallEasyFadeHooks();
    AppServices().fadeShapePixmap = &DrawFadeIcon;
    // The processes' preset commands of the main window, and the built-in
    // plug-in the loudness normalizer runs as.
    InstallProcessCommandServices();
    RegisterBuiltInPlugins();
    // A finished rendering goes back into its document or becomes a new one.
    InstallRenderingWriteBack();
    WaveMouseToolHooks().cuePointOption = [](const char* option) {
        const TTransientDetectorConfig& config = TransientDetectorConfig();
        const QByteArray key(option);
        if (key == "d1")
            return config.detectTransients_whenSelecting;
        if (key == "d2")
            return config.detectTransients_whenTimeRulerCursor;
        if (key == "d3")
            return config.detectTransients_whenCursorShift;
        return false;
    };
    // The play commands reach the active audio object and the engine.
    InstallMainWorkspaceAudioServices();
    // The main window's start-up reaches the device layer and the log of
    // files being recorded.
    TMainWorkspaceHooks& workspace = MainWorkspaceHooks();
    workspace.initStakeholderConnections = [] { StartDeviceLayerConnections(); };
    workspace.connectPlaybackStopped = [](QObject* context, std::function<void(int, qint64)> handler) {
        return QObject::connect(&GlobalAudioDeviceMediator(), &TAudioDeviceMediator::signalPlaybackStopped, context,
                                std::move(handler));
    };
    workspace.offerLostRecordings = [] {
        if (IsRegularRun())
            FileLifeLog::offerLostRecordings();
    };
    // Window command bars, the ribbon's sections, the overwrite questions
    // and the rename dialog come from the docking library.
    InstallCommandBarHooks();
    InstallRibbonSectionHooks();
    InstallFileOverwriteHooks();
    InstallRenameDialogHooks();
    // The choice of another file manager waits for the general preferences.
    TRevealHooks& reveal = RevealHooks();
    reveal.copyText = [](const QString& text) { (void)CopyTextToClipboard(text); };
    reveal.showBusy = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
}

void InstallApplicationEventFilters(QCoreApplication* application)
{
    if (application)
        application->installEventFilter(new TDockSiteEventFilter(application));
}
