#include "lib.qtx/source/docking/dock_site_layout.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/docking/dock_space.h"

#include <QtWidgets/QSplitter>

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace {

// Bounds for records read from files; a real window stays far below them.
constexpr qint32 kLayoutMaxChildren = 256;
constexpr qint32 kLayoutMaxContents = 1024;
constexpr qint32 kLayoutMaxAutoHidden = 256;
constexpr qint32 kLayoutMaxSizes = 256;
constexpr qint32 kLayoutMaxTags = 64;
constexpr int kLayoutMaxPixels = 1 << 16;

// A list: only when not empty, a section with the count under "cnt" and
// entry i under "itm" i.
template <typename TWriteEntry>
void LayoutWriteList(TArchiveSerializer& writer, const TArchiveKey& key, qsizetype count, TWriteEntry writeEntry)
{
    if (count == 0)
        return;
    const TArchiveWriteSection section(writer, key);
    writer.writeInt(qint32(count), TArchiveKey("cnt"));
    for (qint32 i = 0; i < qint32(count); ++i)
        writeEntry(TArchiveKey("itm", i), i);
}

// Reads "cnt" and "itm" i, or the older "Siz" and "E" i; the count is
// capped. readEntry gets each entry's key. False when the list is absent.
template <typename TReadEntry>
bool LayoutReadList(TArchiveDeserializer& reader, const TArchiveKey& key, qint32 maxEntries, TReadEntry readEntry)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    const char* entryName = "itm";
    qint32 count = reader.readInt(0, TArchiveKey("cnt"));
    if (count == 0) {
        count = reader.readInt(0, TArchiveKey("Siz"));
        entryName = "E";
    }
    count = std::clamp(count, qint32(0), maxEntries);
    for (qint32 i = 0; i < count; ++i) {
        if (!readEntry(TArchiveKey(entryName, i)))
            return true; // a damaged entry stops the list: the caller decides whether that is fatal
    }
    return true;
}

int LayoutClampPixels(int value)
{
    return std::clamp(value, 0, kLayoutMaxPixels);
}

void LayoutInsertTag(QList<QByteArray>& tags, const QByteArray& tag)
{
    const auto place = std::lower_bound(tags.begin(), tags.end(), tag,
                                        [](const QByteArray& a, const QByteArray& b) { return qstrcmp(a, b) < 0; });
    if (place == tags.end() || *place != tag)
        tags.insert(place, tag);
}

// What a node read so far has used, so that a damaged record cannot name
// one area or one panel twice, nor hold two centres.
struct TLayoutReadState
{
    QSet<QByteArray> areaKeys;
    QSet<QByteArray> contentKeys;
    bool hasCenter = false;
};

enum class ELayoutNodeRead { Ok, Skip, Fail };

ELayoutNodeRead LayoutReadNodeBody(TDockLayoutNode& node, TArchiveDeserializer& reader, int depth,
                                   TLayoutReadState& state, bool root);

ELayoutNodeRead LayoutReadNode(TDockLayoutNode& node, TArchiveDeserializer& reader, const TArchiveKey& key,
                               int depth, TLayoutReadState& state, bool root)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return ELayoutNodeRead::Skip;
    return LayoutReadNodeBody(node, reader, depth, state, root);
}

