#include "source/wave_view/wave_scene_pointer.h"

#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_input_streamer.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_drag_tools.h"
#include "source/wave_view/wave_lanes.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "audio_types/layout_registry.h"
#include "foundation/files/memory_file.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/widgets/popup_text.h"
#include "tests/support/pump_until.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr Qt::KeyboardModifiers kWaveScenePointerNoKeys = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kWaveScenePointerShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kWaveScenePointerCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kWaveScenePointerAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kWaveScenePointerShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

// "" for an unset cursor, the name of a named one, "shape:<n>" for a Qt shape.
std::string WaveScenePointerCursorText(const TWaveHitCursor& cursor)
{
    if (!cursor.isSet())
        return {};
    if (cursor.isNamed())
        return cursor.name().toStdString();
    return "shape:" + std::to_string(int(cursor.cursorShape()));
}

std::string WaveScenePointerShape(Qt::CursorShape shape)
{
    return "shape:" + std::to_string(int(shape));
}

// A window over a document of the given channels, shown; the hooks and
// preferences the pointer side reads are put back afterwards.
class WaveScenePointerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildLayoutRegistry(); // the speaker groups of the lanes
        m_toolHooks = WaveMouseToolHooks();
        m_hooks = WaveScenePointerHooks();
        m_preferences = Wave::Preferences();
        m_type = std::make_unique<TWaveMetaDocument>();
    }
    void TearDown() override
    {
        HidePopupText(nullptr);
        if (TWaveScene::cuePointsOn() && m_scene)
            m_scene->toggleCuePointsAt(0);
        delete m_view;
        m_scene = nullptr;
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        WaveScenePointerHooks() = m_hooks;
        WaveMouseToolHooks() = m_toolHooks;
        Wave::Preferences() = m_preferences;
    }

    void open(int32_t channels, int64_t frames = 0)
    {
        if (frames > 0) {
            auto data = std::make_unique<TMemoryFile>(int(2 * channels * frames));
            fill(*data, channels, frames);
            m_wave = TWave::createFromMemory(m_type.get(), std::move(data),
                                             TSamplePattern(kFormatInt16, channels, 44100), BUntitledCopy(false));
        } else {
            m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, channels, 44100));
        }
        ASSERT_TRUE(m_wave);
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(900, 600);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
        auto* main = m_view->findChild<TWaveControl*>(QStringLiteral("m_mainWaveControl"));
        ASSERT_NE(main, nullptr);
        m_scene = main->scene();
        ASSERT_NE(m_scene, nullptr);
        QApplication::processEvents();
    }

    // Silence with short loud bursts (the transients) at the burst frames.
    virtual void fill(TMemoryFile& file, int32_t channels, int64_t frames)
    {
        file.bytes.fill('\0');
        auto* samples = reinterpret_cast<int16_t*>(file.bytes.data());
        for (const int64_t burst : m_bursts) {
            for (int64_t frame = burst; frame < std::min(frames, burst + 200); ++frame) {
                for (int32_t channel = 0; channel < channels; ++channel)
                    samples[frame * channels + channel] = int16_t(frame % 2 ? 24000 : -24000);
            }
        }
    }

    // A neutral base: no keys, range tool, nothing selected, no cursor.
    TWaveHitInputs baseInputs() const
    {
        TWaveHitInputs inputs = m_scene->hitInputs();
        inputs.modifiers = Qt::NoModifier;
        inputs.activeTool = 0;
        inputs.midSide = false;
        inputs.allChannelsTogether = false;
        inputs.toolCursorActive = false;
        inputs.hasSelection = false;
        inputs.cursorShown = false;
        inputs.markerHits = nullptr;
        return inputs;
    }

    std::vector<int64_t> m_bursts;
    TWaveScenePointerHooks m_hooks;
    TWaveMouseToolHooks m_toolHooks;
    Wave::TPreferences m_preferences;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    TWaveScene* m_scene = nullptr;
};

