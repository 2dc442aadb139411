#include "lib.qtx/source/docking/dock_space.h"

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/dock_splitter.h"
#include "lib.qtx/source/documents/project/file_item.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QUuid>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSplitter>

#include <algorithm>

namespace {

constexpr const char* kDockSpaceActiveGroupProperty = "_cm_ActiveGroup";

QByteArray DockSpaceFreshKey()
{
    return QUuid::createUuid().toByteArray();
}

QSplitter* DockSpaceQSplitter(ASplitter* splitter)
{
    return splitter ? qobject_cast<QSplitter*>(splitter->areaWidget()) : nullptr;
}

ASplitter* DockSpaceSplitterOfWidget(QWidget* widget)
{
    return dynamic_cast<ASplitter*>(widget);
}

// 1 when taller than wide, else 0; 2 without a widget.
int DockSpaceShape(const QWidget* widget)
{
    if (widget == nullptr)
        return 2;
    return widget->width() < widget->height() ? 1 : 0;
}

bool DockSpaceBuildingLayout()
{
    const auto& hook = DockSpaceHooks().isBuildingLayout;
    return hook && hook();
}

} // namespace

TDockSpaceHooks& DockSpaceHooks()
{
    static TDockSpaceHooks hooks;
    return hooks;
}

TDockSpace* TDockLocation::dockSpace() const
{
    return qobject_cast<TDockSpace*>(dockSpaceWidget());
}

TDockSpace* DockSpaceOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* space = qobject_cast<TDockSpace*>(widget))
            return space;
    }
    return nullptr;
}

TDockSpace::TDockSpace(QWidget* site, const QByteArray& siteKey)
    : QWidget(site)
    , ADockArea(this, QByteArrayLiteral("DockSpace:") + siteKey)
{
    ensureGridLayout();
    RegisterDockLists(this);
    if (const auto& hook = DockSpaceHooks().registerDockSpace)
        hook(this);
}

TDockSpace::~TDockSpace()
{
    UnregisterDockLists(this);
    if (const auto& hook = DockSpaceHooks().unregisterDockSpace)
        hook(this);
}

void TDockSpace::ensureGridLayout()
{
    if (m_gridLayout)
        return;
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);
}

QWidget* TDockSpace::topWidget() const
{
    if (!m_gridLayout)
        return nullptr;
    QLayoutItem* item = m_gridLayout->itemAtPosition(0, 0);
    return item ? item->widget() : nullptr;
}

void TDockSpace::setCellWidget(QWidget* widget)
{
    ensureGridLayout();
    if (QWidget* old = topWidget(); old && old != widget)
        m_gridLayout->removeWidget(old);
    if (widget == nullptr)
        return;
    m_gridLayout->addWidget(widget, 0, 0);
    widget->show();
}

bool TDockSpace::nominalSizing() const
{
    return !m_restoring && !DockSpaceBuildingLayout();
}

ATabGroup* TDockSpace::newTabGroup(const QByteArray& key, const QByteArray& customData)
{
    const auto& factory = DockSpaceHooks().createTabGroup;
    ATabGroup* group = factory ? factory(key, customData, this) : nullptr;
    if (group == nullptr)
        return nullptr;
    m_tabGroups.append(group);
    Q_EMIT signalNewNumberOfTabGroups(int(m_tabGroups.size()));
    return group;
}

ASplitter* TDockSpace::newSplitter(int orientation, QWidget* parent, const QByteArray& key)
{
    static TDockSplitterFactory plainFactory;
    ASplitterFactory* factory = DockSpaceHooks().splitterFactory ? DockSpaceHooks().splitterFactory.get() : &plainFactory;
    return factory->createSplitter(orientation == 2 ? Qt::Vertical : Qt::Horizontal, parent, key);
}

void TDockSpace::adoptPanel(ATabGroup* group, APanel* panel)
{
    if (panel == nullptr)
        return;
    panel->setHostGroup(group);
    if (!m_panels.contains(panel))
        m_panels.append(panel);
}

void TDockSpace::forgetPanel(APanel* panel)
{
    m_panels.removeAll(panel);
}

void TDockSpace::forgetTabGroup(ATabGroup* group)
{
    if (m_tabGroups.removeAll(group) > 0)
        Q_EMIT signalNewNumberOfTabGroups(int(m_tabGroups.size()));
}

