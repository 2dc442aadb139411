#include "lib.qtx/source/style/colors/color_catalogue_table.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>

namespace {

int CatalogueIndex(const char* category, const char* name)
{
    for (int i = 0; i < kCatalogueRoleCount; ++i) {
        if (std::strcmp(kCatalogueRoles[i].category, category) == 0
            && std::strcmp(kCatalogueRoles[i].name, name) == 0)
            return i;
    }
    return -1;
}

QColor SliderDefault(const QPalette& palette, double saturationFactor, double valueFactor)
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
    palette.color(QPalette::Button).getHsv(&hue, &saturation, &value);
    return QColor::fromHsv(hue, std::min(255, int(saturation * saturationFactor)),
                           std::min(255, int(value * valueFactor)));
}

// The built-in default of a role; roles that depend on another role take the
// value that role got earlier in this build.
QColor BuiltInDefault(const TCatalogueRole& role, const QPalette& palette, const TStyleColors& colors)
{
    switch (role.defaultKind) {
    case EDefaultKind::Rgb:
        return QColor(role.red, role.green, role.blue);
    case EDefaultKind::RgbDarker:
        return QColor(role.red, role.green, role.blue).darker(role.factor);
    case EDefaultKind::PaletteActive:
        return palette.color(QPalette::Active, QPalette::ColorRole(role.red));
    case EDefaultKind::PaletteActiveDarker:
        return palette.color(QPalette::Active, QPalette::ColorRole(role.red)).darker(role.factor);
    case EDefaultKind::Member:
    case EDefaultKind::MemberAlpha: {
        const int index = CatalogueIndex(role.referenceCategory, role.referenceName);
        QColor color = index >= 0 ? colors.roleColors[size_t(index)] : QColor();
        if (role.defaultKind == EDefaultKind::MemberAlpha)
            color.setAlpha(role.factor);
        return color;
    }
    case EDefaultKind::SliderGroove:
        return SliderDefault(palette, 2.6, 0.9);
    case EDefaultKind::SliderTicks:
        return SliderDefault(palette, 3.0, 0.4);
    }
    return {};
}

THoverBoxColors HoverBox(const TStyleColors& colors, EStyleColor first)
{
    // Catalogue order: hovered, pressed, checked borders, then the gradients
    // pressed, hovered, checked (top, bottom).
    const auto at = [&](int offset) { return colors.roleColors[size_t(int(first) + offset)]; };
    THoverBoxColors box;
    box.borderHovered = at(0);
    box.borderPressed = at(1);
    box.borderChecked = at(2);
    box.pressedTop = at(3);
    box.pressedBottom = at(4);
    box.hoveredTop = at(5);
    box.hoveredBottom = at(6);
    box.checkedTop = at(7);
    box.checkedBottom = at(8);
    return box;
}

void SetAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& color)
{
    palette.setColor(role, color);
}