TEST_F(WaveScenePointerWindowTest, LaneZonesAndCursorsOfAStereoScene)
{
    open(2);
    const TWaveZoning& zoning = m_scene->zoning();
    ASSERT_EQ(zoning.laneCount(), 2);
    const int left0 = zoning.lanes[0].middleLine;
    const int right0 = zoning.lanes[1].middleLine;
    const int width = m_scene->width();
    const struct
    {
        const char* name;
        QPoint point;
        int32_t tool;
        bool midSide;
        bool together;
        int32_t flags;
        std::string cursor;
    } cases[] = {
        {"left upper half", {300, left0 - 5}, 0, false, false, kHitLaneFirst | kHitUpperHalf, "insert_left 32"},
        {"left middle line", {300, left0}, 0, false, false, kHitLaneFirst | kHitUpperHalf, "insert_left 32"},
        {"left lower half", {300, left0 + 5}, 0, false, false, kHitLaneFirst | kHitLowerHalf, "insert 32"},
        {"right upper half", {300, right0 - 5}, 0, false, false, kHitLaneSecond | kHitUpperHalf, "insert 32"},
        {"right lower half", {300, right0 + 5}, 0, false, false, kHitLaneSecond | kHitLowerHalf, "insert_right 32"},
        {"mid lane", {300, left0 - 5}, 0, true, false, kHitLaneFirst | kHitUpperHalf, "insert_mid 32"},
        {"side lane", {300, right0 + 5}, 0, true, false, kHitLaneSecond | kHitLowerHalf, "insert_side 32"},
        {"all channels together", {300, left0 - 5}, 0, false, true, kHitLaneFirst | kHitUpperHalf, "insert 32"},
        {"play left", {300, left0 - 5}, 1, false, false, kHitLaneFirst | kHitUpperHalf, "play_from_left 32"},
        {"play side", {300, right0 + 5}, 1, true, false, kHitLaneSecond | kHitLowerHalf, "play_from_side 32"},
        {"play both", {300, left0 + 5}, 1, false, false, kHitLaneFirst | kHitLowerHalf, "play_from 32"},
        {"zoom", {300, left0}, 2, false, false, kHitLaneFirst | kHitUpperHalf, "insert_zoom 32"},
        {"pencil", {300, right0}, 3, false, false, kHitLaneSecond | kHitUpperHalf, "pen 32"},
        {"other tool", {300, right0}, 5, false, false, kHitLaneSecond | kHitUpperHalf, ""},
        {"left of the scene", {-1, left0}, 0, false, false, kHitLeftOfView, ""},
        {"right of the scene", {width, left0}, 0, false, false, kHitRightOfView, ""},
        {"last column", {width - 1, left0 - 5}, 0, false, false, kHitLaneFirst | kHitUpperHalf, "insert_left 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWaveHitInputs inputs = baseInputs();
        inputs.activeTool = c.tool;
        inputs.midSide = c.midSide;
        inputs.allChannelsTogether = c.together;
        const TWaveHitInfo hit = WaveHitTest(inputs, c.point);
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(WaveScenePointerCursorText(hit.cursor), c.cursor);
        if (c.flags & kHitLaneBits) {
            EXPECT_EQ(hit.channel, (c.flags & kHitLaneSecond) ? 1 : 0);
            EXPECT_EQ(hit.groupSize(), 2);
            EXPECT_EQ(hit.groupPosition(), hit.channel);
        } else {
            EXPECT_EQ(hit.channel, -1);
        }
    }
}

TEST_F(WaveScenePointerWindowTest, HitWhileACursorIsBeingChosenCarriesNoCursor)
{
    open(1);
    const TWaveHitInputs inputs = baseInputs();
    const QPoint point(200, m_scene->zoning().lanes[0].middleLine);
    const TWaveHitInfo inner = WaveHitTest(inputs, point, false);
    EXPECT_EQ(inner.flags, kHitLaneFirst | kHitUpperHalf);
    EXPECT_FALSE(inner.cursor.isSet());
    const TWaveHitInfo outer = WaveHitTest(inputs, point);
    EXPECT_EQ(WaveScenePointerCursorText(outer.cursor), "insert 32") << "a mono lane has no sides";
}

TEST_F(WaveScenePointerWindowTest, SelectionEdgesInsideAndChannelEdges)
{
    open(2);
    const TWaveZoning& zoning = m_scene->zoning();
    const int upperLeft = zoning.lanes[0].middleLine - 20;
    const int leftTop = zoning.laneVerticalSpan(0).first;
    const int leftBottom = zoning.laneVerticalSpan(0).second;
    const int rightBottom = zoning.laneVerticalSpan(1).second;
    const std::string sizeHor = WaveScenePointerShape(Qt::SizeHorCursor);
    const std::string sizeVer = WaveScenePointerShape(Qt::SizeVerCursor);
    const struct
    {
        const char* name;
        QPoint point;
        Qt::KeyboardModifiers keys;
        uint64_t edited;
        int32_t selectionFlags; // the flags beyond the lane bits
        std::string cursor;
    } cases[] = {
        {"6 px left of the start", {94, upperLeft}, kWaveScenePointerNoKeys, 3, 0, "insert_left 32"},
        {"5 px left of the start", {95, upperLeft}, kWaveScenePointerNoKeys, 3, kHitSelectionStart, sizeHor},
        {"4 px right of the start", {104, upperLeft}, kWaveScenePointerNoKeys, 3, kHitSelectionStart, sizeHor},
        {"5 px right of the start", {105, upperLeft}, kWaveScenePointerNoKeys, 3, kHitInSelection, "clip_copy 32"},
        {"5 px left of the end", {194, upperLeft}, kWaveScenePointerNoKeys, 3, kHitSelectionEnd, sizeHor},
        {"4 px right of the end", {203, upperLeft}, kWaveScenePointerNoKeys, 3, kHitSelectionEnd, sizeHor},
        {"5 px right of the end", {204, upperLeft}, kWaveScenePointerNoKeys, 3, 0, "insert_left 32"},
        {"Shift ignores the edges", {95, upperLeft}, kWaveScenePointerShift, 3, 0, "insert_left 32"},
        {"Shift inside", {104, upperLeft}, kWaveScenePointerShift, 3, kHitInSelection, "clip_copy 32"},
        {"Shift and Ctrl, whole file", {170, upperLeft}, kWaveScenePointerShiftCtrl, 3, kHitInSelection,
         "hand_drag_horizontal 32"},
        {"Shift and Ctrl, one channel", {170, upperLeft}, kWaveScenePointerShiftCtrl, 1, kHitInSelection,
         WaveScenePointerShape(Qt::ClosedHandCursor)},
        {"channel not edited", {150, zoning.lanes[1].middleLine + 20}, kWaveScenePointerNoKeys, 1, 0,
         "insert_right 32"},
        {"top edge of the channels", {150, leftTop + 4}, kWaveScenePointerNoKeys, 1, kHitChannelTop, sizeVer},
        {"bottom edge, left alone", {150, leftBottom - 5}, kWaveScenePointerNoKeys, 1, kHitChannelBottom, sizeVer},
        {"bottom edge, both", {150, rightBottom}, kWaveScenePointerNoKeys, 3, kHitChannelBottom, sizeVer},
        {"Shift on the edit cursor", {152, upperLeft}, kWaveScenePointerShift, 3, kHitEditCursor, sizeHor},
        {"Shift beside the edit cursor", {153, upperLeft}, kWaveScenePointerShift, 3, kHitInSelection,
         "clip_copy 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWaveHitInputs inputs = baseInputs();
        inputs.modifiers = c.keys;
        inputs.hasSelection = true;
        inputs.selectionStartX = 100;
        inputs.selectionEndX = 199;
        inputs.editChannels = c.edited;
        inputs.fileChannels = 3;
        inputs.cursorShown = true;
        inputs.cursorX = 150;
        inputs.cursorWidth = 1;
        const TWaveHitInfo hit = WaveHitTest(inputs, c.point);
        EXPECT_EQ(hit.flags & ~kHitLaneBits, c.selectionFlags);
        EXPECT_NE(hit.flags & (kHitLaneFirst | kHitLaneSecond), 0);
        EXPECT_EQ(WaveScenePointerCursorText(hit.cursor), c.cursor);
    }

    TWaveHitInputs play = baseInputs();
    play.activeTool = 1;
    play.hasSelection = true;
    play.selectionStartX = 100;
    play.selectionEndX = 199;
    play.editChannels = 3;
    EXPECT_EQ(WaveHitTest(play, {150, upperLeft}).flags & kHitInSelection, 0) << "only the range tool grabs it";
}

TEST_F(WaveScenePointerWindowTest, MarkersAreHitOnTheirRectangleAndBeside)
{
    open(1);
    const TRetainPtr<TMarker> marker =
        AddMarkerToWave(*m_wave, 1000, kMarkerGeneric, nullptr, QStringLiteral("Intro"), QString());
    ASSERT_TRUE(marker);
    TMarkerStripHits hits;
    hits.append({QRect(400, 2, 13, 13), marker->id()});
    const int y = m_scene->zoning().lanes[0].middleLine; // marker entries win over the lanes
    const struct
    {
        int x;
        int32_t flags;
        std::string cursor;
    } cases[] = {
        {400, kHitMovableMarker, "hand_finger 32"},
        {412, kHitMovableMarker, "hand_finger 32"},
        {413, kHitOtherMarker, "rename 32"},
        {432, kHitOtherMarker, "rename 32"},
        {433, kHitLaneFirst | kHitUpperHalf, "insert 32"},
        {399, kHitLaneFirst | kHitUpperHalf, "insert 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TWaveHitInputs inputs = baseInputs();
        inputs.markerHits = &hits;
        const TWaveHitInfo hit = WaveHitTest(inputs, {c.x, c.flags & kHitLaneBits ? y : 8});
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(WaveScenePointerCursorText(hit.cursor), c.cursor);
        if (c.flags & (kHitMovableMarker | kHitOtherMarker)) {
            ASSERT_TRUE(hit.marker);
            EXPECT_EQ(hit.marker->id(), marker->id());
            EXPECT_EQ(hit.markerRect, QRect(400, 2, 13, 13));
        } else {
            EXPECT_FALSE(hit.marker);
        }
    }
}

// A band of 40 pixels: the marker line (15) above the time ruler.
class WaveScenePointerRulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_zoning.layoutCode = -1;
        m_zoning.left = 0;
        m_zoning.top = 40;
        m_zoning.right = 600;
        m_zoning.bottom = 300;
        m_zoning.rulerBandHeight = 40;
        m_zoning.firstRulerLineHeight = 15;
        m_zoning.computeLanes(TWaveZoning::makeFlags(1), 5);
        m_inputs.zoning = &m_zoning;
        m_inputs.width = 600;
        m_inputs.channelCount = 1;
        m_inputs.timeRulerHeightMode = 2;
    }

    TWaveZoning m_zoning;
    TWaveHitInputs m_inputs;
};

TEST_F(WaveScenePointerRulerTest, TimeRulerAndMarkerLine)
{
    const struct
    {
        const char* name;
        QPoint point;
        int32_t heightMode;
        int32_t tool;
        Qt::KeyboardModifiers keys;
        int32_t flags;
        std::string cursor;
    } cases[] = {
        {"time ruler", {100, 20}, 2, 0, kWaveScenePointerNoKeys, kHitTimeRuler, WaveScenePointerShape(Qt::SizeAllCursor)},
        {"time ruler with Alt", {100, 20}, 2, 0, kWaveScenePointerAlt, kHitTimeRuler, "block_selection 32"},
        {"time ruler, play tool", {100, 39}, 2, 1, kWaveScenePointerNoKeys, kHitTimeRuler, "play_from 32"},
        {"marker line", {100, 5}, 2, 0, kWaveScenePointerNoKeys, kHitMarkerBar, "arrow_drag_horizontal_normal 32"},
        {"marker line, last row", {100, 14}, 2, 0, kWaveScenePointerNoKeys, kHitMarkerBar,
         "arrow_drag_horizontal_normal 32"},
        {"compact ruler", {100, 20}, 1, 0, kWaveScenePointerNoKeys, kHitTimeRuler, ""},
        {"below the band", {100, 40}, 2, 0, kWaveScenePointerNoKeys, kHitLaneFirst | kHitUpperHalf, "insert 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_inputs.timeRulerHeightMode = c.heightMode;
        m_inputs.activeTool = c.tool;
        m_inputs.modifiers = c.keys;
        const TWaveHitInfo hit = WaveHitTest(m_inputs, c.point);
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(WaveScenePointerCursorText(hit.cursor), c.cursor);
    }
}

TEST_F(WaveScenePointerRulerTest, OverviewFrameOfTheMainView)
{
    m_inputs.overview = true;
    m_inputs.hasMainFrame = true;
    const std::string edge = WaveScenePointerShape(Qt::SizeHorCursor);
    const struct
    {
        const char* name;
        int64_t first;
        int64_t last;
        int x;
        Qt::KeyboardModifiers keys;
        int32_t box;
        std::string cursor;
    } cases[] = {
        // A frame of 8 columns (100..107).
        {"narrow, 5 left", 100, 107, 95, kWaveScenePointerNoKeys, 0, WaveScenePointerShape(Qt::SizeAllCursor)},
        {"narrow, 4 left", 100, 107, 96, kWaveScenePointerNoKeys, kHitRangeBoxStart, edge},
        {"narrow, 1 left", 100, 107, 99, kWaveScenePointerNoKeys, kHitRangeBoxStart, edge},
        {"narrow, first column", 100, 107, 100, kWaveScenePointerNoKeys, kHitRangeBoxInside, "hand_drag_horizontal 32"},
        {"narrow, before last", 100, 107, 106, kWaveScenePointerNoKeys, kHitRangeBoxInside, "hand_drag_horizontal 32"},
        {"narrow, last column", 100, 107, 107, kWaveScenePointerNoKeys, kHitRangeBoxEnd, edge},
        {"narrow, 4 right", 100, 107, 111, kWaveScenePointerNoKeys, kHitRangeBoxEnd, edge},
        // A frame of 30 columns (100..129): edge zones of 4 columns inside.
        {"wide, left edge zone", 100, 129, 103, kWaveScenePointerNoKeys, kHitRangeBoxStart, edge},
        {"wide, inside", 100, 129, 104, kWaveScenePointerNoKeys, kHitRangeBoxInside, "hand_drag_horizontal 32"},
        {"wide, inside end", 100, 129, 125, kWaveScenePointerNoKeys, kHitRangeBoxInside, "hand_drag_horizontal 32"},
        {"wide, right edge zone", 100, 129, 126, kWaveScenePointerNoKeys, kHitRangeBoxEnd, edge},
        {"wide, with Ctrl", 100, 129, 110, kWaveScenePointerCtrl, 0, WaveScenePointerShape(Qt::SizeAllCursor)},
        {"off both sides", -50, 700, 300, kWaveScenePointerNoKeys, 0, WaveScenePointerShape(Qt::SizeAllCursor)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_inputs.mainFirstX = c.first;
        m_inputs.mainLastX = c.last;
        m_inputs.modifiers = c.keys;
        const TWaveHitInfo hit = WaveHitTest(m_inputs, {c.x, 20});
        EXPECT_EQ(hit.flags, kHitTimeRuler | c.box);
        EXPECT_EQ(WaveScenePointerCursorText(hit.cursor), c.cursor);
    }
    m_inputs.mainFirstX = 100;
    m_inputs.mainLastX = 129;
    EXPECT_EQ(WaveHitTest(m_inputs, {110, 5}).flags, kHitMarkerBar) << "the frame lives in the time ruler";
}

TEST(WaveScenePointerChoice, ToolForPressKeysAndActiveTool)
{
    const auto markerHit = [] {
        TWaveHitInfo hit;
        hit.flags = kHitOtherMarker;
        hit.marker = TRetainPtr<TMarker>(new TMarker(QStringLiteral("m"), QString(), 10, kMarkerGeneric, 0, 0));
        return hit;
    };
    const auto flagsHit = [](int32_t flags) {
        TWaveHitInfo hit;
        hit.flags = flags;
        hit.channel = 0;
        return hit;
    };
    const int32_t lane = kHitLaneFirst | kHitUpperHalf;
    using T = EWaveSceneTool;
    const struct
    {
        const char* name;
        TWaveHitInfo hit;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        int32_t tool;
        int32_t heightMode;
        bool together;
        bool spectral;
        T expected;
        int32_t parameter;
    } cases[] = {
        {"right button", flagsHit(lane), Qt::RightButton, kWaveScenePointerNoKeys, 0, 1, false, false, T::None, 0},
        {"outside", flagsHit(kHitLeftOfView), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false, false, T::None, 0},
        {"range box", flagsHit(kHitTimeRuler | kHitRangeBoxInside), Qt::LeftButton, kWaveScenePointerNoKeys, 1, 1,
         false, false, T::SelectRange, 2},
        {"movable marker", flagsHit(kHitMovableMarker), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false, false,
         T::MoveMarker, 0},
        {"beside a marker, two levels", markerHit(), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 2, false, false,
         T::SlideWave, 0},
        {"beside a marker, compact", markerHit(), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false, false,
         T::TimeRuler, 0},
        {"marker line", flagsHit(kHitMarkerBar), Qt::LeftButton, kWaveScenePointerNoKeys, 3, 2, false, false,
         T::SlideWave, 0},
        {"middle button in a lane", flagsHit(lane), Qt::MiddleButton, kWaveScenePointerNoKeys, 0, 2, false, false,
         T::SlideWave, 0},
        {"middle button, compact ruler", flagsHit(lane), Qt::MiddleButton, kWaveScenePointerNoKeys, 0, 1, false,
         false, T::TimeRuler, 0},
        {"time ruler", flagsHit(kHitTimeRuler), Qt::LeftButton, kWaveScenePointerNoKeys, 1, 1, false, false,
         T::TimeRuler, 0},
        {"time ruler with Alt", flagsHit(kHitTimeRuler), Qt::LeftButton, kWaveScenePointerAlt, 0, 1, false, false,
         T::TimeQuantizedSelection, 0},
        {"play tool", flagsHit(lane | kHitInSelection), Qt::LeftButton, kWaveScenePointerNoKeys, 1, 1, false, false,
         T::PlayTool, 0},
        {"pencil", flagsHit(lane), Qt::LeftButton, kWaveScenePointerNoKeys, 3, 1, false, false, T::DrawWave, 0},
        {"inside the selection", flagsHit(lane | kHitInSelection), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1,
         false, false, T::DragSelection, 0},
        {"inside with Shift and Ctrl", flagsHit(lane | kHitInSelection), Qt::LeftButton, kWaveScenePointerShiftCtrl,
         0, 1, false, false, T::MoveSelection, 0},
        {"inside with Shift and Ctrl, zoom tool", flagsHit(lane | kHitInSelection), Qt::LeftButton,
         kWaveScenePointerShiftCtrl, 2, 1, false, false, T::DragSelection, 0},
        {"inside with Shift alone", flagsHit(lane | kHitInSelection), Qt::LeftButton, kWaveScenePointerShift, 0, 1,
         false, false, T::SelectRange, 0},
        {"inside with Ctrl", flagsHit(lane | kHitInSelection), Qt::LeftButton, kWaveScenePointerCtrl, 0, 1, false,
         false, T::DragSelection, 0},
        {"channel top edge", flagsHit(lane | kHitChannelTop), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false,
         false, T::VerticalSelection, kHitChannelTop},
        {"channel bottom edge", flagsHit(lane | kHitChannelBottom), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1,
         false, false, T::VerticalSelection, kHitChannelBottom},
        {"channel edge, all channels together", flagsHit(lane | kHitChannelTop), Qt::LeftButton,
         kWaveScenePointerNoKeys, 0, 1, true, false, T::None, 0},
        {"edit cursor", flagsHit(lane | kHitEditCursor), Qt::LeftButton, kWaveScenePointerShift, 0, 1, false, false,
         T::CursorMove, 0},
        {"zoom in a spectrogram", flagsHit(lane), Qt::LeftButton, kWaveScenePointerNoKeys, 2, 1, false, true,
         T::ZoomSpectrum, 0},
        {"zoom in a waveform", flagsHit(lane), Qt::LeftButton, kWaveScenePointerNoKeys, 2, 1, false, false,
         T::SelectRange, 2},
        {"selection edge", flagsHit(lane | kHitSelectionStart), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false,
         false, T::SelectRange, 0},
        {"empty lane", flagsHit(lane), Qt::LeftButton, kWaveScenePointerNoKeys, 0, 1, false, false, T::SelectRange,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWaveToolInputs inputs;
        inputs.activeTool = c.tool;
        inputs.timeRulerHeightMode = c.heightMode;
        inputs.allChannelsTogether = c.together;
        inputs.spectral = c.spectral;
        const TWaveToolChoice choice = ChooseWaveSceneTool(c.hit, c.button, c.keys, inputs);
        EXPECT_EQ(int(choice.tool), int(c.expected));
        EXPECT_EQ(choice.parameter, c.parameter);
    }
    TWaveToolInputs inputs;
    inputs.timeRulerHeightMode = 2;
    TWaveHitInfo pressed = markerHit();
    pressed.flags = kHitMovableMarker | lane;
    EXPECT_EQ(ChooseWaveSceneTool(pressed, Qt::MiddleButton, {}, inputs).flags, kHitMarkerBar)
        << "the middle button keeps only the marker bar";
}

TEST(WaveScenePointerChoice, ChannelsOfAHit)
{
    const auto hitOf = [](int32_t flags, int32_t channel, int32_t groupSize) {
        TWaveHitInfo hit;
        hit.flags = flags;
        hit.channel = channel;
        const int32_t first = groupSize == 2 ? channel - (flags & kHitLaneSecond ? 1 : 0) : channel;
        hit.lane = 7 | ((flags & kHitLaneSecond ? 1 : 0) << 8) | (first << 16) | (groupSize << 24);
        return hit;
    };
    const struct
    {
        const char* name;
        TWaveHitInfo hit;
        int32_t pairPart;
        uint64_t channels;
        int64_t selection;
    } cases[] = {
        {"pair, first upper", hitOf(kHitLaneFirst | kHitUpperHalf, 2, 2), 1, 0b0100, 0b0100},
        {"pair, first lower", hitOf(kHitLaneFirst | kHitLowerHalf, 2, 2), 3, 0b1100, 0b1100},
        {"pair, second upper", hitOf(kHitLaneSecond | kHitUpperHalf, 3, 2), 3, 0b1100, 0b1100},
        {"pair, second lower", hitOf(kHitLaneSecond | kHitLowerHalf, 3, 2), 2, 0b1000, 0b1000},
        {"single channel", hitOf(kHitLaneFirst | kHitLowerHalf, 4, 1), 0, 0b10000, 0b10000},
        {"no lane", hitOf(kHitTimeRuler, -1, 1), 0, 0xf0, 0},
        {"channel 64", hitOf(kHitLaneFirst | kHitUpperHalf, 64, 1), 0, 0xf0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TWaveScene::pairPart(c.hit.flags, c.hit.groupSize()), c.pairPart);
        EXPECT_EQ(WaveChannelsForHit(c.hit, 0xf0), c.channels);
        EXPECT_EQ(WaveChannelSelectionFor(c.hit).mask, c.selection);
    }
    EXPECT_EQ(WaveChannelSelectionFor(hitOf(kHitLaneFirst | kHitUpperHalf, 2, 2)).group, 7);
}

TEST(WaveScenePointerTexts, MarkerHoverTextAndDropNames)
{
    TMarker named(QStringLiteral("<b>Intro</b>"), QString(200, QLatin1Char('c')) + QStringLiteral("CUT"), 10,
                  kMarkerGeneric, 0, 0);
    EXPECT_EQ(WaveMarkerHoverText(named, QStringLiteral("0:01.000")),
              QStringLiteral("<b>Intro</b> (0:01.000)\n") + QString(200, QLatin1Char('c')))
        << "markup stays as characters; the comment is cut at 200";
    TMarker bare(QString(), QString(), 10, kMarkerGeneric, 0, 0);
    EXPECT_EQ(WaveMarkerHoverText(bare, QStringLiteral("0:01.000")), QStringLiteral("0:01.000"));
    EXPECT_EQ(WaveDropMarkerName(QString(80, QLatin1Char('x'))).size(), 50);
    EXPECT_EQ(WaveDropMarkerName(QStringLiteral("short")), QStringLiteral("short"));
}

TEST(WaveScenePointerTexts, SpectralSnapByDragDirection)
{
    const QPoint point(100, 100);
    const struct
    {
        QPoint feature;
        int32_t flags;
        QPoint expected;
    } cases[] = {
        {{108, 92}, 0x1, {108, 100}},  // dragging left: time only
        {{108, 92}, 0x40, {100, 92}},  // dragging down: frequency only
        {{108, 92}, 0x4 | 0x10, {108, 92}},
        {{109, 91}, 0x4 | 0x10, {100, 100}}, // 9 pixels away on both axes
        {{108, 92}, 0, {100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(WaveSpectralSnapPoint(point, c.feature, c.flags), c.expected);
    }
}

TEST_F(WaveScenePointerWindowTest, HoverOverAMarkerShowsItsTextPlain)
{
    open(1);
    TRetainPtr<TMarker> marker =
        AddMarkerToWave(*m_wave, 1000, kMarkerGeneric, nullptr, QStringLiteral("<i>Verse</i>"), QString());
    ASSERT_TRUE(marker);
    m_scene->requestFullRedraw(); // the marker row fills the hit entries
    m_scene->repaint();
    QApplication::processEvents();
    ASSERT_FALSE(m_scene->markerHits().isEmpty()) << "the marker row paints the marker";
    const QPoint point = m_scene->markerHits().first().rect.center();
    m_scene->updateToolTip(point);
    TPopupText* popup = CurrentPopupText();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->text().startsWith(QStringLiteral("<i>Verse</i> ("))) << popup->text().toStdString();
    EXPECT_EQ(popup->owner(), m_scene);
    m_scene->updateToolTip(QPoint(-5, 5));
    EXPECT_EQ(CurrentPopupText(), popup) << "nothing outside the widget";
}

TEST_F(WaveScenePointerWindowTest, ContextMenusByZone)
{
    open(2);
    TRetainPtr<TMarker> marker =
        AddMarkerToWave(*m_wave, 2000, kMarkerGeneric, nullptr, QStringLiteral("Chorus"), QString());
    ASSERT_TRUE(marker);
    m_scene->requestFullRedraw(); // the marker row fills the hit entries
    m_scene->repaint();
    QApplication::processEvents();
    ASSERT_FALSE(m_scene->markerHits().isEmpty());

    QStringList entries;
    QString choose;
    WaveScenePointerHooks().execMenu = [&](QMenu* menu, QPoint) {
        entries.clear();
        entries.append(menu->title());
        for (QAction* action : menu->actions())
            entries.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        for (QAction* action : menu->actions()) {
            if (action->text() == choose)
                action->trigger();
        }
    };
    QString askedTitle;
    QString askedLabel;
    WaveScenePointerHooks().askText = [&](QWidget*, const QString& title, const QString& label, QString& text) {
        askedTitle = title;
        askedLabel = label;
        EXPECT_EQ(text, QStringLiteral("Chorus"));
        text = QStringLiteral("Bridge");
        return true;
    };
    const QPoint onMarker = m_scene->markerHits().first().rect.center();

    choose = QStringLiteral("Rename...");
    const size_t versions = m_wave->versionManager().history().size();
    m_scene->showContextMenu(onMarker, Qt::NoModifier);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Marker"), QStringLiteral("Delete"), QStringLiteral("Rename..."),
                                    QStringLiteral("--")}));
    EXPECT_EQ(askedTitle, QStringLiteral("Audio File"));
    EXPECT_EQ(askedLabel, QStringLiteral("Marker Name"));
    EXPECT_EQ(m_wave->rawMarkers()->findById(marker->id()).marker->name(), QStringLiteral("Bridge"));
    EXPECT_EQ(m_wave->versionManager().history().size(), versions + 1) << "one undo step";
    EXPECT_TRUE(m_wave->waveEditState().selectedMarkers.contains(marker->id())) << "the marker became selected";

    choose = QStringLiteral("Delete");
    m_scene->showContextMenu(onMarker, Qt::NoModifier);
    EXPECT_FALSE(m_wave->rawMarkers()->findById(marker->id())) << "deleted";

    QByteArray popupName;
    QWidget* popupWidget = nullptr;
    int controlMenus = 0;
    WaveScenePointerHooks().showRegisteredPopupMenu = [&](const QByteArray& name, QWidget* widget, QPoint) {
        popupName = name;
        popupWidget = widget;
    };
    WaveScenePointerHooks().showControlContextMenu = [&](TWaveControl* control, QPoint) {
        EXPECT_EQ(control, m_scene->control());
        ++controlMenus;
    };
    const QRect ruler = m_scene->zoning().timeRulerRect();
    ASSERT_FALSE(ruler.isEmpty());
    m_scene->showContextMenu(QPoint(300, ruler.center().y()), Qt::NoModifier);
    EXPECT_EQ(popupName, QByteArrayLiteral("PopupMenuWaveTimeRuler"));
    EXPECT_EQ(popupWidget, m_scene);
    m_scene->showContextMenu(QPoint(300, m_scene->zoning().lanes[1].middleLine), Qt::NoModifier);
    EXPECT_EQ(controlMenus, 1);

    auto* overview = m_view->findChild<TWaveControl*>(QStringLiteral("m_overviewWaveControl"));
    ASSERT_NE(overview, nullptr);
    TWaveScene* strip = overview->scene();
    strip->resize(600, 120);
    strip->relayout();
    const QRect stripRuler = strip->zoning().timeRulerRect();
    ASSERT_FALSE(stripRuler.isEmpty());
    strip->showContextMenu(QPoint(10, stripRuler.center().y()), Qt::ControlModifier);
    EXPECT_EQ(popupName, QByteArrayLiteral("PopupMenuWaveTimeRuler2"));
    EXPECT_EQ(popupWidget, strip);
}

// The entries of a menu: command keys, "-" for separators, a sub-menu as
// its title with its entries in brackets.
QStringList WaveScenePointerMenuEntries(const QMenu& menu)
{
    QStringList entries;
    for (QAction* action : menu.actions()) {
        if (const QMenu* sub = action->menu()) {
            entries << sub->title() + QStringLiteral(" [") + WaveScenePointerMenuEntries(*sub).join(u',')
                           + QLatin1Char(']');
        } else if (action->isSeparator()) {
            entries << QStringLiteral("-");
        } else if (const auto* command = qobject_cast<const TAction*>(action)) {
            entries << QString::fromLatin1(command->key());
        } else {
            entries << action->text();
        }
    }
    return entries;
}

TEST_F(WaveScenePointerWindowTest, ContextClickInTheSelectionOpensTheSelectionMenu)
{
    static const bool tables = [] {
        RegisterProgramCommandTables();
        return true;
    }();
    Q_UNUSED(tables);
    open(2, 44100);
    m_scene->setVisibleRange(0, m_wave->length() - 1, true);
    m_wave->setSelectedRange({10000, 20000}, m_wave->channelMask(), BUserAction(true));
    const int y = m_scene->zoning().lanes[0].middleLine;
    const int inside = int(m_scene->frameToX(15000));
    const int beside = int(m_scene->frameToX(30000));
    ASSERT_GT(m_scene->frameToX(20000) - m_scene->frameToX(10000), 20) << "a selection wide enough to click in";
    ASSERT_TRUE(m_scene->hitTest({inside, y}).flags & kHitInSelection);
    TActionRegistry* savedMain = MainWindowRegistry();
    TActionRegistry mainRegistry(m_view, QByteArrayLiteral("WaveScenePointerMenuRegistry"), 0, QIcon());
    SetMainWindowRegistry(&mainRegistry);

    // The selection menu runs modally: read it and close it from the loop.
    QString title;
    QStringList entries;
    int selectionMenus = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        ++selectionMenus;
        title = menu->title();
        entries = WaveScenePointerMenuEntries(*menu);
        menu->close();
    });
    closer.start();
    int controlMenus = 0;
    WaveScenePointerHooks().showControlContextMenu = [&](TWaveControl*, QPoint) { ++controlMenus; };

    EXPECT_EQ(m_scene->createMouseAction(Qt::RightButton, {inside, y}, Qt::NoModifier), nullptr);
    EXPECT_EQ(selectionMenus, 1);
    EXPECT_EQ(controlMenus, 0);
    EXPECT_EQ(title, QStringLiteral("Audio Selection"));
    EXPECT_EQ(entries, (QStringList{
                           "ActCutWave",
                           "ActCopyWave",
                           "ActCopyRenderingToSystemClipboard",
                           "ActCopyRenderingNoFxToSystemClipboard",
                           "ActPasteWave",
                           "-",
                           "ActRemoveWaveRange",
                           "ActMuteAudioRange",
                           "-",
                           "ActZoomSelection",
                           "Copy Selection to New Window [ActWaveCopyAsIs,ActWaveCopyToStereo,ActWaveCopyToMono,"
                           "ActWaveCopyToMonoAlt]",
                           "-",
                           "ActCreateGenericRegionFromSelection",
                           "ActCreateLoopFromSelection",
                       }));

    // Beside the selection, or on a channel it leaves out: the control's menu.
    m_scene->showContextMenu({beside, y}, Qt::NoModifier);
    m_wave->setSelectedRange({10000, 20000}, 0x2, BUserAction(true));
    m_scene->showContextMenu({inside, y}, Qt::NoModifier);
    EXPECT_EQ(controlMenus, 2);
    EXPECT_EQ(selectionMenus, 1);
    closer.stop();
    SetMainWindowRegistry(savedMain);
}

