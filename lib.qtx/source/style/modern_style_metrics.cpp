#include "lib.qtx/source/style/modern_style.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"
#include "lib.qtx/source/style/style_geometry.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <algorithm>

// Helpers of this file sit in a named namespace: the library is a unity
// build and the other style sources keep helpers of their own.
namespace metrics_geometry {

bool InheritsClass(const QWidget* widget, const char* className)
{
    return widget && widget->inherits(className);
}

// The first ancestor (the widget included) of the class, within its window.
const QWidget* AncestorOfClass(const QWidget* widget, const char* className)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current->inherits(className))
            return current;
        if (current->isWindow())
            break;
    }
    return nullptr;
}

bool IsMainWindowMenuBar(const QWidget* widget)
{
    if (!InheritsClass(widget, "TMenuBar"))
        return false;
    const auto& hook = StyleGeometryHooks().isMainWindowMenuBar;
    return hook && hook(widget);
}

// Mode of a TTabBar, its "mode" property: 0 tool-window tabs, 1 file tabs,
// 2 file-group tabs.
int TabBarMode(const QTabBar* tabBar)
{
    return tabBar && tabBar->inherits("TTabBar") ? tabBar->property("mode").toInt() : 0;
}

TMenuItemMetrics MenuMetrics(const QWidget* menu)
{
    const auto& hook = StyleGeometryHooks().menuItemMetrics;
    if (hook)
        return hook(menu);
    TMenuItemMetrics metrics;
    if (const QVariant kind = menu->property("menuKind"); kind.isValid())
        metrics.kind = kind.toInt();
    return metrics;
}

bool IsVerticalTab(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest
           || shape == QTabBar::TriangularEast;
}

int RibbonCaptionFontHeight()
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->fontMetrics(2, TFontRegistry::Regular).height();
    return QFontMetrics(QApplication::font()).height();
}

int FoldedPanelWidth(const QStyleOption* option)
{
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (!button)
        return 0;
    const auto [first, second] = SplitTextInTwoLines(button->text);
    const QString& longer = second.size() > first.size() ? second : first;
    return button->fontMetrics.horizontalAdvance(longer) + 16;
}

bool HasSeparateMenuPart(const QStyleOptionToolButton* button)
{
    return (button->features & QStyleOptionToolButton::MenuButtonPopup)
           && !(button->features & QStyleOptionToolButton::PopupDelay);
}

// Width of a text-under-icon button's text: the wider of its two lines, each
// with room for two spaces.
int TwoLineTextWidth(const QStyleOptionToolButton* button)
{
    const auto [first, second] = SplitTextInTwoLines(button->text);
    const int spaces = 2 * button->fontMetrics.horizontalAdvance(QLatin1Char(' '));
    return std::max(button->fontMetrics.horizontalAdvance(first), button->fontMetrics.horizontalAdvance(second))
           + spaces;
}

} // namespace metrics_geometry

TStyleGeometryHooks& StyleGeometryHooks()
{
    static TStyleGeometryHooks hooks;
    return hooks;
}

std::pair<QString, QString> SplitTextInTwoLines(const QString& text)
{
    if (const auto& hook = StyleGeometryHooks().splitTextInTwoLines)
        return hook(text);
    // The break is the space nearest the middle, as the ribbon's buttons lay
    // their texts out.
    const QString trimmed = text.trimmed();
    const qsizetype middle = trimmed.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best < 0)
        return {trimmed, QString()};
    return {trimmed.left(best), trimmed.mid(best + 1)};
}

bool IsInDialog(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (qobject_cast<const QDialog*>(current))
            return true;
        if (current->isWindow())
            return false;
    }
    return false;
}

int MenuIconColumnWidth(const QStyle* style, const QStyleOptionMenuItem* item, const QWidget* widget)
{
    if (metrics_geometry::InheritsClass(widget, "TMenu")) {
        if (const int own = metrics_geometry::MenuMetrics(widget).iconColumnWidth; own != 0)
            return own;
    }
    if (!item || item->icon.isNull())
        return 16;
    const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, item, widget);
    const QPixmap pixmap = item->icon.pixmap(QSize(extent, extent));
    const int width = qRound(pixmap.width() / pixmap.devicePixelRatio());
    return width == 0 ? 16 : width;
}

int TModernStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    using namespace metrics_geometry;
    switch (metric) {
    case PM_DefaultFrameWidth:
    case PM_TabBarBaseHeight:
    case PM_TabBarBaseOverlap:
    case PM_ProgressBarChunkWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuPanelWidth:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 1;
    case PM_SpinBoxFrameWidth:
        return QCommonStyle::pixelMetric(PM_DefaultFrameWidth, option, widget);
    case PM_MaximumDragDistance:
        return -1;
    case PM_SliderThickness:
        return 21;
    case PM_SliderLength:
    case PM_ListViewIconSize:
    case PM_TabCloseIndicatorWidth:
    case PM_TabCloseIndicatorHeight:
        return 16;
    case PM_DockWidgetSeparatorExtent:
    case PM_DockWidgetHandleExtent:
    case PM_SplitterWidth:
        return 4;
    case PM_DockWidgetFrameWidth:
        return 2;
    case PM_SliderTickmarkOffset:
        return 5;
    case PM_TitleBarHeight:
        return 25;
    case PM_IndicatorWidth:
    case PM_ExclusiveIndicatorWidth:
        return 24;
    case PM_MenuBarPanelWidth:
    case PM_MenuBarHMargin:
    case PM_TabBarTabShiftVertical:
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemSpacing:
    case PM_ToolBarItemMargin:
    case PM_TabBar_ScrollButtonOverlap:
        return 0;
    case PM_MenuBarItemSpacing:
        return IsMainWindowMenuBar(widget) ? QProxyStyle::pixelMetric(metric, option, widget) : 0;
    case PM_MenuBarVMargin:
        return IsMainWindowMenuBar(widget) ? 0 : 2;
    case PM_HeaderMargin:
        return qstyleoption_cast<const QStyleOptionHeader*>(option) ? 2 : 4;
    case PM_ToolBarSeparatorExtent:
        for (const QWidget* current = widget; current; current = current->parentWidget()) {
            if (current->inherits("TRibbonPanel"))
                return 2;
            if (current->inherits("TQuickAccessBar"))
                return 10;
            if (current->isWindow())
                break;
        }
        return 6;
    case PM_DockWidgetTitleMargin:
        return QProxyStyle::pixelMetric(metric, option, widget) + 3;
    case PM_MessageBoxIconSize:
        if (const TStyleColors* colors = CurrentStyleColors(); colors && colors->baseStyle)
            return colors->baseStyle->pixelMetric(metric, option, widget);
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_TabBarTabHSpace: {
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        if (qobject_cast<const QTabWidget*>(parent) || IsInDialog(widget))
            return 20;
        int space = QProxyStyle::pixelMetric(metric, option, widget);
        if (widget && !qobject_cast<const QDialog*>(parent))
            space = std::min(space, 12);
        if (TabBarMode(qobject_cast<const QTabBar*>(widget)) != 0)
            space += 4;
        return space;
    }
    case PM_TabBarTabVSpace:
        if (const auto* tabBar = qobject_cast<const QTabBar*>(widget); tabBar && !tabBar->documentMode())
            return 8;
        return QProxyStyle::pixelMetric(metric, option, widget);
    default:
        break;
    }

    // The program's own metrics lie outside Qt's enumeration.
    if (metric == PM_RibbonFoldedPanelWidth)
        return FoldedPanelWidth(option);
    if (metric == PM_RibbonPanelContentHeight)
        return 3 * (CurrentStyleColors() ? CurrentStyleColors()->ribbonRowHeight : 26);
    if (metric == PM_RibbonPanelCaptionHeight)
        return RibbonCaptionFontHeight() + 3;
    if (metric == PM_RibbonTabBarHeight)
        return CurrentStyleColors() ? CurrentStyleColors()->ribbonTabBarHeight : 26;
    if (metric == PM_MinimumControlHeight)
        return 22;
    if (metric == PM_CaptionMenuBarItemExtraWidth)
        return 6;
    // A style stacked on top (the docking engine's tabbed areas) answers its own.
    if (metric == PM_TabWidgetPaneTopOffset || metric == PM_TabWidgetTabBarLeftOffset)
        return 0;
    if (metric == PM_TabIconExtraSpace)
        return TabBarMode(qobject_cast<const QTabBar*>(widget)) != 0 ? 5 : 0;
    if (metric == PM_FileGroupTabOverlap)
        return 4;
    if (metric == PM_TabBarButtonTopInset)
        return 2;
    if (metric == PM_TabBarButtonBottomInset)
        return 3;
    if (metric == PM_SliderTickLength)
        return 5;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

