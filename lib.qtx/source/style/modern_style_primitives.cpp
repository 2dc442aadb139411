#include "lib.qtx/source/style/modern_style_primitives.h"

#include "lib.qtx/source/dialogs/painting/frames.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/style/colors/color_catalogue_table.h"
#include "lib.qtx/source/style/edit_control_drawing.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/tool_button_panel.h"
#include "lib.qtx/source/style/widget_state_animation.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/qdrawutil.h>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>

#include <algorithm>

// Named apart: the style library is a unity build.
namespace {
namespace primitive_drawing {

QColor RoleColor(EStyleColor role)
{
    return CurrentStyleColors()->color(role);
}

// The one-pixel frame of the style. Drawn with whole pixels: the shared
// DrawInsetFrame antialiases lines on whole coordinates, which smears each
// over two rows.
void DrawCrispFrame(QPainter* painter, const QColor& color, const QRect& rect, bool innerShadow, bool softCorners)
{
    if (innerShadow) {
        const QPixmap shadow = GetStyleImage("controls/frame/inner_shadow");
        DrawNinePatch(shadow, painter, rect, shadow.rect(), 4, 4, 4, 4);
    }
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    const int inset = softCorners ? 1 : 0;
    painter->fillRect(QRect(QPoint(l + inset, t), QPoint(r - inset, t)), color);
    painter->fillRect(QRect(QPoint(l + inset, b), QPoint(r - inset, b)), color);
    painter->fillRect(QRect(QPoint(l, t + inset), QPoint(l, b - inset)), color);
    painter->fillRect(QRect(QPoint(r, t + inset), QPoint(r, b - inset)), color);
    if (!softCorners)
        return;
    QColor faint = color;
    faint.setAlpha(65);
    const QPoint corners[] = {{l, t},         {r, t},         {l, b},         {r, b},
                              {l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}};
    for (const QPoint& corner : corners)
        painter->fillRect(QRect(corner, QSize(1, 1)), faint);
}

bool Inherits(const QObject* object, const char* className)
{
    return object && object->inherits(className);
}

// Frame index of a strip of frameCount equal frames stacked vertically,
// drawn with fixed borders and a stretched middle. False when the image is
// missing.
bool DrawStripFrame(QPainter* painter, const QString& path, int frameCount, int frame, const QRect& target,
                    int left, int top, int right, int bottom)
{
    const QPixmap strip = GetStyleImage(path);
    if (strip.isNull() || frameCount <= 0)
        return false;
    const int height = strip.height() / frameCount;
    const QRect source(0, frame * height, strip.width(), height);
    DrawNinePatch(strip, painter, target, source, left, top, right, bottom);
    return true;
}

bool DrawStripFrame(QPainter* painter, const QString& path, int frameCount, int frame, const QRect& target,
                    int border)
{
    return DrawStripFrame(painter, path, frameCount, frame, target, border, border, border, border);
}

bool DrawImage(QPainter* painter, const QString& path, const QRect& target, int left, int top, int right, int bottom)
{
    return DrawStripFrame(painter, path, 1, 0, target, left, top, right, bottom);
}

bool DrawImage(QPainter* painter, const QString& path, const QRect& target, int border)
{
    return DrawStripFrame(painter, path, 1, 0, target, border);
}

// Frame of "controls/pushbutton/pushbutton" for the state.
int CommandButtonFrame(const QStyleOption& option)
{
    const QStyle::State state = option.state;
    if (!(state & QStyle::State_Enabled))
        return 4;
    bool activeDefault = false;
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option))
        activeDefault = (button->features & QStyleOptionButton::DefaultButton) && (state & QStyle::State_Active);
    const bool on = state & QStyle::State_On;
    const bool hovered = state & QStyle::State_MouseOver;
    const bool sunken = state & QStyle::State_Sunken;
    // Indexed by on, hovered, sunken.
    static constexpr int kFrames[8] = {0, 1, 1, 2, 2, 1, 3, 2};
    const int frame = kFrames[(on ? 4 : 0) | (hovered ? 2 : 0) | (sunken ? 1 : 0)];
    return frame == 0 && activeDefault ? 3 : frame;
}

// The filled and outlined panel of menus and tip labels.
QColor PanelOutline(const QColor& fill)
{
    return IsDarkColorScheme() ? fill.lighter(160) : fill.darker(140);
}

