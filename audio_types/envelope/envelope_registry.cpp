#include "audio_types/envelope/envelope_registry.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "foundation/containers/object_id.h"

#include <algorithm>

TEnvelope* TEnvelopeRegistry::editAt(int index)
{
    TRetainPtr<TEnvelope>& slot = envelopes[index]; // non-const access makes the list private
    TEnvelope::detach(slot);
    return slot.get();
}

const TEnvelope* TEnvelopeRegistry::firstOfKind(uint8_t kind) const
{
    for (const TRetainPtr<TEnvelope>& e : envelopes) {
        if (e->typeKey.code == kind)
            return e.get();
    }
    return nullptr;
}

uint64_t TEnvelopeRegistry::idOfType(TEnvelopeTypeKey key, bool volumeFallback) const
{
    const int index = indexOfType(key);
    if (index >= 0)
        return envelopes[index]->uid;
    if (volumeFallback && key.code == kVolume) {
        if (const TEnvelope* volume = firstOfKind(kVolume))
            return volume->uid;
    }
    return 0;
}

int TEnvelopeRegistry::indexOfType(TEnvelopeTypeKey key) const
{
    for (int i = 0; i < envelopes.size(); ++i) {
        if (envelopes[i]->typeKey == key)
            return i;
    }
    return -1;
}

TInlineArray<int32_t, 2> TEnvelopeRegistry::indicesOfKindAndParameter(TEnvelopeTypeKey key) const
{
    TInlineArray<int32_t, 2> result;
    for (int i = 0; i < envelopes.size(); ++i) {
        const TEnvelopeTypeKey& k = envelopes[i]->typeKey;
        if (k.code == key.code && k.parameterId == key.parameterId)
            result.append(i);
    }
    return result;
}

std::pair<TEnvelope*, TEnvelope*> TEnvelopeRegistry::channelPairForEdit(uint8_t kind, int8_t channel)
{
    TEnvelope* first = nullptr;
    TEnvelope* second = nullptr;
    for (int i = 0; i < envelopes.size(); ++i) {
        const TEnvelopeTypeKey key = envelopes[i]->typeKey;
        if (key.code != kind)
            continue;
        if (key.channel == channel) {
            TEnvelope* both = editAt(i);
            return {both, both};
        }
        if (key.channel == 1)
            first = editAt(i);
        else if (key.channel == 2)
            second = editAt(i);
        if (first && second)
            break;
    }
    return {first, second};
}

std::pair<const TEnvelope*, const TEnvelope*> TEnvelopeRegistry::channelPair(TEnvelopeTypeKey key) const
{
    const TEnvelope* first = nullptr;
    const TEnvelope* second = nullptr;
    for (const TRetainPtr<TEnvelope>& e : envelopes) {
        if (e->typeKey.code != key.code || e->typeKey.parameterId != key.parameterId)
            continue;
        if (e->typeKey.channel == 0)
            return {e.get(), e.get()};
        if (e->typeKey.channel == 1)
            first = e.get();
        else if (e->typeKey.channel == 2)
            second = e.get();
        if (first && second)
            break;
    }
    return {first, second};
}

TEnvelopePair TEnvelopeRegistry::retainChannelPair(TEnvelopeTypeKey key) const
{
    TEnvelopePair pair;
    for (const TRetainPtr<TEnvelope>& e : envelopes) {
        if (e->typeKey.code != key.code || e->typeKey.parameterId != key.parameterId)
            continue;
        if (e->typeKey.channel == 0) {
            pair.first = e;
            pair.second = e;
            pair.count = 1;
            break;
        }
        if (e->typeKey.channel == 1) {
            pair.first = e;
            ++pair.count;
        } else if (e->typeKey.channel == 2) {
            pair.second = e;
            ++pair.count;
        }
        if (pair.count == 2)
            break;
    }
    return pair;
}

TEnvelope* TEnvelopeRegistry::volumeEnvelopeForEdit(bool firstChannel)
{
    const int8_t other = firstChannel ? 2 : 1;
    for (int i = 0; i < envelopes.size(); ++i) {
        if (envelopes[i]->typeKey.code == kVolume && envelopes[i]->typeKey.channel != other)
            return editAt(i);
    }
    return nullptr;
}

const TEnvelope* TEnvelopeRegistry::volumeEnvelope(bool secondChannel) const
{
    const int8_t other = secondChannel ? 1 : 2;
    for (const TRetainPtr<TEnvelope>& e : envelopes) {
        if (e->typeKey.code == kVolume && e->typeKey.channel != other)
            return e.get();
    }
    return nullptr;
}

