#include "lib.qtx/source/actions/ribbon/ribbon_gallery.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/ribbon/composite_menu.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>

namespace {

// Height of a caption row.
constexpr int kCaptionHeight = 20;

// One-pixel outline on the rectangle's edge pixels, square corners.
void OutlineRect(QPainter* painter, const QRect& rect, const QColor& color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

} // namespace

// --- TRibbonGalleryItem ---

TRibbonGalleryItem::TRibbonGalleryItem()
{
    setSizeHint(QSize(0, 0));
}

TRibbonGalleryItem::~TRibbonGalleryItem() = default;

QSize TRibbonGalleryItem::sizeHint() const
{
    QSize size = sizeHintData();
    if (group != nullptr) {
        if (size.width() == 0)
            size.setWidth(group->itemWidth);
        if (size.height() == 0)
            size.setHeight(group->itemHeight);
    }
    return size;
}

QVariant TRibbonGalleryItem::data(int role) const
{
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    for (const auto& value : values) {
        if (value.first == role)
            return value.second;
    }
    return {};
}

void TRibbonGalleryItem::setData(int role, const QVariant& value)
{
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    for (auto& stored : values) {
        if (stored.first == role) {
            if (stored.second == value)
                return;
            stored.second = value;
            return;
        }
    }
    values.append({role, value});
}

void TRibbonGalleryItem::setEnabled(bool on)
{
    if (enabled == on)
        return;
    enabled = on;
    if (group != nullptr) {
        for (TRibbonGallery* gallery : group->galleries)
            gallery->update();
    }
}

void TRibbonGalleryItem::paint(QPainter* painter, QWidget* gallery, QRect rect, bool enabled, bool hovered,
                               bool pressed, bool checked, QWidget* styleWidget)
{
    if (!DrawsRibbonElements(gallery))
        return;
    QStyle* style = styleWidget != nullptr ? styleWidget->style() : gallery->style();
    if (caption) {
        QStyleOptionToolButton option;
        option.initFrom(gallery);
        option.rect = rect;
        option.text = text();
        DrawRibbonElement(ERibbonElement::GalleryCaption, option, painter, gallery);
        return;
    }
    const QIcon tileIcon = icon();
    QStyleOptionToolButton option;
    option.initFrom(styleWidget != nullptr ? styleWidget : gallery);
    option.rect = rect;
    option.state = QStyle::State_AutoRaise;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    if (pressed && !tileIcon.isNull())
        option.state |= QStyle::State_Sunken;
    if (checked)
        option.state |= QStyle::State_On;
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, painter, styleWidget);
    if (!tileIcon.isNull()) {
        tileIcon.paint(painter, rect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        return;
    }
    style->drawItemText(painter, rect.adjusted(3, 0, 0, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                        style->standardPalette(), enabled, text(), QPalette::WindowText);
}

// --- TGalleryItemColor ---

TGalleryItemColor::TGalleryItemColor(const QColor& color) : color(color)
{
    setText(QString());
    setToolTip(QString());
}

void TGalleryItemColor::paint(QPainter* painter, QWidget*, QRect rect, bool, bool hovered, bool, bool checked,
                              QWidget*)
{
    QRect swatch = rect.adjusted(2, topEdge ? 2 : 0, -2, bottomEdge ? -2 : 0);
    painter->fillRect(swatch, color);
    if (hovered || checked) {
        OutlineRect(painter, swatch, hovered ? QColor(242, 148, 54) : QColor(239, 72, 16));
        OutlineRect(painter, swatch.adjusted(1, 1, -1, -1), QColor(255, 226, 148));
        return;
    }
    painter->save();
    painter->setPen(QColor(197, 197, 197));
    painter->drawLine(swatch.topLeft(), swatch.bottomLeft());
    painter->drawLine(swatch.topRight(), swatch.bottomRight());
    if (topEdge)
        painter->drawLine(swatch.topLeft(), swatch.topRight());
    if (bottomEdge)
        painter->drawLine(swatch.bottomLeft(), swatch.bottomRight());
    painter->restore();
}

// --- TRibbonGalleryGroup ---

TRibbonGalleryGroup::TRibbonGalleryGroup(QObject* parent) : QObject(parent) {}

TRibbonGalleryGroup::~TRibbonGalleryGroup()
{
    clear();
    for (TRibbonGallery* gallery : galleries)
        gallery->group = nullptr;
}

TRibbonGalleryItem* TRibbonGalleryGroup::addItem(const QString& text, const QPixmap& pixmap)
{
    auto* item = new TRibbonGalleryItem;
    if (!pixmap.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(pixmap.toImage().copy(pixmap.rect()))));
    if (!text.isEmpty()) {
        item->setText(text);
        item->setToolTip(text);
    }
    appendItem(item);
    return item;
}

TRibbonGalleryItem* TRibbonGalleryGroup::addAction(QAction* action)
{
    TRibbonGalleryItem* item = addItem(action->text(), action->icon().pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off));
    item->setData(TRibbonGalleryItem::kActionNameRole, action->objectName().toUtf8());
    const QString whatsThis = RichWhatsThis(action);
    if (!whatsThis.isEmpty())
        item->setWhatsThis(whatsThis);
    return item;
}

