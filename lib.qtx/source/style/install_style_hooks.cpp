#include "lib.qtx/source/style/install_style_hooks.h"

#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/style/color_editor_dialog.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_resources.h"

#include <QtWidgets/QApplication>

void InstallStyleHooks()
{
    InitStyleResources();
    TGuiHooks& hooks = GuiHooks();
    hooks.schemeColor = [](int role) { return GetSchemeColor(role); };
    hooks.selectColorScheme = [](int id) { SetColorScheme(id); };
    hooks.applyColorScheme = [] { RefreshColorScheme(); };
    hooks.reapplySchemeInColorEditor = [] {
        TColorEditorDialog* editor = OpenColorEditor();
        return editor && editor->refreshForSchemeChange();
    };
    hooks.installApplicationStyle = [] {
        // The application keeps the style; Qt owns it once set.
        auto* style = new TModernStyle;
        QApplication::setStyle(style);
        if (const TStyleColors* colors = CurrentStyleColors())
            QApplication::setPalette(colors->basePalette);
    };
    // Icons first; a name no icon has may be a splash image ("splash-zt").
    hooks.namedIconPixmap = [](const QString& name) {
        const QPixmap icon = GetNamedPixmap(name);
        return icon.isNull() ? GetSplashImage(name) : icon;
    };
    hooks.namedIconSource = [](const QString& name) { return NamedIconFilePath(name); };
    StyleImageLookUp() = [](const QString& path) { return GetStyleImage(path); };
    // Command icons: the field's files, composed into one multi-size icon.
    TActionUiHooks& actions = ActionUiHooks();
    actions.parseIconNames = [](const QString& field) { return ListIconFiles(field); };
    actions.composedIcon = [](const QString& field, const QStringList& files) {
        return BuildMultiSizeIcon(field, files);
    };
}
