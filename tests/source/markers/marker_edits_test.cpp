#include "source/markers/editable_markers.h"
#include "source/markers/marker_id_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct EditsRow
{
    int32_t type;
    int64_t position;
};

TRetainPtr<TMarkerSequence> EditsList(const std::vector<EditsRow>& rows)
{
    TRetainPtr<TMarkerSequence> list(new TMarkerSequence());
    for (const EditsRow& row : rows)
        list->insertMarker(new TMarker(QStringLiteral("n%1").arg(row.position), {}, row.position, row.type, 0, 0));
    list->sort();
    return list;
}

std::vector<EditsRow> EditsRows(const TMarkerSequence& list)
{
    std::vector<EditsRow> rows;
    for (const TRetainPtr<TMarker>& m : list.markers())
        rows.push_back({m->type(), m->position()});
    return rows;
}

bool operator==(const EditsRow& a, const EditsRow& b)
{
    return a.type == b.type && a.position == b.position;
}

void PrintTo(const EditsRow& row, std::ostream* out)
{
    *out << "{" << row.type << ", " << row.position << "}";
}

void EditsLink(TMarkerSequence& list, qsizetype start, qsizetype end)
{
    const TMarkerId startId = list.at(start).id();
    const TMarkerId endId = list.at(end).id();
    list.writableMarkerAt(start).setRightLinkId(endId);
    list.writableMarkerAt(end).setLeftLinkId(startId);
}

constexpr int32_t kEditsG = kMarkerGeneric;
constexpr int32_t kEditsRS = kMarkerRegionStart;
constexpr int32_t kEditsRE = kMarkerRegionEnd;

TEST(MarkerEdits, RemovingAudioRemovesAndMovesMarkers)
{
    struct Case
    {
        const char* what;
        std::vector<EditsRow> before;
        int64_t first;
        int64_t last;
        bool keepAtStart;
        std::vector<EditsRow> after;
    };
    const Case cases[] = {
        {"plain", {{kEditsRS, 50}, {kEditsRE, 100}, {kEditsG, 150}, {kEditsRE, 200}, {kEditsG, 250}}, 100, 199, false,
         {{kEditsRS, 50}, {kEditsRE, 100}, {kEditsG, 150}}},
        {"keep at start", {{kEditsG, 100}, {kEditsRS, 100}, {kEditsG, 150}}, 100, 199, true, {{kEditsG, 100}}},
        {"without keep at start", {{kEditsG, 100}, {kEditsG, 300}}, 100, 199, false, {{kEditsG, 200}}},
        {"last before first", {{kEditsG, 100}, {kEditsG, 300}}, 200, 100, false, {{kEditsG, 100}, {kEditsG, 300}}},
    };
    for (const Case& c : cases) {
        const TRetainPtr<TMarkerSequence> list = EditsList(c.before);
        list->removeRange({c.first, c.last}, c.keepAtStart);
        EXPECT_EQ(EditsRows(*list), c.after) << c.what;
    }
}

TEST(MarkerEdits, MovingAudioKeepsEveryMarkerAndItsIdentity)
{
    for (const bool shared : {false, true}) {
        const TRetainPtr<TMarkerSequence> list = EditsList({{kEditsG, 150}, {kEditsG, 300}, {kEditsG, 450}, {kEditsG, 600}});
        const TMarkerId moved = list->at(0).id();
        EditsLink(*list, 0, 1);
        std::optional<TMarkerSequence> other;
        if (shared)
            other.emplace(*list); // an undo entry holding the same nodes
        list->moveRange(100, 200, 400);
        EXPECT_EQ(EditsRows(*list), (std::vector<EditsRow>{{kEditsG, 200}, {kEditsG, 350}, {kEditsG, 450}, {kEditsG, 600}})) << shared;
        const TMarkerHandle found = list->findById(moved);
        ASSERT_TRUE(found) << shared;
        EXPECT_EQ(found.marker->position(), 450);
        EXPECT_NE(found.marker->rightLinkId(), 0);
        if (other) {
            EXPECT_EQ(EditsRows(*other), (std::vector<EditsRow>{{kEditsG, 150}, {kEditsG, 300}, {kEditsG, 450}, {kEditsG, 600}}));
        }
    }
}

