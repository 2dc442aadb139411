#pragma once

// The records of a dock site's arrangement inside a window layout: the
// layout node tree that mirrors a dock space's splitters, tab groups and
// centre; the auto-hidden panels of the edge tab bars; and the memento with
// which a closed tool window finds its old place again. Each record writes
// itself into a section of a tagged archive. Readers take records from
// files, so they bound depth and counts, clamp sizes and leave the record
// unchanged when the data does not make a layout.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QUuid>

class APanel;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// type: -1 centre leaf, -2 tab-group leaf, 1 horizontal splitter, 2 vertical.
// For the root, relativeSize is the dock space's width and absoluteSize its
// height, both in pixels.
struct TDockLayoutNode
{
    static constexpr int kCenterLeaf = -1;
    static constexpr int kTabGroupLeaf = -2;
    // Deeper trees than this do not come from a real window.
    static constexpr int kMaxDepth = 32;

    int type = kTabGroupLeaf;
    QByteArray key;
    QList<TDockLayoutNode> children;
    QList<TContent> contents;
    QByteArray customData;
    int currentIndex = -1;
    double relativeSize = 1.0;
    int absoluteSize = 10;
    bool activeGroup = false;

    bool isLeaf() const { return type < 0; }

    // Structure only: sizes, the current tab, custom data and the active
    // flag are not compared.
    bool operator==(const TDockLayoutNode& other) const;
    bool operator!=(const TDockLayoutNode& other) const { return !(*this == other); }

    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // False, the node unchanged, when the section is absent or damaged.
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const TArchiveKey& key);
};

struct TAutoHideEntry
{
    TContent content;
    int side = 0; // 0 left, 1 right, 2 top, 3 bottom
    QRect geometry;

    bool operator==(const TAutoHideEntry& other) const;
    bool operator!=(const TAutoHideEntry& other) const { return !(*this == other); }

    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const TArchiveKey& key);
};

struct TDockSiteLayout
{
    TDockLayoutNode dockSpace;
    QList<TAutoHideEntry> autoHidden;
    QUuid id; // the owner gives it QUuid::createUuid()

    bool operator==(const TDockSiteLayout& other) const;
    bool operator!=(const TDockSiteLayout& other) const { return !(*this == other); }

    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // All or nothing: a damaged dock tree leaves the whole layout unchanged.
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const TArchiveKey& key);
};

struct TPanelPlacementMemento
{
    QByteArray dockSpaceKey;
    QByteArray tabGroupKey;
    int tabIndex = 0;
    QByteArray splitterKey;
    int splitterOrientation = 1;
    int indexInSplitter = -1;
    QList<int> splitterSizes;
    QByteArray previousSiblingKey;
    QByteArray nextSiblingKey;
    bool wasFloating = false;

    bool operator==(const TPanelPlacementMemento& other) const = default;

    // Where the panel sits now; the defaults when it is in no tab group.
    void capture(APanel* panel);

    void write(TArchiveSerializer& writer, const TArchiveKey& key) const;
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const TArchiveKey& key);
};

// The window manager's remembered places, by content key.
using TPanelPlaceTable = QHash<QByteArray, TPanelPlacementMemento>;

// The archive form of a content: "id" (the tags under "Tag", then "key")
// and "cus", inside a section under the key.
void WriteDockContent(const TContent& content, TArchiveSerializer& writer, const TArchiveKey& key);
[[nodiscard]] bool ReadDockContent(TContent& content, TArchiveDeserializer& reader, const TArchiveKey& key);
