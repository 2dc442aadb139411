#include "lib.qtx/source/style/modern_style.h"

#include "lib.qtx/source/dialogs/painting/frames.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/style/dock_title_option.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/icon_pixels.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style_primitives.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/tab_menu_drawing.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>

#include <algorithm>

namespace {

QColor ControlRoleColor(EStyleColor role)
{
    const TStyleColors* colors = CurrentStyleColors();
    return colors ? colors->color(role) : QColor();
}

bool ControlHasHint(const QWidget* widget, const char* name)
{
    return widget && widget->property(name).isValid();
}

bool ControlInherits(const QWidget* widget, const char* className)
{
    return widget && widget->inherits(className);
}

bool ControlHasAncestor(const QWidget* widget, const char* className)
{
    for (const QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (ancestor->inherits(className))
            return true;
    }
    return false;
}

qreal ControlPixelRatio(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->devicePixelRatio() : 1.0;
}

// Frame index of a strip of count frames stacked vertically, border pixels
// kept at the corners and edges. A missing image draws nothing.
void DrawControlStripFrame(QPainter* painter, const QRect& target, const char* path, int index, int count,
                           int border)
{
    const QPixmap strip = GetStyleImage(path);
    if (strip.isNull() || count <= 0)
        return;
    const int frameHeight = strip.height() / count;
    const QRect source(0, index * frameHeight, strip.width(), frameHeight);
    DrawNinePatch(strip, painter, target, source, border, border, border, border);
}

// The two lines of a text under an icon: split at the blank nearest the
// middle; without a blank the second line stays empty.
void SplitLabelTextInTwoLines(const QString& text, QString* first, QString* second)
{
    const QString trimmed = text.trimmed();
    const qsizetype middle = trimmed.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i) == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best < 0) {
        *first = trimmed;
        second->clear();
        return;
    }
    *first = trimmed.left(best);
    *second = trimmed.mid(best + 1);
}

void FillControlGradient(QPainter* painter, const QRect& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    painter->fillRect(rect, QBrush(gradient));
}

// Tool-bar buttons outside dialogs are tinted even when coloured.
bool LabelTintsColouredIcons(const QWidget* widget)
{
    return ControlHasAncestor(widget, "QToolBar") && !ControlHasAncestor(widget, "QDialog") &&
           !ControlHasAncestor(widget, "TModelessWindow");
}

bool ToolButtonLabelHasMenu(const QStyleOptionToolButton& option)
{
    return (option.subControls & QStyle::SC_ToolButtonMenu) ||
           (option.features & QStyleOptionToolButton::HasMenu);
}

int LabelGroupStyle(const QWidget* widget)
{
    return widget ? widget->property("_cm_GroupStyle").toInt() : 0;
}

