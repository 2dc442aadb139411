#include "source/wave_view/wave_level_ruler.h"

#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_styles.h"
#include "source/wave_view/wave_display_style.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_view_snapshot.h"

#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "tests/support/pump_until.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>

#include <QtGui/QCursor>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A lane as the scene maps a waveform: the middle row is 0, the inner
// half-height is full scale at zoom 1.
TLevelRulerLane LevelRulerTestLane(int32_t top, int32_t height, double zoom)
{
    TLevelRulerLane lane;
    lane.top = top;
    lane.bottom = top + height - 1;
    lane.verticalZoom = zoom;
    const int32_t middle = top + height / 2;
    const int32_t half = height / 2;
    lane.valueAtY = [=](int32_t y) -> std::optional<double> {
        if (half <= 0)
            return std::nullopt;
        return double(middle - y) / (double(half) * zoom);
    };
    lane.yOfValue = [=](double value) -> std::optional<int32_t> {
        if (half <= 0)
            return std::nullopt;
        return int32_t(middle - std::lround(double(half) * zoom * value));
    };
    return lane;
}

QStringList LevelRulerTestLabels(const std::vector<TLevelRulerTick>& ticks)
{
    QStringList labels;
    for (const TLevelRulerTick& tick : ticks)
        labels << tick.label;
    return labels;
}

} // namespace

TEST(LevelRulerUnits, ShownUnitAndLabelFollowTheDisplayMode)
{
    const struct
    {
        int32_t unit;
        int32_t displayType;
        const char* label;
    } cases[] = {
        {kLevelUnitDb, kWaveformDisplay, "dB "},
        {kLevelUnitPercent, kWaveformDisplay, "%  "},
        {kLevelUnitNormalized, kRainbowDisplay, "N  "},
        {kLevelUnit16Bit, kWaveformDisplay, "s16  "},
        {kLevelUnit24Bit, kWaveformDisplay, "s24  "},
        {kLevelUnit16Bit, 3, "dB "},
        {kLevelUnitPercent, kSpectrogramDisplay, "Hz  "},
        {kLevelUnitDb, kWaveletDisplay, "Hz  "},
        {42, kWaveformDisplay, "s24  "}, // a damaged stored unit stays a level unit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelRulerUnitLabel(LevelRulerShownUnit(c.unit, c.displayType)), QString::fromUtf8(c.label))
            << c.unit << " " << c.displayType;
    }
}

TEST(LevelRulerText, ValuesInEachUnit)
{
    const struct
    {
        double value;
        int32_t unit;
        int32_t digits;
        int32_t decimals;
        const char* text;
        int32_t writtenDecimals;
    } cases[] = {
        {0.5, kLevelUnitDb, 3, 0, "-6.02", 2},
        {1.0, kLevelUnitDb, 3, 0, "0", 0},
        {2.0, kLevelUnitDb, 3, 0, "+6.02", 2},
        {0.0, kLevelUnitDb, 3, 0, "0", 0},
        {1e-12, kLevelUnitDb, 3, 0, "-∞", 0},
        {0.5, kLevelUnitPercent, 3, 0, "50", 0},
        {0.25, kLevelUnitNormalized, 3, 0, "0.25", 2},
        {0.5, kLevelUnitNormalized, 3, 2, "0.50", 2},
        {-1.0, kLevelUnitNormalized, 3, 1, "-1.0", 1},
        // full scale is one step above the largest sample
        {1.0, kLevelUnit16Bit, 2, 0, "32767", 0},
        {1.0, kLevelUnit24Bit, 2, 0, "8388607", 0},
        {-1.0, kLevelUnit16Bit, 2, 0, "-32768", 0},
        {0.5, kLevelUnit16Bit, 2, 0, "16384", 0},
        {0.0001, kLevelUnit16Bit, 2, 0, "3.3", 1},
    };
    for (const auto& c : cases) {
        const TLevelRulerText text = LevelRulerValueText(c.value, c.unit, c.digits, c.decimals);
        EXPECT_EQ(text.text, QString::fromUtf8(c.text)) << c.value << " unit " << c.unit;
        EXPECT_EQ(text.decimals, c.writtenDecimals) << c.value << " unit " << c.unit;
    }
}

