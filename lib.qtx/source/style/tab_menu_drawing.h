#pragma once

// The drawing of tabs, menu items, menu-bar items and the ribbon's labels,
// panels and gallery captions. The widgets these are drawn for live above
// the style (docking engine, ribbon, menus): they are known by class name
// and their properties, and what only they know comes through the hooks
// below, installed at start. Main thread only.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <functional>

class QPainter;
class QTabBar;
class QWidget;

struct TTabMenuDrawingHooks
{
    // The text colour map of a TTabBar; invalid when the tab has no entry.
    std::function<QColor(const QTabBar* tabBar, int index)> tabTextColor;
    // The hint colour of a file or file-group tab: 0 none, 1 green,
    // 2 purple, 3 red, 4 yellow, 5 white.
    std::function<int(const QTabBar* tabBar, int index)> tabHintColor;
    // The caption map of a TTabBar or TEdgeTabBar: the tagged two-part
    // caption of a tab text; empty when there is none.
    std::function<QString(const QTabBar* tabBar, const QString& text)> tabCaption;
    // Whether a TEdgeTabBar counts the tab at this rectangle as selected;
    // without the hook the option's selected state.
    std::function<bool(const QTabBar* tabBar, const QRect& tabRect)> edgeTabSelected;
    // The width of a TRibbonPanel's option button; 0 when it shows none.
    std::function<int(const QWidget* panel)> ribbonPanelOptionButtonWidth;
};

TTabMenuDrawingHooks& TabMenuDrawingHooks();

// The option of CE_RibbonPanelBackground: a picture drawn over the panel.
struct TStyleOptionRibbonPanel : public QStyleOption
{
    enum StyleOptionType { Type = SO_CustomBase + 2 }; // 0xf02
    enum StyleOptionVersion { Version = 1 };

    TStyleOptionRibbonPanel() : QStyleOption(Version, Type) {}

    QRect extraRect;
    QPixmap extraPixmap;
};

// The looks of a tab by its bar's role.
enum class ETabLook : int { ToolWindow = 0, File = 1, FileGroup = 2, Dialog = 3 };

ETabLook TabLookOf(const QWidget* tabBar);
// The frame (0 to 4) of the five-frame tab image.
int TabShapeFrame(bool selected, bool hoveredOrPressed, bool active);
// The style image of the look's tabs: 5 frames stacked, drawn with border 5.
const char* TabImagePath(ETabLook look);
// The hint image of a file tab's hint colour (1 to 5): 2 frames stacked,
// drawn at their own size; null for any other value.
const char* TabHintImagePath(int hint);

// Draws the tab, menu, menu-bar and ribbon controls; false for any other
// element, and for options it does not handle.
bool DrawTabMenuRibbonControl(const QStyle* style, QStyle::ControlElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget);

void DrawMenuSeparator(const QStyle* style, const QStyleOptionMenuItem& option, QPainter* painter,
                       const QWidget* widget);
// The group caption of a ribbon gallery.
void DrawGalleryGroupCaption(const QStyle* style, QPainter* painter, const QString& caption, const QRect& rect);
