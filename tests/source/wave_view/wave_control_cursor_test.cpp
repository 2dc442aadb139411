#include "source/wave_view/cursor_position_dialog.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_commands.h"

#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "foundation/files/memory_file.h"
#include "tests/support/log_capture.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using TWaveCursorCommand = void (TWaveControl::*)(const TActionRegistry*);

// The keys the tests hold down, as the physical input query reports them.
Qt::KeyboardModifiers g_waveCursorHeld;

// Asks a command for its state as a window's registry would.
class WaveCursorStateProbe
{
public:
    explicit WaveCursorStateProbe(TWaveControl& control)
        : m_registry(&control, QByteArrayLiteral("WaveCursorStateProbe"), 0, QIcon())
    {
        RegisterActionRegistry(&m_registry);
    }

    struct TState
    {
        bool enabled = false;
        int checked = -1; // -1: not checkable
        QString text;
    };
    TState stateOf(const char* key)
    {
        TAction* action = m_registry.action(TActionKey(key));
        if (!action)
            action = m_registry.createAction(TActionKey(key));
        if (!action)
            return {};
        m_registry.connectActions();
        action->setEnabled(!action->isEnabled()); // the report must set it either way
        m_registry.updateOneAction(action);
        return {action->isEnabled(), action->isCheckable() ? int(action->isChecked()) : -1, action->text()};
    }

private:
    TActionRegistry m_registry;
};

// A shown window over a 48 kHz file of one second, stereo unless asked
// otherwise. Options, preferences and ruler defaults come back afterwards.
class WaveControlCursorTest : public ::testing::Test
{
protected:
    static constexpr int32_t kRate = 48000;
    static constexpr int64_t kFrames = kRate;

    void SetUp() override
    {
        static const bool registered = [] {
            RegisterProgramCommandTables();
            return true;
        }();
        Q_UNUSED(registered);
        SetRunModeFromFirstArgument(u"--unit_test");
        g_waveCursorHeld = {};
        SetPhysicalInputQuery([] { return g_waveCursorHeld; }, [] { return Qt::MouseButtons(); });
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_savedOptions = Wave::CurrentOptions().waveEditCursorMode;
        m_savedPlayFocused = Wave::CurrentOptions().playFocusedChannels;
        m_savedSticky = StickyAudioCuePoints();
        m_savedSettings = WaveControlSettings();
        m_savedDefaults = WaveTimeRulerDefaults();
        m_savedHooks = WaveControlHooks();
        WaveTimeRulerDefaults() = {};
        m_view = open(kFrames, 2);
        ASSERT_TRUE(m_view);
    }
    void TearDown() override
    {
        close();
        m_type.reset();
        m_manager.reset();
        Wave::WritableOptions().waveEditCursorMode = m_savedOptions;
        Wave::WritableOptions().playFocusedChannels = m_savedPlayFocused;
        SetStickyAudioCuePoints(m_savedSticky);
        WaveControlSettings() = m_savedSettings;
        WaveTimeRulerDefaults() = m_savedDefaults;
        WaveControlHooks() = m_savedHooks;
        SetPhysicalInputQuery(nullptr, nullptr);
        SetRunModeFromFirstArgument(u"");
    }
    void close()
    {
        delete m_view;
        m_view = nullptr;
        if (m_wave)
            GetDocManager()->removeDocument(m_wave.get());
        m_wave = TRetainPtr<TWave>();
    }
    TWaveView* open(int64_t frames, int32_t channels)
    {
        m_wave = TWave::createTemporary(m_type.get(), QString(), frames, channels, kRate, 16);
        if (!m_wave)
            return nullptr;
        GetDocManager()->addDocument(m_wave.get());
        auto* view = new TWaveView(nullptr, m_wave.get(), nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->resize(900, 500);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        QApplication::processEvents();
        return view;
    }
    // A stereo 16-bit file in memory whose samples the function gives.
    void reopenWithSamples(int64_t frames, const std::function<int16_t(int32_t channel, int64_t frame)>& sample)
    {
        close();
        auto memory = std::make_unique<TMemoryFile>(int(frames * 2 * int64_t(sizeof(int16_t))));
        auto* data = reinterpret_cast<int16_t*>(memory->bytes.data());
        for (int64_t frame = 0; frame < frames; ++frame) {
            for (int32_t channel = 0; channel < 2; ++channel)
                data[frame * 2 + channel] = sample(channel, frame);
        }
        m_wave = TWave::createFromMemory(m_type.get(), std::move(memory), TSamplePattern(kFormatInt16, 2, kRate),
                                         BUntitledCopy(false));
        ASSERT_TRUE(m_wave);
        GetDocManager()->addDocument(m_wave.get());
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void reopen(int64_t frames, int32_t channels)
    {
        close();
        m_view = open(frames, channels);
        ASSERT_TRUE(m_view);
    }

public:
    TWaveControl& main() { return *m_view->mainControl(); }
    TWaveScene& scene() { return *main().scene(); }
    TWave& wave() { return *m_wave; }
    void select(int64_t first, int64_t last)
    {
        wave().setSelectedRange({first, last}, wave().editChannelMask(), BUserAction(true));
    }
    void setCursor(int64_t position, uint64_t channels = 0)
    {
        wave().setCursor(channels ? channels : wave().editChannelMask(), position, false, BUserAction(false));
    }
    TFrameRange selection() { return wave().hasSelection() ? wave().selectionRange() : TFrameRange{0, -1}; }
    void addMarker(int64_t position, int32_t type)
    {
        wave().writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, position, type, 0, 0));
    }

protected:
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    uint8_t m_savedOptions = 0;
    uint8_t m_savedPlayFocused = 0;
    bool m_savedSticky = false;
    TWaveControlSettings m_savedSettings;
    std::array<std::optional<TWaveTimeRulerDefault>, 2> m_savedDefaults;
    TWaveControlHooks m_savedHooks;
};