void DrawPushButtonLabel(const QStyle* style, const QStyleOptionButton& button, QPainter* painter,
                         const QWidget* widget)
{
    const bool enabled = button.state & QStyle::State_Enabled;
    const bool rightToLeft = button.direction == Qt::RightToLeft;
    int flags = Qt::AlignVCenter | Qt::AlignHCenter;
    flags |= style->styleHint(QStyle::SH_UnderlineShortcut, &button, widget) ? Qt::TextShowMnemonic
                                                                             : Qt::TextHideMnemonic;
    QRect textRect = button.rect;
    QRect iconRect;
    QPixmap pixmap;
    if (!button.icon.isNull()) {
        const QIcon::Mode mode = !enabled                                ? QIcon::Disabled
                                 : (button.state & QStyle::State_HasFocus) ? QIcon::Active
                                                                           : QIcon::Normal;
        const QIcon::State state = (button.state & QStyle::State_On) ? QIcon::On : QIcon::Off;
        pixmap = button.icon.pixmap(button.iconSize.boundedTo(button.rect.size()), ControlPixelRatio(painter), mode,
                                    state);
        if (enabled && !IsFixedColorIcon(button.icon) && !ControlHasHint(widget, "_cm_FixedIconColor") &&
            (LabelTintsColouredIcons(widget) || IsGrayscalePixmap(pixmap)))
            pixmap = ColorizePixmap(pixmap, ControlRoleColor(EStyleColor::IconColors_ButtonIcons));
        const QSize iconSize = pixmap.deviceIndependentSize().toSize();
        const int textWidth = button.text.isEmpty() ? 0 : button.fontMetrics.boundingRect(button.text).width() + 5;
        iconRect = QRect(button.rect.left() + (button.rect.width() - iconSize.width() - textWidth) / 2,
                         button.rect.top() + (button.rect.height() - iconSize.height()) / 2, iconSize.width(),
                         iconSize.height());
        iconRect = QStyle::visualRect(button.direction, button.rect, iconRect);
        if (rightToLeft)
            textRect.setRight(iconRect.left() - 4);
        else
            textRect.setLeft(iconRect.right() + 5);
        flags = (flags & ~Qt::AlignHCenter) | Qt::AlignLeft;
    }
    if (button.state & (QStyle::State_On | QStyle::State_Sunken)) {
        const int dx = style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &button, widget);
        const int dy = style->pixelMetric(QStyle::PM_ButtonShiftVertical, &button, widget);
        iconRect.translate(dx, dy);
        textRect.translate(dx, dy);
    }
    if (button.features & QStyleOptionButton::HasMenu) {
        const int indicator = style->pixelMetric(QStyle::PM_MenuButtonIndicator, &button, widget);
        if (rightToLeft)
            textRect.setLeft(textRect.left() + indicator);
        else
            textRect.setRight(textRect.right() - indicator);
    }
    if (!pixmap.isNull())
        painter->drawPixmap(iconRect, pixmap);
    style->drawItemText(painter, textRect, flags, button.palette, enabled, button.text, QPalette::ButtonText);
}

void DrawToolButtonText(const QStyle* style, const QStyleOptionToolButton& button, QPainter* painter,
                        const QWidget* widget)
{
    const bool hasArrow = button.features & QStyleOptionToolButton::Arrow;
    painter->setFont(button.font);
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    flags |= style->styleHint(QStyle::SH_UnderlineShortcut, &button, widget) ? Qt::TextShowMnemonic
                                                                             : Qt::TextHideMnemonic;
    const int mnemonic = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    const bool enabled = button.state & QStyle::State_Enabled;
    QRect textRect = button.rect;
    if ((!button.icon.isNull() && button.toolButtonStyle != Qt::ToolButtonTextOnly) || hasArrow) {
        if (button.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
            const QRect area = button.rect.adjusted(0, button.iconSize.height() + 5, 0, -3);
            QString first;
            QString second;
            SplitLabelTextInTwoLines(button.text, &first, &second);
            const int line = button.fontMetrics.boundingRect(first).height();
            const int block = second.isEmpty() ? line : 2 * line + 2;
            const int top = area.top() + (area.height() - block) / 2;
            const QRect firstBand(area.left(), top, area.width(), line);
            style->drawItemText(painter, firstBand, Qt::AlignCenter | mnemonic, button.palette, enabled, first,
                                QPalette::ButtonText);
            if (!second.isEmpty()) {
                QRect secondBand(area.left(), top + line + 2, area.width(), line);
                if (ToolButtonLabelHasMenu(button))
                    secondBand.setLeft(button.rect.left() - 5);
                style->drawItemText(painter, secondBand, Qt::AlignCenter | mnemonic, button.palette, enabled,
                                    second, QPalette::ButtonText);
            }
            return;
        }
        if (button.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            const int inset = button.iconSize.width() + 8;
            if (button.direction == Qt::RightToLeft)
                textRect.setRight(textRect.right() - inset);
            else
                textRect.setLeft(textRect.left() + inset);
            if (ControlInherits(widget, "TStatusBarLabel")) {
                textRect.setRight(textRect.right() - 5);
                flags = Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter | mnemonic;
            }
        }
    } else if (button.toolButtonStyle == Qt::ToolButtonTextOnly || button.icon.isNull()) {
        if (button.version == 3)
            textRect.setLeft(textRect.left() + 5);
        else if (!ControlHasAncestor(widget, "TRibbonPanel") && !ControlInherits(widget, "TRibbonPanel"))
            flags = Qt::AlignCenter | mnemonic;
    }
    style->drawItemText(painter, textRect, flags, button.palette, enabled, button.text, QPalette::ButtonText);
}