TEST(LevelRulerScale, LabelSlotsAndNiceSteps)
{
    EXPECT_EQ(LevelRulerLabelSlots(100, 12, false), 4);
    EXPECT_EQ(LevelRulerLabelSlots(100, 12, true), 6);
    EXPECT_EQ(LevelRulerLabelSlots(30, 12, false), 1); // too low for two labels
    EXPECT_EQ(LevelRulerLabelSlots(0, 12, false), 0);
    EXPECT_EQ(LevelRulerLabelSlots(100, 0, false), 0);

    const struct
    {
        int32_t labelSlots;
        double zoom;
        bool fixedRange;
        double step;
    } cases[] = {
        {4, 1.0, false, 0.5},
        {8, 1.0, false, 0.5},   // exactly twice the raw step stays
        {10, 1.0, false, 0.25}, // 0.5 would be more than twice 0.2
        {2, 1.0, false, 2.5},
        {4, 4.0, false, 0.25},
        {4, 8.0, true, 0.5}, // display mode 3 ignores the zoom
        {4, 1048576.0, false, 5e-7},
        {4, 0.0, false, 0.5}, // a broken zoom counts as 1
        {0, 1.0, false, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LevelRulerNiceStep(c.labelSlots, c.zoom, c.fixedRange), c.step, c.step * 1e-9) << c.labelSlots << " " << c.zoom;
}

TEST(LevelRulerScale, TicksByUnitZoomAndLaneHeight)
{
    const struct
    {
        int32_t unit;
        double zoom;
        int32_t height;
        double step;
        QStringList labels;
        std::vector<int32_t> ys;
    } cases[] = {
        // zero is written bare, whatever the others' decimals
        {kLevelUnitNormalized, 1.0, 100, 0.5, {"1.5", "1.0", "0.5", "0", "-0.5", "-1.0", "-1.5"},
         {-25, 0, 25, 50, 75, 100, 125}},
        {kLevelUnitPercent, 1.0, 100, 0.5, {"150", "100", "50", "0", "-50", "-100", "-150"},
         {-25, 0, 25, 50, 75, 100, 125}},
        // zoomed in four times: the same rows hold a quarter of the range
        {kLevelUnitNormalized, 4.0, 100, 0.125, {"0.375", "0.250", "0.125", "0", "-0.125", "-0.250", "-0.375"},
         {-25, 0, 25, 50, 75, 100, 125}},
        {kLevelUnit16Bit, 1.0, 200, 0.5, {"32767", "16384", "0", "-16384", "-32768"}, {0, 50, 100, 150, 200}},
        // dB ticks sit on the whole dB values; zero is minus infinity
        {kLevelUnitDb, 1.0, 100, 0.5, {"+4", "0", "-6", "dB -∞", "-6", "0", "+4"}, {-29, 0, 25, 50, 75, 100, 129}},
    };
    for (const auto& c : cases) {
        std::vector<TLevelRulerTick> ticks;
        LevelRulerTicks(LevelRulerTestLane(0, c.height, c.zoom), c.unit, c.step, ticks);
        LevelRulerAlignLabels(ticks, c.unit);
        // The outer ticks of a lane reach the margin: trim to those the table lists.
        while (qsizetype(ticks.size()) > c.labels.size()) {
            ticks.erase(ticks.begin());
            if (qsizetype(ticks.size()) > c.labels.size())
                ticks.pop_back();
        }
        EXPECT_EQ(LevelRulerTestLabels(ticks), c.labels) << "unit " << c.unit << " zoom " << c.zoom;
        std::vector<int32_t> ys;
        for (const TLevelRulerTick& tick : ticks)
            ys.push_back(tick.y);
        EXPECT_EQ(ys, c.ys) << "unit " << c.unit << " zoom " << c.zoom;
    }
}

TEST(LevelRulerScale, DbLabelsAreNotRepeated)
{
    // Near full scale many steps round to the same whole dB value.
    std::vector<TLevelRulerTick> ticks;
    LevelRulerTicks(LevelRulerTestLane(0, 400, 1.0), kLevelUnitDb, 0.05, ticks);
    ASSERT_GT(ticks.size(), 10u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NE(ticks[i].label, ticks[i - 1].label) << i;
    // Each tick's row is the row of its own (rounded) level.
    for (const TLevelRulerTick& tick : ticks)
        EXPECT_EQ(tick.y, 200 - std::lround(200.0 * tick.value)) << tick.label.toStdString();
}

TEST(LevelRulerScale, ZoomLimitsAndUnmappableLanes)
{
    for (const double zoom : {1.0, 1048576.0}) {
        const double step = LevelRulerNiceStep(4, zoom, false);
        std::vector<TLevelRulerTick> ticks;
        LevelRulerTicks(LevelRulerTestLane(10, 100, zoom), kLevelUnitNormalized, step, ticks);
        ASSERT_FALSE(ticks.empty()) << zoom;
        EXPECT_LE(ticks.size(), 12u) << zoom;
        for (const TLevelRulerTick& tick : ticks)
            EXPECT_TRUE(std::isfinite(tick.value)) << zoom;
        // The middle row is zero at every zoom.
        const bool hasZero = std::any_of(ticks.begin(), ticks.end(), [](const auto& t) { return t.y == 60; });
        EXPECT_TRUE(hasZero) << zoom;
    }
    std::vector<TLevelRulerTick> ticks(3);
    LevelRulerTicks(LevelRulerTestLane(0, 1, 1.0), kLevelUnitDb, 0.5, ticks); // no half height
    EXPECT_TRUE(ticks.empty());
    LevelRulerTicks(LevelRulerTestLane(0, 100, 1.0), kLevelUnitDb, 0.0, ticks);
    EXPECT_TRUE(ticks.empty());
}

TEST(LevelRulerLook, WidthByFontSizeAndButtonColumn)
{
    EXPECT_EQ(LevelRulerWidth(0, false), 36);
    EXPECT_EQ(LevelRulerWidth(0, true), 78);
    EXPECT_EQ(LevelRulerWidth(2, false), 36);
    EXPECT_EQ(LevelRulerWidth(2, true), 83);
    EXPECT_EQ(LevelRulerWidth(1, false), 40);
    EXPECT_EQ(LevelRulerWidth(1, true), 88);
}

// ------------------------------------------------------------ with a window

class LevelRulerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(); });
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_options = Wave::CurrentOptions();
        Wave::WritableOptions().waveEditCursorMode = 0;
        Wave::WritableOptions().playFocusedChannels = 0;
    }
    void TearDown() override
    {
        m_view.reset();
        if (m_wave)
            GetDocManager()->removeDocument(m_wave.get());
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        m_manager.reset();
        Wave::WritableOptions() = m_options;
        SetPhysicalInputQuery(nullptr, nullptr);
    }

    bool open(int32_t channels)
    {
        m_wave = TWave::createTemporary(m_type.get(), QString(), 48000, channels, 48000, 16);
        if (!m_wave)
            return false;
        GetDocManager()->addDocument(m_wave.get());
        m_view = std::make_unique<TWaveView>(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(900, 700);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }
    TWaveLevelRuler& ruler() { return *m_view->mainControl()->levelRuler(); }
    TWaveScene& scene() { return *m_view->mainControl()->scene(); }
    std::vector<TWaveLevelRuler::TButton> buttonsOf(int32_t kind)
    {
        std::vector<TWaveLevelRuler::TButton> found;
        for (const auto& button : ruler().buttons()) {
            if (button.kind == kind)
                found.push_back(button);
        }
        return found;
    }
    void repaint()
    {
        ruler().repaint();
        QApplication::processEvents();
    }

    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    std::unique_ptr<TWaveView> m_view;
    Wave::TOptions m_options;
};

