#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "tests/audio_types/envelope/envelope_test_support.h"

#include <gtest/gtest.h>

using namespace EnvelopeTest;

namespace {

TEnvelope Shape(uint32_t firstFlags, std::initializer_list<std::pair<double, float>> points)
{
    TEnvelope shape;
    int i = 0;
    for (const auto& [x, y] : points)
        shape.points.append({x, y, i++ == 0 ? firstFlags : kPointRegular});
    return shape;
}

TEST(EnvelopeSections, ApplyFadeInShapeMapsPositionsAndScalesLevels)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Volume({{0, 0}, {200, 0.5f}, {800, 0.5f}, {1000, 0}}, 1, 2);
    const uint32_t junctionFlags = e.points[1].flags;
    TEnvelope shape = Shape(kFadeInStartFlags, {{0, 0}, {0.5, 0.8f}, {1, 1}});
    shape.flags = TEnvelope::kFadeInLocked;
    e.applyShape(cache, 0, shape, true, false);
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {100, 0.4f}, {200, 0.5f}, {800, 0.5f}, {1000, 0}}));
    EXPECT_EQ(e.points[2].flags, junctionFlags) << "the junction keeps its flags";
    EXPECT_TRUE(e.flags & TEnvelope::kFadeInLocked) << "the shape's lock is copied";
    EXPECT_FALSE(RenderedOf(cache, e).empty());

    shape.flags = 0;
    e.flags = TEnvelope::kFadeInLocked;
    e.applyShape(cache, 0, shape, false, true);
    EXPECT_FALSE(e.flags & TEnvelope::kFadeInLocked) << "cleared, not copied, when locks are kept";

    // Too few points: nothing.
    const TEnvelope before(e);
    e.applyShape(cache, 0, Shape(kFadeInStartFlags, {{0, 0}}), true, false);
    EXPECT_TRUE(e.isEqual(before));
}

TEST(EnvelopeSections, ApplySustainShapeCarriesTheFades)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Volume({{0, 0}, {50, 0.25f}, {100, 0.5f}, {900, 0.5f}, {1000, 0}}, 2, 3);
    const TEnvelope sustain = Shape(kSustainInnerFlags | kPointSectionStart, {{0, 1.0f}, {0.5, 1.5f}, {1, 1.0f}});
    e.applyShape(cache, 2, sustain, true, false);
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {50, 0.5f}, {100, 1.0f}, {500, 1.5f}, {900, 1.0f}, {1000, 0}}));
    EXPECT_EQ(e.points[2].flags & 0x00010067u, 0x00010027u);
    EXPECT_EQ(e.junctionIndex(true), 4);

    // A section of no length loses its inner points and keeps its ends.
    TEnvelope zero = Volume({{0, 0}, {0, 1}, {900, 1}, {1000, 0}}, 1, 2);
    zero.applyShape(cache, 0, Shape(kFadeInStartFlags, {{0, 0}, {0.5, 0.2f}, {1, 1}}), true, false);
    EXPECT_EQ(zero.points.size(), 4);
}

TEST(EnvelopeSections, FadeCurvesReplaceInnerPoints)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {900, 1}, {950, 0.5f}, {1000, 0}}, 2, 3);
    e.points[0].flags |= kPointSmooth | 0x00200000;
    e.setFadeInCurve(cache, 0x00140000 | kPointSmooth, true);
    EXPECT_EQ(e.points.size(), 5);
    EXPECT_EQ(e.fadeInCurve(), 0x00140000u);
    EXPECT_FALSE(e.points[0].flags & kPointSmooth) << "curve and smoothing bits are replaced";
    EXPECT_EQ(e.points[0].flags & 0xFE03BFFFu, kFadeInStartFlags);
    e.setFadeOutCurve(cache, 0x00500000, false);
    EXPECT_EQ(e.points.size(), 4);
    EXPECT_EQ(e.fadeOutCurve(), 0x00500000u);
}