std::pair<int, const TEnvelope*> TEnvelopeRegistry::find(uint64_t uid) const
{
    for (int i = 0; i < envelopes.size(); ++i) {
        if (envelopes[i]->uid == uid)
            return {i, envelopes[i].get()};
    }
    return {-1, nullptr};
}

TEnvelope* TEnvelopeRegistry::findForEdit(uint64_t uid)
{
    const int index = find(uid).first;
    return index < 0 ? nullptr : editAt(index);
}

const TEnvelope* TEnvelopeRegistry::firstVisible(TEnvelopeRenderCache& cache) const
{
    for (const TRetainPtr<TEnvelope>& e : envelopes) {
        if (e->isVisibleIn(cache))
            return e.get();
    }
    return nullptr;
}

TFlexVector<uint64_t> TEnvelopeRegistry::ids() const
{
    TFlexVector<uint64_t> result;
    result.reserve(envelopes.size());
    for (const TRetainPtr<TEnvelope>& e : envelopes)
        result.emplaceBack(e->uid);
    std::sort(result.begin(), result.end());
    auto* end = std::unique(result.begin(), result.end());
    while (result.end() != end)
        result.removeLast();
    return result;
}

QList<TEnvelopeTypeKey> TEnvelopeRegistry::typeKeys() const
{
    QList<TEnvelopeTypeKey> result;
    result.reserve(envelopes.size());
    for (const TRetainPtr<TEnvelope>& e : envelopes)
        result.append(e->typeKey);
    return result;
}

TFlexVector<const ATreeNode*> TEnvelopeRegistry::collectNodes() const
{
    TFlexVector<const ATreeNode*> result;
    result.reserve(envelopes.size());
    for (const TRetainPtr<TEnvelope>& e : envelopes)
        result.emplaceBack(static_cast<const ATreeNode*>(e.get()));
    std::sort(result.begin(), result.end(), std::less<const ATreeNode*>());
    auto* end = std::unique(result.begin(), result.end());
    while (result.end() != end)
        result.removeLast();
    return result;
}

bool TEnvelopeRegistry::operator==(const TEnvelopeRegistry& other) const
{
    if (envelopes.size() != other.envelopes.size())
        return false;
    for (int i = 0; i < envelopes.size(); ++i) {
        if (!envelopes[i]->isEqual(*other.envelopes[i]))
            return false;
    }
    return true;
}

TEnvelope* TEnvelopeRegistry::appendDefault()
{
    const TEnvelope fresh;
    return appendCopy(fresh);
}

TEnvelope* TEnvelopeRegistry::appendCopy(const TEnvelope& envelope)
{
    envelopes.append(TRetainPtr<TEnvelope>(new TEnvelope(envelope)));
    return envelopes.last().get();
}

TEnvelope* TEnvelopeRegistry::append(TRetainPtr<TEnvelope>& envelope)
{
    envelopes.append(std::move(envelope));
    envelope = TEnvelope::retainSharedEmpty();
    return editAt(int(envelopes.size()) - 1);
}

void TEnvelopeRegistry::insert(int index, TRetainPtr<TEnvelope>& envelope)
{
    envelopes.insert(std::clamp<qsizetype>(index, 0, envelopes.size()), std::move(envelope));
    envelope = TEnvelope::retainSharedEmpty();
}

void TEnvelopeRegistry::removeAt(int index)
{
    if (index >= 0 && index < envelopes.size())
        envelopes.removeAt(index);
}

void TEnvelopeRegistry::removeById(uint64_t uid)
{
    removeAt(find(uid).first);
}

void TEnvelopeRegistry::ensureNotEmpty(TEnvelopeRenderCache* cache)
{
    if (!envelopes.isEmpty())
        return;
    TEnvelope wetDry;
    wetDry.typeKey.code = kWetDry;
    wetDry.resetFlatUnity(cache, 1000);
    appendCopy(wetDry);
}

void TEnvelopeRegistry::mergeChannels()
{
    for (int i = 0; i < envelopes.size();) {
        const int8_t channel = envelopes[i]->typeKey.channel;
        if (channel == 1) {
            editAt(i)->typeKey.channel = 0;
            ++i;
        } else if (channel >= 2) {
            removeAt(i);
        } else {
            ++i;
        }
    }
}

void TEnvelopeRegistry::renewIds()
{
    for (int i = 0; i < envelopes.size(); ++i)
        editAt(i)->uid = uint64_t(GenerateObjectId());
}

void TEnvelopeRegistry::renderAll(TEnvelopeRenderCache& cache) const
{
    for (const TRetainPtr<TEnvelope>& e : envelopes)
        e->render(cache);
}
