#include "lib.qtx/source/style/tab_menu_drawing.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/dialogs/painting/caption_text.h"
#include "lib.qtx/source/dialogs/painting/frames.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/icon_pixels.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/menus/menu_item_option.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/modern_style_primitives.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/style_geometry.h"
#include "lib.qtx/source/style/tool_button_panel.h"

#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <algorithm>

// Helpers of this file sit in a named namespace: the library is a unity
// build and the other style sources keep helpers of their own.
namespace menus_tabs_drawing {

QColor RoleColor(EStyleColor role)
{
    const TStyleColors* colors = CurrentStyleColors();
    return colors ? colors->color(role) : QColor();
}

bool Inherits(const QWidget* widget, const char* className)
{
    return widget && widget->inherits(className);
}

bool HasAncestor(const QWidget* widget, const char* className)
{
    for (const QWidget* current = widget ? widget->parentWidget() : nullptr; current;
         current = current->parentWidget()) {
        if (current->inherits(className))
            return true;
    }
    return false;
}

qreal PixelRatio(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->devicePixelRatio() : 1.0;
}

int MnemonicFlag(const QStyle* style, const QStyleOption* option, const QWidget* widget)
{
    return style->styleHint(QStyle::SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                          : Qt::TextHideMnemonic;
}

QFont StyleFont(int role, int variant, const QFont& fallback)
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->font(role, variant);
    QFont font = fallback;
    font.setBold(variant == TFontRegistry::Bold);
    return font;
}

// Frame of a strip of count frames stacked vertically, within the source
// columns given (the whole width when null).
void DrawStripPart(QPainter* painter, const QRect& target, const QPixmap& strip, int frame, int count, int border,
                   int trimLeft = 0, int trimRight = 0)
{
    if (strip.isNull() || count <= 0)
        return;
    const int frameHeight = strip.height() / count;
    const int ratio = std::max(1, int(strip.devicePixelRatio()));
    const QRect source(trimLeft * ratio, frame * frameHeight, strip.width() - (trimLeft + trimRight) * ratio,
                       frameHeight);
    DrawNinePatch(strip, painter, target, source, border, border, border, border);
}

// A pixmap recoloured in the colour, cached by pixmap and colour.
QPixmap TintedPixmap(const QPixmap& pixmap, const QColor& color)
{
    if (pixmap.isNull() || !color.isValid())
        return pixmap;
    const QString key = QStringLiteral("tab_tint_%1_%2").arg(pixmap.cacheKey()).arg(color.rgba(), 0, 16);
    return GetCachedPixmap(key, [&] { return ColorizePixmap(pixmap, color); });
}

// ---- Tabs.

int TabBarModeOf(const QWidget* tabBar)
{
    return Inherits(tabBar, "TTabBar") ? tabBar->property("mode").toInt() : 0;
}

bool IsVerticalShape(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest ||
           shape == QTabBar::TriangularEast;
}

bool IsWestShape(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest;
}

bool IsSouthShape(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth;
}

bool TabSelected(const QStyleOptionTab& tab, const QWidget* widget)
{
    if (Inherits(widget, "TEdgeTabBar")) {
        if (const auto& hook = TabMenuDrawingHooks().edgeTabSelected)
            return hook(qobject_cast<const QTabBar*>(widget), tab.rect);
    }
    return tab.state & QStyle::State_Selected;
}

void DrawTabShape(const QStyle* style, const QStyleOptionTab& tab, QPainter* painter, const QWidget* widget)
{
    if (tab.rect.width() <= 1)
        return;
    const ETabLook look = TabLookOf(widget);
    const QPixmap image = GetStyleImage(TabImagePath(look));
    const bool selected = TabSelected(tab, widget);
    const bool hovered = (tab.state & QStyle::State_MouseOver) && (tab.state & QStyle::State_Enabled);
    const bool pressed = tab.state & QStyle::State_Sunken;
    const bool active = look == ETabLook::File
                            ? (widget && widget->parentWidget() &&
                               widget->parentWidget()->property("_cm_ActiveGroup").isValid())
                            : bool(tab.state & QStyle::State_Active);
    const int frame = TabShapeFrame(selected, hovered || pressed, active);

    const bool vertical = IsVerticalShape(tab.shape);
    const QSize size = vertical ? tab.rect.size().transposed() : tab.rect.size();
    const int ratio = std::max(1, int(image.isNull() ? 1.0 : image.devicePixelRatio()));
    QPixmap offscreen(size * ratio);
    offscreen.setDevicePixelRatio(ratio);
    offscreen.fill(Qt::transparent);
    {
        QPainter frames(&offscreen);
        const int overlapHalf = style->pixelMetric(PM_FileGroupTabOverlap, &tab, widget) / 2;
        int trimLeft = 0;
        int trimRight = 0;
        if (look == ETabLook::Dialog && !selected && tab.position != QStyleOptionTab::End &&
            tab.position != QStyleOptionTab::OnlyOneTab && tab.selectedPosition != QStyleOptionTab::NextIsSelected)
            trimRight = 1;
        const bool first = tab.tabIndex >= 0 ? tab.tabIndex == 0
                                             : (tab.position == QStyleOptionTab::Beginning ||
                                                tab.position == QStyleOptionTab::OnlyOneTab);
        if (look == ETabLook::FileGroup && first)
            trimLeft = overlapHalf;
        DrawStripPart(&frames, QRect(QPoint(0, 0), size), image, frame, 5, 5, trimLeft, trimRight);

        const auto& hintHook = TabMenuDrawingHooks().tabHintColor;
        const int hint = (look == ETabLook::File || look == ETabLook::FileGroup) && hintHook
                             ? hintHook(qobject_cast<const QTabBar*>(widget), tab.tabIndex)
                             : 0;
        if (const char* hintPath = TabHintImagePath(hint)) {
            const QPixmap hintImage = GetStyleImage(hintPath);
            if (!hintImage.isNull()) {
                const int frameHeight = hintImage.height() / 2;
                const QRect source(0, (active ? 0 : 1) * frameHeight, hintImage.width(), frameHeight);
                const QSizeF shown = QSizeF(source.size()) / hintImage.devicePixelRatio();
                int right = size.width() - 1 - overlapHalf;
                if (look == ETabLook::File || !selected)
                    right -= 1;
                const int top = look == ETabLook::File ? 3 : (!selected ? 4 : 0);
                const QRectF target(right + 1 - shown.width(), top, shown.width(), shown.height());
                frames.drawPixmap(target, hintImage, source);
            }
        }
    }

    QTransform turn;
    switch (tab.shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        turn.scale(1, -1);
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        turn.rotate(-90);
        turn.scale(-1, 1);
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        turn.rotate(90);
        break;
    default:
        break;
    }
    QPixmap shaped = turn.isIdentity() ? offscreen : offscreen.transformed(turn);
    shaped.setDevicePixelRatio(ratio);
    painter->drawPixmap(tab.rect, shaped);
}

QColor TabTextColor(const QStyleOptionTab& tab, const QWidget* widget)
{
    const auto* tabBar = qobject_cast<const QTabBar*>(widget);
    if (Inherits(widget, "TTabBar")) {
        if (const auto& hook = TabMenuDrawingHooks().tabTextColor) {
            if (const QColor mapped = hook(tabBar, tab.tabIndex); mapped.isValid())
                return mapped;
        }
    }
    const bool enabled = tab.state & QStyle::State_Enabled;
    const bool hovered = tab.state & QStyle::State_MouseOver;
    const bool selected = TabSelected(tab, widget);
    if (Inherits(widget, "TEdgeTabBar")) {
        if (selected || (hovered && enabled))
            return RoleColor(EStyleColor::Tabs_DockTextSelected);
        return RoleColor(enabled ? EStyleColor::Tabs_DockText : EStyleColor::Tabs_DockTextDisabled);
    }
    EStyleColor text = EStyleColor::Tabs_DialogText;
    EStyleColor textSelected = EStyleColor::Tabs_DialogTextSelected;
    EStyleColor textDisabled = EStyleColor::Tabs_DialogTextDisabled;
    const int mode = TabBarModeOf(widget);
    const bool programBar = Inherits(widget, "TTabBar");
    if ((programBar && (mode == 1 || mode == 2)) || (widget && widget->property("_cm_TabTextAltColors").isValid())) {
        text = EStyleColor::Tabs_DocumentText;
        textSelected = EStyleColor::Tabs_DocumentTextSelected;
        textDisabled = EStyleColor::Tabs_DocumentTextDisabled;
    } else if (programBar) {
        text = EStyleColor::Tabs_DockText;
        textSelected = EStyleColor::Tabs_DockTextSelected;
        textDisabled = EStyleColor::Tabs_DockTextDisabled;
    }
    if (!enabled)
        return RoleColor(textDisabled);
    return RoleColor((hovered || selected) ? textSelected : text);
}

void DrawTabIcon(const QStyle* style, const QStyleOptionTab& tab, QPainter* painter, const QWidget* widget)
{
    if (tab.icon.isNull())
        return;
    const bool enabled = tab.state & QStyle::State_Enabled;
    const bool hovered = tab.state & QStyle::State_MouseOver;
    const bool selected = TabSelected(tab, widget);
    const QIcon icon = MakeThemeAwareIcon(tab.icon, widget, 1);
    QSize iconSize = tab.iconSize;
    if (!iconSize.isValid()) {
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, &tab, widget);
        iconSize = QSize(extent, extent);
    }
    QPixmap pixmap = GetCachedIconPixmap(icon, iconSize, enabled ? QIcon::Normal : QIcon::Disabled,
                                         selected ? QIcon::On : QIcon::Off);
    const bool edgeBar = Inherits(widget, "TEdgeTabBar");
    const int mode = TabBarModeOf(widget);
    const bool programBar = Inherits(widget, "TTabBar");
    if (enabled && ((programBar && mode == 2) || edgeBar) && !IconOnStateDiffers(tab.icon, false))
        pixmap = TintedPixmap(pixmap, RoleColor((hovered || selected) ? EStyleColor::Tabs_DocumentTextSelected
                                                                      : EStyleColor::Tabs_DocumentText));
    if (enabled && ((programBar && mode == 0) || edgeBar))
        pixmap = TintedPixmap(pixmap, RoleColor((hovered || selected) ? EStyleColor::Tabs_DockSelectedIconColor
                                                                      : EStyleColor::Tabs_DockText));
    const QRect iconRect = style->subElementRect(SE_TabBarTabIcon, &tab, widget);
    painter->drawPixmap(iconRect.topLeft(), pixmap);
}