TEST(EnvelopeSections, SmoothingOfASection)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Volume({{0, 0}, {100, 1}, {500, 0.5f}, {900, 1}, {1000, 0}}, 1, 3);
    int count = 0;
    EXPECT_TRUE(e.toggleSmoothing(cache, 2, &count, true));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(e.points[1].flags & kPointSmooth);
    EXPECT_TRUE(e.points[2].flags & kPointSmooth);
    EXPECT_FALSE(e.points[3].flags & kPointSmooth) << "a section end that is not final stays";
    EXPECT_FALSE(e.toggleSmoothing(cache, 2, nullptr, false));
    EXPECT_FALSE(e.points[1].flags & kPointSmooth);
    e.setSmoothing(cache, 4, &count, false, true);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(e.points[3].flags & kPointSmooth);
    EXPECT_TRUE(e.points[4].flags & kPointSmooth) << "the final end is included";
}

TEST(EnvelopeSections, LevelOfARange)
{
    TEditContext document;
    TEnvelope e = Volume({{0, 0}, {0, 1}, {1000, 1}, {1000, 0}}, 1, 2);
    e.applyLevelToRange(document, 100, 129, 1000, 20, 0.5f, false);
    // 30 samples: the ramp of 20 becomes 10.
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {0, 1}, {100, 1}, {110, 0.5f}, {119, 0.5f}, {129, 1}, {1000, 1}, {1000, 0}}));
    EXPECT_EQ(e.countSelected(false), 0);
    EXPECT_FALSE(RenderedOf(document.cache, e).empty());

    e.applyLevelToRange(document, 400, 800, 1000, 20, 1.5f, true);
    EXPECT_EQ(e.countSelected(false), 2);
    EXPECT_TRUE(e.pointAt(420) != nullptr);
    EXPECT_FLOAT_EQ(e.pointAt(420)->level, 1.5f);

    // Too short a range: nothing.
    const TEnvelope before(e);
    e.applyLevelToRange(document, 10, 11, 1000, 20, 0.0f, false);
    EXPECT_TRUE(e.isEqual(before));

    // A range reaching into the fade-in moves the fade-in end first.
    TEnvelope faded = Volume({{0, 0}, {200, 1}, {800, 1}, {1000, 0}}, 1, 2);
    faded.applyLevelToRange(document, 100, 300, 1000, 20, 0.0f, false);
    EXPECT_EQ(faded.points[faded.junctionIndex(false)].position, 100);
}

TEST(EnvelopeSections, StretchAndFlip)
{
    TEnvelopeRenderCache cache;
    TEnvelope e = Flat(kPan, {{0, 0.2f}, {400, 1.0f}, {1000, 0.5f}});
    e.stretchToLength(cache, 1001, false);
    EXPECT_TRUE(RenderedOf(cache, e).empty()) << "same length: nothing, no render";
    e.stretchToLength(cache, 1001, true);
    EXPECT_FALSE(RenderedOf(cache, e).empty());
    e.stretchToLength(cache, 501, false);
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0.2f}, {200, 1.0f}, {500, 0.5f}}));
    e.stretchToLength(cache, 1001, false);

    e.flipHorizontally(cache);
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0.5f}, {600, 1.0f}, {1000, 0.2f}}));
    EXPECT_EQ(e.points[0].flags, kFlatStartFlags) << "flags stay at their indices";

    TEnvelope v = Flat(kPan, {{0, 0.2f}, {10, 1.0f}, {20, 1.7f}});
    v.flipVertically(cache);
    EXPECT_FLOAT_EQ(v.points[0].level, 1.8f);
    EXPECT_EQ(v.points[1].level, 1.0f);
    EXPECT_FLOAT_EQ(v.points[2].level, 0.3f);
    TEnvelopeRenderCache fresh;
    TEnvelope unity = Flat(kPan, {{0, 1}, {10, 1}});
    unity.flipVertically(fresh);
    unity.flipHorizontally(fresh);
    EXPECT_TRUE(RenderedOf(fresh, unity).empty()) << "nothing changed, nothing rendered";
}

