// The factory window layouts: window-layout presets built into the program
// as resources, one folder per edition. This edition reads only its own.
// The files are written at build time by tools/factory_window_layouts.

#include "lib.qtx/source/mainwindow/main_workspace.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/docking/window_layout.h"

namespace {

constexpr char kFactoryLayoutFolder[] = ":/Presets/WindowLayout/Zentho/%1.dat";

} // namespace

// The resources live in this static library: registered before the first read.
static void InitFactoryWindowLayoutResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(factory_window_layouts);
        return true;
    }();
    (void)registered;
}

void ApplyFactoryWindowLayout(const char* name)
{
    InitFactoryWindowLayoutResources();
    const TPath path(QString::fromLatin1(kFactoryLayoutFolder).arg(QLatin1String(name)));
    TWindowLayoutConfig layout;
    // A factory default: a missing or damaged resource is not reported.
    if (layout.ap_load(path.toSystemPath(), false, kLoadFactoryDefault, false))
        layout.applyLayout(true);
}
