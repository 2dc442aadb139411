#include "lib.qtx/source/docking/dock_site_layout.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_splitter.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

QByteArray LayoutTestWrite(const std::function<void(TArchiveSerializer&)>& write, qint32 mode = 0)
{
    TArchiveSerializer writer(mode, "WindowLayout4");
    write(writer);
    return writer.data();
}

TDockLayoutNode LayoutTestLeaf(const QByteArray& key, const QList<QByteArray>& panels)
{
    TDockLayoutNode node;
    node.key = key;
    for (const QByteArray& panel : panels)
        node.contents.append(TContent(TContentId(QByteArray("Common"), panel), "state-" + panel));
    node.currentIndex = int(panels.size()) - 1;
    node.customData = "custom-" + key;
    return node;
}

// A vertical root over a horizontal splitter of two groups and a group.
TDockLayoutNode LayoutTestTree()
{
    TDockLayoutNode root;
    root.type = 2;
    root.key = "{root}";
    root.relativeSize = 640;
    root.absoluteSize = 480;
    TDockLayoutNode row;
    row.type = 1;
    row.key = "{row}";
    row.relativeSize = 0.75;
    row.absoluteSize = 357;
    row.children = {LayoutTestLeaf("{left}", {"Markers", "History"}), LayoutTestLeaf("{right}", {"Meter"})};
    row.children[0].relativeSize = 0.25;
    row.children[0].activeGroup = true;
    TDockLayoutNode bottom = LayoutTestLeaf("{bottom}", {"Files"});
    bottom.relativeSize = 0.25;
    root.children = {row, bottom};
    return root;
}

TEST(DockSiteLayoutTest, ADefaultNodeWritesItsDefaultsAndNoEmptyLists)
{
    const QByteArray bytes = LayoutTestWrite([](TArchiveSerializer& writer) { TDockLayoutNode().write(writer, "n"); });
    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection section(reader, "n");
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(reader.readInt(0, "typ"), -2);
    EXPECT_TRUE(reader.readBytes(QByteArray(), "cda").isEmpty());
    EXPECT_EQ(reader.readInt(0, "idx"), -1);
    EXPECT_TRUE(reader.hasKey("atg"));
    EXPECT_FALSE(reader.readBool(true, "atg"));
    EXPECT_EQ(reader.readDouble(0, "rel"), 1.0);
    EXPECT_EQ(reader.readInt(0, "std::abs"), 10);
    EXPECT_EQ(reader.readCString("x", "key"), QByteArray());
    EXPECT_FALSE(reader.hasKey("sub"));
    EXPECT_FALSE(reader.hasKey("cnt"));
}

TEST(DockSiteLayoutTest, NodesCompareByStructureAlone)
{
    const TDockLayoutNode tree = LayoutTestTree();
    TDockLayoutNode sizes = tree;
    sizes.children[0].relativeSize = 0.5;
    sizes.children[1].currentIndex = 3;
    sizes.customData = "other";
    EXPECT_EQ(sizes, tree);
    TDockLayoutNode contents = tree;
    contents.children[1].contents[0].custom = "changed";
    EXPECT_NE(contents, tree);
    TDockLayoutNode keys = tree;
    keys.children[0].children[1].key = "{elsewhere}";
    EXPECT_NE(keys, tree);
}

