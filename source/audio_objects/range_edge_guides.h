#pragma once

// TRangeEdgeGuides: the range edges a display scene draws guide lines at
// while a mouse tool drags (range starts, and range ends at last + 1), and
// the drag-item holder of the same tools. One per scene; main thread.

#include "source/audio_objects/audio_range.h"

#include <QtCore/QPointer>
#include <QtCore/QVarLengthArray>
#include <QtWidgets/QWidget>

#include <cstdint>

class TRangeEdgeGuides
{
public:
    struct TEdge
    {
        int64_t position = 0;
        int64_t flag = 0;

        friend bool operator==(const TEdge&, const TEdge&) = default;
    };
    using TEdges = QVarLengthArray<TEdge, 2>; // sorted by position

    explicit TRangeEdgeGuides(QWidget* widget)
        : m_widget(widget)
    {
    }

    void showRange(TAudioRange::TRange range) { setRanges(range, {0, -1}); }
    // Empty ranges add no edges.
    void setRanges(TAudioRange::TRange first, TAudioRange::TRange second);
    void setStarts(const TEdges& starts);
    void clear();

    void* dragItem() const { return m_dragItem; }
    void setDragItem(void* item);
    void clearDragItem();

    const TEdges& starts() const { return m_starts; }
    const TEdges& ends() const { return m_ends; }

private:
    static void insert(TEdges& edges, int64_t position);
    void repaint();

    QPointer<QWidget> m_widget;
    void* m_dragItem = nullptr;
    TEdges m_starts;
    TEdges m_ends;
};

// The item a mouse tool drags, and whether the drag is active.
class TDragItemHolder
{
public:
    // Active stores the item; inactive clears only when it holds that item.
    void set(void* item, bool active);
    void* item() const { return m_item; }
    bool isActive() const { return m_active; }

private:
    void* m_item = nullptr;
    bool m_active = false;
};
