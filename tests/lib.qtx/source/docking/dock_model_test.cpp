#include "lib.qtx/source/docking/dock_model.h"

#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/tool_window_descriptor.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QWidget>

#include <climits>
#include <memory>
#include <vector>

namespace {

// A panel with a fixed size hint and its own saved state.
class TModelTestPanel : public QWidget, public APanel
{
public:
    TModelTestPanel(const TContentId& id, int flags, QWidget* parent = nullptr)
        : QWidget(parent)
        , APanel(this, flags, id)
    {
    }

    QString contentText(int which) const override { return which == 0 ? QString::fromLatin1(contentId().key) : QString(); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    QByteArray saveContentState() const override { return state; }
    int dockState() const override { return parentWidget() ? 1 : 0; }
    QSize sizeHint() const override { return QSize(100, 50); }
    QSize minimumSizeHint() const override { return QSize(10, 5); }

    QByteArray state;
};

int gModelTestRemoveCalls = 0;

// Tabs are panels or pending contents; the panel widgets are its children,
// as in a real group, so that they die after the group's abstract part.
class TModelTestGroup : public QWidget, public ATabGroup
{
public:
    explicit TModelTestGroup(const QByteArray& key = "{group}")
        : ATabGroup(this, key)
    {
    }

    struct TTab
    {
        APanel* panel = nullptr;
        TContent content;
    };

    void addPanel(TModelTestPanel* panel)
    {
        panel->setParent(this);
        panel->setHostGroup(this);
        tabs.push_back({panel, {}});
    }
    void addPending(const TContentId& id) { tabs.push_back({nullptr, TContent(id, {})}); }

    int tg_insertTabContent(int, const TContent& content, bool) override
    {
        tabs.push_back({nullptr, content});
        return int(tabs.size()) - 1;
    }
    int tg_insertPanel(int, APanel* panel) override
    {
        tabs.push_back({panel, {}});
        return int(tabs.size()) - 1;
    }
    APanel* tg_removeTabAt(int index) override
    {
        ++gModelTestRemoveCalls;
        APanel* panel = tabs.at(index).panel;
        tabs.erase(tabs.begin() + index);
        return panel;
    }
    void tg_removePanel(APanel* panel) override
    {
        const int index = tg_indexOfPanel(panel);
        if (index >= 0)
            tabs.erase(tabs.begin() + index);
    }
    void tg_setCurrentIndex(int index) override { current = index; }
    int tg_currentIndex() const override { return current; }
    QWidget* tg_tabBar() const override { return nullptr; }
    bool tg_isTabEnabled(int) const override { return true; }
    int tg_numTabs() const override { return int(tabs.size()); }
    int tg_indexOfPanel(APanel* panel) const override
    {
        for (size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i].panel == panel)
                return int(i);
        }
        return -1;
    }
    TContent tg_contentAt(int index) const override
    {
        const TTab& tab = tabs.at(index);
        return tab.panel ? tab.panel->content() : tab.content;
    }
    TContentId tg_contentIdAt(int index) const override { return tg_contentAt(index).id; }
    bool tg_isTabPending(int index) const override { return tabs.at(index).panel == nullptr; }
    APanel* tg_panelAt(int index) const override { return tabs.at(index).panel; }
    APanel* tg_currentPanel() const override { return current >= 0 ? tabs.at(current).panel : nullptr; }
    void tg_updateTab(int) override {}
    void tg_setTabEnabled(int, bool, bool) override {}
    void tg_setTabLabelHidden(int, bool) override {}

    QSize minimumSizeHint() const override { return minimumHint; }

    std::vector<TTab> tabs;
    int current = -1;
    QSize minimumHint{20, 20};
};

class TModelTestSplitter : public QSplitter, public ASplitter
{
public:
    TModelTestSplitter()
        : ASplitter(this, "{splitter}")
    {
    }

    ADockArea* areaAt(int i) const override { return dynamic_cast<ADockArea*>(widget(i)); }
    ADockable* dockableAt(int i) const override { return dynamic_cast<ADockable*>(widget(i)); }
    int count() const override { return QSplitter::count(); }
    int indexOfArea(ADockArea* area, bool) const override { return area ? indexOf(area->areaWidget()) : -1; }
    void insertArea(int i, ADockArea* area) override { insertWidget(i, area->areaWidget()); }
    int orientation() const override { return QSplitter::orientation() == Qt::Horizontal ? 1 : 2; }
    QList<int> sizes() const override { return QSplitter::sizes(); }
    void setSizes(const QList<int>& list) override { QSplitter::setSizes(list); }
    int handleWidth() const override { return QSplitter::handleWidth(); }
};

