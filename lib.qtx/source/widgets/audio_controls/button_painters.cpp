#include "lib.qtx/source/widgets/audio_controls/button_painters.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

void FillToolButtonOption(QStyleOptionToolButton& option, const QRect& rect, const QIcon& icon, bool on,
                          bool hovered, bool pressed, bool enabled)
{
    option.icon = icon;
    option.iconSize = QSize(16, 16);
    option.rect = rect;
    option.pos = rect.topLeft();
    option.features = QStyleOptionToolButton::None;
    option.arrowType = Qt::NoArrow;
    option.state = QStyle::State_AutoRaise;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    if (pressed)
        option.state |= QStyle::State_Sunken;
    if (on)
        option.state |= QStyle::State_On;
}

} // namespace

void DrawTrackToolButton(QPainter* painter, const QRect& rect, const QIcon& icon, int kind, bool on, bool hovered,
                         bool pressed, bool enabled)
{
    TStyleOptionTrackToolButton option;
    FillToolButtonOption(option, rect, icon, on, hovered, pressed, enabled);
    option.kind = kind;
    QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, painter, nullptr);
}

void DrawToolButtonLook(QPainter* painter, const QRect& rect, const QIcon& icon, bool on, bool hovered, bool pressed,
                        bool enabled)
{
    QStyleOptionToolButton option;
    FillToolButtonOption(option, rect, icon, on, hovered, pressed, enabled);
    QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, painter, nullptr);
}

void DrawButtonBackground(QPainter* painter, const QRect& rect, const QColor& color, bool down, bool hovered)
{
    QStyleOption option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    if (hovered) {
        option.state |= QStyle::State_MouseOver;
        painter->fillRect(rect, color);
    }
    QApplication::style()->drawPrimitive(down ? PE_TrackButtonDown : PE_TrackButton, &option, painter, nullptr);
}
