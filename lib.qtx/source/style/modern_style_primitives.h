#pragma once

// The primitives of the program's own widgets that TModernStyle draws beyond
// Qt's, and the options they are drawn with. The widgets that ask for them
// (ribbon, docking engine, backstage) are known to the style by class name
// and by these Qt properties:
//   TMenu       "menuKind" (0 main-menu-bar menu, 1 pop-up, 2 inline),
//               "dropDown" (opened below a button)
//   TTabBar     "mode" (0 tool window, 1 files, 2 file groups)
//   TEdgeTabBar "edge" (0 right, 1 left, 2 bottom, 3 top)

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

inline constexpr QStyle::PrimitiveElement PE_RibbonTabButtonPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 1);
inline constexpr QStyle::PrimitiveElement PE_RibbonTabPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 2);
inline constexpr QStyle::PrimitiveElement PE_RibbonContextHeaders = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 3);
inline constexpr QStyle::PrimitiveElement PE_RibbonGalleryBackground =
    QStyle::PrimitiveElement(QStyle::PE_CustomBase + 4);
inline constexpr QStyle::PrimitiveElement PE_RibbonGalleryFrame = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 5);
inline constexpr QStyle::PrimitiveElement PE_ToolTipFramePanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 6);
inline constexpr QStyle::PrimitiveElement PE_BackstagePanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 7);
inline constexpr QStyle::PrimitiveElement PE_EditAreaPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 8);
inline constexpr QStyle::PrimitiveElement PE_FrameTabWidgetHighlight =
    QStyle::PrimitiveElement(QStyle::PE_CustomBase + 9);
inline constexpr QStyle::PrimitiveElement PE_DockTabMenuButton = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 10);
// The small arrow in a tool button's corner that shows it has a menu.
inline constexpr QStyle::PrimitiveElement PE_IndicatorCornerArrow = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 11);

// The frame of a TTabGroup: the standard tab-widget frame option with the
// group's kind; the version marks the extra fields.
struct TStyleOptionTabGroupFrame : public QStyleOptionTabWidgetFrame
{
    enum StyleOptionVersion { Version = 0x5301 };

    TStyleOptionTabGroupFrame() { version = Version; }

    int tabGroupKind = 0; // 0 tool window, 1 files, 2 file groups
    bool firstTabCurrent = false;
};

struct TStyleOptionBackstagePanel : public QStyleOption
{
    enum StyleOptionType { Type = SO_CustomBase + 1 }; // 0xf01
    enum StyleOptionVersion { Version = 1 };

    TStyleOptionBackstagePanel() : QStyleOption(Version, Type) {}

    int headerHeight = 0;
    int columnWidth = 0;
    QString title; // rich text
    int titleIndent = 0;
    int borderStyle = 0;
};

struct TRibbonContextHeaderPaint
{
    QRect rect;
    int colorCode = 0; // 1 green, 2 blue, 3 red, 4 yellow, 5 cyan, 6 purple, 7 orange
    QString text;
};

struct TStyleOptionRibbonContextHeaders : public QStyleOption
{
    enum StyleOptionType { Type = SO_ComplexCustomBase + 2 }; // 0x0f000002
    enum StyleOptionVersion { Version = 1 };

    TStyleOptionRibbonContextHeaders() : QStyleOption(Version, Type) {}

    QList<TRibbonContextHeaderPaint> headers;
};

struct TStyleOptionIconButton : public QStyleOption
{
    enum StyleOptionType { Type = SO_CustomBase + 5 }; // 0xf05
    enum StyleOptionVersion { Version = 1 };

    TStyleOptionIconButton() : QStyleOption(Version, Type) {}

    QIcon icon;
    QSize iconSize; // invalid: the style's small icon size
};

// The item-view selection and hover box of views and menus; radius 0 draws
// square corners.
void DrawSelectionBox(const QStyleOptionViewItem& option, QPainter* painter, const QWidget* widget, double radius);
