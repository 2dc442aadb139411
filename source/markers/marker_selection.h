#pragma once

// Markers are selected and compared by identity: a selection is a sorted
// set of marker ids that survives sorting, moves and undo, and two versions
// of a marker list are told apart marker by marker through their uids and
// their nodes.

#include "source/markers/marker_sequence.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>

#include <cstdint>

class TMarkerIdSelection
{
public:
    const QList<TMarkerId>& ids() const { return m_ids; }
    qsizetype count() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    void reserve(qsizetype size) { m_ids.reserve(size); }

    // Linear up to 8 ids, binary search beyond.
    bool contains(TMarkerId id) const;
    qsizetype indexOf(TMarkerId id) const;
    void insert(TMarkerId id);
    void remove(TMarkerId id);
    // False when it was empty already.
    bool clear();
    // Id 0 clears; exclusive makes the id the only one; toggle flips it;
    // otherwise the id is added. Whether the set changed.
    bool select(TMarkerId id, bool exclusive, bool toggle);

    friend bool operator==(const TMarkerIdSelection&, const TMarkerIdSelection&) = default;

private:
    QList<TMarkerId> m_ids; // ascending, no duplicates
};

// What changed from the other list to this one: same uid and another node;
// uids only here; uids only there.
struct TMarkerChanges
{
    QList<QPair<TRetainPtr<TMarker>, TRetainPtr<TMarker>>> changed;
    QList<TRetainPtr<TMarker>> added;
    QList<TRetainPtr<TMarker>> removed;

    bool isEmpty() const { return changed.isEmpty() && added.isEmpty() && removed.isEmpty(); }
};
TMarkerChanges DiffMarkerSequences(const TMarkerSequence& current, const TMarkerSequence& other);

// The change set of a comparison of two model versions: id lists under a
// (node class, id) key, the changed nodes, one representative id per class.
struct TModelChangeSet
{
    using TNodeKey = QPair<int32_t, int64_t>;

    QMap<TNodeKey, QList<QList<TMarkerId>>> idLists;
    QSet<TNodeKey> changedNodes;
    QHash<int32_t, int64_t> representatives;

    void offerRepresentative(int32_t nodeClass, int64_t id)
    {
        if (!representatives.contains(nodeClass))
            representatives.insert(nodeClass, id);
    }
};
inline constexpr int32_t kMarkerNodeClass = 5;
inline constexpr int32_t kMarkerSequenceNodeClass = 15;