void DrawToolButtonIcon(const QStyle* style, const QStyleOptionToolButton& button, QPainter* painter,
                        const QWidget* widget, bool textShown)
{
    const bool enabled = button.state & QStyle::State_Enabled;
    if (button.features & QStyleOptionToolButton::Arrow) {
        QStyle::PrimitiveElement arrow = QStyle::PE_IndicatorArrowDown;
        switch (button.arrowType) {
        case Qt::UpArrow:
            arrow = QStyle::PE_IndicatorArrowUp;
            break;
        case Qt::LeftArrow:
            arrow = QStyle::PE_IndicatorArrowLeft;
            break;
        case Qt::RightArrow:
            arrow = QStyle::PE_IndicatorArrowRight;
            break;
        default:
            break;
        }
        QStyleOption arrowOption = button;
        style->drawPrimitive(arrow, &arrowOption, painter, widget);
        return;
    }
    QIcon::Mode mode = !enabled ? QIcon::Disabled
                       : ((button.state & QStyle::State_MouseOver) && (button.state & QStyle::State_AutoRaise))
                           ? QIcon::Active
                           : QIcon::Normal;
    QIcon::State state = (button.state & QStyle::State_On) ? QIcon::On : QIcon::Off;
    const QVariant selected = widget ? widget->property("_cm_SelectedPixmapButton") : QVariant();
    if (selected.isValid()) {
        static constexpr QIcon::Mode kModes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
        const int value = std::clamp(selected.toInt(), 0, 7);
        mode = kModes[value / 2];
        state = value % 2 ? QIcon::On : QIcon::Off;
    }
    const QSize size = button.iconSize.boundedTo(button.rect.size());
    QPixmap pixmap = GetCachedIconPixmap(button.icon, size, mode, state);
    const int groupStyle = LabelGroupStyle(widget);
    if (enabled && !pixmap.isNull() && !IsFixedColorIcon(button.icon) && groupStyle == 0 &&
        !ControlHasHint(widget, "_cm_FixedIconColor")) {
        if (LabelTintsColouredIcons(widget) || IsGrayscalePixmap(pixmap)) {
            const QVariant mono = widget ? widget->property("_cm_MonoIconColor") : QVariant();
            const QColor tint = mono.isValid() ? mono.value<QColor>()
                                               : ControlRoleColor(EStyleColor::IconColors_ButtonIcons);
            pixmap = ColorizePixmap(pixmap, tint);
        } else {
            pixmap = MakeThemeAwareIcon(button.icon, widget, 1).pixmap(size, ControlPixelRatio(painter), mode, state);
        }
    }
    QRect area = button.rect;
    if (!textShown && ToolButtonLabelHasMenu(button) && !ControlHasHint(widget, "_cm_ForceNoPopupMenuArrow") &&
        !ControlHasHint(widget, "_cm_HoverOnlyPopupMenuArrow") && groupStyle == 0) {
        area.setRight(area.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &button, widget));
    } else if (!pixmap.isNull() && textShown) {
        if (button.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
            const QSize actual = button.icon.actualSize(size, QIcon::Normal);
            area.setHeight(actual.height() + 5);
        } else if (button.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            area.setWidth(button.iconSize.width() + 7);
            area = QStyle::visualRect(button.direction, button.rect, area);
        }
    }
    if (pixmap.isNull())
        return;
    const QSize pixmapSize = pixmap.deviceIndependentSize().toSize();
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmapSize, area), pixmap);
}

