#include "lib.qtx/source/actions/ribbon/ribbon_panel_layout.h"

#include "foundation/logging/log_categories.h"
#include "foundation/text/text_conversion.h"
#include "lib.qtx/source/actions/ribbon/captioned_control.h"
#include "lib.qtx/source/actions/ribbon/composite_menu.h"
#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_gallery.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <atomic>
#include <cmath>

namespace {

void WireCombo(QComboBox* combo, ARibbonPanel* panel)
{
    QObject::connect(combo, &QComboBox::currentIndexChanged, panel, &ARibbonPanel::_ChildComboCurrentIndexChange);
}

void WireGallery(TRibbonGallery* gallery, ARibbonPanel* panel)
{
    QObject::connect(gallery, &TRibbonGallery::signalSelectedItem, panel, &ARibbonPanel::signalCanAutoHide);
}

} // namespace

// --- TRibbonPanelLayoutItem ---

TRibbonPanelLayoutItem::TRibbonPanelLayoutItem(QWidget* control, QAction* action, bool beginsGroup,
                                               bool fromWidgetAction)
    : QWidgetItem(control), action(action), fromWidgetAction(fromWidgetAction), beginsGroup(beginsGroup),
      controlGuard(control)
{
}

bool TRibbonPanelLayoutItem::isEmpty() const
{
    return action == nullptr || !action->isVisible() || controlGuard.isNull();
}

// --- TRibbonPanelLayout ---

TRibbonPanelLayout::TRibbonPanelLayout(QWidget* panel) : ARibbonPanelLayout(panel), panel(panel) {}

TRibbonPanelLayout::~TRibbonPanelLayout()
{
    // A grid owns its items through QGridLayout.
    if (gridManaged)
        return;
    // Out of the list first: releasing a widget reparents it, and the
    // panel's layout hears of the removed child and looks for its item.
    while (!items.isEmpty()) {
        TRibbonPanelLayoutItem* item = items.takeLast();
        if (item->fromWidgetAction && item->control() != nullptr) {
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(item->action.data()))
                widgetAction->releaseWidget(item->control());
        }
        delete item;
    }
}

void TRibbonPanelLayout::insertAction(int index, QAction* action)
{
    index = std::clamp(index, 0, int(items.size()));
    if (TRibbonPanelLayoutItem* item = createItem(action)) {
        items.insert(index, item);
        invalidate();
    }
}

int TRibbonPanelLayout::indexOfWidget(QWidget* widget) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->control() == widget)
            return i;
    }
    return -1;
}

int TRibbonPanelLayout::indexOfAction(QAction* action) const
{
    if (action == nullptr || items.isEmpty())
        return -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->action == action)
            return i;
    }
    return -1;
}

int TRibbonPanelLayout::indexAfterWidget(QWidget* widget) const
{
    const int index = indexOf(widget);
    if (index >= 0 && index + 1 < items.size() && items.at(index + 1)->action != nullptr &&
        !items.at(index + 1)->action->isSeparator())
        return index + 1;
    return index;
}

QWidget* TRibbonPanelLayout::widgetAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index)->control() : nullptr;
}

void TRibbonPanelLayout::clearWidthCandidates()
{
    for (TRibbonPanelLayoutItem* item : std::as_const(items))
        item->widthCandidates.clear();
    lastGalleryWidth = -1;
}

void TRibbonPanelLayout::resetItems(bool recompute)
{
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        item->cachedSize = QSize(0, 0);
        item->geometry = QRect();
    }
    if (recompute)
        computeLayout();
}

void TRibbonPanelLayout::computeLayout()
{
    hintSize = QSize(0, 0);
    minSize = QSize(0, 0);
    dirty = false;
}

void TRibbonPanelLayout::ensureComputed() const
{
    if (dirty)
        const_cast<TRibbonPanelLayout*>(this)->computeLayout();
}

QList<int> TRibbonPanelLayout::candidateWidths(int, int)
{
    resetItems(false);
    update();
    activate();
    return {panel != nullptr ? panel->sizeHint().width() : 0};
}