TEST(EnvelopeSections, ResizeFlatKinds)
{
    TEnvelopeRenderCache cache;
    TEnvelope end = Flat(kPan, {{0, 1.0f}, {999, 0.5f}});
    end.resize(cache, 500, false, false);
    ASSERT_EQ(end.points.size(), 2);
    EXPECT_EQ(end.points[1].position, 499);
    EXPECT_NEAR(end.points[1].level, 0.7503, 1e-4);

    TEnvelope start = Flat(kPan, {{0, 1.0f}, {300, 0.2f}, {600, 1.0f}, {999, 0.5f}});
    start.resize(cache, 600, true, false); // 400 samples cut at the start
    ASSERT_EQ(start.points.size(), 3);
    EXPECT_NEAR(start.points[0].level, 0.46667f, 1e-4);
    EXPECT_EQ(start.points[1].position, 200);
    EXPECT_EQ(start.points[2].position, 599);

    TEnvelope grow = Flat(kWetDry, {{0, 1.0f}, {99, 0.5f}});
    grow.resize(cache, 200, true, false);
    EXPECT_EQ(PointsOf(grow), (TPairs{{0, 1.0f}, {199, 0.5f}}));

    // The same length: renders only what has never been rendered.
    TEnvelopeRenderCache fresh;
    TEnvelope same = Flat(kPan, {{0, 1}, {99, 1}});
    same.resize(fresh, 100, false, false);
    EXPECT_EQ(RenderedOf(fresh, same).size(), 2u);
}

struct TVolumeResizeCase
{
    const char* name;
    int64_t newLength;
    bool atStart;
    bool stretchFades;
    TPairs expected;
};

class VolumeResize : public testing::TestWithParam<TVolumeResizeCase>
{
};

TEST_P(VolumeResize, KeepsTheStructure)
{
    const TVolumeResizeCase& c = GetParam();
    TEnvelopeRenderCache cache;
    TEnvelope e = Volume({{0, 0}, {100, 1}, {500, 0.5f}, {900, 1}, {1000, 0}}, 1, 3);
    e.resize(cache, c.newLength, c.atStart, c.stretchFades);
    EXPECT_EQ(PointsOf(e), c.expected) << c.name;
    EXPECT_GE(e.junctionIndex(false), 1) << c.name;
    EXPECT_GT(e.junctionIndex(true), e.junctionIndex(false) - 1) << c.name;
    EXPECT_EQ(e.lastPosition(), c.newLength - 1) << c.name;
    for (int i = 1; i < e.points.size(); ++i)
        EXPECT_LE(e.points[i - 1].position, e.points[i].position) << c.name << " " << i;
}

INSTANTIATE_TEST_SUITE_P(
    EnvelopeSections, VolumeResize,
    testing::Values(
        TVolumeResizeCase{"longer at the end, fades kept", 1201, false, false,
                          {{0, 0}, {100, 1}, {500, 0.5f}, {1100, 1}, {1200, 0}}},
        TVolumeResizeCase{"shorter at the end within the sustain", 801, false, false,
                          {{0, 0}, {100, 1}, {500, 0.5f}, {700, 0.75f}, {800, 0}}},
        TVolumeResizeCase{"longer at the end, fades stretched", 2001, false, true,
                          {{0, 0}, {100, 1}, {500, 0.5f}, {900, 1}, {2000, 0}}},
        TVolumeResizeCase{"shorter at the end past the fade-out start, fades stretched", 701, false, true,
                          {{0, 0}, {100, 1}, {500, 0.5f}, {700, 0.75f}, {700, 0}}},
        TVolumeResizeCase{"longer at the start, fades kept", 1101, true, false,
                          {{0, 0}, {100, 1}, {600, 0.5f}, {1000, 1}, {1100, 0}}},
        TVolumeResizeCase{"shorter at the start within the sustain", 801, true, false,
                          {{0, 0}, {100, 0.75f}, {300, 0.5f}, {700, 1}, {800, 0}}},
        TVolumeResizeCase{"longer at the start, fades stretched", 1101, true, true,
                          {{0, 0}, {200, 1}, {600, 0.5f}, {1000, 1}, {1100, 0}}}),
    [](const testing::TestParamInfo<TVolumeResizeCase>& info) { return std::to_string(info.index); });

} // namespace