TEST(DockSiteLayoutTest, ALayoutRoundTripsInBothArchiveForms)
{
    TDockSiteLayout layout;
    layout.id = QUuid::createUuid();
    layout.dockSpace = LayoutTestTree();
    TAutoHideEntry hidden;
    hidden.content = TContent(TContentId({"Wave", "Common"}, "Spectrum"), "bytes");
    hidden.side = 3;
    hidden.geometry = QRect(10, 20, 300, 200);
    layout.autoHidden = {hidden};

    for (const qint32 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const QByteArray bytes =
            LayoutTestWrite([&](TArchiveSerializer& writer) { layout.write(writer, "Dsl"); }, mode);
        TArchiveDeserializer reader(mode, bytes, false, false);
        TDockSiteLayout read;
        ASSERT_TRUE(read.read(reader, "Dsl"));
        EXPECT_EQ(read, layout);
        // Equality leaves these out: compare them here.
        const TDockLayoutNode& row = read.dockSpace.children[0];
        EXPECT_EQ(read.dockSpace.relativeSize, 640);
        EXPECT_EQ(read.dockSpace.absoluteSize, 480);
        EXPECT_EQ(row.absoluteSize, 357);
        EXPECT_DOUBLE_EQ(row.children[0].relativeSize, 0.25);
        EXPECT_TRUE(row.children[0].activeGroup);
        EXPECT_EQ(row.children[0].currentIndex, 1);
        EXPECT_EQ(row.children[0].customData, QByteArray("custom-{left}"));
        EXPECT_EQ(read.autoHidden[0].content.id.tags, (QList<QByteArray>{"Common", "Wave"}));
    }

    TArchiveDeserializer empty(0, LayoutTestWrite([](TArchiveSerializer&) {}), false, false);
    TDockSiteLayout untouched = layout;
    EXPECT_FALSE(untouched.read(empty, "Dsl"));
    EXPECT_EQ(untouched, layout);
}

TEST(DockSiteLayoutTest, OlderListsAndTagsAreRead)
{
    const QByteArray bytes = LayoutTestWrite([](TArchiveSerializer& writer) {
        const TArchiveWriteSection node(writer, "n");
        writer.writeInt(-2, "typ");
        {
            const TArchiveWriteSection list(writer, "cnt");
            writer.writeInt(2, "Siz");
            for (int i = 0; i < 2; ++i) {
                const TArchiveWriteSection entry(writer, TArchiveKey("E", i));
                {
                    const TArchiveWriteSection id(writer, "id");
                    const TArchiveWriteSection tags(writer, "tag");
                    writer.writeInt(2, "cnt");
                    writer.writeCString("Wave", TArchiveKey("itm", 0));
                    writer.writeCString("Common", TArchiveKey("itm", 1));
                }
                {
                    const TArchiveWriteSection id(writer, "id");
                    writer.writeCString(i == 0 ? "One" : "Two", "key");
                }
            }
        }
    });
    TArchiveDeserializer reader(0, bytes, false, false);
    TDockLayoutNode node;
    ASSERT_TRUE(node.read(reader, "n"));
    ASSERT_EQ(node.contents.size(), 2);
    EXPECT_EQ(node.contents[1].id.key, QByteArray("Two"));
    EXPECT_EQ(node.contents[0].id.tags, (QList<QByteArray>{"Common", "Wave"}));
}

// Damaged records: each is written by hand, then read into a node that
// already holds a tree, which must stay as it was when the record fails.
struct TDamagedLayoutCase
{
    const char* name;
    std::function<void(TArchiveSerializer&)> write;
    bool accepted;
    std::function<void(const TDockLayoutNode&)> check;
};

void LayoutTestWriteNode(TArchiveSerializer& writer, const TArchiveKey& key, int type, const QByteArray& areaKey,
                         const std::function<void()>& inner = {})
{
    const TArchiveWriteSection section(writer, key);
    if (inner)
        inner();
    writer.writeInt(type, "typ");
    writer.writeCString(areaKey, "key");
}

void LayoutTestWriteDeep(TArchiveSerializer& writer, const TArchiveKey& key, int depth)
{
    LayoutTestWriteNode(writer, key, depth == 0 ? -2 : 1, QByteArray("deep") + QByteArray::number(depth), [&] {
        if (depth == 0)
            return;
        const TArchiveWriteSection list(writer, "sub");
        writer.writeInt(1, "cnt");
        LayoutTestWriteDeep(writer, TArchiveKey("itm", 0), depth - 1);
    });
}

