#include "source/wave_view/envelope_editor.h"

#include "envelope_editor_test_window.h"

#include "foundation/numbers/number_text.h"
#include "tests/support/modal_script.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using EnvelopeEditorTest = EnvelopeEditorWindow;

QToolButton* EnvelopeEditorButton(TWaveEnvelopeControl* control, QToolButton* Ui_WaveEnvelopeControl::*member)
{
    return control->*member;
}

} // namespace

TEST_F(EnvelopeEditorTest, ButtonsSignalEveryChangeAndRecordUndoOnlyWhenTheEnvelopeChanged)
{
    struct TCase
    {
        const char* name;
        std::initializer_list<std::pair<double, float>> points;
        std::initializer_list<int> selected;
        QToolButton* Ui_WaveEnvelopeControl::*button;
        int undoSteps;
        std::vector<double> positions; // after the click, before the next paint
        std::vector<float> levels;
        std::vector<int> selectedAfter;
    };
    const TCase cases[] = {
        {"flip vertically, nothing off neutral", {{0, 1.0f}, {500, 1.0f}, {999, 1.0f}}, {},
         &Ui_WaveEnvelopeControl::m_flipVertically, 0, {0, 500, 999}, {1.0f, 1.0f, 1.0f}, {}},
        {"flip vertically", {{0, 1.0f}, {500, 0.5f}, {999, 1.5f}}, {}, &Ui_WaveEnvelopeControl::m_flipVertically, 1,
         {0, 500, 999}, {1.0f, 1.5f, 0.5f}, {}},
        {"flip horizontally", {{0, 0.5f}, {300, 1.5f}, {999, 1.0f}}, {},
         &Ui_WaveEnvelopeControl::m_flipHorizontally, 1, {0, 699, 999}, {1.0f, 1.5f, 0.5f}, {}},
        {"reset whole", {{0, 1.0f}, {500, 0.5f}, {999, 1.0f}}, {1}, &Ui_WaveEnvelopeControl::m_resetWholeEnvelope, 1,
         {0, 1000}, {1.0f, 1.0f}, {}},
        {"delete the selected inner point", {{0, 1.0f}, {500, 0.6f}, {999, 1.0f}}, {1},
         &Ui_WaveEnvelopeControl::m_deleteSelectedPoints, 1, {0, 999}, {1.0f, 1.0f}, {}},
        {"delete with only the first point selected", {{0, 0.5f}, {500, 0.5f}, {999, 1.0f}}, {0},
         &Ui_WaveEnvelopeControl::m_deleteSelectedPoints, 0, {0, 500, 999}, {0.5f, 0.5f, 1.0f}, {0}},
        {"reset the selected points", {{0, 0.5f}, {500, 0.5f}, {999, 1.5f}}, {1, 2},
         &Ui_WaveEnvelopeControl::m_resetSelectedPoints, 1, {0, 500, 999}, {0.5f, 1.0f, 1.0f}, {1, 2}},
        {"smoothing", {{0, 1.0f}, {500, 0.5f}, {999, 1.0f}}, {}, &Ui_WaveEnvelopeControl::m_smoothEnvelope, 1,
         {0, 500, 999}, {1.0f, 0.5f, 1.0f}, {}},
        {"deselect", {{0, 1.0f}, {500, 0.5f}, {999, 1.0f}}, {0, 1}, &Ui_WaveEnvelopeControl::m_deselectPoints, 0,
         {0, 500, 999}, {1.0f, 0.5f, 1.0f}, {}},
    };
    bool attached = false;
    for (const TCase& c : cases) {
        m_envelopes = {MakeEditorEnvelope(c.points, c.selected)};
        // What a preset keeps of the list: its envelopes must not change.
        const TEnvelopeList presetCopy = m_envelopes;
        const std::vector<float> presetLevels = levels();
        if (!attached) {
            attach(TWaveEnvelopeScene::Semitones);
            attached = true;
        } else {
            m_control->refresh();
        }
        const int undoBefore = undoSteps();
        const int signalsBefore = m_signals;
        QToolButton* button = EnvelopeEditorButton(m_control, c.button);
        ASSERT_TRUE(button->isEnabled()) << c.name;
        button->click();

        EXPECT_EQ(undoSteps() - undoBefore, c.undoSteps) << c.name;
        EXPECT_EQ(m_signals - signalsBefore, 1) << c.name;
        EXPECT_EQ(positions(), c.positions) << c.name;
        EXPECT_EQ(levels(), c.levels) << c.name;
        EXPECT_EQ(selected(), c.selectedAfter) << c.name;
        std::vector<float> keptLevels;
        for (const TEnvelopePoint& p : presetCopy[0]->points)
            keptLevels.push_back(p.level);
        EXPECT_EQ(keptLevels, presetLevels) << c.name << ": the preset's copy changed";
        if (button == m_control->m_smoothEnvelope) {
            for (const TEnvelopePoint& p : envelope().points)
                EXPECT_TRUE(p.flags & kPointSmooth) << c.name;
            EXPECT_TRUE(m_control->m_smoothEnvelope->isChecked()) << c.name;
        }
    }
}

