#include "source/markers/marker_sequence.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/system/exception.h"
#include "tests/support/shown_errors.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kAll = uint32_t(-1);

TRetainPtr<TMarker> Add(TMarkerSequence& sequence, int64_t position, int32_t type, const char* name = "")
{
    return sequence.insertMarker(new TMarker(QString::fromUtf8(name), {}, position, type, 0, 0));
}

int64_t PositionOf(const TMarkerHandle& handle)
{
    return handle ? handle.marker->position() : -1;
}

// The same markers inserted into a sorted list and, in another order, into
// an unsorted one: every search must answer alike.
class MarkerSequenceSearch : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            sequence.sort();
        const struct
        {
            int64_t position;
            int32_t type;
        } markers[] = {{300, kMarkerGeneric}, {100, kMarkerRegionStart}, {200, kMarkerGeneric},
                       {100, kMarkerGeneric},  {400, kMarkerRegionEnd},  {200, kMarkerLoopStart}};
        for (const auto& m : markers)
            Add(sequence, m.position, m.type);
    }

    TMarkerSequence sequence;
};

TEST_P(MarkerSequenceSearch, DirectionalSearchesWithTypeMasks)
{
    const uint32_t generic = MarkerTypeBit(kMarkerGeneric);
    const struct
    {
        const char* name;
        TMarkerHandle found;
        int64_t position;
        int32_t type;
    } cases[] = {
        {"first at or after 200", sequence.firstAtOrAfter(200, kAll, kAll), 200, kMarkerLoopStart},
        {"first generic at or after 200", sequence.firstAtOrAfter(200, generic, kAll), 200, kMarkerGeneric},
        {"next after 200", sequence.nextMarkerAfter(200, kAll, kAll), 300, kMarkerGeneric},
        {"next region end after 0", sequence.nextMarkerAfter(0, kAll, MarkerTypeBit(kMarkerRegionEnd)), 400,
         kMarkerRegionEnd},
        {"last before 200", sequence.lastBefore(200, kAll, kAll), 100, kMarkerGeneric},
        {"last at or before 200", sequence.lastAtOrBefore(200, kAll, kAll), 200, kMarkerGeneric},
        {"last loop at or before 399", sequence.lastAtOrBefore(399, MarkerTypeBit(kMarkerLoopStart), kAll), 200,
         kMarkerLoopStart},
        {"last of generic types", sequence.lastOfTypes(generic, kAll), 300, kMarkerGeneric},
        {"second generic", sequence.nthOfTypes(1, generic), 200, kMarkerGeneric},
        {"second start of any type", sequence.nthStartOfTypes(1, kAll), 200, kMarkerLoopStart},
        {"nearest to 240: the last before it in list order", sequence.nearest(240, kAll, kAll), 200, kMarkerGeneric},
        {"nearest to 250 (a tie goes to the later)", sequence.nearest(250, kAll, kAll), 300, kMarkerGeneric},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.found) << c.name;
        EXPECT_EQ(c.found.marker->position(), c.position) << c.name;
        EXPECT_EQ(c.found.marker->type(), c.type) << c.name;
        EXPECT_EQ(sequence.markerAt(c.found.index).marker, c.found.marker) << c.name;
    }

    EXPECT_FALSE(sequence.nextMarkerAfter(400, kAll, kAll));
    EXPECT_FALSE(sequence.lastBefore(100, kAll, kAll));
    EXPECT_FALSE(sequence.firstAtOrAfter(0, MarkerTypeBit(kMarkerTitleStart), kAll));
    EXPECT_FALSE(sequence.nthOfTypes(5, MarkerTypeBit(kMarkerGeneric)));
    EXPECT_EQ(sequence.indexOfFirstType(MarkerTypeBit(kMarkerTitleEnd)), -1);
    EXPECT_EQ(sequence.at(sequence.indexOfLastType(MarkerTypeBit(kMarkerGeneric))).position(), 300);
    EXPECT_EQ(sequence.at(sequence.indexOf(200, kMarkerGeneric)).type(), kMarkerGeneric);
    EXPECT_EQ(sequence.indexOf(200, kMarkerRegionEnd), -1);
    EXPECT_EQ(sequence.indexOf(250, kMarkerGeneric), -1);
}

INSTANTIATE_TEST_SUITE_P(SortedAndUnsorted, MarkerSequenceSearch, ::testing::Bool());