void DrawToolButtonArrow(const QStyle* style, const QStyleOptionToolButton& button, QPainter* painter,
                         const QWidget* widget)
{
    if (!(ToolButtonLabelHasMenu(button) || ControlHasHint(widget, "_cm_ForcePopupMenuArrow")) ||
        ControlHasHint(widget, "_cm_ForceNoPopupMenuArrow"))
        return;
    QStyleOption arrow = button;
    const QRect& rect = button.rect;
    if (button.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        QString first;
        QString second;
        SplitLabelTextInTwoLines(button.text, &first, &second);
        const int left = second.isEmpty() ? rect.left() + rect.width() / 2 - 2 : rect.right() - 8;
        arrow.rect = QRect(left, rect.bottom() - 8, 5, 4);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
    } else if (button.state & QStyle::State_AutoRaise) {
        const int indicator = style->pixelMetric(QStyle::PM_MenuButtonIndicator, &button, widget);
        arrow.rect = QRect(rect.right() - indicator + 1, rect.top(), indicator, rect.height());
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
    } else {
        const bool enabledAndHovered =
            (button.state & QStyle::State_Enabled) && (button.state & QStyle::State_MouseOver);
        if (ControlHasHint(widget, "_cm_HoverOnlyPopupMenuArrow") && !enabledAndHovered)
            return;
        arrow.rect = QRect(rect.right() - 7 - 5, rect.bottom() - 7 - 5, 6, 6);
        style->drawPrimitive(PE_IndicatorCornerArrow, &arrow, painter, widget);
    }
}

// The command-panel frames by On, hovered and sunken, without the default button.
int ToolBoxTabFrame(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return 4;
    const bool on = state & QStyle::State_On;
    const bool hovered = state & QStyle::State_MouseOver;
    const bool sunken = state & QStyle::State_Sunken;
    if (!on)
        return hovered ? (sunken ? 2 : 1) : (sunken ? 1 : 0);
    return hovered ? (sunken ? 2 : 3) : (sunken ? 1 : 2);
}

void DrawHeaderSection(const QStyleOptionHeader& header, QPainter* painter)
{
    const bool horizontal = header.orientation == Qt::Horizontal;
    const bool sunken = header.state & QStyle::State_Sunken;
    QColor top = ControlRoleColor(EStyleColor::ItemView_HeaderTop);
    QColor bottom = ControlRoleColor(EStyleColor::ItemView_HeaderBottom);
    if (sunken) {
        top = top.darker(110);
        bottom = bottom.darker(110);
    }
    const QRect& rect = header.rect;
    FillControlGradient(painter, rect, top, bottom);
    const bool last = header.position == QStyleOptionHeader::End;
    const bool only = header.position == QStyleOptionHeader::OnlyOneSection;
    if (horizontal)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                          ControlRoleColor(EStyleColor::ItemView_HeaderEdge));
    else if (!last && !only)
        painter->fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2),
                          ControlRoleColor(EStyleColor::ItemView_HeaderEdge));
    if (horizontal && (last || only))
        return;
    const int width = horizontal && !only ? 2 : 1;
    painter->fillRect(QRect(rect.right() - width + 1, rect.top(), width, rect.height()),
                      ControlRoleColor(EStyleColor::ItemView_HeaderColumnSeparator));
}

void DrawHeaderEmptyArea(const QStyleOption& option, QPainter* painter)
{
    const QRect& rect = option.rect;
    FillControlGradient(painter, rect, ControlRoleColor(EStyleColor::ItemView_HeaderTop),
                        ControlRoleColor(EStyleColor::ItemView_HeaderBottom));
    if (option.state & QStyle::State_Horizontal)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                          ControlRoleColor(EStyleColor::ItemView_HeaderEdge));
    else
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()),
                          ControlRoleColor(EStyleColor::ItemView_HeaderColumnSeparator));
}