bool DrawFrame(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    if (Inherits(widget, "TStatusBarLabel")) {
        if (widget->underMouse())
            return true;
        const QRect inner = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(inner, option.palette.window());
        DrawCrispFrame(painter, option.palette.color(QPalette::Window), option.rect, false, true);
        return true;
    }
    QColor color = RoleColor(EStyleColor::WindowElements_GeneralWidgetFrames);
    if (widget) {
        const QVariant custom = widget->property("_cm_FrameCustomColor");
        if (custom.isValid())
            color = custom.value<QColor>();
        else if (widget->isWindow() && qobject_cast<const QComboBox*>(widget->parentWidget()))
            color = RoleColor(EStyleColor::Menu_Frame);
    }
    DrawCrispFrame(painter, color, option.rect, true, false);
    return true;
}

bool DrawFrameDockWidget(const QStyle* style, const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    DrawImage(painter, QStringLiteral("tab/toolwindow/panel"), option.rect, 2);
    const QColor color = (option.state & QStyle::State_Active)
                             ? RoleColor(EStyleColor::WindowElements_ActiveWindowBorder)
                             : option.palette.color(QPalette::Mid);
    const int width = style->pixelMetric(QStyle::PM_DockWidgetFrameWidth, &option, widget);
    const QRect& r = option.rect;
    for (int i = 0; i < width; ++i)
        DrawCrispFrame(painter, color, r.adjusted(i, i, -i, -i), false, false);
    painter->fillRect(QRect(r.left(), r.top(), 5, 5), color);
    painter->fillRect(QRect(r.right() - 5, 0, 5, 5), color);
    return true;
}

bool DrawFrameGroupBox(const QStyleOption& option, QPainter* painter)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    if (!frame)
        return false;
    const QColor color = RoleColor(EStyleColor::WindowElements_GroupBoxWidgetFrames);
    const QRect& r = option.rect;
    if (frame->features & QStyleOptionFrame::Flat) {
        QPalette palette = option.palette;
        palette.setColor(QPalette::Dark, color);
        palette.setColor(QPalette::Light, color.lighter(150));
        qDrawShadeLine(painter, QPoint(r.left(), r.top() + 1), QPoint(r.right() + 1, r.top() + 1), palette, true,
                       frame->lineWidth, frame->midLineWidth);
        return true;
    }
    DrawRoundedRect(painter, r.adjusted(0, 0, -1, -1), 1, 3.0, color, Qt::NoBrush);
    return true;
}

bool DrawFrameLineEdit(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    if (!frame)
        return false;
    const QStyle::State state = option.state;
    EStyleColor role = EStyleColor::Controls_EditBorder;
    if (!(state & QStyle::State_Enabled))
        role = EStyleColor::Controls_EditBorderDisabled;
    else if ((state & QStyle::State_HasFocus) || (widget && widget->hasFocus()) || (state & QStyle::State_MouseOver))
        role = EStyleColor::Controls_EditBorderHover;
    const QColor color = RoleColor(role);
    const QRect rect = option.rect.adjusted(0, 1, 0, -1);
    // Later passes draw square corners over the first pass's soft ones.
    for (int pass = 0; pass < frame->lineWidth; ++pass)
        DrawCrispFrame(painter, color, rect, false, pass == 0);
    return true;
}

bool DrawPanelLineEdit(const QStyle* style, const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    if (!frame)
        return false;
    // Combo boxes, spin boxes and the program's line edit draw their own.
    for (const QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const QComboBox*>(ancestor) || qobject_cast<const QAbstractSpinBox*>(ancestor)
            || ancestor->inherits("TLineEdit"))
            return true;
        if (ancestor->isWindow())
            break;
    }
    const int width = frame->lineWidth;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    painter->fillRect(option.rect.adjusted(width, width, -width, -width), option.palette.brush(group, QPalette::Base));
    if (width > 0)
        style->drawPrimitive(QStyle::PE_FrameLineEdit, &option, painter, widget);
    return true;
}

bool DrawFrameTabWidget(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    if (Inherits(widget, "TTabGroup")) {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(&option);
        int kind = 0;
        bool firstTabCurrent = false;
        if (frame && frame->version == TStyleOptionTabGroupFrame::Version) {
            const auto* group = static_cast<const TStyleOptionTabGroupFrame*>(frame);
            kind = group->tabGroupKind;
            firstTabCurrent = group->firstTabCurrent;
        }
        QString path = firstTabCurrent ? QStringLiteral("tab/toolwindow/panel_first_tab")
                                       : QStringLiteral("tab/toolwindow/panel");
        if (kind == 1)
            path = QStringLiteral("tab/file/panel");
        else if (kind == 2)
            path = QStringLiteral("tab/file_group/panel");
        DrawImage(painter, path, option.rect, 4);
        return true;
    }
    DrawImage(painter, QStringLiteral("tab/dialog/panel"), option.rect, 5, 18, 5, 5);
    return true;
}

