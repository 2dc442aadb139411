#pragma once

// The context a montage attaches to the archives it reads and writes (on the
// archive's scope stack), so that the records nested in it know the
// document's version and where the montage keeps the envelopes' display
// state.

#include "foundation/settings/markup_archive.h"
#include "source/shared/rich_hash_map.h"

#include <cstdint>

class TEnvelopeRenderCache;

struct TMontageArchiveHelper
{
    // Montage documents older than this number their envelope curve shapes
    // the old way.
    static constexpr int32_t kCurrentCurveNumbering = 1000;

    int32_t documentVersion = kCurrentCurveNumbering;
    // The montage's render cache, which holds each envelope's display state.
    TEnvelopeRenderCache* renderCache = nullptr;
    // Whether reading restores that display state.
    bool restoreDisplayState = false;
    // Envelope id -> effect slot number of older wet/dry envelopes.
    TRichHashMap<uint64_t, int32_t> wetDrySlots;
};

// The innermost helper on the archive's scope stack, pushed there as a
// pointer; null when the archive is not a montage's.
inline TMontageArchiveHelper* MontageArchiveHelperOf(TMarkupArchive& archive)
{
    const auto& stack = archive.scopeStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (TMontageArchiveHelper* const* helper = it->get<TMontageArchiveHelper*>())
            return *helper;
    }
    return nullptr;
}