TEST_F(LevelRulerWindowTest, StereoShowsOnlyTheModeButtonsOfTheMainControl)
{
    ASSERT_TRUE(open(2));
    EXPECT_FALSE(ruler().hasButtonColumn());
    EXPECT_EQ(ruler().buttons().size(), 2u);
    EXPECT_EQ(buttonsOf(TWaveLevelRuler::kCursorModeButton).size(), 1u);
    EXPECT_EQ(buttonsOf(TWaveLevelRuler::kPlayChannelButton).size(), 1u);
    EXPECT_TRUE(m_view->overviewControl()->levelRuler()->buttons().empty());
    EXPECT_EQ(ruler().width(), 36);
    EXPECT_EQ(ruler().toolTipAt(buttonsOf(TWaveLevelRuler::kCursorModeButton)[0].rect.center()),
              QStringLiteral("Toggle Channel Selection Mode"));
    EXPECT_TRUE(ruler().toolTipAt(QPoint(2, ruler().height() - 2)).isEmpty());
    // As the application asks for it.
    const QPoint onPlay = buttonsOf(TWaveLevelRuler::kPlayChannelButton)[0].rect.center();
    QHelpEvent help(QEvent::ToolTip, onPlay, ruler().mapToGlobal(onPlay));
    TToolTipData answer;
    ASSERT_TRUE(QMetaObject::invokeMethod(&ruler(), "_ToolTipRequest", Qt::DirectConnection,
                                          Q_RETURN_ARG(TToolTipData, answer), Q_ARG(QWidget*, &ruler()),
                                          Q_ARG(QHelpEvent*, &help)));
    EXPECT_EQ(answer.text, QStringLiteral("Play Back Focused Audio Channels"));
}

TEST_F(LevelRulerWindowTest, PaintedTicksSitOnTheScenesLevels)
{
    ASSERT_TRUE(open(2));
    for (const double zoom : {1.0, 8.0}) {
        m_view->mainControl()->setVerticalZoom(zoom);
        repaint();
        const auto& lanes = ruler().paintedTicks();
        ASSERT_EQ(int32_t(lanes.size()), scene().zoning().laneCount());
        for (size_t lane = 0; lane < lanes.size(); ++lane) {
            ASSERT_FALSE(lanes[lane].empty()) << lane;
            const int32_t channel = scene().zoning().laneToChannel(int32_t(lane));
            const int32_t offset = scene().mapTo(m_view.get(), QPoint()).y() - ruler().mapTo(m_view.get(), QPoint()).y();
            for (const TLevelRulerTick& tick : lanes[lane])
                EXPECT_EQ(tick.y, *scene().yForValue(tick.value, channel) + offset) << tick.label.toStdString();
        }
    }
}