bool DrawFrameTabBarBase(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const bool edgeBar = Inherits(widget, "TEdgeTabBar");
    const bool tabBar = !edgeBar && Inherits(widget, "TTabBar");
    if (!edgeBar && !tabBar)
        return true;
    painter->fillRect(option.rect, RoleColor(EStyleColor::WindowElements_DockSplitter));
    QRect inner = option.rect;
    bool rounded = false;
    QBrush fill = option.palette.dark();
    if (edgeBar) {
        switch (widget->property("edge").toInt()) {
        case 0:
            inner.adjust(0, 0, -2, 0);
            break;
        case 1:
            inner.adjust(2, 0, 0, 0);
            break;
        case 2:
            inner.adjust(0, 0, 0, -2);
            break;
        case 3:
            inner.adjust(0, 2, 0, 0);
            break;
        default:
            break;
        }
        rounded = true;
    } else {
        const int mode = widget->property("mode").toInt();
        if (mode == 0) {
            inner.adjust(0, 0, 0, -2);
            rounded = true;
        } else if (mode == 2) {
            fill = RoleColor(EStyleColor::Tabs_ProjectBase);
        }
    }
    if (rounded)
        DrawRoundedRect(painter, inner, 0, 3.0, QColor(), fill);
    else
        painter->fillRect(inner, fill);
    return true;
}

bool DrawPanelTipLabel(QPainter* painter, const QStyleOption& option, const QWidget* widget)
{
    const QColor fill = widget ? widget->palette().color(QPalette::Active, QPalette::ToolTipBase)
                               : RoleColor(EStyleColor::Menu_Background);
    DrawRoundedRect(painter, option.rect, 1, 6.0, PanelOutline(fill), fill);
    return true;
}

bool DrawPanelMenu(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const bool menu = Inherits(widget, "TMenu");
    const int kind = menu ? widget->property("menuKind").toInt() : -1;
    if (kind == 2)
        return true;
    const QColor fill = RoleColor(EStyleColor::Menu_Background);
    const QColor outline = PanelOutline(fill);
    const QRect& r = option.rect;
    if (menu && widget->testAttribute(Qt::WA_TranslucentBackground)) {
        const bool belowBar = kind == 0 || Inherits(widget->parentWidget(), "TMenuBar")
                              || widget->property("dropDown").toBool();
        if (belowBar) {
            // Square top-left corner: the menu hangs from the bar or button.
            const QRectF box(r);
            const qreal radius = std::min({8.0, box.width() / 2, box.height() / 2});
            QPainterPath path;
            path.moveTo(box.topLeft());
            path.lineTo(box.right() - radius, box.top());
            path.arcTo(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius, 90, -90);
            path.lineTo(box.right(), box.bottom() - radius);
            path.arcTo(box.right() - 2 * radius, box.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
            path.lineTo(box.left() + radius, box.bottom());
            path.arcTo(box.left(), box.bottom() - 2 * radius, 2 * radius, 2 * radius, 270, -90);
            path.closeSubpath();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setClipPath(path, Qt::IntersectClip);
            painter->setPen(outline);
            painter->setBrush(fill);
            painter->drawPath(path);
            return true;
        }
        DrawRoundedRect(painter, r, 1, 8.0, outline, fill);
        return true;
    }
    const TScopedPainterState state(painter);
    painter->setPen(outline);
    painter->setBrush(fill);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    return true;
}

bool DrawFocusRect(const QStyle* style, const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    if (widget && widget->property("_cm_NoFocusRect").isValid())
        return true;
    if (!(option.state & QStyle::State_KeyboardFocusChange)
        && !style->styleHint(QStyle::SH_UnderlineShortcut, &option, widget))
        return true;
    QRect r = option.rect;
    if (qobject_cast<const QPushButton*>(widget))
        r.adjust(-1, -1, 1, 1);
    const TScopedPainterState state(painter);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrushOrigin(r.topLeft());
    const QBrush dots(QColor(0, 0, 100), Qt::Dense4Pattern);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), dots);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dots);
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), dots);
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), dots);
    return true;
}

bool DrawHeaderArrow(const QStyleOption& option, QPainter* painter)
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(&option);
    if (!header)
        return false;
    const QPoint c = option.rect.center();
    const QColor color = RoleColor(EStyleColor::ItemView_HeaderText);
    if (header->sortIndicator == QStyleOptionHeader::SortUp)
        FillTriangle(painter, {c.x() - 4, c.y() - 2}, {c.x(), c.y() + 2}, {c.x() + 4, c.y() - 2}, color);
    else if (header->sortIndicator == QStyleOptionHeader::SortDown)
        FillTriangle(painter, {c.x() - 4, c.y() + 2}, {c.x(), c.y() - 2}, {c.x() + 4, c.y() + 2}, color);
    return true;
}

