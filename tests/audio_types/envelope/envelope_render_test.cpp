#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_curves.h"
#include "audio_types/envelope/envelope_render_cache.h"
#include "tests/audio_types/envelope/envelope_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EnvelopeTest;

namespace {

using TRendered = std::vector<std::pair<int64_t, float>>;

struct TCurveCase
{
    uint32_t code;
    double x;
    double expected;
};

class CurveValues : public testing::TestWithParam<TCurveCase>
{
};

TEST_P(CurveValues, MatchTheShapeFormulas)
{
    const TCurveCase& c = GetParam();
    EXPECT_NEAR(curveValue(c.code, c.x), c.expected, 1e-6) << std::hex << c.code << " at " << c.x;
}

const double kPi = 3.141592653589793;

INSTANTIATE_TEST_SUITE_P(
    EnvelopeCurves, CurveValues,
    testing::Values(TCurveCase{0x00000000, 0.3, 0.3}, TCurveCase{0x00100000, 0.5, std::sin(0.25 * kPi)},
                    TCurveCase{0x00200000, 0.25, 0.5}, TCurveCase{0x00300000, 0.25, (std::sin(0.25 * kPi - kPi / 2) + 1) / 2},
                    TCurveCase{0x00400000, 0.5, std::log(501.0) / 6.9087548}, TCurveCase{0x00500000, 0.5, 0.25},
                    TCurveCase{0x00600000, 0.5, (std::exp(0.5 * 4.6051702) - 1) / 99},
                    TCurveCase{0x00700000, 0.4, 0.4},                    // unknown shapes are linear
                    TCurveCase{0x00400000, 1.0, 1.0},                    // ln(1001)/6.9087548 is clamped to 1
                    TCurveCase{0x00040000, 0.3, 0.3},                    // linear, equal gain: 1 - (1 - x)
                    TCurveCase{0x00140000, 0.5, 1 - std::cos(0.25 * kPi)},
                    TCurveCase{0x00080000, 0.5, std::sqrt(1 - 0.25)},    // linear, equal power
                    TCurveCase{0x000C0000, 0.5, ((1 - 0.5) + std::sqrt(1 - 0.25)) / 2},
                    TCurveCase{0x00540000, 0.5, 0.75}));

TEST(EnvelopeCurves, ComplementsAndPartners)
{
    EXPECT_FLOAT_EQ(curveComplement(kCurveEqualGain, 0.25), 0.75f);
    EXPECT_FLOAT_EQ(curveComplement(kCurveEqualPower, 0.6), 0.8f);
    EXPECT_FLOAT_EQ(curveComplement(kCurveComplementMask, 0.6), 0.6f);
    EXPECT_TRUE(std::isnan(curveComplement(kCurveEqualPower, 2.0)));

    const struct
    {
        uint32_t code;
        int32_t mode;
        uint32_t partner;
    } cases[] = {
        {0, 1, 0},
        {0x00300000, 2, 0x00380000},
        {0x00300000, 1, 0x00340000},
        {0x00300000, 3, 0x003C0000},
        {0x00300000, 4, 0},
        {0x00100000, 1, 0x00100000},
        {0x00100000, 3, 0x00100000},
        {0x00200000, 2, 0x00200000},
        {0x00540000, 1, 0x00500000},
        {0x00080000, 2, 0x00000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(partnerCurve(c.code, c.mode), c.partner) << std::hex << c.code << " " << c.mode;
}

TEST(EnvelopeCurves, TablesAreBuiltOnceAndFoundAgain)
{
    const TCurveTable& sinus = curveTable(0x00100000);
    EXPECT_EQ(sinus[0], 0.0f);
    EXPECT_EQ(sinus[100], 1.0f);
    EXPECT_NEAR(sinus[50], 0.70710678, 1e-6);
    const TCurveTable* remembered[9];
    const uint32_t codes[9] = {0x00100000, 0x00200000, 0x00300000, 0x00400000, 0x00500000,
                               0x00600000, 0x00040000, 0x00080000, 0x000C0000};
    for (int i = 0; i < 9; ++i)
        remembered[i] = &curveTable(codes[i]);
    EXPECT_GE(curveTableCount(), 9) << "more than 8 entries: searched by halving";
    for (int i = 8; i >= 0; --i) {
        EXPECT_EQ(&curveTable(codes[i]), remembered[i]) << i;
        EXPECT_NEAR((*remembered[i])[37], curveValue(codes[i], 0.37), 1e-6) << i;
    }
}

TEST(EnvelopeRender, SinusFadeInFromTheTable)
{
    TEnvelope e = Volume({{0, 0}, {44100, 1}, {90000, 1}, {100000, 0}}, 1, 2);
    e.points[0].flags |= 0x00100000;
    TEnvelopeRenderCache cache;
    e.render(cache);
    const TRendered r = RenderedOf(cache, e);
    ASSERT_GE(r.size(), 101u);
    EXPECT_EQ(r[0], (std::pair<int64_t, float>{0, 0.0f}));
    for (int i = 1; i <= 99; ++i) {
        EXPECT_EQ(r[i].first, 441 * i) << i;
        EXPECT_NEAR(r[i].second, std::sin(i / 100.0 * kPi / 2), 2e-6) << i;
    }
    EXPECT_NEAR(r[50].second, 0.7071, 1e-4);
    EXPECT_EQ(r[100], (std::pair<int64_t, float>{44100, 1.0f})) << "the junction starts the next run";
    EXPECT_EQ(r[101], (std::pair<int64_t, float>{90000, 1.0f}));
    EXPECT_EQ(r.back(), (std::pair<int64_t, float>{100000, 0.0f}));
    EXPECT_TRUE(cache.stateOf(e.uid).shaped);

    e.points[0].flags |= kCurveEqualGain;
    e.render(cache);
    EXPECT_NEAR(RenderedOf(cache, e)[50].second, 0.2929, 1e-4);
}

TEST(EnvelopeRender, EqualPowerFadeOutReadsTheTableBackwards)
{
    TEnvelope e = Volume({{0, 0}, {0, 0.8f}, {1000, 0.8f}, {1100, 0}}, 1, 2);
    e.points[2].flags |= 0x00080000;
    TEnvelopeRenderCache cache;
    e.render(cache);
    const TRendered r = RenderedOf(cache, e);
    ASSERT_EQ(r.size(), 1u + 1 + 1 + 99 + 1);
    // (0,0) and (0,0.8) of the zero-length fade-in, then the junction.
    EXPECT_EQ(r[0], (std::pair<int64_t, float>{0, 0.0f}));
    EXPECT_EQ(r[1], (std::pair<int64_t, float>{0, 0.8f}));
    EXPECT_EQ(r[2], (std::pair<int64_t, float>{1000, 0.8f}));
    for (int i = 1; i <= 99; ++i) {
        const double j = (100 - i) / 100.0;
        EXPECT_EQ(r[2 + i].first, 1000 + i);
        EXPECT_NEAR(r[2 + i].second, 0.8 * std::sqrt(1 - (1 - j) * (1 - j)), 2e-6) << i;
    }
    EXPECT_EQ(r.back(), (std::pair<int64_t, float>{1100, 0.0f}));
}

TEST(EnvelopeRender, ShortCurveSegmentEmitsDistinctPositionsOnly)
{
    TEnvelope e = Flat(kPan, {{0, 0.0f}, {50, 1.0f}});
    e.points[0].flags |= 0x00500000;
    TEnvelopeRenderCache cache;
    e.render(cache);
    const TRendered r = RenderedOf(cache, e);
    EXPECT_EQ(r.front().first, 0);
    EXPECT_EQ(r.back(), (std::pair<int64_t, float>{50, 1.0f}));
    EXPECT_LE(r.size(), 2u + 49u);
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_LT(r[i - 1].first, r[i].first) << i;
}

TEST(EnvelopeRender, StraightRunsAndSteps)
{
    TEnvelopeRenderCache cache;
    TEnvelope pan = Flat(kPan, {{0, 0.5f}, {100, 1.5f}, {1000, 1.0f}});
    pan.render(cache);
    EXPECT_EQ(RenderedOf(cache, pan), (TRendered{{0, 0.5f}, {100, 1.5f}, {1000, 1.0f}}));
    EXPECT_FALSE(cache.stateOf(pan.uid).shaped);

    pan.steps = 4;
    pan.render(cache);
    EXPECT_EQ(RenderedOf(cache, pan), (TRendered{{0, 0.5f}, {99, 0.5f}, {100, 1.5f}, {1000, 1.5f}}));
    EXPECT_TRUE(cache.stateOf(pan.uid).shaped);

    // A volume envelope with fades: the junctions once each.
    TEnvelope volume = Volume({{0, 0}, {100, 1}, {500, 0.5f}, {900, 1}, {1000, 0}}, 1, 3);
    volume.render(cache);
    EXPECT_EQ(RenderedOf(cache, volume), (TRendered{{0, 0}, {100, 1}, {500, 0.5f}, {900, 1}, {1000, 0}}));
}

TEST(EnvelopeRender, KeepsTheOwnersFieldsOfTheState)
{
    TEnvelopeRenderCache cache;
    TEnvelope pan = Flat(kPan, {{0, 0.5f}, {100, 1.5f}});
    TEnvelopeRenderState& state = cache.stateOf(pan.uid);
    state.auxIndex = 7;
    state.currentIndex = 1;
    state.visible = false;
    const QList<TRenderedPoint> held = state.rendered; // a reader's copy
    pan.render(cache);
    const TEnvelopeRenderState& after = cache.stateOf(pan.uid);
    EXPECT_EQ(after.auxIndex, 7);
    EXPECT_EQ(after.currentIndex, 1);
    EXPECT_FALSE(after.visible);
    EXPECT_TRUE(held.isEmpty()) << "a held copy keeps its version";
    const QList<TRenderedPoint> snapshot = after.rendered;
    pan.points[1].level = 2.0f;
    pan.render(cache);
    EXPECT_EQ(snapshot[1].level, 1.5f);
    EXPECT_EQ(cache.stateOf(pan.uid).rendered[1].level, 2.0f);
}

TEST(EnvelopeRender, SmoothedSustainStaysInsideItsSection)
{
    TEnvelope pan = Flat(kPan, {{0, 0.5f}, {500, 1.8f}, {1000, 0.2f}});
    for (TEnvelopePoint& p : pan.points)
        p.flags |= kPointSmooth;
    TEnvelopeRenderCache cache;
    pan.render(cache);
    const TRendered r = RenderedOf(cache, pan);
    EXPECT_TRUE(cache.stateOf(pan.uid).shaped);
    ASSERT_GT(r.size(), 10u);
    EXPECT_EQ(r.front(), (std::pair<int64_t, float>{0, 0.5f}));
    EXPECT_EQ(r.back(), (std::pair<int64_t, float>{1000, 0.2f}));
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_LE(r[i].first, 1000) << i;
    // A smooth curve: no sample leaves the range of its control levels.
    for (const auto& [position, level] : r) {
        EXPECT_GE(level, 0.0f) << position;
        EXPECT_LE(level, 2.0f) << position;
    }

    // In a volume envelope the sustain run leaves its end junction to the fade-out.
    TEnvelope volume = Volume({{0, 0}, {100, 1}, {500, 1.5f}, {900, 1}, {1000, 0}}, 1, 3);
    volume.points[1].flags |= kPointSmooth;
    volume.points[2].flags |= kPointSmooth;
    volume.render(cache);
    const TRendered v = RenderedOf(cache, volume);
    int at900 = 0;
    for (const auto& [position, level] : v)
        at900 += position == 900;
    EXPECT_EQ(at900, 1);
    EXPECT_EQ(v.back(), (std::pair<int64_t, float>{1000, 0.0f}));

    // Steps switch smoothing off.
    pan.steps = 2;
    pan.render(cache);
    EXPECT_EQ(RenderedOf(cache, pan), (TRendered{{0, 0.5f}, {499, 0.5f}, {500, 1.8f}, {1000, 1.8f}}));
}

TEST(EnvelopeRender, SinglePointAndEmptyEnvelopes)
{
    TEnvelopeRenderCache cache;
    TEnvelope empty;
    empty.render(cache);
    EXPECT_TRUE(RenderedOf(cache, empty).empty());
    TEnvelope one = Make(kPan, {{5, 0.5f, kPointRegular | kPointSmooth | 0x00100000}});
    one.render(cache);
    EXPECT_EQ(RenderedOf(cache, one), (TRendered{{5, 0.5f}}));
}

TEST(EnvelopeRender, GermLevelIsTheStraightLine)
{
    TEnvelope pan = Flat(kPan, {{0, 0.5f}, {100, 1.5f}, {1000, 1.0f}});
    pan.points[0].flags |= 0x00500000;
    EXPECT_EQ(pan.findGermLevelAt(100), 1.5f);
    EXPECT_FLOAT_EQ(pan.findGermLevelAt(50), 1.0f) << "curve codes are ignored";
    EXPECT_FLOAT_EQ(pan.findGermLevelAt(550), 1.25f);
    EXPECT_EQ(pan.findGermLevelAt(2000), 1.0f);
    pan.steps = 4;
    EXPECT_EQ(pan.findGermLevelAt(50), 0.5f);

    TLogCapture capture;
    TEnvelope empty;
    EXPECT_EQ(empty.findGermLevelAt(0), 0.0f);
    EXPECT_EQ(pan.findGermLevelAt(-1), 0.0f);
    int warnings = 0;
    for (const QString& text : capture.texts())
        warnings += text == QStringLiteral("findGermLevelAt (3279)");
    EXPECT_LE(warnings, 1);
}

TEST(EnvelopeRender, QuantizationAndLookUps)
{
    TEnvelope e = Flat(kPan, {{0, 0.3f}, {100, 1.1f}, {100, 1.2f}, {1000, 1.9f}});
    e.steps = 4;
    const std::pair<float, float> levels[] = {{0.0f, 0.0f}, {0.3f, 0.5f}, {0.74f, 0.5f}, {0.76f, 1.0f},
                                              {1.5f, 1.5f}, {2.0f, 2.0f}, {-0.3f, -0.5f}};
    for (const auto& [in, out] : levels)
        EXPECT_FLOAT_EQ(e.quantizeLevel(in), out) << in;
    e.quantizeAll();
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0.5f}, {100, 1.0f}, {100, 1.0f}, {1000, 2.0f}}));
    e.steps = 0;
    EXPECT_EQ(e.quantizeLevel(0.3f), 0.3f);

    EXPECT_EQ(e.pointAt(100), &e.points[1]);
    EXPECT_EQ(e.pointAt(50), nullptr);
    EXPECT_EQ(e.pointBefore(100), &e.points[0]);
    EXPECT_EQ(e.pointBefore(0), nullptr);
    EXPECT_EQ(e.pointAfter(100), &e.points[3]);
    EXPECT_EQ(e.pointAfter(1000), nullptr);
    EXPECT_EQ(e.absolutePosition(1, 5000), 5100);
    EXPECT_EQ(e.absolutePosition(4, 5000), -1);
    EXPECT_EQ(e.absolutePosition(-1, 5000), -1);
}

} // namespace