void TRibbonPanelLayout::fitGalleries(QRect rect)
{
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        auto* gallery = qobject_cast<TRibbonGallery*>(item->control());
        if (gallery == nullptr || !gallery->isResizable())
            continue;
        SendRibbonLayoutRequest(gallery);
        const QSize base = gallery->baseSize();
        const int available = std::min(base.width(), rect.width());
        TRibbonGalleryGroup* group = gallery->galleryGroup();
        if (group == nullptr)
            continue;
        const int tileWidth = group->size().width();
        const int tiles = group->itemCount();
        if (tileWidth <= 0 || available < tileWidth)
            continue;
        const QMargins margins = gallery->itemMargins();
        const int width = std::min(available - available % tileWidth, tileWidth * tiles + margins.left() + margins.right()) -
                          margins.left() + margins.right() + 3;
        if (width == lastGalleryWidth)
            continue;
        lastGalleryWidth = width;
        item->widthCandidates.append(width);
        gallery->setBaseSize(width, base.height());
        // Measured anew, else the cached size would hide the narrower base.
        item->cachedSize = QSize(0, 0);
        computeLayout();
        item->cachedSize = QSize(0, 0);
        gallery->setBaseSize(base);
    }
}

int TRibbonPanelLayout::contentHeight() const
{
    return RibbonPanelContentHeight(panel);
}

QSize TRibbonPanelLayout::flowSize(TRibbonPanelLayoutItem* item) const
{
    if (item->cachedSize.width() >= 1 && item->cachedSize.height() >= 1)
        return item->cachedSize;
    QSize size = item->control() != nullptr ? item->control()->baseSize() : QSize();
    if (size == QSize(0, 0))
        size = item->sizeHint();
    item->cachedSize = size;
    return size;
}

void TRibbonPanelLayout::spreadVertically(const QList<TRibbonPanelLayoutItem*>& column, double height)
{
    double used = 0;
    int count = 0;
    for (TRibbonPanelLayoutItem* item : column) {
        if (item->isEmpty())
            continue;
        used += item->geometry.bottom() - item->geometry.top() + 1;
        ++count;
    }
    if (used >= height)
        return;
    const double free = height - used;
    double step = 0;
    double offset = 0;
    if (count == 3) {
        step = free / 2;
    } else {
        step = free / (count + 1);
        offset = step;
    }
    for (TRibbonPanelLayoutItem* item : column) {
        if (item->action == nullptr || !item->action->isVisible())
            continue;
        item->geometry.translate(0, int(std::round(offset)));
        offset += step;
    }
}

void TRibbonPanelLayout::finishLayout(bool spread)
{
    const QMargins margins = contentsMargins();
    const int top = margins.top();
    const int left = margins.left();
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        if (!item->isEmpty())
            item->geometry.translate(0, top);
    }
    if (spread) {
        const int height = contentHeight();
        QList<QList<TRibbonPanelLayoutItem*>> columns;
        int lastX = 0;
        for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
            if (item->isEmpty())
                continue;
            if (columns.isEmpty() || item->geometry.x() != lastX)
                columns.append(QList<TRibbonPanelLayoutItem*>());
            columns.last().append(item);
            lastX = item->geometry.x();
        }
        for (qsizetype c = 0; c < columns.size(); ++c)
            spreadVertically(columns.at(c), c + 1 < columns.size() ? height - top : height);
    }
    QRect united;
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        if (!item->isEmpty())
            united = united.united(item->geometry);
    }
    const auto* ribbonPanel = qobject_cast<const ARibbonPanel*>(panel);
    const int titleWidth = ribbonPanel != nullptr ? ribbonPanel->titleWidth() : 0;
    const int shift = (titleWidth - 2 * left - united.width()) / 2;
    if (shift > 0) {
        for (TRibbonPanelLayoutItem* item : std::as_const(items))
            item->geometry.translate(shift, 0);
    }
}

