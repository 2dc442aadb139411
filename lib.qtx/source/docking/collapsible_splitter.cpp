#include "lib.qtx/source/docking/collapsible_splitter.h"

#include "foundation/logging/warn_once.h"
#include "lib.qtx/source/application/input_state.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <atomic>

namespace {

// moveSplitter is protected; its member pointer is reachable through a subclass.
struct TCollapsibleSplitterAccess : QSplitter
{
    static void move(QSplitter* splitter, int position, int handleIndex)
    {
        (splitter->*&TCollapsibleSplitterAccess::moveSplitter)(position, handleIndex);
    }
};

int CollapsibleSplitterStretch(const QSplitter* splitter, int index)
{
    const QSizePolicy policy = splitter->widget(index)->sizePolicy();
    return splitter->orientation() == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch();
}

std::atomic<bool> gCollapsibleSplitterIndexWarned{false};
std::atomic<bool> gCollapsibleSplitterCountWarned{false};

} // namespace

TSplitter::TSplitter(QWidget* parent)
    : QSplitter(parent)
{
    connect(this, &QSplitter::splitterMoved, this, &TSplitter::_SplitterMoved);
}

TSplitter::~TSplitter() = default;

QSplitterHandle* TSplitter::createHandle()
{
    if (m_handleKind != kCollapsibleHandles)
        return QSplitter::createHandle();
    auto* handle = new TSplitterHandle(orientation(), this);
    connect(handle, &TSplitterHandle::signalToggleCollapsing, this, &TSplitter::_ToggleCollapsing);
    return handle;
}

void TSplitter::_SplitterMoved(int, int) {}

void TSplitter::_ToggleCollapsing(QSplitterHandle* handle)
{
    const int panes = count();
    if (panes < 2)
        return;
    const int handleIndex = indexOf(handle);
    if (handleIndex < 1 || handleIndex > panes - 1 || this->handle(handleIndex) != handle)
        return;
    const int i = handleIndex - 1;
    QList<int> current = sizes();
    if (i >= current.size()) {
        WarnOnce(gCollapsibleSplitterIndexWarned, "_ToggleCollapsing", 149);
        return;
    }
    if (panes != current.size()) {
        WarnOnce(gCollapsibleSplitterCountWarned, "_ToggleCollapsing", 154);
        return;
    }
    if (!isCollapsible(i) && !isCollapsible(i + 1))
        return;
    if (widget(i) == nullptr || widget(i + 1) == nullptr)
        return;
    const int a = current[i];
    const int b = current[i + 1];
    const bool horizontal = orientation() == Qt::Horizontal;

    if (a != 0 && b != 0) {
        m_savedSizes = current;
        if (isCollapsible(i))
            CollapseSplitterWidget(this, i, horizontal ? kCollapseToLeft : kCollapseUp);
        else
            CollapseSplitterWidget(this, i + 1, horizontal ? kCollapseToRight : kCollapseDown);
        return;
    }

    // Restoring: the sizes before the collapse when they still fit the panes.
    const int restored = a != 0 ? i + 1 : i;
    if (m_savedSizes.size() == panes && m_savedSizes[restored] >= 1) {
        setSizes(m_savedSizes);
        return;
    }
    int s = CollapsibleSplitterStretch(this, i);
    int t = CollapsibleSplitterStretch(this, i + 1);
    if (a != 0) {
        if (s == 0 || t == 0) {
            s = 100;
            t = 33;
        }
        if (a < 1)
            return;
        current[i + 1] = t * a / (s + t);
        current[i] = std::max(0, a - current[i + 1]);
    } else {
        if (s == 0 || t == 0) {
            s = 33;
            t = 100;
        }
        if (b < 1)
            return;
        current[i] = s * b / (s + t);
        current[i + 1] = std::max(0, b - current[i]);
    }
    setSizes(current);
}

TSplitterHandle::TSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setAttribute(Qt::WA_Hover);
}

TSplitterHandle::~TSplitterHandle() = default;

void TSplitterHandle::mouseDoubleClickEvent(QMouseEvent*)
{
    emit signalToggleCollapsing(this);
}

void TSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    // A drag that began elsewhere and passes over the handle must not move it.
    if (LastPressedObject() == this)
        QSplitterHandle::mouseMoveEvent(event);
}

void TSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.rect = contentsRect();
    option.palette = palette();
    option.state = QStyle::State_Enabled;
    if (orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    if (underMouse())
        option.state |= QStyle::State_MouseOver;
    const QWidget* owner = parentWidget() ? parentWidget() : this;
    owner->style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void CollapseSplitterWidget(QSplitter* splitter, int index, int direction)
{
    if (splitter == nullptr || splitter->count() <= 1 || index < 0 || index >= splitter->count()
        || !splitter->isCollapsible(index))
        return;
    const int last = splitter->count() - 1;
    switch (direction) {
    case kCollapseToRight:
        if (index == 0)
            TCollapsibleSplitterAccess::move(splitter, 0, 1);
        else
            TCollapsibleSplitterAccess::move(splitter, splitter->width(), index);
        break;
    case kCollapseToLeft:
        if (index == last)
            TCollapsibleSplitterAccess::move(splitter, splitter->width(), index);
        else
            TCollapsibleSplitterAccess::move(splitter, 0, index + 1);
        break;
    case kCollapseDown:
        if (index == 0)
            TCollapsibleSplitterAccess::move(splitter, 0, 1);
        else
            TCollapsibleSplitterAccess::move(splitter, splitter->height(), index);
        break;
    case kCollapseUp:
        if (index == last)
            TCollapsibleSplitterAccess::move(splitter, splitter->height(), index);
        else
            TCollapsibleSplitterAccess::move(splitter, 0, index + 1);
        break;
    default:
        break;
    }
}