void TDockSpace::insertPanelIntoGroup(ATabGroup* group, APanel* panel, int code)
{
    int index = group->tg_insertPanel(code, panel);
    if (index < 0)
        index = group->tg_numTabs() - 1;
    group->tg_setCurrentIndex(index);
    adoptPanel(group, panel);
}

// --- docking ---

void TDockSpace::dock(ADockable* dockable, const TDockLocation& location, ASplitter* collapseAfter,
                      const QList<int>* sizes)
{
    if (dockable == nullptr || dockable->dockWidget() == nullptr)
        return;
    ensureGridLayout();
    TDockLocation target = location;
    // Into something that is no tab group, "as a tab" means beside it.
    if (target.position == kDockIntoGroup && dynamic_cast<ATabGroup*>(target.target) == nullptr
        && target.target != this)
        target.position = kDockRight;

    ADockArea* area = nullptr;
    if (auto* center = dynamic_cast<ACenter*>(dockable)) {
        m_center = center;
        area = center;
    } else {
        auto* targetGroup = dynamic_cast<ATabGroup*>(target.target);
        auto* movedGroup = dynamic_cast<ATabGroup*>(dockable);
        ATabGroup* group = nullptr;
        if (target.position == kDockIntoGroup && targetGroup) {
            group = targetGroup;
        } else if (movedGroup) {
            // A whole group keeps its key and custom data.
            group = movedGroup;
            if (!m_tabGroups.contains(group)) {
                m_tabGroups.append(group);
                Q_EMIT signalNewNumberOfTabGroups(int(m_tabGroups.size()));
            }
            for (APanel* panel : group->panelList())
                adoptPanel(group, panel);
        } else {
            group = newTabGroup(DockSpaceFreshKey(), QByteArray());
            if (group == nullptr)
                return;
        }

        int index = -1;
        bool inserted = false;
        if (auto* panel = dynamic_cast<APanel*>(dockable)) {
            insertPanelIntoGroup(group, panel, target.place.code);
            index = group->tg_currentIndex();
            inserted = true;
        } else if (movedGroup && movedGroup != group) {
            while (movedGroup->tg_numTabs() > 0) {
                APanel* panel = movedGroup->tg_removeTabAt(0);
                if (panel == nullptr)
                    continue; // a pending tab has no panel to move
                panel->setHostGroup(nullptr);
                insertPanelIntoGroup(group, panel, kPlaceEnd);
                index = group->tg_currentIndex();
                inserted = true;
            }
            m_tabGroups.removeAll(movedGroup);
            movedGroup->areaWidget()->hide();
            movedGroup->areaWidget()->deleteLater();
        }
        if (!inserted)
            index = group->tg_numTabs() - 1;
        group->tg_setCurrentIndex(index);
        if (group == targetGroup && target.position == kDockIntoGroup)
            return;
        area = group;
    }

    // An index into a splitter names the area at that index.
    if (target.index >= 0) {
        if (auto* splitter = dynamic_cast<ASplitter*>(target.target)) {
            if (ADockArea* child = splitter->areaAt(target.index)) {
                target.target = child;
                target.index = -1;
            }
        }
    }

    if (topWidget() == nullptr) {
        setCellWidget(area->areaWidget());
        return;
    }

    const int position = target.position == kDockIntoGroup ? int(kDockRight) : int(target.position);
    const bool vertical = position == kDockTop || position == kDockBottom;
    if (target.target == this || (rootSplitter() == nullptr && position != kDockIntoGroup)) {
        ASplitter*& root = vertical ? m_verticalRoot : m_horizontalRoot;
        if (root == nullptr) {
            QWidget* cell = topWidget();
            const QSize cellSize = cell->size();
            ASplitter* splitter = newSplitter(vertical ? 2 : 1, this, DockSpaceFreshKey());
            m_gridLayout->removeWidget(cell);
            if (m_keepSizes && !m_restoring)
                splitter->areaWidget()->resize(cellSize);
            DockSpaceQSplitter(splitter)->addWidget(cell);
            if (m_keepSizes && !m_restoring)
                splitter->setSizes({vertical ? cellSize.height() : cellSize.width()});
            setCellWidget(splitter->areaWidget());
            (vertical ? m_horizontalRoot : m_verticalRoot) = nullptr;
            root = splitter;
            target.target = splitter;
            target.index = (position == kDockLeft || position == kDockTop) ? 0 : 1;
        }
    }

    insertIntoSplitter(area, target, vertical ? 2 : 1, sizes);
    if (collapseAfter)
        collapseSplitter(collapseAfter);
}