void TRibbonGalleryGroup::appendItem(TRibbonGalleryItem* item)
{
    if (item == nullptr)
        return;
    items.append(item);
    for (int i = 0; i < items.size(); ++i)
        items[i]->index = i;
    item->group = this;
    resetGalleries();
}

TRibbonGalleryItem* TRibbonGalleryGroup::item(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

void TRibbonGalleryGroup::setActionIcon(QObject* action, const QIcon& icon)
{
    if (action == nullptr)
        return;
    const QByteArray name = action->objectName().toUtf8();
    for (TRibbonGalleryItem* item : std::as_const(items)) {
        if (item->actionName() == name) {
            item->setIcon(icon);
            for (TRibbonGallery* gallery : std::as_const(galleries))
                gallery->update();
            return;
        }
    }
}

void TRibbonGalleryGroup::clear()
{
    for (TRibbonGallery* gallery : std::as_const(galleries))
        gallery->forgetItems();
    qDeleteAll(items);
    items.clear();
    resetGalleries();
}

void TRibbonGalleryGroup::resetGalleries()
{
    for (TRibbonGallery* gallery : std::as_const(galleries))
        gallery->reset();
}

// --- TRibbonGallery ---

TRibbonGallery::TRibbonGallery(QWidget* parent) : QWidget(nullptr)
{
    if (parent != nullptr)
        setParent(parent);
    setAttribute(Qt::WA_MouseTracking);
    // Owners give negative contents margins (the fade gallery reaches over
    // its frame); the safe-area merge would turn them into 0.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setProperty("_cm_WidgetGallery", true);
}

TRibbonGallery::~TRibbonGallery()
{
    if (group != nullptr)
        group->galleries.removeOne(this);
}

QMargins TRibbonGallery::itemMargins() const
{
    const QMargins base = framed ? QMargins(1, 1, 1, 1) : QMargins(0, 0, -1, -1);
    return base + contentsMargins();
}

QRect TRibbonGallery::itemsArea() const
{
    const QMargins margins = itemMargins();
    const QRect area = rect();
    return QRect(area.left() + margins.left(), area.top() + margins.top(),
                 area.width() - margins.left() - margins.right(), area.height() - margins.top() - margins.bottom());
}

void TRibbonGallery::setFramed()
{
    framed = true;
    update();
}

void TRibbonGallery::setFixedGrid()
{
    rows = 4;
    columns = 5;
    if (group != nullptr)
        setBaseSize(5 * group->itemWidth, 4 * group->itemHeight);
}

void TRibbonGallery::setShowCaptions(bool on)
{
    showCaptions = on;
    layoutItems();
    update();
}

void TRibbonGallery::setGroup(TRibbonGalleryGroup* newGroup)
{
    if (group != nullptr) {
        entries.clear();
        group->galleries.removeOne(this);
    }
    group = newGroup;
    hoveredIndex = -1;
    if (group != nullptr)
        group->galleries.append(this);
    layoutItems();
    update();
}

int TRibbonGallery::itemCount() const
{
    return group != nullptr ? group->itemCount() : 0;
}

TRibbonGalleryItem* TRibbonGallery::item(int index) const
{
    return group != nullptr ? group->item(index) : nullptr;
}

void TRibbonGallery::setItemEnabled(int index, bool enabled)
{
    if (TRibbonGalleryItem* tile = item(index))
        tile->setEnabled(enabled);
}

void TRibbonGallery::setItemChecked(int index, bool checked)
{
    TRibbonGalleryItem* tile = item(index);
    if (tile == nullptr)
        return;
    if (checked) {
        if (tile != currentItem) {
            TRibbonGalleryItem* previous = currentItem;
            currentItem = tile;
            update();
            emit signalCurrentItemChanged(currentItem, previous);
        }
        ensureItemVisible(index);
        return;
    }
    if (tile == currentItem) {
        currentItem = nullptr;
        update();
        emit signalCurrentItemChanged(tile, tile);
    }
}

int TRibbonGallery::currentIndex() const
{
    return currentItem != nullptr ? currentItem->itemIndex() : -1;
}

QRect TRibbonGallery::itemRect(int index) const
{
    if (index < 0 || index >= entries.size())
        return {};
    return entries.at(index).rect.translated(0, -scrollPos).intersected(itemsArea());
}

int TRibbonGallery::itemAt(QPoint position) const
{
    if (!isEnabled())
        return -1;
    const QRect area = itemsArea();
    for (int i = 0; i < entries.size(); ++i) {
        const TEntry& entry = entries.at(i);
        if (!entry.item->isEnabled())
            continue;
        const QRect moved = entry.rect.translated(0, -scrollPos);
        if (moved.top() >= area.bottom())
            return -1;
        if (moved.contains(position))
            return entry.item->isCaption() ? -1 : i;
    }
    return -1;
}

void TRibbonGallery::ensureItemVisible(int index)
{
    if (group == nullptr || index < 0 || index >= group->itemCount() || index >= entries.size())
        return;
    const QRect area = itemsArea();
    const QRect tile = entries.at(index).rect;
    const int top = tile.top() - scrollPos;
    if (qAbs(top - area.top()) <= 1) {
        if (tile.bottom() - scrollPos > area.bottom())
            _SetScrollPos(tile.bottom() - area.bottom());
        return;
    }
    int target = tile.top() - area.top();
    if (showCaptions) {
        for (int i = index - 1; i >= 0; --i) {
            const TEntry& before = entries.at(i);
            if (tile.top() - before.rect.top() > area.height() - tile.height())
                break;
            if (before.item->isCaption() && before.item->isVisible()) {
                target = before.rect.top() - area.top();
                break;
            }
        }
    }
    _SetScrollPos(target);
}

bool TRibbonGallery::isResizable() const
{
    const QSizePolicy::Policy policy = sizePolicy().horizontalPolicy();
    return (policy == QSizePolicy::Expanding || policy == QSizePolicy::MinimumExpanding) && group != nullptr;
}

QSize TRibbonGallery::sizeHint() const
{
    int width = baseSize().width();
    if (isResizable())
        width = std::max(width, minimumSizeHint().width());
    return {width, baseSize().height()};
}

QSize TRibbonGallery::minimumSizeHint() const
{
    if (parentWidget() == nullptr || group == nullptr)
        return {0, 0};
    const QMargins margins = itemMargins();
    return {std::max(16, group->itemWidth) + margins.left() + margins.right(),
            std::max(32, group->itemHeight + margins.top() + margins.bottom())};
}

void TRibbonGallery::layoutItems()
{
    if (isLayoutSuspended())
        return;
    entries.clear();
    const QRect area = itemsArea();
    contentHeight = 0;
    if (group == nullptr)
        return;
    int x = area.left();
    int y = area.top();
    int rowHeight = 0;
    bool rowHasTiles = false;
    bool nextStartsRow = true;
    for (TRibbonGalleryItem* tile : std::as_const(group->items)) {
        TEntry entry;
        entry.item = tile;
        const bool hidden = !tile->isVisible() || (tile->isCaption() && !showCaptions);
        if (hidden) {
            entry.rect = QRect(0, 0, 0, 0);
        } else if (tile->isCaption()) {
            if (rowHasTiles)
                y += rowHeight;
            entry.rect = QRect(area.left(), y, area.width(), kCaptionHeight);
            entry.startsRow = true;
            y += kCaptionHeight;
            x = area.left();
            rowHeight = 0;
            rowHasTiles = false;
            nextStartsRow = true;
        } else {
            QSize size = tile->sizeHint();
            if (size.width() == 0)
                size.setWidth(area.width());
            if (!nextStartsRow && x + size.width() - 1 > area.right()) {
                x = area.left();
                y += rowHeight;
                rowHeight = 0;
                nextStartsRow = true;
            }
            entry.startsRow = nextStartsRow;
            nextStartsRow = false;
            entry.rect = QRect(QPoint(x, y), size);
            rowHeight = std::max(rowHeight, size.height());
            rowHasTiles = true;
            x += size.width();
        }
        entries.append(entry);
    }
    if (rowHasTiles)
        y += rowHeight;
    contentHeight = y - area.top();
    if (scrollPos > contentHeight - area.height())
        scrollPos = std::max(0, contentHeight - area.height());
}

void TRibbonGallery::reset()
{
    hoveredIndex = -1;
    scrollPos = 0;
    layoutItems();
    update();
}

void TRibbonGallery::forgetItems()
{
    currentItem = nullptr;
    entries.clear();
}

void TRibbonGallery::clearHover()
{
    hoverCleared = true;
    if (group != nullptr && group->partialRepaint)
        update(itemRect(hoveredIndex));
    else
        update();
    hoverChanged();
}

bool TRibbonGallery::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layoutItems();
        update();
    }
    return QWidget::event(event);
}

void TRibbonGallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    DrawRibbonElement(ERibbonElement::GalleryBackground, option, &painter, this);
    if (framed && !(parentWidget() != nullptr && parentWidget()->property("_cm_PaletteMenu").toBool())) {
        QStyleOption border = option;
        border.rect.adjust(0, 0, -1, -1);
        DrawRibbonElement(ERibbonElement::GalleryBorder, border, &painter, this);
    }
    if (group == nullptr)
        return;
    const QRect area = itemsArea();
    painter.setClipRect(area);
    const int hovered = hoverCleared ? -1 : hoveredIndex;
    for (int i = 0; i < entries.size(); ++i) {
        const TEntry& entry = entries.at(i);
        const QRect moved = entry.rect.translated(0, -scrollPos);
        if (moved.bottom() < area.top())
            continue;
        if (moved.isValid()) {
            const bool isHovered = i == hovered;
            entry.item->paint(&painter, this, moved, entry.item->isEnabled() && isEnabled(), isHovered,
                              isHovered && pressed, entry.item == currentItem, this);
        }
        if (moved.top() > area.bottom())
            break;
    }
}

void TRibbonGallery::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (rows > 0 && columns > 0 && group != nullptr && !group->items.isEmpty()) {
        const QRect area = itemsArea();
        group->itemWidth = area.width() / columns;
        group->itemHeight = area.height() / rows;
    }
    layoutItems();
}