bool DrawToolBarHandle(const QStyleOption& option, QPainter* painter)
{
    const bool horizontal = option.state & QStyle::State_Horizontal;
    const QPixmap image = GetStyleImage(horizontal ? QStringLiteral("controls/commandbar/CommandBarHandleV")
                                                   : QStringLiteral("controls/commandbar/CommandBarHandleH"));
    if (image.isNull())
        return true;
    const QSizeF imageSize = image.deviceIndependentSize();
    const QRect& r = option.rect;
    const int length = ((horizontal ? r.height() : r.width()) - 5) / 4 * 4;
    if (length < 0 || (horizontal ? r.height() : r.width()) - 5 < 0)
        return true;
    QRect target;
    if (horizontal) {
        const int thickness = qRound(imageSize.width());
        target = QRect(r.left() + (r.width() - thickness) / 2, r.top() + (r.height() - length) / 2, thickness, length);
    } else {
        const int thickness = qRound(imageSize.height());
        target = QRect(r.left() + (r.width() - length) / 2, r.top() + (r.height() - thickness) / 2, length, thickness);
    }
    painter->drawTiledPixmap(target, image);
    return true;
}

bool DrawToolBarSeparator(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const QRect& r = option.rect;
    const int x = r.left() + r.width() / 2 - 1;
    if (Inherits(widget, "TRibbonPanelControlSeparator")) {
        DrawImage(painter, QStringLiteral("ribbon/panel/separator_inner"), QRect(x, r.top(), 1, r.height()), 0);
    } else if (qobject_cast<const QComboBox*>(widget)) {
        const int y = r.top() + r.height() / 2;
        const QColor window = option.palette.color(QPalette::Window);
        painter->fillRect(QRect(r.left(), y, r.width(), 1), window.darker(120));
        painter->fillRect(QRect(r.left(), y + 1, r.width(), 1), window.lighter(110));
    } else if (Inherits(widget, "TQuickAccessBar")) {
        DrawImage(painter, QStringLiteral("controls/toolbutton/command_bar_separator"),
                  QRect(x, r.top() + 2, 1, r.height() - 4), 0);
    }
    return true;
}

void DrawSmallIconButton(const QStyle* style, const QStyleOption& option, QPainter* painter, const QWidget* widget,
                         const QIcon& icon, QSize size)
{
    if (!size.isValid()) {
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, &option, widget);
        size = QSize(extent, extent);
    }
    const QStyle::State state = option.state;
    QIcon::Mode mode = QIcon::Normal;
    if (!(state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (state & QStyle::State_Raised)
        mode = QIcon::Active;
    // An idle button on an unselected tab looks greyed.
    if (!(state & (QStyle::State_Raised | QStyle::State_Sunken | QStyle::State_Selected)))
        mode = QIcon::Disabled;
    const QIcon::State iconState = (state & QStyle::State_Sunken) ? QIcon::On : QIcon::Off;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QPixmap pixmap = icon.pixmap(size, ratio, mode, iconState);
    const QSize logical = (pixmap.deviceIndependentSize()).toSize();
    painter->drawPixmap(QStyle::alignedRect(option.direction, Qt::AlignCenter, logical, option.rect), pixmap);
}

QIcon TabCloseIcon()
{
    QIcon& icon = CurrentStyleColors()->icons[0];
    if (!icon.isNull())
        return icon;
    const QString name = QStringLiteral("PE_IndicatorTabClose");
    icon = GetNamedIcon("PE_IndicatorTabClose");
    if (icon.isNull()) {
        const QString image = QStringLiteral("tab/close_icon");
        BuildIconFromStyleSlice(icon, image, 0x30000, QIcon::Normal, QIcon::Off);
        BuildIconFromStyleSlice(icon, image, 0x30001, QIcon::Active, QIcon::Off);
        BuildIconFromStyleSlice(icon, image, 0x30002, QIcon::Normal, QIcon::On);
        icon = CacheNamedIcon(name, icon, false);
    }
    return icon;
}

bool DrawTabClose(const QStyle* style, const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    bool show = (option.state & QStyle::State_MouseOver) || (widget && widget->underMouse());
    if (!show && widget) {
        if (const auto* tabBar = qobject_cast<const QTabBar*>(widget->parentWidget())) {
            const QPoint cursor = QCursor::pos();
            if (QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(cursor)) {
                show = true;
            } else {
                const int tab = tabBar->tabAt(tabBar->mapFromGlobal(cursor));
                show = tab >= 0 && tabBar->tabButton(tab, QTabBar::RightSide) == widget;
            }
        }
    }
    if (!show)
        return true;
    const QIcon icon = TabCloseIcon();
    const QList<QSize> sizes = icon.availableSizes();
    DrawSmallIconButton(style, option, painter, widget, icon, sizes.isEmpty() ? QSize() : sizes.first());
    return true;
}

bool DrawPanelItemViewItem(const QStyle* style, const QStyleOption& option, QPainter* painter,
                           const QWidget* widget)
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(&option);
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (!item || !view)
        return false;
    if (item->backgroundBrush.color().isValid() && item->backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(item->rect, item->backgroundBrush);
    QStyleOptionViewItem box = *item;
    if (!item->showDecorationSelected) {
        const QRect focus = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, item, widget);
        box.rect = focus;
        if (view->selectionBehavior() == QAbstractItemView::SelectRows)
            box.rect.adjust(0, 0, focus.left() - item->rect.left(), 0);
    }
    DrawSelectionBox(box, painter, widget, 0.0);
    return true;
}

