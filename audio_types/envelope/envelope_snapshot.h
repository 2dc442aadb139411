#pragma once

// What the streaming side reads of a document's envelopes: for each
// envelope id, a shared copy of its rendered form taken from the document's
// render cache. The snapshot is never changed while a stream reads it.

#include "audio_types/envelope/envelope_render_cache.h"
#include "source/shared/rich_hash_map.h"

#include <QtCore/QList>

#include <cstdint>

class TEnvelopeSnapshot
{
public:
    // An empty list for an id the snapshot does not hold.
    // real-time: no locks, no allocation (the copy shares the list)
    QList<TRenderedPoint> renderedList(uint64_t uid) const { return m_lists.value(uid, QList<TRenderedPoint>()); }
    void insert(uint64_t uid, const QList<TRenderedPoint>& rendered) { m_lists.insert_or_assign(uid, rendered); }

private:
    TRichHashMap<uint64_t, QList<TRenderedPoint>> m_lists;
};