void DrawTabLabel(const QStyle* style, const QStyleOptionTab& tab, QPainter* painter, const QWidget* widget)
{
    const TScopedPainterState state(painter);
    if (IsVerticalShape(tab.shape)) {
        if (IsWestShape(tab.shape)) {
            painter->translate(tab.rect.left(), tab.rect.bottom() + 1);
            painter->rotate(-90);
        } else {
            painter->translate(tab.rect.right() + 1, tab.rect.top());
            painter->rotate(90);
        }
    }
    const QColor color = TabTextColor(tab, widget);
    const auto* tabBar = qobject_cast<const QTabBar*>(widget);
    int alignment = Qt::AlignCenter;
    if (Inherits(widget, "TTabBar") && widget->property("_cm_SingleTabIsWide").isValid() && tabBar &&
        tabBar->count() == 1)
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    alignment |= MnemonicFlag(style, &tab, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_TabBarTabText, &tab, widget);

    QString caption;
    if (Inherits(widget, "TTabBar") || Inherits(widget, "TEdgeTabBar")) {
        if (const auto& hook = TabMenuDrawingHooks().tabCaption)
            caption = hook(tabBar, tab.text);
    }
    if (!caption.isEmpty()) {
        TTwoPartCaption(caption, color, color, 0).paint(painter, textRect);
    } else {
        QPalette palette = tab.palette;
        palette.setColor(QPalette::WindowText, color);
        style->drawItemText(painter, textRect, alignment, palette, true, tab.text, QPalette::WindowText);
    }
    DrawTabIcon(style, tab, painter, widget);
}

