#include "source/wave_view/envelope_editor_tools.h"

#include "envelope_editor_test_window.h"

#include "source/wave_view/wave_scene_pointer.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

using EnvelopeToolsTest = EnvelopeEditorWindow;

// Replaces the painter's screen points of the first envelope, so a hit
// test sees exactly this geometry.
void SetEnvelopeToolsScreenPoints(TWaveEnvelopeScene* scene, const TEnvelope& envelope,
                                  std::vector<QPointF> points)
{
    TWaveEnvelopePointCache::TEntry* entry = scene->viewContext().screenPoints.find(envelope.uid);
    ASSERT_NE(entry, nullptr);
    entry->start = 0;
    entry->upper.clear();
    entry->lower = std::move(points);
}

} // namespace

TEST_F(EnvelopeToolsTest, NearPointsPickTheOneRightOfThePointer)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {100, 1.0f}, {103, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    SetEnvelopeToolsScreenPoints(scene(), envelope(), {{10, 100}, {200, 100}, {203, 100}, {400, 100}});
    const struct
    {
        const char* name;
        QPoint at;
        int32_t kind;
        int32_t point;
    } cases[] = {
        {"on the left point's centre", {200, 100}, TEnvelopeHit::kPoint, 2},
        {"between the centres", {201, 100}, TEnvelopeHit::kPoint, 2},
        {"on the right point's centre", {203, 100}, TEnvelopeHit::kPoint, 2},
        {"left of the left centre", {199, 100}, TEnvelopeHit::kPoint, 1},
        {"right of both", {206, 103}, TEnvelopeHit::kPoint, 2},
        {"below both boxes", {201, 105}, TEnvelopeHit::kSegment, 1},
        {"far from every point and line", {300, 150}, TEnvelopeHit::kNothing, -1},
    };
    for (const auto& c : cases) {
        const TEnvelopeHit hit = scene()->hitTest(c.at);
        EXPECT_EQ(hit.kind, c.kind) << c.name;
        EXPECT_EQ(hit.pointIndex, c.point) << c.name;
        if (hit.kind == TEnvelopeHit::kPoint) {
            EXPECT_EQ(hit.envelopeId, envelope().objectId()) << c.name;
            EXPECT_EQ(hit.hitBox.size(), QSize(9, 9)) << c.name;
        }
    }
}

TEST_F(EnvelopeToolsTest, SegmentsAreHitWithinSixPixels)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    SetEnvelopeToolsScreenPoints(scene(), envelope(), {{100, 100}, {200, 200}, {300, 100}});
    const struct
    {
        const char* name;
        QPoint at;
        bool hit;
        int32_t point;
    } cases[] = {
        {"on the slope", {150, 150}, true, 0},
        {"5.7 pixels off the slope", {154, 146}, true, 0},
        {"7.1 pixels off the slope", {155, 145}, false, -1},
        {"on the second segment", {250, 150}, true, 1},
        {"left of the first point", {40, 100}, false, -1},
    };
    for (const auto& c : cases) {
        const TEnvelopeHit hit = scene()->hitTest(c.at);
        EXPECT_EQ(hit.kind == TEnvelopeHit::kSegment, c.hit) << c.name;
        EXPECT_EQ(hit.pointIndex, c.point) << c.name;
    }
    // The foot is the pointer's projection onto the line.
    EXPECT_EQ(scene()->hitTest({154, 146}).foot, QPoint(150, 150));

    // A horizontal segment: 6 pixels away hits, 7 does not.
    SetEnvelopeToolsScreenPoints(scene(), envelope(), {{100, 100}, {200, 100}, {300, 100}});
    EXPECT_EQ(scene()->hitTest({150, 106}).kind, TEnvelopeHit::kSegment);
    EXPECT_EQ(scene()->hitTest({150, 94}).kind, TEnvelopeHit::kSegment);
    EXPECT_EQ(scene()->hitTest({150, 107}).kind, TEnvelopeHit::kNothing);
    EXPECT_EQ(scene()->hitTest({150, 93}).kind, TEnvelopeHit::kNothing);
}

TEST_F(EnvelopeToolsTest, PointerInformationNamesTheCursor)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    const QPoint inner = pointPixel(1);
    const QPoint first = pointPixel(0) + QPoint(1, 0);
    const QPoint segment = segmentMiddle(1);
    const struct
    {
        const char* name;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        int32_t kind;
        const char* cursor;
    } cases[] = {
        {"inner point", inner, {}, TEnvelopePointerInfo::kPoint, "arrow_envelope_drag_cross 32"},
        {"first point, horizontally locked", first, {}, TEnvelopePointerInfo::kPoint,
         "arrow_envelope_drag_vertical 32"},
        {"segment", segment, {}, TEnvelopePointerInfo::kSegment, "arrow_envelope_drag_vertical_focus 32"},
        {"segment with Ctrl", segment, Qt::ControlModifier, TEnvelopePointerInfo::kSegment,
         "arrow_envelope_drag_vertical 32"},
        {"segment with Shift", segment, Qt::ShiftModifier, TEnvelopePointerInfo::kSegment,
         "arrow_envelope_drag_horizontal 32"},
        {"empty scene", QPoint(inner.x(), 20), {}, TEnvelopePointerInfo::kScene, nullptr},
        {"outside", QPoint(-5, -5), {}, TEnvelopePointerInfo::kOutside, nullptr},
    };
    for (const auto& c : cases) {
        EnvelopeEditorModifiers() = c.modifiers;
        const TEnvelopePointerInfo info = scene()->pointerInfo(c.at);
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_STREQ(info.cursor ? info.cursor : "", c.cursor ? c.cursor : "") << c.name;
    }
    EnvelopeEditorModifiers() = {};
    // The value of a point's own height reads back as its level minus one.
    EXPECT_NEAR(scene()->pointerInfo(inner).value, -0.5f, 0.05f);
    EXPECT_GE(scene()->pointerInfo(inner).position, 490);
    EXPECT_LE(scene()->pointerInfo(inner).position, 510);
}

