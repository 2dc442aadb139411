// The main workspace's general commands on windows: tool windows and
// meters, the master section, the control windows, the ribbon tabs, the
// video lanes, window layouts and file groups, the scroll modes and the
// montage inspector.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace_command_services.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

namespace {

constexpr int kWindowCommandsWaveKind = 1;
constexpr int kWindowCommandsMontageKind = 2;
constexpr const char* kWindowCommandsInspector = "InspectorWindow";

TDocument* WindowCommandsActiveOfKind(int kind)
{
    return MainWorkspaceCommandServices().activeDocumentOfKind(kind);
}

// A meter command: enabled, acting only on a trigger.
void WindowCommandsShowMeter(TMainWorkspace* window, const char* key)
{
    if (window->reportCommandState(true))
        ShowToolWindowByName(window, QByteArray(key));
}

// A boolean preference of the group "AudioMontageMain" shown as the check
// state; a trigger toggles it.
void WindowCommandsToggleMontagePreference(const TMainWorkspace* window, const char* key)
{
    IMainWorkspaceCommandServices& services = MainWorkspaceCommandServices();
    const QByteArray group = QByteArrayLiteral("AudioMontageMain");
    const bool on = services.preference(group, key).toBool();
    if (window->reportCommandState(true, on ? 1 : 0))
        services.setPreference(group, key, !on);
}

// The scroll mode of the active window's kind: the audio file's when an
// audio-file view is active, else the montage's. A stored 2 reads as 3.
struct TWindowCommandsScrollMode
{
    QByteArray group;
    int mode = 1;
};

TWindowCommandsScrollMode WindowCommandsScrollMode()
{
    TWindowCommandsScrollMode scroll;
    scroll.group = WindowCommandsActiveOfKind(kWindowCommandsWaveKind) ? QByteArrayLiteral("WavePref")
                                                                      : QByteArrayLiteral("MontagePref");
    const QVariant stored = MainWorkspaceCommandServices().preference(scroll.group, "ScrollOnPlay");
    scroll.mode = stored.isValid() ? stored.toInt() : 1;
    if (scroll.mode == 2)
        scroll.mode = 3;
    return scroll;
}

void WindowCommandsSetScrollMode(TMainWorkspace* window, const TWindowCommandsScrollMode& scroll, int mode)
{
    MainWorkspaceCommandServices().setPreference(scroll.group, "ScrollOnPlay", mode);
    if (TActionRegistry* registry = window->actionRegistry())
        registry->updateActions({"ActImmobileView", "ActViewFollowsCursor", "ActScrollAudioAlways"});
}

// Shows the inspector and raises it; the panel, or null when it did not show.
APanel* WindowCommandsShowInspector()
{
    TWindowManager* manager = GetWindowManager();
    APanel* panel = manager ? manager->ShowToolPanel(kWindowCommandsInspector, false) : nullptr;
    if (panel) {
        if (QWidget* widget = panel->dockWidget()) {
            widget->raise();
            if (QWidget* window = widget->window())
                window->raise();
        }
    }
    return panel;
}

void WindowCommandsUpdateInspectorActions(TMainWorkspace* window, bool withTrackGroup)
{
    TActionRegistry* registry = window->actionRegistry();
    if (!registry)
        return;
    registry->updateActions({"ActMonFxClip", "ActMonFxTrack", "ActMonFxMasterTrack"});
    if (withTrackGroup)
        registry->updateAction(QByteArrayLiteral("ActMonFxTrackGroup"));
}

TFileItemTabbedArea* WindowCommandsTabGroupAbove(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* group = qobject_cast<TFileItemTabbedArea*>(widget))
            return group;
    }
    return nullptr;
}

// The file tab group that holds the triggering widget: the sender itself,
// or, for an action, the first widget showing it that lies in a tab group.
TFileItemTabbedArea* WindowCommandsTabGroupOf(QObject* sender)
{
    if (auto* widget = qobject_cast<QWidget*>(sender))
        return WindowCommandsTabGroupAbove(widget);
    const auto* action = qobject_cast<QAction*>(sender);
    if (!action)
        return nullptr;
    for (QObject* shown : action->associatedObjects()) {
        if (TFileItemTabbedArea* group = WindowCommandsTabGroupAbove(qobject_cast<QWidget*>(shown)))
            return group;
    }
    return nullptr;
}

} // namespace

// ------------------------------------------------- tool windows and meters

void TMainWorkspace::_ActShowMarkerControl()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MarkersWindow"));
}

void TMainWorkspace::_ActShowClipList()
{
    ShowToolWindowByName(this, QByteArrayLiteral("ClipListWindow"));
}

void TMainWorkspace::_ActShowMontageFiles()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MontageFilesWindow"));
}

