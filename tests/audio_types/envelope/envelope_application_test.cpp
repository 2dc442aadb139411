#include "audio_types/envelope/envelope_application.h"

#include "audio_types/envelope/envelope_cursor.h"
#include "audio_types/envelope/envelope_registry.h"
#include "audio_types/envelope/envelope_snapshot.h"
#include "audio_types/envelope/parameter_automation_sink.h"
#include "tests/audio_types/envelope/envelope_test_support.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace EnvelopeTest;

namespace {

using TAutomationPoints = std::vector<std::pair<int32_t, double>>;

// A parameter batch sized before the block, as the plug-in layer sizes its
// own: room for kCapacity points of each parameter it was made for. A
// point of another parameter, or beyond the room, is lost and counted, so
// adding never allocates.
class TPresizedParameterBatch final : public IParameterAutomationSink
{
public:
    static constexpr std::size_t kCapacity = 64;

    explicit TPresizedParameterBatch(std::initializer_list<uint32_t> parameterIds)
    {
        m_slots.reserve(parameterIds.size());
        for (uint32_t id : parameterIds) {
            m_slots.push_back({id, {}});
            m_slots.back().points.reserve(kCapacity);
        }
    }

    void addPoint(uint32_t parameterId, int32_t sampleOffset, double value) override
    {
        for (TSlot& slot : m_slots) {
            if (slot.parameterId == parameterId && slot.points.size() < kCapacity) {
                slot.points.emplace_back(sampleOffset, value);
                return;
            }
        }
        ++m_lost;
    }