class TModelTestLists : public IDockLists
{
public:
    void forgetPanel(APanel* panel) override { panels.push_back(panel); }
    void forgetTabGroup(ATabGroup* group) override { groups.push_back(group); }

    std::vector<APanel*> panels;
    std::vector<ATabGroup*> groups;
};

TContentId Id(const QByteArray& tag, const QByteArray& key)
{
    return TContentId(tag, key);
}

// Tabs keyed "a", "b", "c" of the classes Meter, Common and Wave, whose
// orders are 20, 10 and 5: higher orders stand further left.
class DockPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetContentOrderTable({{"Meter", 20}, {"Common", 10}, {"Wave", 5}, {"CommonWave", 7}});
        group.addPending(Id("Meter", "a"));
        group.addPending(Id("Common", "b"));
        group.addPending(Id("Wave", "c"));
    }
    void TearDown() override { SetContentOrderTable({}); }

    TModelTestGroup group;
};

TEST_F(DockPlaceTest, CodesResolveToTabIndexes)
{
    struct TCase
    {
        int code;
        QByteArray neighbour;
        TContentId inserted;
        int index;
    } const cases[] = {
        {kPlaceStart, {}, {}, 0},
        {kPlaceEnd, {}, {}, -1},
        {0, {}, {}, 0},
        {2, {}, {}, 2},
        {7, {}, {}, 7}, // the group clamps an index past its end
        {kPlaceBefore, "b", {}, 1},
        {kPlaceAfter, "c", {}, 3},
        {kPlaceAfter, "a", {}, 1},
        {kPlaceBefore, "zz", {}, -1},
        {kPlaceAfter, "", {}, -1},
        {kPlaceSorted, {}, Id("Common", "x"), 2},  // before Wave (5 < 10)
        {kPlaceSorted, {}, Id("Meter", "x"), 1},   // before Common
        {kPlaceSorted, {}, Id("Unknown", "x"), -1}, // order -1 stands last
        {kPlaceSorted, {}, TContentId({"Wave", "Common"}, "x"), 2},
        // Unknown negative codes, unset and "no tab" included, append.
        {kPlaceNoTab, {}, Id("Meter", "x"), -1},
        {-93, {}, Id("Meter", "x"), -1},
        {kPlaceUnset, {}, Id("Meter", "x"), -1},
    };
    for (const TCase& c : cases) {
        const TDockPlace place("{group}", c.code, c.neighbour);
        EXPECT_EQ(place.resolve(&group, c.inserted), c.index) << "code " << c.code << " " << c.neighbour.constData();
    }
    // Without a group only the fixed codes answer.
    EXPECT_EQ(ResolveDockPlace(TDockPlace("", kPlaceBefore, "b"), nullptr, {}), -1);
    EXPECT_EQ(ResolveDockPlace(TDockPlace("", kPlaceSorted), nullptr, Id("Meter", "x")), -1);
    EXPECT_EQ(ResolveDockPlace(TDockPlace("", kPlaceStart), nullptr, {}), 0);
    EXPECT_EQ(ResolveDockPlace(TDockPlace("", 4), nullptr, {}), 4);
}

TEST_F(DockPlaceTest, TabsWithoutAnOrderStandRightOfOrderedContents)
{
    group.tabs.clear();
    group.addPending(Id("Other", "p"));
    group.addPending(Id("Wave", "q"));
    // "Other" has no order: it counts as the highest and is never passed.
    EXPECT_EQ(group.sortedInsertIndex(Id("Common", "x")), 1);
    SetContentOrderTable({});
    EXPECT_EQ(group.sortedInsertIndex(Id("Common", "x")), -1);
}

