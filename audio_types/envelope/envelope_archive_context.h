#pragma once

// What the envelope reader and writer learn from the document whose archive
// they are in: its version, where it keeps the envelopes' display state and
// where older wet/dry envelopes name their effect slot. The document pushes
// a pointer to it (as TEnvelopeArchiveContext*, also when its own archive
// helper derives from this) on the archive's scope stack while it reads or
// writes; archives of anything else carry none.

#include "source/shared/rich_hash_map.h"

#include <cstdint>

class TEnvelopeRenderCache;
class TMarkupArchive;

struct TEnvelopeArchiveContext
{
    // Documents older than this number their envelope curve shapes the old way.
    static constexpr int32_t kCurrentCurveNumbering = 1000;

    int32_t documentVersion = kCurrentCurveNumbering;
    // The document's render cache, which holds each envelope's display state.
    TEnvelopeRenderCache* renderCache = nullptr;
    // Whether reading restores that display state.
    bool restoreDisplayState = false;
    // Envelope id -> effect slot number of older wet/dry envelopes.
    TRichHashMap<uint64_t, int32_t> wetDrySlots;
};

// The innermost context on the archive's scope stack; null when none.
TEnvelopeArchiveContext* EnvelopeArchiveContextOf(TMarkupArchive& archive);
