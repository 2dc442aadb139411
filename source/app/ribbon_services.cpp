#include "source/app/ribbon_services.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/widgets/eye_catcher.h"

void InstallRibbonServices()
{
    TRibbonHooks& hooks = RibbonHooks();
    // A colour nobody registered stays invalid, so the ribbon keeps its own.
    hooks.namedColor = [](const QString& category, const QString& name) {
        const int index = FindColorRoleIndex(category.toUtf8(), name.toUtf8(), -1);
        return index < 0 ? QColor() : EffectiveColor(ColorRoleAt(index));
    };
    hooks.colorScheme = [] { return GetColorScheme(); };
    hooks.namedIcon = [](const QString& nameAndSize) { return GetNamedIconFromString(nameAndSize); };
    hooks.mainWindow = []() -> QWidget* {
        const TGuiApplication* application = TheGuiApplication();
        return application ? application->mainWindow() : nullptr;
    };
    // Mode 1 draws the frame around the flashed widget.
    hooks.startEyeCatcher = [](QWidget* widget, int mode, int durationMs) {
        FlashWidget(widget, mode == 1, durationMs);
    };
    hooks.schemeAdaptedIcon = [](const QIcon& icon, const QWidget* widget) {
        return MakeThemeAwareIcon(icon, widget, 1);
    };
}
