#include "lib.qtx/source/style/tool_button_panel.h"

#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtGui/QPainter>
#include <QtWidgets/qdrawutil.h>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

namespace {

constexpr int kToolPanelFrames = 5;

bool PanelHint(const QWidget* widget, const char* name)
{
    return widget && widget->property(name).toBool();
}

bool InsideRibbonPanel(const QWidget* widget)
{
    for (const QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (parent->inherits("TRibbonPanel"))
            return true;
        if (parent->isWindow())
            break;
    }
    return false;
}

// The arrow part is put at the right of a low button, and of a ribbon button
// whose icon leaves no room for an arrow below it.
bool SplitArrowAtRight(const QStyleOptionToolButton& option, const QWidget* widget)
{
    if (PanelHint(widget, "SplitButtonHorzLayout"))
        return true;
    const QList<QSize> sizes = option.icon.availableSizes();
    if (widget && widget->inherits("TRibbonToolButton") && option.rect.isValid() && !sizes.isEmpty()) {
        if (option.toolButtonStyle != Qt::ToolButtonTextUnderIcon)
            return true;
        const int side = std::min(option.rect.width(), option.rect.height());
        QSize best;
        for (const QSize& size : sizes) {
            if (size.width() * size.height() < side * side
                && (!best.isValid() || size.width() * size.height() > best.width() * best.height()))
                best = size;
        }
        const int height = best.isValid() ? option.icon.actualSize(best, QIcon::Normal, QIcon::Off).height() : 0;
        return height < 32;
    }
    return option.rect.height() <= 32;
}

void DrawSplitButtonPanels(const QStyle* style, const TStyleOptionGroupButton& option, QPainter* painter,
                           const QWidget* widget)
{
    TStyleOptionGroupButton button = option;
    TStyleOptionGroupButton arrow = option;
    if (option.state & QStyle::State_Enabled) {
        const QStyle* measure = widget ? widget->style() : style;
        const QRect menu = measure->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, widget);
        const bool grouped = PanelHint(widget, "_cm_Group");
        if (SplitArrowAtRight(option, widget)) {
            const int part = menu.width() + 2;
            button.rect.setRight(option.rect.right() - part);
            arrow.rect.setLeft(option.rect.right() - part + 1);
            button.groupPosition = int(grouped && option.groupPosition != int(EGroupPosition::Left)
                                           ? EGroupPosition::Center
                                           : EGroupPosition::Left);
            arrow.groupPosition = int(!grouped || option.groupPosition == int(EGroupPosition::Right)
                                          ? EGroupPosition::Right
                                          : EGroupPosition::Center);
        } else {
            const int part = menu.height() + 2;
            button.rect.setBottom(option.rect.bottom() - part);
            arrow.rect.setTop(option.rect.bottom() - part + 1);
            button.groupPosition = int(EGroupPosition::Top);
            arrow.groupPosition = int(EGroupPosition::Bottom);
        }
        const bool menuActive = option.activeSubControls & QStyle::SC_ToolButtonMenu;
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (menuActive && hovered)
            button.state &= ~(QStyle::State_MouseOver | QStyle::State_AutoRaise);
        if (menuActive && (option.state & QStyle::State_Sunken)) {
            arrow.state |= QStyle::State_On;
            button.state &= ~QStyle::State_On;
        }
        if (hovered && (option.activeSubControls & QStyle::SC_ToolButton))
            arrow.state &= ~(QStyle::State_MouseOver | QStyle::State_AutoRaise);
    }
    DrawToolButtonPanel(arrow, painter, widget);
    DrawToolButtonPanel(button, painter, widget);
}

} // namespace

TStyleOptionGroupButton::TStyleOptionGroupButton(const QStyleOptionToolButton& other)
    : QStyleOptionToolButton(other)
{
    version = Version;
    if (other.version >= Version) {
        const auto& group = static_cast<const TStyleOptionGroupButton&>(other);
        groupStyle = group.groupStyle;
        groupPosition = group.groupPosition;
        groupColor = group.groupColor;
        groupSplit = group.groupSplit;
    }
}

TStyleOptionGroupButton MakeGroupButtonOption(const QStyleOptionToolButton& option, const QWidget* widget)
{
    TStyleOptionGroupButton group(option);
    if (PanelHint(widget, "_cm_Group")) {
        group.groupPosition = widget->property("_cm_GroupPosition").toInt();
        group.groupStyle = widget->property("_cm_GroupStyle").toInt();
        group.groupSplit = widget->property("_cm_GroupSplit").toBool() ? 1 : 0;
    }
    if (group.groupColor == 0 && widget)
        group.groupColor = widget->property("_cm_GroupColor").toInt();
    return group;
}