bool DrawPanelItemViewRow(const QStyle* style, const QStyleOption& option, QPainter* painter,
                          const QWidget* widget)
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(&option);
    if (!item)
        return false;
    QPalette::ColorGroup group = QPalette::Inactive;
    if (widget && !widget->isEnabled())
        group = QPalette::Disabled;
    else if (option.state & QStyle::State_Active)
        group = QPalette::Active;
    if ((option.state & QStyle::State_Selected)
        && style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &option, widget)) {
        DrawSelectionBox(*item, painter, widget, 0.0);
        return true;
    }
    if (item->features & QStyleOptionViewItem::Alternate)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::AlternateBase));
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (view && !qobject_cast<const QTableView*>(view) && view->model() && view->model()->columnCount() >= 2)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          RoleColor(EStyleColor::ItemView_GridLine));
    return true;
}

bool DrawRibbonTabButtonPanel(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(&option);
    if (!button || !widget || !Inherits(widget->parentWidget(), "TRibbon"))
        return false;
    const QStyle::State state = option.state;
    int frame = 3;
    if (!widget->isEnabled())
        frame = 4;
    else if (state & QStyle::State_MouseOver)
        frame = 1;
    else if (state & QStyle::State_Active)
        frame = (button->activeSubControls & QStyle::SC_ToolButtonMenu) && (state & QStyle::State_Sunken) ? 2 : 0;
    DrawStripFrame(painter, QStringLiteral("ribbon/tab/tab"), 5, frame, option.rect, 3);
    return true;
}

bool DrawRibbonTabPanel(const QStyleOption& option, QPainter* painter)
{
    const QStyle::State state = option.state;
    const bool enabledHover = (state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver);
    int frame;
    if (!(state & QStyle::State_Selected))
        frame = enabledHover ? 0 : 1;
    else if (enabledHover || (state & QStyle::State_Sunken))
        frame = 4;
    else
        frame = (state & QStyle::State_Active) ? 3 : 2;
    return DrawStripFrame(painter, QStringLiteral("ribbon/tab/tab"), 5, frame, option.rect, 5);
}

