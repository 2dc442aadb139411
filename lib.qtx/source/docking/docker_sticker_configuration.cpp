// The docking controller's rebuild of its drop targets: which dock spaces
// take part, which sticker widgets each shows for the area under the
// cursor, which current widgets stay (keeping their fades) and which fade
// out.

#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_sticker_widget.h"
#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include "foundation/events/event_loop.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>

namespace {

constexpr const char* kStickerBypassFadeOut = "_cm_BypassFadeOut";
constexpr int kStickerFadeInMs = 600;
constexpr int kStickerFadeOutMs = 500;
constexpr int kStickerSlideMs = 300;

bool StickerIsControlWindow(const QWidget* window)
{
    return window != nullptr && window->inherits("TControlWindow");
}

TDockSite* StickerSiteOf(QWidget* widget)
{
    for (QWidget* each = widget; each; each = each->parentWidget()) {
        if (auto* site = qobject_cast<TDockSite*>(each))
            return site;
    }
    return nullptr;
}

// The widget is the space or lies inside it.
bool StickerLiesIn(const QWidget* widget, const QWidget* space)
{
    return widget != nullptr && space != nullptr && (widget == space || space->isAncestorOf(widget));
}

QRect StickerGlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

float StickerOpacity(bool highlighted)
{
    return highlighted ? 1.0f : 0.6f;
}

} // namespace

void TDocker::ReconfigureStickerWidgets(ADockArea* area)
{
    const QPointer<TDocker> alive(this);
    ++m_busy;
    ADockable* moving = dockable();

    if (area && area->areaWidget()) {
        TDockSite* site = StickerSiteOf(area->areaWidget());
        if (site && !site->accepts(moving)) {
            // An inner site (the file tabs of the edit area) that refuses the
            // dockable hands over to the enclosing area whose site takes it.
            ADockArea* accepted = nullptr;
            for (QWidget* each = site->parentWidget(); each && !accepted; each = each->parentWidget()) {
                auto* ancestor = dynamic_cast<ADockArea*>(each);
                if (ancestor == nullptr)
                    continue;
                TDockSite* outer = StickerSiteOf(each);
                if (outer && outer->accepts(moving))
                    accepted = ancestor;
            }
            area = accepted;
        }
    }

    m_candidates.clear();
    const QList<QWidget*> controlWindows = GetWindowManager() ? GetWindowManager()->VisibleControlWindows()
                                                              : QList<QWidget*>();
    for (TDockSpace* space : std::as_const(m_spaces)) {
        QWidget* window = space->window();
        bool covered = false;
        if (StickerIsControlWindow(window)) {
            for (QWidget* other : controlWindows) {
                if (other == window)
                    continue;
                const QRect overlap = other->frameGeometry().intersected(window->frameGeometry());
                if (overlap.isEmpty())
                    continue;
                QWidget* under = WidgetAtGlobal(overlap.center(), {other, window});
                if (under && under->window() == other) {
                    covered = true;
                    break;
                }
            }
        }
        if (!covered)
            m_candidates.append(space);
    }
    for (TDockSpace* space : std::as_const(m_spaces)) {
        if (StickerIsControlWindow(space->window()) && !m_candidates.contains(space))
            AnimateWindowOpacity(space->window(), 0.5f, 300);
    }

    QList<TDockStickerWidget*> made;
    for (TDockSpace* space : std::as_const(m_candidates)) {
        TDockSite* site = StickerSiteOf(space);
        if (space->isHidden() || site == nullptr || !site->accepts(moving))
            continue;
        if (dockingMode() == kDockingIntoAreas || dockingMode() == kDockingAnywhere)
            addAreaStickers(space, area, made);
        if ((dockingMode() == kDockingOnEdges || dockingMode() == kDockingAnywhere) && site->edgeBar(0) != nullptr)
            addAutoHideEdgeStickers(space, made, area && StickerLiesIn(area->areaWidget(), space));
        AnimateWindowOpacity(space->window(), 1.0f, 100);
    }

    removeStickerWidgets(false);
    m_stickers = made;
    PumpEventLoop("void __cdecl TDocker::ReconfigureStickerWidgets(class ADockArea *)", 1);
    if (alive)
        --m_busy;
}

