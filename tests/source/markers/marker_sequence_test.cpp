#include "source/markers/marker_sequence.h"

#include "source/markers/editable_markers.h"
#include "source/markers/quick_markers.h"

#include <gtest/gtest.h>

namespace {

TMarker* New(int64_t position, int32_t type, const char* name = "")
{
    return new TMarker(QString::fromUtf8(name), {}, position, type, 0, 0);
}

QList<QPair<int64_t, int32_t>> Order(const TMarkerSequence& sequence)
{
    QList<QPair<int64_t, int32_t>> order;
    for (const auto& marker : sequence.markers())
        order.append({marker->position(), marker->type()});
    return order;
}

TEST(MarkerSequenceTest, InsertionKeepsTheOrder)
{
    for (const uint8_t sorted : {0, 1}) {
        TMarkerSequence sequence;
        if (sorted)
            sequence.sort();
        const TRetainPtr<TMarker> first = sequence.insertMarker(New(100, kMarkerGeneric, "first"));
        sequence.insertMarker(New(50, kMarkerRegionStart));
        sequence.insertMarker(New(50, kMarkerRegionEnd));
        const TRetainPtr<TMarker> second = sequence.insertMarker(New(100, kMarkerGeneric, "second"));
        EXPECT_EQ(Order(sequence), (QList<QPair<int64_t, int32_t>>{{50, 12}, {50, 11}, {100, 0}, {100, 0}})) << sorted;
        EXPECT_EQ(sequence.markerAt(2).marker, first) << sorted; // equal markers keep their order
        EXPECT_EQ(sequence.markerAt(3).marker, second) << sorted;
    }

    TMarkerSequence sequence;
    EXPECT_FALSE(sequence.insertMarker(nullptr));
    EXPECT_TRUE(sequence.isEmpty());
    TMarker* withoutId = new TMarker();
    const TRetainPtr<TMarker> held = sequence.insertMarker(withoutId);
    EXPECT_EQ(held.get(), withoutId); // the sequence holds the marker itself
    EXPECT_NE(held->id(), 0);
    EXPECT_EQ(sequence.lastPosition(), 0);
    EXPECT_EQ(TMarkerSequence().lastPosition(), -1);
}

TEST(MarkerSequenceTest, Searches)
{
    TMarkerSequence sequence;
    sequence.sort();
    sequence.insertMarker(New(10, kMarkerGeneric, "g"));
    const TRetainPtr<TMarker> loop = sequence.insertMarker(New(10, kMarkerLoopStart, "loop"));
    sequence.insertMarker(New(20, kMarkerRegionEnd, "end"));

    EXPECT_EQ(sequence.findAtPosition(10).marker, loop); // the first at 10: the greater type
    EXPECT_EQ(sequence.findAtPosition(10, MarkerTypeBit(0), uint32_t(-1), {}).marker->name(), u"g");
    EXPECT_FALSE(sequence.findAtPosition(15));
    EXPECT_FALSE(sequence.findAtPosition(20, MarkerTypeBit(0), uint32_t(-1), {}));
    EXPECT_EQ(sequence.findById(loop->id()).index, 0);
    EXPECT_FALSE(sequence.findById(12345));

    const struct
    {
        const char* name;
        TMarker marker;
        bool exists;
        bool sameName;
    } duplicates[] = {
        {"same type, name and place", TMarker(QStringLiteral("loop"), {}, 10, kMarkerLoopStart, 0, 0), true, true},
        {"same type and place", TMarker(QStringLiteral("x"), {}, 10, kMarkerLoopStart, 0, 0), true, false},
        {"other type", TMarker(QStringLiteral("loop"), {}, 10, kMarkerLoopEnd, 0, 0), false, false},
        {"other place", TMarker(QStringLiteral("loop"), {}, 11, kMarkerLoopStart, 0, 0), false, false},
    };
    for (const auto& c : duplicates) {
        const TMarkerDuplicate duplicate = sequence.findDuplicate(c.marker);
        EXPECT_EQ(duplicate.exists, c.exists) << c.name;
        EXPECT_EQ(duplicate.sameName, c.sameName) << c.name;
    }

    EXPECT_TRUE(sequence.containsTypes(0xC0));
    EXPECT_FALSE(sequence.containsTypes(MarkerTypeBit(kMarkerTitleStart)));
    EXPECT_EQ(sequence.removeAllAt(10), 2);
    EXPECT_EQ(sequence.count(), 1);
}

TEST(MarkerSequenceTest, CopyOnWrite)
{
    TRetainPtr<TMarkerSequence> document(new TMarkerSequence());
    document->insertMarker(New(5, kMarkerGeneric));
    const TRetainPtr<TMarkerSequence> snapshot = document;

    TEditableMarkers editable(document);
    EXPECT_EQ(&editable.sequence(), snapshot.get()); // reading copies nothing
    editable.insertMarker(New(7, kMarkerGeneric));
    EXPECT_NE(document.get(), snapshot.get());
    EXPECT_EQ(document->count(), 2);
    EXPECT_EQ(snapshot->count(), 1);
    EXPECT_EQ(&document->at(0), &snapshot->at(0)); // the markers themselves are shared

    TRetainPtr<TMarkerSequence> none;
    TEditableMarkers fromNothing(none);
    EXPECT_TRUE(fromNothing.sequence().isEmpty());
    fromNothing.insertMarker(New(1, kMarkerGeneric));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 1);
    EXPECT_TRUE(TMarkerSequence::sharedEmpty()->isEmpty());
}

TEST(MarkerSequenceTest, QuickMarkersFindByIdAndFollowTheSequence)
{
    TMarkerSequence sequence;
    const TRetainPtr<TMarker> start = sequence.insertMarker(New(100, kMarkerRegionStart));
    const TRetainPtr<TMarker> end = sequence.insertMarker(New(600, kMarkerRegionEnd));
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());

    TQuickMarkers quick;
    EXPECT_TRUE(quick.rangesOutOfDate());
    UpdateQuickMarkers(quick, sequence);
    EXPECT_EQ(quick.count(), 2);
    EXPECT_EQ(quick.findRightPartner(*start).marker, end);
    EXPECT_EQ(quick.findLeftPartner(*end).marker, start);
    EXPECT_EQ(quick.findById(end->id()).index, 1); // again, from the cache
    EXPECT_FALSE(quick.findById(0));
    EXPECT_FALSE(quick.findRightPartner(*end));
    EXPECT_FALSE(quick.findById(424242)); // a link to nothing

    // A marker inserted before the others: the index answers stale and is rebuilt.
    sequence.insertMarker(New(1, kMarkerGeneric));
    UpdateQuickMarkers(quick, sequence);
    EXPECT_EQ(quick.count(), 3);
    EXPECT_EQ(quick.findById(end->id()).index, 2);
    EXPECT_EQ(quick.findById(start->id()).index, 1);
}

} // namespace