void SetActiveInactive(QPalette& palette, QPalette::ColorRole role, const QColor& color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

QColor ToolWindowBackground(const QPalette& palette)
{
    const QPixmap panel = GetStyleImage("tab/toolwindow/panel");
    if (panel.isNull())
        return palette.color(QPalette::Window);
    const QImage image = panel.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

void BuildCatalogueColors(TStyleColors& colors)
{
    const QPalette& palette = colors.basePalette;
    for (const TCatalogueCategory& category : kCatalogueCategories) {
        if (*category.helpText)
            SetCategoryHelpText(category.name, QString::fromUtf8(category.helpText));
    }
    for (int i = 0; i < kCatalogueRoleCount; ++i) {
        const TCatalogueRole& role = kCatalogueRoles[i];
        const QColor fallback = BuiltInDefault(role, palette, colors);
        colors.roleColors[size_t(i)] =
            FindNamedColor(role.category, role.name, fallback, *role.description ? role.description : nullptr);
    }
    const auto color = [&](EStyleColor role) { return colors.roleColors[size_t(role)]; };

    colors.hoverBox1 = HoverBox(colors, EStyleColor::HoverBox1_BorderHovered);
    colors.hoverBox2 = HoverBox(colors, EStyleColor::HoverBox2_BorderHovered);
    colors.genericMarkerFixed = QColor(179, 240, 255);
    colors.errorMarkerFixed = QColor(1, 200, 250);
    colors.disabledIconDark = color(EStyleColor::IconColors_DisabledIconsDark).lightness();
    colors.disabledIconLight = color(EStyleColor::IconColors_DisabledIconsLight).lightness();

    colors.dialogPalette = palette;
    SetAllGroups(colors.dialogPalette, QPalette::Window, color(EStyleColor::WindowElements_DialogBackground));
    colors.startupDialogPalette = palette;
    SetAllGroups(colors.startupDialogPalette, QPalette::Window,
                 color(EStyleColor::WindowElements_DialogStartupBackground));
    colors.hubDialogPalette = colors.startupDialogPalette;
    colors.toolWindowPalette = palette;
    SetAllGroups(colors.toolWindowPalette, QPalette::Window, ToolWindowBackground(palette));
    colors.mainWindowPalette = palette;
    SetAllGroups(colors.mainWindowPalette, QPalette::Window, color(EStyleColor::WindowElements_MainWindowBackground));

    QPalette& items = colors.itemViewPalette;
    items = palette;
    SetAllGroups(items, QPalette::Base, color(EStyleColor::ItemView_Background));
    items.setColor(QPalette::Active, QPalette::Highlight, color(EStyleColor::ItemView_HighlightActive));
    items.setColor(QPalette::Inactive, QPalette::Highlight, color(EStyleColor::ItemView_HighlightInactive));
    items.setColor(QPalette::Disabled, QPalette::Highlight, color(EStyleColor::ItemView_HighlightInactive));
    SetActiveInactive(items, QPalette::Text, color(EStyleColor::ItemView_Text));
    items.setColor(QPalette::Disabled, QPalette::Text, color(EStyleColor::ItemView_TextDisabled));
    items.setColor(QPalette::Active, QPalette::HighlightedText, color(EStyleColor::ItemView_TextHighlighted));
    items.setColor(QPalette::Inactive, QPalette::HighlightedText, color(EStyleColor::ItemView_Text));
    items.setColor(QPalette::Disabled, QPalette::HighlightedText, color(EStyleColor::ItemView_Text));

    colors.comboListPalette = items;
    SetActiveInactive(colors.comboListPalette, QPalette::Highlight, color(EStyleColor::Menu_SelectedItemBackground));
    SetActiveInactive(colors.comboListPalette, QPalette::HighlightedText, color(EStyleColor::ItemView_Text));

    // The menu palette keeps its previous content.
    SetActiveInactive(colors.menuPalette, QPalette::Highlight, color(EStyleColor::Menu_SelectedItemBackground));

    colors.statusBarPalette = palette;
    SetAllGroups(colors.statusBarPalette, QPalette::WindowText, color(EStyleColor::StatusBar_Text));
    colors.labelItemPalette = palette;
    SetAllGroups(colors.labelItemPalette, QPalette::Window, color(EStyleColor::StatusBar_LabelItemBackground));
    colors.toolTipBasePalette = palette;
    SetAllGroups(colors.toolTipBasePalette, QPalette::Window, palette.color(QPalette::ToolTipBase));

    const auto menuBar = [&](QPalette& target, EStyleColor text, EStyleColor disabled, EStyleColor selected) {
        target = palette;
        SetActiveInactive(target, QPalette::ButtonText, color(text));
        target.setColor(QPalette::Disabled, QPalette::ButtonText, color(disabled));
        SetAllGroups(target, QPalette::HighlightedText, color(selected));
    };
    menuBar(colors.mainMenuBarPalette, EStyleColor::MenuBarItemMainWindow_Text,
            EStyleColor::MenuBarItemMainWindow_TextDisabled, EStyleColor::MenuBarItemMainWindow_TextSelected);
    menuBar(colors.toolWindowMenuBarPalette, EStyleColor::MenuBarItemToolWindow_Text,
            EStyleColor::MenuBarItemToolWindow_TextDisabled, EStyleColor::MenuBarItemToolWindow_TextSelected);

    colors.ribbonCaptionPalette = palette;
    SetAllGroups(colors.ribbonCaptionPalette, QPalette::WindowText, color(EStyleColor::Ribbon_PanelCaptionText));
    SetAllGroups(colors.ribbonCaptionPalette, QPalette::Button, color(EStyleColor::Ribbon_PanelCaptionBackground));

    QPalette& panel = colors.ribbonPanelPalette;
    panel = palette;
    SetAllGroups(panel, QPalette::Light, color(EStyleColor::Ribbon_PanelClientGrayText));
    SetAllGroups(panel, QPalette::WindowText, color(EStyleColor::Ribbon_PanelClientText));
    panel.setColor(QPalette::Disabled, QPalette::WindowText, color(EStyleColor::Ribbon_PanelClientGrayText));
    SetAllGroups(panel, QPalette::ButtonText, color(EStyleColor::Ribbon_PanelClientText));
    panel.setColor(QPalette::Disabled, QPalette::ButtonText, color(EStyleColor::Ribbon_PanelClientGrayText));
}