QList<int> TDockSpace::splitSizes(QList<int> sizes, int index, int handle) const
{
    if (sizes.isEmpty())
        return sizes;
    if (index <= 0) {
        const int value = std::max(1, (sizes[0] - handle) / 2);
        sizes[0] = value;
        sizes.insert(0, value);
    } else if (index >= sizes.size()) {
        const int value = std::max(1, (sizes.last() - handle) / 2);
        sizes.last() = value;
        sizes.append(value);
    } else {
        const int value = std::max(1, (sizes[index] - handle) / 3);
        sizes[index - 1] = value;
        sizes.insert(index, value);
        sizes[index + 1] = value;
    }
    return sizes;
}

void TDockSpace::insertIntoSplitter(ADockArea* area, const TDockLocation& location, int orientation,
                                    const QList<int>* sizes)
{
    const int position = location.position == kDockIntoGroup ? int(kDockRight) : int(location.position);
    const bool before = orientation == 2 ? position == kDockTop : position == kDockLeft;

    const auto applySizes = [&](ASplitter* splitter, QList<int> old, int insertAt) {
        if (sizes) {
            splitter->setSizes(*sizes);
        } else if (m_keepSizes) {
            splitter->setSizes(splitSizes(old, insertAt, splitter->handleWidth()));
        } else if (nominalSizing()) {
            old.insert(std::clamp(insertAt, 0, int(old.size())), 10);
            splitter->setSizes(old);
        }
    };

    if (location.target == this) {
        ASplitter* root = orientation == 2 ? m_verticalRoot : m_horizontalRoot;
        if (root == nullptr)
            return;
        const QList<int> old = root->sizes();
        const int insertAt = before ? 0 : root->count();
        root->insertArea(before ? 0 : -1, area);
        applySizes(root, old, insertAt);
        return;
    }

    ASplitter* splitter = nullptr;
    ADockArea* reference = location.target;
    int index = location.index;
    if (index < 0) {
        splitter = reference ? reference->parentSplitter() : nullptr;
        if (splitter == nullptr) {
            // The target is a splitter itself: its first or last place.
            splitter = dynamic_cast<ASplitter*>(reference);
            if (splitter == nullptr)
                return;
            reference = nullptr;
            index = before ? 0 : splitter->count() - 1;
        } else {
            const auto& dragging = DockSpaceHooks().isDragDocking;
            index = splitter->indexOfArea(reference, !(dragging && dragging()));
        }
    } else {
        splitter = dynamic_cast<ASplitter*>(reference);
        if (splitter == nullptr)
            return;
        reference = splitter->areaAt(index);
    }

    if (splitter->orientation() == orientation || reference == nullptr) {
        const QList<int> old = splitter->sizes();
        const int insertAt = before ? index : index + 1;
        splitter->insertArea(std::min(insertAt, splitter->count()), area);
        applySizes(splitter, old, insertAt);
        return;
    }

    // Across: a new splitter takes the reference's place and holds both.
    QSplitter* outer = DockSpaceQSplitter(splitter);
    const int formerIndex = splitter->indexOfArea(reference, true);
    const QList<int> outerSizes = splitter->sizes();
    const QSize referenceSize = reference->areaWidget()->size();
    ASplitter* inner = newSplitter(orientation, outer, DockSpaceFreshKey());
    if (m_keepSizes) {
        inner->areaWidget()->resize(referenceSize);
        area->areaWidget()->resize(referenceSize);
    }
    inner->insertArea(-1, reference);
    inner->insertArea(before ? 0 : -1, area);
    if (sizes)
        inner->setSizes(*sizes);
    outer->insertWidget(formerIndex, inner->areaWidget());
    splitter->setSizes(outerSizes);
}