void TDocker::addAreaStickers(TDockSpace* space, ADockArea* area, QList<TDockStickerWidget*>& list)
{
    ADockable* moving = dockable();
    const bool inSpace = area && StickerLiesIn(area->areaWidget(), space);
    auto* group = dynamic_cast<ATabGroup*>(area);
    bool centerOnly = false;
    if (StickerIsControlWindow(space->window())) {
        const QList<APanel*>& panels = space->panels();
        if (space->tabGroups().size() == 1) {
            area = space;
            group = space->tabGroups().first();
        } else {
            const auto* movingGroup = dynamic_cast<ATabGroup*>(moving);
            centerOnly = panels.isEmpty()
                         || (panels.size() == 1 && movingGroup && panels.first()->hostGroup() == movingGroup);
        }
    }

    if (area && StickerLiesIn(area->areaWidget(), space)) {
        QWidget* areaWidget = area->areaWidget();
        const QRect rectangle = StickerGlobalRect(areaWidget);
        auto* compound = new TDockStickerWidget(this);
        if (!centerOnly) {
            if (space->canDockAboveOrBelow(moving, area)) {
                compound->AddEntry(TDockLocation(area, kDockTop, -1));
                compound->AddEntry(TDockLocation(area, kDockBottom, -1));
            }
            if (space->canDockBeside(moving, area)) {
                compound->AddEntry(TDockLocation(area, kDockLeft, -1));
                compound->AddEntry(TDockLocation(area, kDockRight, -1));
            }
        }
        const int sharedFlags = moving && group ? (moving->dockFlags() & group->dockFlags() & 0x3) : 0;
        if (group && sharedFlags != 0 && space->canDockAsTab(moving, group))
            compound->AddEntry(TDockLocation(group, TDockPlace(kPlaceSorted)));
        if (StickerIsControlWindow(space->window()) && qobject_cast<TDockSpace*>(areaWidget)
            && !compound->HasCenterEntry())
            compound->AddEntry(TDockLocation(area, kDockIntoGroup, -1));

        // A cross without a sticker has nothing to offer.
        if (compound->entryCount() == 0) {
            delete compound;
        } else {
            compound->Place(rectangle);
            if (dropsByOverlap(compound, space, area))
                delete compound;
            else
                list.append(carryOverCompound(compound, inSpace));
        }

        // The levels above: beside the area's splitter, and at the ends of
        // the splitter above that.
        ASplitter* inner = area->parentSplitter();
        ASplitter* middle = inner ? inner->parentSplitter() : nullptr;
        if (inner && middle) {
            const int innerIndex = middle->indexOfArea(inner, false);
            const bool innerHorizontal = inner->orientation() == Qt::Horizontal;
            if (innerHorizontal) {
                if (space->canDockAboveOrBelow(moving, middle)) {
                    addSingleSticker(rectangle, TDockLocation(middle, kDockTop, innerIndex), list, space, area,
                                     inSpace);
                    addSingleSticker(rectangle, TDockLocation(middle, kDockBottom, innerIndex), list, space, area,
                                     inSpace);
                }
            } else if (space->canDockBeside(moving, middle)) {
                addSingleSticker(rectangle, TDockLocation(middle, kDockLeft, innerIndex), list, space, area, inSpace);
                addSingleSticker(rectangle, TDockLocation(middle, kDockRight, innerIndex), list, space, area, inSpace);
            }
            if (ASplitter* outer = middle->parentSplitter()) {
                const int middleIndex = outer->indexOfArea(middle, false);
                const int position = inner->indexOfArea(area, false);
                const bool middleHorizontal = middle->orientation() == Qt::Horizontal;
                const auto offerEnd = [&](EDockPosition vertical, EDockPosition horizontal) {
                    if (middleHorizontal && space->canDockAboveOrBelow(moving, outer))
                        addSingleSticker(rectangle, TDockLocation(outer, vertical, middleIndex), list, space, area,
                                         inSpace);
                    else if (!middleHorizontal && space->canDockBeside(moving, outer))
                        addSingleSticker(rectangle, TDockLocation(outer, horizontal, middleIndex), list, space, area,
                                         inSpace);
                };
                if (position == 0)
                    offerEnd(kDockTop, kDockLeft);
                if (position == inner->count() - 1)
                    offerEnd(kDockBottom, kDockRight);
            }
        }
    }

    if (!centerOnly)
        addSpaceEdgeStickers(space, list, inSpace);
    else
        addSingleSticker(StickerGlobalRect(space), TDockLocation(space, kDockIntoGroup, -1), list, space, area,
                         inSpace);
}

