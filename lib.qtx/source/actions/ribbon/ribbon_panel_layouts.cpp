#include "lib.qtx/source/actions/ribbon/ribbon_panel_layouts.h"

#include "lib.qtx/source/actions/ribbon/captioned_control.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"

#include <QtGui/QAction>

namespace {

// Gap before a group that starts a new column.
constexpr int kColumnGroupGap = 6;
// Gap between groups in a row.
constexpr int kRowGroupGap = 3;

void AlignWidths(const QList<TRibbonPanelLayoutItem*>& column, int singleWidth)
{
    if (column.size() < 2)
        return;
    int widest = singleWidth;
    for (TRibbonPanelLayoutItem* item : column)
        widest = std::max(widest, item->cachedSize.width());
    for (TRibbonPanelLayoutItem* item : column) {
        if (QWidget* control = item->control())
            control->setMinimumWidth(std::max(widest, control->minimumWidth()));
    }
}

void AlignCaptions(const QList<IRibbonCaptionedControl*>& captioned, int singleWidth)
{
    if (captioned.size() < 2)
        return;
    int widest = 0;
    for (IRibbonCaptionedControl* control : captioned)
        widest = std::max(widest, control->captionWidth());
    for (IRibbonCaptionedControl* control : captioned) {
        control->setCaptionWidth(widest);
        if (singleWidth - widest - 7 >= 0 && control->innerControl() != nullptr)
            control->innerControl()->setMinimumWidth(singleWidth - widest - 6);
    }
}

} // namespace

// --- TColumnFlowLayout ---

TColumnFlowLayout::TColumnFlowLayout(QWidget* panel) : TRibbonPanelLayout(panel)
{
    setContentsMargins(4, 4, 4, 4);
    setSpacing(0);
}

void TColumnFlowLayout::computeLayout()
{
    hintSize = QSize(0, 0);
    minSize = QSize(0, 0);
    const int left = contentsMargins().left();
    const int height = contentHeight();
    const auto* ribbonPanel = qobject_cast<const ARibbonPanel*>(panel);
    const QList<int> required = ribbonPanel != nullptr ? ribbonPanel->requiredWidths() : QList<int>();
    int extent = required.isEmpty() ? 0 : std::max(0, required.last() - 2 * left);

    int x = left;
    int previousWidth = 0;
    int y = 0;
    int maxHeight = height;
    int columns = 0;
    QList<TRibbonPanelLayoutItem*> widths;
    QList<IRibbonCaptionedControl*> captions;
    auto closeColumn = [&](int singleWidth) {
        if (!captions.isEmpty()) {
            AlignCaptions(captions, singleWidth);
            captions.clear();
        } else if (!widths.isEmpty()) {
            AlignWidths(widths, singleWidth);
            widths.clear();
        }
    };

    for (qsizetype i = 0; i < items.size(); ++i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        if (item->isEmpty())
            continue;
        const QSize size = flowSize(item);
        const int itemHeight = std::max(size.height(), height / 3);
        maxHeight = std::max(maxHeight, itemHeight);
        const bool first = i == 0;
        const bool groupStart = item->beginsGroup && !first;
        if (groupStart || first || y + itemHeight > height) {
            if (groupStart)
                x += kColumnGroupGap;
            closeColumn(0);
            ++columns;
            x += previousWidth;
            item->geometry = QRect(x, 0, size.width(), itemHeight);
            previousWidth = size.width();
        } else {
            item->geometry = QRect(x, y, size.width(), itemHeight);
            previousWidth = std::max(previousWidth, size.width());
        }
        y = item->geometry.bottom() + 1;
        extent = std::max(extent, x + size.width());
        auto* captioned = dynamic_cast<IRibbonCaptionedControl*>(item->control());
        if (captioned != nullptr && captioned->hasCaption())
            captions.append(captioned);
        widths.append(item);
    }
    closeColumn(columns == 1 ? std::max(0, extent - 2 * left) : 0);
    finishLayout(spreadColumns);
    hintSize = QSize(left + extent + 1, maxHeight);
    minSize = QSize(left + extent + 1, height);
    dirty = false;
}

QList<int> TColumnFlowLayout::candidateWidths(int height, int targetWidth)
{
    clearWidthCandidates();
    QRect probe(0, 0, 32767, height);
    int previous = -1;
    int width = 0;
    QList<int> widths;
    for (;;) {
        resetItems(true);
        fitGalleries(probe);
        width = panel->sizeHint().width();
        if (previous == -1 || width < previous) {
            if (targetWidth >= width)
                break;
            if (width <= (3 * targetWidth) / 2 && items.size() == 1)
                break;
            widths.append(width);
            previous = width;
            probe.setRight(width - 16);
        } else {
            probe.setRight(probe.right() - 16);
        }
        if (probe.right() < probe.left())
            return widths;
    }
    if (widths.isEmpty())
        widths.append(width);
    return widths;
}

