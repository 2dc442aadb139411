#include "audio_types/envelope/envelope_registry.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "tests/audio_types/envelope/envelope_test_support.h"

#include <gtest/gtest.h>

using namespace EnvelopeTest;

namespace {

TEnvelope* Add(TEnvelopeRegistry& registry, uint8_t kind, int8_t channel, uint32_t parameter = 0)
{
    TEnvelope* e = registry.appendDefault();
    e->typeKey = {kind, channel, parameter};
    e->resetFlatUnity(nullptr, 100);
    return e;
}

TEST(EnvelopeRegistry, TypeLookUps)
{
    TEnvelopeRegistry r;
    const TEnvelope* pan = Add(r, kPan, 0);
    const TEnvelope* volume1 = Add(r, kVolume, 1);
    const TEnvelope* volume2 = Add(r, kVolume, 2);
    const TEnvelope* param = Add(r, kEffectParameter, 1, 7);
    Add(r, kEffectParameter, 2, 7);
    Add(r, kEffectParameter, 0, 8);

    EXPECT_EQ(r.idOfType({kVolume, 2, 0}, false), volume2->uid);
    EXPECT_EQ(r.idOfType({kVolume, 0, 0}, false), 0u);
    EXPECT_EQ(r.idOfType({kVolume, 0, 0}, true), volume1->uid);
    EXPECT_EQ(r.idOfType({kVolume, 1, 5}, true), volume1->uid);
    EXPECT_EQ(r.idOfType({kWetDry, 0, 0}, true), 0u);
    EXPECT_EQ(r.indexOfType({kEffectParameter, 1, 7}), 3);
    EXPECT_EQ(r.indexOfType({kEffectParameter, 1, 9}), -1);
    const auto indices = r.indicesOfKindAndParameter({kEffectParameter, 0, 7});
    ASSERT_EQ(indices.size(), 2);
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 4);
    EXPECT_EQ(r.panEnvelope(), pan);
    EXPECT_EQ(r.wetDryEnvelope(), nullptr);
    EXPECT_TRUE(r.hasEffectParameterEnvelope());
    EXPECT_EQ(r.find(param->uid), (std::pair<int, const TEnvelope*>{3, param}));
    EXPECT_EQ(r.find(12345).first, -1);
    EXPECT_EQ(r.typeKeys().size(), 6);
    const TFlexVector<uint64_t> ids = r.ids();
    EXPECT_EQ(ids.size(), 6);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(r.collectNodes().size(), 6);

    EXPECT_EQ(r.volumeEnvelopeForEdit(true), volume1);
    EXPECT_EQ(r.volumeEnvelope(false), volume1);
    EXPECT_EQ(r.volumeEnvelopeForEdit(false), volume2);
    EXPECT_EQ(r.volumeEnvelope(true), volume2);
}

TEST(EnvelopeRegistry, ChannelPairs)
{
    TEnvelopeRegistry split;
    TEnvelope* left = Add(split, kVolume, 1);
    TEnvelope* right = Add(split, kVolume, 2);
    EXPECT_EQ(split.channelPairForEdit(kVolume, 0), (std::pair<TEnvelope*, TEnvelope*>{left, right}));
    EXPECT_EQ(split.channelPairForEdit(kVolume, 1), (std::pair<TEnvelope*, TEnvelope*>{left, left}));
    EXPECT_EQ(split.channelPair({kVolume, 0, 0}), (std::pair<const TEnvelope*, const TEnvelope*>{left, right}));
    {
        const TEnvelopePair pair = split.retainChannelPair({kVolume, 0, 0});
        EXPECT_EQ(pair.count, 2);
        EXPECT_EQ(pair.first.get(), left);
        EXPECT_EQ(pair.second.get(), right);
        EXPECT_EQ(left->referenceCount(), 2);
    }
    EXPECT_EQ(left->referenceCount(), 1);

    TEnvelopeRegistry shared;
    TEnvelope* all = Add(shared, kVolume, 0);
    Add(shared, kVolume, 2);
    EXPECT_EQ(shared.channelPairForEdit(kVolume, 0), (std::pair<TEnvelope*, TEnvelope*>{all, all}));
    const TEnvelopePair one = shared.retainChannelPair({kVolume, 0, 0});
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.second.get(), all);

    const TEnvelopePair none = shared.retainChannelPair({kPan, 0, 0});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.first.get(), TEnvelope::sharedEmpty());
    EXPECT_EQ(none.second.get(), TEnvelope::sharedEmpty());
    EXPECT_EQ(shared.channelPairForEdit(kPan, 0), (std::pair<TEnvelope*, TEnvelope*>{nullptr, nullptr}));
}