TEST(MarkerSequenceNearest, DistancesAndIds)
{
    const struct
    {
        int64_t before;
        int64_t after;
        int64_t expected;
    } cases[] = {{90, 110, 110}, {91, 110, 91}, {100, 110, 100}};
    for (const auto& c : cases) {
        TMarkerSequence sequence;
        sequence.sort();
        Add(sequence, c.before, kMarkerGeneric);
        Add(sequence, c.after, kMarkerGeneric);
        EXPECT_EQ(PositionOf(sequence.nearest(100, kAll, kAll)), c.expected) << c.before << " " << c.after;
    }

    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> far = Add(sequence, 10, kMarkerGeneric);
    const TRetainPtr<TMarker> near = Add(sequence, 95, kMarkerGeneric);
    const TRetainPtr<TMarker> loop = Add(sequence, 100, kMarkerLoopStart);
    EXPECT_EQ(sequence.nearestAmongIds({far->id(), near->id(), 999}, 100, MarkerTypeBit(kMarkerGeneric)).marker, near);
    EXPECT_EQ(sequence.nearestAmongIds({far->id(), loop->id()}, 100, kAll).marker, loop);
    EXPECT_FALSE(sequence.nearestAmongIds({}, 100, kAll));
    EXPECT_FALSE(TMarkerSequence().nearest(5, kAll, kAll));
}

TEST(MarkerSequenceRegion, OpeningAndClosingMarkers)
{
    TMarkerSequence sequence;
    sequence.sort();
    Add(sequence, 100, kMarkerRegionStart);
    Add(sequence, 200, kMarkerGeneric);
    Add(sequence, 300, kMarkerRegionEnd);
    Add(sequence, 500, kMarkerLoopStart);

    const struct
    {
        int64_t position;
        uint32_t mask;
        TMarkerSequence::TRange range;
    } cases[] = {
        {150, kAll, {100, 299}}, // a Region Start closes at its Region End, past the Generic marker
        {50, kAll, {0, 99}},     // nothing opens: the next marker of any type closes
        {600, kAll, {500, 999}}, // nothing closes: the default end
        {250, MarkerTypeBit(kMarkerGeneric), {200, 999}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequence.regionAround(c.position, 999, c.mask), c.range) << c.position;
}

TEST(MarkerSequencePartners, RangesAndTitles)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> titleStart = Add(sequence, 0, kMarkerTitleStart);
    const TRetainPtr<TMarker> splice = Add(sequence, 100, kMarkerTitleSplice);
    const TRetainPtr<TMarker> titleEnd = Add(sequence, 200, kMarkerTitleEnd);
    const TRetainPtr<TMarker> loopStart = Add(sequence, 50, kMarkerLoopStart);
    const TRetainPtr<TMarker> loopEnd = Add(sequence, 150, kMarkerLoopEnd);
    const TRetainPtr<TMarker> generic = Add(sequence, 120, kMarkerGeneric);

    const struct
    {
        const char* name;
        TMarkerId id;
        bool withTitles;
        bool splices;
        TMarker* partner;
    } cases[] = {
        {"title start, splice between", titleStart->id(), true, false, nullptr},
        {"title start, splices as bounds", titleStart->id(), true, true, splice.get()},
        {"title start without titles", titleStart->id(), false, true, nullptr},
        {"title end, splice between", titleEnd->id(), true, false, nullptr},
        {"title end, splices as bounds", titleEnd->id(), true, true, splice.get()},
        {"splice as a start", splice->id(), true, true, titleEnd.get()},
        {"splice without bounds", splice->id(), true, false, nullptr},
        {"loop start", loopStart->id(), false, false, loopEnd.get()},
        {"loop end", loopEnd->id(), false, false, loopStart.get()},
        {"generic", generic->id(), true, true, nullptr},
        {"unknown id", 12345, true, true, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequence.findPartner(c.id, c.withTitles, c.splices).marker.get(), c.partner) << c.name;
}

TEST(MarkerSequenceEdits, RemovalAndReplacement)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> start = Add(sequence, 100, kMarkerRegionStart);
    const TRetainPtr<TMarker> end = Add(sequence, 200, kMarkerRegionEnd);
    const TRetainPtr<TMarker> splice = Add(sequence, 150, kMarkerTitleSplice);
    const TRetainPtr<TMarker> other = Add(sequence, 300, kMarkerGeneric);
    start->setRightLinkId(end->id());
    start->setLeftLinkId(splice->id()); // a splice is never removed as a partner
    end->setLeftLinkId(start->id());

    sequence.removeWithPartners(start->id());
    ASSERT_EQ(sequence.count(), 2);
    EXPECT_EQ(sequence.markerAt(0).marker, splice);
    EXPECT_EQ(sequence.markerAt(1).marker, other);

    const TRetainPtr<TMarkerSequence> taken = sequence.takeMarkers({other->id(), 777, splice->id()});
    EXPECT_EQ(taken->sortMode(), 0);
    ASSERT_EQ(taken->count(), 2);
    EXPECT_EQ(taken->markerAt(0).marker, splice);
    EXPECT_TRUE(sequence.isEmpty());

    Add(sequence, 10, kMarkerErrorStart);
    Add(sequence, 20, kMarkerErrorEnd);
    const TRetainPtr<TMarker> kept = Add(sequence, 30, kMarkerGeneric);
    EXPECT_EQ(sequence.removeTypes(MarkerTypeBit(kMarkerErrorStart) | MarkerTypeBit(kMarkerErrorEnd)), 2);
    EXPECT_EQ(sequence.takeById(kept->id()), kept);
    EXPECT_FALSE(sequence.takeById(kept->id()));
    EXPECT_FALSE(sequence.takeAt(0));

    // A replacement moved out of order is sorted in again; the original stays.
    const TRetainPtr<TMarker> a = Add(sequence, 10, kMarkerGeneric, "a");
    Add(sequence, 20, kMarkerGeneric, "b");
    TMarker moved(*a);
    moved.setPosition(30);
    sequence.replaceMarker(moved);
    EXPECT_EQ(sequence.at(1).id(), a->id());
    EXPECT_EQ(sequence.at(1).position(), 30);
    EXPECT_EQ(a->position(), 10);
    EXPECT_TRUE(sequence.isSortedByPosition());

    EXPECT_TRUE(sequence.setTimelinePositionAt(0, 40)); // now after the next one
    EXPECT_FALSE(sequence.isInOrderAt(0));
    EXPECT_FALSE(sequence.isInOrderAt(5));
    sequence.sort();
    EXPECT_TRUE(sequence.isSortedByPosition());
}

