#include "source/markers/range_pairing.h"

#include "tests/support/shown_errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A marker of the table: links name other rows by their index (-1 none).
struct PairingRow
{
    int32_t type;
    int64_t position;
    int left = -1;
    int right = -1;
    bool unpaired = false;
};

struct PairingList
{
    TMarkerSequence sequence;
    std::vector<TMarkerId> ids;
};

void PairingBuild(PairingList& list, const std::vector<PairingRow>& rows, bool sorted = true)
{
    std::vector<TRetainPtr<TMarker>> made;
    for (const PairingRow& row : rows) {
        made.emplace_back(new TMarker(QString(), QString(), row.position, row.type, row.unpaired ? kMarkerUnpaired : 0, 0));
        list.ids.push_back(made.back()->id());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].left >= 0)
            made[i]->setLeftLinkId(list.ids[size_t(rows[i].left)]);
        if (rows[i].right >= 0)
            made[i]->setRightLinkId(list.ids[size_t(rows[i].right)]);
        if (sorted)
            list.sequence.insertSorted(made[i]);
    }
    if (!sorted) {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            list.sequence.insertMarker(*it);
    } else {
        list.sequence.sort();
    }
}

const TMarker& PairingById(const PairingList& list, size_t row)
{
    return *list.sequence.findById(list.ids[row]).marker;
}

// Each row after repair: its partner rows (-1 none) and its unpaired flag.
struct RepairedRow
{
    int left;
    int right;
    bool unpaired;
};

struct PairingCase
{
    const char* what;
    std::vector<PairingRow> rows;
    bool consistent;
    std::vector<RepairedRow> repaired;
};

class RangePairing : public ::testing::TestWithParam<PairingCase>
{
};

TEST_P(RangePairing, CheckThenRepair)
{
    const PairingCase& c = GetParam();
    PairingList list;
    PairingBuild(list, c.rows);
    EXPECT_EQ(list.sequence.checkRangePairs(), c.consistent);

    list.sequence.repairRangePairs();
    EXPECT_TRUE(list.sequence.checkRangePairs());
    ASSERT_EQ(list.sequence.count(), qsizetype(c.rows.size()));
    auto rowOf = [&](TMarkerId id) {
        for (size_t i = 0; i < list.ids.size(); ++i) {
            if (list.ids[i] == id)
                return int(i);
        }
        return -1;
    };
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const TMarker& marker = PairingById(list, i);
        EXPECT_EQ(marker.position(), c.rows[i].position) << c.what << " row " << i;
        EXPECT_EQ(rowOf(marker.leftLinkId()), c.repaired[i].left) << c.what << " row " << i;
        EXPECT_EQ(rowOf(marker.rightLinkId()), c.repaired[i].right) << c.what << " row " << i;
        EXPECT_EQ((marker.flags() & kMarkerUnpaired) != 0, c.repaired[i].unpaired) << c.what << " row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RangePairing,
    ::testing::Values(
        PairingCase{"linked region", {{kMarkerRegionStart, 100, -1, 1}, {kMarkerRegionEnd, 200, 0, -1}}, true,
                    {{-1, 1, false}, {0, -1, false}}},
        PairingCase{"region start alone without flag", {{kMarkerRegionStart, 100}}, false, {{-1, -1, true}}},
        PairingCase{"generic with the flag and a link",
                    {{kMarkerGeneric, 10, -1, 1, true}, {kMarkerRegionEnd, 20, 0, -1}},
                    false,
                    {{-1, -1, false}, {-1, -1, true}}},
        PairingCase{"loop backwards",
                    {{kMarkerLoopStart, 100, -1, 1}, {kMarkerLoopEnd, 50, 0, -1}},
                    false,
                    {{-1, -1, true}, {-1, -1, true}}},
        PairingCase{"nested regions stay linked",
                    {{kMarkerRegionStart, 100, -1, 3},
                     {kMarkerRegionStart, 200, -1, 2},
                     {kMarkerRegionEnd, 300, 1, -1},
                     {kMarkerRegionEnd, 400, 0, -1},
                     {kMarkerLoopStart, 500}},
                    false,
                    {{-1, 3, false}, {-1, 2, false}, {1, -1, false}, {0, -1, false}, {-1, -1, true}}},
        PairingCase{"linked title chain",
                    {{kMarkerTitleStart, 0, -1, 1}, {kMarkerTitleSplice, 1000, 0, 2}, {kMarkerTitleEnd, 2000, 1, -1},
                     {kMarkerRegionEnd, 3000}},
                    false,
                    {{-1, 1, false}, {0, 2, false}, {1, -1, false}, {-1, -1, true}}},
        PairingCase{"splice with only its left link",
                    {{kMarkerTitleStart, 0, -1, 1}, {kMarkerTitleSplice, 1000, 0, -1}, {kMarkerTitleEnd, 2000}},
                    false,
                    {{-1, 1, false}, {0, 2, false}, {1, -1, false}}},
        PairingCase{"two loop ends after one start",
                    {{kMarkerLoopStart, 0}, {kMarkerLoopEnd, 100}, {kMarkerLoopEnd, 200}},
                    false,
                    {{-1, 1, false}, {0, -1, false}, {-1, -1, true}}},
        PairingCase{"one-way link", {{kMarkerExclusionStart, 0, -1, 1}, {kMarkerExclusionEnd, 50}}, false,
                    {{-1, 1, false}, {0, -1, false}}}));