TEST_F(EnvelopeToolsTest, DoubleClicksResetEndsDeleteInnerPointsAndInsertOnSegments)
{
    m_envelopes = {MakeEditorEnvelope({{0, 0.5f}, {500, 1.5f}, {999, 1.5f}})};
    attach(TWaveEnvelopeScene::Semitones);

    const QPoint first = pointPixel(0) + QPoint(1, 0);
    click(first);
    click(first);
    EXPECT_EQ(levels(), (std::vector<float>{1.0f, 1.5f, 1.5f})) << "a start point goes back to neutral";
    EXPECT_EQ(undoSteps(), 1);
    endGesture();
    paint();

    // On the sloped segment: the new point lies on the curve.
    const QPoint onSlope = segmentMiddle(0);
    click(onSlope);
    click(onSlope);
    ASSERT_EQ(envelope().points.size(), 4);
    const TEnvelopePoint& added = envelope().points[1];
    EXPECT_GT(added.position, 200.0);
    EXPECT_LT(added.position, 300.0);
    EXPECT_NEAR(added.level, 1.0f + float(added.position) / 1000.0f, 0.01f);
    EXPECT_EQ(undoSteps(), 2);
    endGesture();
    paint();

    const QPoint inner = pointPixel(1);
    click(inner);
    click(inner);
    EXPECT_EQ(positions(), (std::vector<double>{0, 500, 999})) << "an inner point goes";
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(undoSteps(), 3);
    endGesture();
}

TEST_F(EnvelopeToolsTest, ClickSelectsAndASecondLaterClickClearsTheSelection)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {300, 0.5f}, {600, 1.5f}, {999, 1.0f}}, {2})};
    attach(TWaveEnvelopeScene::Semitones);
    const int before = m_signals;
    click(pointPixel(1));
    EXPECT_EQ(selected(), (std::vector<int>{1})) << "only the clicked point";
    endGesture();
    EXPECT_EQ(m_signals - before, 1) << "the tool's end is signalled";
    EXPECT_EQ(undoSteps(), 0) << "a plain click changes nothing";
    paint();

    click(pointPixel(1));
    EXPECT_TRUE(selected().empty());
    endGesture();
    paint();

    // Ctrl adds without dropping; Shift selects the run up to the nearest selected point.
    click(pointPixel(1));
    endGesture();
    click(pointPixel(3) - QPoint(1, 0), Qt::ControlModifier);
    endGesture();
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    click(pointPixel(2), Qt::ControlModifier);
    endGesture();
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    click(pointPixel(2), Qt::ControlModifier);
    endGesture();
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(EnvelopeToolsTest, ShiftClickSelectsARun)
{
    m_envelopes = {
        MakeEditorEnvelope({{0, 1.0f}, {200, 0.5f}, {400, 1.5f}, {600, 0.5f}, {800, 1.5f}, {999, 1.0f}}, {1})};
    attach(TWaveEnvelopeScene::Semitones);
    click(pointPixel(4), Qt::ShiftModifier);
    endGesture();
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EnvelopeToolsTest, SegmentDragsMoveTheCurveOrTheSegmentsEnds)
{
    struct TCase
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QPoint by;
        float endLevel; // each case starts from its own state
        std::vector<bool> levelRaised;
        std::vector<bool> positionMoved;
    };
    const TCase cases[] = {
        {"plain: the whole curve", {}, {0, -20}, 1.0f, {true, true, true, true}, {false, false, false, false}},
        {"Ctrl: the segment's ends up", Qt::ControlModifier, {0, -20}, 0.9f, {false, true, true, false},
         {false, false, false, false}},
        {"Ctrl+Shift: the segment's ends sideways", Qt::ControlModifier | Qt::ShiftModifier, {30, -20}, 0.8f,
         {false, false, false, false}, {false, true, true, false}},
    };
    const std::vector<double> startPositions = {0, 300, 600, 999};
    bool attached = false;
    for (const TCase& c : cases) {
        m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {300, 1.0f}, {600, 1.0f}, {999, c.endLevel}})};
        const std::vector<float> startLevels = levels();
        if (!attached) {
            attach(TWaveEnvelopeScene::Semitones);
            attached = true;
        } else {
            m_control->refresh();
            paint();
        }
        const int undoBefore = undoSteps();
        const QPoint from = segmentMiddle(1);
        drag(from, from + c.by, c.modifiers);
        endGesture();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(levels()[i] > startLevels[i], c.levelRaised[i]) << c.name << " point " << i;
            EXPECT_EQ(positions()[i] != startPositions[i], c.positionMoved[i]) << c.name << " point " << i;
        }
        if (c.positionMoved[1]) {
            EXPECT_EQ(positions()[2] - positions()[1], 300.0) << c.name << ": both ends by the same amount";
        }
        EXPECT_TRUE(selected().empty()) << c.name << ": the selection goes back";
        EXPECT_EQ(undoSteps() - undoBefore, 1) << c.name;
    }
}