TEST(MarkerEdits, StretchScaleAndShift)
{
    TRetainPtr<TMarkerSequence> list = EditsList({{kEditsG, 50}, {kEditsRE, 100}, {kEditsG, 150}});
    list->stretchRange({0, 99}, 200, 0);
    EXPECT_EQ(EditsRows(*list), (std::vector<EditsRow>{{kEditsG, 100}, {kEditsRE, 200}, {kEditsG, 250}}));

    list = EditsList({{kEditsG, 3}, {kEditsG, 10}});
    list->scalePositions(0.5);
    EXPECT_EQ(EditsRows(*list), (std::vector<EditsRow>{{kEditsG, 2}, {kEditsG, 5}}));

    list = EditsList({{kEditsG, 100}, {kEditsG, 200}, {kEditsRS, 300}});
    const TMarkerId spared = list->at(2).id();
    list->shiftAfter(100, 1000, spared);
    EXPECT_EQ(EditsRows(*list), (std::vector<EditsRow>{{kEditsG, 100}, {kEditsRS, 300}, {kEditsG, 1200}}));
}

TEST(MarkerEdits, ARangeCopyFollowsItsPartnersOnly)
{
    const TRetainPtr<TMarkerSequence> source = EditsList({{kEditsRS, 900}, {kEditsRS, 1200}, {kEditsRE, 1500}, {kEditsRE, 2500}});
    EditsLink(*source, 0, 3); // one partner outside the range
    EditsLink(*source, 1, 2);
    const std::vector<EditsRow> before = EditsRows(*source);

    const TMarkerSequence copy(*source, {1000, 2000}, 0, TMarker::ECopyMode::FreshIdentity);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(EditsRows(copy), (std::vector<EditsRow>{{kEditsRS, 200}, {kEditsRE, 500}}));
    for (const TRetainPtr<TMarker>& m : copy.markers())
        EXPECT_FALSE(source->findById(m->id()));
    EXPECT_EQ(copy.at(0).rightLinkId(), copy.at(1).id());
    EXPECT_EQ(copy.at(1).leftLinkId(), copy.at(0).id());
    EXPECT_EQ(EditsRows(*source), before);
    EXPECT_EQ(source->at(1).rightLinkId(), source->at(2).id());

    const TMarkerSequence outer(*source, {800, 1300}, 0, TMarker::ECopyMode::FreshIdentity);
    EXPECT_EQ(outer.at(0).rightLinkId(), 0); // its end was not copied
}

TEST(MarkerEdits, PastingReplacesTheRangeAndKeepsOtherLinks)
{
    const TRetainPtr<TMarkerSequence> destination = EditsList({{kEditsRS, 10}, {kEditsG, 120}, {kEditsRE, 500}});
    EditsLink(*destination, 0, 2);
    const TRetainPtr<TMarkerSequence> source = EditsList({{kEditsRS, 0}, {kEditsRE, 50}});
    EditsLink(*source, 0, 1);
    destination->replaceRangeFrom(*source, 0, 100, 60);
    EXPECT_EQ(EditsRows(*destination), (std::vector<EditsRow>{{kEditsRS, 10}, {kEditsRS, 100}, {kEditsRE, 150}, {kEditsRE, 500}}));
    EXPECT_EQ(destination->at(0).rightLinkId(), destination->at(3).id());
    EXPECT_EQ(destination->at(1).rightLinkId(), destination->at(2).id());
}

TEST(MarkerEdits, RecordingRegionMarkers)
{
    TMarkerSequence list;
    list.addRecordingRegionMarker(new TMarker({}, {}, 10, kEditsG, 0, 0), {});
    list.addRecordingRegionMarker(new TMarker({}, {}, 20, kEditsRE, 0, 0), {});
    EXPECT_TRUE(list.isEmpty());
    list.addRecordingRegionMarker(new TMarker({}, {}, 30, kEditsRS, 0, 0), {});
    list.addRecordingRegionMarker(new TMarker({}, {}, 40, kEditsRS, 0, 0), QStringLiteral("Take 2"));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).position(), 40);
    EXPECT_EQ(list.at(0).name(), QStringLiteral("Take 2"));
    list.addRecordingRegionMarker(new TMarker({}, {}, 50, kEditsG, 0, 0), {});
    list.addRecordingRegionMarker(new TMarker({}, {}, 60, kEditsRE, 0, 0), {});
    EXPECT_EQ(EditsRows(list), (std::vector<EditsRow>{{kEditsRS, 40}, {kEditsRE, 60}}));
}