void TDockSpace::collapseSplitter(ASplitter* splitter)
{
    QSplitter* widget = DockSpaceQSplitter(splitter);
    if (widget == nullptr || widget->count() != 1)
        return;
    QWidget* child = widget->widget(0);
    if (ASplitter* parent = splitter->parentSplitter()) {
        QSplitter* parentWidget = DockSpaceQSplitter(parent);
        const QList<int> parentSizes = parent->sizes();
        const int index = parent->indexOfArea(splitter, true);
        widget->setParent(nullptr);
        parentWidget->insertWidget(index, child);
        parent->setSizes(parentSizes);
    } else if (splitter == m_verticalRoot || splitter == m_horizontalRoot) {
        (splitter == m_verticalRoot ? m_verticalRoot : m_horizontalRoot) = nullptr;
        m_gridLayout->removeWidget(widget);
        widget->setParent(nullptr);
        setCellWidget(child);
        if (ASplitter* childSplitter = DockSpaceSplitterOfWidget(child)) {
            ASplitter*& root = childSplitter->orientation() == 2 ? m_verticalRoot : m_horizontalRoot;
            if (root == nullptr)
                root = childSplitter;
        }
    } else {
        return;
    }
    delete widget;
}

QList<QWidget*> TDockSpace::undock(ADockable* dockable, int mode, bool keepParentSplitter)
{
    QList<QWidget*> result;
    if (dockable == nullptr)
        return result;

    auto* panel = dynamic_cast<APanel*>(dockable);
    if (panel && !DockSpaceBuildingLayout()) {
        const auto& isDocView = DockSpaceHooks().isDocView;
        if (!(isDocView && isDocView(panel))) {
            TPanelPlacementMemento memento;
            memento.capture(panel);
            if (const auto& store = DockSpaceHooks().storePanelMemento; store && !memento.dockSpaceKey.isEmpty())
                store(panel->contentId().key, memento);
        }
    }

    ASplitter* parentSplitter = nullptr;
    ATabGroup* groupToRemove = nullptr;
    QList<APanel*> leaving;
    auto* center = dynamic_cast<ACenter*>(dockable);
    if (auto* group = dynamic_cast<ATabGroup*>(dockable)) {
        parentSplitter = group->parentSplitter();
        leaving = group->panelList();
        groupToRemove = group;
        if (mode == 1) {
            for (APanel* member : leaving) {
                if (member == nullptr)
                    continue;
                member->setHostGroup(nullptr);
                if (member->dockWidget())
                    result.append(member->dockWidget());
            }
            group->removeAllTabs();
        } else {
            result.append(group->areaWidget());
        }
    } else if (center) {
        parentSplitter = center->parentSplitter();
        if (m_gridLayout)
            m_gridLayout->removeWidget(center->areaWidget());
        center->areaWidget()->setParent(nullptr);
        result.append(center->areaWidget());
    } else if (panel) {
        ATabGroup* host = panel->hostGroup();
        if (host == nullptr)
            return result;
        host->tg_removePanel(panel);
        panel->setHostGroup(nullptr);
        parentSplitter = host->parentSplitter();
        if (host->tg_numTabs() == 0 && mode == 1)
            groupToRemove = host;
        leaving.append(panel);
        if (panel->dockWidget())
            result.append(panel->dockWidget());
    }

    for (APanel* member : leaving)
        m_panels.removeAll(member);

    if (groupToRemove) {
        QWidget* groupWidget = groupToRemove->areaWidget();
        if (m_gridLayout)
            m_gridLayout->removeWidget(groupWidget);
        groupWidget->setParent(nullptr);
        if (!keepParentSplitter && parentSplitter)
            collapseSplitter(parentSplitter);
        m_tabGroups.removeAll(groupToRemove);
        if (mode == 1)
            groupWidget->deleteLater();
        Q_EMIT signalNewNumberOfTabGroups(int(m_tabGroups.size()));
    } else if (center && !keepParentSplitter && parentSplitter) {
        collapseSplitter(parentSplitter);
    }
    if (center)
        m_center = nullptr;
    return result;
}

void TDockSpace::setCenter(ACenter* center)
{
    if (center == nullptr || topWidget() != nullptr)
        return;
    dock(center, TDockLocation(this, kDockIntoGroup, -1));
    center->areaWidget()->show();
}