TEST_F(WaveScenePointerWindowTest, PressesMakeTheChosenTool)
{
    open(2, 44100);
    const int y = m_scene->zoning().lanes[0].middleLine;
    std::unique_ptr<TMouseAction> range(m_scene->createMouseAction(Qt::LeftButton, {300, y}, Qt::NoModifier));
    auto* select = dynamic_cast<TSelectWaveRangeAction*>(range.get());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->tool(), 0);
    range.reset();

    const QRect ruler = m_scene->zoning().timeRulerRect();
    ASSERT_FALSE(ruler.isEmpty());
    std::unique_ptr<TMouseAction> rulerTool(
        m_scene->createMouseAction(Qt::LeftButton, {300, ruler.center().y()}, Qt::NoModifier));
    EXPECT_NE(dynamic_cast<TWaveTimeRulerMouseAction*>(rulerTool.get()), nullptr);
    rulerTool.reset();

    int menus = 0;
    WaveScenePointerHooks().showControlContextMenu = [&](TWaveControl*, QPoint) { ++menus; };
    EXPECT_EQ(m_scene->createMouseAction(Qt::RightButton, {300, y}, Qt::NoModifier), nullptr);
    EXPECT_EQ(menus, 1) << "a right press opens the menu instead";
    EXPECT_EQ(m_scene->createMouseAction(Qt::LeftButton, {-3, y}, Qt::NoModifier), nullptr) << "outside: no tool";
}