TEST(MarkerSequenceEdits, MovingRespectsTheLock)
{
    TMarkerSequence sequence;
    sequence.sort();
    const TRetainPtr<TMarker> locked = sequence.insertMarker(new TMarker({}, {}, 50, kMarkerGeneric, kMarkerLocked, 0));
    const TRetainPtr<TMarker> free = Add(sequence, 100, kMarkerGeneric);
    const TRetainPtr<TMarkerSequence> snapshot(new TMarkerSequence(sequence));

    TShownErrors shown;
    EXPECT_FALSE(sequence.moveMarker(locked->id(), 500));
    ASSERT_EQ(TShownErrors::texts().size(), 1u);
    EXPECT_EQ(TShownErrors::texts()[0], u"To move this marker, you must first unlock it.");
    EXPECT_EQ(sequence.at(0).position(), 50);

    EXPECT_TRUE(sequence.moveMarker(free->id(), -5));
    EXPECT_EQ(sequence.at(0).id(), free->id());
    EXPECT_EQ(sequence.at(0).position(), 0);
    EXPECT_EQ(free->position(), 100); // the shared node was copied first
    EXPECT_EQ(snapshot->at(1).position(), 100);
    EXPECT_FALSE(sequence.moveMarker(424242, 1));
    EXPECT_EQ(TShownErrors::texts().size(), 1u);
}

QByteArray WrittenSequence(const TMarkerSequence& sequence)
{
    TArchiveSerializer writer(0, "Test");
    sequence.writeTo(writer, "mks");
    return writer.data();
}

TEST(MarkerSequenceArchive, RoundTrip)
{
    TMarkerSequence sequence;
    sequence.sort();
    Add(sequence, 300, kMarkerRegionEnd, "end");
    Add(sequence, 100, kMarkerRegionStart, "start");
    Add(sequence, 100, kMarkerGeneric, "cue");

    for (const int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Test");
        sequence.writeTo(writer, "mks");
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(mode, bytes, true, true);
        TMarkerSequence read;
        ASSERT_TRUE(read.readFrom(reader, "mks")) << mode;
        ASSERT_EQ(read.count(), 3) << mode;
        EXPECT_EQ(read.sortMode(), 1) << mode;
        for (qsizetype i = 0; i < read.count(); ++i) {
            EXPECT_EQ(read.at(i), sequence.at(i)) << mode << " " << i;
            EXPECT_EQ(read.at(i).name(), sequence.at(i).name()) << mode << " " << i;
        }
        EXPECT_FALSE(read.readFrom(reader, "other")) << mode;
    }
}