TDockSpace* MoveDockable(TDockSpace* from, ADockable* dockable, const TDockLocation& location, int mode, bool toEdge)
{
    TDockSpace* target = location.dockSpace();
    if (dockable == nullptr || target == nullptr)
        return target;

    // A splitter that the move would leave with one child, and that is also
    // where the dockable goes, collapses only after the dock.
    QPointer<QWidget> keptSplitter;
    if (!toEdge && from == target && location.position != kDockIntoGroup) {
        ASplitter* own = nullptr;
        if (auto* group = dynamic_cast<ATabGroup*>(dockable))
            own = group->parentSplitter();
        else if (auto* panel = dynamic_cast<APanel*>(dockable);
                 panel && panel->hostGroup() && panel->hostGroup()->tg_numTabs() == 1)
            own = panel->hostGroup()->parentSplitter();
        if (own && own->count() < 3) {
            ASplitter* targeted = location.index >= 0 ? dynamic_cast<ASplitter*>(location.target)
                                                      : (location.target ? location.target->parentSplitter() : nullptr);
            if (own == targeted)
                keptSplitter = own->areaWidget();
        }
    }

    if (from)
        from->undock(dockable, mode, !keptSplitter.isNull());

    if (toEdge) {
        APanel* panel = dynamic_cast<APanel*>(dockable);
        if (auto* group = dynamic_cast<ATabGroup*>(dockable)) {
            panel = group->tg_numTabs() > 0 ? group->tg_removeTabAt(0) : nullptr;
            if (panel)
                panel->setHostGroup(nullptr);
            group->areaWidget()->deleteLater();
        }
        if (panel) {
            if (const auto& hide = DockSpaceHooks().autoHidePanel)
                hide(target, panel, int(location.position));
        }
    } else {
        target->dock(dockable, location, keptSplitter ? DockSpaceSplitterOfWidget(keptSplitter) : nullptr, nullptr);
    }

    target->fixStretchFactors();
    if (const auto& update = DockSpaceHooks().updateSiteMargins)
        update(target);
    return target;
}

void TDockSpace::fixStretchFactors()
{
    if (m_center == nullptr)
        return;
    for (QSplitter* splitter : findChildren<QSplitter*>()) {
        for (int i = 0; i < splitter->count(); ++i)
            splitter->setStretchFactor(i, 1);
    }
    QWidget* child = m_center->areaWidget();
    for (QWidget* parent = child ? child->parentWidget() : nullptr; parent && parent != this;
         child = parent, parent = parent->parentWidget()) {
        if (auto* splitter = qobject_cast<QSplitter*>(parent))
            splitter->setStretchFactor(splitter->indexOf(child), 10);
    }
}

// --- look-ups ---

APanel* TDockSpace::findPanel(const QByteArray& contentKey) const
{
    for (APanel* panel : m_panels) {
        if (panel->contentId().key == contentKey)
            return panel;
    }
    return nullptr;
}

ATabGroup* TDockSpace::findTabGroup(const QByteArray& areaKey) const
{
    for (ATabGroup* group : m_tabGroups) {
        if (group->areaKey() == areaKey)
            return group;
    }
    return nullptr;
}

ASplitter* TDockSpace::findSplitter(const QByteArray& areaKey) const
{
    for (TDockSplitter* splitter : findChildren<TDockSplitter*>()) {
        if (splitter->areaKey() == areaKey)
            return splitter;
    }
    return nullptr;
}

ADockArea* TDockSpace::findArea(const QByteArray& areaKey) const
{
    if (ATabGroup* group = findTabGroup(areaKey))
        return group;
    if (ASplitter* splitter = findSplitter(areaKey))
        return splitter;
    if (m_center && m_center->areaKey() == areaKey)
        return m_center;
    return nullptr;
}

ATabGroup* TDockSpace::activeTabGroup() const
{
    for (ATabGroup* group : m_tabGroups) {
        if (group->areaWidget() && group->areaWidget()->property(kDockSpaceActiveGroupProperty).toBool())
            return group;
    }
    return nullptr;
}

ATabGroup* TDockSpace::activeOrFirstTabGroup() const
{
    if (ATabGroup* group = activeTabGroup())
        return group;
    return m_tabGroups.isEmpty() ? nullptr : m_tabGroups.first();
}