TEST_F(WaveScenePointerWindowTest, RenameRefusedOrEmptiedKeepsTheMarker)
{
    open(1);
    TRetainPtr<TMarker> marker =
        AddMarkerToWave(*m_wave, 500, kMarkerGeneric, nullptr, QStringLiteral("Keep"), QString());
    ASSERT_TRUE(marker);
    const size_t versions = m_wave->versionManager().history().size();
    WaveScenePointerHooks().askText = [](QWidget*, const QString&, const QString&, QString& text) {
        text = QStringLiteral("Other");
        return false;
    };
    m_scene->renameMarker(m_wave.get(), marker->id());
    EXPECT_EQ(m_wave->rawMarkers()->findById(marker->id()).marker->name(), QStringLiteral("Keep"));
    WaveScenePointerHooks().askText = [](QWidget*, const QString&, const QString&, QString&) { return true; };
    m_scene->renameMarker(m_wave.get(), marker->id());
    EXPECT_EQ(m_wave->versionManager().history().size(), versions) << "the same name records nothing";
    m_scene->renameMarker(m_wave.get(), marker->id() + 1000); // gone: nothing asked

    // The marker goes while the prompt is open: nothing is renamed.
    WaveScenePointerHooks().askText = [this, &marker](QWidget*, const QString&, const QString&, QString& text) {
        TScopedWaveTransaction transaction(*m_wave, WaveKinds::kMarkerDeleted);
        m_wave->writableMarkers().removeById(marker->id());
        text = QStringLiteral("Late");
        return true;
    };
    m_scene->renameMarker(m_wave.get(), marker->id());
    EXPECT_FALSE(m_wave->rawMarkers()->findById(marker->id()));
    EXPECT_EQ(m_wave->rawMarkers()->count(), 0);

    // Its hit entry from the last paint no longer hits.
    TMarkerStripHits hits;
    hits.append({QRect(400, 2, 13, 13), marker->id()});
    TWaveHitInputs inputs = baseInputs();
    inputs.markerHits = &hits;
    EXPECT_EQ(WaveHitTest(inputs, {405, 8}).flags & (kHitMovableMarker | kHitOtherMarker), 0);
}

