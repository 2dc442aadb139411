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
#include "lib.qtx/source/widgets/line_edit_buttons.h"
#include "lib.qtx/source/style/tooltips/install_tool_tip_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/command_tree_hooks.h"
#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/help/whats_this_popup.h"
#include "lib.qtx/source/style/menus/install_menu_hooks.h"
#include "lib.qtx/source/style/menus/menu_hover_help.h"
#include "lib.qtx/source/style/tooltips/ribbon_tool_tip.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/widgets/dynamic_tool_tips.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWhatsThis>

namespace {

// The help assistant, the What's This popup and the tool tips in the hooks of
// the application, the widgets, the ribbon and the command dialogs.
void InstallStyleHelpHooks()
{
    InstallHelpHooks();
    TGuiHooks& hooks = GuiHooks();
    hooks.createHelpAssistant = [] { CreateAssistant(); };
    hooks.showWhatsThisText = [](const QPoint& globalPosition, const QString& text, QWidget* widget) {
        ShowWhatsThisFromLink(globalPosition, text, widget);
    };
    hooks.hideWhatsThisText = [] { HideWhatsThisPopup(); };
    hooks.exitWhatsThisMode = [] { ExitWhatsThisMode(); };
    hooks.whatsThisActive = [] { return IsWhatsThisActive(); };
    hooks.menuHoverHelp = [](QMenu* menu, QMouseEvent* event) { ShowMenuHoverHelp(menu, event); };

    // The widgets' tool-tip decision reaches the ribbon and the rich tool tip
    // through these; without them a ribbon control got a plain tool tip.
    TToolTipStyleHooks& toolTips = ToolTipStyleHooks();
    toolTips.toolTipLatency = [] { return ToolTipLatency(); };
    toolTips.whatsThisModeActive = [] { return QWhatsThis::inWhatsThisMode() || IsWhatsThisActive(); };
    toolTips.ribbonToolTip = [](const QPoint& globalPosition, QWidget* widget) {
        return PrepareRichToolTip(globalPosition, widget);
    };
    toolTips.showRichToolTip = [](const QString& text, const QString& longText, const QIcon& icon, QWidget* owner,
                                  const QPoint& globalPoint) {
        ShowRichToolTip(globalPoint, text, longText, icon, owner, false);
    };
    WidgetUiHooks().richToolTipWithWhatsThis = [](const QString& toolTip, const QString& whatsThis, int mode) {
        return MergeWhatsThis(toolTip, whatsThis, mode);
    };

    HelpAssistantHooks().ribbonTabText = [](QWidget* ribbonTab) {
        const auto* tab = qobject_cast<TRibbonTab*>(ribbonTab);
        return tab ? tab->text() : QString();
    };
    BackstageHooks().showHelp = [](const QString& page) {
        if (TAssistant* assistant = GetAssistant())
            assistant->ShowPage(page);
    };
    TCommandTreeHooks& tree = CommandTreeHooks();
    tree.schemeColor = [](int role) { return GetSchemeColor(role); };
    tree.themeAwareIcon = [](const QIcon& icon, const QObject* owner, int option) {
        const QWidget* widget = owner && owner->isWidgetType() ? static_cast<const QWidget*>(owner) : nullptr;
        return MakeThemeAwareIcon(icon, widget, option);
    };
}

} // namespace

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
    TLineEditButtonLook& lineEditButtons = LineEditButtonLook();
    lineEditButtons.editBorderColor = [](EEditBorder which) {
        const TStyleColors* colors = CurrentStyleColors();
        if (!colors)
            return QColor();
        switch (which) {
        case EEditBorder::Hover:
            return colors->color(EStyleColor::Controls_EditBorderHover);
        case EEditBorder::Disabled:
            return colors->color(EStyleColor::Controls_EditBorderDisabled);
        case EEditBorder::Normal:
            break;
        }
        return colors->color(EStyleColor::Controls_EditBorder);
    };
    lineEditButtons.darkColorScheme = [] { return IsDarkColorScheme(); };
    lineEditButtons.themeAwareIcon = [](const QIcon& icon, const QWidget* widget, int variant) {
        return MakeThemeAwareIcon(icon, widget, variant);
    };
    lineEditButtons.fixedColorIcon = [](const QIcon& icon) { return IsFixedColorIcon(icon); };
    // Command icons: the field's files, composed into one multi-size icon.
    TActionUiHooks& actions = ActionUiHooks();
    actions.parseIconNames = [](const QString& field) { return ListIconFiles(field); };
    actions.composedIcon = [](const QString& field, const QStringList& files) {
        return BuildMultiSizeIcon(field, files);
    };
    InstallToolTipHooks();
    InstallMenuHooks();
    InstallStyleHelpHooks();
}