TEST(DockPlace, Validity)
{
    struct TCase
    {
        int code;
        QByteArray neighbour;
        bool valid;
    } const cases[] = {
        {kPlaceUnset, "n", false}, {kPlaceStart, {}, true}, {kPlaceEnd, {}, true},   {kPlaceSorted, {}, true},
        {kPlaceSorted, "n", true}, {kPlaceBefore, {}, false}, {kPlaceBefore, "n", true}, {kPlaceAfter, {}, false},
        {kPlaceAfter, "n", true},  {-99, {}, false},         {-1, {}, false},          {0, {}, true},
        {12, {}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDockPlace("g", c.code, c.neighbour).isValid(), c.valid) << c.code << " " << c.neighbour.constData();
}

TEST(DockPlace, ConstructionAndEquality)
{
    const TDockPlace unset;
    EXPECT_EQ(unset.code, kPlaceUnset);
    EXPECT_TRUE(unset.area.isEmpty());
    EXPECT_EQ(TDockPlace(QByteArray("{g}")).code, kPlaceEnd);
    EXPECT_EQ(TDockPlace(kPlaceSorted).code, kPlaceSorted);

    TDockPlace place("{g}", 3);
    place.setTabIndex(-5);
    EXPECT_EQ(place.code, kPlaceEnd);
    place.setTabIndex(4);
    EXPECT_EQ(place.code, 4);
    TDockPlace normalized;
    normalized.normalize();
    EXPECT_EQ(normalized.code, kPlaceEnd);

    EXPECT_EQ(TDockPlace("{g}", kPlaceBefore, "n"), TDockPlace("{g}", kPlaceBefore, "n"));
    EXPECT_NE(TDockPlace("{g}", kPlaceBefore, "n"), TDockPlace("{g}", kPlaceBefore, "m"));
    EXPECT_NE(TDockPlace("{g}", kPlaceBefore, "n"), TDockPlace("{h}", kPlaceBefore, "n"));
    EXPECT_NE(TDockPlace("{g}", kPlaceBefore, "n"), TDockPlace("{g}", kPlaceAfter, "n"));
}

TEST(ContentId, TagsStaySortedInByteOrderWithoutDuplicates)
{
    TContentId id({"Wave", "Common", "Wave", "AudioMontage"}, "key");
    EXPECT_EQ(id.tags, (QList<QByteArray>{"AudioMontage", "Common", "Wave"}));
    id.addTag("Batch");
    id.addTag("Common");
    // Upper case sorts before lower case, as C strings compare.
    id.addTag("alpha");
    id.addTag("Zeta");
    EXPECT_EQ(id.tags, (QList<QByteArray>{"AudioMontage", "Batch", "Common", "Wave", "Zeta", "alpha"}));
    EXPECT_TRUE(id.hasTag("Batch"));
    EXPECT_FALSE(id.hasTag("batch"));

    EXPECT_EQ(TContentId({"B", "A"}, "k"), TContentId({"A", "B"}, "k"));
    EXPECT_NE(TContentId("A", "k"), TContentId("A", "l"));
    EXPECT_EQ(TContent(TContentId("A", "k"), "x"), TContent(TContentId("A", "k"), "x"));
    EXPECT_NE(TContent(TContentId("A", "k"), "x"), TContent(TContentId("A", "k"), "y"));
    EXPECT_EQ(ContentOrderKey(TContentId({"Wave", "Common"}, "k")), QByteArray("CommonWave"));
}

TEST(ContentRegistry, FindsRegisteredContentsByKey)
{
    EXPECT_TRUE(FindRegisteredContentKey("MarkersWindow").isEmpty());
    RegisterContent(TContent(TContentId("Common", "MarkersWindow"), "state"));
    EXPECT_EQ(FindRegisteredContentKey("MarkersWindow"), TContent(TContentId("Common", "MarkersWindow"), "state"));
    ClearContentRegistry();
    EXPECT_TRUE(FindRegisteredContentKey("MarkersWindow").isEmpty());
}

TEST(TabGroupFlags, IntersectLowBitsOfItsPanels)
{
    struct TCase
    {
        std::vector<int> panelFlags;
        int groupFlags;
    } const cases[] = {
        {{}, 0x7F},
        {{0x03, 0x05}, 0x01},
        {{0x7F}, 0x7F},
        {{0x3FF}, 0x7F}, // bits above 0x40 are not the group's
        {{0x0B, 0x1A}, 0x0A},
        {{0x10, 0x10}, 0x10},
    };
    for (const TCase& c : cases) {
        TModelTestGroup group;
        for (int flags : c.panelFlags)
            group.addPanel(new TModelTestPanel(Id("Common", "p"), flags));
        EXPECT_EQ(group.dockFlags(), c.groupFlags);
    }
    // Pending tabs have no panel and take nothing away.
    TModelTestGroup pendingOnly;
    pendingOnly.addPending(Id("Common", "p"));
    EXPECT_EQ(pendingOnly.dockFlags(), 0x7F);
}

TEST(TabGroupLifetime, DestroyingAGroupLeavesItsPanelsAlone)
{
    TModelTestLists lists;
    RegisterDockLists(&lists);
    auto* group = new TModelTestGroup;
    auto* first = new TModelTestPanel(Id("Common", "a"), 3);
    auto* second = new TModelTestPanel(Id("Common", "b"), 3);
    group->addPanel(first);
    group->addPanel(second);
    gModelTestRemoveCalls = 0;
    delete group; // the panels die with their parent widget
    EXPECT_EQ(gModelTestRemoveCalls, 0);
    EXPECT_EQ(lists.groups, (std::vector<ATabGroup*>{group}));
    EXPECT_EQ(lists.panels.size(), 2u);
    UnregisterDockLists(&lists);
}

TEST(TabGroupLifetime, ADyingPanelLeavesItsGroupAndTheLists)
{
    TModelTestLists lists;
    RegisterDockLists(&lists);
    TModelTestGroup group;
    auto* first = new TModelTestPanel(Id("Common", "a"), 3);
    auto* second = new TModelTestPanel(Id("Common", "b"), 3);
    group.addPanel(first);
    group.addPanel(second);
    EXPECT_EQ(second->indexInHost(), 1);
    delete first;
    ASSERT_EQ(group.tg_numTabs(), 1);
    EXPECT_EQ(group.tg_panelAt(0), second);
    EXPECT_EQ(second->indexInHost(), 0);
    EXPECT_EQ(lists.panels, (std::vector<APanel*>{first}));
    UnregisterDockLists(&lists);

    // A panel whose group no longer lists it does not touch the group.
    group.tabs.clear();
    gModelTestRemoveCalls = 0;
    delete second;
    EXPECT_EQ(gModelTestRemoveCalls, 0);
}

TEST(TabGroupContents, ListsAndRemoval)
{
    TModelTestGroup group;
    auto* panel = new TModelTestPanel(Id("Common", "a"), 3);
    panel->state = "saved";
    group.addPanel(panel);
    group.addPending(Id("Wave", "b"));
    EXPECT_EQ(group.panelList(), (QList<APanel*>{panel, nullptr}));
    EXPECT_EQ(group.contents(),
              (QList<TContent>{TContent(Id("Common", "a"), "saved"), TContent(Id("Wave", "b"), {})}));
    group.removeAllTabs();
    EXPECT_EQ(group.tg_numTabs(), 0);
    group.removeAllTabs(); // empty: nothing to do
    delete panel;
}

TEST(PanelState, ConstructionDefaults)
{
    TModelTestPanel first(Id("Common", "a"), 0x103);
    TModelTestPanel second(Id("Common", "b"), 0);
    EXPECT_EQ(first.hostGroup(), nullptr);
    EXPECT_EQ(first.edgeSide(), 4);
    EXPECT_FALSE(first.labelHidden());
    EXPECT_FALSE(first.panelUuid().isNull());
    EXPECT_NE(first.panelUuid(), second.panelUuid());
    EXPECT_EQ(first.indexInHost(), -1);
    EXPECT_EQ(first.dockFlags(), 0x103);
    EXPECT_EQ(first.dockWidget(), &first);
    first.state = "bytes";
    EXPECT_EQ(first.content(), TContent(Id("Common", "a"), "bytes"));
}

TEST(PendingInsertion, GrowsTheAreaSizeByTheDockable)
{
    TModelTestGroup target;
    TModelTestPanel panel(Id("Common", "p"), 3); // size hint 100 x 50
    TModelTestGroup group;                        // a group counts by its minimum size hint
    group.minimumHint = QSize(30, 200);
    struct TCase
    {
        QWidget* dockable;
        int position;
        bool transposed;
        QSize size;
    } const cases[] = {
        {nullptr, 0, false, QSize(200, 80)},
        {&panel, 0, false, QSize(300, 80)},
        {&panel, 1, false, QSize(300, 80)},
        {&panel, 2, false, QSize(200, 130)},
        {&panel, 3, false, QSize(200, 130)},
        {&panel, 4, false, QSize(200, 80)},
        {&panel, 0, true, QSize(250, 100)},
        {&panel, 3, true, QSize(200, 180)},
        {&group, 0, false, QSize(230, 200)},
        {&panel, -1, false, QSize(200, 80)},
    };
    for (const TCase& c : cases) {
        target.setPending(c.dockable, c.position, c.transposed);
        EXPECT_EQ(target.adjustForPending(QSize(200, 80)), c.size) << c.position << " " << c.transposed;
    }
    target.setPending(nullptr, -1, false);
    EXPECT_EQ(target.pendingDockable(), nullptr);
    EXPECT_EQ(target.pendingPosition(), -1);
    EXPECT_EQ(target.adjustForPending(QSize(7, 9)), QSize(7, 9));
}

TEST(DockArea, ParentSplitterIsTheWidgetsParent)
{
    TModelTestSplitter splitter;
    auto* group = new TModelTestGroup;
    EXPECT_EQ(group->parentSplitter(), nullptr);
    splitter.insertArea(-1, group);
    EXPECT_EQ(group->parentSplitter(), &splitter);
    EXPECT_EQ(splitter.areaAt(0), group);
    QWidget plain;
    group->setParent(&plain);
    EXPECT_EQ(group->parentSplitter(), nullptr);
}

TEST(DockLocation, ConstructorsAndEquality)
{
    TModelTestGroup group("{target}");
    const TDockLocation none;
    EXPECT_EQ(none.target, nullptr);
    EXPECT_EQ(none.position, kDockPositionNone);
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.place, TDockPlace());
    EXPECT_EQ(none, TDockLocation());
    TDockLocation floating;
    floating.floatPosition = QPoint(0, 1);
    EXPECT_NE(none, floating);

    const TDockLocation beside(&group, kDockRight, 2);
    EXPECT_EQ(beside.position, kDockRight);
    EXPECT_EQ(beside.index, 2);
    EXPECT_EQ(beside.place, TDockPlace("{target}", kPlaceEnd));
    EXPECT_FALSE(beside.slideOut);

    const TDockLocation edge(&group, 3);
    EXPECT_TRUE(edge.slideOut);
    EXPECT_EQ(edge.position, kDockBottom);
    EXPECT_EQ(edge.index, -1);
    EXPECT_EQ(edge.place, TDockPlace("{target}", kPlaceEnd));
    EXPECT_NE(edge, TDockLocation(&group, kDockBottom, -1));

    const TDockLocation tab(&group, TDockPlace("{target}", kPlaceAfter, "n"));
    EXPECT_EQ(tab.position, kDockIntoGroup);
    EXPECT_EQ(tab.index, -1);
    EXPECT_EQ(tab.place.neighbour, QByteArray("n"));
    EXPECT_FALSE(tab.slideOut);
    EXPECT_EQ(tab, TDockLocation(&group, TDockPlace("{target}", kPlaceAfter, "n")));
    EXPECT_NE(tab, TDockLocation(&group, TDockPlace("{target}", kPlaceBefore, "n")));

    EXPECT_EQ(none.dockSpaceWidget(), nullptr);
    EXPECT_EQ(tab.dockSpaceWidget(), nullptr); // no dock space above the group
}