TEST_F(EnvelopeToolsTest, PointDragsStopAtTheLimits)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    const QPoint inner = pointPixel(1);
    drag(inner, inner + QPoint(2000, -2000));
    endGesture();
    EXPECT_EQ(levels()[1], 2.0f);
    EXPECT_EQ(positions()[1], 998.0) << "not onto the end point";
    EXPECT_EQ(positions()[2], 999.0);
    paint();

    const QPoint again = pointPixel(1);
    drag(again, again + QPoint(-2000, 2000));
    endGesture();
    EXPECT_EQ(levels()[1], 0.0f);
    EXPECT_EQ(positions()[1], 1.0);

    // The end point does not move sideways, even when dragged.
    paint();
    const QPoint last = pointPixel(2) - QPoint(1, 0);
    drag(last, last + QPoint(-100, 0));
    endGesture();
    EXPECT_EQ(positions()[2], 999.0);
    EXPECT_EQ(undoSteps(), 2) << "a drag that moved nothing records nothing";
}

TEST_F(EnvelopeToolsTest, GainDragsScaleSoSilenceStaysSilent)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {300, 0.0f}, {600, 0.5f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    const QPoint from = segmentMiddle(2);
    drag(from, from + QPoint(0, -15));
    endGesture();
    const std::vector<float> after = levels();
    EXPECT_EQ(after[1], 0.0f);
    EXPECT_GT(after[3], 1.0f);
    EXPECT_NEAR(after[3] / after[2], 2.0f, 0.001f) << "every level by one ratio";
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(EnvelopeToolsTest, RectangleSelectsThePointsInsideWithoutAnUndoStep)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {250, 1.0f}, {500, 1.0f}, {750, 1.0f}, {999, 1.0f}}, {4})};
    attach(TWaveEnvelopeScene::Semitones);
    const int before = m_signals;
    const QPoint from(pointPixel(1).x() - 10, pointPixel(1).y() - 40);
    const QPoint to(pointPixel(2).x() + 10, pointPixel(2).y() + 40);
    drag(from, to);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
    endGesture();
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_GE(m_signals - before, 2) << "the press's deselection and the tool's end";

    // A press on an empty spot deselects everything.
    paint();
    click(from);
    endGesture();
    EXPECT_TRUE(selected().empty());
}

TEST_F(EnvelopeToolsTest, HoverShowsPositionAndValueUntilThePointerLeaves)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    const QPoint inner = pointPixel(1);
    moveTo(inner);
    const QString text = m_control->m_infoText->text();
    EXPECT_TRUE(text.startsWith(QLatin1Char(' '))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" / "))) << text.toStdString();
    EXPECT_EQ(scene()->cursor().shape(), TWaveHitCursor::named("arrow_envelope_drag_cross 32").cursor().shape());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(scene(), &leave);
    EXPECT_TRUE(m_control->m_infoText->text().isEmpty());
}

TEST_F(EnvelopeToolsTest, DraggingOneOfSeveralSelectedPointsMovesThemAll)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {300, 1.0f}, {600, 1.0f}, {999, 1.0f}}, {1, 2})};
    attach(TWaveEnvelopeScene::Semitones);
    const QPoint from = pointPixel(1);
    drag(from, from + QPoint(20, -20), Qt::ShiftModifier);
    endGesture();
    EXPECT_EQ(levels(), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f})) << "Shift keeps the levels";
    EXPECT_NE(positions()[1], 300.0);
    EXPECT_EQ(positions()[2] - positions()[1], 300.0);
    paint();

    const QPoint again = pointPixel(1);
    drag(again, again + QPoint(0, -20));
    endGesture();
    EXPECT_GT(levels()[1], 1.0f);
    EXPECT_EQ(levels()[1], levels()[2]);
    EXPECT_EQ(levels()[0], 1.0f);
    EXPECT_EQ(levels()[3], 1.0f);
}

TEST_F(EnvelopeToolsTest, EditorGoesWhileAToolWaitsForAFurtherClick)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    click(pointPixel(1));
    ASSERT_NE(scene()->mouseObserver()->action(), nullptr);
    delete m_control;
    m_control = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_envelopes[0]->points.size(), 3);
}