namespace metrics_geometry {

QSize MenuItemSize(const QStyle* style, const QStyleOptionMenuItem* item, const QSize& contentsSize,
                   const QWidget* widget)
{
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    const bool separatorText = separator && !item->text.isEmpty();
    const int textFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    QFont boldFont = item->font;
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont);

    int width = contentsSize.width();
    int height = contentsSize.height();
    if (separatorText)
        width = item->fontMetrics.boundingRect(QRect(), textFlags, item->text).width();
    if (item->text.contains(QLatin1Char('\t'))) {
        width += 20;
    } else if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        width += 12;
    } else if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        width += boldMetrics.horizontalAdvance(item->text) - item->fontMetrics.horizontalAdvance(item->text);
    }
    width += item->maxIconWidth < 12 ? 37 : item->maxIconWidth + 25;

    if (const auto* combo = qobject_cast<const QComboBox*>(widget); combo && !separator && !item->icon.isNull())
        height = std::max(height, combo->iconSize().height() + 2);
    if (separatorText)
        height = item->fontMetrics.height();

    width += height;
    if (!separator) {
        height = std::max({height, 24, MenuIconColumnWidth(style, item, widget) + 6});
    } else if (separatorText) {
        width = std::max(width, boldMetrics.boundingRect(QRect(), textFlags, item->text).width() + 12);
        height = std::max(item->fontMetrics.height() + 6, 24);
    } else {
        height = std::max(height, 14);
    }

    if (InheritsClass(widget, "TMenu")) {
        const TMenuItemMetrics menu = MenuMetrics(widget);
        if (!menu.captionText.isEmpty() && menu.captionKind == 0)
            width = std::max(width, menu.captionWidth);
        height += menu.extraItemHeight;
        if (menu.kind == 2)
            height = menu.inlineItemHeight < 10000 ? height + menu.inlineItemHeight : menu.inlineItemHeight - 10000;
    }
    if (separator && InheritsClass(widget, "TCompositeMenu"))
        height = contentsSize.height();
    return {width, height};
}

} // namespace metrics_geometry

QSize TModernStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                     const QWidget* widget) const
{
    using namespace metrics_geometry;
    switch (type) {
    case CT_CheckBox:
    case CT_RadioButton:
    case CT_GroupBox:
        return QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
    case CT_ToolButton:
    case CT_ComboBox:
    case CT_LineEdit:
    case CT_SpinBox: {
        QSize size = QCommonStyle::sizeFromContents(type == CT_SpinBox ? CT_LineEdit : type, option, contentsSize,
                                                    widget);
        size.setHeight(std::max(size.height(), proxy()->pixelMetric(PM_MinimumControlHeight, option, widget)));
        return size;
    }
    case CT_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        return item ? MenuItemSize(this, item, contentsSize, widget) : QSize(-1, -1);
    }
    case CT_MenuBarItem: {
        QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
        if (IsMainWindowMenuBar(widget)) {
            if (widget->inherits("TWindowsMenuBar"))
                size.setHeight(widget->height());
            else
                size.rheight() += 4;
        } else if (widget && AncestorOfClass(widget, "TToolWindow")) {
            size.setHeight(std::max(size.height(), proxy()->pixelMetric(PM_MinimumControlHeight, option, widget)));
            size.rwidth() += proxy()->pixelMetric(PM_CaptionMenuBarItemExtraWidth, option, widget);
        }
        return size;
    }
    case CT_TabBarTab: {
        QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            if (tab->text.isEmpty() && tab->icon.isNull())
                size.setWidth(0);
            if (!tab->icon.isNull()) {
                const int extra = proxy()->pixelMetric(PM_TabIconExtraSpace, option, widget);
                if (IsVerticalTab(tab->shape))
                    size.rheight() += extra;
                else
                    size.rwidth() += extra;
            }
        }
        if (IsInDialog(widget))
            size += QSize(4, 5);
        return size;
    }
    case CT_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider)
            return {-1, -1};
        const int thickness = proxy()->pixelMetric(PM_SliderThickness, option, widget);
        QSize size = contentsSize;
        if (slider->orientation == Qt::Horizontal)
            size.setHeight(thickness + contentsSize.height() / 2);
        else
            size.setWidth(thickness + contentsSize.width() / 2);
        return size;
    }
    case CT_SizeGrip:
        return {16, 16};
    case CT_ItemViewItem: {
        QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        if (const auto* combo = qobject_cast<const QComboBox*>(parent ? parent->parentWidget() : nullptr)) {
            if (combo->count() <= 20)
                size.rheight() += 10;
            else if (combo->count() <= 30)
                size.rheight() += 5;
        }
        return size;
    }
    default:
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
}

