#include "lib.qtx/source/style/modern_style.h"

#include "lib.qtx/source/style/edit_control_drawing.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/modern_style_primitives.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/slider_drawing.h"
#include "lib.qtx/source/style/tool_button_panel.h"
#include "lib.qtx/source/style/widget_state_animation.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCommonStyle>
#include <QtWidgets/qdrawutil.h>

namespace {

constexpr int kComplexStripFrames = 5;

bool ComplexHint(const QWidget* widget, const char* name)
{
    return widget && widget->property(name).toBool();
}

// A one-pixel frame whose corners are softened: the corner pixels and the
// ones diagonally inside them at alpha 65 in place of the lines meeting.
void DrawSoftFrameRect(QPainter* painter, const QRect& rect, const QColor& color)
{
    if (rect.width() < 3 || rect.height() < 3)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(color);
    painter->drawLine(rect.left() + 1, rect.top(), rect.right() - 1, rect.top());
    painter->drawLine(rect.left() + 1, rect.bottom(), rect.right() - 1, rect.bottom());
    painter->drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 1);
    painter->drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom() - 1);
    QColor soft = color;
    soft.setAlpha(65);
    painter->setPen(soft);
    const QPoint corners[] = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight(),
                              rect.topLeft() + QPoint(1, 1), rect.topRight() + QPoint(-1, 1),
                              rect.bottomLeft() + QPoint(1, -1), rect.bottomRight() + QPoint(-1, -1)};
    painter->drawPoints(corners, 8);
    painter->restore();
}

QColor EditBorderColor(const QStyleOption& option, const QWidget* widget)
{
    const TStyleColors* colors = CurrentStyleColors();
    if (!colors)
        return option.palette.color(QPalette::Mid);
    if (!(option.state & QStyle::State_Enabled))
        return colors->color(EStyleColor::Controls_EditBorderDisabled);
    const bool focused = (option.state & QStyle::State_HasFocus) || (widget && widget->hasFocus());
    if (focused || (option.state & QStyle::State_MouseOver))
        return colors->color(EStyleColor::Controls_EditBorderHover);
    return colors->color(EStyleColor::Controls_EditBorder);
}

void FillEditBase(QPainter* painter, const QRect& rect, const QStyleOption& option)
{
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    painter->fillRect(rect.adjusted(1, 1, -1, -1), option.palette.brush(group, QPalette::Base));
}

bool DrawGalleryButton(const QStyleOptionToolButton& option, QPainter* painter, const QWidget* widget)
{
    const char* path = nullptr;
    if (ComplexHint(widget, "_cm_PopupButtonGallery"))
        path = "controls/gallery/ButtonPoppedUp";
    else if (ComplexHint(widget, "_cm_ScrollUpButtonGallery"))
        path = "controls/gallery/ButtonUp";
    else if (ComplexHint(widget, "_cm_ScrollDownButtonGallery"))
        path = "controls/gallery/ButtonDown";
    if (!path)
        return false;
    int frame = 0;
    if (!(option.state & QStyle::State_Enabled))
        frame = 4;
    else if (option.state & QStyle::State_Sunken)
        frame = 3;
    else if (option.state & QStyle::State_MouseOver)
        frame = 2;
    DrawStyleStripFrame(painter, option.rect, GetStyleImage(path), frame, kComplexStripFrames, QMargins(3, 3, 3, 3));
    return true;
}

void DrawSplitPartsButton(const QStyle* style, const TStyleOptionSplitButton& option, QPainter* painter,
                          const QWidget* widget)
{
    TStyleOptionSplitButton first = option;
    if (!option.singlePart)
        first.rect = option.firstPart;
    first.toolButtonStyle = Qt::ToolButtonTextOnly;
    first.groupStyle = 0;
    first.groupPosition = int(EGroupPosition::Left);
    first.groupColor = option.firstPartColor;
    style->proxy()->drawPrimitive(QStyle::PE_PanelButtonTool, &first, painter, widget);
    style->proxy()->drawControl(QStyle::CE_ToolButtonLabel, &first, painter, widget);
    if (option.singlePart)
        return;
    TStyleOptionSplitButton second = option;
    second.rect = option.secondPart;
    second.toolButtonStyle = Qt::ToolButtonIconOnly;
    second.groupStyle = 0;
    second.groupPosition = int(EGroupPosition::Right);
    second.groupColor = option.secondPartColor;
    if (option.secondPartColor != 1)
        second.state |= QStyle::State_On;
    style->proxy()->drawPrimitive(QStyle::PE_PanelButtonTool, &second, painter, widget);
    style->proxy()->drawControl(QStyle::CE_ToolButtonLabel, &second, painter, widget);
}