void TMainWorkspace::_ActShowMontageVideo()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MontageVideoWindow"));
}

void TMainWorkspace::_ActShowHistory()
{
    ShowToolWindowByName(this, QByteArrayLiteral("HistoryWindow"));
}

void TMainWorkspace::_ActShowClipEditor()
{
    ShowToolWindowByName(this, QByteArrayLiteral("ClipEditorWindow"));
}

void TMainWorkspace::_ActShowMontageWaveMatchingControl()
{
    ShowToolWindowByName(this, QByteArrayLiteral("XFadeWindow"));
}

void TMainWorkspace::_ActShowCdTracks()
{
    ShowToolWindowByName(this, QByteArrayLiteral("CdTracksWindow"));
}

void TMainWorkspace::_ActShowGroups()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MontageGroupWindow"));
}

void TMainWorkspace::_ActShowNotes()
{
    ShowToolWindowByName(this, QByteArrayLiteral("NotesWindow"));
}

void TMainWorkspace::_ActShowSampleAttributes()
{
    ShowToolWindowByName(this, QByteArrayLiteral("SampleAttributesWindow"));
}

void TMainWorkspace::_ActShowFileBrowser()
{
    ShowToolWindowByName(this, QByteArrayLiteral("FileBrowserWindow"));
}

void TMainWorkspace::_ActShowLog()
{
    ShowToolWindowByName(this, QByteArrayLiteral("LogWindow"));
}

void TMainWorkspace::_ActShowBackgroundTasks()
{
    ShowToolWindowByName(this, QByteArrayLiteral("BackgroundTaskWindow"));
}

void TMainWorkspace::_ActShowProject()
{
    ShowToolWindowByName(this, QByteArrayLiteral("ProjectWindow"));
}

void TMainWorkspace::_ActShowMetaData()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MetaDataWindow"));
}

void TMainWorkspace::_ActShowMasterSection()
{
    ShowToolWindowByName(this, QByteArrayLiteral("MasterSectionWindow"));
}

void TMainWorkspace::_ActShowInspector()
{
    ShowToolWindowByName(this, QByteArrayLiteral("InspectorWindow"));
}

void TMainWorkspace::_ActShowWatchFolders()
{
    ShowToolWindowByName(this, QByteArrayLiteral("WatchFoldersWindow"));
}

void TMainWorkspace::_ActShowBatchPlugins()
{
    ShowToolWindowByName(this, QByteArrayLiteral("PluginsWindow"));
}

void TMainWorkspace::_ActShowTimeCodeWindow()
{
    ShowToolWindowByName(this, QByteArrayLiteral("TimeCodeWindow"));
}

void TMainWorkspace::_ActShowTimeCodeWindow2()
{
    ShowToolWindowByName(this, QByteArrayLiteral("TimeCodeWindow2"));
}

void TMainWorkspace::_ActAudioLevelMeter()
{
    WindowCommandsShowMeter(this, "LevelMeterWindow");
}

void TMainWorkspace::_ActAudioSpectrometer()
{
    WindowCommandsShowMeter(this, "SpectrometerWindow");
}

void TMainWorkspace::_ActAudioBitMeter()
{
    WindowCommandsShowMeter(this, "BitMeterWindow");
}

void TMainWorkspace::_ActAudioPhasescope()
{
    WindowCommandsShowMeter(this, "PhasescopeWindow");
}

void TMainWorkspace::_ActAudioWavescope()
{
    WindowCommandsShowMeter(this, "WavescopeWindow");
}

void TMainWorkspace::_ActAudioOscilloscope()
{
    WindowCommandsShowMeter(this, "OscilloscopeWindow");
}

void TMainWorkspace::_ActAudioSpectroscope()
{
    WindowCommandsShowMeter(this, "SpectroscopeWindow");
}

// ------------------------------------------------- further window commands

void TMainWorkspace::_ActShowHideMasterSection()
{
    if (!reportCommandState(true))
        return;
    TWindowManager* manager = GetWindowManager();
    const QByteArray key = QByteArrayLiteral("MasterSectionWindow");
    APanel* panel = manager ? manager->FindToolPanel(key) : nullptr;
    if (!panel)
        return;
    if (manager->ToolPanelState(key) >= 2)
        manager->HidePanel(panel);
    else
        manager->ShowToolPanel(key.constData(), true);
}

void TMainWorkspace::_ActToggleFloatingMeters()
{
    IMainWorkspaceCommandServices& services = MainWorkspaceCommandServices();
    if (reportCommandState(services.floatingMetersPossible()))
        services.toggleFloatingMeters();
}

void TMainWorkspace::_ActControlWindow1()
{
    if (TWindowManager* manager = GetWindowManager(); reportCommandState(manager != nullptr) && manager)
        manager->ToggleControlWindow(0);
}