ELayoutNodeRead LayoutReadNodeBody(TDockLayoutNode& node, TArchiveDeserializer& reader, int depth,
                                   TLayoutReadState& state, bool root)
{
    if (depth > TDockLayoutNode::kMaxDepth)
        return ELayoutNodeRead::Fail;

    bool failed = false;
    QList<TDockLayoutNode> children;
    LayoutReadList(reader, TArchiveKey("sub"), kLayoutMaxChildren, [&](const TArchiveKey& entryKey) {
        TDockLayoutNode child;
        switch (LayoutReadNode(child, reader, entryKey, depth + 1, state, false)) {
        case ELayoutNodeRead::Ok:
            children.append(std::move(child));
            return true;
        case ELayoutNodeRead::Skip:
            return true;
        case ELayoutNodeRead::Fail:
            failed = true;
            return false;
        }
        return true;
    });
    if (failed)
        return ELayoutNodeRead::Fail;

    const int type = reader.readInt(node.type, TArchiveKey("typ"));
    const bool splitter = type == 1 || type == 2;
    if (!splitter && type != TDockLayoutNode::kCenterLeaf && type != TDockLayoutNode::kTabGroupLeaf)
        return root ? ELayoutNodeRead::Fail : ELayoutNodeRead::Skip;

    QList<TContent> contents;
    LayoutReadList(reader, TArchiveKey("cnt"), kLayoutMaxContents, [&](const TArchiveKey& entryKey) {
        TContent content;
        if (ReadDockContent(content, reader, entryKey))
            contents.append(std::move(content));
        return true;
    });

    node.customData = reader.readBytes(node.customData, TArchiveKey("cda"));
    node.currentIndex = reader.readInt(node.currentIndex, TArchiveKey("idx"));
    node.activeGroup = reader.readBool(node.activeGroup, TArchiveKey("atg"));
    node.relativeSize = reader.readDouble(node.relativeSize, TArchiveKey("rel"));
    node.absoluteSize = reader.readInt(node.absoluteSize, TArchiveKey("std::abs"));
    node.key = reader.readCString(QByteArray(), TArchiveKey("key"));
    node.type = type;

    // The root's sizes are the dock space's pixels, a child's a share.
    if (!std::isfinite(node.relativeSize))
        node.relativeSize = 1.0;
    node.relativeSize = std::clamp(node.relativeSize, 0.0, root ? double(kLayoutMaxPixels) : 1.0);
    node.absoluteSize = LayoutClampPixels(node.absoluteSize);

    if (!node.key.isEmpty()) {
        if (state.areaKeys.contains(node.key))
            return root ? ELayoutNodeRead::Fail : ELayoutNodeRead::Skip;
        state.areaKeys.insert(node.key);
    }

    if (splitter) {
        if (children.isEmpty())
            return root ? ELayoutNodeRead::Fail : ELayoutNodeRead::Skip;
        node.children = std::move(children);
        node.contents.clear();
        node.currentIndex = -1;
        return ELayoutNodeRead::Ok;
    }

    // A leaf: no children; the centre once, each content once.
    node.children.clear();
    if (type == TDockLayoutNode::kCenterLeaf) {
        if (state.hasCenter)
            return root ? ELayoutNodeRead::Fail : ELayoutNodeRead::Skip;
        state.hasCenter = true;
        node.contents = std::move(contents);
    } else {
        node.contents.clear();
        for (TContent& content : contents) {
            const QByteArray identity = content.id.key;
            if (!identity.isEmpty() && state.contentKeys.contains(identity))
                continue;
            state.contentKeys.insert(identity);
            node.contents.append(std::move(content));
        }
    }
    if (node.currentIndex < -1 || node.currentIndex >= node.contents.size())
        node.currentIndex = node.contents.isEmpty() ? -1 : 0;
    return ELayoutNodeRead::Ok;
}

} // namespace

// --- contents ---

void WriteDockContent(const TContent& content, TArchiveSerializer& writer, const TArchiveKey& key)
{
    const TArchiveWriteSection section(writer, key);
    {
        const TArchiveWriteSection idSection(writer, TArchiveKey("id"));
        LayoutWriteList(writer, TArchiveKey("Tag"), content.id.tags.size(),
                        [&](const TArchiveKey& entryKey, qint32 i) { writer.writeCString(content.id.tags[i], entryKey); });
        writer.writeCString(content.id.key, TArchiveKey("key"));
    }
    writer.writeBytes(content.custom, TArchiveKey("cus"));
}

bool ReadDockContent(TContent& content, TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    TContent result;
    {
        const TArchiveReadSection idSection(reader, TArchiveKey("id"));
        if (idSection.exists()) {
            const auto readTag = [&](const TArchiveKey& entryKey) {
                if (reader.hasKey(entryKey)) {
                    const QByteArray tag = reader.readCString(QByteArray(), entryKey);
                    if (!tag.isEmpty())
                        LayoutInsertTag(result.id.tags, tag);
                }
                return true;
            };
            // Older archives hold the tags unsorted under "tag".
            if (!LayoutReadList(reader, TArchiveKey("Tag"), kLayoutMaxTags, readTag))
                LayoutReadList(reader, TArchiveKey("tag"), kLayoutMaxTags, readTag);
            result.id.key = reader.readCString(QByteArray(), TArchiveKey("key"));
        }
    }
    result.custom = reader.readBytes(QByteArray(), TArchiveKey("cus"));
    content = std::move(result);
    return true;
}