namespace metrics_geometry {

// The layout of a tab's text and icon: both rectangles in the tab's (turned,
// for vertical shapes) coordinates, mirrored for right-to-left.
std::pair<QRect, QRect> TabTextAndIconRects(const QStyle* style, const QStyleOptionTab* tab, const QWidget* widget)
{
    QRect tabRect = tab->rect;
    if (TabBarMode(ProgramTabBar(widget)) == 1)
        tabRect.translate(0, -1);
    const bool vertical = IsVerticalTab(tab->shape);
    QRect textRect = tabRect;
    if (vertical)
        textRect = QRect(0, 0, tabRect.height(), tabRect.width());

    const bool selected = tab->state & QStyle::State_Selected;
    const int hPadding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, tab, widget) / 2;
    const int vPadding = style->pixelMetric(QStyle::PM_TabBarTabVSpace, tab, widget) / 2;
    int vShift = selected ? 0 : style->pixelMetric(QStyle::PM_TabBarTabShiftVertical, tab, widget);
    const int hShift = selected ? 0 : style->pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, tab, widget);
    if (tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth)
        vShift = -vShift;
    textRect.adjust(hPadding, vShift - vPadding, hShift - hPadding, vPadding);

    if (!tab->leftButtonSize.isEmpty())
        textRect.setLeft(textRect.left() + (vertical ? tab->leftButtonSize.height() : tab->leftButtonSize.width()) + 4);
    if (!tab->rightButtonSize.isEmpty())
        textRect.setRight(textRect.right() - (vertical ? tab->rightButtonSize.height() : tab->rightButtonSize.width())
                          - 4);

    QRect iconRect;
    if (!tab->icon.isNull()) {
        QSize iconSize = tab->iconSize;
        if (!iconSize.isValid()) {
            const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, tab, widget);
            iconSize = QSize(extent, extent);
        }
        const QSize actual = tab->icon.actualSize(iconSize,
                                                  (tab->state & QStyle::State_Enabled) ? QIcon::Normal
                                                                                       : QIcon::Disabled,
                                                  selected ? QIcon::On : QIcon::Off);
        const QSize shown = actual.boundedTo(iconSize);
        iconRect = QRect(textRect.left() + (iconSize.width() - shown.width()) / 2,
                         textRect.center().y() - shown.height() / 2, shown.width(), shown.height());
        textRect.setLeft(textRect.left() + shown.width() + 4);
    }
    if (!vertical) {
        textRect = QStyle::visualRect(tab->direction, tab->rect, textRect);
        if (iconRect.isValid())
            iconRect = QStyle::visualRect(tab->direction, tab->rect, iconRect);
    }
    return {textRect, iconRect};
}

QRect TabWidgetPaneRect(const QStyle* style, QStyle::SubElement element, const QStyleOptionTabWidgetFrame* frame,
                        const QWidget* widget)
{
    const int overlap = frame->lineWidth != 0 ? style->pixelMetric(QStyle::PM_TabBarBaseOverlap, frame, widget) : 0;
    const QSize whole = frame->rect.size();
    const QSize bar = frame->tabBarSize;
    QRect pane;
    switch (frame->shape) {
    case QTabBar::RoundedNorth:
    case QTabBar::TriangularNorth:
        pane = QRect(0, std::max(0, bar.height() - overlap), whole.width(),
                     std::min(whole.height() - bar.height() + overlap, whole.height()));
        break;
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        pane = QRect(0, 0, whole.width(), std::min(whole.height() - bar.height() + overlap, whole.height()));
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        pane = QRect(std::max(0, bar.width() - overlap), 0,
                     std::min(whole.width() - bar.width() + overlap, whole.width()), whole.height());
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        pane = QRect(0, 0, std::min(whole.width() - bar.width() + overlap, whole.width()), whole.height());
        break;
    }
    const bool contents = element == QStyle::SE_TabWidgetTabContents;
    if (contents && frame->lineWidth > 0)
        pane.adjust(frame->lineWidth, frame->lineWidth, -frame->lineWidth, -frame->lineWidth);
    pane.setTop(pane.top() + style->pixelMetric(PM_TabWidgetPaneTopOffset, frame, widget));
    if (AncestorOfClass(widget, "TFileItemTabbedArea"))
        pane.adjust(contents ? 3 : 4, contents ? 0 : 1, contents ? -3 : -4, contents ? -3 : -4);
    return pane;
}

} // namespace metrics_geometry