// ---- Menus.

int MenuKind(const QWidget* menu)
{
    if (!Inherits(menu, "TMenu"))
        return 1;
    if (const auto& hook = StyleGeometryHooks().menuItemMetrics)
        return hook(menu).kind;
    const QVariant kind = menu->property("menuKind");
    return kind.isValid() ? kind.toInt() : 1;
}

bool IsInlineMenu(const QWidget* menu)
{
    return Inherits(menu, "TMenu") && MenuKind(menu) == 2;
}

// A TMenu's showShortcutText member; on for every other menu.
bool ShowsShortcutText(const QWidget* menu)
{
    if (!Inherits(menu, "TMenu"))
        return true;
    const QVariant shown = menu->property("showShortcutText");
    return !shown.isValid() || shown.toBool();
}

int SeparatorExtraLength(const QWidget* menu)
{
    return Inherits(menu, "TMenu") ? menu->property("separatorExtraLength").toInt() : 0;
}

int MenuIconExtent(const QStyle* style, const QStyleOption* option, const QWidget* widget, int smallerSide)
{
    const int large = style->pixelMetric(QStyle::PM_LargeIconSize, option, widget);
    return smallerSide < large ? style->pixelMetric(QStyle::PM_SmallIconSize, option, widget) : large;
}

QRect CenteredIn(const QSize& size, const QRect& area)
{
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
}

