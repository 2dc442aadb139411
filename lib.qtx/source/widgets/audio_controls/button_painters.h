#pragma once

// Tool buttons and button backgrounds drawn straight with the application
// style, for buttons painted inside track headers and channel bars rather
// than being widgets. The application style reads the option record and
// draws the two track-button primitives below. Main thread only.

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>

class QColor;
class QIcon;
class QPainter;
class QRect;

// A tool-button option with the style's kind number of a track button.
class TStyleOptionTrackToolButton : public QStyleOptionToolButton
{
public:
    enum StyleOptionVersion { Version = 2 };

    TStyleOptionTrackToolButton() { version = Version; }

    int kind = 0;
};

// Kept clear of the style's own numbering of its primitives.
inline constexpr QStyle::PrimitiveElement PE_TrackButton = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 0x100);
inline constexpr QStyle::PrimitiveElement PE_TrackButtonDown =
    QStyle::PrimitiveElement(QStyle::PE_CustomBase + 0x101);

void DrawTrackToolButton(QPainter* painter, const QRect& rect, const QIcon& icon, int kind, bool on, bool hovered,
                         bool pressed, bool enabled);
void DrawToolButtonLook(QPainter* painter, const QRect& rect, const QIcon& icon, bool on, bool hovered, bool pressed,
                        bool enabled);
void DrawButtonBackground(QPainter* painter, const QRect& rect, const QColor& color, bool down, bool hovered);
