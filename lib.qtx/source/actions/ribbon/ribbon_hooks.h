#pragma once

// What the ribbon asks of the style, docking and main-window layers: the
// ribbon metrics, the drawing of its own style elements, scheme colours,
// named icons, screen geometry and the main window's thumbnail. Those layers
// install their entries at start; an entry that is not installed gives the
// neutral answer noted beside it. Main thread only.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <functional>

class QMenu;
class QPainter;
class QStyleOption;
class QStyleOptionToolButton;
class QToolButton;
class QWidget;

// The ribbon's own style elements, drawn by the application style.
enum class ERibbonElement {
    FoldedPanelButton,  // a folded-panel button; feature 0x10 while its pop-up is open
    GalleryBackground,
    GalleryBorder,
    GalleryCaption,     // a caption row of a gallery; option text is the caption
    MenuSizeGrip,       // the size grip of a resizable composite menu
    RibbonBackground,
    SectionArea,
    TabBackground,      // a ribbon tab (header option) or the main button
    TabLabel,
    MainButtonLabel,
    QuickAccessBar,     // a TQuickAccessBarStyleOption
    TitleBar,           // the title row, a TRibbonTitleBarStyleOption
};

struct TRibbonHooks
{
    // Height of a ribbon panel's content (three button rows); 66.
    std::function<int(const QWidget* widget)> panelContentHeight;
    // Width of a folded-panel button for its option; its text width + 16.
    std::function<int(const QStyleOptionToolButton& option, const QWidget* widget)> foldedButtonWidth;
    // Height of the ribbon tab bar; 26.
    std::function<int()> tabBarHeight;
    // Whether the active style draws the ribbon's elements (the application
    // style); false: tiles and elements get the plain fall-back drawing.
    std::function<bool(const QWidget* widget)> drawsRibbonElements;
    // Draws one element; nothing.
    std::function<void(ERibbonElement element, const QStyleOption& option, QPainter* painter,
                       const QWidget* widget)> drawElement;
    // A colour of the active scheme by category and name; an invalid colour.
    std::function<QColor(const QString& category, const QString& name)> namedColor;
    // Id of the active colour scheme (0 and 1 light, 2 dark, 100 custom); 0.
    std::function<int()> colorScheme;
    // A named icon ("panel_option 7"); a null icon.
    std::function<QIcon(const QString& nameAndSize)> namedIcon;
    // Available geometry of the widget's screen; QScreen::availableGeometry.
    std::function<QRect(const QWidget* widget)> screenAvailableGeometry;
    // The two lines of a tool-button text under its icon; split at the
    // blank nearest the middle.
    std::function<void(const QString& text, QString* first, QString* second)> splitButtonText;
    // The main window's thumbnail and identity; a null pixmap and null.
    std::function<QWidget*()> mainWindow;
    std::function<QPixmap(QWidget* window)> windowThumbnail;
    // Opens the recent-files pop-up menu at a global position; nothing.
    std::function<void(QPoint globalPosition)> showRecentFilesMenu;
    // Whether a widget is a dock area that is maximised, and the toggle of
    // its maximisation; false and nothing.
    std::function<bool(QWidget* area)> isDockAreaMaximized;
    std::function<void(QWidget* area)> toggleDockAreaMaximized;
    // Whether the widget is a dock area; false.
    std::function<bool(QWidget* widget)> isDockArea;
    // Toggles the maximisation of the main window's edit area; nothing.
    std::function<void()> toggleMainEditAreaMaximized;
    // The application object's flags: layouts wait while the main window is
    // built; the edit area has no maximise button. false.
    std::function<bool()> layoutsDeferred;
    std::function<bool()> noEditAreaMaximize;
    // The main window's edit area; null.
    std::function<QWidget*()> mainEditArea;
    // Runs the attention animation on a widget; nothing.
    std::function<void(QWidget* widget, int mode, int durationMs)> startEyeCatcher;
    // The icon adapted to the colour scheme in effect for the widget; the
    // icon unchanged.
    std::function<QIcon(const QIcon& icon, const QWidget* widget)> schemeAdaptedIcon;
    // The application's menu of a kind (0 to 2) and its tool button that
    // opens a menu; a plain QMenu and an instant-pop-up QToolButton.
    std::function<QMenu*(int kind, QWidget* parent)> createMenu;
    std::function<QToolButton*(QWidget* parent)> createMenuButton;
    // A new ribbon section of the docking layer; a plain section.
    std::function<class ARibbonSection*(QWidget* ribbon, const QByteArray& key, const QString& title)> createSection;
};

TRibbonHooks& RibbonHooks();

// The hooks' answers, neutral where none is installed.
int RibbonPanelContentHeight(const QWidget* widget);
int RibbonFoldedButtonWidth(const QStyleOptionToolButton& option, const QWidget* widget);
int RibbonTabBarHeight();
bool DrawsRibbonElements(const QWidget* widget);
void DrawRibbonElement(ERibbonElement element, const QStyleOption& option, QPainter* painter,
                       const QWidget* widget);
QColor RibbonNamedColor(const QString& category, const QString& name);
int RibbonColorScheme();
QIcon RibbonNamedIcon(const QString& nameAndSize);
QRect RibbonScreenGeometry(const QWidget* widget);
void SplitRibbonButtonText(const QString& text, QString* first, QString* second);

bool RibbonLayoutsDeferred();
bool RibbonNoEditAreaMaximize();
QWidget* RibbonMainEditArea();
void StartRibbonEyeCatcher(QWidget* widget, int mode, int durationMs);
QIcon RibbonSchemeAdaptedIcon(const QIcon& icon, const QWidget* widget);
QMenu* CreateRibbonMenu(int kind, QWidget* parent);
QToolButton* CreateRibbonMenuButton(QWidget* parent);

// Sends a layout request to the widget at once and repaints it; null ignored.
void SendRibbonLayoutRequest(QWidget* widget);