void TDockSpace::setActiveTabGroup(ATabGroup* active)
{
    for (ATabGroup* group : m_tabGroups) {
        if (group != active && group->areaWidget())
            group->areaWidget()->setProperty(kDockSpaceActiveGroupProperty, QVariant());
    }
    if (active && active->areaWidget())
        active->areaWidget()->setProperty(kDockSpaceActiveGroupProperty, true);
}

bool TDockSpace::numberFileItems()
{
    const auto& isFileArea = DockSpaceHooks().isFileItemArea;
    const auto& itemsOf = DockSpaceHooks().fileItemsOfArea;
    if (!isFileArea || !itemsOf)
        return false;
    int next = 0;
    for (ATabGroup* group : m_tabGroups) {
        if (!isFileArea(group))
            continue;
        for (TFileItem* item : itemsOf(group)) {
            if (item)
                item->serial = next++;
        }
    }
    return next > 0;
}

// --- the size check ---

QSize TDockSpace::minimumSizeHint() const
{
    QSize base;
    if (auto* root = dynamic_cast<TDockSplitter*>(rootSplitter()))
        base = root->minimumSizeHint();
    else if (QWidget* cell = topWidget())
        base = cell->minimumSizeHint().expandedTo(cell->minimumSize());
    else
        base = QWidget::minimumSizeHint();
    return adjustForPending(base);
}

bool TDockSpace::canDock(int position, ADockable* dockable, ADockArea* target, bool transposed)
{
    if (dockable == nullptr || target == nullptr)
        return false;
    const int flags = dockable->dockFlags();
    if (const QWidget* widget = target->areaWidget()) {
        const double width = widget->width();
        const double height = widget->height();
        if (width > 1.1 * height && !(flags & kDockFitsWide)) {
            if (position == kDockTop || position == kDockBottom || position == kDockIntoGroup)
                return false;
        } else if (height > 1.1 * width && !(flags & kDockFitsTall)) {
            if (position == kDockLeft || position == kDockRight || position == kDockIntoGroup)
                return false;
        }
    }

    ADockArea* simulating = target;
    if (target == this) {
        if (auto* root = dynamic_cast<TDockSplitter*>(rootSplitter()))
            simulating = root;
    }
    const QSize without = position == kDockIntoGroup ? minimumSizeHint() : QSize();
    simulating->setPending(dockable->dockWidget(), position, transposed);
    const QSize needed = minimumSizeHint();
    simulating->setPending(nullptr, -1, false);

    bool fits = false;
    const QWidget* top = window();
    if (const QScreen* screen = top->screen()) {
        const QSize frame = top->frameGeometry().size() - top->geometry().size();
        const QSize room = screen->availableGeometry().size() - frame;
        fits = needed.width() <= room.width() && needed.height() <= room.height();
    }
    if (!fits && position == kDockIntoGroup)
        fits = needed == without;
    if (fits)
        return true;
    if (!transposed && (flags & kDockTransposable))
        return canDock(position, dockable, target, true);
    return false;
}

bool TDockSpace::canDockBeside(ADockable* dockable, ADockArea* target)
{
    return canDock(kDockLeft, dockable, target, false);
}

bool TDockSpace::canDockAboveOrBelow(ADockable* dockable, ADockArea* target)
{
    return canDock(kDockBottom, dockable, target, false);
}

bool TDockSpace::canDockAsTab(ADockable* dockable, ADockArea* target)
{
    return canDock(kDockIntoGroup, dockable, target, false);
}

int TDockSpace::preferredOrientation(const TDockLocation& location, ADockable* dockable) const
{
    const int flags = dockable ? dockable->dockFlags() : (kDockFitsWide | kDockFitsTall);
    if (!(flags & kDockFitsWide))
        return 1;
    if (!(flags & kDockFitsTall))
        return 0;
    if (location.dockSpaceWidget() == nullptr)
        return 2;
    ADockArea* target = location.target;
    if (target == nullptr)
        return 2;
    if (location.position == kDockIntoGroup) {
        if (dynamic_cast<ATabGroup*>(target))
            return DockSpaceShape(target->areaWidget());
        if (auto* splitter = dynamic_cast<ASplitter*>(target)) {
            if (splitter->count() == 0)
                return 0;
            int tall = 0;
            int wide = 0;
            for (int i = 0; i < splitter->count(); ++i) {
                ADockable* child = splitter->dockableAt(i);
                if (child == dockable)
                    continue;
                QWidget* widget = DockSpaceQSplitter(splitter)->widget(i);
                (DockSpaceShape(widget) == 1 ? tall : wide) += 1;
            }
            return tall > wide ? 1 : 0;
        }
    }
    if (target == static_cast<const ADockArea*>(this))
        return (location.position == kDockLeft || location.position == kDockRight) ? 1 : 0;
    const int shape = DockSpaceShape(target->areaWidget());
    if ((location.position == kDockLeft || location.position == kDockRight) && shape == 0 && (flags & kDockFitsTall))
        return 1;
    if ((location.position == kDockTop || location.position == kDockBottom) && shape == 1 && (flags & kDockFitsWide))
        return 0;
    return shape;
}

