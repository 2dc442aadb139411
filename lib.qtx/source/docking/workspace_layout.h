#pragma once

// TWorkspaceLayout: everything needed to put one workspace window back as
// it was: the key of the window it belongs to, the window's inner state
// (geometry and QMainWindow state) and the dock tree of its dock site. The
// window-layout presets keep one per workspace.

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/main_window_inner_state.h"

#include <QtCore/QByteArray>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

struct TWorkspaceLayout
{
    // The dock tree gets a fresh id; everything else is empty.
    TWorkspaceLayout();

    // The TMainWindow key of the workspace ("AppMainWindow" for the main window).
    QByteArray key;
    TWindowInnerState mainWindowState;
    TDockSiteLayout dockSiteLayout;
    bool hidden = false;

    bool operator==(const TWorkspaceLayout& other) const;
    bool operator!=(const TWorkspaceLayout& other) const { return !(*this == other); }

    // "key", section "mai", section "Dsl", "hid", in the section under key.
    void write(TArchiveSerializer& writer, const TArchiveKey& sectionKey) const;
    // False, the record unchanged, when the section is missing or its dock
    // tree is damaged; a missing value keeps the field as it is.
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const TArchiveKey& sectionKey);
};
