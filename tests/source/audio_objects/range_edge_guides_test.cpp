#include "source/audio_objects/range_edge_guides.h"

#include <gtest/gtest.h>

namespace {

using TEdges = TRangeEdgeGuides::TEdges;

TEdges Edges(std::initializer_list<int64_t> positions)
{
    TEdges edges;
    for (const int64_t position : positions)
        edges.append({position, 0});
    return edges;
}

TEST(RangeEdgeGuides, EdgesOfTheRanges)
{
    QWidget scene;
    TRangeEdgeGuides guides(&scene);
    const struct
    {
        const char* name;
        TAudioRange::TRange first;
        TAudioRange::TRange second;
        TEdges starts;
        TEdges ends;
    } cases[] = {
        {"one range", {10, 19}, {0, -1}, Edges({10}), Edges({20})},
        {"sorted by position", {50, 59}, {10, 19}, Edges({10, 50}), Edges({20, 60})},
        {"a shared edge once", {10, 19}, {10, 29}, Edges({10}), Edges({20, 30})},
        {"empty ranges", {5, 4}, {0, -1}, Edges({}), Edges({})},
    };
    for (const auto& c : cases) {
        guides.setRanges(c.first, c.second);
        EXPECT_EQ(guides.starts(), c.starts) << c.name;
        EXPECT_EQ(guides.ends(), c.ends) << c.name;
    }
    guides.showRange({3, 7});
    EXPECT_EQ(guides.starts(), Edges({3}));
    EXPECT_EQ(guides.ends(), Edges({8}));
    guides.setStarts(Edges({1, 2}));
    EXPECT_EQ(guides.starts(), Edges({1, 2}));
    guides.clear();
    EXPECT_TRUE(guides.starts().isEmpty());
    EXPECT_TRUE(guides.ends().isEmpty());
}

TEST(RangeEdgeGuides, DragItems)
{
    TRangeEdgeGuides guides(nullptr);
    int item = 0;
    guides.setDragItem(&item);
    EXPECT_EQ(guides.dragItem(), &item);
    guides.clearDragItem();
    EXPECT_EQ(guides.dragItem(), nullptr);

    TDragItemHolder holder;
    int other = 0;
    holder.set(&item, true);
    holder.set(&other, false); // another item's end leaves it
    EXPECT_EQ(holder.item(), &item);
    EXPECT_TRUE(holder.isActive());
    holder.set(&item, false);
    EXPECT_EQ(holder.item(), nullptr);
    EXPECT_FALSE(holder.isActive());
}

} // namespace