void DrawMenuItem(const QStyle* style, const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget)
{
    const int checkColumn = MenuIconColumnWidth(style, &item, widget) + 8;
    const bool enabled = item.state & QStyle::State_Enabled;
    const bool selected = item.state & QStyle::State_Selected;
    const QRect& rect = item.rect;
    if (selected && item.menuItemType != QStyleOptionMenuItem::Separator) {
        QStyleOptionViewItem box;
        box.QStyleOption::operator=(item);
        const bool rounded = Inherits(widget, "TMenu") && widget->testAttribute(Qt::WA_TranslucentBackground);
        DrawSelectionBox(box, painter, widget, rounded ? 6 : 0);
    }
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        DrawMenuSeparator(style, item, painter, widget);
        return;
    }

    QColor color = RoleColor(EStyleColor::Menu_Text);
    if (MenuItemUsesOptionTextColor(&item))
        color = item.palette.color(QPalette::Text);
    if (IsInlineMenu(widget))
        color = RoleColor(EStyleColor::Menu_TextInline);
    if (!enabled)
        color = RoleColor(EStyleColor::Menu_TextDisabled);

    const QRect checkArea = QStyle::visualRect(item.direction, rect,
                                               QRect(rect.left(), rect.top(), checkColumn, rect.height()));
    if (!item.icon.isNull()) {
        const int extent =
            MenuIconExtent(style, &item, widget, std::min(checkColumn + 4, rect.height() + 4));
        QIcon icon = item.icon;
        if (!enabled)
            AddColoredIconVariant(icon, RoleColor(EStyleColor::Menu_TextDisabled), QIcon::Disabled, QIcon::Off);
        icon = MakeThemeAwareIcon(icon, widget, 1);
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
        const QPixmap pixmap = icon.pixmap(QSize(extent, extent), PixelRatio(painter), mode, QIcon::Off);
        const QRect iconRect = CenteredIn(pixmap.deviceIndependentSize().toSize(), checkArea);
        if (item.checked) {
            const QRect behind(iconRect.left() - 2, rect.top() + 1, iconRect.width() + 4, rect.height() - 2);
            DrawStyleStripFrame(painter, behind, GetStyleImage("controls/indicator/check_box"), enabled ? 0 : 3, 4,
                                QMargins(2, 2, 2, 2));
        }
        painter->drawPixmap(iconRect, pixmap);
    } else if (item.checkType != QStyleOptionMenuItem::NotCheckable) {
        QStyleOptionMenuItem check = item;
        check.rect = QStyle::visualRect(item.direction, rect,
                                        QRect(QPoint(rect.left() + 2, rect.top() + 2),
                                              QPoint(rect.left() + checkColumn - 3, rect.bottom() - 2)));
        check.state = (item.state & QStyle::State_Enabled) | (item.checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, painter, widget);
    }

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip |
                      MnemonicFlag(style, &item, widget);
    const QRect textArea(QPoint(rect.left() + checkColumn + 5, rect.top() + 2),
                         QPoint(rect.left() + rect.width() - item.reservedShortcutWidth - 13,
                                rect.top() + rect.height() - 3));
    if (!item.text.isEmpty() && textArea.isValid()) {
        const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
        const QString text = tab < 0 ? item.text : item.text.left(tab);
        const TScopedPainterState state(painter);
        painter->setPen(color);
        if (tab >= 0 && ShowsShortcutText(widget)) {
            const QRect shortcutArea(QPoint(textArea.right(), textArea.top()),
                                     QPoint(rect.right(), textArea.bottom()));
            painter->drawText(QStyle::visualRect(item.direction, rect, shortcutArea), flags, item.text.mid(tab + 1));
        }
        QFont font = item.font;
        if (item.menuItemType == QStyleOptionMenuItem::DefaultItem)
            font.setBold(true);
        painter->setFont(font);
        painter->drawText(QStyle::visualRect(item.direction, rect, textArea), flags, text);
    }

    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        const int h = rect.height();
        const int extent = (h - 4) / 2;
        const QRect arrowRect(rect.left() + rect.width() - 9 - extent, rect.top() + h / 2 - (h - 4) / 4, extent,
                              extent);
        QStyleOption arrow;
        arrow.QStyleOption::operator=(item);
        arrow.rect = QStyle::visualRect(item.direction, rect, arrowRect);
        arrow.state = item.state & QStyle::State_Enabled;
        style->drawPrimitive(item.direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                               : QStyle::PE_IndicatorArrowRight,
                             &arrow, painter, widget);
    }
}

// ---- Menu bars.

void DrawMenuBarItemPanel(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget)
{
    TStyleOptionGroupButton button;
    button.QStyleOption::operator=(item);
    button.version = TStyleOptionGroupButton::Version;
    if (item.state & QStyle::State_Selected)
        button.state |= QStyle::State_MouseOver;
    button.groupStyle = 0;
    button.groupColor = 0;
    button.groupSplit = 1;
    button.groupPosition = int(EGroupPosition::Single);
    if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        const QList<QAction*> actions = bar->actions();
        if (actions.size() > 1) {
            for (qsizetype i = 0; i < actions.size(); ++i) {
                if (bar->actionGeometry(actions.at(i)) != item.rect)
                    continue;
                button.groupPosition = int(i == 0                    ? EGroupPosition::Left
                                           : i == actions.size() - 1 ? EGroupPosition::Right
                                                                     : EGroupPosition::Center);
                break;
            }
        }
    }
    DrawToolButtonPanel(button, painter, widget);
}

