#include "source/markers/marker_selection.h"

#include <gtest/gtest.h>

namespace {

TRetainPtr<TMarker> Put(TMarkerSequence& sequence, int64_t position, int32_t type = kMarkerGeneric)
{
    return sequence.insertMarker(new TMarker({}, {}, position, type, 0, 0));
}

TEST(MarkerIdSelection, SelectRules)
{
    const struct
    {
        const char* name;
        QList<TMarkerId> before;
        TMarkerId id;
        bool exclusive;
        bool toggle;
        bool changed;
        QList<TMarkerId> after;
    } cases[] = {
        {"clear an empty set", {}, 0, false, false, false, {}},
        {"clear", {3, 5}, 0, false, false, true, {}},
        {"exclusive, already alone", {5}, 5, true, false, false, {5}},
        {"exclusive", {3, 5}, 5, true, false, true, {5}},
        {"toggle off", {3, 5}, 3, false, true, true, {5}},
        {"toggle on", {3, 5}, 4, false, true, true, {3, 4, 5}},
        {"add, present", {3, 5}, 5, false, false, false, {3, 5}},
        {"add in order", {3, 5}, 1, false, false, true, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        TMarkerIdSelection selection;
        for (const TMarkerId id : c.before)
            selection.insert(id);
        EXPECT_EQ(selection.select(c.id, c.exclusive, c.toggle), c.changed) << c.name;
        EXPECT_EQ(selection.ids(), c.after) << c.name;
    }

    // Small sets scan, larger ones bisect: the answers agree.
    TMarkerIdSelection selection;
    for (TMarkerId id = 40; id > 0; id -= 2)
        selection.insert(id);
    for (TMarkerId id = 0; id <= 41; ++id) {
        EXPECT_EQ(selection.contains(id), id > 0 && id % 2 == 0) << id;
        EXPECT_EQ(selection.indexOf(id) >= 0, selection.contains(id)) << id;
    }
    selection.remove(2);
    EXPECT_EQ(selection.indexOf(4), 0);
}

TEST(MarkerIdSelection, SelectionsReadFromASequence)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> a = Put(sequence, 100);
    const TRetainPtr<TMarker> b = Put(sequence, 150);
    const TRetainPtr<TMarker> c = Put(sequence, 200);
    const TRetainPtr<TMarker> d = Put(sequence, 201);

    TMarkerIdSelection selection;
    EXPECT_TRUE(sequence.selectInRange(selection, 100, 199));
    EXPECT_TRUE(selection.contains(c->id())); // last + 1
    EXPECT_FALSE(selection.contains(d->id()));
    EXPECT_EQ(selection.count(), 3);
    EXPECT_EQ(sequence.firstSelected(selection).marker, a);

    const TMarkerIdSelection before = selection;
    sequence.invertSelection(selection);
    EXPECT_EQ(selection.ids(), QList<TMarkerId>{d->id()});
    sequence.invertSelection(selection);
    EXPECT_EQ(selection, before);

    TMarkerIdSelection empty;
    EXPECT_FALSE(sequence.selectInRange(empty, 300, 400));

    TMarkerIdSelection between;
    sequence.selectBetween(between, c->id(), a->id()); // given backwards
    EXPECT_EQ(between.count(), 3);
    EXPECT_FALSE(between.contains(d->id()));
    sequence.selectBetween(between, a->id(), 999);
    EXPECT_EQ(between.count(), 3);
    EXPECT_FALSE(sequence.firstSelected(TMarkerIdSelection()));
}

TEST(MarkerSequenceComparison, EqualityAndIds)
{
    TMarkerSequence plain;
    const TRetainPtr<TMarker> kept = Put(plain, 10);
    TMarkerSequence withTemporary(plain);
    withTemporary.insertMarker(new TMarker({}, {}, 5, kMarkerTemporary, 0, 0));
    EXPECT_TRUE(plain.equals(withTemporary, false));
    EXPECT_FALSE(plain.equals(withTemporary, true));
    EXPECT_FALSE(plain.hasSameIds(withTemporary));

    TMarkerSequence copy(plain);
    EXPECT_TRUE(plain.equals(copy, true));
    EXPECT_TRUE(plain.hasSameIds(copy));
    copy.replaceMarker(TMarker(*kept)); // equal: nothing to replace
    EXPECT_TRUE(plain.equals(copy, true));
    TMarker renamed(*kept);
    renamed.setName(QStringLiteral("other"));
    copy.replaceMarker(renamed);
    EXPECT_FALSE(plain.equals(copy, false));
    EXPECT_TRUE(plain.hasSameIds(copy));
}

TEST(MarkerSequenceComparison, ChangesByIdentity)
{
    TRetainPtr<TMarkerSequence> older(new TMarkerSequence());
    older->sort();
    const TRetainPtr<TMarker> moved = Put(*older, 10);
    const TRetainPtr<TMarker> gone = Put(*older, 20);
    Put(*older, 30);

    TModelChangeSet none;
    older->collectChanges(*older, none);
    EXPECT_TRUE(none.idLists.isEmpty());
    EXPECT_TRUE(DiffMarkerSequences(*older, *older).isEmpty());

    TRetainPtr<TMarkerSequence> newer = older;
    TMarkerSequence::Detach(newer);
    EXPECT_TRUE(DiffMarkerSequences(*newer, *older).isEmpty()); // a copy shares every node
    newer->moveMarker(moved->id(), 15);
    const TMarkerChanges onlyMoved = DiffMarkerSequences(*newer, *older);
    ASSERT_EQ(onlyMoved.changed.size(), 1);
    EXPECT_EQ(onlyMoved.changed[0].second, moved);
    EXPECT_EQ(onlyMoved.changed[0].first->id(), moved->id());
    EXPECT_TRUE(onlyMoved.added.isEmpty());
    EXPECT_TRUE(onlyMoved.removed.isEmpty());

    newer->removeById(gone->id());
    const TRetainPtr<TMarker> added = Put(*newer, 40);
    TModelChangeSet changes;
    newer->collectChanges(*older, changes);
    const QList<QList<TMarkerId>> lists = changes.idLists.value({kMarkerSequenceNodeClass, 0});
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[0], QList<TMarkerId>{moved->id()});
    EXPECT_EQ(lists[1], QList<TMarkerId>{added->id()});
    EXPECT_EQ(lists[2], QList<TMarkerId>{gone->id()});
    EXPECT_TRUE(changes.changedNodes.contains({kMarkerNodeClass, moved->id()}));
    EXPECT_EQ(changes.representatives.value(kMarkerNodeClass), moved->id());
    EXPECT_EQ(older->count(), 3); // the inputs stay as they were
}

TEST(MarkerSequenceComparison, StreamingIgnoresPositionOnlyChanges)
{
    TMarkerSequence older;
    older.sort();
    Put(older, 10);
    Put(older, 20);

    // Re-positioned through its clip: a new node, the same data block.
    TMarkerSequence positioned(older);
    positioned.setTimelinePositionAt(0, 12);
    TMarkerChanges record;
    positioned.collectStreamingChanges(older, record);
    EXPECT_TRUE(record.isEmpty());

    // Moved for real: the data block changed.
    TMarkerSequence moved(older);
    moved.moveMarker(moved.at(0).id(), 12);
    moved.collectStreamingChanges(older, record);
    EXPECT_EQ(record.changed.size(), 1);
}

} // namespace
