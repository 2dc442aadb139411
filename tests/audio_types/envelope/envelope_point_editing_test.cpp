#include "audio_types/envelope/envelope.h"

#include "audio_types/envelope/envelope_render_cache.h"
#include "tests/audio_types/envelope/envelope_test_support.h"

#include <gtest/gtest.h>

using namespace EnvelopeTest;

namespace {

class EnvelopePointEditing : public testing::Test
{
protected:
    TEnvelope zeroFades() { return Volume({{0, 0}, {0, 1}, {1000, 1}, {1000, 0}}, 1, 2); }
    bool moveFirstJunction(TEnvelope& e, int64_t dx, const TEnvelope* partner, int32_t mode,
                           const IEnvelopeEditContext* context = nullptr)
    {
        return e.movePoint(cache, 1000, e.junctionIndex(false), dx, 0.0f, false, false, context, partner, mode);
    }
    bool moveSecondJunction(TEnvelope& e, int64_t dx, const TEnvelope* partner, int32_t mode,
                           const IEnvelopeEditContext* context = nullptr)
    {
        return e.movePoint(cache, 1000, e.junctionIndex(true), dx, 0.0f, false, false, context, partner, mode);
    }

    TEnvelopeRenderCache cache;
};

TEST_F(EnvelopePointEditing, ZeroLengthFadeInGetsAShape)
{
    TEnvelope straight = zeroFades();
    EXPECT_TRUE(moveFirstJunction(straight, 100, nullptr, 0));
    EXPECT_EQ(PointsOf(straight), (TPairs{{0, 0}, {100, 1}, {1000, 1}, {1000, 0}}));
    EXPECT_EQ(straight.fadeInCurve(), 0u);
    EXPECT_FALSE(RenderedOf(cache, straight).empty());

    TEnvelope linear = zeroFades();
    EXPECT_TRUE(moveFirstJunction(linear, 100, nullptr, 1));
    EXPECT_EQ(PointsOf(linear), (TPairs{{0, 0}, {100, 1}, {1000, 1}, {1000, 0}}));

    TEnvelope partner = Volume({{0, 0}, {100, 1}, {900, 1}, {1000, 0}}, 1, 2);
    partner.points[2].flags |= 0x00300000;
    TEnvelope curved = zeroFades();
    EXPECT_TRUE(moveFirstJunction(curved, 100, &partner, 2));
    EXPECT_EQ(curved.fadeInCurve(), 0x00380000u);
    EXPECT_EQ(curved.points[1].position, 100);

    // A partner whose fade-out has no curve lends its points, upside down.
    TEnvelope bent = Volume({{0, 0}, {100, 1}, {900, 1}, {950, 0.2f}, {1000, 0}}, 1, 2);
    TEnvelope mirrored = zeroFades();
    EXPECT_TRUE(moveFirstJunction(mirrored, 100, &bent, 1));
    EXPECT_EQ(PointsOf(mirrored), (TPairs{{0, 0}, {50, 0.8f}, {100, 1}, {1000, 1}, {1000, 0}}));
    EXPECT_EQ(mirrored.points[1].flags, kFadeInInnerFlags);

    // The document's default shapes, or its alternative ones for mode 4.
    TEditContext document;
    TEnvelope shape;
    shape.points.append({0, 0, kFadeInStartFlags});
    shape.points.append({0.5, 0.25f, kFadeInInnerFlags});
    shape.points.append({1, 1, kFadeInEndFlags});
    document.shapes.alternativeFadeIn.assign(shape, 1);
    TEnvelope fromDefault = zeroFades();
    EXPECT_TRUE(moveFirstJunction(fromDefault, 100, nullptr, 0, &document));
    EXPECT_EQ(fromDefault.points.size(), 4) << "the default fade-in has no points";
    TEnvelope fromAlternative = zeroFades();
    EXPECT_TRUE(moveFirstJunction(fromAlternative, 100, nullptr, 4, &document));
    EXPECT_EQ(PointsOf(fromAlternative), (TPairs{{0, 0}, {50, 0.25f}, {100, 1}, {1000, 1}, {1000, 0}}));
}

TEST_F(EnvelopePointEditing, FirstJunctionEatsSustainPointsAndScalesItsFade)
{
    TEnvelope e = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {200, 0.8f}, {300, 0.9f}, {900, 1}, {1000, 0}}, 2, 5);
    EXPECT_TRUE(moveFirstJunction(e, 150, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {125, 0.5f}, {250, 1}, {300, 0.9f}, {900, 1}, {1000, 0}}));
    EXPECT_TRUE(moveFirstJunction(e, -500, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {0, 1}, {300, 0.9f}, {900, 1}, {1000, 0}}));
    // No room: the fade-out start sits at 1.
    TEnvelope tight = Volume({{0, 0}, {0, 1}, {1, 1}, {1000, 0}}, 1, 2);
    EXPECT_FALSE(moveFirstJunction(tight, 10, nullptr, 0));
    EXPECT_FALSE(tight.movePoint(cache, 1000, 1, 0, 0.0f, false, false, nullptr, nullptr, 0));
}

