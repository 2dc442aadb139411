#pragma once

// Where reportChanges puts what changed in an envelope registry: the change
// list of the document transaction being committed, so that views, render
// caches and the playback snapshot update only what changed. The montage's
// change list implements it. Used on the committing thread only.

#include "audio_types/envelope/envelope_registry_diff.h"

#include <cstdint>

class IEnvelopeChangeSink
{
public:
    // A record already present is not added twice.
    virtual void addRecord(int32_t code, int64_t objectId) = 0;
    // A later id for the same code replaces the earlier one.
    virtual void setLastId(int32_t code, int64_t objectId) = 0;
    // A later store under the same (code, owner) replaces the earlier one.
    virtual void storeEnvelopeChanges(int32_t code, int64_t ownerId, TEnvelopeChangeIds ids) = 0;

protected:
    ~IEnvelopeChangeSink() = default;
};