void TMainWorkspace::_ActControlWindow2()
{
    if (TWindowManager* manager = GetWindowManager(); reportCommandState(manager != nullptr) && manager)
        manager->ToggleControlWindow(1);
}

void TMainWorkspace::_ActControlWindow3()
{
    if (TWindowManager* manager = GetWindowManager(); reportCommandState(manager != nullptr) && manager)
        manager->ToggleControlWindow(2);
}

void TMainWorkspace::_ActControlWindow4()
{
    if (TWindowManager* manager = GetWindowManager(); reportCommandState(manager != nullptr) && manager)
        manager->ToggleControlWindow(3);
}

void TMainWorkspace::_ActRenameControlWindows()
{
    if (reportCommandState(true))
        (void)LetUserRenameControlWindows(this);
}

void TMainWorkspace::_ActSwitchToPluginWindow()
{
    if (!reportCommandState(true))
        return;
    IMainWorkspaceCommandServices& services = MainWorkspaceCommandServices();
    if (services.switchToPluginWindow())
        return;
    if (!WindowCommandsActiveOfKind(kWindowCommandsMontageKind))
        return;
    if (TActionRegistry* registry = actionRegistry())
        registry->triggerAction(QByteArrayLiteral("ActShowInspector"), 0);
    services.switchToInspectorRackPluginWindow();
}

void TMainWorkspace::_ActDropCreateBatch()
{
    if (reportCommandState(true))
        ShowTempInfoMessage(tr("Drag and drop audio files here to create a batch processor that contains the audio "
                               "files."),
                            2000);
}

void TMainWorkspace::_ActDropCreateMontage()
{
    if (reportCommandState(true))
        ShowTempInfoMessage(tr("Drag and drop audio files here to create an audio montage that contains the audio "
                               "files."),
                            2000);
}

void TMainWorkspace::_ActActivateRibbonView()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 0);
}

void TMainWorkspace::_ActActivateRibbonEdit()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 1);
}

void TMainWorkspace::_ActActivateRibbonInsert()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 2);
}

void TMainWorkspace::_ActActivateRibbonProcess()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 3);
}

void TMainWorkspace::_ActActivateRibbonFade()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 4);
}

void TMainWorkspace::_ActActivateRibbonEnvelope()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 5);
}

void TMainWorkspace::_ActActivateRibbonRender()
{
    if (reportCommandState(true))
        MainWorkspaceCommandServices().activateRibbonTab(this, 6);
}

void TMainWorkspace::_ActAnimatedVideoInLanes()
{
    WindowCommandsToggleMontagePreference(this, "animatedVideoInLanes");
}

void TMainWorkspace::_ActPlayVideoInLanes()
{
    WindowCommandsToggleMontagePreference(this, "playVideoInLanes");
}

void TMainWorkspace::_ActPlayVideoInLanesOnlyIfNoView()
{
    WindowCommandsToggleMontagePreference(this, "playVideoInLanesOnlyIfNoView");
}

// ------------------------------------------------- window layouts and file groups

void TMainWorkspace::_ActLayoutDefault()
{
    if (!reportCommandState(true))
        return;
    if (AskOkCancel(tr("Confirm that you want to reset the window layout."), 1))
        ApplyFactoryWindowLayout("def");
}

void TMainWorkspace::_ActLayoutComplete()
{
    if (reportCommandState(true))
        ApplyFactoryWindowLayout("complete");
}

void TMainWorkspace::_ActLayoutSmallLaptop()
{
    if (reportCommandState(true))
        ApplyFactoryWindowLayout("laptop");
}

void TMainWorkspace::_ActLayoutMiniLaptop()
{
    if (reportCommandState(true))
        ApplyFactoryWindowLayout("mini_laptop");
}

void TMainWorkspace::_ActLayoutNoToolWindow()
{
    if (!reportCommandState(true))
        return;
    TDockSite* site = dockSite();
    TDockSpace* space = site ? site->dockSpace() : nullptr;
    if (!space || !editArea)
        return;
    const TScopedInitEnd_RestoreWindowLayout restoring(true);
    space->setCenter(editArea);
}

void TMainWorkspace::_ActLayoutCd()
{
}

void TMainWorkspace::_ActLayoutAudioEditing()
{
}

void TMainWorkspace::_ActLayoutAudioAnalysis()
{
}

void TMainWorkspace::_ActLayoutRadioWorks()
{
}

void TMainWorkspace::_ActLayoutHugeSceen()
{
}

void TMainWorkspace::_ActLayout2Screens()
{
}

void TMainWorkspace::_ActLayout3Screens()
{
}