// --- layout node ---

bool TDockLayoutNode::operator==(const TDockLayoutNode& other) const
{
    return type == other.type && key == other.key && contents == other.contents && children == other.children;
}

void TDockLayoutNode::write(TArchiveSerializer& writer, const TArchiveKey& sectionKey) const
{
    const TArchiveWriteSection section(writer, sectionKey);
    LayoutWriteList(writer, TArchiveKey("sub"), children.size(),
                    [&](const TArchiveKey& entryKey, qint32 i) { children[i].write(writer, entryKey); });
    writer.writeInt(type, TArchiveKey("typ"));
    LayoutWriteList(writer, TArchiveKey("cnt"), contents.size(),
                    [&](const TArchiveKey& entryKey, qint32 i) { WriteDockContent(contents[i], writer, entryKey); });
    writer.writeBytes(customData, TArchiveKey("cda"));
    writer.writeInt(currentIndex, TArchiveKey("idx"));
    writer.writeBool(activeGroup, TArchiveKey("atg"));
    writer.writeDouble(relativeSize, TArchiveKey("rel"));
    writer.writeInt(absoluteSize, TArchiveKey("std::abs"));
    writer.writeCString(key, TArchiveKey("key"));
}

bool TDockLayoutNode::read(TArchiveDeserializer& reader, const TArchiveKey& sectionKey)
{
    TDockLayoutNode result = *this;
    TLayoutReadState state;
    if (LayoutReadNode(result, reader, sectionKey, 0, state, true) != ELayoutNodeRead::Ok)
        return false;
    *this = std::move(result);
    return true;
}

// --- auto-hide entry ---

bool TAutoHideEntry::operator==(const TAutoHideEntry& other) const
{
    return content == other.content && side == other.side && geometry.left() == other.geometry.left()
           && geometry.top() == other.geometry.top() && geometry.right() == other.geometry.right()
           && geometry.bottom() == other.geometry.bottom();
}

void TAutoHideEntry::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    WriteDockContent(content, writer, TArchiveKey("id"));
    writer.writeInt(side, TArchiveKey("pos"));
    ArchiveWriteRect(geometry, writer, TArchiveKey("rc"));
}

bool TAutoHideEntry::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    TAutoHideEntry result = *this;
    if (!ReadDockContent(result.content, reader, TArchiveKey("id")))
        result.content = TContent();
    result.side = reader.readInt(result.side, TArchiveKey("pos"));
    ArchiveReadRect(result.geometry, reader, TArchiveKey("rc"));
    // Only the four edges exist.
    if (result.side < 0 || result.side > 3)
        return false;
    *this = std::move(result);
    return true;
}

// --- dock site layout ---

bool TDockSiteLayout::operator==(const TDockSiteLayout& other) const
{
    return dockSpace == other.dockSpace && autoHidden == other.autoHidden && id == other.id;
}

void TDockSiteLayout::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    dockSpace.write(writer, TArchiveKey("ds"));
    LayoutWriteList(writer, TArchiveKey("ah"), autoHidden.size(),
                    [&](const TArchiveKey& entryKey, qint32 i) { autoHidden[i].write(writer, entryKey); });
    writer.writeUuid(id, TArchiveKey("id"));
}

bool TDockSiteLayout::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    TDockSiteLayout result = *this;
    {
        const TArchiveReadSection nodeSection(reader, TArchiveKey("ds"));
        if (nodeSection.exists()) {
            TDockLayoutNode node;
            TLayoutReadState state;
            if (LayoutReadNodeBody(node, reader, 0, state, true) != ELayoutNodeRead::Ok)
                return false;
            result.dockSpace = std::move(node);
        }
    }
    result.autoHidden.clear();
    QSet<QByteArray> hiddenKeys;
    LayoutReadList(reader, TArchiveKey("ah"), kLayoutMaxAutoHidden, [&](const TArchiveKey& entryKey) {
        TAutoHideEntry entry;
        if (entry.read(reader, entryKey) && !hiddenKeys.contains(entry.content.id.key)) {
            hiddenKeys.insert(entry.content.id.key);
            result.autoHidden.append(std::move(entry));
        }
        return true;
    });
    result.id = reader.readUuid(result.id, TArchiveKey("id"));
    *this = std::move(result);
    return true;
}