TEST_F(EnvelopeEditorTest, ButtonStatesFollowTheSelectionAndTheStacks)
{
    struct TCase
    {
        const char* name;
        std::initializer_list<std::pair<double, float>> points;
        std::initializer_list<int> selected;
        bool deselect; // also reset selected
        bool deleteSelected;
        bool modified; // flips and reset whole
    };
    const TCase cases[] = {
        {"neutral, nothing selected", {{0, 1.0f}, {999, 1.0f}}, {}, false, false, false},
        {"only the first point selected", {{0, 1.0f}, {999, 1.0f}}, {0}, true, true, false},
        {"an inner point off neutral", {{0, 1.0f}, {400, 0.2f}, {999, 1.0f}}, {}, false, false, true},
        {"neutral levels, three points", {{0, 1.0f}, {400, 1.0f}, {999, 1.0f}}, {1}, true, true, true},
    };
    bool attached = false;
    for (const TCase& c : cases) {
        m_envelopes = {MakeEditorEnvelope(c.points, c.selected)};
        if (!attached) {
            attach(TWaveEnvelopeScene::Gain);
            attached = true;
        } else {
            m_control->refresh();
        }
        EXPECT_EQ(m_control->m_deselectPoints->isEnabled(), c.deselect) << c.name;
        EXPECT_EQ(m_control->m_resetSelectedPoints->isEnabled(), c.deselect) << c.name;
        EXPECT_EQ(m_control->m_deleteSelectedPoints->isEnabled(), c.deleteSelected) << c.name;
        EXPECT_EQ(m_control->m_flipVertically->isEnabled(), c.modified) << c.name;
        EXPECT_EQ(m_control->m_flipHorizontally->isEnabled(), c.modified) << c.name;
        EXPECT_EQ(m_control->m_resetWholeEnvelope->isEnabled(), c.modified) << c.name;
        EXPECT_FALSE(m_control->m_undo->isEnabled()) << c.name;
        EXPECT_FALSE(m_control->m_redo->isEnabled()) << c.name;
    }
}

TEST_F(EnvelopeEditorTest, UndoAndRedoSwapWholeListsAndSignal)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}}),
                   MakeEditorEnvelope({{0, 1.5f}, {999, 0.5f}})};
    attach(TWaveEnvelopeScene::Gain);
    const TEnvelopeList original = m_envelopes;

    m_control->m_flipVertically->click();
    const TEnvelopeList flipped = m_envelopes;
    ASSERT_FALSE(SameEnvelopeLists(flipped, original));
    EXPECT_TRUE(m_control->m_undo->isEnabled());
    EXPECT_FALSE(m_control->m_redo->isEnabled());

    int signalsBefore = m_signals;
    m_control->m_undo->click();
    EXPECT_TRUE(SameEnvelopeLists(m_envelopes, original));
    EXPECT_EQ(m_signals - signalsBefore, 1);
    EXPECT_FALSE(m_control->m_undo->isEnabled());
    EXPECT_TRUE(m_control->m_redo->isEnabled());

    m_control->m_redo->click();
    EXPECT_TRUE(SameEnvelopeLists(m_envelopes, flipped));
    EXPECT_EQ(m_control->m_undo->isEnabled(), true);
    EXPECT_EQ(m_control->m_redo->isEnabled(), false);

    // Nothing left to redo: nothing changes, the signal still comes.
    signalsBefore = m_signals;
    scene()->_Redo();
    EXPECT_TRUE(SameEnvelopeLists(m_envelopes, flipped));
    EXPECT_EQ(m_signals - signalsBefore, 1);

    // A new step empties the redo stack.
    m_control->m_undo->click();
    m_control->m_flipHorizontally->click();
    EXPECT_FALSE(m_control->m_redo->isEnabled());
}