TEST_F(LevelRulerWindowTest, MultichannelButtonsFollowFoldedLanes)
{
    ASSERT_TRUE(open(4));
    ASSERT_TRUE(ruler().hasButtonColumn());
    EXPECT_EQ(ruler().width(), 78);
    TLevelRulerLook look = ruler().look();
    look.fontSize = 1;
    ruler().setLook(look);
    EXPECT_EQ(ruler().width(), 88);
    look.fontSize = 0;
    ruler().setLook(look);
    const TWaveMuteSoloHandler handler(m_wave.get());
    const auto folds = buttonsOf(TWaveLevelRuler::kFoldButton);
    ASSERT_EQ(int32_t(folds.size()), handler.clusterCount());
    EXPECT_EQ(buttonsOf(TWaveLevelRuler::kMuteButton).size(), folds.size());
    EXPECT_EQ(buttonsOf(TWaveLevelRuler::kSoloButton).size(), folds.size());
    // The overview has no channel buttons.
    EXPECT_EQ(m_view->overviewControl()->levelRuler()->buttons().size(), 0u);

    const int32_t firstChannel = folds[0].channel;
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, folds[0].rect.center());
    EXPECT_TRUE(TWaveZoning::isCollapsed(scene().laneFlags(), firstChannel));
    const auto foldedNow = buttonsOf(TWaveLevelRuler::kFoldButton);
    ASSERT_EQ(foldedNow.size(), folds.size());
    EXPECT_TRUE(foldedNow[0].folded);
    // The other clusters' buttons moved up with their lanes.
    if (foldedNow.size() > 1) {
        EXPECT_LT(foldedNow[1].rect.top(), folds[1].rect.top());
    }
    repaint();
    // A folded lane is too low for labels; the others keep theirs inside the lane.
    const auto& lanes = ruler().paintedTicks();
    const int32_t foldedLane = scene().zoning().channelToLane(firstChannel);
    EXPECT_TRUE(lanes[size_t(foldedLane)].empty());
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
        if (int32_t(lane) != foldedLane) {
            EXPECT_FALSE(lanes[lane].empty()) << lane;
        }
    }

    // Shift unfolds every cluster.
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::ShiftModifier, foldedNow[0].rect.center());
    EXPECT_EQ(TWaveZoning::countFlags(scene().laneFlags()).collapsed, 0);
}

TEST_F(LevelRulerWindowTest, MuteAndSoloClicksSetThePlaybackMuteMask)
{
    ASSERT_TRUE(open(4));
    const TWaveMuteSoloHandler handler(m_wave.get());
    ASSERT_GE(handler.clusterCount(), 2);
    const auto mutes = buttonsOf(TWaveLevelRuler::kMuteButton);
    const auto solos = buttonsOf(TWaveLevelRuler::kSoloButton);
    const uint64_t first = handler.clusterChannels(0);
    const uint64_t second = handler.clusterChannels(1);

    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, mutes[0].rect.center());
    EXPECT_EQ(m_wave->muteMask(), first);
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, mutes[0].rect.center());
    EXPECT_EQ(m_wave->muteMask(), 0u);

    // Solo of the second cluster silences every other cluster.
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, solos[1].rect.center());
    EXPECT_EQ(m_wave->muteMask(), m_wave->channelMask() & ~second);
    // With a solo on, muting another cluster gives it solo instead.
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, mutes[0].rect.center());
    EXPECT_EQ(handler.soloState(0), TWaveMuteSoloHandler::kSolo);
    EXPECT_FALSE(handler.muted(0));
    EXPECT_EQ(m_wave->muteMask(), m_wave->channelMask() & ~(first | second));

    // While focused channels play, the buttons do nothing.
    Wave::WritableOptions().playFocusedChannels = 1;
    const uint64_t before = m_wave->muteMask();
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, solos[1].rect.center());
    EXPECT_EQ(m_wave->muteMask(), before);
}

TEST(LevelRulerMuteSolo, WithoutAFileNothingBreaks)
{
    // Without a file there is nothing to mute; nothing breaks.
    TWaveMuteSoloHandler none(nullptr);
    EXPECT_EQ(none.clusterCount(), 0);
    none.toggleMute(0);
    none.solo(3, 1);
    EXPECT_EQ(none.soloState(0), 0);
    EXPECT_EQ(none.clusterChannels(-1), 0u);
}