void TRibbonGallery::mouseMoveEvent(QMouseEvent* event)
{
    if (isLayoutSuspended()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const int hit = itemAt(position);
    if (hit < 0 && position == QPoint(-1, -1) && hoveredIndex >= 0) {
        clearHover();
        return;
    }
    if (hit == hoveredIndex && !hoverCleared)
        return;
    const int previous = hoveredIndex;
    hoveredIndex = hit;
    hoverCleared = false;
    pressed = false;
    if (group != nullptr && group->partialRepaint) {
        update(itemRect(previous));
        update(itemRect(hit));
    } else {
        update();
    }
    hoverChanged();
}

void TRibbonGallery::mousePressEvent(QMouseEvent* event)
{
    if (isLayoutSuspended()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (hoveredIndex < 0)
        return;
    pressed = true;
    update();
    const int hit = itemAt(event->position().toPoint());
    if (hit >= 0)
        emit signalItemPressed(item(hit));
}

void TRibbonGallery::mouseReleaseEvent(QMouseEvent* event)
{
    if (isLayoutSuspended()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (!pressed && !(hoveredIndex >= 0 && !hoverCleared))
        return;
    pressed = false;
    update();
    const int hit = itemAt(event->position().toPoint());
    if (hit < 0)
        return;
    QPointer<TRibbonGallery> alive(this);
    emit signalSelectedItem();
    if (alive.isNull())
        return;
    emit signalItemClicked(item(hit));
    if (alive.isNull())
        return;
    closeEnclosingMenus();
}

void TRibbonGallery::closeEnclosingMenus()
{
    auto* composite = qobject_cast<TCompositeMenu*>(parentWidget());
    if (composite == nullptr)
        return;
    // A menu may delete itself on closing: follow the chain through guarded
    // pointers, so that the walk ends there.
    QPointer<QMenu> menu = composite;
    while (!menu.isNull()) {
        QWidget* above = menu->parentWidget();
        while (above != nullptr && qobject_cast<QMenu*>(above) == nullptr)
            above = above->parentWidget();
        QPointer<QMenu> next = qobject_cast<QMenu*>(above);
        menu->close();
        menu = next;
    }
}

void TRibbonGallery::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (hoveredIndex >= 0 && !isLayoutSuspended())
        clearHover();
}

void TRibbonGallery::_SetScrollPos(int nScrollPos)
{
    const int limit = contentHeight - itemsArea().height();
    nScrollPos = std::max(0, std::min(nScrollPos, limit));
    if (nScrollPos == scrollPos)
        return;
    scrollPos = nScrollPos;
    layoutItems();
    update();
}

void TRibbonGallery::_ScrollAction(int action)
{
    if (group == nullptr)
        return;
    const int areaHeight = itemsArea().height();
    int position = scrollPos;
    switch (action) {
    case 1:
        position += group->itemHeight;
        break;
    case 2:
        position -= group->itemHeight;
        break;
    case 3:
        position += areaHeight;
        break;
    case 4:
        position -= areaHeight;
        break;
    case 5:
        position = 0;
        break;
    case 6:
        position = contentHeight;
        break;
    default:
        break;
    }
    _SetScrollPos(position);
}

void TRibbonGallery::_ScrollUpPressed()
{
    _ScrollAction(2);
}

void TRibbonGallery::_ScrollDownPressed()
{
    _ScrollAction(1);
}

bool GalleryHoverTexts(QObject* object, QString& toolTip, QString& whatsThis)
{
    auto* gallery = qobject_cast<TRibbonGallery*>(object);
    if (gallery == nullptr)
        return false;
    TRibbonGalleryItem* hovered = gallery->item(gallery->hoveredItem());
    if (hovered == nullptr)
        return false;
    toolTip = hovered->toolTip();
    whatsThis = hovered->whatsThis();
    return true;
}