TEST_F(EnvelopeEditorTest, SelectionAloneIsNoUndoStep)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    const TEnvelopeList selectedNone = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    m_envelopes[0]->points[1].flags |= kPointSelected | 0x80000000u;
    EXPECT_TRUE(SameEnvelopeLists(m_envelopes, {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})}));
    attach(TWaveEnvelopeScene::Gain);
    EXPECT_FALSE(scene()->recordUndoStep(selectedNone));
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(EnvelopeEditorTest, SmoothingWarnsOnlyWhenTurnedOnForTwoPoints)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        m_control->m_smoothEnvelope->click();
        ASSERT_EQ(script.shown(), 1);
        EXPECT_EQ(script.texts[0], QStringLiteral("The smoothing mode has been activated, but you should create at "
                                                  "least one additional point for this mode to become effective."));
        EXPECT_TRUE(envelope().points[0].flags & kPointSmooth) << "the flag stays on after the message";
    }
    {
        TModalScript script;
        m_control->m_smoothEnvelope->click();
        QTest::qWait(20);
        EXPECT_EQ(script.shown(), 0);
        EXPECT_FALSE(envelope().points[0].flags & kPointSmooth);
    }
}

TEST_F(EnvelopeEditorTest, ResetKeepsSmoothingWithoutAMessage)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {400, 0.3f}, {700, 1.7f}, {999, 1.0f}})};
    for (TEnvelopePoint& p : m_envelopes[0]->points)
        p.flags |= kPointSmooth;
    attach(TWaveEnvelopeScene::Gain);
    TModalScript script;
    m_control->m_resetWholeEnvelope->click();
    QTest::qWait(20);
    EXPECT_EQ(script.shown(), 0);
    ASSERT_EQ(envelope().points.size(), 2);
    EXPECT_TRUE(envelope().points[0].flags & kPointSmooth);
    EXPECT_TRUE(envelope().points[1].flags & kPointSmooth);
    EXPECT_EQ(undoSteps(), 1) << "reset and re-toggle are one step";

    // Painting fits the reset envelope to the range again.
    paint();
    EXPECT_EQ(positions(), (std::vector<double>{0.0, double(kFrames - 1)}));
}

TEST_F(EnvelopeEditorTest, WithoutAnActiveFileTheSceneIsInactive)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {500, 0.5f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    GetWaveNotificationCenter()->setActiveView(nullptr);
    paint();
    EXPECT_FALSE(scene()->isActive());
    EXPECT_EQ(m_control->shownWave(), nullptr);
    EXPECT_EQ(m_control->ruler()->middleLine(), 0);

    const QPoint at(scene()->width() / 2, scene()->height() / 2);
    const TEnvelopePointerInfo info = scene()->pointerInfo(at);
    EXPECT_EQ(info.kind, TEnvelopePointerInfo::kScene);
    EXPECT_EQ(info.position, 0);
    EXPECT_EQ(info.value, 0.0f);
    EXPECT_TRUE(m_control->infoTextFor(100, 0.5).isEmpty());

    press(at);
    EXPECT_EQ(scene()->mouseObserver()->action(), nullptr) << "no tool while inactive";
    release(at);

    // The file comes back: the next paint shows it again.
    GetWaveNotificationCenter()->setActiveView(m_view);
    paint();
    EXPECT_TRUE(scene()->isActive());
    EXPECT_EQ(m_control->shownWave(), m_wave.get());
    EXPECT_EQ(scene()->shownRange().first, 0);
    EXPECT_EQ(scene()->shownRange().last, kFrames - 1);
    EXPECT_NE(m_control->ruler()->middleLine(), 0);
}

TEST_F(EnvelopeEditorTest, NotificationsOfTheFileAreSignalled)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Gain);
    const int before = m_signals;
    TWaveNotificationCenter* centre = GetWaveNotificationCenter();
    emit centre->signalUpdatedWave();
    emit centre->signalWaveSelectionChanged(m_wave.get(), BUserAction(true));
    emit centre->signalUpdatedPeakFile();
    EXPECT_EQ(m_signals - before, 3);
}