    TAutomationPoints pointsOf(uint32_t parameterId) const
    {
        for (const TSlot& slot : m_slots) {
            if (slot.parameterId == parameterId)
                return slot.points;
        }
        return {};
    }
    bool isEmpty() const
    {
        for (const TSlot& slot : m_slots) {
            if (!slot.points.empty())
                return false;
        }
        return true;
    }
    // For the next block; the room stays.
    void clear()
    {
        for (TSlot& slot : m_slots)
            slot.points.clear();
    }
    int lost() const { return m_lost; }

private:
    struct TSlot
    {
        uint32_t parameterId;
        TAutomationPoints points;
    };
    std::vector<TSlot> m_slots;
    int m_lost = 0;
};

QList<TRenderedPoint> List(std::initializer_list<TRenderedPoint> points)
{
    return QList<TRenderedPoint>(points);
}

TEST(EnvelopeCursor, WalksSegmentsForward)
{
    const QList<TRenderedPoint> list = List({{0, 1.0f}, {100, 1.0f}, {100, 0.5f}, {200, 1.5f}});
    TEnvelopeSegmentCursor cursor;
    EXPECT_FALSE(cursor.start(nullptr, 0, 1.0, -1));
    EXPECT_FALSE(cursor.start(&list, -1, 1.0, -1)) << "before the first point";
    EXPECT_FALSE(cursor.start(&list, 200, 1.0, -1)) << "at the last point";
    ASSERT_TRUE(cursor.start(&list, 100, 2.0, -1));
    EXPECT_EQ(cursor.index, 2) << "the zero-length segment is skipped";
    cursor.prepare();
    EXPECT_FALSE(cursor.flat);
    EXPECT_DOUBLE_EQ(cursor.levelAt(150), 2.0 * 1.0);
    EXPECT_EQ(cursor.levelAt(151), double(float(2.0 * (0.5 + 51 * 0.01))));
    EXPECT_DOUBLE_EQ(cursor.levelAt(100000), cursor.levelAt(200)) << "beyond the end: the last value";

    ASSERT_TRUE(cursor.start(&list, 10, 0.5, -1));
    cursor.prepare();
    EXPECT_TRUE(cursor.flat);
    EXPECT_EQ(cursor.levelAt(50), 0.5) << "a flat segment gives its end level times the scale";

    // A pan law leaves a level of exactly 1.0 at 1.0 before the scale.
    ASSERT_TRUE(cursor.start(&list, 10, 3.0, kPanConstantPower));
    cursor.prepare();
    EXPECT_EQ(cursor.levelAt(20), 3.0);
}

TEST(EnvelopeLevelReader, GivesTheDeviationFromUnity)
{
    const TEnvelope e = Flat(kPan, {{0, 1.0f}, {100, 2.0f}, {200, 0.5f}});
    TEnvelopeLevelReader reader(e);
    EXPECT_EQ(reader.levelAt(-5), 1.0f) << "the initial value before the first point";
    EXPECT_EQ(reader.levelAt(0), 0.0f);
    EXPECT_FLOAT_EQ(reader.levelAt(50), 0.5f);
    EXPECT_FLOAT_EQ(reader.levelAt(100), 1.0f) << "at a point: its level minus 1";
    EXPECT_FLOAT_EQ(reader.levelAt(150), 0.25f);
    EXPECT_FLOAT_EQ(reader.levelAt(200), -0.5f) << "the last point's level, not the value asked before";
    EXPECT_FLOAT_EQ(reader.levelAt(5000), -0.5f) << "past the end: the last value";

    const TEnvelope one = Make(kPan, {{10, 0.5f, kPointRegular}});
    TEnvelopeLevelReader single(one);
    EXPECT_EQ(single.levelAt(10), 1.0f);
    EXPECT_EQ(single.levelAt(20), 1.0f);

    TEnvelope empty;
    TEnvelopeLevelReader none(empty);
    EXPECT_EQ(none.levelAt(0), 0.0f);
    EXPECT_EQ(none.levelAt(100), 0.0f);
}

TEST(EnvelopeApplication, PanLaws)
{
    const struct
    {
        int32_t law;
        double level;
        double first, second;
    } cases[] = {
        {kPanChannelDamp, 2.0, 1.0, 0.0},        {kPanConstantPower, 2.0, std::sqrt(2.0), 0.0},
        {kPanChannelBoost45, 2.0, 1.66666666, 0.0}, {kPanChannelBoost6, 2.0, 2.0, 0.0},
        {kPanChannelDamp, 0.0, 0.0, 1.0},        {kPanConstantPower, 0.0, 0.0, std::sqrt(2.0)},
        {kPanChannelBoost45, 0.0, 0.0, 1.66666666}, {kPanChannelBoost6, 0.0, 0.0, 2.0},
        {kPanChannelDamp, 1.5, 1.0, 0.5},        {kPanChannelBoost45, 0.5, 0.5, 1.33333333},
        {17, 2.0, std::sqrt(2.0), 0.0},
    };
    for (const auto& c : cases) {
        double first = c.level;
        double second = c.level;
        applyPanLaw(first, c.law, false);
        applyPanLaw(second, c.law, true);
        EXPECT_NEAR(first, c.first, 1e-12) << c.law << " " << c.level;
        EXPECT_NEAR(second, c.second, 1e-12) << c.law << " " << c.level;
    }
    for (int32_t law : {0, 1, 2, 3}) {
        double v = 1.0;
        applyPanLaw(v, law, true);
        EXPECT_EQ(v, 1.0) << law;
    }
}

TEST(EnvelopeApplication, ClipBlockStart)
{
    int64_t p = -100;
    int32_t n = 512;
    int32_t o = 0;
    EXPECT_TRUE(clipBlockStart(p, n, o));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(n, 412);
    EXPECT_EQ(o, 100);
    p = -512;
    n = 512;
    o = 0;
    EXPECT_FALSE(clipBlockStart(p, n, o));
    p = 7;
    EXPECT_TRUE(clipBlockStart(p, n, o));
    EXPECT_EQ(p, 7);
}

class EnvelopeApplicationBlock : public testing::Test
{
protected:
    static constexpr int kLength = 512;