TEST_F(LevelRulerWindowTest, SoloModesAndSoloDefeat)
{
    ASSERT_TRUE(open(6));
    TWaveMuteSoloHandler handler(m_wave.get());
    ASSERT_GE(handler.clusterCount(), 3);
    const uint64_t a = handler.clusterChannels(0);
    const uint64_t b = handler.clusterChannels(1);
    const uint64_t c = handler.clusterChannels(2);
    const uint64_t all = m_wave->channelMask();

    // Exclusive solo moves from cluster to cluster.
    handler.solo(0, 1);
    EXPECT_EQ(m_wave->muteMask(), all & ~a);
    handler.solo(1, 1);
    EXPECT_EQ(handler.soloState(0), 0);
    EXPECT_EQ(m_wave->muteMask(), all & ~b);
    // Ctrl adds a solo alone.
    handler.solo(0, 0);
    EXPECT_EQ(m_wave->muteMask(), all & ~(a | b));
    // Solo defeat: never silenced by other solos.
    handler.solo(2, 2);
    EXPECT_EQ(handler.soloState(2), TWaveMuteSoloHandler::kSoloDefeat);
    EXPECT_EQ(m_wave->muteMask() & c, 0u);
    // Exclusive solo again on a soloed cluster clears all solos.
    handler.solo(1, 1);
    EXPECT_EQ(handler.soloState(0), 0);
    EXPECT_EQ(handler.soloState(1), 0);
    // A solo-defeat cluster alone does not start solo mode.
    EXPECT_EQ(m_wave->muteMask(), 0u);
}

TEST_F(LevelRulerWindowTest, DragAcrossTheRulerTurnsTheVerticalZoomWheel)
{
    ASSERT_TRUE(open(2));
    // The mouse tools read the buttons held down.
    SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(Qt::LeftButton); });
    TWaveControl& control = *m_view->mainControl();
    QtThumbWheel* wheel = control.verticalZoomWheel();
    const int32_t start = wheel->value();
    const QPoint press(20, ruler().height() / 2);
    const auto moveTo = [&](QPoint position) {
        QCursor::setPos(ruler().mapToGlobal(position));
        QMouseEvent move(QEvent::MouseMove, QPointF(position), ruler().mapToGlobal(QPointF(position)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&ruler(), &move);
    };
    QCursor::setPos(ruler().mapToGlobal(press));
    QTest::mousePress(&ruler(), Qt::LeftButton, Qt::NoModifier, press);
    moveTo(press + QPoint(1, 0)); // inside the drag threshold
    EXPECT_EQ(wheel->value(), start);
    moveTo(press + QPoint(41, 0));
    QTest::mouseRelease(&ruler(), Qt::LeftButton, Qt::NoModifier, press + QPoint(41, 0));
    EXPECT_EQ(wheel->value(), std::min(wheel->maximum(), start + 20));
    EXPECT_GT(control.verticalZoomFactor(), 1.0);

    // A double click away from zoom 1 resets the zoom.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(); });
    const auto click = [&] {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(press), ruler().mapToGlobal(QPointF(press)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&ruler(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(press), ruler().mapToGlobal(QPointF(press)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&ruler(), &up);
    };
    click();
    EXPECT_GT(control.verticalZoomFactor(), 1.0) << "a single click changes nothing";
    click();
    EXPECT_DOUBLE_EQ(control.verticalZoomFactor(), 1.0);

    // No zoom tool over the spectral display.
    control.applyDisplayType(kSpectrogramDisplay, false);
    SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(Qt::LeftButton); });
    const double spectralZoom = control.verticalZoomFactor();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCursor::setPos(ruler().mapToGlobal(press));
    QTest::mousePress(&ruler(), Qt::LeftButton, Qt::NoModifier, press);
    moveTo(press + QPoint(41, 0));
    QTest::mouseRelease(&ruler(), Qt::LeftButton, Qt::NoModifier, press + QPoint(41, 0));
    EXPECT_DOUBLE_EQ(control.verticalZoomFactor(), spectralZoom);
}

TEST_F(LevelRulerWindowTest, PointerOnALaneHoversAndChoosesItsChannels)
{
    ASSERT_TRUE(open(4));
    const int32_t lastLane = scene().zoning().laneCount() - 1;
    ASSERT_GE(lastLane, 2);
    const int32_t channel = scene().zoning().laneToChannel(lastLane);
    const QRect lane = ruler().laneRect(lastLane);
    // The button column is not a lane.
    QTest::mouseMove(&ruler(), QPoint(10, lane.center().y()));
    EXPECT_EQ(ruler().hoveredChannels(), 0u);
    const QPoint inside(TWaveLevelRuler::kButtonColumnWidth + 5, lane.top() + 2);
    QTest::mouseMove(&ruler(), inside);
    EXPECT_NE(ruler().hoveredChannels() & (uint64_t(1) << channel), 0u);

    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_NE(m_wave->editChannelMask() & (uint64_t(1) << channel), 0u);
    EXPECT_NE(m_wave->editChannelMask(), m_wave->channelMask());
    // Shift adds every channel from the edited ones to the lane's.
    m_wave->setFocusedChannels(0x1, true);
    QTest::mouseClick(&ruler(), Qt::LeftButton, Qt::ShiftModifier, inside);
    const uint64_t expected = (uint64_t(1) << (channel + 1)) - 1;
    EXPECT_EQ(m_wave->editChannelMask() & expected, expected);

    // With all channels edited together the lanes choose nothing.
    Wave::WritableOptions().waveEditCursorMode = 1;
    QTest::mouseMove(&ruler(), inside + QPoint(1, 0));
    EXPECT_EQ(ruler().hoveredChannels(), 0u);
}

