#include "audio_types/envelope/envelope_registry_diff.h"

#include "audio_types/envelope/envelope_change_sink.h"
#include "audio_types/envelope/envelope_registry.h"

#include <algorithm>
#include <functional>

namespace {

struct TIdPointer
{
    int64_t id; // ids compare as signed values
    const TEnvelope* envelope;
};

bool ById(const TIdPointer& a, const TIdPointer& b)
{
    return a.id < b.id;
}
bool ByPointer(const TIdPointer& a, const TIdPointer& b)
{
    return std::less<const TEnvelope*>()(a.envelope, b.envelope);
}

TFlexVector<TIdPointer> PairsOf(const TEnvelopeRegistry& registry)
{
    TFlexVector<TIdPointer> pairs;
    pairs.reserve(registry.size());
    for (const TRetainPtr<TEnvelope>& e : registry.envelopes)
        pairs.emplaceBack(TIdPointer{int64_t(e->uid), e.get()});
    return pairs;
}

bool ContainsId(const TFlexVector<TIdPointer>& sortedById, int64_t id)
{
    return std::binary_search(sortedById.begin(), sortedById.end(), TIdPointer{id, nullptr}, ById);
}

bool PointsDiffer(const TEnvelope& a, const TEnvelope& b)
{
    if (a.points.size() != b.points.size())
        return true;
    for (int i = 0; i < a.points.size(); ++i) {
        if (!a.points[i].sameAs(b.points[i]))
            return true;
    }
    return false;
}

} // namespace

TEnvelopeRegistryDiff diff(const TEnvelopeRegistry& oldVersion, const TEnvelopeRegistry& newVersion)
{
    TEnvelopeRegistryDiff result;
    const qsizetype oldCount = oldVersion.envelopes.size();
    const qsizetype newCount = newVersion.envelopes.size();
    if (oldCount == newCount
        && (oldCount == 0 || oldVersion.envelopes.constData() == newVersion.envelopes.constData()))
        return result;

    TFlexVector<TIdPointer> oldPairs = PairsOf(oldVersion);
    TFlexVector<TIdPointer> newPairs = PairsOf(newVersion);
    TFlexVector<TIdPointer> candidates;
    int64_t unchanged = 0;
    if (oldCount != 0 && newCount != 0) {
        std::sort(oldPairs.begin(), oldPairs.end(), ByPointer);
        std::sort(newPairs.begin(), newPairs.end(), ByPointer);
        const TIdPointer* n = newPairs.begin();
        for (const TIdPointer& o : oldPairs) {
            while (n != newPairs.end() && ByPointer(*n, o))
                ++n;
            if (n != newPairs.end() && n->envelope == o.envelope) {
                ++unchanged;
                ++n;
            } else {
                candidates.emplaceBack(o);
            }
        }
    } else {
        candidates = oldPairs;
    }
    std::sort(candidates.begin(), candidates.end(), ById);
    std::sort(newPairs.begin(), newPairs.end(), ById);

    TFlexVector<int64_t> modifiedIds;
    for (const TIdPointer& c : candidates) {
        if (ContainsId(newPairs, c.id))
            modifiedIds.emplaceBack(c.id);
        else
            result.removed.emplaceBack(c.envelope);
    }
    // Old sides in id order, paired position by position with the new ones.
    qsizetype position = 0;
    for (const TIdPointer& c : candidates) {
        if (!ContainsId(newPairs, c.id))
            continue;
        while (position < newPairs.size() && newPairs[position].id < c.id)
            ++position;
        if (position < newPairs.size() && newPairs[position].id == c.id)
            result.modified.emplaceBack(c.envelope, newPairs[position].envelope);
    }
    if (newCount > unchanged + result.modified.size()) {
        std::sort(oldPairs.begin(), oldPairs.end(), ById);
        for (const TIdPointer& n : newPairs) {
            if (!ContainsId(oldPairs, n.id))
                result.added.emplaceBack(n.envelope);
        }
    }
    return result;
}

TEnvelopeChangeIds changeIds(const TEnvelopeRegistryDiff& difference)
{
    TEnvelopeChangeIds ids;
    for (const auto& [oldEnvelope, newEnvelope] : difference.modified)
        ids.modifiedIds.emplaceBack(oldEnvelope->uid);
    for (const TEnvelope* e : difference.removed)
        ids.removedIds.emplaceBack(e->uid);
    for (const TEnvelope* e : difference.added)
        ids.addedIds.emplaceBack(e->uid);
    return ids;
}

void reportChanges(const TEnvelopeRegistry& oldVersion, int32_t code, const TEnvelopeRegistry& newVersion,
                   IEnvelopeChangeSink& changes, uint64_t ownerId)
{
    if (&oldVersion == &newVersion)
        return;
    const TEnvelopeRegistryDiff difference = diff(oldVersion, newVersion);
    if (difference.isEmpty())
        return;
    changes.storeEnvelopeChanges(code, int64_t(ownerId), changeIds(difference));
    for (const auto& [oldEnvelope, newEnvelope] : difference.modified) {
        const auto id = int64_t(oldEnvelope->uid);
        changes.addRecord(kEnvelopeModifiedRecord, id);
        changes.setLastId(kEnvelopeModifiedRecord, id);
        if (oldEnvelope == newEnvelope)
            continue;
        if (PointsDiffer(*oldEnvelope, *newEnvelope))
            changes.addRecord(kEnvelopePointsChanged, id);
        if (oldEnvelope->flags != newEnvelope->flags)
            changes.addRecord(kEnvelopeFlagsChanged, id);
        if (oldEnvelope->active != newEnvelope->active)
            changes.addRecord(kEnvelopeActiveChanged, id);
    }
}

QList<TRetainPtr<TEnvelope>> oldVersions(const TEnvelopeRegistryDiff& difference)
{
    QList<TRetainPtr<TEnvelope>> copies;
    copies.reserve(difference.modified.size() + difference.removed.size());
    for (const auto& [oldEnvelope, newEnvelope] : difference.modified)
        copies.append(TRetainPtr<TEnvelope>(TEnvelope::exactCopy(*oldEnvelope)));
    for (const TEnvelope* e : difference.removed)
        copies.append(TRetainPtr<TEnvelope>(TEnvelope::exactCopy(*e)));
    return copies;
}
