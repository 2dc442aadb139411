#pragma once

// The style colours: the palettes and colours of the active colour scheme.
// Exactly one object is current (CurrentStyleColors); every drawing routine
// reads its members instead of asking for colours by name. Main thread only.

#include "lib.qtx/source/style/colors/color_catalogue_table.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPalette>

#include <array>
#include <memory>

class QStyle;
class TModernAnimator;

// The nine colours of a hover box, in the order the drawing code takes them.
struct THoverBoxColors
{
    QColor borderChecked;
    QColor borderPressed;
    QColor borderHovered;
    QColor hoveredTop;
    QColor hoveredBottom;
    QColor pressedTop;
    QColor pressedBottom;
    QColor checkedTop;
    QColor checkedBottom;
};

class TStyleColors
{
public:
    // With buildColors, the colours of the active scheme are built at once;
    // without, palettes and colours stay default-constructed.
    explicit TStyleColors(bool buildColors);
    ~TStyleColors();
    TStyleColors(const TStyleColors&) = delete;
    TStyleColors& operator=(const TStyleColors&) = delete;

    // A catalogue role's value from the last build (members only).
    const QColor& color(EStyleColor role) const { return roleColors[size_t(role)]; }

    QPalette basePalette;
    QPalette comboListPalette;
    std::array<QColor, kCatalogueRoleCount> roleColors;
    THoverBoxColors hoverBox1;
    THoverBoxColors hoverBox2;
    // Fixed marker colours that are not roles.
    QColor genericMarkerFixed;
    QColor errorMarkerFixed;

    QPalette dialogPalette;
    QPalette startupDialogPalette;
    QPalette hubDialogPalette;
    QPalette toolWindowPalette;
    QPalette mainWindowPalette;
    QPalette itemViewPalette;
    QPalette menuPalette;
    QPalette statusBarPalette;
    QPalette labelItemPalette;
    QPalette toolTipBasePalette;
    QPalette mainMenuBarPalette;
    QPalette toolWindowMenuBarPalette;
    QPalette ribbonCaptionPalette;
    QPalette ribbonPanelPalette;

    int disabledIconDark = 0;  // lightness 0 to 255
    int disabledIconLight = 0;
    int sliderAbsoluteSetButtons = Qt::LeftButton;
    int sliderPageSetButtons = Qt::RightButton;
    std::unique_ptr<TModernAnimator> animator;
    std::unique_ptr<QStyle> baseStyle;
    int ribbonTabBarHeight = 26;
    int ribbonRowHeight = 26;
    bool customHint = false;
    QPalette standardBackgroundPalette;
    QPalette pluginBackgroundPalette;
    QIcon icons[3]; // the first holds the tab-close icon
    int32_t paintNesting = 0;
};