TEST_F(LevelRulerWindowTest, RightPressOpensTheMenuOfItsControl)
{
    ASSERT_TRUE(open(2));
    const auto saved = WaveScenePointerHooks().showRegisteredPopupMenu;
    QByteArrayList shown;
    WaveScenePointerHooks().showRegisteredPopupMenu = [&](const QByteArray& name, QWidget*, QPoint) {
        shown << name;
    };
    const QPoint inside(20, ruler().height() / 2);
    QTest::mousePress(&ruler(), Qt::RightButton, Qt::NoModifier, inside);
    QTest::mousePress(m_view->overviewControl()->levelRuler(), Qt::RightButton, Qt::NoModifier,
                      QPoint(20, m_view->overviewControl()->levelRuler()->height() / 2));
    // Not in the spectral display.
    m_view->mainControl()->applyDisplayType(kSpectrogramDisplay, false);
    QTest::mousePress(&ruler(), Qt::RightButton, Qt::NoModifier, inside);
    WaveScenePointerHooks().showRegisteredPopupMenu = saved;
    EXPECT_EQ(shown, (QByteArrayList{"PopupMenuWaveLevelRulerMain", "PopupMenuWaveLevelRulerOverview"}));
}

TEST_F(LevelRulerWindowTest, DoubleClickInTheButtonColumnListensToTheCluster)
{
    ASSERT_TRUE(open(4));
    const TWaveChannelSelectorHooks saved = WaveChannelSelectorHooks();
    bool serving = false;
    bool otherPlaying = true;
    uint64_t listened = 0;
    int32_t stops = 0;
    WaveChannelSelectorHooks().serves = [&](const TWave&) { return serving; };
    WaveChannelSelectorHooks().channels = [&] { return listened; };
    WaveChannelSelectorHooks().setChannels = [&](TWave&, uint64_t channels) {
        listened = channels;
        serving = true;
    };
    WaveChannelSelectorHooks().servedObjectPlaying = [&] { return otherPlaying; };
    WaveChannelSelectorHooks().stopPlayback = [&] { ++stops; };

    const int32_t lastLane = scene().zoning().laneCount() - 1;
    const TWaveMuteSoloHandler handler(m_wave.get());
    const uint64_t cluster =
        handler.clusterChannels(handler.clusterOfChannel(scene().zoning().laneToChannel(lastLane)));
    const QPoint inColumn(5, ruler().laneRect(lastLane).bottom() - 2);
    // Another object playing stops before the selector changes files.
    QTest::mouseDClick(&ruler(), Qt::LeftButton, Qt::NoModifier, inColumn);
    EXPECT_EQ(listened, cluster);
    EXPECT_EQ(stops, 1);
    // The same cluster again: all channels.
    QTest::mouseDClick(&ruler(), Qt::LeftButton, Qt::NoModifier, inColumn);
    EXPECT_EQ(listened, 0u);
    EXPECT_EQ(stops, 1);
    // Outside the column it is the zoom's double click.
    QTest::mouseDClick(&ruler(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(TWaveLevelRuler::kButtonColumnWidth + 5, inColumn.y()));
    EXPECT_EQ(listened, 0u);
    WaveChannelSelectorHooks() = saved;
}

TEST(LevelRulerAlone, WithoutControlOrChannelsNothingBreaks)
{
    TWaveLevelRuler ruler;
    ruler.init(kLevelUnit16Bit, true);
    ruler.resize(40, 200);
    ruler.show();
    ruler.repaint();
    EXPECT_EQ(ruler.unit(), kLevelUnit16Bit);
    EXPECT_EQ(ruler.shownUnit(), kLevelUnit16Bit);
    EXPECT_FALSE(ruler.multichannel());
    EXPECT_TRUE(ruler.buttons().empty());
    EXPECT_TRUE(ruler.paintedTicks().empty());
    EXPECT_TRUE(ruler.laneRect(0).isEmpty());
    QTest::mouseClick(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    QTest::mouseDClick(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    QTest::mouseClick(&ruler, Qt::RightButton, Qt::NoModifier, QPoint(10, 100));
    QTest::mouseMove(&ruler, QPoint(20, 120));
    EXPECT_EQ(ruler.hoveredChannels(), 0u);
}

TEST_F(LevelRulerWindowTest, ColouredStyleTakesTheChannelColours)
{
    ASSERT_TRUE(open(2));
    TLevelRulerLook look = ruler().look();
    look.style = 2;
    ruler().setLook(look);
    const QRect lane = ruler().laneRect(1);
    ASSERT_GT(lane.height(), 10);
    const QImage image = ruler().grab().toImage();
    const QColor expected =
        WaveDisplayStyle(m_view->mainControl()->styleIndex()).channelStyle(scene().zoning().laneToChannel(1)).backgroundTop.normal;
    ASSERT_NE(expected.rgb(), ruler().palette().color(QPalette::Window).rgb()) << "the plain look would pass too";
    const QColor painted = image.pixelColor(1, lane.top());
    EXPECT_NEAR(painted.red(), expected.red(), 8);
    EXPECT_NEAR(painted.green(), expected.green(), 8);
    EXPECT_NEAR(painted.blue(), expected.blue(), 8);
}

// ------------------------------------------------------------------- drops

// Files dropped on the scale go to the scene as if dropped at its left
// edge, where the file starts.
class LevelRulerDropTest : public LevelRulerWindowTest
{
protected:
    void SetUp() override
    {
        LevelRulerWindowTest::SetUp();
        m_hooks = WaveScenePointerHooks();
        m_preferences = Wave::Preferences();
        Wave::Preferences().useWaveUserMagnets = false;
        WaveScenePointerHooks().pasteMimeData = [this](const QMimeData* mime, Qt::KeyboardModifiers, TWave& document,
                                                       uint64_t channels, int64_t frame, bool) {
            EXPECT_EQ(&document, m_wave.get());
            ++m_pastes;
            m_pastedUrls = mime->urls();
            m_pastedChannels = channels;
            m_pastedFrame = frame;
        };
    }
    void TearDown() override
    {
        WaveScenePointerHooks() = m_hooks;
        Wave::Preferences() = m_preferences;
        LevelRulerWindowTest::TearDown();
    }
    // Whether the ruler took the drag and the drop.
    std::pair<bool, bool> dropOnRuler(const QMimeData& mime, int32_t y)
    {
        const QPoint point(ruler().width() - 10, y);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&ruler(), &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        if (enter.isAccepted())
            QCoreApplication::sendEvent(&ruler(), &drop);
        // The scene may take the drop on a later turn, as the drag framework asks.
        PumpUntil([this] { return !scene().hasDropAction(); }, std::chrono::milliseconds(1000));
        return {enter.isAccepted(), enter.isAccepted() && drop.isAccepted()};
    }

    TWaveScenePointerHooks m_hooks;
    Wave::TPreferences m_preferences;
    int m_pastes = 0;
    QList<QUrl> m_pastedUrls;
    uint64_t m_pastedChannels = 0;
    int64_t m_pastedFrame = -1;
};

TEST_F(LevelRulerDropTest, AudioFilesLandAtTheFileStartOfTheLaneUnderThePointer)
{
    ASSERT_TRUE(open(2));
    ASSERT_EQ(scene().firstVisibleFrame(), 0);
    const QRect lane = ruler().laneRect(1);
    ASSERT_FALSE(lane.isEmpty());
    const int32_t channel = scene().zoning().laneToChannel(1);
    QMimeData audio;
    audio.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/take.wav"))});

    // The lower part of the lower lane: that channel alone.
    const auto [entered, dropped] = dropOnRuler(audio, lane.bottom() - lane.height() / 4);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    ASSERT_EQ(m_pastes, 1);
    EXPECT_EQ(m_pastedUrls, audio.urls());
    EXPECT_EQ(m_pastedFrame, 0);
    EXPECT_EQ(m_pastedChannels, uint64_t(1) << channel);
    EXPECT_FALSE(scene().hasDropAction());
}

TEST_F(LevelRulerDropTest, ALeftOverDragOfTheSceneIsReplaced)
{
    ASSERT_TRUE(open(2));
    QMimeData audio;
    audio.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/take.wav"))});
    // A drag that moved on from the scene to the ruler without leaving it.
    const int32_t sceneY = scene().zoning().lanes[0].middleLine;
    QDragEnterEvent over(QPoint(scene().width() / 2, sceneY), Qt::CopyAction, &audio, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene(), &over);
    ASSERT_TRUE(scene().hasDropAction());

    const QRect lane = ruler().laneRect(0);
    dropOnRuler(audio, lane.top() + lane.height() / 4);
    ASSERT_EQ(m_pastes, 1);
    EXPECT_EQ(m_pastedFrame, 0) << "not where the scene's drag last was";
}

TEST_F(LevelRulerDropTest, RefusedDrops)
{
    ASSERT_TRUE(open(2));
    const auto urls = [](const QString& address) {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl(address)});
        return mime;
    };
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("a note"));
    const struct
    {
        const char* name;
        std::unique_ptr<QMimeData> mime;
        bool scrolled;
        bool entered;
    } cases[] = {
        {"text without files", std::move(text), false, false},
        {"a file that is not audio", urls(QStringLiteral("file:///music/notes.txt")), false, true},
        {"remote audio", urls(QStringLiteral("https://example.com/take.wav")), false, true},
        {"audio while the display starts later", urls(QStringLiteral("file:///music/take.wav")), true, true},
    };
    const int32_t y = ruler().laneRect(0).center().y();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scrolled) {
            scene().setVisibleRange(4800, 24000, true);
            ASSERT_GT(scene().firstVisibleFrame(), 0);
        }
        const auto [entered, dropped] = dropOnRuler(*c.mime, y);
        EXPECT_EQ(entered, c.entered);
        EXPECT_FALSE(dropped);
        EXPECT_EQ(m_pastes, 0);
        EXPECT_EQ(m_wave->rawMarkers()->count(), 0) << "no text marker either";
        EXPECT_FALSE(scene().hasDropAction());
    }
}