    void SetUp() override
    {
        for (auto& channel : samples)
            channel.assign(kLength, 1.0);
        buffers[0] = samples[0].data();
        buffers[1] = samples[1].data();
    }

    TEnvelopePair single(const TEnvelope& e)
    {
        envelope = TRetainPtr<TEnvelope>(new TEnvelope(e));
        envelope->render(cache);
        snapshot.insert(envelope->uid, cache.stateOf(envelope->uid).rendered);
        TEnvelopePair pair;
        pair.first = envelope;
        pair.second = envelope;
        pair.count = 1;
        return pair;
    }

    std::vector<double> samples[2];
    double* buffers[2];
    TEnvelopeRenderCache cache;
    TEnvelopeSnapshot snapshot;
    TRetainPtr<TEnvelope> envelope;
};

TEST_F(EnvelopeApplicationBlock, FlatVolumeScalesInOneStep)
{
    TEnvelope v;
    v.typeKey.code = kVolume;
    v.resetVolume(1000, 0, nullptr, false);
    const TEnvelopePair pair = single(v);
    applyEnvelopes(pair, &snapshot, 1001, buffers, 2, 0, kLength, 0.5, kPanLawNone);
    EXPECT_EQ(samples[0][0], 0.5);
    EXPECT_EQ(samples[1][kLength - 1], 0.5);
    SetUp();
    applyEnvelopes(pair, &snapshot, 1001, buffers, 2, 0, kLength, 1.0, kPanLawNone);
    EXPECT_EQ(samples[0][100], 1.0);

    // Inactive: the gain alone.
    SetUp();
    envelope->active = false;
    applyEnvelopes(pair, &snapshot, 1001, buffers, 2, 0, kLength, 0.5, kPanLawNone);
    EXPECT_EQ(samples[1][3], 0.5);
    // Active without rendered points: nothing at all, not even the gain.
    SetUp();
    envelope->active = true;
    applyEnvelopes(pair, nullptr, 1001, buffers, 2, 0, kLength, 0.5, kPanLawNone);
    EXPECT_EQ(samples[0][3], 1.0);
}

TEST_F(EnvelopeApplicationBlock, RampAppliedPerSampleFromTheBlockStart)
{
    const TEnvelopePair pair = single(Flat(kVolume, {{0, 0.0f}, {1000, 2.0f}}));
    applyEnvelopes(pair, &snapshot, 1001, buffers, 2, -100, kLength, 1.0, kPanLawNone);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(samples[0][i], 1.0) << "before the envelope: untouched " << i;
    for (int i = 100; i < kLength; ++i) {
        EXPECT_NEAR(samples[0][i], (i - 100) * 0.002, 1e-12) << i;
        EXPECT_EQ(samples[1][i], samples[0][i]) << i;
    }
}

TEST_F(EnvelopeApplicationBlock, PastTheEndPanHoldsVolumeDoesNot)
{
    const TEnvelopePair pan = single(Flat(kPan, {{0, 1.0f}, {200, 1.5f}}));
    applyEnvelopes(pan, &snapshot, 201, buffers, 2, 0, kLength, 1.0, kPanChannelBoost6);
    EXPECT_EQ(samples[0][400], 1.5);
    EXPECT_EQ(samples[1][400], 0.5);
    EXPECT_EQ(samples[0][0], 1.0);
    EXPECT_NEAR(samples[0][100], 1.25, 1e-12);
    EXPECT_NEAR(samples[1][100], 0.75, 1e-12);

    SetUp();
    const TEnvelopePair volume = single(Flat(kVolume, {{0, 1.0f}, {200, 0.5f}}));
    applyEnvelopes(volume, &snapshot, 201, buffers, 2, 0, kLength, 1.0, kPanLawNone);
    EXPECT_EQ(samples[0][400], 1.0);
    EXPECT_EQ(samples[0][200], 0.5);
}

TEST_F(EnvelopeApplicationBlock, ChannelPairDrivesEachChannel)
{
    TEnvelopeRegistry registry;
    TEnvelope* left = registry.appendDefault();
    left->typeKey = {kVolume, 1, 0};
    left->points = Flat(kVolume, {{0, 0.5f}, {10, 0.25f}, {1000, 0.25f}}).points;
    TEnvelope* right = registry.appendDefault();
    right->typeKey = {kVolume, 2, 0};
    right->points = Flat(kVolume, {{0, 2.0f}, {1000, 2.0f}}).points;
    registry.renderAll(cache);
    for (const auto& e : registry.envelopes)
        snapshot.insert(e->uid, cache.stateOf(e->uid).rendered);
    const TEnvelopePair pair = registry.retainChannelPair({kVolume, 0, 0});
    ASSERT_EQ(pair.count, 2);
    applyEnvelopes(pair, &snapshot, 1001, buffers, 2, 0, kLength, 1.0, kPanLawNone);
    EXPECT_EQ(samples[0][0], 0.5);
    EXPECT_NEAR(samples[0][5], 0.375, 1e-12);
    EXPECT_EQ(samples[0][300], 0.25);
    EXPECT_EQ(samples[1][300], 2.0);
}

TEST(EnvelopeAutomation, FeedsPointsAtSegmentBoundaries)
{
    TEnvelopeRenderCache cache;
    TEnvelopeSnapshot snapshot;
    QList<TRetainPtr<TEnvelope>> envelopes;
    auto add = [&](TEnvelope e, uint32_t parameter, bool active = true) {
        e.typeKey = {kEffectParameter, 0, parameter};
        e.active = active;
        e.render(cache);
        snapshot.insert(e.uid, cache.stateOf(e.uid).rendered);
        envelopes.append(TRetainPtr<TEnvelope>(new TEnvelope(e)));
    };
    add(Flat(kEffectParameter, {{0, 1.0f}, {10000, 1.0f}}), 1);
    add(Flat(kEffectParameter, {{0, 0.0f}, {100, 2.0f}, {10000, 2.0f}}), 2);
    add(Flat(kEffectParameter, {{0, 1.0f}, {10000, 1.0f}}), 3, false);
    add(Flat(kEffectParameter, {{0, 1.0f}, {10000, 1.0f}}), 4);
    TFlexVector<uint32_t> excluded;
    excluded.emplaceBack(4u);

    TPresizedParameterBatch batch({1, 2, 3, 4});
    EXPECT_TRUE(feedParameterAutomation(&snapshot, 0, 256, envelopes, batch, excluded));
    EXPECT_EQ(batch.pointsOf(1), (TAutomationPoints{{0, 0.5}, {255, 0.5}}));
    EXPECT_EQ(batch.pointsOf(2), (TAutomationPoints{{0, 0.0}, {100, 1.0}, {255, 1.0}}));
    EXPECT_TRUE(batch.pointsOf(3).empty()) << "inactive";
    EXPECT_TRUE(batch.pointsOf(4).empty()) << "excluded";
    EXPECT_EQ(batch.lost(), 0);

    // A block that starts before the envelope: offsets from the block start.
    TPresizedParameterBatch early({1, 2, 3, 4});
    EXPECT_TRUE(feedParameterAutomation(&snapshot, -50, 256, envelopes, early, excluded));
    EXPECT_EQ(early.pointsOf(2), (TAutomationPoints{{50, 0.0}, {150, 1.0}, {255, 1.0}}));

    TPresizedParameterBatch before({1, 2, 3, 4});
    EXPECT_FALSE(feedParameterAutomation(&snapshot, -300, 256, envelopes, before, excluded));
    EXPECT_TRUE(before.isEmpty());
    EXPECT_FALSE(feedParameterAutomation(nullptr, 0, 256, envelopes, before, excluded)) << "no snapshot, no segments";
    EXPECT_TRUE(before.isEmpty());
}

// ---- Real time: the streaming thread walks blocks through these.

constexpr int kWalkBlock = 256;

// A volume envelope with a bent fade-in, a point inside and a fade-out.
TEnvelope CurvedVolume()
{
    TEnvelope e;
    e.typeKey.code = kVolume;
    e.resetVolume(4000, 800, nullptr, false);
    e.points[0].flags |= CurveCodeOfShape(kSinus);
    e.insertPoint(2000, 0.5f, 0);
    return e;
}

TEST_F(EnvelopeApplicationBlock, AppliesWithoutLocksOrAllocationOverBlocks)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    TEnvelopeRegistry registry;
    TEnvelope* left = registry.appendDefault();
    left->typeKey = {kVolume, 1, 0};
    left->points = Flat(kVolume, {{0, 0.5f}, {10, 0.25f}, {4000, 0.25f}}).points;
    TEnvelope* right = registry.appendDefault();
    right->typeKey = {kVolume, 2, 0};
    right->points = Flat(kVolume, {{0, 2.0f}, {4000, 2.0f}}).points;
    registry.renderAll(cache);
    for (const auto& e : registry.envelopes)
        snapshot.insert(e->uid, cache.stateOf(e->uid).rendered);

