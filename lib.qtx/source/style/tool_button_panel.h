#pragma once

// Tool-button panels: every panel is a five-frame style image chosen by the
// button's group (style, colour, split and place in a row of joined
// buttons), so that rows of buttons, split buttons and menu bar items join
// into one strip. The extended tool-button options are known by version.
// Main thread only.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QStyleOption>

class QPainter;
class QWidget;

// Version 2: a tool-button option with the button's group.
class TStyleOptionGroupButton : public QStyleOptionToolButton
{
public:
    enum { Version = 2 };
    TStyleOptionGroupButton() { version = Version; }
    // Copies the group fields only when the option carries them.
    explicit TStyleOptionGroupButton(const QStyleOptionToolButton& other);
    // Qt's option copies reset the version: these keep it.
    TStyleOptionGroupButton(const TStyleOptionGroupButton& other)
        : QStyleOptionToolButton(other)
        , groupStyle(other.groupStyle)
        , groupPosition(other.groupPosition)
        , groupColor(other.groupColor)
        , groupSplit(other.groupSplit)
    {
        version = Version;
    }
    TStyleOptionGroupButton& operator=(const TStyleOptionGroupButton& other) = default;

    int groupStyle = 0;    // 0 first look, 1 second look
    int groupPosition = 1; // 1 single, 2 left, 3 centre, 4 right, 5 bottom, 6 top
    int groupColor = 0;    // 0 default, 1 grey, 2 blue, 3 green, 4 red, 5 orange, 6 default, 7 yellow
    int groupSplit = 0;    // 1: one part of a split pair
};

// Version 3: a button drawn as two parts side by side.
class TStyleOptionSplitButton : public TStyleOptionGroupButton
{
public:
    enum { Version = 3 };
    TStyleOptionSplitButton() { version = Version; }
    TStyleOptionSplitButton(const TStyleOptionSplitButton& other)
        : TStyleOptionGroupButton(other)
        , singlePart(other.singlePart)
        , firstPart(other.firstPart)
        , secondPart(other.secondPart)
        , firstPartColor(other.firstPartColor)
        , secondPartColor(other.secondPartColor)
    {
        version = Version;
    }
    TStyleOptionSplitButton& operator=(const TStyleOptionSplitButton& other) = default;

    bool singlePart = false;
    QRect firstPart;
    QRect secondPart;
    int firstPartColor = 0;
    int secondPartColor = 0;
};

enum class EGroupPosition : int { Single = 1, Left = 2, Center = 3, Right = 4, Bottom = 5, Top = 6 };

// The option's group, completed from the widget's group hints.
TStyleOptionGroupButton MakeGroupButtonOption(const QStyleOptionToolButton& option, const QWidget* widget);
QString BuildGroupButtonImagePath(const QStyleOptionToolButton& option);
// The strip frame (0 to 4) the button's state shows; -1 for no panel.
int ToolButtonPanelFrame(const QStyleOptionToolButton& option, const QWidget* widget);
// The panel of the option's rectangle (PE_PanelButtonTool without the
// split and tab-bar rules).
void DrawToolButtonPanel(const QStyleOptionToolButton& option, QPainter* painter, const QWidget* widget);
// The whole PE_PanelButtonTool rule; false for options it does not handle.
bool DrawToolButtonPanelPrimitive(const QStyle* style, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget);

// Frame i of a strip of n frames stacked vertically, drawn with fixed
// borders and a stretched middle; nothing for a null image.
void DrawStyleStripFrame(QPainter* painter, const QRect& target, const QPixmap& strip, int frame, int frames,
                         const QMargins& border);

// The backstage's navigator buttons (class "TNavigatorButton", above this
// library) hand the style their look through these properties: colour (0
// none, 2 blue, 3 green, 4 red, 5 orange, 6 purple), position in their column
// (a group position) and option bits.
inline constexpr char kNavigatorColorProperty[] = "navigatorColor";
inline constexpr char kNavigatorPositionProperty[] = "navigatorPosition";
inline constexpr char kNavigatorOptionsProperty[] = "navigatorOptions";
// The strip frame of a navigator button's frame image.
int NavigatorButtonFrame(QStyle::State state, int options);
// Whether the arrow area of a navigator button shows.
bool NavigatorArrowShown(QStyle::State state, int options);