// ------------------------------------------------------------------ styles

class LevelRulerStyleTest : public LevelRulerWindowTest
{
protected:
    void SetUp() override
    {
        LevelRulerWindowTest::SetUp();
        m_styles = WaveDisplayStyles();
    }
    void TearDown() override
    {
        WaveDisplayStyles() = m_styles;
        emit WaveStyleNotifier().signalUpdatedWaveStyle(EChangeScope::View);
        QApplication::processEvents();
        LevelRulerWindowTest::TearDown();
    }
    TWaveLevelRulerStyle& rulerStyleOf(int32_t index) { return WaveDisplayStyles()[index].levelRuler; }
    void styleChanged()
    {
        emit WaveStyleNotifier().signalUpdatedWaveStyle(EChangeScope::View);
        QApplication::processEvents();
    }

    TWaveStyleList m_styles;
};

TEST_F(LevelRulerStyleTest, WidthColoursAndVisibilityFollowTheStyle)
{
    ASSERT_TRUE(open(4));
    TWaveLevelRuler& overview = *m_view->overviewControl()->levelRuler();
    ASSERT_TRUE(ruler().hasButtonColumn());
    ASSERT_FALSE(overview.hasButtonColumn());
    const int32_t index = m_view->mainControl()->styleIndex();
    ASSERT_EQ(m_view->overviewControl()->styleIndex(), index);
    const struct
    {
        int32_t fontSize;
        int32_t mainWidth;
        int32_t overviewWidth;
    } cases[] = {{4, 88, 40}, {2, 83, 36}, {0, 78, 36}, {1, 88, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontSize);
        TWaveLevelRulerStyle& style = rulerStyleOf(index);
        style.fontSize = c.fontSize;
        style.tickColor = QColor(200, 10, 10);
        style.textColor = QColor(10, 10, 200);
        style.mode = 2;
        styleChanged();
        EXPECT_EQ(ruler().look().fontSize, c.fontSize);
        EXPECT_EQ(ruler().look().tickColour, QColor(200, 10, 10));
        EXPECT_EQ(ruler().look().textColour, QColor(10, 10, 200));
        EXPECT_EQ(ruler().look().style, 2);
        EXPECT_EQ(ruler().width(), c.mainWidth);
        EXPECT_EQ(overview.width(), c.overviewWidth);
    }

    rulerStyleOf(index).mode = 0;
    styleChanged();
    EXPECT_TRUE(ruler().isHidden());
    EXPECT_TRUE(overview.isHidden());
    rulerStyleOf(index).mode = 1;
    styleChanged();
    EXPECT_FALSE(ruler().isHidden());
    EXPECT_EQ(ruler().look().style, 1);
}