// --- panel placement memento ---

void TPanelPlacementMemento::capture(APanel* panel)
{
    *this = TPanelPlacementMemento();
    ATabGroup* group = panel ? panel->hostGroup() : nullptr;
    if (group == nullptr)
        return;
    if (const TDockSpace* space = DockSpaceOf(group->areaWidget()))
        dockSpaceKey = space->areaKey();
    tabGroupKey = group->areaKey();
    tabIndex = group->tg_indexOfPanel(panel);
    ASplitter* splitter = group->parentSplitter();
    if (splitter == nullptr)
        return;
    splitterKey = splitter->areaKey();
    indexInSplitter = splitter->indexOfArea(group, true);
    splitterOrientation = splitter->orientation();
    splitterSizes = splitter->sizes();
    const auto* widget = qobject_cast<const QSplitter*>(splitter->areaWidget());
    const auto keyOf = [&](int index) {
        const ADockArea* area = splitter->areaAt(index);
        return area ? area->areaKey() : QByteArray();
    };
    if (indexInSplitter > 0)
        previousSiblingKey = keyOf(indexInSplitter - 1);
    if (widget && indexInSplitter >= 0 && indexInSplitter < splitter->count() - 1)
        nextSiblingKey = keyOf(indexInSplitter + 1);
}

void TPanelPlacementMemento::write(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeCString(dockSpaceKey, TArchiveKey("dsk"));
    writer.writeCString(tabGroupKey, TArchiveKey("tgk"));
    writer.writeInt(tabIndex, TArchiveKey("tab"));
    writer.writeCString(splitterKey, TArchiveKey("sk"));
    writer.writeInt(splitterOrientation, TArchiveKey("sor"));
    writer.writeInt(indexInSplitter, TArchiveKey("psp"));
    LayoutWriteList(writer, TArchiveKey("szs"), splitterSizes.size(),
                    [&](const TArchiveKey& entryKey, qint32 i) { writer.writeInt(splitterSizes[i], entryKey); });
    writer.writeCString(previousSiblingKey, TArchiveKey("psi"));
    writer.writeCString(nextSiblingKey, TArchiveKey("nsi"));
    writer.writeBool(wasFloating, TArchiveKey("lpf"));
}

bool TPanelPlacementMemento::read(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    TPanelPlacementMemento result;
    result.dockSpaceKey = reader.readCString(QByteArray(), TArchiveKey("dsk"));
    result.tabGroupKey = reader.readCString(QByteArray(), TArchiveKey("tgk"));
    result.tabIndex = std::max(reader.readInt(tabIndex, TArchiveKey("tab")), 0);
    result.splitterKey = reader.readCString(QByteArray(), TArchiveKey("sk"));
    result.splitterOrientation = reader.readInt(splitterOrientation, TArchiveKey("sor"));
    result.indexInSplitter = std::max(reader.readInt(indexInSplitter, TArchiveKey("psp")), -1);
    LayoutReadList(reader, TArchiveKey("szs"), kLayoutMaxSizes, [&](const TArchiveKey& entryKey) {
        if (reader.hasKey(entryKey))
            result.splitterSizes.append(LayoutClampPixels(reader.readInt(0, entryKey)));
        return true;
    });
    result.previousSiblingKey = reader.readCString(QByteArray(), TArchiveKey("psi"));
    result.nextSiblingKey = reader.readCString(QByteArray(), TArchiveKey("nsi"));
    result.wasFloating = reader.readBool(wasFloating, TArchiveKey("lpf"));
    if (result.splitterOrientation != 1 && result.splitterOrientation != 2)
        result.splitterOrientation = 1;
    *this = std::move(result);
    return true;
}
