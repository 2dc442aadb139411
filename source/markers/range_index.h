#pragma once

// TRangeIndex: an interval index over marker ranges (first and last frame,
// inclusive, with the uids of their start and end markers) that answers
// "which range contains this position" with one descent of a centred
// interval tree. Slices of up to 16 ranges are leaves; the ranges live in
// one array that the build partitions in place.

#include <QtCore/QList>

#include <cstdint>
#include <limits>
#include <vector>

struct TMarkerRange
{
    int64_t first = 0;
    int64_t last = -1;
    int64_t startId = 0;
    int64_t endId = 0;

    bool contains(int64_t position) const { return first <= position && position <= last; }
    friend bool operator==(const TMarkerRange&, const TMarkerRange&) = default;
};

class TRangeIndex
{
public:
    static constexpr int32_t kLeafSize = 16;

    TRangeIndex() = default;

    void build(std::vector<TMarkerRange> ranges);

    int32_t size() const { return int32_t(m_ranges.size()); }
    bool isEmpty() const { return m_ranges.empty(); }
    // The place in the (first, last) order of a range that contains the
    // position, stepped back over earlier ranges with the same first frame
    // that contain it too; -1 when none does.
    int32_t find(int64_t position) const;
    const TMarkerRange& rangeAtPlace(int32_t place) const { return m_ranges[size_t(m_order[size_t(place)])]; }
    // The ranges in their stored order.
    const std::vector<TMarkerRange>& ranges() const { return m_ranges; }
    // Tree nodes made by the last build (a single leaf for up to 16 ranges).
    int32_t nodeCount() const { return int32_t(m_nodes.size()); }

private:
    struct TExtent
    {
        int64_t first = std::numeric_limits<int64_t>::max();
        int64_t last = std::numeric_limits<int64_t>::min();

        bool overlaps(int64_t position) const { return first <= position && position <= last; }
        void add(const TMarkerRange& range)
        {
            first = std::min(first, range.first);
            last = std::max(last, range.last);
        }
    };
    struct TNode
    {
        int32_t begin = 0; // the slice of m_ranges the node holds
        int32_t end = 0;
        TExtent extent;
        TExtent leftExtent;
        TExtent rightExtent;
        int32_t left = -1;
        int32_t right = -1;
    };

    int32_t buildNode(int32_t begin, int32_t end, TExtent extent);
    int32_t search(int32_t node, int64_t position) const;
    TExtent extentOf(int32_t begin, int32_t end) const;

    std::vector<TMarkerRange> m_ranges;
    std::vector<TNode> m_nodes;
    std::vector<int32_t> m_order; // place -> range index
    std::vector<int32_t> m_placeOf; // range index -> place
    int32_t m_root = -1;
};