// The drop outcome of a payload.
class WaveScenePointerDropTest : public WaveScenePointerWindowTest
{
protected:
    bool enter(const QMimeData& mime, QPoint point = {300, 0})
    {
        if (point.y() == 0)
            point.setY(m_scene->zoning().lanes[0].middleLine);
        QDragEnterEvent event(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
        return event.isAccepted();
    }
    // The drop comes back later (posted), as the drag framework asks.
    void drop(const QMimeData& mime, QPoint point)
    {
        QDropEvent event(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_scene, &event);
        PumpUntil([this] { return !m_scene->hasDropAction(); }, std::chrono::milliseconds(1000));
    }
};

TEST_F(WaveScenePointerDropTest, EnterAcceptsLocalAudioAndTextOnly)
{
    open(2);
    const auto urls = [](std::initializer_list<const char*> addresses) {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const char* address : addresses)
            list.append(QUrl(QString::fromLatin1(address)));
        mime->setUrls(list);
        return mime;
    };
    const struct
    {
        const char* name;
        std::unique_ptr<QMimeData> mime;
        bool accepted;
    } cases[] = {
        {"local audio file", urls({"file:///music/take.wav"}), true},
        {"two local audio files", urls({"file:///music/a.wav", "file:///music/b.aiff"}), true},
        {"local text file", urls({"file:///music/notes.txt"}), false},
        {"audio and text files", urls({"file:///music/a.wav", "file:///music/notes.txt"}), false},
        {"remote audio", urls({"https://example.com/take.wav"}), false},
        {"remote folder", urls({"ftp://example.com/music/"}), false},
    };
    int scrolling = 0;
    WaveMouseToolHooks().beginEdgeAutoScroll = [&](TWaveControl* control, bool vertical) {
        EXPECT_EQ(control, m_scene->control());
        EXPECT_FALSE(vertical);
        ++scrolling;
    };
    WaveMouseToolHooks().endEdgeAutoScroll = [&](TWaveControl*) { --scrolling; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enter(*c.mime), c.accepted);
        EXPECT_EQ(m_scene->hasDropAction(), c.accepted);
        EXPECT_EQ(scrolling, c.accepted ? 1 : 0) << "the view scrolls at its edges during the drag";
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_scene, &leave);
        EXPECT_FALSE(m_scene->hasDropAction());
        EXPECT_EQ(scrolling, 0);
    }
    QMimeData text;
    text.setText(QStringLiteral("a note"));
    EXPECT_TRUE(enter(text));
    QMimeData nothing;
    nothing.setData(QStringLiteral("application/x-unknown"), QByteArrayLiteral("x"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_scene, &leave);
    EXPECT_FALSE(enter(nothing));
    EXPECT_FALSE(m_scene->hasDropAction());
}