void DrawSplitterGrip(const QStyleOption& option, QPainter* painter)
{
    const bool hovered = (option.state & QStyle::State_Enabled) && (option.state & QStyle::State_MouseOver);
    if (hovered)
        painter->fillRect(option.rect, ControlRoleColor(EStyleColor::WindowElements_DockSplitterHilited));
    const QPoint centre = option.rect.center();
    // A horizontal splitter's handle stands upright: its dots are stacked.
    const bool stacked = option.state & QStyle::State_Horizontal;
    const QSize half = stacked ? QSize(1, 2) : QSize(2, 1);
    const QPoint shift = stacked ? QPoint(1, 0) : QPoint(0, 1);
    for (int i = -1; i <= 1; ++i) {
        const QPoint dot = stacked ? QPoint(centre.x() - 1, centre.y() + 3 * i - 1)
                                   : QPoint(centre.x() + 3 * i - 1, centre.y() - 1);
        // Dark then light half of each dot, for an etched look.
        painter->fillRect(QRect(dot, half), option.palette.dark());
        painter->fillRect(QRect(dot + shift, half), option.palette.light());
    }
}

void DrawDockTitle(const QStyle* style, const TStyleOptionDockTitle& title, QPainter* painter,
                   const QWidget* widget)
{
    const bool enabled = title.state & QStyle::State_Enabled;
    DrawControlStripFrame(painter, title.rect, "tab/toolwindow/tab", enabled ? 2 : 0, 5, 2);
    QRect area = style->subElementRect(QStyle::SE_DockWidgetTitleBarText, &title, widget);
    area.setLeft(area.left() + 4);
    const TStyleOptionDockTitle* extended = &title;
    if (!extended->icon.isNull()) {
        const QSize iconSize = extended->icon.actualSize(QSize(16, 16));
        const QPixmap pixmap = extended->icon.pixmap(iconSize, ControlPixelRatio(painter),
                                                     enabled ? QIcon::Normal : QIcon::Disabled);
        painter->drawPixmap(QRect(QPoint(area.left(), area.top() + (area.height() - iconSize.height()) / 2), iconSize),
                            pixmap);
        area.setLeft(area.left() + iconSize.width() + 4);
    }
    if (!extended->captionText.isEmpty()) {
        // The two-part caption's split belongs to the dialogs layer; until
        // it is there the whole caption is its left part.
        const TScopedPainterState state(painter);
        painter->setPen(ControlRoleColor(EStyleColor::CaptionBar_TextLeftPart));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, extended->captionText);
        return;
    }
    if (!title.title.isEmpty())
        style->drawItemText(painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title.palette,
                            enabled, title.title, QPalette::WindowText);
}

void DrawScrollBarLine(QStyle::ControlElement element, const QStyleOptionSlider& slider, QPainter* painter)
{
    const bool vertical = slider.orientation == Qt::Vertical;
    const bool add = element == QStyle::CE_ScrollBarAddLine;
    const int base = vertical ? (add ? 2 : 0) : (add ? 6 : 4);
    const QStyle::SubControl part = add ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine;
    const bool highlighted = (slider.state & QStyle::State_Enabled) &&
                             (slider.state & (QStyle::State_MouseOver | QStyle::State_Sunken)) &&
                             (slider.activeSubControls & part);
    const QPixmap strip = GetStyleImage("controls/scroll/arrows");
    if (strip.isNull())
        return;
    const int frameHeight = strip.height() / 8;
    const QRect source(0, (base + (highlighted ? 1 : 0)) * frameHeight, strip.width(), frameHeight);
    const QSize size = (QSizeF(source.size()) / strip.devicePixelRatio()).toSize();
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, slider.rect), strip, source);
}