TEST_F(EnvelopePointEditing, SecondJunction)
{
    TEnvelope e = Volume({{0, 0}, {100, 1}, {700, 1}, {800, 0.5f}, {1000, 0}}, 1, 2);
    EXPECT_TRUE(moveSecondJunction(e, 300, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {100, 1}, {1000, 1}, {1000, 0}})) << "a zero fade-out loses its points";

    TEditContext document;
    TEnvelope shape;
    shape.points.append({0, 1, kFadeOutStartFlags});
    shape.points.append({0.5, 0.1f, kFadeOutInnerFlags});
    shape.points.append({1, 0, kFadeOutEndFlags});
    document.shapes.alternativeFadeOut.assign(shape, 1);
    TEnvelope partner = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {900, 1}, {1000, 0}}, 2, 3); // fade-in without a curve
    EXPECT_TRUE(moveSecondJunction(e, -100, &partner, 4, &document));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {100, 1}, {900, 1}, {950, 0.1f}, {1000, 0}})) << "mode 4 skips the partner's points";

    TEnvelope scaled = Volume({{0, 0}, {100, 1}, {800, 1}, {900, 0.5f}, {1000, 0}}, 1, 2);
    EXPECT_TRUE(moveSecondJunction(scaled, -200, nullptr, 0));
    EXPECT_EQ(PointsOf(scaled), (TPairs{{0, 0}, {100, 1}, {600, 1}, {800, 0.5f}, {1000, 0}}));
    // No room: the end is at the first junction + 1.
    TEnvelope tight = Volume({{0, 0}, {999, 1}, {1000, 1}, {1000, 0}}, 1, 2);
    EXPECT_FALSE(moveSecondJunction(tight, -10, nullptr, 0));
}

TEST_F(EnvelopePointEditing, InnerPointsStopAtNeighboursAndLocks)
{
    TEnvelope e = Flat(kPan, {{0, 1}, {100, 1}, {200, 1}});
    EXPECT_TRUE(e.movePoint(cache, 200, 1, 500, 0.0f, false, false, nullptr, nullptr, 0));
    EXPECT_EQ(e.points[1].position, 199);
    EXPECT_TRUE(e.movePoint(cache, 200, 1, -500, 0.5f, false, false, nullptr, nullptr, 0));
    EXPECT_EQ(e.points[1].position, 1);
    EXPECT_EQ(e.points[1].level, 1.5f);
    e.points[1].flags |= kPointPositionLock;
    EXPECT_TRUE(e.movePoint(cache, 200, 1, 50, 5.0f, false, false, nullptr, nullptr, 0));
    EXPECT_EQ(e.points[1].position, 1);
    EXPECT_EQ(e.points[1].level, 2.0f) << "clamped";
    EXPECT_FALSE(e.movePoint(cache, 200, 1, 0, 0.0f, false, false, nullptr, nullptr, 0));
    // Empty bounds.
    TEnvelope crowded = Flat(kPan, {{0, 1}, {1, 1}, {1, 1}});
    EXPECT_FALSE(crowded.movePoint(cache, 1, 1, 1, 0.0f, false, false, nullptr, nullptr, 0));
}