void DrawMenuBarItemLabel(const QStyle* style, const QStyleOptionMenuItem& item, QPainter* painter,
                          const QWidget* widget)
{
    QRect rect = item.rect;
    const bool inToolWindow = HasAncestor(widget, "TToolWindow");
    if (inToolWindow)
        rect.setRight(rect.right() - style->pixelMetric(PM_CaptionMenuBarItemExtraWidth, &item, widget));
    const TStyleColors* colors = CurrentStyleColors();
    const QWidget* window = widget ? widget->window() : nullptr;
    QPalette palette = item.palette;
    if (colors && !(Inherits(widget, "TWindowsMenuBar") && window && !window->isFullScreen())) {
        palette = !inToolWindow && !(window && window->property("_cm_BackgroundStyle").isValid())
                      ? colors->mainMenuBarPalette
                      : colors->toolWindowMenuBarPalette;
        if (widget)
            palette.setCurrentColorGroup(widget->palette().currentColorGroup());
    }
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip | MnemonicFlag(style, &item, widget);
    const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, &item, widget);
    const QPixmap pixmap = item.icon.isNull() ? QPixmap()
                                              : item.icon.pixmap(QSize(extent, extent), PixelRatio(painter),
                                                                 QIcon::Normal, QIcon::Off);
    if (!pixmap.isNull()) {
        style->drawItemPixmap(painter, rect, flags, pixmap);
        return;
    }
    const bool enabled = item.state & QStyle::State_Enabled;
    const QPalette::ColorRole role = !enabled                                    ? QPalette::Text
                                     : (item.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                               : QPalette::ButtonText;
    style->drawItemText(painter, rect, flags, palette, enabled, item.text, role);
}

// ---- Ribbon.

void DrawRibbonTabLabel(const QStyle* style, const QStyleOptionHeader& header, QPainter* painter,
                        const QWidget* widget)
{
    const TScopedPainterState state(painter);
    const QFont font = StyleFont(8, TFontRegistry::Bold, painter->font());
    painter->setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | MnemonicFlag(style, &header, widget);
    const QRect& rect = header.rect;
    const int textWidth = QFontMetrics(font).size(flags, header.text).width();
    const bool enabled = header.state & QStyle::State_Enabled;
    const bool selected = header.state & QStyle::State_Selected;
    const bool hovered = header.state & QStyle::State_MouseOver;

    int textLeft = rect.left() + (rect.width() - textWidth) / 2;
    if (!header.icon.isNull()) {
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, &header, widget);
        QPixmap pixmap = header.icon.pixmap(QSize(extent, extent), PixelRatio(painter),
                                            enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        if (!Inherits(widget, "TRibbonMainButton"))
            pixmap = ColorizePixmap(pixmap, RoleColor(selected ? EStyleColor::Ribbon_TabTextSelected
                                                               : EStyleColor::Ribbon_TabText));
        const QSize iconSize = pixmap.deviceIndependentSize().toSize();
        const int gap = (rect.width() - iconSize.width() - textWidth) / 5;
        const QRect iconRect(rect.left() + 2 * gap, rect.top() + (rect.height() - iconSize.height()) / 2,
                             iconSize.width(), iconSize.height());
        painter->drawPixmap(iconRect, pixmap);
        textLeft = rect.left() + iconSize.width() + 3 * gap;
    }
    QColor color = RoleColor(EStyleColor::Ribbon_TabText);
    if (selected)
        color = RoleColor(EStyleColor::Ribbon_TabTextSelected);
    else if (hovered)
        color = RoleColor(EStyleColor::Ribbon_TabTextHovered);
    QPalette palette = header.palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, RoleColor(EStyleColor::Ribbon_TabTextDisabled));
    palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    const QRect textRect(QPoint(textLeft, rect.top()), rect.bottomRight());
    style->drawItemText(painter, textRect, flags, palette, enabled, header.text, QPalette::WindowText);
}

