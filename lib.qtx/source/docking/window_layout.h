#pragma once

// TWindowLayoutConfig: the window-layout preset ("WindowLayout4"): the
// arrangement of the whole user interface at one moment. One
// TWorkspaceLayout per workspace window (the main window "AppMainWindow",
// then the control windows "ControlWindow1" to "ControlWindow4"), the
// floating panel frames, the screen sizes, the window manager's remembered
// panel places, the four control-window names, the backstage view's state
// and whether the ribbon is folded.
//
// Records come from files: lists stop at the first missing item and skip
// the ones that cannot be read; a file without screen sizes is not a
// layout. Nothing is applied when no record names a window that exists or
// can be made. Main thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/main_window_inner_state.h"
#include "lib.qtx/source/docking/panel_frame_mementos.h"
#include "lib.qtx/source/docking/workspace_layout.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

class TWorkspace;
class QWidget;

class TWindowLayoutConfig : public APreset
{
public:
    // More workspaces than this do not come from a real session.
    static constexpr int kMaxWorkspaces = 64;

    TWindowLayoutConfig();
    TWindowLayoutConfig(const TWindowLayoutConfig& other) = default;
    TWindowLayoutConfig& operator=(const TWindowLayoutConfig& other) = default;
    ~TWindowLayoutConfig() override;

    // Fills the preset from the running user interface.
    void captureCurrentLayout();
    // Makes the user interface match the preset, inside the window
    // manager's layout bracket. False, nothing changed, when no record
    // names a window that exists or can be made. Stops where the main
    // window is gone (a quit handled in the events it processes).
    bool applyLayout(bool maximize);
    void captureScreenSizes();
    // Empties the window layouts, floating frames and screen sizes.
    void ap_clearContents();

    // The workspace a record belongs to: the main window for
    // "AppMainWindow", a control window (made when needed) for its id, else
    // the workspace of that window name.
    static TWorkspace* workspaceOfKey(const QByteArray& key);

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    // Layout presets go by their file name only.
    bool ap_hasTitle() const override { return false; }
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    QList<QSize> screenSizes;
    QList<TWorkspaceLayout> layouts;
    TWindowInnerState backstageState;
    QList<TPanelFrameLayoutMemento> floatingFrames;
    TPanelPlaceTable panelPlaces;
    QList<QString> controlWindowNames;
    bool ribbonFolded = false;
};

// True when both share their data, or hold equal places under the same keys.
bool EqualDockPlaceTables(const TPanelPlaceTable& a, const TPanelPlaceTable& b);

// Captures the current layout and saves it as the class's default preset
// (".__Default__" in the class folder).
bool SaveCurrentLayoutAsDefault(QWidget* parent);

// Fills the hooks through which the layers around reach the presets: the
// kept general layout of the start-up procedure, the "Save Layout As..."
// dialog of the workspaces and the main window's save-as-default command.
void InstallWindowLayoutHooks();