void TMainWorkspace::_ActSplitVertically()
{
    TFileItemTabbedArea* group = WindowCommandsTabGroupOf(sender());
    if (reportCommandState(true) && group && editArea)
        editArea->_SplitVertically(group);
}

void TMainWorkspace::_ActSplitHorizontally()
{
    TFileItemTabbedArea* group = WindowCommandsTabGroupOf(sender());
    if (reportCommandState(true) && group && editArea)
        editArea->_SplitHorizontally(group);
}

void TMainWorkspace::_ActNewFileGroupAsActiveFileGroup()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewAsActiveFileGroup();
}

void TMainWorkspace::_ActNewFileGroupSingleTabGroup()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewSingleTabGroup();
}

void TMainWorkspace::_ActNewFileGroupTwoTabGroupsHorz()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewTwoTabGroupsHorz();
}

void TMainWorkspace::_ActNewFileGroupTwoTabGroupsVert()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewTwoTabGroupsVert();
}

void TMainWorkspace::_ActNewFileGroupThreeTabGroupsHorz()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewThreeTabGroupsHorz();
}

void TMainWorkspace::_ActNewFileGroupThreeTabGroupsVert()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewThreeTabGroupsVert();
}

void TMainWorkspace::_ActNewFileGroupThreeTabGroupsExt()
{
    if (reportCommandState(true) && editArea)
        editArea->_NewThreeTabGroupsExt();
}

// ------------------------------------------------- scroll modes

void TMainWorkspace::_ActImmobileView()
{
    const TWindowCommandsScrollMode scroll = WindowCommandsScrollMode();
    if (reportCommandState(true, scroll.mode == 0 ? 1 : 0))
        WindowCommandsSetScrollMode(this, scroll, 0);
}

void TMainWorkspace::_ActViewFollowsCursor()
{
    const TWindowCommandsScrollMode scroll = WindowCommandsScrollMode();
    if (reportCommandState(true, scroll.mode == 1 ? 1 : 0))
        WindowCommandsSetScrollMode(this, scroll, scroll.mode == 1 ? 0 : 1);
}

void TMainWorkspace::_ActScrollAudioAlways()
{
    const TWindowCommandsScrollMode scroll = WindowCommandsScrollMode();
    if (!reportCommandState(true, scroll.mode == 3 ? 1 : 0))
        return;
    if (scroll.mode != 3 && WindowCommandsActiveOfKind(kWindowCommandsMontageKind)) {
        TPreferredAnswer preferred(0, QByteArrayLiteral("MontageScrollMode"), 0, 0);
        ShowInformationMessageWithOption(
            &preferred,
            QCoreApplication::translate(
                "Montage", "Unlike audio editing windows, this option requires a great amount of computer power.\n"
                           "Keep this option only if you have a very powerful computer, like a dual-processor "
                           "system.\nIf you experience playback problems under this mode, try switching to the "
                           "mode that moves the cursor."));
    }
    WindowCommandsSetScrollMode(this, scroll, scroll.mode == 3 ? 0 : 3);
}

// ------------------------------------------------- montage inspector

void TMainWorkspace::_ActMonFxClip()
{
    IMainWorkspaceCommandServices& services = MainWorkspaceCommandServices();
    TDocument* montage = WindowCommandsActiveOfKind(kWindowCommandsMontageKind);
    const bool enabled = montage && services.hasActiveClip(montage);
    if (!reportCommandState(enabled, InspectorTarget(montage) == 0 ? 1 : 0) || !enabled)
        return;
    WindowCommandsShowInspector();
    SetInspectorTarget(montage, 0);
    WindowCommandsUpdateInspectorActions(this, false);
}

void TMainWorkspace::_ActMonFxTrack()
{
    IMainWorkspaceCommandServices& services = MainWorkspaceCommandServices();
    TDocument* montage = WindowCommandsActiveOfKind(kWindowCommandsMontageKind);
    if (!reportCommandState(montage != nullptr, InspectorTarget(montage) == 1 ? 1 : 0) || !montage)
        return;
    WindowCommandsShowInspector();
    if (!services.inspectorHasFocusedTrack(montage))
        services.focusTrackOfActiveClip(montage);
    SetInspectorTarget(montage, 1);
    WindowCommandsUpdateInspectorActions(this, false);
}

void TMainWorkspace::_ActMonFxMasterTrack()
{
    TDocument* montage = WindowCommandsActiveOfKind(kWindowCommandsMontageKind);
    if (!reportCommandState(montage != nullptr, InspectorTarget(montage) == 3 ? 1 : 0) || !montage)
        return;
    WindowCommandsShowInspector();
    SetInspectorTarget(montage, 3);
    WindowCommandsUpdateInspectorActions(this, true);
}
