#include "source/markers/marker_selection.h"

#include <algorithm>

bool TMarkerIdSelection::contains(TMarkerId id) const
{
    if (m_ids.size() <= 8)
        return m_ids.contains(id);
    return std::binary_search(m_ids.cbegin(), m_ids.cend(), id);
}

qsizetype TMarkerIdSelection::indexOf(TMarkerId id) const
{
    const auto at = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return at != m_ids.cend() && *at == id ? at - m_ids.cbegin() : -1;
}

void TMarkerIdSelection::insert(TMarkerId id)
{
    const auto at = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    if (at != m_ids.cend() && *at == id)
        return;
    m_ids.insert(at - m_ids.cbegin(), id);
}

void TMarkerIdSelection::remove(TMarkerId id)
{
    const qsizetype index = indexOf(id);
    if (index >= 0)
        m_ids.removeAt(index);
}

bool TMarkerIdSelection::clear()
{
    if (m_ids.isEmpty())
        return false;
    m_ids.clear();
    return true;
}

bool TMarkerIdSelection::select(TMarkerId id, bool exclusive, bool toggle)
{
    if (id == 0)
        return clear();
    if (exclusive) {
        if (m_ids.size() == 1 && m_ids.front() == id)
            return false;
        m_ids = {id};
        return true;
    }
    if (toggle) {
        if (contains(id))
            remove(id);
        else
            insert(id);
        return true;
    }
    if (contains(id))
        return false;
    insert(id);
    return true;
}

void TMarkerSequence::invertSelection(TMarkerIdSelection& selection) const
{
    const TMarkerSequence& sequence = *this;
    selection.reserve(sequence.count());
    for (const TRetainPtr<TMarker>& marker : sequence.markers()) {
        if (selection.contains(marker->id()))
            selection.remove(marker->id());
        else
            selection.insert(marker->id());
    }
}

bool TMarkerSequence::selectInRange(TMarkerIdSelection& selection, int64_t first, int64_t last) const
{
    const TMarkerSequence& sequence = *this;
    bool changed = selection.clear();
    for (const TRetainPtr<TMarker>& marker : sequence.markers()) {
        if (marker->position() >= first && marker->position() <= last + 1) {
            selection.insert(marker->id());
            changed = true;
        }
    }
    return changed;
}

void TMarkerSequence::selectBetween(TMarkerIdSelection& selection, TMarkerId a, TMarkerId b) const
{
    const TMarkerSequence& sequence = *this;
    TMarkerHandle from = sequence.findById(a);
    TMarkerHandle to = sequence.findById(b);
    if (!from || !to)
        return;
    if (to.marker->position() < from.marker->position())
        std::swap(from, to);
    const qsizetype begin = std::min(from.index, to.index);
    const qsizetype end = std::max(from.index, to.index);
    for (qsizetype i = begin; i <= end; ++i)
        selection.insert(sequence.at(i).id());
}

TMarkerHandle TMarkerSequence::firstSelected(const TMarkerIdSelection& selection) const
{
    const TMarkerSequence& sequence = *this;
    for (qsizetype i = 0; i < sequence.count(); ++i) {
        if (selection.contains(sequence.at(i).id()))
            return sequence.markerAt(i);
    }
    return {};
}