void DrawScrollBarSlider(const QStyleOptionSlider& slider, QPainter* painter)
{
    const bool vertical = slider.orientation == Qt::Vertical;
    const QRect& rect = slider.rect;
    if (!(slider.state & QStyle::State_Enabled) || !rect.isValid() ||
        (vertical ? rect.height() : rect.width()) <= 7)
        return;
    const bool active = (slider.activeSubControls & QStyle::SC_ScrollBarSlider) &&
                        (slider.state & (QStyle::State_Sunken | QStyle::State_MouseOver));
    DrawControlStripFrame(painter, rect, vertical ? "controls/scroll/thumb_vert" : "controls/scroll/thumb_horz",
                          active ? 1 : 0, 3, 1);
}

void DrawComboBoxLabel(const QStyle* style, const QStyleOptionComboBox& combo, QPainter* painter,
                       const QWidget* widget)
{
    const QRect editRect = style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, widget);
    const TScopedPainterState state(painter);
    painter->setClipRect(editRect);
    QRect textRect = editRect;
    if (!combo.currentIcon.isNull() && !IsSameIcon(combo.currentIcon, GetNamedIcon("nil 16"))) {
        const QIcon icon = MakeThemeAwareIcon(combo.currentIcon, widget, 1);
        const QIcon::Mode mode = (combo.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = icon.pixmap(combo.iconSize, ControlPixelRatio(painter), mode, QIcon::Off);
        const QRect strip = QStyle::alignedRect(combo.direction, Qt::AlignLeft | Qt::AlignVCenter,
                                                QSize(combo.iconSize.width() + 4, editRect.height()), editRect);
        const QSize pixmapSize = pixmap.deviceIndependentSize().toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmapSize, strip), pixmap);
        const int shift = combo.iconSize.width() + 4;
        if (combo.direction == Qt::RightToLeft)
            textRect.setRight(textRect.right() - shift);
        else
            textRect.setLeft(textRect.left() + shift);
    }
    if (!combo.editable && !combo.currentText.isEmpty()) {
        style->drawItemText(painter, textRect.adjusted(1, 1, -1, -1),
                            QStyle::visualAlignment(combo.direction, Qt::AlignLeft | Qt::AlignVCenter), combo.palette,
                            combo.state & QStyle::State_Enabled, combo.currentText, QPalette::Text);
    }
}

void DrawShapedFrameLine(const QStyleOptionFrame& frame, QPainter* painter)
{
    const QColor first = ControlRoleColor(EStyleColor::WindowElements_GroupBoxWidgetFrames);
    const QColor second = first.lighter(150);
    const QRect& rect = frame.rect;
    const TScopedPainterState state(painter);
    if (frame.frameShape == QFrame::HLine) {
        const int y = rect.top() + rect.height() / 2;
        painter->setPen(first);
        painter->drawLine(rect.left(), y, rect.right() + 1, y);
        painter->setPen(second);
        painter->drawLine(rect.left(), y + 1, rect.right() + 1, y + 1);
    } else {
        const int x = rect.left() + rect.width() / 2;
        painter->setPen(first);
        painter->drawLine(x, rect.top(), x, rect.bottom() + 1);
        painter->setPen(second);
        painter->drawLine(x + 1, rect.top(), x + 1, rect.bottom() + 1);
    }
}

void DrawSizeGripImage(const QStyleOptionSizeGrip& grip, QPainter* painter, const QWidget* widget)
{
    const bool floatingPanel = widget && ControlInherits(widget->parentWidget(), "TPanelFrame");
    QPixmap image = GetStyleImage(floatingPanel ? "window/gripper_floating_panel" : "window/gripper_dialog");
    if (image.isNull())
        return;
    const int ratio = std::max(1, int(image.devicePixelRatio()));
    const QSize size = image.size() / ratio;
    const QRect target(grip.rect.right() - size.width() - 1, grip.rect.bottom() - size.height() - 1, size.width(),
                       size.height());
    const TScopedPainterState state(painter);
    if (grip.corner == Qt::BottomLeftCorner) {
        // Mirrored about the target's vertical middle.
        painter->translate(target.left() + target.right() + 1, 0);
        painter->scale(-1, 1);
    }
    painter->drawPixmap(target, image);
}

