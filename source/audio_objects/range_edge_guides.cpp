#include "source/audio_objects/range_edge_guides.h"

#include <algorithm>

void TRangeEdgeGuides::insert(TEdges& edges, int64_t position)
{
    const auto at = std::lower_bound(edges.begin(), edges.end(), position,
                                     [](const TEdge& edge, int64_t value) { return edge.position < value; });
    if (at != edges.end() && at->position == position && at->flag == 0)
        return;
    edges.insert(at, TEdge{position, 0});
}

void TRangeEdgeGuides::setRanges(TAudioRange::TRange first, TAudioRange::TRange second)
{
    m_starts.clear();
    m_ends.clear();
    for (const TAudioRange::TRange& range : {first, second}) {
        if (range.second < range.first)
            continue;
        insert(m_starts, range.first);
        insert(m_ends, range.second + 1);
    }
    repaint();
}

void TRangeEdgeGuides::setStarts(const TEdges& starts)
{
    m_starts = starts;
    repaint();
}

void TRangeEdgeGuides::clear()
{
    if (m_starts.isEmpty() && m_ends.isEmpty())
        return;
    m_starts.clear();
    m_ends.clear();
    repaint();
}

void TRangeEdgeGuides::setDragItem(void* item)
{
    m_dragItem = item;
}

void TRangeEdgeGuides::clearDragItem()
{
    if (!m_dragItem)
        return;
    m_dragItem = nullptr;
    repaint();
}

void TRangeEdgeGuides::repaint()
{
    if (m_widget)
        m_widget->update();
}

void TDragItemHolder::set(void* item, bool active)
{
    if (active) {
        m_item = item;
        m_active = true;
    } else if (m_item == item) {
        m_item = nullptr;
        m_active = false;
    }
}