void TDocker::addSpaceEdgeStickers(TDockSpace* space, QList<TDockStickerWidget*>& list, bool inSpace)
{
    ADockable* moving = dockable();
    const int flags = moving ? moving->dockFlags() : 0;
    bool permitted[4] = {(flags & 0x2) != 0, (flags & 0x2) != 0, (flags & 0x1) != 0, (flags & 0x1) != 0};

    // Area stickers along a whole edge of the space already offer that edge.
    const QRect bounds = space->rect();
    QList<TDockStickerWidget*> replaced;
    for (TDockStickerWidget* widget : std::as_const(list)) {
        for (int i = 0; i < widget->entryCount(); ++i) {
            const TDockLocation& location = widget->entry(i).location;
            QWidget* target = location.target ? location.target->areaWidget() : nullptr;
            if (!StickerLiesIn(target, space))
                continue;
            const QPoint topLeft = target->mapTo(space, QPoint(0, 0));
            const QPoint bottomRight = topLeft + QPoint(target->width() - 1, target->height() - 1);
            bool covers = false;
            switch (location.position) {
            case kDockLeft:
                covers = topLeft == QPoint(0, 0) && bottomRight.y() == bounds.bottom();
                break;
            case kDockRight:
                covers = topLeft.y() == 0 && bottomRight.x() == bounds.right() && bottomRight.y() == bounds.bottom();
                break;
            case kDockTop:
                covers = topLeft == QPoint(0, 0) && bottomRight.x() == bounds.right();
                break;
            case kDockBottom:
                covers = topLeft.x() == 0 && bottomRight.x() == bounds.right() && bottomRight.y() == bounds.bottom();
                break;
            default:
                break;
            }
            if (!covers)
                continue;
            if (widget->entryCount() > 1)
                permitted[location.position] = false;
            else if (!replaced.contains(widget))
                replaced.append(widget);
        }
    }
    for (TDockStickerWidget* widget : std::as_const(replaced)) {
        list.removeAll(widget);
        stopFadeIn(widget);
        delete widget;
    }

    const QRect rectangle = StickerGlobalRect(space);
    const auto alreadyOffered = [&](const TDockLocation& location) {
        if (!inSpace)
            return false;
        const bool vertical = location.position == kDockTop || location.position == kDockBottom;
        ASplitter* root = vertical ? space->verticalRoot() : space->horizontalRoot();
        const bool first = location.position == kDockTop || location.position == kDockLeft;
        ADockArea* end = root && root->count() > 0 ? root->areaAt(first ? 0 : root->count() - 1) : nullptr;
        for (TDockStickerWidget* widget : std::as_const(list)) {
            if (widget->DockSpace() != space)
                continue;
            for (int i = 0; i < widget->entryCount(); ++i) {
                const TDockLocation& offered = widget->entry(i).location;
                if (offered == location)
                    return true;
                if (end && offered.target == end && offered.position == location.position)
                    return true;
            }
        }
        return false;
    };
    const auto offer = [&](EDockPosition side) {
        const TDockLocation location(space, side, -1);
        if (permitted[side] && !alreadyOffered(location))
            addSingleSticker(rectangle, location, list, space, space, inSpace);
    };
    if (space->canDockAboveOrBelow(moving, space)) {
        offer(kDockTop);
        offer(kDockBottom);
    }
    if (space->canDockBeside(moving, space)) {
        offer(kDockLeft);
        offer(kDockRight);
    }
}

void TDocker::addAutoHideEdgeStickers(TDockSpace* space, QList<TDockStickerWidget*>& list, bool highlighted)
{
    const QRect rectangle = StickerGlobalRect(space);
    for (const int side : {kDockTop, kDockBottom, kDockLeft, kDockRight})
        addSingleSticker(rectangle, TDockLocation(space, side), list, space, nullptr, highlighted);
}

void TDocker::addSingleSticker(const QRect& rectangle, const TDockLocation& location,
                               QList<TDockStickerWidget*>& list, TDockSpace* space, ADockArea* area,
                               bool highlighted)
{
    TDockStickerWidget* widget = nullptr;
    for (TDockStickerWidget* current : std::as_const(m_stickers)) {
        if (current->entryCount() == 1 && current->entry(0).location == location) {
            widget = current;
            break;
        }
    }
    if (widget) {
        m_stickers.removeAll(widget);
    } else {
        widget = new TDockStickerWidget(this);
        widget->AddEntry(location);
        connectSticker(widget);
    }
    widget->Place(rectangle);
    if (area && dropsByOverlap(widget, space, area)) {
        stopFadeIn(widget);
        delete widget;
        return;
    }
    stopFadeIn(widget);
    fadeIn(widget, widget->isVisible() ? float(widget->windowOpacity()) : 0.0f, StickerOpacity(highlighted));
    endOverlappingFadeOuts(widget);
    list.append(widget);
}