QRect TModernStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    using namespace metrics_geometry;
    QRect rect;
    switch (element) {
    case SE_TabWidgetTabBar: {
        rect = QProxyStyle::subElementRect(element, option, widget);
        const QTabBar* tabBar = qobject_cast<const QTabBar*>(widget);
        if (!tabBar && InheritsClass(widget, "TTabGroup"))
            tabBar = ProgramTabBar(widget);
        if (tabBar && tabBar->property("_cm_SingleTabIsWide").isValid() && tabBar->count() == 1)
            rect.setRight(rect.right() + 1);
        rect.setLeft(rect.left() + proxy()->pixelMetric(PM_TabWidgetTabBarLeftOffset, option, widget));
        rect.translate(0, proxy()->pixelMetric(PM_TabWidgetPaneTopOffset, option, widget));
        break;
    }
    case SE_TabWidgetTabPane:
    case SE_TabWidgetTabContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option))
            rect = TabWidgetPaneRect(proxy(), element, frame, widget);
        break;
    case SE_TabBarTabText:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option))
            rect = TabTextAndIconRects(proxy(), tab, widget).first;
        break;
    default:
        if (element == SE_TabBarTabIcon) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option))
                rect = TabTextAndIconRects(proxy(), tab, widget).second;
        }
        break;
    }
    return rect.isValid() ? rect : QProxyStyle::subElementRect(element, option, widget);
}

QRect TModernStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                   const QWidget* widget) const
{
    using namespace metrics_geometry;
    QRect rect;
    switch (control) {
    case CC_SpinBox:
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    case CC_ComboBox:
        if (subControl == SC_ComboBoxArrow) {
            const QRect& whole = option->rect;
            rect = visualRect(option->direction, whole, QRect(whole.right() - 15, whole.top(), 16, whole.height()));
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const bool horizontal = slider->orientation == Qt::Horizontal;
            QRect groove = horizontal ? QRect(0, 0, option->rect.width(), 2) : QRect(0, 0, 2, option->rect.height());
            groove.moveCenter(option->rect.center());
            if (subControl == SC_SliderGroove) {
                rect = groove;
            } else if (subControl == SC_SliderHandle) {
                rect = QProxyStyle::subControlRect(control, option, subControl, widget);
                rect.moveTopLeft(horizontal ? QPoint(rect.left() + 1, groove.center().y() - 1)
                                            : QPoint(groove.center().x() - 2, rect.top() + 2));
            }
        }
        break;
    case CC_ToolButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QRect& whole = option->rect;
            const bool menuPart = HasSeparateMenuPart(button);
            const bool textUnderIcon = button->toolButtonStyle == Qt::ToolButtonTextUnderIcon;
            const int menuTop = whole.top() + button->iconSize.height() + 8;
            const int indicator = proxy()->pixelMetric(PM_MenuButtonIndicator, option, widget);
            if (subControl == SC_ToolButton) {
                rect = whole;
                if (menuPart && textUnderIcon)
                    rect.setBottom(menuTop - 1);
                else if (menuPart)
                    rect.setRight(whole.right() - indicator);
            } else if (subControl == SC_ToolButtonMenu && menuPart
                       && !InheritsClass(widget, "TFoldedRibbonPanelButton")) {
                if (textUnderIcon)
                    rect = QRect(whole.left(), menuTop, std::max(whole.width(), TwoLineTextWidth(button)),
                                 whole.bottom() - menuTop + 1);
                else
                    rect = QRect(whole.right() - indicator + 1, whole.top(), indicator, whole.height());
            }
            if (rect.isValid())
                rect = visualRect(option->direction, whole, rect);
        }
        break;
    case CC_GroupBox:
        rect = QCommonStyle::subControlRect(control, option, subControl, widget);
        if (subControl == SC_GroupBoxLabel)
            rect.adjust(-2, 0, 2, 0);
        break;
    default:
        break;
    }
    return rect.isValid() ? rect : QProxyStyle::subControlRect(control, option, subControl, widget);
}

const QTabBar* ProgramTabBar(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (widget->inherits("TTabBar"))
        return qobject_cast<const QTabBar*>(widget);
    if (widget->inherits("TTabGroup"))
        return widget->findChild<const QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}
