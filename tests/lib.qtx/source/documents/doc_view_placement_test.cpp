// Where the views of opened documents go: placements, dock places and
// their resolution against the project and the main window.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"

#include <QtWidgets/QWidget>

// The docking engine's dock site, as far as its class name goes.
class TDockSite : public QWidget
{
    Q_OBJECT
};

namespace {

class PlacementTest : public DocumentsTest
{
};

TEST(DockPlaceTest, ValidityByCode)
{
    struct TCase
    {
        int code;
        bool withNeighbour;
        bool valid;
    } cases[] = {
        {-100, true, false}, {-98, false, true}, {-97, false, true}, {-94, false, true}, {-96, false, false},
        {-96, true, true},   {-95, false, false}, {-95, true, true}, {-99, true, false}, {-1, true, false},
        {0, false, true},    {7, false, true},
    };
    for (const TCase& c : cases) {
        // The area key does not matter.
        TDockPlace place("area", c.code);
        if (c.withNeighbour)
            place.neighbour = "tab";
        EXPECT_EQ(place.isValid(), c.valid) << c.code << " " << c.withNeighbour;
    }
    EXPECT_EQ(NormalizePlaceIndex(-5), kPlaceEnd);
    EXPECT_EQ(NormalizePlaceIndex(3), 3);
}

TEST(DockPlaceTest, JoinSortedKeys)
{
    EXPECT_EQ(JoinSortedKeys({"b", "a", "C"}), QByteArray("Cab"));
    EXPECT_TRUE(JoinSortedKeys({}).isEmpty());
}

TEST_F(PlacementTest, KindsAndValidity)
{
    EXPECT_FALSE(TDocViewPlacement().isValid());
    const TDocViewPlacement byDefault = TDocViewPlacement::makeDefault();
    EXPECT_TRUE(byDefault.isValid());
    EXPECT_EQ(byDefault.kind, TDocViewPlacement::kDefault);
    EXPECT_TRUE(byDefault.isComplete());

    const TDocViewPlacement newGroup = TDocViewPlacement::forFileGroup(TFileGroupId());
    EXPECT_EQ(newGroup.kind, TDocViewPlacement::kIntoFileGroup);
    EXPECT_TRUE(newGroup.fileGroupId.isValid());
    EXPECT_EQ(newGroup.fileGroup(), nullptr);
}

TEST_F(PlacementTest, PlacementForANewGroupCreatesItWhenResolved)
{
    const int groups = int(project->fileGroups().size());
    TDocViewPlacement placement = TDocViewPlacement::forFileGroup(TFileGroupId());
    placement.resolve(0);
    EXPECT_EQ(placement.kind, TDocViewPlacement::kAtDockPlace);
    EXPECT_EQ(int(project->fileGroups().size()), groups + 1);
    ASSERT_NE(placement.fileGroup(), nullptr);
    EXPECT_EQ(placement.fileGroup()->groupId(), placement.fileGroupId);
}

TEST_F(PlacementTest, PlacementForAnExistingGroupStaysAsItIs)
{
    const TFileGroupId existing = activeGroup()->groupId();
    TDocViewPlacement placement = TDocViewPlacement::forFileGroup(existing);
    placement.resolve(0);
    EXPECT_EQ(placement.kind, TDocViewPlacement::kIntoFileGroup);
    EXPECT_EQ(placement.fileGroupId, existing);
}

TEST_F(PlacementTest, MainWindowChoosesGroupAndPlaceUnlessNoPlaceIsAsked)
{
    const TFileGroupId chosenGroup = activeGroup()->groupId();
    int asked = 0;
    DocumentUiHooks().chooseDockPlace = [&](TFileGroupId& groupId, bool groupGiven, int) {
        ++asked;
        if (!groupGiven)
            groupId = chosenGroup;
        TDockPlace place;
        place.area = "area";
        return place;
    };

    TDocViewPlacement byDefault = TDocViewPlacement::makeDefault();
    byDefault.resolve(1);
    EXPECT_EQ(byDefault.kind, TDocViewPlacement::kAtDockPlace);
    EXPECT_EQ(byDefault.fileGroupId, chosenGroup);
    EXPECT_EQ(byDefault.place.area, QByteArray("area"));
    EXPECT_EQ(byDefault.place.code, kPlaceEnd);

    TDocViewPlacement noPlace = TDocViewPlacement::makeDefault();
    noPlace.place.code = kPlaceNoTab;
    noPlace.resolve(1);
    EXPECT_EQ(noPlace.place.code, kPlaceNoTab);
    EXPECT_TRUE(noPlace.place.area.isEmpty());

    TDocViewPlacement inGroup = TDocViewPlacement::forPlace(chosenGroup, TDockPlace());
    inGroup.place.code = kPlaceNoTab;
    const int before = asked;
    inGroup.resolve(1);
    EXPECT_EQ(asked, before); // a group placement with no place asks nothing
    EXPECT_TRUE(inGroup.place.area.isEmpty());
}

TEST_F(PlacementTest, FromViewTakesItsPlaceAndDocument)
{
    const TRetainPtr<TDocument> document(new TTestDocument(type.get()));
    TFakeView view(document.get());
    view.place.area = "tabs";
    view.place.code = -3;
    const TDocViewPlacement placement = TDocViewPlacement::fromView(&view);
    EXPECT_EQ(placement.kind, TDocViewPlacement::kAtDockPlace);
    EXPECT_EQ(placement.place.area, QByteArray("tabs"));
    EXPECT_EQ(placement.place.code, kPlaceEnd);
    EXPECT_EQ(placement.documentId, document->sessionId());
}

TEST_F(PlacementTest, FindDockSiteLooksAboveTheWidgetOnly)
{
    TDockSite site;
    QWidget inner(&site);
    QWidget leaf(&inner);
    QWidget alone;
    EXPECT_EQ(FindDockSite(&leaf), &site);
    EXPECT_EQ(FindDockSite(&site), nullptr);
    EXPECT_EQ(FindDockSite(&alone), nullptr);
    EXPECT_EQ(FindDockSite(nullptr), nullptr);
}

TEST_F(PlacementTest, PlacementTravelsThroughQVariant)
{
    TDocViewPlacement placement = TDocViewPlacement::forPlace(TFileGroupId(42), TDockPlace{"a", 3, "b"});
    const QVariant value = QVariant::fromValue(placement);
    const TDocViewPlacement back = value.value<TDocViewPlacement>();
    EXPECT_EQ(back.kind, placement.kind);
    EXPECT_EQ(back.fileGroupId, placement.fileGroupId);
    EXPECT_EQ(back.place, placement.place);
    EXPECT_GT(QMetaType::fromName("TDocViewPlacement").id(), 0);
}

} // namespace

#include "doc_view_placement_test.moc"
