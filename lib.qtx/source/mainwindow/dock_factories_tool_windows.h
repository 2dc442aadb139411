#pragma once

// The tool windows the main workspace's panel factory makes by content
// key, and the main workspace's operations on them: showing or hiding one
// by key, revealing a marker in the markers window and collecting the
// floating meter windows. The windows' contents belong to the editors,
// meters and tools above this library: each comes through the hooks below
// once its subsystem installs them; until then a key gets a tool window of
// the right identity, caption, icon and dock flags with nothing in it.
// Main thread only.

#include "lib.qtx/source/docking/tool_window.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>

class TMainWindow;
class TMarker;

// What the panel factory and the marker reveal ask of the subsystems above.
// Without an entry: the key's empty tool window, no master section to make,
// no audio-file or montage view active.
struct TToolWindowHooks
{
    // The subsystem's own window for the content key; null leaves the
    // empty one.
    std::function<TToolWindow*(const QByteArray& key)> createToolWindow;
    // Makes the master section model exist, before its window is built.
    std::function<void()> ensureMasterSection;
    // The application's signalMasterSectionCreated, after its window is built.
    std::function<void()> masterSectionCreated;
    // An audio-file view is active; the markers window's audio-file list
    // selects and shows the marker.
    std::function<bool()> audioFileViewActive;
    std::function<void(const TMarker* marker)> selectAudioFileMarker;
    // The same for montage views and the montage list.
    std::function<bool()> montageViewActive;
    std::function<void(const TMarker* marker)> selectMontageMarker;
};

TToolWindowHooks& ToolWindowHooks();

// One tool window the panel factory makes.
struct TToolWindowRecipe
{
    const char* key;
    const char* caption;
    // The translation context of the caption.
    const char* context;
    const char* icon;
    int dockFlags;
    // A meter window: takes part in the floating-meter command.
    bool meter;
};

// In the order in which the panel factory compares keys.
const QList<TToolWindowRecipe>& ToolWindowRecipes();
// Null for a key the panel factory does not make.
const TToolWindowRecipe* FindToolWindowRecipe(const QByteArray& key);
// The window of a recipe, without parent: its registered content (or the
// key alone), the translated caption, the named icon and the dock flags.
TToolWindowDescriptor ToolWindowDescriptorOf(const TToolWindowRecipe& recipe);
// The subsystem's window, else an empty one (a meter window for meters).
TToolWindow* CreateToolWindow(const TToolWindowRecipe& recipe);

// A meter's tool window: it says when it shows or hides, so that the
// floating-meter command can follow.
class TMeterToolWindow : public TToolWindow
{
    Q_OBJECT

public:
    TMeterToolWindow(const QByteArray& registryName,
                     const TMenuCommandBarBuilder::TMenuReference& commandBarDescription,
                     const TToolWindowDescriptor& descriptor);
    ~TMeterToolWindow() override;

signals:
    void signalMeterVisibilityChange();

protected:
    void showEvent(QShowEvent* event) override;
    // Silent once the application quits for good.
    void hideEvent(QHideEvent* event) override;
};

// The meter windows that "ActToggleFloatingMeters" shows and hides; an
// entry may be null.
QList<QPointer<TToolWindow>>& FloatingMeterList();

// The handler of the commands that show a tool window: inside the command
// update protocol of the workspace's registry, enabled when the content's
// dock classes hold the active document's or "Common"; a trigger hides a
// focused window, a visible floating one, and a visible docked one when
// the same command comes twice in a row, and shows and focuses it
// otherwise.
void ShowToolWindowByName(TMainWindow* workspace, const QByteArray& key);

// Shows the markers window and, given a marker, selects it in the list of
// the active audio-file view, else of the active montage view.
void RevealMarkerInMarkersWindow(bool eyeCatcher, const TMarker* marker);

// Makes the level meter, spectroscope and oscilloscope windows, lists them
// as the floating meters and updates the workspace's "ActToggleFloatingMeters"
// whenever one of them shows or hides.
void PrepareMeterToolWindows(TMainWindow* workspace);