TEST_F(EnvelopePointEditing, JunctionLevelsCarryTheirFade)
{
    TEnvelope e = Volume({{0, 0}, {50, 0.25f}, {100, 0.5f}, {900, 1}, {1000, 0}}, 2, 3);
    EXPECT_TRUE(e.movePoint(cache, 1000, 2, 0, 0.5f, false, false, nullptr, nullptr, 0));
    EXPECT_EQ(e.points[2].level, 0.5f) << "soft level lock without force";
    EXPECT_TRUE(e.movePoint(cache, 1000, 2, 0, 0.5f, false, true, nullptr, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {50, 0.5f}, {100, 1}, {900, 1}, {1000, 0}}));
    EXPECT_FALSE(e.movePoint(cache, 1000, 2, 0, 0.0f, true, true, nullptr, nullptr, 0)) << "no change asked";
    EXPECT_TRUE(e.movePoint(cache, 1000, 2, 0, -1.0f, false, true, nullptr, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {100, 0}, {900, 1}, {1000, 0}}));
}

TEST_F(EnvelopePointEditing, FadeLengthsThroughTheDocument)
{
    TEditContext document;
    TEnvelope e = zeroFades();
    EXPECT_TRUE(e.setFadeInLength(document, 200, 1000, nullptr, 0));
    EXPECT_FALSE(e.setFadeInLength(document, 200, 1000, nullptr, 0));
    EXPECT_TRUE(e.setFadeOutLength(document, 300, 1000, nullptr, 0));
    EXPECT_FALSE(e.setFadeOutLength(document, 300, 1000, nullptr, 0));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {200, 1}, {700, 1}, {1000, 0}}));
    EXPECT_FALSE(RenderedOf(document.cache, e).empty());
}

TEST_F(EnvelopePointEditing, InsertingPoints)
{
    TEnvelope e = Flat(kPan, {{0, 0.5f}, {100, 1.5f}});
    e.points[0].flags |= 0x00500000 | kPointSmooth;
    e.render(cache);
    EXPECT_EQ(e.insertPointOnCurve(cache, 0, -1.0f), -1);
    EXPECT_EQ(e.insertPointOnCurve(cache, 100, -1.0f), -1);
    EXPECT_EQ(e.insertPointOnCurve(cache, 200, -1.0f), -1);
    const int index = e.insertPointOnCurve(cache, 50, -1.0f);
    ASSERT_EQ(index, 1);
    EXPECT_NEAR(e.points[1].level, 0.25f, 0.02f) << "the level of the curve (x^2 from 0), not the straight line";
    EXPECT_EQ(e.points[0].flags & kCurveCodeMask, 0u);
    EXPECT_TRUE(e.points[0].flags & kPointSmooth);
    EXPECT_EQ(e.points[1].flags, kPointRegular | kPointSustain | kPointSmooth);

    EXPECT_EQ(e.insertPoint(50, 1.0f, 0), nullptr) << "an existing point";
    EXPECT_EQ(e.insertPoint(0, 1.0f, 0), nullptr);
    EXPECT_EQ(e.insertPoint(101, 1.0f, 0), nullptr);
    TEnvelopePoint* p = e.insertPoint(75, -1.0f, kPointSelected);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, kSustainInnerFlags | kPointSelected);
    EXPECT_FLOAT_EQ(p->level, (e.points[1].level + 1.5f) / 2);
}

