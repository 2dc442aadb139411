#include "lib.qtx/source/docking/dock_model.h"

#include "lib.qtx/source/docking/content_registry.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <climits>

// ---- TContentId, TContent

TContentId::TContentId(const QByteArray& tag, const QByteArray& key)
    : key(key)
{
    addTag(tag);
}

TContentId::TContentId(const QList<QByteArray>& tagList, const QByteArray& key)
    : key(key)
{
    for (const QByteArray& tag : tagList)
        addTag(tag);
}

void TContentId::addTag(const QByteArray& tag)
{
    // QByteArray's ordering is the bytes' (memcmp), as C strings compare.
    const auto at = std::lower_bound(tags.begin(), tags.end(), tag);
    if (at != tags.end() && *at == tag)
        return;
    tags.insert(at, tag);
}

bool TContentId::hasTag(const QByteArray& tag) const
{
    return std::binary_search(tags.begin(), tags.end(), tag);
}

TContent::TContent(const QByteArray& tag, const QByteArray& key)
    : id(tag, key)
{
}

TContent::TContent(const QList<QByteArray>& tags, const QByteArray& key)
    : id(tags, key)
{
}

TContent::TContent(const TContentId& id, const QByteArray& custom)
    : id(id)
    , custom(custom)
{
}

// ---- TDockPlace

int ResolveDockPlace(const TDockPlace& place, const ATabGroup* group, const TContentId& inserted)
{
    const int code = place.code;
    if (code >= 0)
        return code;
    switch (code) {
    case kPlaceStart:
        return 0;
    case kPlaceEnd:
        return -1;
    case kPlaceBefore:
    case kPlaceAfter: {
        if (!group)
            return -1;
        const int count = group->tg_numTabs();
        for (int i = 0; i < count; ++i) {
            if (group->tg_contentIdAt(i).key == place.neighbour)
                return code == kPlaceBefore ? i : i + 1;
        }
        return -1;
    }
    case kPlaceSorted:
        return group ? group->sortedInsertIndex(inserted) : -1;
    default:
        return -1;
    }
}

// ---- The dock lists

namespace {

QList<IDockLists*>& DockModelListOwners()
{
    static QList<IDockLists*> owners;
    return owners;
}

} // namespace

void RegisterDockLists(IDockLists* lists)
{
    if (lists && !DockModelListOwners().contains(lists))
        DockModelListOwners().append(lists);
}

void UnregisterDockLists(IDockLists* lists)
{
    DockModelListOwners().removeAll(lists);
}

// ---- The abstract parts

AContent::~AContent() = default;
ADockable::~ADockable() = default;
ADockArea::~ADockArea() = default;
ACenter::~ACenter() = default;
ASplitter::~ASplitter() = default;

ASplitter* ADockArea::parentSplitter() const
{
    if (!m_areaWidget)
        return nullptr;
    return dynamic_cast<ASplitter*>(m_areaWidget->parentWidget());
}

void ADockArea::setPending(QWidget* dockable, int position, bool transposed)
{
    m_pendingDockable = dockable;
    m_pendingPosition = position;
    m_pendingTransposed = transposed;
}

QSize ADockArea::adjustForPending(QSize size) const
{
    if (!m_pendingDockable)
        return size;
    QSize hint = dynamic_cast<ATabGroup*>(m_pendingDockable) ? m_pendingDockable->minimumSizeHint()
                                                              : m_pendingDockable->sizeHint();
    if (m_pendingTransposed)
        hint.transpose();
    switch (m_pendingPosition) {
    case 0:
    case 1:
        return QSize(size.width() + hint.width(), std::max(size.height(), hint.height()));
    case 2:
    case 3:
        return QSize(std::max(size.width(), hint.width()), size.height() + hint.height());
    case 4:
        return size.expandedTo(hint);
    default:
        return size;
    }
}

APanel::APanel(QWidget* widget, int flags, const TContentId& id)
    : ADockable(widget, flags)
    , AContent(id)
    , m_panelUuid(QUuid::createUuid())
{
}

APanel::~APanel()
{
    // A copy: a list owner may unregister while it forgets.
    const QList<IDockLists*> owners = DockModelListOwners();
    for (IDockLists* owner : owners)
        owner->forgetPanel(this);
    if (m_hostGroup && !m_hostGroup->isDestroying()) {
        ATabGroup* group = m_hostGroup;
        const int index = group->tg_indexOfPanel(this);
        if (index >= 0)
            group->tg_removeTabAt(index);
    }
}

int APanel::indexInHost() const
{
    return m_hostGroup ? m_hostGroup->tg_indexOfPanel(const_cast<APanel*>(this)) : -1;
}

ATabGroup::~ATabGroup()
{
    const QList<IDockLists*> owners = DockModelListOwners();
    for (IDockLists* owner : owners)
        owner->forgetTabGroup(this);
    m_destroying = true;
}

int ATabGroup::dockFlags() const
{
    int flags = kDockGroupFlagMask;
    const int count = tg_numTabs();
    for (int i = 0; i < count; ++i) {
        if (const APanel* panel = tg_panelAt(i))
            flags &= panel->dockFlags() | ~kDockGroupFlagMask;
    }
    return flags;
}

QList<APanel*> ATabGroup::panelList() const
{
    QList<APanel*> panels;
    const int count = tg_numTabs();
    panels.reserve(count);
    for (int i = 0; i < count; ++i)
        panels.append(tg_panelAt(i));
    return panels;
}

QList<TContent> ATabGroup::contents() const
{
    QList<TContent> list;
    const int count = tg_numTabs();
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(tg_contentAt(i));
    return list;
}

void ATabGroup::removeAllTabs()
{
    // A group that refuses to remove a tab must not hang us.
    for (int count = tg_numTabs(); count != 0; --count) {
        tg_removeTabAt(0);
        if (tg_numTabs() >= count)
            break;
    }
}

int ATabGroup::sortedInsertIndex(const TContentId& id) const
{
    const QHash<QByteArray, int>& table = ContentOrderTable();
    const int insertedOrder = table.value(ContentOrderKey(id), -1);
    const int count = tg_numTabs();
    for (int i = 0; i < count; ++i) {
        const int tabOrder = table.value(ContentOrderKey(tg_contentIdAt(i)), INT_MAX);
        if (tabOrder < insertedOrder)
            return i;
    }
    return -1;
}