// --- capture and restore ---

void TDockSpace::captureLayout(TDockLayoutNode& node) const
{
    node = TDockLayoutNode();
    node.relativeSize = double(width());
    node.absoluteSize = height();
    if (ASplitter* root = rootSplitter()) {
        node.type = root->orientation();
        node.key = root->areaKey();
        captureSplitter(root, node);
    } else if (QWidget* cell = topWidget()) {
        captureLeaf(cell, node);
    }
}

void TDockSpace::captureSplitter(const ASplitter* splitter, TDockLayoutNode& node) const
{
    const QList<int> sizes = splitter->sizes();
    qint64 total = 0;
    for (int size : sizes)
        total += size;
    QSplitter* widget = qobject_cast<QSplitter*>(splitter->areaWidget());
    for (int i = 0; i < widget->count(); ++i) {
        TDockLayoutNode child;
        if (total > 0 && i < sizes.size()) {
            child.relativeSize = double(sizes[i]) / double(total);
            child.absoluteSize = sizes[i];
        }
        if (ASplitter* inner = DockSpaceSplitterOfWidget(widget->widget(i))) {
            child.type = inner->orientation();
            child.key = inner->areaKey();
            captureSplitter(inner, child);
        } else {
            captureLeaf(widget->widget(i), child);
        }
        node.children.append(std::move(child));
    }
}

void TDockSpace::captureLeaf(QWidget* widget, TDockLayoutNode& node) const
{
    if (m_center && widget == m_center->areaWidget()) {
        node.type = TDockLayoutNode::kCenterLeaf;
        node.contents = {m_center->content()};
        node.key = m_center->areaKey();
    } else if (auto* group = dynamic_cast<ATabGroup*>(widget)) {
        node.type = TDockLayoutNode::kTabGroupLeaf;
        node.key = group->areaKey();
        node.contents = group->contents();
        node.customData = group->tg_customData();
        node.currentIndex = group->tg_currentIndex();
        const auto& active = DockSpaceHooks().editAreaActiveGroup;
        node.activeGroup = active && active() == group;
    }
}

void TDockSpace::clear()
{
    if (m_center && m_center->areaWidget() != topWidget())
        delete m_center->areaWidget();
    m_center = nullptr;
    if (QWidget* cell = topWidget()) {
        m_gridLayout->removeWidget(cell);
        delete cell;
    }
    m_verticalRoot = nullptr;
    m_horizontalRoot = nullptr;
    m_panels.clear();
    m_tabGroups.clear();
    Q_EMIT signalNewNumberOfTabGroups(0);
    ensureGridLayout();
}

TDockSpaceHold::TDockSpaceHold(TDockSpace* space)
    : m_space(space)
{
    if (m_space)
        m_space->hold();
}

TDockSpaceHold::~TDockSpaceHold()
{
    if (m_space)
        m_space->release();
}

void TDockSpace::restoreLayout(const TDockLayoutNode& node, bool pendingInFileAreas, bool blockTabSignals)
{
    // Panels taken from elsewhere while the tree is rebuilt do not close
    // this space's window for being empty for a moment.
    const TDockSpaceHold hold(this);
    clear();
    m_restoring = true;
    const bool absoluteSizes = int(node.relativeSize) == width() && node.absoluteSize == height();
    buildNode(node, nullptr, absoluteSizes, pendingInFileAreas, blockTabSignals);
    fixStretchFactors();
    if (const auto& update = DockSpaceHooks().updateSiteMargins)
        update(this);
    m_restoring = false;
    Q_EMIT signalNewNumberOfTabGroups(int(m_tabGroups.size()));
}