TEST_F(WaveScenePointerDropTest, DropsPasteAudioAndTurnTextIntoAMarker)
{
    open(2, 44100);
    struct
    {
        int calls = 0;
        QList<QUrl> urls;
        uint64_t channels = 0;
        int64_t frame = -1;
    } paste;
    WaveScenePointerHooks().pasteMimeData = [&](const QMimeData* mime, Qt::KeyboardModifiers, TWave& document,
                                                uint64_t channels, int64_t frame, bool) {
        EXPECT_EQ(&document, m_wave.get());
        ++paste.calls;
        paste.urls = mime->urls();
        paste.channels = channels;
        paste.frame = frame;
    };
    const int y = m_scene->zoning().lanes[0].middleLine - 20; // the left channel alone

    QMimeData audio;
    audio.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/take.wav"))});
    ASSERT_TRUE(enter(audio, {250, y}));
    drop(audio, {250, y});
    EXPECT_EQ(paste.calls, 1);
    EXPECT_EQ(paste.urls, audio.urls());
    EXPECT_EQ(paste.channels, 1u);
    EXPECT_EQ(paste.frame, m_scene->xToFrame(250));
    EXPECT_FALSE(m_scene->hasDropAction()) << "the drop action goes with the drop";

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/take.wav"))});
    EXPECT_FALSE(enter(remote, {250, y}));
    drop(remote, {250, y});
    EXPECT_EQ(paste.calls, 1) << "a refused drag drops nothing";

    Wave::Preferences().snapToZeroCrossing = false; // the marker stays where it drops
    Wave::Preferences().useWaveUserMagnets = false; // the file's end is near
    QMimeData text;
    text.setText(QString(70, QLatin1Char('n')));
    const int x = 10; // inside the file, which ends before the view does
    ASSERT_LT(m_scene->xToFrame(x), m_wave->length());
    ASSERT_TRUE(enter(text, {x, y}));
    drop(text, {x, y});
    EXPECT_EQ(paste.calls, 1);
    const TRetainPtr<TMarkerSequence> markers = m_wave->rawMarkers();
    ASSERT_EQ(markers->count(), 1);
    const TMarkerHandle made = markers->findAtPosition(m_scene->xToFrame(x));
    ASSERT_TRUE(made);
    EXPECT_EQ(made.marker->name(), QString(50, QLatin1Char('n')));
}