// Runs the check on the modal dialog the next event loop shows.
void WaveCursorOnModalDialog(std::function<void(TCursorPositionDialog&)> check)
{
    QTimer::singleShot(0, [check = std::move(check)] {
        auto* dialog = qobject_cast<TCursorPositionDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        check(*dialog);
    });
}

} // namespace

// Each row prepares the document, asks the command for its state and, when
// enabled, runs it and checks the result (cursor 2000 of 48000 frames
// unless a row says otherwise).
TEST_F(WaveControlCursorTest, CommandsReportTheirStateAndAct)
{
    using TPrepare = std::function<void(WaveControlCursorTest&)>;
    using TCheck = std::function<void(WaveControlCursorTest&)>;
    struct Case
    {
        const char* name;
        int64_t frames;
        int32_t channels;
        TPrepare prepare;
        const char* key;
        TWaveCursorCommand command;
        bool enabled;
        TCheck check;
    };
    const auto none = [](WaveControlCursorTest&) {};
    const auto cursorAt = [](int64_t position) {
        return [position](WaveControlCursorTest& test) { test.setCursor(position); };
    };
    const auto selectionAnd = [](int64_t first, int64_t last, int64_t cursor) {
        return [=](WaveControlCursorTest& test) {
            test.select(first, last);
            test.setCursor(cursor);
        };
    };
    const auto expectSelection = [](int64_t first, int64_t last) {
        return [=](WaveControlCursorTest& test) {
            EXPECT_EQ(test.selection(), (TFrameRange{first, last}));
        };
    };
    const auto expectCursor = [](int64_t position) {
        return [=](WaveControlCursorTest& test) { EXPECT_EQ(test.wave().cursorPosition(), position); };
    };
    const auto withMarkers = [](int64_t cursor) {
        return [cursor](WaveControlCursorTest& test) {
            test.addMarker(1000, kMarkerGeneric);
            test.addMarker(3000, kMarkerGeneric);
            test.addMarker(5000, kMarkerLoopStart);
            test.addMarker(6000, kMarkerLoopEnd);
            test.setCursor(cursor);
        };
    };
    const Case cases[] = {
        // The edit cursor.
        {"left at 0", kFrames, 2, cursorAt(0), "ActMoveCursorLeftOnePoint", &TWaveControl::_ActMoveCursorLeftOnePoint,
         false, nullptr},
        {"right at 0", kFrames, 2, cursorAt(0), "ActMoveCursorRightOnePoint",
         &TWaveControl::_ActMoveCursorRightOnePoint, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.wave().cursorPosition(), std::max<int64_t>(1, test.scene().pixelsToFrames(1)));
         }},
        {"right at the end", kFrames, 2, cursorAt(kFrames), "ActMoveCursorRightOnePoint",
         &TWaveControl::_ActMoveCursorRightOnePoint, true, expectCursor(kFrames)},
        {"big step left", kFrames, 2, cursorAt(20000), "ActMoveCursorLeftBigStep",
         &TWaveControl::_ActMoveCursorLeftBigStep, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.wave().cursorPosition(),
                       20000 - test.scene().pixelsToFrames(std::clamp(test.scene().width() / 10, 5, 30)));
         }},
        {"to start", kFrames, 2, cursorAt(20000), "ActMoveCursorToStart", &TWaveControl::_ActMoveCursorToStart, true,
         expectCursor(0)},
        {"to end", kFrames, 2, cursorAt(20000), "ActMoveCursorToEnd", &TWaveControl::_ActMoveCursorToEnd, true,
         expectCursor(kFrames)},
        {"to end at the end", kFrames, 2, cursorAt(kFrames), "ActMoveCursorToEnd", &TWaveControl::_ActMoveCursorToEnd,
         false, nullptr},
        {"to end of an empty file", 0, 2, none, "ActMoveCursorToEnd", &TWaveControl::_ActMoveCursorToEnd, false,
         nullptr},
        {"to selection start", kFrames, 2, selectionAnd(100, 199, 2000), "ActMoveCursorToStartSel",
         &TWaveControl::_ActMoveCursorToStartSel, true, expectCursor(100)},
        {"to selection end", kFrames, 2, selectionAnd(100, 199, 2000), "ActMoveCursorToEndSel",
         &TWaveControl::_ActMoveCursorToEndSel, true, expectCursor(200)},
        {"to selection start without one", kFrames, 2, cursorAt(2000), "ActMoveCursorToStartSel",
         &TWaveControl::_ActMoveCursorToStartSel, false, nullptr},
        {"previous marker", kFrames, 2, withMarkers(2000), "ActMoveCursorToPrevMarker",
         &TWaveControl::_ActMoveCursorToPrevMarker, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.wave().cursorPosition(), 1000);
             EXPECT_EQ(test.wave().waveEditState().selectedMarkers.count(), 1);
         }},
        {"next marker", kFrames, 2, withMarkers(2000), "ActMoveCursorToNextMarker",
         &TWaveControl::_ActMoveCursorToNextMarker, true, expectCursor(3000)},
        {"next region edge skips other markers", kFrames, 2, withMarkers(2000), "ActMoveCursorToNextRegionEdge",
         &TWaveControl::_ActMoveCursorToNextRegionEdge, true, expectCursor(6000)},
        {"previous region edge", kFrames, 2, withMarkers(7000), "ActMoveCursorToPrevRegionEdge",
         &TWaveControl::_ActMoveCursorToPrevRegionEdge, true, expectCursor(5000)},

        // Selections from the cursor.
        {"select all", kFrames, 2, none, "ActSelectAllWave", &TWaveControl::_ActSelectAllWave, true,
         expectSelection(0, kFrames - 1)},
        {"select all of an empty file", 0, 2, none, "ActSelectAllWave", &TWaveControl::_ActSelectAllWave, false,
         nullptr},
        {"cursor till start", kFrames, 2, cursorAt(2000), "ActSelectRangeFromCursorTillStart",
         &TWaveControl::_ActSelectRangeFromCursorTillStart, true, expectSelection(0, 1999)},
        {"cursor till start at 0", kFrames, 2, cursorAt(0), "ActSelectRangeFromCursorTillStart",
         &TWaveControl::_ActSelectRangeFromCursorTillStart, false, nullptr},
        {"cursor till end", kFrames, 2, cursorAt(2000), "ActSelectRangeFromCursorTillEnd",
         &TWaveControl::_ActSelectRangeFromCursorTillEnd, true, expectSelection(2000, kFrames - 1)},
        {"cursor till end at the end", kFrames, 2, cursorAt(kFrames), "ActSelectRangeFromCursorTillEnd",
         &TWaveControl::_ActSelectRangeFromCursorTillEnd, false, nullptr},
        {"cursor till previous edge", kFrames, 2, withMarkers(2000), "ActSelectRangeFromCursorTillPrevEdge",
         &TWaveControl::_ActSelectRangeFromCursorTillPrevEdge, true, expectSelection(1000, 1999)},
        {"cursor till previous edge without markers", kFrames, 2, cursorAt(2000),
         "ActSelectRangeFromCursorTillPrevEdge", &TWaveControl::_ActSelectRangeFromCursorTillPrevEdge, true,
         expectSelection(0, 1999)},
        {"cursor till next edge", kFrames, 2, withMarkers(2000), "ActSelectRangeFromCursorTillNextEdge",
         &TWaveControl::_ActSelectRangeFromCursorTillNextEdge, true, expectSelection(2000, 3000)},
        {"cursor till next edge without markers", kFrames, 2, cursorAt(2000), "ActSelectRangeFromCursorTillNextEdge",
         &TWaveControl::_ActSelectRangeFromCursorTillNextEdge, true, expectSelection(2000, kFrames - 1)},

        // Extending, shifting, doubling and halving.
        {"extend till start", kFrames, 2, cursorAt(2000), "ActExtendSelectedRangeTillStart",
         &TWaveControl::_ActExtendSelectedRangeTillStart, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.selection(), (TFrameRange{0, 2000}));
             EXPECT_EQ(test.wave().cursorPosition(), 0);
         }},
        {"extend till start from the selection start", kFrames, 2, selectionAnd(100, 199, 100),
         "ActExtendSelectedRangeTillStart", &TWaveControl::_ActExtendSelectedRangeTillStart, true,
         expectSelection(0, 199)},
        {"extend till start away from the selection", kFrames, 2, selectionAnd(100, 199, 2000),
         "ActExtendSelectedRangeTillStart", &TWaveControl::_ActExtendSelectedRangeTillStart, true,
         expectSelection(0, 2000)},
        {"extend till end", kFrames, 2, cursorAt(2000), "ActExtendSelectedRangeTillEnd",
         &TWaveControl::_ActExtendSelectedRangeTillEnd, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.selection(), (TFrameRange{2000, kFrames - 1}));
             EXPECT_EQ(test.wave().cursorPosition(), kFrames);
         }},
        {"extend till end from the selection end", kFrames, 2, selectionAnd(100, 199, 200),
         "ActExtendSelectedRangeTillEnd", &TWaveControl::_ActExtendSelectedRangeTillEnd, true,
         expectSelection(100, kFrames - 1)},
        {"extend in an empty file", 0, 2, none, "ActExtendSelectedRangeTillEnd",
         &TWaveControl::_ActExtendSelectedRangeTillEnd, false, nullptr},
        {"extend till the cursor after the middle", kFrames, 2, selectionAnd(100, 199, 180),
         "ActExtendSelectedRangeTillCursor", &TWaveControl::_ActExtendSelectedRangeTillCursor, true,
         expectSelection(100, 179)},
        {"extend till the cursor before the middle", kFrames, 2, selectionAnd(100, 199, 120),
         "ActExtendSelectedRangeTillCursor", &TWaveControl::_ActExtendSelectedRangeTillCursor, true,
         expectSelection(120, 199)},
        {"extend till the cursor without a selection", kFrames, 2, cursorAt(120), "ActExtendSelectedRangeTillCursor",
         &TWaveControl::_ActExtendSelectedRangeTillCursor, false, nullptr},
        {"double", kFrames, 2, selectionAnd(10, 19, 0), "ActDoubleSelectedRange",
         &TWaveControl::_ActDoubleSelectedRange, true, expectSelection(10, 29)},
        {"halve", kFrames, 2, selectionAnd(100, 199, 0), "ActHalveSelectedRange",
         &TWaveControl::_ActHalveSelectedRange, true, expectSelection(100, 149)},
        {"halve one frame", kFrames, 2, selectionAnd(100, 100, 0), "ActHalveSelectedRange",
         &TWaveControl::_ActHalveSelectedRange, true, expectSelection(100, 100)},
        {"shift left", kFrames, 2, selectionAnd(100, 199, 0), "ActShiftSelectedRangeLeft",
         &TWaveControl::_ActShiftSelectedRangeLeft, true, expectSelection(0, 99)},
        {"shift left near the start", kFrames, 2, selectionAnd(50, 149, 0), "ActShiftSelectedRangeLeft",
         &TWaveControl::_ActShiftSelectedRangeLeft, true, expectSelection(0, 99)},
        {"shift right", kFrames, 2, selectionAnd(100, 199, 0), "ActShiftSelectedRangeRight",
         &TWaveControl::_ActShiftSelectedRangeRight, true, expectSelection(200, 299)},
        {"shift without a selection", kFrames, 2, none, "ActShiftSelectedRangeRight",
         &TWaveControl::_ActShiftSelectedRangeRight, false, nullptr},

        // Regions around the cursor.
        {"loop region", kFrames, 2, withMarkers(5500), "ActSelectWaveLoopRegion",
         &TWaveControl::_ActSelectWaveLoopRegion, true, expectSelection(5000, 5999)},
        {"loop region with the cursor outside", kFrames, 2, withMarkers(7000), "ActSelectWaveLoopRegion",
         &TWaveControl::_ActSelectWaveLoopRegion, true, expectSelection(0, -1)},
        {"no exclusion region", kFrames, 2, withMarkers(5500), "ActSelectWaveMuteRegion",
         &TWaveControl::_ActSelectWaveMuteRegion, false, nullptr},

        // Channels.
        {"left channel of a stereo file", kFrames, 2, none, "ActSelectLeftChannelOnly",
         &TWaveControl::_ActSelectLeftChannelOnly, true,
         [](WaveControlCursorTest& test) { EXPECT_EQ(test.wave().editChannelMask(), 1u); }},
        {"right channel of a stereo file", kFrames, 2, none, "ActSelectRightChannelOnly",
         &TWaveControl::_ActSelectRightChannelOnly, true,
         [](WaveControlCursorTest& test) { EXPECT_EQ(test.wave().editChannelMask(), 2u); }},
        {"left channel when it alone is edited", kFrames, 2,
         [](WaveControlCursorTest& test) { test.setCursor(0, 1); }, "ActSelectLeftChannelOnly",
         &TWaveControl::_ActSelectLeftChannelOnly, false, nullptr},
        {"left channel of a mono file", kFrames, 1, none, "ActSelectLeftChannelOnly",
         &TWaveControl::_ActSelectLeftChannelOnly, false, nullptr},
        {"both channels again", kFrames, 2, [](WaveControlCursorTest& test) { test.setCursor(700, 2); },
         "ActSelectAllWaveChannels", &TWaveControl::_ActSelectAllWaveChannels, true,
         [](WaveControlCursorTest& test) {
             EXPECT_EQ(test.wave().editChannelMask(), 3u);
             EXPECT_EQ(test.wave().cursorPosition(), 700);
         }},
        {"both channels when both are edited", kFrames, 2, none, "ActSelectAllWaveChannels",
         &TWaveControl::_ActSelectAllWaveChannels, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(c.frames, c.channels);
        Wave::WritableOptions().waveEditCursorMode = 0;
        if (c.frames > 0)
            main().applyRangeAndZoom(0, scene().width() - 1, 1.0);
        c.prepare(*this);
        WaveCursorStateProbe probe(main());
        EXPECT_EQ(probe.stateOf(c.key).enabled, c.enabled);
        if (!c.enabled)
            continue;
        (main().*c.command)(nullptr);
        c.check(*this);
    }
}