ADockArea* TDockSpace::buildNode(const TDockLayoutNode& node, ASplitter* parent, bool absoluteSizes,
                                 bool pendingInFileAreas, bool blockTabSignals)
{
    if (node.isLeaf())
        return buildLeaf(node, parent == nullptr, pendingInFileAreas, blockTabSignals);
    if (node.type != 1 && node.type != 2)
        return nullptr;

    ASplitter* splitter = parent;
    if (splitter == nullptr) {
        splitter = newSplitter(node.type, this, node.key);
        (node.type == 1 ? m_horizontalRoot : m_verticalRoot) = splitter;
        splitter->areaWidget()->resize(size());
        setCellWidget(splitter->areaWidget());
    }
    const int handle = splitter->handleWidth();
    const int count = int(node.children.size());
    const int extent = (node.type == 1 ? width() : height()) - 1;
    QList<int> sizes;
    for (const TDockLayoutNode& child : node.children) {
        const int childSize = absoluteSizes ? child.absoluteSize
                                            : int((extent - handle * (count - 1) + 1) * child.relativeSize + 0.5);
        ADockArea* area = nullptr;
        if (child.type == 1 || child.type == 2) {
            ASplitter* inner = newSplitter(child.type, splitter->areaWidget(), child.key);
            buildNode(child, inner, absoluteSizes, pendingInFileAreas, blockTabSignals);
            if (inner->count() == 0) {
                delete inner->areaWidget(); // nothing under it was built
                continue;
            }
            area = inner;
        } else if (child.isLeaf()) {
            area = buildLeaf(child, false, pendingInFileAreas, blockTabSignals);
        }
        if (area == nullptr)
            continue;
        splitter->insertArea(-1, area);
        sizes.append(std::max(childSize, 0));
    }
    splitter->setSizes(sizes);
    return splitter;
}

ADockArea* TDockSpace::buildLeaf(const TDockLayoutNode& node, bool topLevel, bool pendingInFileAreas,
                                 bool blockTabSignals)
{
    if (topLevel && node.contents.isEmpty() && node.key.isEmpty())
        return nullptr;

    const TDockSpaceHooks& hooks = DockSpaceHooks();
    ADockArea* result = nullptr;
    ATabGroup* group = nullptr;
    for (const TContent& entry : node.contents) {
        if (node.type == TDockLayoutNode::kCenterLeaf) {
            // One centre per space; a second one in a record is left out.
            if (m_center == nullptr && hooks.createCenter) {
                if (ACenter* center = hooks.createCenter(this, node.key, node.contents)) {
                    m_center = center;
                    result = center;
                }
            }
            break;
        }
        bool pending = false;
        APanel* panel = hooks.createPanel ? hooks.createPanel(entry, pending) : nullptr;
        // A panel that is already placed is not taken twice.
        if (panel && panel->hostGroup())
            panel = nullptr;
        if (panel == nullptr && !pending)
            continue;
        if (group == nullptr) {
            group = newTabGroup(node.key, node.customData);
            if (group == nullptr)
                break;
            result = group;
        }
        if (panel) {
            group->tg_insertPanel(kPlaceEnd, panel);
            adoptPanel(group, panel);
            panel->restoreContentState(entry.custom);
        } else {
            const bool fileArea = hooks.isFileItemArea && hooks.isFileItemArea(group);
            if (!fileArea || pendingInFileAreas)
                group->tg_insertTabContent(kPlaceEnd, entry, m_restoring);
        }
    }

    if (group) {
        if (node.currentIndex >= 0 && node.currentIndex < group->tg_numTabs()) {
            QWidget* tabBar = blockTabSignals ? group->tg_tabBar() : nullptr;
            const QSignalBlocker blocker(tabBar);
            group->tg_setCurrentIndex(node.currentIndex);
        }
        if (node.activeGroup && group->areaWidget())
            group->areaWidget()->setProperty(kDockSpaceActiveGroupProperty, true);
    }
    if (result == nullptr)
        result = group = newTabGroup(node.key, node.customData);
    if (topLevel && result)
        setCellWidget(result->areaWidget());
    return result;
}