void DrawCompositeMenuGrip(const QStyleOption& option, QPainter* painter)
{
    const QPixmap status = GetStyleImage("controls/menu/StatusBar");
    if (!status.isNull())
        DrawNinePatch(status, painter, option.rect, status.rect(), 1, 1, 1, 1);
    const QPixmap gripper = GetStyleImage("controls/menu/ResizeGripper");
    if (gripper.isNull())
        return;
    // As large as its pixels, whatever its ratio.
    const QRect target(option.rect.right() - gripper.width(), option.rect.bottom() - gripper.height(),
                       gripper.width(), gripper.height());
    painter->drawPixmap(target, gripper, gripper.rect());
}

} // namespace

void TModernStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (!option || !painter) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QStyle* style = proxy();
    if (DrawTabMenuRibbonControl(style, element, option, painter, widget))
        return;
    switch (element) {
    case CE_PushButton:
        QCommonStyle::drawControl(element, option, painter, widget);
        return;
    case CE_PushButtonBevel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && (button->features & QStyleOptionButton::Flat) && (button->state & State_MouseOver)) {
            const TScopedPainterState state(painter);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(button->palette.mid().color(), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button->rect.adjusted(0, 0, -1, -1)).translated(0.5, 0.5), 3, 3);
            return;
        }
        break;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
            DrawPushButtonLabel(style, *button, painter, widget);
        return;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton copy = *button;
            copy.icon = MakeThemeAwareIcon(button->icon, widget, 2);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ProgressBarGroove: {
        const TScopedPainterState state(painter);
        painter->fillRect(option->rect, option->palette.brush(QPalette::Active, QPalette::Base));
        painter->setPen(ControlRoleColor(EStyleColor::Controls_EditBorder));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            const bool bottomToTop = bar->bottomToTop;
            const bool busy = bar->minimum == 0 && bar->maximum == 0;
            if (!bottomToTop && !busy && bar->progress == bar->minimum)
                return;
        }
        break;
    case CE_MenuEmptyArea:
    case CE_MenuBarEmptyArea:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
    case CE_ToolBar:
        return;
    case CE_ToolButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const bool textShown = !button->text.isEmpty() && button->toolButtonStyle != Qt::ToolButtonIconOnly;
            const TScopedPainterState state(painter);
            if (textShown)
                DrawToolButtonText(style, *button, painter, widget);
            const bool arrow = button->features & QStyleOptionToolButton::Arrow;
            if ((!button->icon.isNull() && button->toolButtonStyle != Qt::ToolButtonTextOnly) || arrow)
                DrawToolButtonIcon(style, *button, painter, widget, textShown);
            DrawToolButtonArrow(style, *button, painter, widget);
            return;
        }
        break;
    case CE_Header:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            const TScopedPainterState state(painter);
            painter->setClipRect(header->rect);
            style->drawControl(CE_HeaderSection, header, painter, widget);
            QStyleOptionHeader label = *header;
            if (const TStyleColors* colors = CurrentStyleColors())
                label.palette = colors->itemViewPalette;
            label.rect = style->subElementRect(SE_HeaderLabel, header, widget);
            if (label.rect.isValid())
                style->drawControl(CE_HeaderLabel, &label, painter, widget);
            if (header->sortIndicator != QStyleOptionHeader::None) {
                QStyleOptionHeader arrow = *header;
                arrow.rect = style->subElementRect(SE_HeaderArrow, header, widget);
                style->drawPrimitive(PE_IndicatorHeaderArrow, &arrow, painter, widget);
            }
            return;
        }
        break;
    case CE_HeaderSection:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
            DrawHeaderSection(*header, painter);
        return;
    case CE_HeaderLabel:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            if (!header->text.isEmpty() || header->icon.isNull()) {
                QStyleOptionHeader copy = *header;
                copy.state |= State_On;
                copy.palette.setColor(QPalette::ButtonText, ControlRoleColor(EStyleColor::ItemView_HeaderText));
                copy.rect.setRight(copy.rect.right() - 1);
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
            const int extent = style->pixelMetric(PM_SmallIconSize, header, widget);
            const QIcon::Mode mode = (header->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
            const QPixmap pixmap =
                header->icon.pixmap(QSize(extent, extent), ControlPixelRatio(painter), mode, QIcon::Off);
            const QRect area = header->rect.adjusted(0, 0, -1, 0);
            const TScopedPainterState state(painter);
            painter->setClipRect(area);
            painter->drawPixmap(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmap.deviceIndependentSize().toSize(), area),
                pixmap);
            return;
        }
        break;
    case CE_HeaderEmptyArea:
        DrawHeaderEmptyArea(*option, painter);
        return;
    case CE_ToolBoxTab:
        if (qstyleoption_cast<const QStyleOptionToolBox*>(option)) {
            style->drawControl(CE_ToolBoxTabShape, option, painter, widget);
            style->drawControl(CE_ToolBoxTabLabel, option, painter, widget);
            return;
        }
        break;
    case CE_ToolBoxTabShape:
        DrawControlStripFrame(painter, option->rect, "controls/toolbutton/style1/grey/single",
                              ToolBoxTabFrame(option->state), 5, 2);
        return;
    case CE_ToolBoxTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionToolBox*>(option)) {
            const QPalette::ColorGroup group = !(tab->state & State_Enabled) ? QPalette::Disabled
                                               : (tab->state & State_Active)  ? QPalette::Active
                                                                              : QPalette::Inactive;
            const TStyleColors* colors = CurrentStyleColors();
            const QColor color = (colors ? colors->basePalette : tab->palette).color(group, QPalette::ButtonText);
            QStyleOptionToolBox copy = *tab;
            copy.palette.setColor(QPalette::Active, QPalette::ButtonText, color);
            copy.icon = ColorizeIcon(tab->icon, color);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_SizeGrip:
        if (const auto* grip = qstyleoption_cast<const QStyleOptionSizeGrip*>(option))
            DrawSizeGripImage(*grip, painter, widget);
        return;
    case CE_Splitter:
        if (ControlInherits(widget, "TDockSplitter")) {
            const bool hovered = (option->state & State_Enabled) && (option->state & State_MouseOver);
            painter->fillRect(option->rect, ControlRoleColor(hovered ? EStyleColor::WindowElements_DockSplitterHilited
                                                                     : EStyleColor::WindowElements_DockSplitter));
        } else {
            DrawSplitterGrip(*option, painter);
        }
        return;
    case CE_DockWidgetTitle:
        if (const auto* title = qstyleoption_cast<const TStyleOptionDockTitle*>(option)) {
            DrawDockTitle(style, *title, painter, widget);
            return;
        }
        break;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            DrawScrollBarLine(element, *slider, painter);
            return;
        }
        break;
    case CE_ScrollBarSlider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            DrawScrollBarSlider(*slider, painter);
            return;
        }
        break;
    case CE_ComboBoxLabel:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            DrawComboBoxLabel(style, *combo, painter, widget);
            return;
        }
        break;
    case CE_ShapedFrame: {
        const QVariant shaped = widget ? widget->property("_cm_Pixmap") : QVariant();
        if (shaped.canConvert<QPixmap>() && !shaped.value<QPixmap>().isNull()) {
            const QPixmap pixmap = shaped.value<QPixmap>();
            DrawNinePatch(pixmap, painter, option->rect, pixmap.rect(), 3, 3, 3, 3);
            break;
        }
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            DrawShapedFrameLine(*frame, painter);
            return;
        }
        break;
    }
    default:
        if (element == CE_CompositeMenuGrip) {
            if (qstyleoption_cast<const QStyleOptionSizeGrip*>(option)) {
                DrawCompositeMenuGrip(*option, painter);
                return;
            }
        }
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
