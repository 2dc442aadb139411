#include "source/markers/marker_snapshot.h"

#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TRetainPtr<TMarkerSequence> SnapshotTestList(int count)
{
    TRetainPtr<TMarkerSequence> list(new TMarkerSequence(count));
    for (int i = 0; i < count; ++i)
        list->append(TRetainPtr<TMarker>(new TMarker(QStringLiteral("m%1").arg(i), {}, i * 10, 0, 0, 0)));
    list->sort();
    return list;
}

TEST(MarkerSnapshot, AnUnchangedListKeepsTheRoot)
{
    const TRetainPtr<TMarkerSequence> list = SnapshotTestList(500);
    const TMarkerSnapshot first = TMarkerSnapshot::updatedFrom(TMarkerSnapshot(), *list);
    EXPECT_EQ(first.count(), 500);
    const TMarkerSnapshot second = TMarkerSnapshot::updatedFrom(first, *list);
    EXPECT_EQ(second.root(), first.root());
}

TEST(MarkerSnapshot, ARenameSharesEveryOtherBucket)
{
    TRetainPtr<TMarkerSequence> list = SnapshotTestList(10000);
    const TMarkerSnapshot before = TMarkerSnapshot::updatedFrom(TMarkerSnapshot(), *list);
    const TMarkerId renamed = list->at(4321).id();
    list->writableMarkerAt(4321).setName(QStringLiteral("renamed"));

    const TMarkerSnapshot after = TMarkerSnapshot::updatedFrom(before, *list);
    EXPECT_EQ(after.count(), 10000);
    EXPECT_NE(after.root(), before.root());
    const uint32_t changed = after.bucketOf(renamed);
    int differing = 0;
    for (uint32_t b = 0; b < after.bucketCount(); ++b) {
        if (after.bucketAt(b) != before.bucketAt(b))
            ++differing;
    }
    EXPECT_EQ(differing, 1);
    EXPECT_NE(after.bucketAt(changed), before.bucketAt(changed));
    // The earlier entry still gives the old name back.
    const TRetainPtr<TMarkerSequence> old = before.toSequence();
    EXPECT_EQ(old->findById(renamed).marker->name(), QStringLiteral("m4321"));
}

TEST(MarkerSnapshot, PuttingAnUnchangedMarkerAllocatesNothing)
{
    if (!TAllocationCounter::available())
        GTEST_SKIP() << "no allocation counter in this build";
    TMarkerSnapshot snapshot;
    TMarker a(QStringLiteral("a"), {}, 1, 0, 0, 0);
    snapshot.put(a.id(), &a.data());
    const TMarker equal(a);
    TMarker copy(a, TMarker::ECopyMode::Plain);
    copy.detachData(); // an equal block at another address
    const TAllocationCounter counter;
    snapshot.put(a.id(), &equal.data());
    snapshot.put(a.id(), &copy.data());
    EXPECT_EQ(counter.count(), 0);
}

TEST(MarkerSnapshot, RemovingTheLastEntryOfABucketRemovesTheBucket)
{
    TMarkerSnapshot snapshot(1024);
    TMarker a(QStringLiteral("a"), {}, 1, 0, 0, 0);
    snapshot.put(a.id(), &a.data());
    const uint32_t bucket = snapshot.bucketOf(a.id());
    ASSERT_TRUE(snapshot.bucketAt(bucket));
    EXPECT_EQ(snapshot.count(), 1);
    snapshot.remove(a.id());
    EXPECT_FALSE(snapshot.bucketAt(bucket));
    EXPECT_EQ(snapshot.count(), 0);
    snapshot.remove(a.id()); // not there: nothing
    EXPECT_EQ(snapshot.count(), 0);
}

TEST(MarkerSnapshot, SharedBucketsOfOneNumberKeepTheirEntries)
{
    // One bucket: every uid lands in it.
    TMarkerSnapshot one(1);
    TMarker a(QStringLiteral("a"), {}, 1, 0, 0, 0);
    TMarker b(QStringLiteral("b"), {}, 2, 0, 0, 0);
    one.put(a.id(), &a.data());
    one.put(b.id(), &b.data());
    const TMarkerSnapshot kept(one);
    one.remove(a.id());
    EXPECT_EQ(one.keys(), std::vector<TMarkerId>{b.id()});
    EXPECT_EQ(kept.keys(), (std::vector<TMarkerId>{a.id(), b.id()}));
}

TEST(MarkerSnapshot, BackToAListOnTheSameBlocks)
{
    TMarkerSequence list;
    const TRetainPtr<TMarker> a = list.insertMarker(new TMarker(QStringLiteral("a"), {}, 300, 0, 0, 0));
    const TRetainPtr<TMarker> b = list.insertMarker(new TMarker(QStringLiteral("b"), {}, 100, 0, 0, 0));
    const TMarkerSnapshot snapshot = TMarkerSnapshot::updatedFrom(TMarkerSnapshot(), list);
    const TRetainPtr<TMarkerSequence> restored = snapshot.toSequence();
    ASSERT_EQ(restored->count(), 2);
    restored->resetTimelinePositions();
    EXPECT_EQ(&restored->at(0).data(), &b->data());
    EXPECT_EQ(&restored->at(1).data(), &a->data());
    EXPECT_EQ(restored->at(0).position(), 100);

    // A shared block is never written: the marker copies before a change.
    a->setName(QStringLiteral("changed"));
    EXPECT_EQ(restored->at(1).name(), QStringLiteral("a"));

    EXPECT_TRUE(TMarkerSnapshot().toSequence()->isEmpty());
}

TEST(MarkerSnapshot, AddedAndRemovedMarkersFollowTheList)
{
    TRetainPtr<TMarkerSequence> list = SnapshotTestList(50);
    const TMarkerSnapshot first = TMarkerSnapshot::updatedFrom(TMarkerSnapshot(), *list);
    std::vector<TMarkerId> expected;
    list->removeAt(10);
    list->insertMarker(new TMarker(QStringLiteral("new"), {}, 5, 0, 0, 0));
    for (const TRetainPtr<TMarker>& m : list->markers())
        expected.push_back(m->id());
    const TMarkerSnapshot second = TMarkerSnapshot::updatedFrom(first, *list);
    std::vector<TMarkerId> keys = second.keys();
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(first.count(), 50);
}

} // namespace