bool DrawRibbonMainButtonLabel(const QStyle* style, const QStyleOptionToolButton& button, QPainter* painter,
                               const QWidget* widget)
{
    if (button.toolButtonStyle == Qt::ToolButtonIconOnly && !button.icon.isNull()) {
        const QPixmap pixmap = button.icon.pixmap(button.iconSize, PixelRatio(painter),
                                                  (button.state & QStyle::State_Enabled) ? QIcon::Normal
                                                                                         : QIcon::Disabled,
                                                  (button.state & QStyle::State_MouseOver) ? QIcon::On : QIcon::Off);
        painter->drawPixmap(CenteredIn(pixmap.deviceIndependentSize().toSize(), button.rect), pixmap);
        return true;
    }
    if (button.text.isNull())
        return false;
    QStyleOptionHeader header;
    header.rect = button.rect;
    header.text = button.text;
    header.icon = button.icon;
    header.direction = button.direction;
    header.state = button.state;
    header.palette = button.palette;
    header.fontMetrics = button.fontMetrics;
    style->drawControl(CE_RibbonTabLabel, &header, painter, widget);
    return true;
}

void DrawRibbonPanelBackground(const QStyleOption& option, QPainter* painter)
{
    if (option.type != SO_RibbonPanel)
        return;
    const QPixmap section = GetStyleImage("ribbon/panel/section");
    if (!section.isNull())
        DrawNinePatch(section, painter, option.rect, section.rect(), 1, 1, 1, 2);
    const auto* panel = static_cast<const TStyleOptionRibbonPanel*>(&option);
    if (option.version >= TStyleOptionRibbonPanel::Version && panel->extraRect.isValid() &&
        !panel->extraPixmap.isNull())
        painter->drawPixmap(panel->extraRect, panel->extraPixmap);
}

void DrawRibbonPanelCaption(const QStyle* style, const QStyleOptionGroupBox& box, QPainter* painter,
                            const QWidget* widget)
{
    const QPixmap separator = GetStyleImage("ribbon/panel/separator");
    if (!separator.isNull())
        DrawNinePatch(separator, painter, box.rect, separator.rect(), 0, 0, 2, 0);
    const int captionHeight = box.lineWidth;
    const QRect band(box.rect.left(), box.rect.bottom() - captionHeight + 1, box.rect.width(), captionHeight);
    const QPixmap caption = GetStyleImage("ribbon/panel/caption");
    if (!caption.isNull())
        DrawNinePatch(caption, painter, band.adjusted(0, 0, -3, 0), caption.rect(), 0, 1, 0, 0);
    QRect textArea = band;
    if (box.textAlignment & Qt::AlignLeft)
        textArea.setLeft(band.left() + band.width() / 2);
    if (Inherits(widget, "TRibbonPanel")) {
        if (const auto& hook = TabMenuDrawingHooks().ribbonPanelOptionButtonWidth)
            textArea.setRight(textArea.right() - hook(widget));
    }
    const TScopedPainterState state(painter);
    painter->setFont(StyleFont(2, TFontRegistry::Regular, painter->font()));
    const TStyleColors* colors = CurrentStyleColors();
    const QPalette palette = colors ? colors->ribbonCaptionPalette : box.palette;
    style->drawItemText(painter, textArea, int(box.textAlignment) | Qt::TextHideMnemonic, palette,
                        box.state & QStyle::State_Enabled, box.text, QPalette::WindowText);
}