TEST_F(EnvelopePointEditing, SelectionDeleteAndReset)
{
    TEnvelope e = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {400, 0.6f}, {600, 0.8f}, {900, 1}, {1000, 0}}, 2, 5);
    EXPECT_TRUE(e.setAllSelected(true));
    EXPECT_EQ(e.countSelected(false), 7);
    EXPECT_EQ(e.countSelected(true), 5);
    EXPECT_EQ(e.firstSelected(), 1);
    EXPECT_EQ(e.lastSelected(), 5);
    EXPECT_TRUE(e.resetSelectedLevels(cache));
    EXPECT_EQ(e.points[3].level, 1.0f);
    EXPECT_TRUE(e.deleteSelectedPoints(cache));
    EXPECT_EQ(e.points.size(), 4) << "section starts, ends and junctions stay";
    EXPECT_TRUE(e.deselectAll());
    EXPECT_FALSE(e.deselectAll());
    EXPECT_FALSE(e.deleteSelectedPoints(cache));

    TEnvelope s = Volume({{0, 0}, {50, 0.5f}, {100, 1}, {400, 0.6f}, {600, 0.8f}, {900, 1}, {950, 0.5f}, {1000, 0}}, 2, 5);
    s.selectFirst();
    EXPECT_EQ(s.firstSelected(), 1);
    EXPECT_EQ(s.selectPrevious(false), -1) << "the fade-in start is never selected";
    EXPECT_EQ(s.selectNext(true), 2);
    EXPECT_EQ(s.firstSelected(), 1) << "query only";
    EXPECT_EQ(s.selectNext(false), 2);
    EXPECT_EQ(s.countSelected(false), 1);
    s.deselectAll();
    s.points[6].flags |= kPointSelected;
    EXPECT_EQ(s.selectNext(false), -1) << "the point before the fade-out end";
    EXPECT_EQ(s.selectPrevious(false), 5);
    s.points[3].flags |= kPointSelected;
    const auto neighbours = s.selectedNeighbours(450);
    ASSERT_EQ(neighbours.size(), 2);
    EXPECT_EQ(neighbours[0].position, 400);
    EXPECT_EQ(neighbours[1].position, 900);
    EXPECT_EQ(s.selectedNeighbours(1000).size(), 1);
}

TEST_F(EnvelopePointEditing, MovingTheSelection)
{
    TEnvelope e = Flat(kPan, {{0, 1}, {100, 1}, {200, 1}, {300, 1}});
    e.points[3].flags |= kPointSelected;
    auto [moved, asked] = e.moveSelectedPoints(cache, 300, 10, 0.0f, false);
    EXPECT_FALSE(moved) << "the last point is selected";
    EXPECT_FALSE(asked);
    e.setAllSelected(false);
    e.points[1].flags |= kPointSelected;
    std::tie(moved, asked) = e.moveSelectedPoints(cache, 300, 150, 1.0f, true);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(asked) << "a factor of 1 asks nothing";
    EXPECT_EQ(e.points[1].position, 199) << "stops before the unselected neighbour";
    std::tie(moved, asked) = e.moveSelectedPoints(cache, 300, 0, 0.5f, true);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(asked);
    EXPECT_EQ(e.points[1].level, 0.5f);

    TEnvelope small = Volume({{0, 0}, {1000, 0}}, 5, 6);
    EXPECT_EQ(small.moveSelectedPoints(cache, 1000, 5, 0.0f, false), (std::pair<bool, bool>{false, false}));
}

TEST_F(EnvelopePointEditing, SustainLevels)
{
    TEnvelope e = Volume({{0, 0}, {50, 0.25f}, {100, 0.5f}, {500, 0.4f}, {900, 0.5f}, {950, 0.25f}, {1000, 0}}, 2, 4);
    EXPECT_TRUE(e.changeSustainLevel(cache, 2.0f, true));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {50, 0.5f}, {100, 1}, {500, 0.8f}, {900, 1}, {950, 0.5f}, {1000, 0}}));
    EXPECT_TRUE(e.resetSustain(cache));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {50, 0.5f}, {100, 1}, {900, 1}, {950, 0.5f}, {1000, 0}}));
    EXPECT_FALSE(e.resetSustain(cache)) << "already flat";
    EXPECT_TRUE(e.changeSustainLevel(cache, -1.0f, false));
    EXPECT_EQ(PointsOf(e), (TPairs{{0, 0}, {100, 0}, {900, 0}, {1000, 0}})) << "fades of a silent sustain go";
    TEnvelope pan = Flat(kPan, {{0, 1}, {10, 1}});
    EXPECT_FALSE(pan.resetSustain(cache));
}

} // namespace