TEST_F(LevelRulerStyleTest, FollowsTheStyleTheWindowSwitchesItsControlsTo)
{
    ASSERT_TRUE(open(2));
    TWaveControl& control = *m_view->mainControl();
    TWaveControl& overview = *m_view->overviewControl();
    const int32_t before = control.styleIndex();
    const int32_t after = before == 7 ? 8 : 7;
    rulerStyleOf(before).fontSize = 0;
    rulerStyleOf(after).fontSize = 4;
    rulerStyleOf(after).tickColor = QColor(1, 2, 3);
    styleChanged();
    ASSERT_EQ(ruler().width(), 36);

    // A listener connected directly reads the style it is told about.
    std::vector<std::pair<int32_t, int32_t>> seen;
    const QMetaObject::Connection listener =
        QObject::connect(&WaveStyleNotifier(), &TWaveStyleNotifier::signalUpdatedWaveStyle,
                         [&] { seen.emplace_back(control.styleIndex(), overview.styleIndex()); });
    TWaveStyleConditions& conditions = WaveDisplayStyles()[after].conditions;
    conditions.useChannelCount = true;
    conditions.channelCount = 2;
    emit WaveStyleNotifier().signalUpdatedWaveStyleCondition(); // the window chooses again
    QObject::disconnect(listener);

    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{after, after}})) << "both stored, one announcement";
    // Followed at once, with no turn of the event loop.
    EXPECT_EQ(ruler().look().fontSize, 4);
    EXPECT_EQ(ruler().look().tickColour, QColor(1, 2, 3));
    EXPECT_EQ(ruler().width(), 40);

    conditions.useChannelCount = false;
    emit WaveStyleNotifier().signalUpdatedWaveStyleCondition();
    EXPECT_EQ(control.styleIndex(), before);
    EXPECT_EQ(ruler().width(), 36);
}