TEST_F(WaveControlCursorTest, ChannelCommandsReadMidAndSideInTheMidSideDisplay)
{
    Wave::WritableOptions().waveEditCursorMode = 0;
    const struct
    {
        int32_t mode;
        const char* left;
        const char* right;
    } cases[] = {{0, "Left Channel Only", "Right Channel Only"}, {1, "Mid Channel Only", "Side Channel Only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        main().setStereoDisplayMode(c.mode);
        EXPECT_EQ(main().stereoDisplayMode(), c.mode);
        WaveCursorStateProbe probe(main());
        const WaveCursorStateProbe::TState left = probe.stateOf("ActSelectLeftChannelOnly");
        EXPECT_EQ(left.text, QLatin1String(c.left));
        EXPECT_EQ(left.checked, left.checked < 0 ? -1 : 0) << "never shown checked";
        EXPECT_EQ(probe.stateOf("ActSelectRightChannelOnly").text, QLatin1String(c.right));
        // The masks stay those of the left and right channels.
        main()._ActSelectRightChannelOnly(nullptr);
        EXPECT_EQ(wave().editChannelMask(), 2u);
        main()._ActSelectAllWaveChannels(nullptr);
    }
    EXPECT_EQ(main().mixedChannelIndex(1), 4);

    // A mono file has no mid/side display.
    reopen(kFrames, 1);
    main().setStereoDisplayMode(1);
    EXPECT_EQ(main().stereoDisplayMode(), 0);
}

// Left: rising crossings at 1000 and 3000; right: one at 1500.
TEST_F(WaveControlCursorTest, SnapCursorFindsTheNearestCrossingOfTheFocusedChannels)
{
    reopenWithSamples(4000, [](int32_t channel, int64_t frame) -> int16_t {
        if (channel == 0)
            return (frame >= 1000 && frame < 2000) || frame >= 3000 ? 1000 : -1000;
        return frame >= 1500 ? 1000 : -1000;
    });
    Wave::WritableOptions().waveEditCursorMode = 0;
    const struct
    {
        const char* name;
        uint64_t focus;
        int64_t cursor;
        int64_t crossing;
    } cases[] = {
        {"left, the earlier one is nearer", 1, 1400, 1000},
        {"left, the later one is nearer", 1, 2200, 3000},
        {"right alone", 2, 1400, 1500},
        {"both channels", 3, 1400, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCursor(c.cursor, c.focus);
        main()._ActSnapCursor(nullptr);
        EXPECT_NEAR(double(wave().cursorPosition()), double(c.crossing), 1.0);
        EXPECT_EQ(wave().editChannelMask(), c.focus) << "the focus stays";
    }
}

TEST_F(WaveControlCursorTest, MoveToEndPumpsEventsUnderItsOwnLabel)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Flow.info=true"));
    TLogCapture capture;
    setCursor(100);
    main()._ActMoveCursorToEnd(nullptr);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(wave().cursorPosition(), kFrames);
    int marked = 0;
    for (const QString& text : capture.texts()) {
        marked += text.contains(QLatin1String(
            "PumpEventLoop void __cdecl TWaveControl::_ActMoveCursorToEnd(const class TActionRegistry *)"));
    }
    EXPECT_EQ(marked, 2) << "a start and an end marker";
}

TEST_F(WaveControlCursorTest, ToggleSelectionTwiceRestoresTheFirstSelection)
{
    WaveCursorStateProbe probe(main());
    EXPECT_FALSE(probe.stateOf("ActToggleWaveSelection").enabled) << "no selection, none remembered";
    select(300, 899);
    main()._ActToggleWaveSelection(nullptr);
    EXPECT_FALSE(wave().hasSelection());
    EXPECT_TRUE(probe.stateOf("ActToggleWaveSelection").enabled) << "the cleared one is remembered";
    main()._ActToggleWaveSelection(nullptr);
    EXPECT_EQ(selection(), (TFrameRange{300, 899}));
}

TEST_F(WaveControlCursorTest, NavigationStepsBackAndForwardThroughCursorMoves)
{
    setCursor(20000);
    QApplication::processEvents();
    main().clearHistory();
    EXPECT_FALSE(main().canNavigateBackwards());
    EXPECT_FALSE(main().canNavigateForwards());

    main()._ActMoveCursorToStart(nullptr);
    ASSERT_EQ(wave().cursorPosition(), 0);
    ASSERT_TRUE(main().canNavigateBackwards());

    QSignalSpy events(&main(), &TWaveControl::signalNavigationEvent);
    main()._ActNavigateBackwards(nullptr);
    EXPECT_EQ(wave().cursorPosition(), 20000);
    EXPECT_EQ(events.count(), 1);
    ASSERT_TRUE(main().canNavigateForwards());
    main()._ActNavigateForwards3(nullptr);
    EXPECT_EQ(wave().cursorPosition(), 0);
    EXPECT_EQ(events.count(), 2);
    EXPECT_FALSE(main().canNavigateForwards());
    // Nothing to go forward to: no step, no event.
    main()._ActNavigateForwards(nullptr);
    EXPECT_EQ(events.count(), 2);
}

TEST_F(WaveControlCursorTest, ChannelFocusCyclesInBothDirections)
{
    const struct
    {
        const char* name;
        TWaveCursorCommand command;
        uint64_t masks[4];
    } cases[] = {
        {"next", &TWaveControl::_ActToggleCursorChannel, {1, 2, 3, 1}},
        {"previous", &TWaveControl::_ActToggleCursorChannelInv, {1, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wave::WritableOptions().waveEditCursorMode = 0;
        setCursor(0, 1);
        for (int i = 1; i < 4; ++i) {
            (main().*c.command)(nullptr);
            EXPECT_EQ(wave().editChannelMask(), c.masks[i]) << "step " << i;
        }
        // All channels together: the focus stays.
        Wave::WritableOptions().waveEditCursorMode = 1;
        (main().*c.command)(nullptr);
        EXPECT_EQ(wave().editChannelMask(), 3u);
    }

    reopen(kFrames, 1);
    WaveCursorStateProbe probe(main());
    EXPECT_FALSE(probe.stateOf("ActToggleCursorChannel").enabled);
    EXPECT_FALSE(probe.stateOf("ActToggleCursorChannelInv").enabled);
}

TEST_F(WaveControlCursorTest, CursorModeAndFocusedPlaybackSwitchEachOther)
{
    Wave::WritableOptions().waveEditCursorMode = 0;
    Wave::WritableOptions().playFocusedChannels = 0;
    setCursor(0, 1);
    main()._ActWaveCursorMode(nullptr);
    EXPECT_EQ(Wave::CurrentOptions().waveEditCursorMode, 1);
    EXPECT_EQ(wave().editChannelMask(), 3u) << "all channels are edited together";
    main()._ActWaveCursorMode(nullptr);
    EXPECT_EQ(Wave::CurrentOptions().waveEditCursorMode, 0);
    EXPECT_EQ(wave().editChannelMask(), 1u) << "the focus comes back";

    // Playing the focused channels needs channels focused one by one.
    Wave::WritableOptions().waveEditCursorMode = 1;
    main()._ActPlayChannelAtCursor(nullptr);
    EXPECT_EQ(Wave::CurrentOptions().playFocusedChannels, 1);
    EXPECT_EQ(Wave::CurrentOptions().waveEditCursorMode, 0);
    main()._ActPlayChannelAtCursor(nullptr);
    EXPECT_EQ(Wave::CurrentOptions().playFocusedChannels, 0);
    EXPECT_EQ(Wave::CurrentOptions().waveEditCursorMode, 0);
}

TEST_F(WaveControlCursorTest, KeyParametersMoveTheCursorByTheirUnit)
{
    main().applyRangeAndZoom(0, scene().width() - 1, 1.0);
    const int64_t big = scene().pixelsToFrames(main().bigStepPixels());
    const struct
    {
        const char* name;
        int32_t direction;
        double amount;
        int32_t unit;
        int64_t moved;
    } cases[] = {
        {"pixels, truncated", 1, 3.7, 0, scene().pixelsToFrames(3)},
        {"big steps", 1, 2.0, 1, scene().pixelsToFrames(2 * main().bigStepPixels())},
        {"left", 2, 1.0, 1, -big},
        {"ten big steps", 1, 1.0, 2, scene().pixelsToFrames(10 * main().bigStepPixels())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCursor(20000);
        main().moveCursor(c.direction, c.amount, c.unit);
        EXPECT_EQ(wave().cursorPosition(), 20000 + c.moved);
    }
    // Never before the start or past the end.
    setCursor(10);
    main().moveCursor(2, 1e9, 1);
    EXPECT_EQ(wave().cursorPosition(), 0);
    main().moveCursor(1, 1e9, 2);
    EXPECT_EQ(wave().cursorPosition(), kFrames);
}

TEST_F(WaveControlCursorTest, CursorPositionDialogAcceptedOrCancelled)
{
    setCursor(1234);
    WaveCursorOnModalDialog([](TCursorPositionDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("CursorPosition"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cursor Position"));
        TTimeSpinBox* field = dialog.findChild<TTimeSpinBox*>(QStringLiteral("m_position"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->timeContext(), TTimeSpinBox::k_audioPosition);
        EXPECT_EQ(dialog.position(), 1234) << "opens on the cursor";
        field->setValue(30000.0);
        dialog.accept();
    });
    main()._ActEditCursorPosition(nullptr);
    EXPECT_EQ(wave().cursorPosition(), 30000);
    EXPECT_GE(30000, scene().firstVisibleFrame());
    EXPECT_LE(30000, scene().lastVisibleFrame());

    WaveCursorOnModalDialog([](TCursorPositionDialog& dialog) {
        dialog.positionField()->setValue(5.0);
        dialog.reject();
    });
    int64_t position = 777;
    EXPECT_FALSE(TWaveControl::EditCursorPosition(position));
    EXPECT_EQ(position, 777);

    WaveCursorOnModalDialog([](TCursorPositionDialog& dialog) {
        dialog.positionField()->setValue(5.0);
        dialog.accept();
    });
    EXPECT_TRUE(TWaveControl::EditCursorPosition(position));
    EXPECT_EQ(position, 5);
}

TEST_F(WaveControlCursorTest, ZoomWheelHasThirtyPositionsPerDoubling)
{
    QtThumbWheel& wheel = *main().horizontalZoomWheel();
    const double widest = std::max(1.0, double(wave().displayLength()) / double(scene().width()));
    EXPECT_EQ(wheel.maximum(), int(std::ceil(std::log2(widest * 32.0) * 30.0)) - 1);
    EXPECT_EQ(wheel.pageStep(), 3 * WaveZoomPreferences().horzZoomFactor);
    EXPECT_EQ(wheel.singleStep(), 1);

    // Without Ctrl the wheel goes to its widest position.
    main().setVisibleRange(1000, 1000 + scene().width() - 1, true);
    main()._ResetHorizontalZoom();
    EXPECT_EQ(wheel.value(), 0);
    EXPECT_NEAR(scene().samplesPerPixel(), widest, widest * 1e-6);
    // With Ctrl the whole file shows.
    main().setVisibleRange(1000, 1000 + scene().width() - 1, true);
    g_waveCursorHeld = Qt::ControlModifier;
    main()._ResetHorizontalZoom();
    EXPECT_EQ(scene().firstVisibleFrame(), 0);
    EXPECT_NEAR(double(scene().lastVisibleFrame()), double(kFrames - 1), double(scene().pixelsToFrames(1)));
}

// The zoom indicator's menu: the durations from the whole file down to the
// microscope, the dialog, then the vertical zooms.
TEST(WaveCursorZoomMenu, SeedListsTheZoomCommandsInOrder)
{
    const TMenuSeed* table = FindMenuSeedTable(QByteArrayLiteral("PoupMenuWaveZoom"));
    ASSERT_TRUE(table);
    QStringList keys;
    for (const TMenuSeed* seed = table + 1; seed->key || seed->flags != MenuSeedFlag::kEnd; ++seed)
        keys.append(seed->flags & MenuSeedFlag::kSeparator ? QStringLiteral("|") : QString::fromLatin1(seed->key));
    EXPECT_EQ(keys.join(u','), QStringLiteral("ActZoomForOverview,ActZoom_20MIN,ActZoom_4MIN,ActZoom_1MIN,"
                                              "ActZoom_30SEC,ActZoom_10SEC,ActZoom_2SEC,ActZoom_500MS,"
                                              "ActZoom_100MS,ActZoom_20MS,ActZoom1_1,ActZoomMicroscope,"
                                              "ActZoomSelection,|,ActZoomCustom,|,ActZoomResetVertical,"
                                              "ActZoom_6dB,ActZoom_12dB,ActZoom_24dB,ActZoom_48dB,ActZoom_96dB"));
    EXPECT_TRUE(table[1].flags & MenuSeedFlag::kCommandBar) << "View All also goes on the command bar";
}

TEST_F(WaveControlCursorTest, WheelZoomKeepsTheFrameUnderThePointer)
{
    g_waveCursorHeld = Qt::ControlModifier;
    const struct
    {
        const char* name;
        int delta;
        double factor; // at the start
    } cases[] = {{"in, zoomed out", 30, 8.0}, {"out, zoomed out", -30, 8.0}, {"in, zoomed in", 30, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main().applyRangeAndZoom(10000, 10000 + int64_t(double(scene().width()) * c.factor) - 1, c.factor);
        const int32_t x = scene().width() / 3;
        const int64_t anchor = scene().xToFrame(x);
        const QPoint at = scene().mapTo(&main(), QPoint(x, scene().height() / 2));
        QWheelEvent event(at, main().mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&main(), &event);
        const double factor = scene().samplesPerPixel();
        EXPECT_NE(factor, c.factor);
        // Snapped to whole samples per pixel or whole pixels per sample.
        if (factor >= 1.0) {
            EXPECT_EQ(factor, std::round(factor));
        } else {
            EXPECT_EQ(1.0 / factor, std::round(1.0 / factor));
        }
        EXPECT_NEAR(double(scene().xToFrame(x)), double(anchor), std::max(1.0, factor) + 1.0);
    }

    // With Shift the edit cursor keeps its column.
    g_waveCursorHeld = Qt::ControlModifier | Qt::ShiftModifier;
    main().applyRangeAndZoom(10000, 10000 + 8 * int64_t(scene().width()) - 1, 8.0);
    setCursor(12000);
    const int64_t column = scene().frameToX(12000);
    const QPoint far = scene().mapTo(&main(), QPoint(scene().width() - 5, 10));
    QWheelEvent event(far, main().mapToGlobal(far), QPoint(), QPoint(0, 30), Qt::NoButton,
                      Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&main(), &event);
    EXPECT_LT(scene().samplesPerPixel(), 8.0);
    EXPECT_NEAR(double(scene().frameToX(12000)), double(column), 1.0);
}

TEST_F(WaveControlCursorTest, SpectrogramViewsComeBackIntoTheirTimeScale)
{
    main().displayTabs()->setCurrentIndex(WaveTabIndex(kSpectrogramDisplay));
    if (scene().displayType() != kSpectrogramDisplay || main().devicePixelRatioF() != 1.0)
        GTEST_SKIP() << "needs the spectrogram at a device pixel ratio of 1";
    setCursor(24000);
    // The whole second across the width is more than 11 ms a pixel.
    main().zoomToRange(0, kFrames - 1, 0, true);
    QApplication::processEvents();
    const double seconds = double(scene().lastVisibleFrame() - scene().firstVisibleFrame() + 1) / kRate;
    EXPECT_LE(seconds, 0.011 * scene().width());
}

TEST_F(WaveControlCursorTest, SavedRulerDefaultsReachANewWindow)
{
    main()._ActTimeRulerSamples(nullptr);
    main()._ActTimeRulerSaveDef(nullptr);
    main()._ActLevelRulerPercent(nullptr);
    main()._ActLevelRulerSaveDef(nullptr);
    m_view->overviewControl()->_ActLevelRuler16bit(nullptr);
    m_view->overviewControl()->_ActLevelRulerSaveDef(nullptr);
    const int32_t overviewKind = m_view->overviewControl()->scene()->timeFormat().kind;

    reopen(kFrames, 2);
    EXPECT_EQ(scene().timeFormat().kind, int32_t(TTimeFormat::k_samples));
    EXPECT_EQ(scene().timeFormat().metrics.sampleRate(), double(kRate));
    EXPECT_EQ(m_view->overviewControl()->scene()->timeFormat().kind, overviewKind) << "no overview default saved";
    EXPECT_EQ(main().levelRuler()->unit(), 1);
    EXPECT_EQ(m_view->overviewControl()->levelRuler()->unit(), 3);
}

TEST_F(WaveControlCursorTest, AutomaticVerticalZoomCommandFollowsItsControl)
{
    TWaveControl& overview = *m_view->overviewControl();
    main()._ActWaveMainViewAutoVertZoom(nullptr);
    EXPECT_TRUE(main().automaticVerticalZoom());
    EXPECT_FALSE(overview.automaticVerticalZoom());
    auto* button = main().findChild<QToolButton*>(QStringLiteral("m_buttonAutoVertZoom"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isChecked());
    // The overview's key acts on the overview, from either control.
    main()._ActShowOverViewEditMarks(nullptr);
    EXPECT_TRUE(overview.automaticVerticalZoom());
    overview._ActShowOverViewEditMarks(nullptr);
    EXPECT_FALSE(overview.automaticVerticalZoom());
    // Switching off resets the vertical zoom.
    main().setVerticalZoom(4.0);
    main()._ActWaveMainViewAutoVertZoom(nullptr);
    EXPECT_FALSE(main().automaticVerticalZoom());
    EXPECT_EQ(main().verticalZoomFactor(), 1.0);
    // The button's click is the same switch.
    button->click();
    EXPECT_TRUE(main().automaticVerticalZoom());
    button->click();
    EXPECT_FALSE(main().automaticVerticalZoom());

    // Spectral displays have no automatic zoom.
    main().displayTabs()->setCurrentIndex(WaveTabIndex(kSpectrogramDisplay));
    if (scene().displayType() == kSpectrogramDisplay) {
        main()._ActWaveMainViewAutoVertZoom(nullptr);
        EXPECT_FALSE(main().automaticVerticalZoom());
    }
}