class TDockLocationCarrier : public QObject
{
    Q_OBJECT

signals:
    void signalLocation(const TDockLocation& location);
};

TEST(DockLocation, TravelsThroughAQueuedConnection)
{
    RegisterDockLocationMetaTypes();
    RegisterDockLocationMetaTypes();
    TModelTestGroup group("{target}");
    TDockLocationCarrier carrier;
    std::vector<TDockLocation> received;
    QObject::connect(&carrier, &TDockLocationCarrier::signalLocation, &carrier,
                     [&](const TDockLocation& location) { received.push_back(location); }, Qt::QueuedConnection);
    TDockLocation sent(&group, kDockTop, 1);
    sent.place = TDockPlace("{other}", kPlaceBefore, "n");
    sent.floatPosition = QPoint(12, 34);
    sent.slideOut = true;
    emit carrier.signalLocation(sent);
    EXPECT_TRUE(received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front(), sent);
    EXPECT_TRUE(QMetaType::fromName("TDockLocation").isValid());
    EXPECT_TRUE(QMetaType::fromName("EDockPosition").isValid());
}

TEST(ToolWindowDescriptor, CaptionAndDescriptionFromTheTitle)
{
    const QString nbsp(QChar(0x00A0));
    const TToolWindowDescriptor marked(TContent("Common", "MarkersWindow"), "<color1>MARKERS</color1>", QIcon(), 0x0B);
    EXPECT_EQ(marked.description, QString("<color1>MARKERS</color1>"));
    EXPECT_EQ(marked.caption, "MARKERS" + nbsp);
    EXPECT_EQ(marked.flags, 0x0B);
    EXPECT_EQ(marked.content.id.key, QByteArray("MarkersWindow"));

    const TToolWindowDescriptor twoParts(TContent("Common", "X"), "<color1>AUDIO</color1> <color2>LIST</color2>",
                                         QIcon(), 0);
    EXPECT_EQ(twoParts.caption, "AUDIO LIST" + nbsp);

    const TToolWindowDescriptor plain(TContent("Common", "Y"), "Meters", QIcon(), 0);
    EXPECT_EQ(plain.caption, "Meters" + nbsp);
    EXPECT_EQ(plain.description, plain.caption);
}

} // namespace

#include "dock_model_test.moc"
