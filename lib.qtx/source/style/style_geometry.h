#pragma once

// What the style's metrics and geometry ask of widgets that live above the
// style layer (menus, menu bars, the two-line button text), and
// the geometry helpers the drawing code shares with the metrics. The higher
// layers install their entries at start; an entry that is not installed
// gives the neutral answer noted beside it. Main thread only.

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

class QStyle;
class QTabBar;
class QStyleOptionMenuItem;
class QWidget;

// The members of a TMenu that decide the size of its items.
struct TMenuItemMetrics
{
    int kind = 1; // 0 main menu bar menu, 1 pop-up, 2 inline
    int iconColumnWidth = 0;
    int inlineItemHeight = 8;
    int extraItemHeight = 0;
    QString captionText;
    int captionKind = -1; // -1 none, 0 heading across the top, 1 banner at the left
    int captionWidth = 0;
};

struct TStyleGeometryHooks
{
    // The item metrics of a TMenu; the defaults above, with the kind from
    // the menu's "menuKind" property.
    std::function<TMenuItemMetrics(const QWidget* menu)> menuItemMetrics;
    // Whether a TMenuBar was built with its main-window flag; false.
    std::function<bool(const QWidget* menuBar)> isMainWindowMenuBar;
    // The two-line layout of a button text; split at the space nearest the
    // middle of the trimmed text, one line when it has no space.
    std::function<std::pair<QString, QString>(const QString& text)> splitTextInTwoLines;
};

TStyleGeometryHooks& StyleGeometryHooks();

std::pair<QString, QString> SplitTextInTwoLines(const QString& text);
// Whether the widget lies inside a QDialog: the parent chain is walked up
// to the first window.
bool IsInDialog(const QWidget* widget);
// The program's tab bar of the widget: a TTabBar itself or the tab bar of a
// TTabGroup; null for anything else.
const QTabBar* ProgramTabBar(const QWidget* widget);
// Width of a menu's icon column: a TMenu's own width when set, else the
// width of the item icon at the style's small icon size; 16 when that
// gives 0. The check column is this width + 8.
int MenuIconColumnWidth(const QStyle* style, const QStyleOptionMenuItem* item, const QWidget* widget);