TEST(DockSiteLayoutTest, DamagedRecordsBuildNothingWrong)
{
    const auto children = [](TArchiveSerializer& writer, int count, const std::function<void(int)>& child) {
        const TArchiveWriteSection list(writer, "sub");
        writer.writeInt(count, "cnt");
        for (int i = 0; i < count; ++i)
            child(i);
    };
    const TDamagedLayoutCase cases[] = {
        {"nested too deep", [](TArchiveSerializer& writer) { LayoutTestWriteDeep(writer, "n", 40); }, false, {}},
        {"nested deep but within bounds", [](TArchiveSerializer& writer) { LayoutTestWriteDeep(writer, "n", 8); },
         true, [](const TDockLayoutNode& node) { EXPECT_EQ(node.children.size(), 1); }},
        {"root of an unknown type", [](TArchiveSerializer& writer) { LayoutTestWriteNode(writer, "n", 7, "x"); },
         false, {}},
        {"splitter without children", [](TArchiveSerializer& writer) { LayoutTestWriteNode(writer, "n", 1, "x"); },
         false, {}},
        {"a child of an unknown type and a duplicate key are left out",
         [&](TArchiveSerializer& writer) {
             LayoutTestWriteNode(writer, "n", 1, "root", [&] {
                 children(writer, 4, [&](int i) {
                     const int type[] = {-2, 9, -2, -2};
                     const char* key[] = {"a", "b", "a", "c"};
                     LayoutTestWriteNode(writer, TArchiveKey("itm", i), type[i], key[i]);
                 });
             });
         },
         true,
         [](const TDockLayoutNode& node) {
             ASSERT_EQ(node.children.size(), 2);
             EXPECT_EQ(node.children[0].key, QByteArray("a"));
             EXPECT_EQ(node.children[1].key, QByteArray("c"));
         }},
        {"two centres", [&](TArchiveSerializer& writer) {
             LayoutTestWriteNode(writer, "n", 2, "root", [&] {
                 children(writer, 2, [&](int i) {
                     LayoutTestWriteNode(writer, TArchiveKey("itm", i), -1, i == 0 ? "c1" : "c2");
                 });
             });
         },
         true, [](const TDockLayoutNode& node) { EXPECT_EQ(node.children.size(), 1); }},
        {"a huge count, a bad index, sizes out of range",
         [](TArchiveSerializer& writer) {
             const TArchiveWriteSection section(writer, "n");
             {
                 const TArchiveWriteSection list(writer, "cnt");
                 writer.writeInt(std::numeric_limits<qint32>::max(), "cnt");
                 const TArchiveWriteSection entry(writer, TArchiveKey("itm", 0));
                 const TArchiveWriteSection id(writer, "id");
                 writer.writeCString("Only", "key");
             }
             writer.writeInt(-2, "typ");
             writer.writeInt(55, "idx");
             writer.writeDouble(std::numeric_limits<double>::quiet_NaN(), "rel");
             writer.writeInt(-400, "std::abs");
         },
         true,
         [](const TDockLayoutNode& node) {
             ASSERT_EQ(node.contents.size(), 1);
             EXPECT_EQ(node.currentIndex, 0);
             EXPECT_EQ(node.relativeSize, 1.0);
             EXPECT_EQ(node.absoluteSize, 0);
         }},
        {"one panel named in two groups",
         [&](TArchiveSerializer& writer) {
             const TDockLayoutNode tree = [] {
                 TDockLayoutNode root;
                 root.type = 1;
                 root.children = {LayoutTestLeaf("g1", {"Same"}), LayoutTestLeaf("g2", {"Same", "Other"})};
                 return root;
             }();
             tree.write(writer, "n");
         },
         true,
         [](const TDockLayoutNode& node) {
             ASSERT_EQ(node.children.size(), 2);
             ASSERT_EQ(node.children[1].contents.size(), 1);
             EXPECT_EQ(node.children[1].contents[0].id.key, QByteArray("Other"));
             EXPECT_EQ(node.children[1].currentIndex, 0);
         }},
    };
    for (const TDamagedLayoutCase& test : cases) {
        SCOPED_TRACE(test.name);
        TArchiveDeserializer reader(0, LayoutTestWrite(test.write), false, false);
        TDockLayoutNode node = LayoutTestTree();
        const bool accepted = node.read(reader, "n");
        EXPECT_EQ(accepted, test.accepted);
        if (accepted && test.check) {
            test.check(node);
        } else if (!accepted) {
            EXPECT_EQ(node, LayoutTestTree());
        }
    }
}

