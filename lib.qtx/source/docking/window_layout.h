#pragma once

// TWindowLayoutConfig: the window-layout preset ("WindowLayout4"): one
// TWorkspaceLayout per workspace window, listed under "mwm". It captures
// every workspace, and applies its records inside the window manager's
// layout bracket, each to the workspace whose key it names. Records come
// from files: their count is capped and damaged ones are skipped; a file
// that cannot be read applies nothing. Files are written through a
// temporary file renamed over the old one. Main thread only.

#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/docking/workspace_layout.h"

#include <QtCore/QList>

class TWorkspace;

class TWindowLayoutConfig : public APreset
{
public:
    // Apply mode: each record goes to the window whose key matches.
    static constexpr int kApplyByKey = 1;
    // More workspaces than this do not come from a real session.
    static constexpr int kMaxWorkspaces = 64;

    TWindowLayoutConfig();
    TWindowLayoutConfig(const TWindowLayoutConfig& other) = default;
    ~TWindowLayoutConfig() override;

    // Replaces the records by those of every workspace now.
    void captureAllWindows();
    // False, nothing changed, when no record names an existing workspace.
    bool applyToAllWindows(int mode);
    // The workspace a record belongs to: the one with that window name;
    // "AppMainWindow" is also the window manager's main window.
    static TWorkspace* workspaceOfKey(const QByteArray& key);

    int ap_compare(const APreset& other, int flags) const override;
    std::unique_ptr<APreset> ap_clone() const override;
    std::unique_ptr<APreset> ap_createDefault(int* kind) const override;
    bool ap_setDefaultValues(EDefaultValues kind, int extra) override;
    void ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const override;
    bool ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key) override;

    QList<TWorkspaceLayout> layouts;
};
