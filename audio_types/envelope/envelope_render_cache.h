#pragma once

// The drawable and playable form of envelopes, kept by each owner that draws
// or plays them (a montage, an envelope editor, a process) and keyed by the
// envelope's id, so that every copy of one envelope shares one state.
// Used on the owner's thread only.

#include "source/shared/rich_hash_map.h"

#include <QtCore/QList>

#include <cstdint>

struct TRenderedPoint
{
    int64_t position = 0; // whole samples, not decreasing but for equal positions
    float level = 0.0f;
};

struct TEnvelopeRenderState
{
    uint64_t uid = 0;
    int32_t auxIndex = -1; // the owner's own use; rendering keeps it
    QList<TRenderedPoint> rendered;
    int32_t currentIndex = -1; // the owner's current point, -1 for none
    bool shaped = false;       // rendered holds more than the plain points
    bool visible = true;
};

class TEnvelopeRenderCache : public TRichHashMap<uint64_t, TEnvelopeRenderState>
{
public:
    // Finds or creates the state of the envelope. The reference is valid
    // until the next state is created.
    TEnvelopeRenderState& stateOf(uint64_t uid)
    {
        auto [it, created] = try_emplace(uid);
        if (created)
            it->second.uid = uid;
        return it->second;
    }
    // Null when no state has been made for the envelope yet.
    const TEnvelopeRenderState* findState(uint64_t uid) const
    {
        const auto it = find(uid);
        return it == end() ? nullptr : &it->second;
    }
};