QString BuildGroupButtonImagePath(const QStyleOptionToolButton& option)
{
    QString path = QStringLiteral("controls/toolbutton/");
    if (option.version < TStyleOptionGroupButton::Version)
        return path + QLatin1String("style1/blue/single");
    const auto& group = static_cast<const TStyleOptionGroupButton&>(option);
    path += group.groupStyle == 1 ? QLatin1String("style2/") : QLatin1String("style1/");
    switch (group.groupColor) {
    case 1: path += QLatin1String("grey/"); break;
    case 2: path += QLatin1String("blue/"); break;
    case 3: path += QLatin1String("green/"); break;
    case 4: path += QLatin1String("red/"); break;
    case 5: path += QLatin1String("orange/"); break;
    case 7: path += QLatin1String("yellow/"); break;
    default: path += group.groupStyle == 1 ? QLatin1String("grey/") : QLatin1String("blue/"); break;
    }
    if (group.groupSplit && group.groupPosition != int(EGroupPosition::Single))
        path += QLatin1String("split/");
    switch (EGroupPosition(group.groupPosition)) {
    case EGroupPosition::Left: return path + QLatin1String("left");
    case EGroupPosition::Center: return path + QLatin1String("center");
    case EGroupPosition::Right: return path + QLatin1String("right");
    case EGroupPosition::Bottom: return path + QLatin1String("bottom");
    case EGroupPosition::Top: return path + QLatin1String("top");
    default: return path + QLatin1String("single");
    }
}

int ToolButtonPanelFrame(const QStyleOptionToolButton& option, const QWidget* widget)
{
    const bool autoRaise = option.state & QStyle::State_AutoRaise;
    if (!(option.state & QStyle::State_Enabled) && !PanelHint(widget, "_cm_NoDisabledPanel"))
        return autoRaise ? -1 : 4;
    const bool passive = PanelHint(widget, "_cm_PassiveButton");
    const bool hovered = !passive && (option.state & QStyle::State_MouseOver);
    bool pressed = !passive && (option.state & QStyle::State_Sunken);
    bool on = option.state & QStyle::State_On;
    if (on && PanelHint(widget, "CheckStateWithIcon")) {
        // The icon shows the state: a panel only while hovered, and then a plain one.
        if (!hovered)
            return -1;
        on = false;
        pressed = false;
    }
    const bool coloured = on || PanelHint(widget, "_cm_GroupForcedColor");
    const bool soft = PanelHint(widget, "_cm_SoftColors");
    if (!coloured) {
        if (!hovered && !pressed)
            return autoRaise ? -1 : 0;
        if (hovered && pressed)
            return soft ? 1 : 2;
        return soft ? 2 : 1;
    }
    if (hovered && pressed)
        return 0;
    if (hovered)
        return soft ? 2 : 3;
    if (pressed)
        return soft ? 2 : 1;
    return soft ? 1 : 2;
}

void DrawStyleStripFrame(QPainter* painter, const QRect& target, const QPixmap& strip, int frame, int frames,
                         const QMargins& border)
{
    if (strip.isNull() || frames <= 0 || frame < 0 || frame >= frames || !target.isValid())
        return;
    const int frameHeight = strip.height() / frames;
    const QRect source(0, frame * frameHeight, strip.width(), frameHeight);
    const qreal ratio = strip.devicePixelRatio();
    const QMargins sourceBorder(qRound(border.left() * ratio), qRound(border.top() * ratio),
                                qRound(border.right() * ratio), qRound(border.bottom() * ratio));
    qDrawBorderPixmap(painter, target, border, strip, source, sourceBorder);
}

void DrawToolButtonPanel(const QStyleOptionToolButton& option, QPainter* painter, const QWidget* widget)
{
    if (PanelHint(widget, "_cm_NoPanel"))
        return;
    const int frame = ToolButtonPanelFrame(option, widget);
    if (frame < 0)
        return;
    DrawStyleStripFrame(painter, option.rect, GetStyleImage(BuildGroupButtonImagePath(option)), frame,
                        kToolPanelFrames, QMargins(2, 2, 2, 2));
}

bool DrawToolButtonPanelPrimitive(const QStyle* style, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget)
{
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (!tool)
        return false;
    TStyleOptionGroupButton group = MakeGroupButtonOption(*tool, widget);
    if ((tool->features & QStyleOptionToolButton::Arrow) && widget
        && qobject_cast<const QTabBar*>(widget->parentWidget())) {
        // The tab bar's scroll buttons join into one strip.
        if (tool->arrowType == Qt::LeftArrow)
            group.groupPosition = int(EGroupPosition::Left);
        else if (tool->arrowType == Qt::RightArrow)
            group.groupPosition = int(EGroupPosition::Right);
        group.rect.setTop(group.rect.top() + style->proxy()->pixelMetric(PM_TabBarButtonTopInset, option, widget));
        group.rect.setBottom(group.rect.bottom()
                             - style->proxy()->pixelMetric(PM_TabBarButtonBottomInset, option, widget));
    }
    if ((tool->features & QStyleOptionToolButton::MenuButtonPopup) || (tool->subControls & QStyle::SC_ToolButtonMenu)) {
        DrawSplitButtonPanels(style, group, painter, widget);
        return true;
    }
    if (PanelHint(widget, "_cm_Group") && InsideRibbonPanel(widget))
        group.groupPosition = int(EGroupPosition::Single);
    DrawToolButtonPanel(group, painter, widget);
    return true;
}