bool TDocker::dropsByOverlap(TDockStickerWidget* widget, TDockSpace* space, ADockArea* area) const
{
    QWidget* main = mainWindow();
    QWidget* areaWidget = area ? area->areaWidget() : nullptr;
    const QRect frame = widget->frameGeometry();
    for (TDockSpace* candidate : m_candidates) {
        if (candidate == space)
            continue;
        QWidget* window = candidate->window();
        if (window == main || !window->frameGeometry().intersects(frame))
            continue;
        if (!StickerLiesIn(areaWidget, window))
            return true;
    }
    return false;
}

TDockStickerWidget* TDocker::carryOverCompound(TDockStickerWidget* made, bool inSpace)
{
    const float target = StickerOpacity(inSpace);
    for (TDockStickerWidget* current : std::as_const(m_stickers)) {
        if (*current != *made)
            continue;
        delete made;
        m_stickers.removeAll(current);
        stopFadeIn(current);
        fadeIn(current, float(current->windowOpacity()), target);
        endOverlappingFadeOuts(current);
        return current;
    }

    bool standsThere = false;
    TDockStickerWidget* elsewhere = nullptr;
    TDockSpace* space = made->DockSpace();
    for (TDockStickerWidget* current : std::as_const(m_stickers)) {
        if (!current->isCompound())
            continue;
        if (current->pos() == made->pos())
            standsThere = true;
        else if (elsewhere == nullptr && current->DockSpace() == space)
            elsewhere = current;
    }
    if (!standsThere && elsewhere) {
        // The cross of the same space slides over instead of a second one fading in.
        stopFadeIn(elsewhere);
        const QPoint destination = made->pos();
        auto* slide = new QPropertyAnimation(made, "pos", made);
        slide->setDuration(kStickerSlideMs);
        slide->setEasingCurve(QEasingCurve::OutQuart);
        slide->setStartValue(elsewhere->pos());
        slide->setEndValue(destination);
        made->move(elsewhere->pos());
        made->setWindowOpacity(target);
        made->show();
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        SetFlagProperty(elsewhere, kStickerBypassFadeOut);
    } else {
        fadeIn(made, 0.0f, target);
    }
    endOverlappingFadeOuts(made);
    connectSticker(made);
    return made;
}

void TDocker::fadeIn(TDockStickerWidget* widget, float from, float to)
{
    auto* task = new TFadeDriver(widget, from, to, kStickerFadeInMs);
    m_fadeInTasks.append(task);
    connect(task, &QObject::destroyed, this, &TDocker::_FadeInTaskDestroyed);
}

void TDocker::stopFadeIn(TDockStickerWidget* widget)
{
    const QList<TFadeDriver*> tasks = m_fadeInTasks;
    for (TFadeDriver* task : tasks) {
        if (task->target() == widget) {
            m_fadeInTasks.removeAll(task);
            task->stop();
        }
    }
}

void TDocker::endOverlappingFadeOuts(TDockStickerWidget* widget)
{
    const QRect frame = widget->frameGeometry();
    const QList<TFadeDriver*> tasks = m_fadeOutTasks;
    for (TFadeDriver* task : tasks) {
        QWidget* fading = task->target();
        if (fading && fading != widget && fading->frameGeometry().intersects(frame)) {
            m_fadeOutTasks.removeAll(task);
            task->stop();
        }
    }
}

void TDocker::connectSticker(TDockStickerWidget* widget)
{
    connect(widget, &TDockStickerWidget::signalEnterDockSticker, this, &TDocker::_EnterDockSticker,
            Qt::UniqueConnection);
    connect(widget, &TDockStickerWidget::signalLeaveDockSticker, this, &TDocker::_LeaveDockSticker,
            Qt::UniqueConnection);
    connect(widget, &TDockStickerWidget::signalClickedSticker, this, &TDocker::emitResult, Qt::UniqueConnection);
}

void TDocker::removeStickerWidgets(bool all)
{
    const QList<TDockStickerWidget*> leaving = m_stickers;
    m_stickers.clear();
    for (TDockStickerWidget* widget : leaving) {
        // A leaving sticker no longer speaks for this controller.
        disconnect(widget, nullptr, this, nullptr);
        stopFadeIn(widget);
        if (all || HasProperty(widget, kStickerBypassFadeOut) || !widget->isVisible()) {
            delete widget;
            continue;
        }
        if (TFadeDriver* task = FadeOutAndDelete(widget, kStickerFadeOutMs)) {
            m_fadeOutTasks.append(task);
            connect(task, &QObject::destroyed, this, &TDocker::_FadeOutTaskDestroyed);
        }
    }
}