bool DrawRibbonContextHeaders(const QStyleOption& option, QPainter* painter)
{
    const auto* headers = qstyleoption_cast<const TStyleOptionRibbonContextHeaders*>(&option);
    if (!headers || headers->headers.isEmpty())
        return false;
    static const char* const kImages[] = {"ribbon/extra/tab/GreenHeader", "ribbon/extra/tab/BlueHeader",
                                          "ribbon/extra/tab/RedHeader",   "ribbon/extra/tab/YellowHeader",
                                          "ribbon/extra/tab/CyanHeader",  "ribbon/extra/tab/PurpleHeader",
                                          "ribbon/extra/tab/OrangeHeader"};
    for (const TRibbonContextHeaderPaint& header : headers->headers) {
        if (header.colorCode < 1 || header.colorCode > 7)
            return false;
        DrawImage(painter, QLatin1String(kImages[header.colorCode - 1]), header.rect, 2, 4, 2, 2);
        const QRect textRect = header.rect.translated(6, -2);
        const QString text = painter->fontMetrics().elidedText(header.text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    return true;
}

bool DrawRibbonGalleryBackground(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    EStyleColor role = EStyleColor::Ribbon_GalleryBackground;
    if (widget && qobject_cast<const QMenu*>(widget->parentWidget()))
        role = EStyleColor::Menu_Background;
    else if ((option.state & QStyle::State_Enabled) && (option.state & QStyle::State_MouseOver))
        role = EStyleColor::Ribbon_GalleryBackgroundHovered;
    painter->fillRect(option.rect, RoleColor(role));
    return true;
}

bool DrawBackstagePanel(const QStyleOption& option, QPainter* painter)
{
    const auto* panel = qstyleoption_cast<const TStyleOptionBackstagePanel*>(&option);
    if (!panel)
        return false;
    const QRect& r = option.rect;
    const int h = panel->headerHeight;
    const int w = panel->columnWidth;
    const QColor separator = RoleColor(EStyleColor::Backstage_Separator);
    painter->fillRect(r, separator);
    const QRect column1(0, h, w, r.bottom() - h + 1);
    // DrawRoundedBox runs from its first colour at the bottom to the second at the top.
    DrawRoundedBox(painter, column1, RoleColor(EStyleColor::Backstage_Backcol1Bottom),
                   RoleColor(EStyleColor::Backstage_Backcol1Top), 0.0);
    const QRect column2(QPoint(column1.right() + 1, r.top()), QPoint(r.right(), r.bottom()));
    DrawRoundedBox(painter, column2, RoleColor(EStyleColor::Backstage_Backcol2Bottom),
                   RoleColor(EStyleColor::Backstage_Backcol2Top), 0.0);
    const QRect header(QPoint(0, 0), QPoint(r.right(), h - 1));
    DrawRoundedBox(painter, header, RoleColor(EStyleColor::Backstage_Backheadbottom),
                   RoleColor(EStyleColor::Backstage_Backheadtop), 0.0);
    if (!panel->title.isEmpty()) {
        const TScopedPainterState state(painter);
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(painter->font());
        document.setDefaultStyleSheet(QStringLiteral("body { color: %1; }")
                                          .arg(RoleColor(EStyleColor::Backstage_FilePath).name(QColor::HexArgb)));
        document.setHtml(QStringLiteral("<body>") + panel->title + QStringLiteral("</body>"));
        const QRect titleRect = header.translated(panel->titleIndent, 8);
        const qreal top = titleRect.top() + (titleRect.height() - document.size().height()) / 2;
        painter->translate(titleRect.left(), top);
        document.drawContents(painter);
    }
    const TScopedPainterState state(painter);
    painter->setPen(separator);
    painter->drawLine(column1.right(), column1.top(), column1.right(), column1.bottom());
    painter->drawLine(header.left(), header.bottom(), header.right(), header.bottom());
    painter->setPen(separator.lighter(120));
    painter->drawLine(column1.right() + 1, column1.top(), column1.right() + 1, column1.bottom());
    const QColor splitter = RoleColor(EStyleColor::WindowElements_DockSplitter);
    if (panel->borderStyle == 1) {
        painter->setPen(QPen(splitter, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    } else if (panel->borderStyle == 2) {
        // Drawn as it always was: a single pixel.
        painter->setPen(splitter);
        painter->drawLine(r.topLeft(), r.topLeft());
    }
    return true;
}

bool DrawFrameTabWidgetHighlight(const QStyleOption& option, QPainter* painter)
{
    const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(&option);
    if (!frame)
        return true;
    const TScopedPainterState state(painter);
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), frame->lineWidth + 1,
                         Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    return true;
}

// Where the background icon goes, or nothing when it stays hidden.
enum class EIconPlace { Hidden, Placed, Centre, BottomRightMargin };

EIconPlace BackgroundIconPlace(const QWidget* widget, int options, const QSize& iconSize, const QRect& rect)
{
    const EIconPlace placed = (options & 0x02) ? EIconPlace::Centre : EIconPlace::Placed;
    if (!(options & 0x08))
        return placed;
    const QWidget* parent = widget->parentWidget();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent); view && view->model()) {
        const int rows = view->model()->rowCount(view->rootIndex());
        if (rows == 0)
            return (options & 0x02) ? EIconPlace::Centre : EIconPlace::BottomRightMargin;
        if (options & 0x40)
            return EIconPlace::Hidden;
        if ((options & 0x10) || ((options & 0x20) && rows > 1))
            return EIconPlace::BottomRightMargin;
        const QPoint above = rect.center() - QPoint(0, iconSize.height() / 2);
        const QPoint corner = rect.bottomRight() - QPoint(iconSize.width() + 4, iconSize.height() + 4);
        if (view->indexAt(above).isValid() && view->indexAt(corner).isValid())
            return EIconPlace::Hidden;
        return EIconPlace::BottomRightMargin;
    }
    const QTextDocument* document = nullptr;
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(parent))
        document = edit->document();
    else if (const auto* edit = qobject_cast<const QTextEdit*>(parent))
        document = edit->document();
    if (document && document->characterCount() > 1)
        return (options & 0x40) ? EIconPlace::Hidden : EIconPlace::BottomRightMargin;
    return placed;
}