void DrawRibbonFoldedPanelButton(const QStyle* style, const QStyleOptionToolButton& button, QPainter* painter,
                                 const QWidget* widget)
{
    const QRect& rect = button.rect;
    const bool enabled = button.state & QStyle::State_Enabled;
    const bool hovered = button.state & QStyle::State_MouseOver;
    const bool hasMenu = button.features & QStyleOptionToolButton::HasMenu;
    const int frame = enabled && hasMenu ? 2 : (enabled && hovered ? 1 : 0);
    DrawStripPart(painter, rect, GetStyleImage("ribbon/panel/folded"), frame, 3, 5);

    if (!button.icon.isNull()) {
        const QIcon::Mode mode = !enabled ? QIcon::Disabled
                                 : (hovered && (button.state & QStyle::State_AutoRaise)) ? QIcon::Active
                                                                                         : QIcon::Normal;
        const QPixmap pixmap = button.icon.pixmap(button.iconSize.boundedTo(rect.size()), PixelRatio(painter), mode,
                                                  (button.state & QStyle::State_On) ? QIcon::On : QIcon::Off);
        const QSize size = pixmap.deviceIndependentSize().toSize();
        int top = rect.top() + 4;
        if (size.width() < 20) {
            const QPixmap plate = GetStyleImage("ribbon/extra/panel/ButtonIcon");
            if (!plate.isNull()) {
                const QSize plateSize = plate.deviceIndependentSize().toSize();
                const QRect plateRect(rect.left() + (rect.width() - plateSize.width()) / 2, rect.top() + 2,
                                      plateSize.width(), plateSize.height());
                painter->drawPixmap(plateRect, plate);
                top = plateRect.top() + 9;
            }
        }
        painter->drawPixmap(QRect(rect.left() + (rect.width() - size.width()) / 2, top, size.width(), size.height()),
                            pixmap);
    }

    const auto [first, second] = SplitTextInTwoLines(button.text);
    const TStyleColors* colors = CurrentStyleColors();
    const int rowHeight = colors ? colors->ribbonRowHeight : 26;
    const int c = 2 * std::max(rowHeight + 1, 22);
    const int bottom = rect.bottom() - style->pixelMetric(PM_RibbonPanelCaptionHeight, &button, widget) + 2;
    QRect area(QPoint(rect.left() + 4, bottom - c + 17), QPoint(rect.right() - 4, bottom));
    const QRect lowerHalf(QPoint(area.left(), area.top() + area.height() / 2), area.bottomRight());
    const int mnemonic = MnemonicFlag(style, &button, widget);
    const QPalette palette = colors ? colors->ribbonCaptionPalette : button.palette;
    QRect firstArea = area;
    if (!second.isEmpty())
        firstArea.setBottom(area.bottom() - (c - 16) / 2);
    style->drawItemText(painter, firstArea, Qt::AlignTop | Qt::AlignHCenter | Qt::TextSingleLine | mnemonic, palette,
                        enabled, first, QPalette::WindowText);
    QStyleOption arrow;
    arrow.QStyleOption::operator=(button);
    if (!second.isEmpty()) {
        style->drawItemText(painter, lowerHalf, Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | mnemonic,
                            palette, enabled, second, QPalette::WindowText);
        const int textWidth = button.fontMetrics.horizontalAdvance(second);
        arrow.rect = QRect(lowerHalf.left() + textWidth + 3, lowerHalf.center().y() - 2, 6, 4);
    } else {
        arrow.rect = QRect(area.center().x() - 1 - 3, area.center().y() + 3, 6, 4);
    }
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
}

} // namespace menus_tabs_drawing

TTabMenuDrawingHooks& TabMenuDrawingHooks()
{
    static TTabMenuDrawingHooks hooks;
    return hooks;
}

ETabLook TabLookOf(const QWidget* tabBar)
{
    if (tabBar && (qobject_cast<const QTabWidget*>(tabBar->parentWidget()) || IsInDialog(tabBar) ||
                   (tabBar->window() && tabBar->window()->property("_cm_DialogStyleTab").isValid())))
        return ETabLook::Dialog;
    switch (menus_tabs_drawing::TabBarModeOf(tabBar)) {
    case 1:
        return ETabLook::File;
    case 2:
        return ETabLook::FileGroup;
    default:
        return ETabLook::ToolWindow;
    }
}

int TabShapeFrame(bool selected, bool hoveredOrPressed, bool active)
{
    if (selected)
        return hoveredOrPressed ? 4 : (active ? 2 : 3);
    return hoveredOrPressed ? 0 : 1;
}

const char* TabImagePath(ETabLook look)
{
    switch (look) {
    case ETabLook::Dialog:
        return "tab/dialog/tab";
    case ETabLook::File:
        return "tab/file/tab";
    case ETabLook::FileGroup:
        return "tab/file_group/tab";
    case ETabLook::ToolWindow:
        break;
    }
    return "tab/toolwindow/tab";
}

const char* TabHintImagePath(int hint)
{
    static constexpr const char* kPaths[] = {"tab/file/hint_green", "tab/file/hint_purple", "tab/file/hint_red",
                                             "tab/file/hint_yellow", "tab/file/hint_white"};
    return hint >= 1 && hint <= 5 ? kPaths[hint - 1] : nullptr;
}

