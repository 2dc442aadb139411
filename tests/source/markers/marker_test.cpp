#include "source/markers/marker.h"

#include "source/shared/retain_ptr.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkerTest, CopiesShareTheirDataUntilOneChanges)
{
    TRetainPtr<TMarker> original(new TMarker(QStringLiteral("Intro"), QStringLiteral("c"), 100, kMarkerRegionStart, 2, 5));
    EXPECT_NE(original->id(), 0);
    EXPECT_EQ(original->position(), 100);
    EXPECT_EQ(original->data().position, 100);

    TRetainPtr<TMarker> copy(new TMarker(*original));
    EXPECT_EQ(&copy->data(), &original->data());
    EXPECT_EQ(*copy, *original);
    copy->setName(QStringLiteral("Renamed"));
    EXPECT_NE(&copy->data(), &original->data());
    EXPECT_EQ(original->name(), u"Intro");
    EXPECT_EQ(copy->id(), original->id()); // a plain copy keeps the identity

    TMarker writable(*original);
    writable.writableName() = QStringLiteral("Own");
    EXPECT_EQ(original->name(), u"Intro");

    TMarker moved(*original);
    moved.moveBy(-40);
    EXPECT_EQ(moved.position(), 60);
    EXPECT_EQ(moved.data().position, 60);
    EXPECT_EQ(original->position(), 100);
}

TEST(MarkerTest, FreshIdentityDropsTheLinks)
{
    TMarker start(QStringLiteral("S"), {}, 0, kMarkerLoopStart, 0, 0);
    start.setRightLinkId(77);
    start.setLeftLinkId(66);
    const TMarker fresh(start, TMarker::ECopyMode::FreshIdentity);
    EXPECT_NE(fresh.id(), start.id());
    EXPECT_EQ(fresh.rightLinkId(), 0);
    EXPECT_EQ(fresh.leftLinkId(), 0);
    EXPECT_EQ(start.rightLinkId(), 77);
    EXPECT_EQ(fresh.name(), u"S");
    const TMarker plain(start, TMarker::ECopyMode::Plain);
    EXPECT_EQ(plain.id(), start.id());
}

TEST(MarkerTest, Types)
{
    const struct
    {
        int32_t type;
        const char* name;
        int32_t partner;
    } cases[] = {
        {0, "Generic", -1},       {1, "Temporary", -1},      {2, "Title Start", 3},  {3, "Title End", 2},
        {4, "Title Splice", -1},  {6, "Loop Start", 7},      {11, "Region Start", 12}, {12, "Region End", 11},
        {16, "Correction End", 15}, {17, "", -1},            {-1, "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkerTypeName(c.type), QLatin1String(c.name)) << c.type;
        EXPECT_EQ(PartnerMarkerType(c.type), c.partner) << c.type;
    }

    // Two markers at one position: the Region End comes first.
    const TMarker end({}, {}, 10, kMarkerRegionEnd, 0, 0);
    const TMarker start({}, {}, 10, kMarkerRegionStart, 0, 0);
    EXPECT_TRUE(MarkerLess(end, start));
    EXPECT_FALSE(MarkerLess(start, end));
}

TEST(MarkerTest, WhichMarkersAreSavedToFiles)
{
    const bool previous = SaveErrorMarkers();
    for (const bool saveErrors : {false, true}) {
        SetSaveErrorMarkers(saveErrors);
        for (int32_t type = 0; type < kMarkerTypeCount; ++type) {
            const bool expected = type != kMarkerTemporary && (type < kMarkerErrorStart || saveErrors);
            EXPECT_EQ(IsMarkerSavedToFile(TMarker({}, {}, 0, type, 0, 0)), expected) << type << saveErrors;
        }
    }
    SetSaveErrorMarkers(previous);
}

} // namespace
