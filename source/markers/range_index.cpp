#include "source/markers/range_index.h"

#include <algorithm>
#include <numeric>

TRangeIndex::TExtent TRangeIndex::extentOf(int32_t begin, int32_t end) const
{
    TExtent extent;
    for (int32_t i = begin; i < end; ++i)
        extent.add(m_ranges[size_t(i)]);
    return extent;
}

void TRangeIndex::build(std::vector<TMarkerRange> ranges)
{
    m_ranges = std::move(ranges);
    m_nodes.clear();
    m_order.clear();
    m_placeOf.clear();
    m_root = -1;
    const int32_t n = size();
    if (n == 0)
        return;
    m_nodes.reserve(size_t(n / kLeafSize + 1) * 2);
    m_root = buildNode(0, n, extentOf(0, n));
    m_order.resize(size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [this](int32_t a, int32_t b) {
        const TMarkerRange& x = m_ranges[size_t(a)];
        const TMarkerRange& y = m_ranges[size_t(b)];
        return x.first != y.first ? x.first < y.first : x.last < y.last;
    });
    m_placeOf.resize(size_t(n));
    for (int32_t place = 0; place < n; ++place)
        m_placeOf[size_t(m_order[size_t(place)])] = place;
}

int32_t TRangeIndex::buildNode(int32_t begin, int32_t end, TExtent extent)
{
    if (begin >= end)
        return -1;
    const int32_t index = int32_t(m_nodes.size());
    m_nodes.push_back({});
    if (end - begin <= kLeafSize) {
        m_nodes[size_t(index)] = {begin, end, extent, {}, {}, -1, -1};
        return index;
    }
    // Left of the centre to the front, right of it to the back; the ranges
    // across it stay in this node.
    const int64_t centre = extent.first + (extent.last - extent.first) / 2;
    const auto first = m_ranges.begin() + begin;
    const auto last = m_ranges.begin() + end;
    const auto middle = std::partition(first, last, [centre](const TMarkerRange& r) { return r.last < centre; });
    const auto back = std::partition(middle, last, [centre](const TMarkerRange& r) { return r.first <= centre; });
    const int32_t middleBegin = int32_t(middle - m_ranges.begin());
    const int32_t backBegin = int32_t(back - m_ranges.begin());
    TNode node;
    node.begin = middleBegin;
    node.end = backBegin;
    node.extent = extentOf(middleBegin, backBegin);
    node.leftExtent = extentOf(begin, middleBegin);
    node.rightExtent = extentOf(backBegin, end);
    const TExtent leftExtent = node.leftExtent;
    const TExtent rightExtent = node.rightExtent;
    m_nodes[size_t(index)] = node;
    const int32_t left = buildNode(begin, middleBegin, leftExtent);
    const int32_t right = buildNode(backBegin, end, rightExtent);
    m_nodes[size_t(index)].left = left;
    m_nodes[size_t(index)].right = right;
    return index;
}

int32_t TRangeIndex::search(int32_t node, int64_t position) const
{
    if (node < 0)
        return -1;
    const TNode& at = m_nodes[size_t(node)];
    if (at.leftExtent.overlaps(position)) {
        const int32_t hit = search(at.left, position);
        if (hit >= 0)
            return hit;
    }
    if (at.extent.overlaps(position)) {
        for (int32_t i = at.begin; i < at.end; ++i) {
            if (m_ranges[size_t(i)].contains(position))
                return i;
        }
    }
    if (at.rightExtent.overlaps(position))
        return search(at.right, position);
    return -1;
}

int32_t TRangeIndex::find(int64_t position) const
{
    const int32_t hit = search(m_root, position);
    if (hit < 0)
        return -1;
    int32_t place = m_placeOf[size_t(hit)];
    const int64_t first = m_ranges[size_t(hit)].first;
    while (place > 0) {
        const TMarkerRange& before = rangeAtPlace(place - 1);
        if (before.first != first || !before.contains(position))
            break;
        --place;
    }
    return place;
}