bool TMarkerSequence::equals(const TMarkerSequence& b, bool allMarkers) const
{
    const TMarkerSequence& a = *this;
    const auto same = [](const TMarker& x, const TMarker& y) { return &x == &y || x == y; };
    if (allMarkers) {
        if (a.count() != b.count())
            return false;
        for (qsizetype i = 0; i < a.count(); ++i) {
            if (!same(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (true) {
        while (i < a.count() && !a.at(i).isPersistent())
            ++i;
        while (j < b.count() && !b.at(j).isPersistent())
            ++j;
        if (i == a.count() || j == b.count())
            return i == a.count() && j == b.count();
        if (!same(a.at(i), b.at(j)))
            return false;
        ++i;
        ++j;
    }
}

bool TMarkerSequence::hasSameIds(const TMarkerSequence& b) const
{
    const TMarkerSequence& a = *this;
    if (a.count() != b.count())
        return false;
    for (qsizetype i = 0; i < a.count(); ++i) {
        if (a.at(i).id() != b.at(i).id())
            return false;
    }
    return true;
}

namespace {

bool SharesStorage(const TMarkerSequence& a, const TMarkerSequence& b)
{
    return a.count() == b.count() && (a.count() == 0 || a.markers().constData() == b.markers().constData());
}

} // namespace

TMarkerChanges DiffMarkerSequences(const TMarkerSequence& current, const TMarkerSequence& other)
{
    TMarkerChanges changes;
    if (SharesStorage(current, other))
        return changes;
    // Unchanged markers are the same nodes in both lists.
    QList<TRetainPtr<TMarker>> mine = current.markers();
    QList<TRetainPtr<TMarker>> theirs = other.markers();
    const auto byNode = [](const TRetainPtr<TMarker>& x, const TRetainPtr<TMarker>& y) { return x.get() < y.get(); };
    std::sort(mine.begin(), mine.end(), byNode);
    std::sort(theirs.begin(), theirs.end(), byNode);
    QList<TRetainPtr<TMarker>> restMine;
    QList<TRetainPtr<TMarker>> restTheirs;
    std::set_difference(mine.cbegin(), mine.cend(), theirs.cbegin(), theirs.cend(), std::back_inserter(restMine), byNode);
    std::set_difference(theirs.cbegin(), theirs.cend(), mine.cbegin(), mine.cend(), std::back_inserter(restTheirs),
                        byNode);

    const auto byId = [](const TRetainPtr<TMarker>& x, const TRetainPtr<TMarker>& y) { return x->id() < y->id(); };
    std::sort(restMine.begin(), restMine.end(), byId);
    std::sort(restTheirs.begin(), restTheirs.end(), byId);
    QSet<TMarkerId> matched;
    for (const TRetainPtr<TMarker>& marker : std::as_const(restMine)) {
        const auto at = std::lower_bound(restTheirs.cbegin(), restTheirs.cend(), marker, byId);
        if (at == restTheirs.cend() || (*at)->id() != marker->id()) {
            changes.added.append(marker);
            continue;
        }
        changes.changed.append({marker, *at});
        matched.insert(marker->id());
    }
    for (const TRetainPtr<TMarker>& marker : std::as_const(restTheirs)) {
        if (!matched.contains(marker->id()))
            changes.removed.append(marker);
    }
    return changes;
}

void TMarkerSequence::collectChanges(const TMarkerSequence& other, TModelChangeSet& changes) const
{
    const TMarkerSequence& current = *this;
    if (current.count() == other.count() && current.markers().constData() == other.markers().constData())
        return;
    const TMarkerChanges diff = DiffMarkerSequences(current, other);
    if (diff.isEmpty())
        return;
    QList<TMarkerId> changed;
    QList<TMarkerId> added;
    QList<TMarkerId> removed;
    for (const auto& pair : diff.changed)
        changed.append(pair.first->id());
    for (const auto& marker : diff.added)
        added.append(marker->id());
    for (const auto& marker : diff.removed)
        removed.append(marker->id());
    changes.idLists.insert({kMarkerSequenceNodeClass, 0}, {changed, added, removed});
    for (const TMarkerId id : std::as_const(changed)) {
        changes.changedNodes.insert({kMarkerNodeClass, id});
        changes.offerRepresentative(kMarkerNodeClass, id);
    }
}

void TMarkerSequence::collectStreamingChanges(const TMarkerSequence& other, TMarkerChanges& record) const
{
    const TMarkerSequence& current = *this;
    if (current.count() == other.count() && current.markers().constData() == other.markers().constData())
        return;
    record = DiffMarkerSequences(current, other);
    if (record.changed.isEmpty() || !record.added.isEmpty() || !record.removed.isEmpty())
        return;
    if (current.count() != other.count())
        return;
    for (qsizetype i = 0; i < current.count(); ++i) {
        if (&current.at(i).data() != &other.at(i).data())
            return;
    }
    record.changed.clear(); // only nodes and timeline positions differ
}