TEST(EnvelopeRegistry, WritesThroughACopyLeaveTheOriginal)
{
    TEnvelopeRegistry original;
    TEnvelope* e = Add(original, kPan, 0);
    const uint64_t uid = e->uid;
    TEnvelopeRegistry copy = original;
    TEnvelope* edited = copy.findForEdit(uid);
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, original.at(0));
    EXPECT_EQ(edited->uid, uid);
    edited->points[0].level = 0.25f;
    EXPECT_EQ(original.at(0)->points[0].level, 1.0f);
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(copy.findForEdit(uid), edited) << "private now: no further copy";
    copy.at(0);
    edited->points[0].level = 1.0f;
    EXPECT_TRUE(copy == original);
}

TEST(EnvelopeRegistry, ChangingTheList)
{
    TEnvelopeRegistry r;
    TRetainPtr<TEnvelope> taken(new TEnvelope(Flat(kPan, {{0, 1}, {10, 1}})));
    const TEnvelope* stored = r.append(taken);
    EXPECT_EQ(taken.get(), TEnvelope::sharedEmpty()) << "never null after a move";
    EXPECT_EQ(r.at(0), stored);
    TRetainPtr<TEnvelope> front(new TEnvelope(Flat(kWetDry, {{0, 1}, {10, 1}})));
    r.insert(0, front);
    EXPECT_EQ(r.at(0)->typeKey.code, kWetDry);
    const TEnvelope source = Flat(kVolume, {{0, 1}, {10, 1}});
    EXPECT_EQ(r.appendCopy(source)->uid, source.uid);
    r.removeById(source.uid);
    r.removeById(424242);
    EXPECT_EQ(r.size(), 2);
    r.removeAt(0);
    EXPECT_EQ(r.at(0), stored);

    const TFlexVector<uint64_t> before = r.ids();
    r.renewIds();
    EXPECT_NE(r.ids()[0], before[0]);

    TEnvelopeRenderCache cache;
    r.renderAll(cache);
    EXPECT_EQ(RenderedOf(cache, *r.at(0)).size(), 2u);
    cache.stateOf(r.at(0)->uid).visible = false;
    EXPECT_EQ(r.firstVisible(cache), nullptr);
}

TEST(EnvelopeRegistry, EnsureNotEmptyAndMergeChannels)
{
    TEnvelopeRegistry r;
    TEnvelopeRenderCache cache;
    r.ensureNotEmpty(&cache);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.at(0)->typeKey.code, kWetDry);
    EXPECT_EQ(PointsOf(*r.at(0)), (TPairs{{0, 1}, {1000, 1}}));
    EXPECT_EQ(RenderedOf(cache, *r.at(0)).size(), 2u);
    r.ensureNotEmpty(nullptr);
    EXPECT_EQ(r.size(), 1);

    TEnvelopeRegistry m;
    Add(m, kVolume, 1);
    Add(m, kVolume, 2);
    Add(m, kPan, 0);
    const TEnvelopeRegistry before = m;
    m.mergeChannels();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.at(0)->typeKey, (TEnvelopeTypeKey{kVolume, 0, 0}));
    EXPECT_EQ(m.at(1)->typeKey, (TEnvelopeTypeKey{kPan, 0, 0}));
    EXPECT_EQ(before.at(0)->typeKey.channel, 1) << "the other version is untouched";
}

} // namespace