    const struct
    {
        const char* name;
        TEnvelopePair pair;
        int32_t panLaw;
    } cases[] = {
        {"curved volume", single(CurvedVolume()), kPanLawNone},
        {"flat volume", single(Flat(kVolume, {{0, 0.5f}, {4000, 0.5f}})), kPanLawNone},
        {"pan past its end", single(Flat(kPan, {{0, 0.5f}, {1000, 1.5f}})), kPanConstantPower},
        {"channel pair", registry.retainChannelPair({kVolume, 0, 0}), kPanLawNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applyEnvelopes(c.pair, &snapshot, 4001, buffers, 2, 0, kWalkBlock, 0.5, c.panLaw); // warm-up
        ExpectRealTime([&] {
            for (int64_t position = -kWalkBlock / 2; position < 4400; position += kWalkBlock)
                applyEnvelopes(c.pair, &snapshot, 4001, buffers, 2, position, kWalkBlock, 0.5, c.panLaw);
        });
    }
}

TEST(EnvelopeAutomation, FeedsWithoutLocksOrAllocationOverBlocks)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    TEnvelopeRenderCache cache;
    TEnvelopeSnapshot snapshot;
    QList<TRetainPtr<TEnvelope>> envelopes;
    auto add = [&](TEnvelope e, uint32_t parameter) {
        e.typeKey = {kEffectParameter, 0, parameter};
        e.render(cache);
        snapshot.insert(e.uid, cache.stateOf(e.uid).rendered);
        envelopes.append(TRetainPtr<TEnvelope>(new TEnvelope(e)));
    };
    add(Flat(kEffectParameter, {{0, 0.0f}, {100, 2.0f}, {300, 0.5f}, {310, 1.5f}, {4000, 1.0f}}), 1);
    add(Flat(kEffectParameter, {{0, 1.0f}, {4000, 1.0f}}), 2);
    add(Flat(kEffectParameter, {{0, 1.0f}, {4000, 1.0f}}), 3);
    TFlexVector<uint32_t> excluded;
    excluded.emplaceBack(3u);

    TPresizedParameterBatch batch({1, 2, 3});
    feedParameterAutomation(&snapshot, 0, kWalkBlock, envelopes, batch, excluded); // warm-up
    int blocksFed = 0;
    ExpectRealTime([&] {
        for (int64_t position = -kWalkBlock / 2; position < 4400; position += kWalkBlock) {
            batch.clear();
            if (feedParameterAutomation(&snapshot, position, kWalkBlock, envelopes, batch, excluded))
                ++blocksFed;
        }
    });
    EXPECT_GT(blocksFed, 0);
    EXPECT_EQ(batch.lost(), 0);
}

} // namespace