// --- TGroupsInRowLayout ---

TGroupsInRowLayout::TGroupsInRowLayout(QWidget* panel) : TRibbonPanelLayout(panel)
{
    setContentsMargins(4, 4, 4, 4);
    setSpacing(0);
}

int TGroupsInRowLayout::wrapGroups(int limit, bool single)
{
    int running = 0;
    int wraps = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        const int width = item->sizeHint().width();
        if (i > 0 && item->beginsGroup) {
            if ((wraps > 0 && single) || running + item->groupRemainder < limit) {
                running += kRowGroupGap + width;
            } else {
                item->wrapped = true;
                running = width;
                ++wraps;
            }
        } else {
            running += width;
        }
    }
    return wraps;
}

int TGroupsInRowLayout::placeRows()
{
    const QMargins margins = contentsMargins();
    const int rowHeight = contentHeight() / 3;
    int x = margins.left();
    int y = margins.top();
    int extent = x;
    for (qsizetype i = 0; i < items.size(); ++i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        const QSize size = item->sizeHint();
        const int itemHeight = std::max(size.height(), rowHeight);
        if (item->wrapped) {
            x = margins.left();
            y += itemHeight;
        } else if (item->beginsGroup && i > 0) {
            x += kRowGroupGap;
        }
        item->geometry = QRect(x + 2, y, size.width(), itemHeight);
        x += size.width();
        extent = std::max(extent, x);
    }
    return extent;
}

void TGroupsInRowLayout::computeLayout()
{
    hintSize = QSize(0, 0);
    minSize = QSize(0, 0);
    int running = 0;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        running += item->sizeHint().width();
        item->groupRemainder = running;
        if (item->beginsGroup)
            running = 0;
    }
    for (TRibbonPanelLayoutItem* item : std::as_const(items))
        item->wrapped = false;
    const int height = contentHeight();
    const int rowHeight = height / 3;
    const int singleRow = placeRows();
    rows = std::min(maxRows, 1 + wrapGroups(singleRow / 2, true));
    const int extent = placeRows();
    const int gap = (height - rowHeight * rows) / (rows + 1);
    int wrapsSoFar = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        TRibbonPanelLayoutItem* item = items.at(i);
        if (i > 0 && item->wrapped)
            ++wrapsSoFar;
        item->geometry.translate(0, gap + gap * wrapsSoFar);
    }
    if (!items.isEmpty())
        items.first()->wrapped = true;
    for (TRibbonPanelLayoutItem* item : std::as_const(items)) {
        if (QWidget* control = item->control())
            control->setProperty("_cm_Wrapped", item->wrapped);
    }
    finishLayout(false);
    hintSize = minSize = QSize(contentsMargins().left() + extent + 1, height);
    dirty = false;
}

// --- TGridLayout ---

TGridLayout::TGridLayout(QWidget* panel) : TRibbonPanelLayout(panel)
{
    gridManaged = true;
    setContentsMargins(7, 4, 7, 0);
    setHorizontalSpacing(3);
    setVerticalSpacing(2);
}

void TGridLayout::setNextCell(QPoint cell, QSize span, QSizePolicy policy)
{
    nextCell = cell;
    nextSpan = span;
    nextSizePolicy = policy;
    nextPolicySet = true;
}

TRibbonPanelLayoutItem* TGridLayout::createItem(QAction* action)
{
    TRibbonPanelLayoutItem* item = TRibbonPanelLayout::createItem(action);
    if (item == nullptr)
        return nullptr;
    QGridLayout::addItem(item, nextCell.y(), nextCell.x(), nextSpan.height(), nextSpan.width());
    if (!action->isSeparator() && item->control() != nullptr) {
        if (!nextPolicySet) {
            nextSizePolicy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            nextPolicySet = true;
        }
        item->control()->setSizePolicy(nextSizePolicy);
    }
    return item;
}

void TGridLayout::computeLayout()
{
    hintSize = minSize = QSize(QGridLayout::sizeHint().width(), contentHeight());
    dirty = false;
}

QSize TGridLayout::sizeHint() const
{
    ensureComputed();
    return QGridLayout::sizeHint();
}

QSize TGridLayout::minimumSize() const
{
    return QGridLayout::minimumSize();
}

void TGridLayout::setGeometry(const QRect&)
{
    ensureComputed();
    QGridLayout::setGeometry(QRect(QPoint(0, 0), hintSize));
}

TRibbonPanelLayout* CreateRibbonPanelLayout(QWidget* panel, int kind)
{
    switch (kind) {
    case ARibbonPanel::SpreadColumnFlow: {
        auto* layout = new TColumnFlowLayout(panel);
        layout->setSpreadColumns(true);
        return layout;
    }
    case ARibbonPanel::GroupsInRows:
        return new TGroupsInRowLayout(panel);
    case ARibbonPanel::Grid:
        return new TGridLayout(panel);
    default:
        return new TColumnFlowLayout(panel);
    }
}