bool DrawWidgetBackground(const QStyleOption& option, QPainter* painter, const QWidget* widget)
{
    if (!widget)
        return true;
    const QVariant text = widget->property("_cm_BackgroundText");
    if (text.isValid()) {
        const TScopedPainterState state(painter);
        painter->setPen(QColor(92, 92, 92));
        painter->drawText(option.rect, Qt::AlignCenter, text.toString());
        return true;
    }
    const QVariant iconProperty = widget->property("BackgroundIcon");
    if (!iconProperty.isValid())
        return true;
    int options = widget->property("BackgroundDisplayOptions").toInt();
    if (options == 1)
        return true;
    if (options == 0)
        options = 0x0A;
    const QIcon source = iconProperty.value<QIcon>();
    const QList<QSize> sizes = source.availableSizes();
    if (source.isNull() || sizes.isEmpty())
        return true;
    const QSize iconSize = sizes.first().boundedTo(QSize(256, 256));
    const EIconPlace place = BackgroundIconPlace(widget, options, iconSize, option.rect);
    if (place == EIconPlace::Hidden)
        return true;
    QRect area = option.rect;
    if (place == EIconPlace::BottomRightMargin)
        area.adjust(4, 4, -4, -4);
    const Qt::Alignment alignment = place == EIconPlace::Centre ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignBottom;
    const QColor color = RoleColor(EStyleColor::ItemView_BackgroundIcon);
    const QIcon icon = ColorizeIcon(source, color);
    const QRect iconRect = QStyle::alignedRect(option.direction, alignment, iconSize, area);
    icon.paint(painter, iconRect, Qt::AlignCenter);
    const QString caption = widget->property("_cm_BackgroundIconCaption").toString();
    if (!caption.isEmpty()) {
        const TScopedPainterState state(painter);
        painter->setPen(color);
        const QRect band(iconRect.left() - 100, iconRect.bottom() + 6, iconRect.width() + 200, iconRect.height());
        painter->drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);
    }
    return true;
}

