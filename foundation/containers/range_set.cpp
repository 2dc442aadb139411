#include "foundation/containers/range_set.h"

#include <algorithm>
#include <utility>
#include <new>

void TRangeSet::addRange(const TRange& range)
{
    if (range.isEmpty())
        return;
    TRange merged = range;
    // The stored ranges are sorted and apart, so those that meet the new one
    // form one run.
    qsizetype begin = 0;
    while (begin < m_ranges.size() && !m_ranges[begin].overlapsOrTouches(merged) && m_ranges[begin].last < merged.first)
        ++begin;
    qsizetype end = begin;
    while (end < m_ranges.size() && m_ranges[end].overlapsOrTouches(merged)) {
        merged.first = std::min(merged.first, m_ranges[end].first);
        merged.last = std::max(merged.last, m_ranges[end].last);
        ++end;
    }
    m_ranges.remove(begin, end - begin);
    const auto position = std::upper_bound(m_ranges.cbegin(), m_ranges.cend(), merged.first,
                                           [](int64_t value, const TRange& stored) { return value < stored.first; });
    m_ranges.insert(position - m_ranges.cbegin(), merged);
}

void TRangeSet::removeRange(const TRange& range)
{
    if (range.isEmpty())
        return;
    QList<TRange> kept;
    kept.reserve(m_ranges.size() + 1);
    for (const TRange& stored : std::as_const(m_ranges)) {
        const TRangeDifference rest = RangeDifference(stored, range);
        for (int i = 0; i < rest.count; ++i)
            kept.append(rest.pieces[i]);
    }
    m_ranges = std::move(kept);
}

bool TRangeSet::contains(int64_t value) const
{
    const auto after = std::upper_bound(m_ranges.cbegin(), m_ranges.cend(), value,
                                        [](int64_t v, const TRange& stored) { return v < stored.first; });
    return after != m_ranges.cbegin() && (after - 1)->contains(value);
}

std::vector<int64_t> TRangeSet::toValues() const
{
    uint64_t total = 0;
    for (const TRange& range : m_ranges) {
        const uint64_t size = uint64_t(range.last) - uint64_t(range.first) + 1;
        if (size == 0 || total + size < total)
            throw std::bad_alloc(); // more members than 64 bits can count
        total += size;
    }
    std::vector<int64_t> values;
    if (total > values.max_size())
        throw std::bad_alloc();
    values.reserve(std::size_t(total));
    for (const TRange& range : m_ranges) {
        for (int64_t v = range.first;; ++v) {
            values.push_back(v);
            if (v == range.last)
                break;
        }
    }
    return values;
}

TRangeSet TRangeSet::differingValues(const TRangeSet& other) const
{
    // Each set minus the other, range by range: the same values as testing
    // every value of the span, at a cost that does not grow with the span.
    TRangeSet result;
    const auto addMinus = [&result](const TRangeSet& from, const TRangeSet& without) {
        for (const TRange& range : from.m_ranges) {
            TRangeSet piece;
            piece.addRange(range);
            for (const TRange& cut : without.m_ranges) {
                if (cut.first > range.last)
                    break;
                piece.removeRange(cut);
            }
            for (const TRange& left : std::as_const(piece.m_ranges))
                result.addRange(left);
        }
    };
    addMinus(*this, other);
    addMinus(other, *this);
    return result;
}

int SelectionModeFromModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return SelectionToggle;
    if (modifiers & Qt::ShiftModifier)
        return SelectionExtend;
    return SelectionSingle;
}

void TAnchoredSelection::select(int64_t value, int mode)
{
    switch (mode) {
    case SelectionSingle:
        selectOnly(value);
        break;
    case SelectionToggle:
        toggle(value);
        break;
    case SelectionExtend:
        extendTo(value);
        break;
    default:
        break;
    }
}

void TAnchoredSelection::selectOnly(int64_t value)
{
    m_set->clear();
    m_set->addValue(value);
    m_anchor = m_currentEnd = value;
}

void TAnchoredSelection::toggle(int64_t value)
{
    if (m_set->contains(value)) {
        // The anchor moves to the far end of what stays selected.
        int64_t anchor = m_set->last();
        if (value >= anchor)
            anchor = m_set->isEmpty() ? value : m_set->first();
        m_anchor = m_currentEnd = anchor;
        m_set->removeValue(value);
    } else {
        m_anchor = m_currentEnd = value;
        m_set->addValue(value);
    }
}

void TAnchoredSelection::extendTo(int64_t value)
{
    m_set->removeRange({std::min(m_anchor, m_currentEnd), std::max(m_anchor, m_currentEnd)});
    m_currentEnd = value;
    m_set->addRange({std::min(m_anchor, value), std::max(m_anchor, value)});
}