TEST(RangePairingList, EmptyAndUnsortedLists)
{
    TMarkerSequence empty;
    EXPECT_TRUE(empty.checkRangePairs());

    PairingList list;
    PairingBuild(list, {{kMarkerGeneric, 300}, {kMarkerGeneric, 100}}, false);
    ASSERT_NE(list.sequence.sortMode(), 1);
    EXPECT_FALSE(list.sequence.checkRangePairs());
    list.sequence.repairRangePairs();
    EXPECT_EQ(list.sequence.sortMode(), 1);
    EXPECT_EQ(list.sequence.at(0).position(), 100);
    EXPECT_TRUE(list.sequence.checkRangePairs());
}

TEST(RangePairingList, AConsistentListIsNotCopied)
{
    PairingList list;
    PairingBuild(list, {{kMarkerRegionStart, 100, -1, 1}, {kMarkerRegionEnd, 200, 0, -1}});
    TMarkerSequence shared(list.sequence);
    list.sequence.repairRangePairs();
    EXPECT_EQ(&list.sequence.at(0), &shared.at(0));
    EXPECT_EQ(&list.sequence.at(1).data(), &shared.at(1).data());
}

TEST(RangePairingList, RepairLeavesSharedCopiesAlone)
{
    PairingList list;
    PairingBuild(list, {{kMarkerLoopStart, 100, -1, 1}, {kMarkerLoopEnd, 50, 0, -1}});
    TMarkerSequence shared(list.sequence);
    list.sequence.repairRangePairs();
    const TMarkerHandle start = shared.findById(list.ids[0]);
    EXPECT_NE(start.marker->rightLinkId(), 0); // the other holder still sees the old links
    EXPECT_EQ(start.marker->flags() & kMarkerUnpaired, 0);
    EXPECT_EQ(list.sequence.findById(list.ids[0]).marker->rightLinkId(), 0);
}

TEST(RangePairingList, UnchainedIdsOfNestedRanges)
{
    PairingList list;
    PairingBuild(list, {{kMarkerRegionStart, 100, -1, 3},
                        {kMarkerRegionStart, 200, -1, 2},
                        {kMarkerRegionEnd, 300, 1, -1},
                        {kMarkerRegionEnd, 400, 0, -1},
                        {kMarkerErrorStart, 500}});
    const TMarkerIdSet unchained = CollectUnchainedRangeIds(list.sequence);
    // Only consecutive pairs of a kind chain; error markers never count.
    EXPECT_EQ(unchained.size(), 4u);
    EXPECT_FALSE(unchained.contains(list.ids[4]));
}

class TitleQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PairingBuild(m_list, {{kMarkerTitleStart, 0, -1, 1}, {kMarkerTitleSplice, 1000, 0, 2},
                              {kMarkerTitleEnd, 2000, 1, -1}});
    }
    PairingList m_list;
};

TEST_F(TitleQueries, TitleNumberAtPositions)
{
    TMarkerHandle start;
    TMarkerHandle end;
    EXPECT_EQ(m_list.sequence.titleIndexAt(500, &start, &end), 0);
    EXPECT_EQ(start.marker->position(), 0);
    EXPECT_EQ(end.marker->position(), 1000);
    EXPECT_EQ(m_list.sequence.titleIndexAt(1500, &start, &end), 1);
    EXPECT_EQ(start.marker->position(), 1000);
    EXPECT_EQ(m_list.sequence.titleIndexAt(2000, nullptr, nullptr), -1);
}

TEST_F(TitleQueries, TitleByRange)
{
    EXPECT_EQ(m_list.sequence.findTitleByRange({1000, 1999}), TMarkerSequence::TRange(1, 2));
    EXPECT_EQ(m_list.sequence.findTitleByRange({0, 999}), TMarkerSequence::TRange(0, 1));
    EXPECT_EQ(m_list.sequence.findTitleByRange({0, 1500}), TMarkerSequence::TRange(0, -1));
}

TEST_F(TitleQueries, RangeSafety)
{
    struct Case
    {
        int64_t first;
        int64_t last;
        bool allowWhole;
        bool safe;
    };
    const Case cases[] = {
        {1200, 1700, false, true}, // inside one title
        {1000, 1999, true, true}, // exactly one title
        {1000, 1999, false, false},
        {1500, 2500, false, false}, // across the end
        {500, 400, true, false}, // empty
        {2500, 3000, false, true}, // after every title
        {0, 1500, false, true}, // starts where a title starts
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_list.sequence.isRangeTitleSafe({c.first, c.last}, c.allowWhole, false), c.safe)
            << c.first << ".." << c.last;
}

TEST_F(TitleQueries, OnlyRefusalsThatCutATitleWarn)
{
    const TShownErrors shown;
    EXPECT_FALSE(m_list.sequence.isRangeTitleSafe({1000, 1999}, false, true));
    EXPECT_TRUE(TShownErrors::texts().empty());
    EXPECT_FALSE(m_list.sequence.isRangeTitleSafe({1500, 2500}, false, true));
    ASSERT_EQ(TShownErrors::texts().size(), 1u);
    EXPECT_EQ(TShownErrors::texts().front(),
              QStringLiteral("The audio range contains a start or end title marker. This is not allowed."));
}

} // namespace
