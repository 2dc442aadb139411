#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace_document_kinds.h"
#include "lib.qtx/source/style/icons/named_icon.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr char kToolWindowsCommonClass[] = "Common";
constexpr char kToolWindowsMarkersKey[] = "MarkersWindow";
constexpr char kToolWindowsToggleFloatingMeters[] = "ActToggleFloatingMeters";

// Tool states of the window manager.
constexpr int kToolWindowsVisible = 2;
constexpr int kToolWindowsVisibleAndActive = 3;
// Dock states of a panel.
constexpr int kToolWindowsDocked = 1;
constexpr int kToolWindowsFloating = 3;

} // namespace

TToolWindowHooks& ToolWindowHooks()
{
    static TToolWindowHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- recipes

const QList<TToolWindowRecipe>& ToolWindowRecipes()
{
    // Dock flags are kept as given, bits 0x08 to 0x80 included.
    static const QList<TToolWindowRecipe> recipes = {
        {"MasterSectionWindow", QT_TRANSLATE_NOOP("Audio", "<color1>MASTER</color1><color2>SECTION</color2>"), "Audio",
         "master_section 12", 0x21A, false},
        {"InspectorWindow", QT_TRANSLATE_NOOP("Audio", "<color1>INSPECTOR</color1>"), "Audio", "inspector 12", 0x21B,
         false},
        {"MarkersWindow", QT_TRANSLATE_NOOP("TMarkersToolWindow", "<color1>MARKERS</color1>"), "TMarkersToolWindow",
         "markers_multi 12", 0x5B, false},
        {"MetaDataWindow", QT_TRANSLATE_NOOP("Audio", "<color1>META</color1><color2>DATA</color2>"), "Audio",
         "label 12", 0x5B, false},
        {"LevelMeterWindow", QT_TRANSLATE_NOOP("Audio", "<color1>LEVEL</color1><color2>METER</color2>"), "Audio",
         "level_meter 12", 0x1DF, true},
        {"BitMeterWindow", QT_TRANSLATE_NOOP("Audio", "<color1>BIT</color1><color2>METER</color2>"), "Audio",
         "bit_meter 12", 0x1DF, true},
        {"SpectrometerWindow", QT_TRANSLATE_NOOP("Audio", "<color1>SPECTRO</color1><color2>METER</color2>"), "Audio",
         "spectrometer 12", 0x1DF, true},
        {"SpectroscopeWindow", QT_TRANSLATE_NOOP("Audio", "<color1>SPECTRO</color1><color2>SCOPE</color2>"), "Audio",
         "spectroscope 12", 0x1DF, true},
        {"PhasescopeWindow", QT_TRANSLATE_NOOP("Audio", "<color1>PHASE</color1><color2>SCOPE</color2>"), "Audio",
         "phasescope 12", 0x1DB, true},
        {"OscilloscopeWindow", QT_TRANSLATE_NOOP("Audio", "<color1>OSCILLO</color1><color2>SCOPE</color2>"), "Audio",
         "oscilloscope 12", 0x1DF, true},
        {"WavescopeWindow", QT_TRANSLATE_NOOP("Audio", "<color1>WAVE</color1><color2>SCOPE</color2>"), "Audio",
         "wavescope 12", 0x1DF, true},
        {"TimeCodeWindow", QT_TRANSLATE_NOOP("Audio", "<color1>TIME</color1><color2>CODE</color2>"), "Audio",
         "tab_timecode 12", 0x1B9, true},
        {"TimeCodeWindow2", QT_TRANSLATE_NOOP("Audio", "<color1>TIME</color1><color2>CODE</color2>"), "Audio",
         "tab_timecode 12", 0x1B9, true},
        {"FileBrowserWindow",
         QT_TRANSLATE_NOOP("TFileBrowserToolWindow", "<color1>FILE</color1><color2>BROWSER</color2>"),
         "TFileBrowserToolWindow", "file_browser 12", 0x59, false},
        {"ClipListWindow", QT_TRANSLATE_NOOP("TClipListToolWindow", "<color1>ALBUM</color1>"), "TClipListToolWindow",
         "tab_cd 12", 0x5B, false},
        {"NotesWindow", QT_TRANSLATE_NOOP("TMontageNotesToolWindow", "<color1>NOTES</color1>"),
         "TMontageNotesToolWindow", "notes 12", 0x5B, false},
        {"HistoryWindow", QT_TRANSLATE_NOOP("THistoryToolWindow", "<color1>HISTORY</color1>"), "THistoryToolWindow",
         "undo 12", 0x5B, false},
        {"MontageVideoWindow", QT_TRANSLATE_NOOP("TVideoToolWindow", "<color1>VIDEO</color1>"), "TVideoToolWindow",
         "tab_timecode 12", 0x5B, false},
        {"SampleAttributesWindow",
         QT_TRANSLATE_NOOP("TSampleAttributesToolWindow", "<color1>SAMPLE</color1><color2>ATTRIBUTES</color2>"),
         "TSampleAttributesToolWindow", "sample_attributes 12", 0x1B, false},
    };
    return recipes;
}

const TToolWindowRecipe* FindToolWindowRecipe(const QByteArray& key)
{
    for (const TToolWindowRecipe& recipe : ToolWindowRecipes()) {
        if (key == recipe.key)
            return &recipe;
    }
    return nullptr;
}

TToolWindowDescriptor ToolWindowDescriptorOf(const TToolWindowRecipe& recipe)
{
    const QByteArray key(recipe.key);
    TContent content = FindRegisteredContentKey(key);
    // Not registered yet: the window still answers to its key.
    if (content.isEmpty())
        content = TContent(TContentId(QList<QByteArray>(), key), QByteArray());
    return TToolWindowDescriptor(content, QCoreApplication::translate(recipe.context, recipe.caption),
                                 GetNamedIcon(recipe.icon), recipe.dockFlags);
}

TToolWindow* CreateToolWindow(const TToolWindowRecipe& recipe)
{
    if (const auto& create = ToolWindowHooks().createToolWindow) {
        if (TToolWindow* window = create(QByteArray(recipe.key)))
            return window;
    }
    const TToolWindowDescriptor descriptor = ToolWindowDescriptorOf(recipe);
    if (recipe.meter)
        return new TMeterToolWindow(QByteArray(), {}, descriptor);
    return new TToolWindow(nullptr, QByteArray(), {}, descriptor);
}

// ---------------------------------------------------------------- meter windows

TMeterToolWindow::TMeterToolWindow(const QByteArray& registryName,
                                   const TMenuCommandBarBuilder::TMenuReference& commandBarDescription,
                                   const TToolWindowDescriptor& descriptor)
    : TToolWindow(nullptr, registryName, commandBarDescription, descriptor)
{
}

TMeterToolWindow::~TMeterToolWindow() = default;

void TMeterToolWindow::showEvent(QShowEvent* event)
{
    Q_EMIT signalMeterVisibilityChange();
    TToolWindow::showEvent(event);
}

void TMeterToolWindow::hideEvent(QHideEvent* event)
{
    const TApplication* application = TheApplication();
    if (application == nullptr || !application->isQuitting())
        Q_EMIT signalMeterVisibilityChange();
    TToolWindow::hideEvent(event);
}

QList<QPointer<TToolWindow>>& FloatingMeterList()
{
    static QList<QPointer<TToolWindow>> windows;
    return windows;
}

// ---------------------------------------------------------------- operations

void ShowToolWindowByName(TMainWindow* workspace, const QByteArray& key)
{
    const TContent content = FindRegisteredContentKey(key);
    const auto& activeKind = WindowManagerHooks().activeDocumentKind;
    const QByteArray dockClass = DocumentKindTag(activeKind ? activeKind() : 0);
    const bool enabled = (!dockClass.isEmpty() && content.id.hasTag(dockClass))
                         || content.id.hasTag(kToolWindowsCommonClass);

    const TActionRegistry* registry = workspace ? workspace->actionRegistry() : nullptr;
    if (!TActionRegistry::reportActionState(registry, enabled, 255, nullptr, nullptr))
        return;
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;

    int dockState = 0;
    const int state = manager->ToolPanelState(key, &dockState);
    const bool sameCommandAgain = registry && registry->isRepeated();
    const bool hide = state == kToolWindowsVisibleAndActive
                      || (state == kToolWindowsVisible
                          && (dockState == kToolWindowsFloating
                              || (dockState == kToolWindowsDocked && sameCommandAgain)));
    if (hide) {
        manager->HideToolPanel(key);
        return;
    }
    if (APanel* panel = manager->ShowToolPanel(key.constData(), true))
        panel->setBestFocus();
}

void RevealMarkerInMarkersWindow(bool eyeCatcher, const TMarker* marker)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->ShowToolPanel(kToolWindowsMarkersKey, eyeCatcher);
    const TToolWindowHooks& hooks = ToolWindowHooks();
    if (hooks.audioFileViewActive && hooks.audioFileViewActive()) {
        if (marker && hooks.selectAudioFileMarker)
            hooks.selectAudioFileMarker(marker);
        return;
    }
    if (marker && hooks.montageViewActive && hooks.montageViewActive() && hooks.selectMontageMarker)
        hooks.selectMontageMarker(marker);
}

void PrepareMeterToolWindows(TMainWindow* workspace)
{
    TWindowManager* manager = GetWindowManager();
    QList<QPointer<TToolWindow>>& meters = FloatingMeterList();
    for (const char* key : {"LevelMeterWindow", "SpectroscopeWindow", "OscilloscopeWindow"})
        meters.append(manager ? manager->FindToolWindow(key) : nullptr);

    const QPointer<TMainWindow> window(workspace);
    for (const QPointer<TToolWindow>& entry : meters) {
        auto* meter = qobject_cast<TMeterToolWindow*>(entry.data());
        if (meter == nullptr)
            continue;
        QObject::connect(
            meter, &TMeterToolWindow::signalMeterVisibilityChange, meter,
            [window] {
                if (window && window->actionRegistry())
                    window->actionRegistry()->updateAction(kToolWindowsToggleFloatingMeters);
            },
            Qt::DirectConnection);
    }
}