TEST(MarkerEdits, ExclusionsAreCutOut)
{
    const TRetainPtr<TMarkerSequence> list =
        EditsList({{kEditsG, 50}, {kMarkerExclusionStart, 100}, {kEditsG, 150}, {kMarkerExclusionEnd, 200}, {kEditsG, 300}});
    EditsLink(*list, 1, 3);
    list->applyExclusions();
    EXPECT_EQ(EditsRows(*list), (std::vector<EditsRow>{{kEditsG, 50}, {kEditsG, 200}}));
}

TEST(MarkerEdits, ClipMarkersAndSplits)
{
    TMarkerSequence source;
    TRetainPtr<TMarker> start = source.insertMarker(new TMarker({}, {}, 100, kMarkerLoopStart, 0, 0));
    TRetainPtr<TMarker> end = source.insertMarker(new TMarker({}, {}, 200, kMarkerLoopEnd, 0, 0));
    TRetainPtr<TMarker> other = source.insertMarker(new TMarker({}, {}, 300, kEditsG, 0, 0));
    const TClipPosition clip{7, 0, 1000, 0};
    start->bindToClip(clip, EMarkerBinding::ClipStart, true);
    end->bindToClip(clip, EMarkerBinding::ClipStart, true);
    start->setRightLinkId(end->id());
    end->setLeftLinkId(start->id());

    TRetainPtr<TMarkerSequence> holder;
    TEditableMarkers view(holder);
    view.copyClipMarkers(source, 7);
    ASSERT_EQ(holder->count(), 2);
    EXPECT_NE(holder->at(0).id(), start->id());
    EXPECT_EQ(holder->at(0).rightLinkId(), holder->at(1).id()); // copied pairs stay linked

    TRetainPtr<TMarkerSequence> split;
    TEditableMarkers splitView(split);
    TMarkerSequence atSplit;
    atSplit.insertMarker(new TMarker({}, {}, 1000, kEditsG, 0, 0));
    atSplit.insertMarker(new TMarker({}, {}, 1001, kEditsG, 0, 0));
    CopyMarkersToClip(splitView, atSplit, true, 1000, TClipPosition{9, 0, 2000, 0});
    ASSERT_EQ(split->count(), 1);
    EXPECT_EQ(split->at(0).position(), 1000);
    EXPECT_EQ(split->at(0).clipId(), 9);

    TRetainPtr<TMarkerSequence> inserted;
    TEditableMarkers insertView(inserted);
    EXPECT_TRUE(InsertMarkerCopy(insertView, *other, -5));
    EXPECT_EQ(inserted->at(0).position(), 0);
    EXPECT_NE(inserted->at(0).id(), other->id());
}

TEST(MarkerEdits, OldClipIndexesBecomeClipIds)
{
    TMarkerSequence list;
    const TRetainPtr<TMarker> known = list.insertMarker(new TMarker({}, {}, 10, kEditsG, 0, 0));
    const TRetainPtr<TMarker> unknown = list.insertMarker(new TMarker({}, {}, 20, kEditsG, 0, 0));
    const TRetainPtr<TMarker> none = list.insertMarker(new TMarker({}, {}, 30, kEditsG, 0, 0));
    TRichHashMap<TMarkerId, int32_t> indexes;
    indexes[known->id()] = 3;
    indexes[unknown->id()] = 4;
    TRichHashMap<int32_t, int64_t> ids;
    ids[3] = 777;
    list.remapClipIds(indexes, ids);
    EXPECT_EQ(list.findById(known->id()).marker->clipId(), 777);
    EXPECT_EQ(list.findById(unknown->id()).marker->clipId(), 0);
    EXPECT_EQ(list.findById(none->id()).marker.get(), none.get()); // untouched
}

TEST(MarkerEdits, IdMapRemapsLinksOfAList)
{
    TMarkerSequence list;
    TRetainPtr<TMarker> a = list.insertMarker(new TMarker({}, {}, 10, kEditsRE, 0, 0));
    TRetainPtr<TMarker> b = list.insertMarker(new TMarker({}, {}, 20, kEditsRE, 0, 0));
    a->setLeftLinkId(111);
    b->setLeftLinkId(222);
    TMarkerIdMap map(2);
    map.add(111, 333);
    map.remapLinks(list);
    EXPECT_EQ(list.at(0).leftLinkId(), 333);
    EXPECT_EQ(list.at(1).leftLinkId(), 0);
}

} // namespace