TEST_F(WaveScenePointerDropTest, OwnSelectionDroppedOnItselfDoesNothing)
{
    open(2, 44100);
    int pastes = 0;
    WaveScenePointerHooks().pasteMimeData = [&](const QMimeData*, Qt::KeyboardModifiers, TWave&, uint64_t, int64_t,
                                                bool) { ++pastes; };
    m_scene->setVisibleRange(0, m_wave->length() - 1, true);
    const int64_t first = m_scene->xToFrame(20);
    const int64_t last = m_scene->xToFrame(60);
    m_wave->setSelectedRange({first, last}, 3, BUserAction(true));
    ASSERT_TRUE(m_wave->hasSelection());
    // The drag that this window started (never run: its source is what counts).
    TDrag drag(TDragImage(m_scene), new QMimeData);
    ASSERT_EQ(DragSource(), m_scene);
    QMimeData audio;
    audio.setUrls({QUrl::fromLocalFile(QStringLiteral("/render/selection.wav"))});
    const int middle = (m_scene->zoning().lanes[0].bottom + m_scene->zoning().lanes[1].innerTop) / 2;

    ASSERT_TRUE(enter(audio, {40, middle}));
    drop(audio, {40, middle});
    EXPECT_EQ(pastes, 0) << "onto its own range and channels";

    ASSERT_TRUE(enter(audio, {120, middle}));
    drop(audio, {120, middle});
    EXPECT_EQ(pastes, 1) << "elsewhere in the same file";
}

TEST_F(WaveScenePointerWindowTest, SnapMarksLeaveTheSelectedLanesToTheEdgeLine)
{
    open(2, 44100);
    m_scene->setVisibleRange(0, m_wave->length() - 1, true);
    const int64_t first = m_scene->xToFrame(100);
    m_wave->setSelectedRange({first, m_scene->xToFrame(200)}, 1, BUserAction(true)); // the left channel
    ASSERT_TRUE(m_wave->hasSelection());
    const int edgeX = int(m_scene->frameToX(first));
    const int freeX = 300;
    const TWaveZoning& zoning = m_scene->zoning();
    const int leftY = zoning.lanes[0].middleLine;
    const int rightY = zoning.lanes[1].middleLine;
    const QRgb background = qRgb(1, 2, 3);

    QImage image(m_scene->size(), QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        m_scene->drawSnapMarks(painter, {first, m_scene->xToFrame(freeX), m_wave->length() * 100});
    }
    EXPECT_EQ(image.pixel(edgeX, leftY), background) << "the selection edge already marks its lane";
    EXPECT_NE(image.pixel(edgeX, rightY), background);
    EXPECT_NE(image.pixel(freeX, leftY), background);
    EXPECT_NE(image.pixel(freeX, rightY), background);

    image.fill(background);
    {
        QPainter painter(&image);
        m_scene->drawSnapGuide(painter, freeX, 0b10);
    }
    EXPECT_EQ(image.pixel(freeX, leftY), background) << "only the lanes of the mask";
    EXPECT_NE(image.pixel(freeX, rightY), background);
    const QRect ruler = zoning.timeRulerRect();
    if (!ruler.isEmpty()) {
        EXPECT_NE(image.pixel(freeX, ruler.center().y()), background) << "and through the time ruler";
    }
    image.fill(background);
    {
        QPainter painter(&image);
        m_scene->drawSnapGuide(painter, freeX, 0);
    }
    EXPECT_EQ(image.pixel(freeX, rightY), background) << "no guide without channels";
}