TRibbonPanelLayoutItem* TRibbonPanelLayout::createItem(QAction* action)
{
    if (action == nullptr)
        return nullptr;
    auto* ribbonPanel = qobject_cast<ARibbonPanel*>(panel);
    QWidget* control = nullptr;
    bool fromWidgetAction = false;
    bool justify = false;
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
        control = widgetAction->requestWidget(panel);
        if (control != nullptr) {
            // The action owns its widget: it goes back to the action, never
            // deleted by the layout.
            fromWidgetAction = true;
            if (auto* button = qobject_cast<QToolButton*>(control)) {
                bindToolButton(action, button, panel);
                justify = true;
            } else {
                control->setAttribute(Qt::WA_LayoutUsesWidgetRect);
                auto* gallery = qobject_cast<TRibbonGallery*>(control);
                if (gallery == nullptr)
                    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                if (ribbonPanel != nullptr) {
                    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                        QObject::connect(button, &QAbstractButton::released, ribbonPanel,
                                         &ARibbonPanel::signalCanAutoHide);
                    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                        WireCombo(combo, ribbonPanel);
                    } else if (dynamic_cast<IRibbonCaptionedControl*>(control) != nullptr) {
                        for (QComboBox* combo : control->findChildren<QComboBox*>())
                            WireCombo(combo, ribbonPanel);
                    } else if (gallery != nullptr) {
                        WireGallery(gallery, ribbonPanel);
                        if (QObject* companion = gallery->companion()) {
                            for (TRibbonGallery* other : companion->findChildren<TRibbonGallery*>())
                                WireGallery(other, ribbonPanel);
                        }
                    }
                }
            }
        }
    }
    if (control == nullptr) {
        if (action->isSeparator()) {
            control = new TRibbonPanelControlSeparator(panel);
            nextBeginsGroup = true;
        } else {
            auto* button = new TRibbonToolButton(panel);
            bindToolButton(action, button, panel);
            control = button;
            justify = true;
        }
    }
    if (!gridManaged)
        control->hide();
    const bool beginsGroup = nextBeginsGroup && !action->isSeparator();
    if (beginsGroup)
        nextBeginsGroup = false;
    auto* item = new TRibbonPanelLayoutItem(control, action, beginsGroup, fromWidgetAction);
    if (justify)
        item->setAlignment(Qt::AlignJustify);
    control->setProperty("_cm_BeginGroup", beginsGroup);
    control->setProperty("_cm_Wrapped", false);
    control->setProperty("_cm_Group", ribbonPanel != nullptr && ribbonPanel->panelKind() == ARibbonPanel::GroupsInRows);
    return item;
}

void TRibbonPanelLayout::bindToolButton(QAction* action, QToolButton* button, QWidget* panel)
{
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    action->setIconText(StripTrailingEllipsis(action->iconText()));
    action->setText(StripTrailingEllipsis(action->text()));
    const QList<QSize> sizes = action->icon().availableSizes(QIcon::Normal, QIcon::Off);
    button->setIconSize(sizes.isEmpty() ? QSize(32, 32) : sizes.first());
    button->setDefaultAction(action);
    auto* ribbonPanel = qobject_cast<ARibbonPanel*>(panel);
    if (ribbonPanel == nullptr)
        return;
    QObject::connect(button, &QToolButton::triggered, ribbonPanel, &ARibbonPanel::signalActionTriggered);
    if (button->popupMode() != QToolButton::MenuButtonPopup)
        QObject::connect(button, &QAbstractButton::released, ribbonPanel, &ARibbonPanel::signalCanAutoHide);
    if (auto* composite = qobject_cast<TCompositeMenu*>(action->menu<QMenu*>())) {
        for (TRibbonGallery* gallery : composite->findChildren<TRibbonGallery*>())
            WireGallery(gallery, ribbonPanel);
    }
}

void TRibbonPanelLayout::addItem(QLayoutItem*)
{
    // Panels are filled with actions; a widget item has no action to stand for.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("addItem", 74).constData());
}

QLayoutItem* TRibbonPanelLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

TRibbonPanelLayoutItem* TRibbonPanelLayout::layoutItem(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem* TRibbonPanelLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    TRibbonPanelLayoutItem* item = items.takeAt(index);
    if (gridManaged) {
        for (int i = 0; QLayoutItem* gridItem = QGridLayout::itemAt(i); ++i) {
            if (gridItem == item) {
                QGridLayout::takeAt(i);
                break;
            }
        }
    }
    if (QWidget* control = item->control()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(item->action.data());
        if (item->fromWidgetAction && widgetAction != nullptr) {
            widgetAction->releaseWidget(control);
        } else {
            control->hide();
            control->deleteLater();
        }
    }
    invalidate();
    return item;
}

int TRibbonPanelLayout::count() const
{
    return int(items.size());
}

void TRibbonPanelLayout::invalidate()
{
    dirty = true;
    QGridLayout::invalidate();
}

QSize TRibbonPanelLayout::sizeHint() const
{
    ensureComputed();
    return hintSize;
}

QSize TRibbonPanelLayout::minimumSize() const
{
    ensureComputed();
    return minSize;
}

void TRibbonPanelLayout::setGeometry(const QRect& rect)
{
    dirty = false;
    resetItems(true);
    QGridLayout::setGeometry(rect);
    const int right = geometry().right();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        for (qsizetype c = item->widthCandidates.size() - 1; c >= 0; --c) {
            const int candidate = item->widthCandidates.at(c);
            if (item->geometry.left() + candidate - 1 < right) {
                item->geometry.setWidth(candidate);
                item->cachedSize = item->geometry.size();
            }
        }
    }
    if (!dirty)
        computeLayout();
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        if (!item->isEmpty()) {
            item->control()->setGeometry(item->geometry);
            item->control()->show();
        }
    }
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        if (item->isEmpty() && item->control() != nullptr)
            item->control()->hide();
    }
}
