#pragma once

// TRangeSet: a set of signed 64-bit values (indexes of tracks, clips,
// markers) kept as a sorted list of disjoint, non-adjacent inclusive ranges,
// so that thousands of consecutive items cost one entry. TAnchoredSelection
// drives a range set from clicks the way list views do. Main thread only.

#include "foundation/containers/range.h"

#include <QtCore/QList>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <vector>

class TRangeSet
{
public:
    // Merges every stored range that the range overlaps or touches.
    void addRange(const TRange& range);
    void addValue(int64_t value) { addRange({value, value}); }
    void removeRange(const TRange& range);
    void removeValue(int64_t value) { removeRange({value, value}); }
    bool contains(int64_t value) const;
    // The smallest and the largest member, or -1 when the set is empty.
    int64_t first() const { return m_ranges.isEmpty() ? -1 : m_ranges.first().first; }
    int64_t last() const { return m_ranges.isEmpty() ? -1 : m_ranges.last().last; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    void clear() { m_ranges.clear(); }
    // Every member in ascending order; throws std::bad_alloc when the members
    // cannot all be held.
    std::vector<int64_t> toValues() const;
    // The values that belong to exactly one of the two sets.
    TRangeSet differingValues(const TRangeSet& other) const;

    // Non-empty, sorted by first, neither overlapping nor touching.
    const QList<TRange>& ranges() const { return m_ranges; }

    friend bool operator==(const TRangeSet&, const TRangeSet&) = default;

private:
    QList<TRange> m_ranges;
};

enum ESelectionMode : int {
    SelectionSingle = 1, // select only this value
    SelectionToggle = 2, // add or remove this value
    SelectionExtend = 3, // from the anchor to this value
};

// Ctrl toggles, else Shift extends, else a plain click selects one value.
int SelectionModeFromModifiers(Qt::KeyboardModifiers modifiers);

class TAnchoredSelection
{
public:
    // The set is not owned and must outlive the selection.
    explicit TAnchoredSelection(TRangeSet* set)
        : m_set(set)
    {
    }

    // Dispatches on the mode; any other mode does nothing.
    void select(int64_t value, int mode);
    void selectOnly(int64_t value);
    void toggle(int64_t value);
    // Replaces the previous extension from the anchor with one from the
    // anchor to value; selections made outside it stay.
    void extendTo(int64_t value);

    int64_t anchor() const { return m_anchor; }
    int64_t currentEnd() const { return m_currentEnd; }
    TRangeSet* rangeSet() const { return m_set; }

private:
    int64_t m_anchor = 0;
    int64_t m_currentEnd = 0;
    TRangeSet* m_set;
};
