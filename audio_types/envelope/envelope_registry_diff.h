#pragma once

// What changed between two versions of one envelope registry: envelopes
// are matched by id, and a pointer that both versions hold is the same
// unchanged shared envelope. The result borrows the registries' pointers
// and must not outlive them.

#include "source/shared/flex_vector.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QList>

#include <cstdint>
#include <utility>

class IEnvelopeChangeSink;
class TEnvelope;
class TEnvelopeRegistry;

struct TEnvelopeRegistryDiff
{
    // (old, new) pairs of envelopes whose id is in both versions but whose
    // pointer differs; each list in ascending id order.
    TFlexVector<std::pair<const TEnvelope*, const TEnvelope*>> modified;
    TFlexVector<const TEnvelope*> removed; // old version
    TFlexVector<const TEnvelope*> added;   // new version

    bool isEmpty() const { return modified.isEmpty() && removed.isEmpty() && added.isEmpty(); }
};

struct TEnvelopeChangeIds
{
    TFlexVector<uint64_t> modifiedIds;
    TFlexVector<uint64_t> removedIds;
    TFlexVector<uint64_t> addedIds;
    bool flag = false;
};

// Change records of single envelopes, each with the old envelope's id.
enum EEnvelopeChange : int32_t {
    kEnvelopeModifiedRecord = 1,
    kEnvelopePointsChanged = 12,
    kEnvelopeFlagsChanged = 13,
    kEnvelopeActiveChanged = 14,
};

TEnvelopeRegistryDiff diff(const TEnvelopeRegistry& oldVersion, const TEnvelopeRegistry& newVersion);
TEnvelopeChangeIds changeIds(const TEnvelopeRegistryDiff& difference);
// Compares and reports to the change list under (code, owner); nothing
// when the two are one object or nothing changed.
void reportChanges(const TEnvelopeRegistry& oldVersion, int32_t code, const TEnvelopeRegistry& newVersion,
                   IEnvelopeChangeSink& changes, uint64_t ownerId);
// Private copies (same ids) of the old side of every modified pair, then of
// every removed envelope.
QList<TRetainPtr<TEnvelope>> oldVersions(const TEnvelopeRegistryDiff& difference);