TEST_F(WaveScenePointerWindowTest, ValueTextUnderThePointer)
{
    open(2);
    const TZoningLane& lane = m_scene->zoning().lanes[0];
    EXPECT_EQ(m_scene->valueTextAt(-1, lane.middleLine), QString()) << "no lane";
    EXPECT_EQ(m_scene->valueTextAt(5, lane.middleLine), QString()) << "no such channel";
    const QString top = m_scene->valueTextAt(0, lane.innerTop);
    const QString half = m_scene->valueTextAt(0, lane.quarterLine);
    EXPECT_TRUE(top.contains(QStringLiteral("dB"))) << top.toStdString();
    EXPECT_NE(top, half);
    const QString below = m_scene->valueTextAt(0, lane.threeQuarterLine);
    EXPECT_EQ(below, half) << "the level is the absolute value";
}

TEST_F(WaveScenePointerWindowTest, SnappingIsOffWhenZoomedFarIn)
{
    open(1, 44100);
    Wave::Preferences().noSnapIfHyperZoom = true;
    m_scene->setSamplesPerPixel(0.25); // 4 pixels a sample
    EXPECT_FALSE(m_scene->snapAllowed());
    m_scene->setSamplesPerPixel(2.0);
    EXPECT_TRUE(m_scene->snapAllowed());
    Wave::Preferences().noSnapIfHyperZoom = false;
    m_scene->setSamplesPerPixel(0.25);
    EXPECT_TRUE(m_scene->snapAllowed());
}

// Cue points of a signal with two bursts: the test's detector reads the
// version it is handed, on the worker, and reports each burst's onset.
class WaveScenePointerCuePointTest : public WaveScenePointerWindowTest
{
protected:
    void SetUp() override
    {
        WaveScenePointerWindowTest::SetUp();
        m_bursts = {8000, 30000};
        Wave::Preferences().useWaveUserMagnets = true;
        Wave::Preferences().magnetFlags = 43294; // transients on (bit 15)
        WaveScenePointerHooks().detectCuePoints = [this](const TRetainPtr<TWaveModel>& version,
                                                         const TWaveCuePointRequest& request) {
            ++m_detections;
            m_detectorThread = QThread::currentThread();
            TWaveCuePoints points;
            const int64_t length = version->length();
            TWaveInputStreamer<float> streamer(version, 1,
                                               TWaveInputStreamer<float>::DefaultReadSpec(),
                                               TReadMapSystem(0, length));
            std::vector<float> block(1024);
            float* channels[] = {block.data()};
            bool loud = false;
            for (int64_t position = 0; position < length;) {
                const int32_t count = int32_t(std::min<int64_t>(1024, length - position));
                TReadBlockRequest plain;
                if (streamer.readBlock(channels, 0, count, plain) <= 0)
                    break;
                for (int32_t i = 0; i < count; ++i) {
                    const bool now = std::abs(block[size_t(i)]) > 0.5f;
                    if (now && !loud)
                        points.transients.push_back(position + i);
                    loud = now;
                }
                position += count;
            }
            EXPECT_TRUE(request.transients);
            EXPECT_FALSE(request.releases);
            return points;
        };
    }

    std::atomic<int> m_detections{0};
    QThread* m_detectorThread = nullptr;
};

TEST_F(WaveScenePointerCuePointTest, DetectedOffTheMainThreadAndShownOnce)
{
    open(1, 44100);
    const int64_t redraws = m_scene->backgroundRedrawCount();
    m_scene->detectAndShowAudioCuePointsAt(20000);
    ASSERT_TRUE(PumpUntil([&] { return !m_wave->transients().first.empty(); }));
    EXPECT_EQ(m_wave->transients().first, (std::vector<int64_t>{8000, 30000}));
    EXPECT_NE(m_detectorThread, QThread::currentThread());
    PumpUntil([&] { return m_scene->backgroundRedrawCount() > redraws; }, std::chrono::milliseconds(500));
    EXPECT_GT(m_scene->backgroundRedrawCount(), redraws) << "a full redraw shows them";

    // The same result again posts nothing: no redraw follows.
    QApplication::processEvents();
    const int64_t before = m_scene->backgroundRedrawCount();
    m_scene->detectAndShowAudioCuePointsAt(20000);
    ASSERT_TRUE(PumpUntil([&] { return m_detections.load() == 2; }));
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_scene->backgroundRedrawCount(), before);
}

TEST_F(WaveScenePointerCuePointTest, NothingWithoutTransientMagnetsOrForAGoneScene)
{
    open(1, 44100);
    Wave::Preferences().magnetFlags = 43294 & ~0x8000;
    m_scene->detectAndShowAudioCuePointsAt(100);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_detections.load(), 0);

    Wave::Preferences().magnetFlags = 43294;
    Wave::Preferences().useWaveUserMagnets = false;
    m_scene->detectAndShowAudioCuePointsAt(100);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_detections.load(), 0);

    Wave::Preferences().useWaveUserMagnets = true;
    m_scene->detectAndShowAudioCuePointsAt(100);
    delete m_view; // the scene goes before the result arrives
    m_view = nullptr;
    m_scene = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return m_detections.load() == 1; }));
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_wave->transients().first.empty()) << "a result for a destroyed scene is dropped";
}

TEST_F(WaveScenePointerCuePointTest, ToggledTwiceTheCuePointsGoAgain)
{
    open(1, 44100);
    ASSERT_FALSE(TWaveScene::cuePointsOn());
    m_scene->toggleCuePointsAt(100);
    EXPECT_TRUE(TWaveScene::cuePointsOn());
    ASSERT_TRUE(PumpUntil([&] { return !m_wave->transients().first.empty(); }));
    m_scene->clearCuePoints(false);
    EXPECT_FALSE(m_wave->transients().first.empty()) << "kept while the switch is on";
    m_scene->toggleCuePointsAt(100);
    EXPECT_FALSE(TWaveScene::cuePointsOn());
    EXPECT_TRUE(m_wave->transients().first.empty());
}

TEST_F(WaveScenePointerCuePointTest, JumpsToTheNeighbouringTransients)
{
    open(1, 44100);
    m_scene->detectAndShowAudioCuePointsAt(0);
    ASSERT_TRUE(PumpUntil([&] { return m_wave->transients().first.size() == 2; }));
    m_wave->setCursor(m_wave->editChannelMask(), 20000, true, BUserAction(true));
    m_scene->gotoTransient(1);
    EXPECT_EQ(m_wave->editState()->cursor, 30000);
    m_scene->gotoTransient(1);
    EXPECT_EQ(m_wave->editState()->cursor, 30000) << "none after the last";
    m_scene->gotoTransient(-1);
    EXPECT_EQ(m_wave->editState()->cursor, 8000);
    m_scene->gotoTransient(-1);
    EXPECT_EQ(m_wave->editState()->cursor, 8000);
}

} // namespace