void DrawNavigatorIndicator(QPainter* painter, const QRect& rect, int color, int position)
{
    const char* path = nullptr;
    switch (color) {
    case 2: path = "backstage/tabbutton/indicator_blue"; break;
    case 3: path = "backstage/tabbutton/indicator_green"; break;
    case 4: path = "backstage/tabbutton/indicator_red"; break;
    case 5: path = "backstage/tabbutton/indicator_orange"; break;
    case 6: path = "backstage/tabbutton/indicator_purple"; break;
    default: return;
    }
    const QPixmap image = GetStyleImage(path);
    if (image.isNull())
        return;
    const qreal ratio = image.devicePixelRatio();
    const int cut = qRound(2 * ratio);
    const QRect target(rect.left(), rect.top(), qRound(image.width() / ratio), rect.height());
    QRect source = image.rect();
    QMargins border(2, 2, 2, 2);
    switch (EGroupPosition(position)) {
    case EGroupPosition::Top:
        source.setBottom(source.bottom() - cut);
        border = QMargins(2, 2, 2, 0);
        break;
    case EGroupPosition::Bottom:
        source.setTop(source.top() + cut);
        border = QMargins(2, 0, 2, 2);
        break;
    case EGroupPosition::Center:
        source.adjust(0, cut, 0, -cut);
        border = QMargins(2, 0, 2, 0);
        break;
    default: break;
    }
    const QMargins sourceBorder(qRound(border.left() * ratio), qRound(border.top() * ratio),
                                qRound(border.right() * ratio), qRound(border.bottom() * ratio));
    qDrawBorderPixmap(painter, target, border, image, source, sourceBorder);
}

void DrawNavigatorButton(const QStyle* style, const QStyleOptionToolButton& option, QPainter* painter,
                         const QWidget* widget)
{
    const int color = widget->property(kNavigatorColorProperty).toInt();
    const int options = widget->property(kNavigatorOptionsProperty).toInt();
    DrawNavigatorIndicator(painter, option.rect, color, widget->property(kNavigatorPositionProperty).toInt());

    QRect area = option.rect;
    area.setLeft(area.left() + ((options & 4) ? 0 : 20) + (color != 0 ? 10 : 0));
    const bool arrowShown = NavigatorArrowShown(option.state, options);
    if (!arrowShown)
        area.setRight(area.right() - 11);
    const QPixmap frame = GetStyleImage(arrowShown ? "backstage/tabbutton/tab_frame_arrow" : "backstage/tabbutton/tab_frame");
    DrawStyleStripFrame(painter, area.adjusted(0, 1, 0, -1), frame, NavigatorButtonFrame(option.state, options),
                        kComplexStripFrames, arrowShown ? QMargins(3, 3, 13, 3) : QMargins(3, 3, 3, 3));

    QStyleOptionToolButton label = option;
    label.rect = area.adjusted(2, 0, 0, 0);
    style->proxy()->drawControl(QStyle::CE_ToolButtonLabel, &label, painter, widget);
}

void DrawScrollBarParts(const QStyle* style, const QStyleOptionSlider& option, QPainter* painter,
                        const QWidget* widget)
{
    const QPixmap background = GetStyleImage("controls/scroll/background");
    DrawStyleStripFrame(painter, option.rect, background, 0, 1, QMargins(1, 1, 1, 1));
    const struct
    {
        QStyle::SubControl part;
        QStyle::ControlElement element;
    } parts[] = {{QStyle::SC_ScrollBarSubLine, QStyle::CE_ScrollBarSubLine},
                 {QStyle::SC_ScrollBarAddLine, QStyle::CE_ScrollBarAddLine},
                 {QStyle::SC_ScrollBarSlider, QStyle::CE_ScrollBarSlider}};
    for (const auto& part : parts) {
        if (!(option.subControls & part.part))
            continue;
        QRect rect = style->proxy()->subControlRect(QStyle::CC_ScrollBar, &option, part.part, widget);
        DrawStyleStripFrame(painter, rect, background, 0, 1, QMargins(1, 1, 1, 1));
        rect = option.orientation == Qt::Horizontal ? rect.adjusted(0, 1, 0, -1) : rect.adjusted(1, 0, -1, 0);
        if (!rect.isValid())
            continue;
        QStyleOptionSlider copy = option;
        copy.rect = rect;
        style->proxy()->drawControl(part.element, &copy, painter, widget);
    }
}

} // namespace

