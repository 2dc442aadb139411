#include "lib.qtx/source/docking/dock_splitter.h"

ASplitterFactory::~ASplitterFactory() = default;

ADockArea* DockAreaOfWidget(QWidget* widget)
{
    return dynamic_cast<ADockArea*>(widget);
}

ADockable* DockableOfWidget(QWidget* widget)
{
    return dynamic_cast<ADockable*>(widget);
}

TDockSplitter::TDockSplitter(Qt::Orientation orientation, QWidget* parent, const QByteArray& key)
    : QSplitter(orientation, parent)
    , ASplitter(this, key)
{
    setChildrenCollapsible(false);
}

TDockSplitter::~TDockSplitter() = default;

ADockArea* TDockSplitter::areaAt(int i) const
{
    return i >= 0 && i < QSplitter::count() ? DockAreaOfWidget(widget(i)) : nullptr;
}

ADockable* TDockSplitter::dockableAt(int i) const
{
    return i >= 0 && i < QSplitter::count() ? DockableOfWidget(widget(i)) : nullptr;
}

int TDockSplitter::count() const
{
    return QSplitter::count();
}

int TDockSplitter::indexOfArea(ADockArea* area, bool physical) const
{
    QWidget* target = area ? area->areaWidget() : nullptr;
    if (physical)
        return QSplitter::indexOf(target);
    // Children the user hid on purpose do not count; one never shown or
    // hidden explicitly does.
    int index = -1;
    for (int i = 0; i < QSplitter::count(); ++i) {
        QWidget* child = widget(i);
        if (child
            && (!child->testAttribute(Qt::WA_WState_ExplicitShowHide) || !child->testAttribute(Qt::WA_WState_Hidden)))
            ++index;
        if (child == target)
            break;
    }
    return index;
}

void TDockSplitter::insertArea(int i, ADockArea* area)
{
    // QSplitter appends for an index out of range, -1 included.
    if (area && area->areaWidget())
        insertWidget(i, area->areaWidget());
}

int TDockSplitter::orientation() const
{
    return QSplitter::orientation() == Qt::Horizontal ? 1 : 2;
}

QList<int> TDockSplitter::sizes() const
{
    return QSplitter::sizes();
}

void TDockSplitter::setSizes(const QList<int>& sizes)
{
    if (sizes.size() == QSplitter::count())
        QSplitter::setSizes(sizes);
}

int TDockSplitter::handleWidth() const
{
    return QSplitter::handleWidth();
}

QSize TDockSplitter::minimumSizeHint() const
{
    return adjustForPending(QSplitter::minimumSizeHint());
}

ASplitter* TDockSplitterFactory::createSplitter(Qt::Orientation orientation, QWidget* parent, const QByteArray& key)
{
    return new TDockSplitter(orientation, parent, key);
}
