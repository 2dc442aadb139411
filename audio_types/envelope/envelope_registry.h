#pragma once

// TEnvelopeRegistry: the ordered envelopes of one montage object (the
// volume, pan, wet/dry and effect-parameter envelopes of a clip, or those of
// an effect slot). Copies share the list until one of them is written, and
// each envelope is shared and copied on write, so montage versions share
// every unchanged envelope. Every look-up that hands out an envelope for
// writing makes the list and that envelope private first; read-only
// look-ups do neither. One thread changes a registry at a time.

#include "audio_types/envelope/envelope.h"
#include "source/shared/flex_vector.h"
#include "source/shared/inline_array.h"

#include <QtCore/QList>

#include <utility>

class ATreeNode;
class TEnvelopeRenderCache;

// Two envelopes that drive a pair of channels: count 1 means one envelope for
// all channels (both parts hold it), 2 the first for channel 0 and the
// second for the others, 0 none (both parts hold the shared empty envelope).
struct TEnvelopePair
{
    TRetainPtr<TEnvelope> first = TEnvelope::retainSharedEmpty();
    TRetainPtr<TEnvelope> second = TEnvelope::retainSharedEmpty();
    int32_t count = 0;
};

class TEnvelopeRegistry
{
public:
    uint64_t idOfType(TEnvelopeTypeKey key, bool volumeFallback) const;
    int indexOfType(TEnvelopeTypeKey key) const;
    TInlineArray<int32_t, 2> indicesOfKindAndParameter(TEnvelopeTypeKey key) const;
    std::pair<TEnvelope*, TEnvelope*> channelPairForEdit(uint8_t kind, int8_t channel);
    std::pair<const TEnvelope*, const TEnvelope*> channelPair(TEnvelopeTypeKey key) const;
    TEnvelopePair retainChannelPair(TEnvelopeTypeKey key) const;
    TEnvelope* volumeEnvelopeForEdit(bool firstChannel);
    const TEnvelope* volumeEnvelope(bool secondChannel) const;
    const TEnvelope* panEnvelope() const { return firstOfKind(kPan); }
    const TEnvelope* wetDryEnvelope() const { return firstOfKind(kWetDry); }
    bool hasEffectParameterEnvelope() const { return firstOfKind(kEffectParameter) != nullptr; }
    std::pair<int, const TEnvelope*> find(uint64_t uid) const;
    TEnvelope* findForEdit(uint64_t uid);
    // Makes a missing render state (visible).
    const TEnvelope* firstVisible(TEnvelopeRenderCache& cache) const;
    // Sorted, without duplicates.
    TFlexVector<uint64_t> ids() const;
    QList<TEnvelopeTypeKey> typeKeys() const;
    // The envelopes as tree nodes, sorted by address.
    TFlexVector<const ATreeNode*> collectNodes() const;
    // Pairwise TEnvelope::isEqual.
    bool operator==(const TEnvelopeRegistry& other) const;

    TEnvelope* appendDefault();
    TEnvelope* appendCopy(const TEnvelope& envelope);
    // Takes the envelope over; the caller's pointer holds the shared empty envelope.
    TEnvelope* append(TRetainPtr<TEnvelope>& envelope);
    void insert(int index, TRetainPtr<TEnvelope>& envelope);
    void removeAt(int index);
    void removeById(uint64_t uid);
    // An empty registry gets one wet/dry envelope, flat at unity to 1000.
    void ensureNotEmpty(TEnvelopeRenderCache* cache);
    // Channel 1 envelopes drive all channels; channel 2 envelopes go.
    void mergeChannels();
    void renewIds();
    void renderAll(TEnvelopeRenderCache& cache) const;

    int size() const { return int(envelopes.size()); }
    bool isEmpty() const { return envelopes.isEmpty(); }
    const TEnvelope* at(int index) const { return envelopes[index].get(); }
    // The list private, then the envelope private.
    TEnvelope* editAt(int index);

    QList<TRetainPtr<TEnvelope>> envelopes;

private:
    const TEnvelope* firstOfKind(uint8_t kind) const;
};