void DrawMenuSeparator(const QStyle* style, const QStyleOptionMenuItem& option, QPainter* painter,
                       const QWidget* widget)
{
    using namespace menus_tabs_drawing;
    if (widget && widget->property("_cm_EmptyMenuSeparator").isValid())
        return;
    const QRect& rect = option.rect;
    const TScopedPainterState state(painter);
    if (option.text.isEmpty()) {
        const bool inlineMenu = IsInlineMenu(widget);
        const QColor first = RoleColor(inlineMenu ? EStyleColor::WindowElements_GroupBoxWidgetFrames
                                                  : EStyleColor::Menu_Separator);
        const QColor second = inlineMenu ? first.lighter(150) : RoleColor(EStyleColor::Menu_SeparatorShadow);
        const int right = rect.left() + rect.width() + SeparatorExtraLength(widget) - 1;
        const int middle = rect.top() + rect.height() / 2;
        painter->setPen(first);
        painter->drawLine(rect.left(), middle - 1, right, middle - 1);
        painter->setPen(second);
        painter->drawLine(rect.left(), middle, right, middle);
        return;
    }
    painter->fillRect(rect, RoleColor(EStyleColor::Menu_LeftVerticalLane));
    if (!option.icon.isNull()) {
        const int checkColumn = MenuIconColumnWidth(style, &option, widget) + 8;
        const int extent = MenuIconExtent(style, &option, widget, std::min(rect.width(), rect.height()));
        const QIcon icon = MakeThemeAwareIcon(option.icon, widget, 1);
        const QPixmap pixmap = icon.pixmap(QSize(extent, extent), PixelRatio(painter), QIcon::Normal, QIcon::Off);
        const QRect column = QStyle::visualRect(option.direction, rect,
                                                QRect(rect.left(), rect.top(), checkColumn, rect.height()));
        painter->drawPixmap(CenteredIn(pixmap.deviceIndependentSize().toSize(), column), pixmap);
    }
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(RoleColor((option.state & QStyle::State_Enabled) ? EStyleColor::Menu_SeparatorText
                                                                      : EStyleColor::Menu_TextDisabled));
    const QRect textRect(QPoint(rect.left() + style->pixelMetric(QStyle::PM_ToolBarIconSize, &option, widget) + 5,
                                rect.top()),
                         rect.bottomRight());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, option.text);
    if (rect.top() >= 10) {
        const QColor separator = RoleColor(EStyleColor::Menu_Separator);
        painter->setPen(separator.lightnessF() > 0.5 ? separator.darker(120) : separator.lighter(110));
        painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    }
}

void DrawGalleryGroupCaption(const QStyle* style, QPainter* painter, const QString& caption, const QRect& rect)
{
    using namespace menus_tabs_drawing;
    const TScopedPainterState state(painter);
    painter->fillRect(rect, RoleColor(EStyleColor::Ribbon_GalleryBackground).darker(110));
    painter->setPen(QColor(197, 197, 197));
    painter->drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    const TStyleColors* colors = CurrentStyleColors();
    const QPalette palette = colors ? colors->basePalette : QApplication::palette();
    style->drawItemText(painter, rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette, true, caption,
                        QPalette::WindowText);
}

bool DrawTabMenuRibbonControl(const QStyle* style, QStyle::ControlElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget)
{
    using namespace menus_tabs_drawing;
    if (!style || !option || !painter)
        return false;
    switch (element) {
    case QStyle::CE_TabBarTab:
        if (!qstyleoption_cast<const QStyleOptionTab*>(option))
            return false;
        style->drawControl(QStyle::CE_TabBarTabShape, option, painter, widget);
        style->drawControl(QStyle::CE_TabBarTabLabel, option, painter, widget);
        return true;
    case QStyle::CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            DrawTabShape(style, *tab, painter, widget);
            return true;
        }
        return false;
    case QStyle::CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            DrawTabLabel(style, *tab, painter, widget);
            return true;
        }
        return false;
    case QStyle::CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            DrawMenuItem(style, *item, painter, widget);
            return true;
        }
        return false;
    case QStyle::CE_MenuBarItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType != QStyleOptionMenuItem::DefaultItem) {
                style->drawControl(CE_MenuBarItemPanel, option, painter, widget);
                style->drawControl(CE_MenuBarItemLabel, option, painter, widget);
            }
            return true;
        }
        return false;
    default:
        break;
    }
    if (element == CE_MenuBarItemPanel) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item)
            return false;
        DrawMenuBarItemPanel(*item, painter, widget);
        if (item->state & QStyle::State_Selected) {
            QStyleOption arrow;
            arrow.QStyleOption::operator=(*item);
            arrow.state |= QStyle::State_Enabled;
            arrow.rect = QRect(item->rect.right() - 7 - 5, item->rect.bottom() - 7 - 5, 6, 6);
            style->drawPrimitive(PE_IndicatorCornerArrow, &arrow, painter, widget);
        }
        return true;
    }
    if (element == CE_MenuBarItemLabel) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item)
            return false;
        DrawMenuBarItemLabel(style, *item, painter, widget);
        return true;
    }
    if (element == CE_RibbonTabLabel) {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header)
            return false;
        DrawRibbonTabLabel(style, *header, painter, widget);
        return true;
    }
    if (element == CE_RibbonMainButtonLabel) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        return button && DrawRibbonMainButtonLabel(style, *button, painter, widget);
    }
    if (element == CE_RibbonPanelBackground) {
        DrawRibbonPanelBackground(*option, painter);
        return true;
    }
    if (element == CE_RibbonPanelCaption) {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box)
            return false;
        DrawRibbonPanelCaption(style, *box, painter, widget);
        return true;
    }
    if (element == CE_RibbonFoldedPanelButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (!button)
            return false;
        DrawRibbonFoldedPanelButton(style, *button, painter, widget);
        return true;
    }
    return false;
}