TEST(MarkerSequenceArchive, DamagedArchives)
{
    // "Siz" announces more entries than there are, or absurdly many; one is missing.
    const struct
    {
        const char* name;
        qint32 announced;
        QList<int32_t> written;
        QList<int64_t> positions;
    } cases[] = {
        {"third entry missing", 5, {0, 1, 3, 4}, {90, 100}},
        {"no entries", 5, {}, {}},
        {"lying huge count", 2147483647, {0, 1}, {90, 100}},
        {"negative count", -7, {0}, {100}},
        {"more than announced", 1, {0, 1, 2}, {80, 90, 100}},
    };
    for (const auto& c : cases) {
        TArchiveSerializer writer(0, "Test");
        {
            TArchiveWriteSection outer(writer, "mks");
            TArchiveWriteSection inner(writer, "mks");
            writer.writeInt(c.announced, "Siz");
            for (const int32_t index : c.written) {
                // Falling positions, so the reader must sort.
                const TMarker marker({}, {}, 100 - 10 * index, kMarkerGeneric, 0, 0);
                marker.writeTo(writer, TArchiveKey("E", index));
            }
        }
        const QByteArray bytes = writer.data();
        TArchiveDeserializer reader(0, bytes, true, true);
        TMarkerSequence read;
        EXPECT_TRUE(read.readFrom(reader, "mks")) << c.name;
        QList<int64_t> positions;
        for (const auto& marker : read.markers())
            positions.append(marker->position());
        EXPECT_EQ(positions, c.positions) << c.name;
        EXPECT_EQ(read.sortMode(), 1) << c.name;
    }

    // Cut or garbled bytes: no crash, and no markers from a broken archive.
    TMarkerSequence sequence;
    for (int i = 0; i < 20; ++i)
        Add(sequence, i * 7, i % kMarkerTypeCount);
    const QByteArray good = WrittenSequence(sequence);
    for (const qsizetype cut : {qsizetype(0), qsizetype(8), good.size() / 2, good.size() - 1}) {
        TMarkerSequence read;
        try {
            TArchiveDeserializer reader(0, good.left(cut), true, false);
            read.readFrom(reader, "mks");
        } catch (const TException&) {
            // a damaged archive may refuse outright
        }
        EXPECT_LE(read.count(), sequence.count()) << cut;
    }
    QByteArray garbled = good;
    for (qsizetype i = 16; i < garbled.size(); i += 5)
        garbled[i] = char(garbled[i] ^ 0x5a);
    TMarkerSequence read;
    try {
        TArchiveDeserializer reader(0, garbled, true, false);
        read.readFrom(reader, "mks");
    } catch (const TException&) {
    }
    EXPECT_LE(read.count(), sequence.count());
}

TEST(MarkerSequenceNode, TreeNodeFace)
{
    TMarkerSequence sequence;
    const TRetainPtr<TMarker> a = Add(sequence, 5, kMarkerGeneric);
    const TRetainPtr<TMarker> b = Add(sequence, 1, kMarkerGeneric);
    EXPECT_EQ(sequence.typeName(), "class TMarkerSequence");
    EXPECT_EQ(sequence.nodeKind(), ATreeNode::kRegistryNode);
    EXPECT_EQ(sequence.objectId(), 0);
    const TFlexVector<const ATreeNode*> children = sequence.children();
    ASSERT_EQ(children.size(), 2);
    EXPECT_LT(children[0], children[1]);
    EXPECT_TRUE((children[0] == a.get() && children[1] == b.get()) || (children[0] == b.get() && children[1] == a.get()));
    a->bindToClip({9, 0, 10, 0}, EMarkerBinding::ClipStart, false);
    EXPECT_TRUE(sequence.referencesClip(9));
    EXPECT_FALSE(sequence.referencesClip(8));
    int visited = 0;
    sequence.forEachMarker([&visited](const TMarker&) { ++visited; });
    EXPECT_EQ(visited, 2);
}

} // namespace