bool NavigatorArrowShown(QStyle::State state, int options)
{
    const bool hovered = state & QStyle::State_MouseOver;
    const bool on = state & QStyle::State_On;
    const bool hoverArrow = hovered && (options & 0x10);
    if (!(options & 8) && !hoverArrow)
        return false;
    if (!(options & 1))
        return true;
    if (!(state & QStyle::State_Enabled))
        return false;
    if (options == 21)
        return hoverArrow || on;
    return on || hovered;
}

int NavigatorButtonFrame(QStyle::State state, int options)
{
    if (!(state & QStyle::State_Enabled))
        return 3;
    const bool on = state & QStyle::State_On;
    const bool hovered = state & QStyle::State_MouseOver;
    const bool pressed = state & QStyle::State_Sunken;
    if (on && (options & 0x20))
        return 2;
    const bool hot = (state & QStyle::State_HasFocus) || (hovered && !on);
    if (on)
        return hot ? (pressed ? 4 : 1) : (pressed ? 1 : 4);
    return hot ? (pressed ? 4 : 1) : (pressed ? 1 : 0);
}

void TModernStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    switch (control) {
    case CC_ToolButton:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            if (ComplexHint(widget, "_cm_SkipPainting"))
                return;
            if (paintAnimatedWidget(this, painter, widget, EAnimatedKind::Complex, control, option))
                return;
            if (widget && widget->inherits("TNavigatorButton")) {
                DrawNavigatorButton(this, *tool, painter, widget);
                return;
            }
            if (DrawGalleryButton(*tool, painter, widget))
                return;
            if (tool->version >= TStyleOptionSplitButton::Version) {
                DrawSplitPartsButton(this, static_cast<const TStyleOptionSplitButton&>(*tool), painter, widget);
                return;
            }
            proxy()->drawPrimitive(PE_PanelButtonTool, tool, painter, widget);
            // The label never shifts as pressed.
            QStyleOptionToolButton label = *tool;
            label.state &= ~State_Sunken;
            if ((tool->state & State_AutoRaise)
                && !((tool->state & State_MouseOver) && (tool->state & State_Enabled)))
                label.state &= ~State_Raised;
            proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
            return;
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            DrawScrollBarParts(this, *bar, painter, widget);
            return;
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            painter->save();
            if (slider->subControls & SC_SliderGroove)
                DrawSliderGroove(this, *slider, painter, widget);
            if (slider->subControls & SC_SliderTickmarks)
                DrawSliderTicks(this, *slider, painter, widget);
            if (slider->subControls & SC_SliderHandle)
                DrawSliderHandle(this, *slider, painter, widget);
            painter->restore();
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QRect frame = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxFrame, widget);
            if (spin->frame && (spin->subControls & SC_SpinBoxFrame))
                FillEditBase(painter, frame, *spin);
            if (spin->subControls & SC_SpinBoxUp)
                DrawSpinBoxButton(this, *spin, SC_SpinBoxUp, painter, widget);
            if (spin->subControls & SC_SpinBoxDown)
                DrawSpinBoxButton(this, *spin, SC_SpinBoxDown, painter, widget);
            if (spin->frame)
                DrawSoftFrameRect(painter, frame, EditBorderColor(*spin, widget));
            return;
        }
        break;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            if (paintAnimatedWidget(this, painter, widget, EAnimatedKind::Complex, control, option))
                return;
            if (combo->frame)
                FillEditBase(painter, combo->rect, *combo);
            if (combo->subControls & SC_ComboBoxArrow)
                DrawComboBoxArrow(this, *combo, painter, widget);
            if (combo->frame)
                DrawSoftFrameRect(painter, combo->rect, EditBorderColor(*combo, widget));
            return;
        }
        break;
    case CC_GroupBox:
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            if (!(box->features & QStyleOptionFrame::Flat) && !ComplexHint(widget, "NoBackground")) {
                const QRect frame = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget);
                painter->fillRect(frame.adjusted(1, 1, -2, -2), QColor(0, 0, 0, 8));
            }
        }
        // The fusion base is bypassed: its group-box frame is not the program's.
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    case CC_TitleBar:
        if (widget && widget->inherits("TRibbon")) {
            // The ribbon's title bar only carries the contextual tab headers.
            const auto* headers = qstyleoption_cast<const TStyleOptionRibbonContextHeaders*>(option);
            if (headers && !headers->headers.isEmpty())
                proxy()->drawPrimitive(PE_RibbonContextHeaders, headers, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QStyle::SubControl TModernStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                       const QPoint& position, const QWidget* widget) const
{
    if (control == CC_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Anywhere off the handle is the groove.
            const QRect handle = proxy()->subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
            return handle.contains(position) ? SC_SliderHandle : SC_SliderGroove;
        }
    }
    return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}