TEST(EnvelopeEditorValues, MarginsFollowTheLaneHeight)
{
    const struct
    {
        int32_t height;
        int32_t margin;
    } cases[] = {{0, 0}, {39, 0}, {40, 4}, {99, 4}, {100, 8}, {400, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(EnvelopeValueMargin(c.height), c.margin) << c.height;
}

TEST(EnvelopeEditorValues, OneLaneMapsItsUsableHeightToMinusOneThroughOne)
{
    TWaveZoning zoning;
    zoning.top = 16;
    zoning.bottom = 216;
    TZoningLane lane;
    lane.height = 200;
    lane.innerHeight = 100;
    lane.bottom = 216;
    zoning.lanes.push_back(lane);
    const TEnvelopeValueMap map = EnvelopeValueMapOf(zoning);
    EXPECT_EQ(map.half, 42.0); // 100 / 2 - 8
    EXPECT_EQ(map.bottom, 208.0);
    EXPECT_DOUBLE_EQ(map.valueAt(208.0), -1.0);
    EXPECT_DOUBLE_EQ(map.valueAt(208.0 - 42.0), 0.0);
    EXPECT_DOUBLE_EQ(map.valueAt(208.0 - 84.0), 1.0);
    EXPECT_DOUBLE_EQ(map.valueAt(0.0), 1.0) << "limited above";
    EXPECT_DOUBLE_EQ(map.valueAt(400.0), -1.0) << "limited below";
}

TEST(EnvelopeEditorValues, ZoomFitsTheRangeToTheWidth)
{
    const struct
    {
        int64_t length;
        int32_t width;
        double samplesPerPixel;
    } cases[] = {
        {10, 700, 1.0 / 70.0}, // zoomed in, whole pixels per sample
        {699, 700, 1.0},
        {700, 700, 2.0},
        {7000, 700, 11.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EnvelopeSceneZoom(c.length, c.width, 1.0).samplesPerPixelRatio(), c.samplesPerPixel)
            << c.length << " in " << c.width;
    }
}

TEST(EnvelopeEditorValues, ValueTextsOfEveryScale)
{
    const struct
    {
        int32_t kind;
        double v;
        double sceneRange;
        double rulerRange;
        QString text;
    } cases[] = {
        {TWaveEnvelopeScene::Semitones, 0.5, 12.0, 12.0, QStringLiteral("6")},
        {TWaveEnvelopeScene::Semitones, -0.25, 1.0, 1.0, QStringLiteral("-0.25")},
        {TWaveEnvelopeScene::Semitones, 0.001, 1.0, 1.0, QStringLiteral("0")},
        {TWaveEnvelopeScene::Proportion, 0.0, 1.0, 1.0, QStringLiteral("50:50")},
        {TWaveEnvelopeScene::Proportion, 1.0, 1.0, 1.0, QStringLiteral("0:100")},
        {TWaveEnvelopeScene::Proportion, -1.0, 1.0, 1.0, QStringLiteral("100:0")},
        {TWaveEnvelopeScene::Ratio, 0.0, 1.0, 400.0, QStringLiteral("100%")},
        {TWaveEnvelopeScene::Ratio, 1.0, 1.0, 400.0, QStringLiteral("400%")},
        {TWaveEnvelopeScene::Ratio, -1.0, 1.0, 400.0, QStringLiteral("25%")},
        {TWaveEnvelopeScene::Ratio, -1.0, 1.0, 2000.0, QStringLiteral("5%")},
        {TWaveEnvelopeScene::Gain, 0.0, 1.0, 1.0, LevelToString(1.0, 1, 513)},
        {TWaveEnvelopeScene::Gain, -0.5, 1.0, 1.0, LevelToString(0.5, 1, 513)},
        {TWaveEnvelopeScene::Percent, 1.0, 2.0, 1.0, LevelToString(4.0, 1, 513)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvelopeValueText(c.kind, c.v, c.sceneRange, c.rulerRange), c.text) << c.kind << " " << c.v;
}

TEST_F(EnvelopeEditorTest, InformationTextShowsPositionAndValue)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    scene()->range = 12.0;
    EXPECT_TRUE(m_control->infoTextFor(441, 0.5).startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(m_control->infoTextFor(441, 0.5).endsWith(QStringLiteral(" / 6 semitones")))
        << m_control->infoTextFor(441, 0.5).toStdString();

    m_control->setEnvelopes(&m_envelopes, TWaveEnvelopeScene::Ratio);
    m_control->ruler()->_SetScale(400.0);
    EXPECT_EQ(m_control->infoTextFor(441, 1.0), QStringLiteral("400%")) << "the ratio scale shows no position";

    m_control->setEnabled(false);
    EXPECT_TRUE(m_control->infoTextFor(441, 1.0).isEmpty());
}

TEST(EnvelopeEditorValues, RulerLabelsOfEveryScale)
{
    // 100 pixels between top and bottom: halves of 50 pixels, 2 steps.
    const int32_t top = 16;
    const int32_t bottom = 116;
    const struct
    {
        int32_t kind;
        double range;
        // Top, middle and bottom labels (kind 4: bottom, middle step, top).
        QString top;
        QString middle;
        QString bottom;
    } cases[] = {
        {TWaveEnvelopeScene::Semitones, 12.0, QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("-12")},
        {TWaveEnvelopeScene::Semitones, 1.0, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")},
        {TWaveEnvelopeScene::Semitones, 0.5, QStringLiteral("0.5"), QStringLiteral("0"), QStringLiteral("-0.5")},
        {TWaveEnvelopeScene::Gain, 1.0, LevelToString(2.0, 1, 513), LevelToString(1.0, 1, 513),
         LevelToString(0.0, 1, 513)},
        {TWaveEnvelopeScene::Proportion, 1.0, QStringLiteral("0:100"), QStringLiteral("50:50"),
         QStringLiteral("100:0")},
        {TWaveEnvelopeScene::Ratio, 400.0, QStringLiteral("400%"), QStringLiteral("100%"), QStringLiteral("25%")},
        {TWaveEnvelopeScene::Percent, 2.0, QStringLiteral("200%"), QString(), QStringLiteral("0%")},
        {7, 12.0, QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("-12")},
    };
    for (const auto& c : cases) {
        const int32_t kind = c.kind >= 1 && c.kind <= 4 ? c.kind : 0;
        const std::vector<TEnvelopeRulerTick> ticks = EnvelopeRulerTicks(kind, c.range, top, bottom, 0);
        ASSERT_FALSE(ticks.empty()) << c.kind;
        const auto highest = std::min_element(ticks.begin(), ticks.end(),
                                              [](const auto& a, const auto& b) { return a.y < b.y; });
        const auto lowest = std::max_element(ticks.begin(), ticks.end(),
                                             [](const auto& a, const auto& b) { return a.y < b.y; });
        EXPECT_EQ(highest->y, top) << c.kind;
        EXPECT_EQ(lowest->y, bottom) << c.kind;
        EXPECT_EQ(highest->label, c.top) << c.kind;
        EXPECT_EQ(lowest->label, c.bottom) << c.kind;
        if (!c.middle.isEmpty()) {
            EXPECT_EQ(ticks.front().y, (top + bottom) / 2) << c.kind;
            EXPECT_EQ(ticks.front().label, c.middle) << c.kind;
        }
        for (const TEnvelopeRulerTick& tick : ticks)
            EXPECT_LT(std::abs(tick.minorY - tick.y), 25) << c.kind;
    }
}

TEST(EnvelopeEditorValues, RulerTicksAreAtLeast24PixelsApartAndSurviveAShortRuler)
{
    const std::vector<TEnvelopeRulerTick> ticks = EnvelopeRulerTicks(TWaveEnvelopeScene::Semitones, 2.0, 16, 316, 0);
    // 150-pixel halves: 6 steps of 25 pixels each side.
    ASSERT_EQ(ticks.size(), 13u);
    EXPECT_EQ(ticks[1].y, 166 - 25);
    EXPECT_EQ(ticks[2].y, 166 + 25);
    // A ruler shorter than one step still labels its middle and ends.
    EXPECT_EQ(EnvelopeRulerTicks(TWaveEnvelopeScene::Semitones, 1.0, 16, 36, 0).size(), 3u);
    EXPECT_TRUE(EnvelopeRulerTicks(TWaveEnvelopeScene::Semitones, 1.0, 16, 16, 0).empty());
}

TEST_F(EnvelopeEditorTest, RulerScaleRepaintsTheSceneButKeepsItsRange)
{
    m_envelopes = {MakeEditorEnvelope({{0, 1.0f}, {999, 1.0f}})};
    attach(TWaveEnvelopeScene::Semitones);
    EXPECT_EQ(m_control->ruler()->scaleKind(), TWaveEnvelopeScene::Semitones);
    m_control->ruler()->_SetScale(7.0);
    EXPECT_EQ(m_control->ruler()->range(), 7.0);
    EXPECT_EQ(scene()->range, 1.0);
    EXPECT_TRUE(scene()->viewContext().repaintNeeded);
    paint();
    EXPECT_FALSE(scene()->viewContext().repaintNeeded);
}