TEST(DockSiteLayoutTest, CutArchivesReadAsAbsentOrFail)
{
    TDockSiteLayout layout;
    layout.dockSpace = LayoutTestTree();
    const QByteArray bytes = LayoutTestWrite([&](TArchiveSerializer& writer) { layout.write(writer, "Dsl"); });
    for (qsizetype length = 0; length < bytes.size(); length += 7) {
        TArchiveDeserializer reader(0, bytes.left(length), false, false);
        TDockSiteLayout read;
        if (read.read(reader, "Dsl")) {
            // Whatever survived is a well-formed tree.
            EXPECT_LE(read.dockSpace.children.size(), 2);
        }
    }
}

TEST(DockSiteLayoutTest, AutoHideEntriesOnNoEdgeAreDropped)
{
    const QByteArray bytes = LayoutTestWrite([](TArchiveSerializer& writer) {
        const TArchiveWriteSection section(writer, "Dsl");
        const TArchiveWriteSection list(writer, "ah");
        writer.writeInt(3, "cnt");
        const int sides[] = {1, 7, 1};
        for (int i = 0; i < 3; ++i) {
            TAutoHideEntry entry;
            entry.content = TContent("Common", i == 1 ? "Lost" : "Meter");
            entry.side = sides[i];
            entry.write(writer, TArchiveKey("itm", i));
        }
    });
    TArchiveDeserializer reader(0, bytes, false, false);
    TDockSiteLayout layout;
    ASSERT_TRUE(layout.read(reader, "Dsl"));
    ASSERT_EQ(layout.autoHidden.size(), 1);
    EXPECT_EQ(layout.autoHidden[0].content.id.key, QByteArray("Meter"));
    EXPECT_EQ(layout.autoHidden[0].geometry, QRect());
}

TEST(DockSiteLayoutTest, AMementoKnowsTheNeighboursOfItsGroupAndRoundTrips)
{
    TDockTestHooks hooks;
    QWidget site;
    TDockSpace space(&site, "Site");
    TDockTestPanel first("First");
    TDockTestPanel second("Second");
    TDockTestPanel third("Third");
    space.dock(&first, TDockLocation(&space, kDockRight, -1));
    space.dock(&second, TDockLocation(&space, kDockRight, -1));
    space.dock(&third, TDockLocation(&space, kDockRight, -1));
    ASSERT_EQ(space.horizontalRoot()->count(), 3);

    TPanelPlacementMemento memento;
    memento.capture(&first);
    EXPECT_EQ(memento.dockSpaceKey, QByteArray("DockSpace:Site"));
    EXPECT_EQ(memento.tabGroupKey, first.hostGroup()->areaKey());
    EXPECT_EQ(memento.tabIndex, 0);
    EXPECT_EQ(memento.splitterKey, space.horizontalRoot()->areaKey());
    EXPECT_EQ(memento.indexInSplitter, 0);
    EXPECT_EQ(memento.splitterOrientation, 1);
    EXPECT_EQ(memento.splitterSizes.size(), 3);
    EXPECT_TRUE(memento.previousSiblingKey.isEmpty());
    EXPECT_EQ(memento.nextSiblingKey, second.hostGroup()->areaKey());

    memento.wasFloating = true;
    const QByteArray bytes = LayoutTestWrite([&](TArchiveSerializer& writer) { memento.write(writer, "m"); });
    TArchiveDeserializer reader(0, bytes, false, false);
    TPanelPlacementMemento read;
    ASSERT_TRUE(read.read(reader, "m"));
    EXPECT_EQ(read, memento);

    TPanelPlacementMemento loose;
    TDockTestPanel nowhere("Nowhere");
    loose.capture(&nowhere);
    EXPECT_EQ(loose, TPanelPlacementMemento());

    // The panels live on the stack: take them out before they die.
    space.undock(&first, 0, false);
    space.undock(&second, 0, false);
    space.undock(&third, 0, false);
}

} // namespace