bool DrawModernPrimitive(const QStyle* style, QStyle::PrimitiveElement element, const QStyleOption& option,
                         QPainter* painter, const QWidget* widget)
{
    if ((element == QStyle::PE_PanelButtonCommand || element == PE_RibbonTabButtonPanel
         || element == PE_RibbonTabPanel)
        && paintAnimatedWidget(style, painter, widget, EAnimatedKind::Primitive, int(element), &option))
        return true;
    switch (element) {
    case QStyle::PE_FrameDefaultButton:
    case QStyle::PE_FrameMenu:
    case QStyle::PE_IndicatorTabTear:
    case QStyle::PE_PanelStatusBar:
    case QStyle::PE_FrameStatusBarItem:
    case QStyle::PE_PanelMenuBar:
        return true;
    case QStyle::PE_PanelButtonTool:
        return DrawToolButtonPanelPrimitive(style, &option, painter, widget);
    case QStyle::PE_Frame:
        return DrawFrame(option, painter, widget);
    case QStyle::PE_FrameDockWidget:
        return DrawFrameDockWidget(style, option, painter, widget);
    case QStyle::PE_FrameGroupBox:
        return DrawFrameGroupBox(option, painter);
    case QStyle::PE_FrameLineEdit:
        return DrawFrameLineEdit(option, painter, widget);
    case QStyle::PE_PanelLineEdit:
        return DrawPanelLineEdit(style, option, painter, widget);
    case QStyle::PE_FrameTabWidget:
        return DrawFrameTabWidget(option, painter, widget);
    case QStyle::PE_FrameTabBarBase:
        return DrawFrameTabBarBase(option, painter, widget);
    case QStyle::PE_PanelScrollAreaCorner:
        painter->fillRect(option.rect, RoleColor(EStyleColor::ItemView_HeaderTop));
        return true;
    case QStyle::PE_PanelTipLabel:
        return DrawPanelTipLabel(painter, option, widget);
    case QStyle::PE_PanelMenu:
        return DrawPanelMenu(option, painter, widget);
    case QStyle::PE_Widget:
        return DrawWidgetBackground(option, painter, widget);
    case QStyle::PE_PanelButtonCommand:
        return DrawStripFrame(painter, QStringLiteral("controls/pushbutton/pushbutton"), 5,
                              CommandButtonFrame(option), option.rect, 4);
    case QStyle::PE_FrameFocusRect:
        return DrawFocusRect(style, option, painter, widget);
    case QStyle::PE_IndicatorBranch:
        if (!(option.state & QStyle::State_Children))
            return false;
        style->drawPrimitive((option.state & QStyle::State_Open) ? QStyle::PE_IndicatorArrowDown
                                                                 : QStyle::PE_IndicatorArrowRight,
                             &option, painter, widget);
        return true;
    case QStyle::PE_IndicatorArrowDown:
    case QStyle::PE_IndicatorArrowLeft:
    case QStyle::PE_IndicatorArrowRight:
    case QStyle::PE_IndicatorArrowUp:
        return DrawArrowImage(element, option, painter, widget, ArrowImageFor(widget));
    case QStyle::PE_IndicatorItemViewItemCheck:
    case QStyle::PE_IndicatorCheckBox:
    case QStyle::PE_IndicatorRadioButton:
        return DrawIndicatorImage(style, element, option, painter, widget);
    case QStyle::PE_IndicatorMenuCheckMark:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(&option)) {
            QStyleOptionMenuItem mark = *item;
            if (item->checked)
                mark.state |= QStyle::State_On;
            const bool exclusive = item->checkType == QStyleOptionMenuItem::Exclusive;
            return DrawIndicatorImage(style, exclusive ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                      mark, painter, widget);
        }
        return false;
    case QStyle::PE_IndicatorHeaderArrow:
        return DrawHeaderArrow(option, painter);
    case QStyle::PE_IndicatorToolBarHandle:
        return DrawToolBarHandle(option, painter);
    case QStyle::PE_IndicatorToolBarSeparator:
        return DrawToolBarSeparator(option, painter, widget);
    case QStyle::PE_IndicatorTabClose:
        return DrawTabClose(style, option, painter, widget);
    case QStyle::PE_PanelItemViewItem:
        return DrawPanelItemViewItem(style, option, painter, widget);
    case QStyle::PE_PanelItemViewRow:
        return DrawPanelItemViewRow(style, option, painter, widget);
    default:
        break;
    }
    if (element == PE_IndicatorCornerArrow)
        return DrawArrowImage(element, option, painter, widget, ArrowImageFor(widget));
    if (element == PE_DockTabMenuButton) {
        const auto* button = qstyleoption_cast<const TStyleOptionIconButton*>(&option);
        if (!button)
            return false;
        DrawSmallIconButton(style, option, painter, widget, button->icon, button->iconSize);
        return true;
    }
    if (element == PE_RibbonTabButtonPanel)
        return DrawRibbonTabButtonPanel(option, painter, widget);
    if (element == PE_RibbonTabPanel)
        return DrawRibbonTabPanel(option, painter);
    if (element == PE_RibbonContextHeaders)
        return DrawRibbonContextHeaders(option, painter);
    if (element == PE_RibbonGalleryBackground)
        return DrawRibbonGalleryBackground(option, painter, widget);
    if (element == PE_RibbonGalleryFrame) {
        const QPen pen = painter->pen();
        painter->setPen(RoleColor(EStyleColor::Ribbon_GalleryBorder));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->setPen(pen);
        return true;
    }
    if (element == PE_ToolTipFramePanel) {
        const QPalette& base = CurrentStyleColors()->basePalette;
        painter->fillRect(option.rect, base.brush(QPalette::Inactive, QPalette::ToolTipBase));
        DrawImage(painter, QStringLiteral("controls/tooltip/frame"), option.rect, 3);
        return true;
    }
    if (element == PE_BackstagePanel)
        return DrawBackstagePanel(option, painter);
    if (element == PE_EditAreaPanel) {
        DrawImage(painter, QStringLiteral("tab/toolwindow/panel"), option.rect, 2);
        return true;
    }
    if (element == PE_FrameTabWidgetHighlight)
        return DrawFrameTabWidgetHighlight(option, painter);
    return false;
}

} // namespace primitive_drawing
} // namespace

void DrawSelectionBox(const QStyleOptionViewItem& option, QPainter* painter, const QWidget* widget, double radius)
{
    bool hovered = true;
    bool focused = true;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        hovered = (option.state & QStyle::State_MouseOver) && view->selectionMode() != QAbstractItemView::NoSelection;
        focused = view->hasFocus();
    }
    QColor fill;
    QColor border;
    if (option.state & QStyle::State_Selected) {
        if (focused) {
            fill = option.palette.color(QPalette::Active, QPalette::Highlight);
            if (hovered)
                fill = fill.lighter(110);
            border = fill.darker(110);
        } else {
            fill = border = option.palette.color(QPalette::Inactive, QPalette::Highlight);
        }
    } else if (hovered) {
        fill = border = primitive_drawing::RoleColor(focused ? EStyleColor::ItemView_HighlightHoverActive
                                                             : EStyleColor::ItemView_HighlightHoverInactive);
    } else {
        return;
    }
    // Fill at the top, border at the bottom.
    if (option.state & QStyle::State_Enabled)
        DrawRoundedBox(painter, option.rect, border, fill, radius);
}

void TModernStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (option && painter) {
        // A translucent menu's panel leaves the painter clipped to its shape.
        const TScopedPainterState state(painter, element != PE_PanelMenu);
        if (primitive_drawing::DrawModernPrimitive(proxy(), element, *option, painter, widget))
            return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
