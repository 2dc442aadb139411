#pragma once

// The changes a montage transaction reports when it commits, so that views,
// render caches and the playback snapshot update only what changed.

#include "audio_types/envelope/envelope_registry_diff.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

class TMontageChangeList
{
public:
    // A record already present is not added twice.
    void addRecord(int32_t code, int64_t objectId) { m_records.emplace(code, objectId); }
    void setLastId(int32_t code, int64_t objectId) { m_lastIds[code] = objectId; }
    // A later store under the same key replaces the earlier one.
    void storeEnvelopeChanges(int32_t code, int64_t ownerId, TEnvelopeChangeIds ids)
    {
        m_envelopeChanges.insert_or_assign({code, ownerId}, std::move(ids));
    }

    const std::set<std::pair<int32_t, int64_t>>& records() const { return m_records; }
    const std::map<int32_t, int64_t>& lastIds() const { return m_lastIds; }
    const std::map<std::pair<int32_t, int64_t>, TEnvelopeChangeIds>& envelopeChanges() const { return m_envelopeChanges; }

private:
    std::set<std::pair<int32_t, int64_t>> m_records;
    std::map<int32_t, int64_t> m_lastIds;
    std::map<std::pair<int32_t, int64_t>, TEnvelopeChangeIds> m_envelopeChanges;
};
