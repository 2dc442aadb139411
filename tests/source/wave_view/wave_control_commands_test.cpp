#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_control_commands.h"
#include "source/wave_view/wave_editor_actions.h"

#include "source/audio_files/formats/metadata_chunks.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/files/memory_file.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "tests/support/log_capture.h"
#include "tests/support/setting_groups.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kRulerCommandsTestFrames = 1000;

// A registry whose actions the control answers directly, as a window's
// registry asks its target: the slots run without the registry and find it
// through the update under way.
class RulerCommandsStateProbe
{
public:
    explicit RulerCommandsStateProbe(TWaveControl& control)
        : m_registry(&control, QByteArrayLiteral("RulerCommandsStateProbe"), 0, QIcon())
    {
        RegisterActionRegistry(&m_registry);
    }

    struct TState
    {
        bool enabled = false;
        int checked = -2; // -1: the command reports no check state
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
        return {action->isEnabled(), action->isCheckable() ? int(action->isChecked()) : -1};
    }

private:
    TActionRegistry m_registry;
};

// A stereo file of 1000 frames in its window. The preferences, level-unit
// settings and ruler defaults the commands change come back afterwards.
class WaveControlCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            RegisterProgramCommandTables();
            return true;
        }();
        Q_UNUSED(registered);
        // Message boxes go to the log instead of waiting for a click.
        SetRunModeFromFirstArgument(u"--unit_test");
        m_savedPreferences = Wave::Preferences();
        m_savedSettings = WaveControlSettings();
        m_savedDefaults = WaveTimeRulerDefaults();
        WaveTimeRulerDefaults() = {};
        WaveControlCommandHooks().announceActionState = [this](const char* key, bool on) {
            m_announced.emplace_back(QByteArray(key), on);
        };
        m_wave = TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * kRulerCommandsTestFrames),
                                         TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override
    {
        delete m_view.data();
        WaveControlCommandHooks().announceActionState = nullptr;
        Wave::Preferences() = m_savedPreferences;
        WaveControlSettings() = m_savedSettings;
        WaveTimeRulerDefaults() = m_savedDefaults;
        SetRunModeFromFirstArgument(u"");
    }

    TWaveControl& main() const { return *m_view->mainControl(); }
    TWaveControl& overview() const { return *m_view->overviewControl(); }
    static void run(TWaveControl& control, const char* slot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&control, slot, Qt::DirectConnection,
                                              Q_ARG(const TActionRegistry*, nullptr)))
            << slot;
    }
    static void setFormat(TWaveControl& control, int32_t kind, uint32_t flags, int64_t offset = 0)
    {
        TTimeFormat format = control.scene()->timeFormat();
        format.kind = kind;
        format.flags = flags;
        format.timeOffset = offset;
        control.scene()->setTimeFormat(format);
    }

    TRetainPtr<TWave> m_wave;
    QPointer<TWaveView> m_view;
    Wave::TPreferences m_savedPreferences;
    TWaveControlSettings m_savedSettings;
    std::array<std::optional<TWaveTimeRulerDefault>, 2> m_savedDefaults;
    std::vector<std::pair<QByteArray, bool>> m_announced;
};

} // namespace

TEST_F(WaveControlCommandsTest, TimeRulerTypesSetTypeAndFlagsOnTheirControlOnly)
{
    constexpr uint32_t clockFlags = 0x3C1;
    constexpr uint32_t timeCodeFlags = 0x80042;
    const struct
    {
        const char* key;
        bool onOverview;
        int32_t kind;
        uint32_t flags;
    } cases[] = {
        {"ActTimeRulerClock", false, 1, clockFlags},
        {"ActTimeRulerTimeCode", false, 2, timeCodeFlags},
        {"ActTimeRulerSamples", false, 3, 0x8004},
        {"ActTimeBarBeat", false, 4, 0x80400008u},
        {"ActTimeRulerFileSize", false, 5, clockFlags},
        {"ActTimeRulerClock2", true, 1, clockFlags},
        {"ActTimeRulerTimeCode2", true, 2, timeCodeFlags},
        {"ActTimeRulerSamples2", true, 3, 0x8004},
        {"ActTimeBarBeat2", true, 4, 0x80400008u},
        {"ActTimeRulerFileSize2", true, 5, clockFlags},
    };
    RulerCommandsStateProbe probe(main());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        // Each ruler last showed its own clock and time-code words: the
        // types without a fixed word must bring those back.
        for (TWaveControl* control : {&main(), &overview()}) {
            setFormat(*control, 2, timeCodeFlags);
            control->setTimeRulerType(3);
            setFormat(*control, 1, clockFlags);
            control->setTimeRulerType(3);
        }
        setFormat(main(), 3, 0x8004, 77);
        setFormat(overview(), 3, 0x8004, 77);
        TWaveControl& target = testCase.onOverview ? overview() : main();
        TWaveControl& untouched = testCase.onOverview ? main() : overview();
        if (testCase.kind != 3) {
            EXPECT_EQ(probe.stateOf(testCase.key).checked, 0);
        }

        run(main(), (QByteArray("_") + testCase.key).constData());

        EXPECT_EQ(target.scene()->timeFormat().kind, testCase.kind);
        EXPECT_EQ(target.scene()->timeFormat().flags, testCase.flags);
        EXPECT_EQ(target.scene()->timeFormat().timeOffset, 77) << "the origin stays";
        EXPECT_EQ(untouched.scene()->timeFormat().kind, 3);
        const RulerCommandsStateProbe::TState state = probe.stateOf(testCase.key);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.checked, 1);
    }
}

TEST_F(WaveControlCommandsTest, TimeRulerTypesOfAKindAreCheckedOneAtATime)
{
    const char* const groups[2][5] = {
        {"ActTimeRulerClock", "ActTimeRulerTimeCode", "ActTimeRulerSamples", "ActTimeBarBeat",
         "ActTimeRulerFileSize"},
        {"ActTimeRulerClock2", "ActTimeRulerTimeCode2", "ActTimeRulerSamples2", "ActTimeBarBeat2",
         "ActTimeRulerFileSize2"},
    };
    RulerCommandsStateProbe probe(main());
    for (const auto& group : groups) {
        for (const char* chosen : group) {
            SCOPED_TRACE(chosen);
            run(main(), (QByteArray("_") + chosen).constData());
            for (const char* key : group) {
                EXPECT_EQ(probe.stateOf(key).checked, key == chosen ? 1 : 0) << key;
            }
        }
    }
    // The main ruler kept the last of its own group, the overview the last of its.
    EXPECT_EQ(main().scene()->timeFormat().kind, 5);
    EXPECT_EQ(overview().scene()->timeFormat().kind, 5);
}

TEST_F(WaveControlCommandsTest, OriginCommandsMoveTheOriginOfTheReceivingRuler)
{
    m_wave->setCursorPosition(250);
    setFormat(main(), 1, 0x3C1, 1234);

    run(main(), "_ActTimeRulerOffsetCursor");
    EXPECT_EQ(main().scene()->timeFormat().timeOffset, -250);

    run(overview(), "_ActTimeRulerOffsetCursor");
    EXPECT_EQ(overview().scene()->timeFormat().timeOffset, -250);

    run(main(), "_ActTimeRulerOffset0");
    EXPECT_EQ(main().scene()->timeFormat().timeOffset, 0);
    EXPECT_EQ(overview().scene()->timeFormat().timeOffset, -250);

    // A file without BWF metadata keeps its origin.
    ASSERT_LT(m_wave->bwfTimeReference(), 0);
    setFormat(main(), 1, 0x3C1, 500);
    run(main(), "_ActTimeRulerOffsetBwf");
    EXPECT_EQ(main().scene()->timeFormat().timeOffset, 500);

    // With a time reference the origin moves to it.
    {
        TScopedWaveMutationTracker use(*m_wave, false);
        m_wave->writableModel().metadata.chunks.chunks.append(MakeMetadataChunk("bext", QByteArray(602, '\0')));
    }
    ASSERT_TRUE(m_wave->setBwfTimeReference(48000));
    run(main(), "_ActTimeRulerOffsetBwf");
    EXPECT_EQ(main().scene()->timeFormat().timeOffset, 48000);
    EXPECT_EQ(overview().scene()->timeFormat().timeOffset, -250);

    RulerCommandsStateProbe probe(main());
    for (const char* key : {"ActTimeRulerOffset0", "ActTimeRulerOffsetCursor", "ActTimeRulerOffsetBwf",
                            "ActTimeRulerFormat", "ActTimeRulerSaveDef", "ActTimeRulerSaveDef2"}) {
        const RulerCommandsStateProbe::TState state = probe.stateOf(key);
        EXPECT_TRUE(state.enabled) << key;
        EXPECT_EQ(state.checked, -1) << key;
    }
}

TEST_F(WaveControlCommandsTest, SavingARulerDefaultChangesOnlyTheDefaultOfItsKind)
{
    setFormat(main(), 3, 0x8004, 10);
    setFormat(overview(), 4, 0x80400008u, 20);
    TLogCapture capture;

    run(overview(), "_ActTimeRulerSaveDef");
    ASSERT_TRUE(WaveTimeRulerDefaults()[1].has_value());
    EXPECT_FALSE(WaveTimeRulerDefaults()[0].has_value());
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.kind, 4);
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.timeOffset, 20);

    // "2" from the overview saves the main ruler's.
    run(overview(), "_ActTimeRulerSaveDef2");
    ASSERT_TRUE(WaveTimeRulerDefaults()[0].has_value());
    EXPECT_EQ(WaveTimeRulerDefaults()[0]->format.kind, 3);
    EXPECT_EQ(WaveTimeRulerDefaults()[0]->format.flags, 0x8004u);
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.kind, 4);

    QString logged;
    for (const TCapturedMessage& message : capture.take())
        logged += message.text;
    EXPECT_TRUE(logged.contains(QLatin1String("newly created Audio Files")));
}

TEST_F(WaveControlCommandsTest, LevelUnitsChangeOnlyTheirControlsRuler)
{
    const struct
    {
        const char* key;
        bool onOverview;
        int32_t unit;
    } cases[] = {
        {"ActLevelRulerDB", false, kLevelUnitDb},
        {"ActLevelRulerPercent", false, kLevelUnitPercent},
        {"ActLevelRulerNorm", false, kLevelUnitNormalized},
        {"ActLevelRuler16bit", false, kLevelUnit16Bit},
        {"ActLevelRuler24bit", false, kLevelUnit24Bit},
        {"ActLevelRulerDB2", true, kLevelUnitDb},
        {"ActLevelRulerPercent2", true, kLevelUnitPercent},
        {"ActLevelRulerNorm2", true, kLevelUnitNormalized},
        {"ActLevelRuler16bit2", true, kLevelUnit16Bit},
        {"ActLevelRuler24bit2", true, kLevelUnit24Bit},
    };
    RulerCommandsStateProbe probe(main());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        // Neither ruler starts at the unit of the command.
        const int32_t start = testCase.unit == kLevelUnitPercent ? kLevelUnitDb : kLevelUnitPercent;
        main().levelRuler()->setUnit(start);
        overview().levelRuler()->setUnit(start);
        EXPECT_EQ(probe.stateOf(testCase.key).checked, 0);

        run(main(), (QByteArray("_") + testCase.key).constData());

        TWaveControl& target = testCase.onOverview ? overview() : main();
        TWaveControl& untouched = testCase.onOverview ? main() : overview();
        EXPECT_EQ(target.levelRuler()->unit(), testCase.unit);
        EXPECT_EQ(untouched.levelRuler()->unit(), start);
        EXPECT_EQ(probe.stateOf(testCase.key).checked, 1);
    }
}

TEST_F(WaveControlCommandsTest, SavingALevelUnitSetsTheDefaultOfTheRulersKind)
{
    main().levelRuler()->setUnit(kLevelUnit16Bit);
    overview().levelRuler()->setUnit(kLevelUnitPercent);
    WaveControlSettings().mainLevelUnit = kLevelUnitDb;
    WaveControlSettings().altLevelUnit = kLevelUnitDb;

    run(overview(), "_ActLevelRulerSaveDef");
    EXPECT_EQ(WaveControlSettings().altLevelUnit, kLevelUnitPercent);
    EXPECT_EQ(WaveControlSettings().mainLevelUnit, kLevelUnitDb);

    run(overview(), "_ActLevelRulerSaveDef2");
    EXPECT_EQ(WaveControlSettings().mainLevelUnit, kLevelUnit16Bit);
}

TEST_F(WaveControlCommandsTest, SwitchesToggleTheirPreferenceAndAnnounceTheNewState)
{
    struct TCase
    {
        const char* key;
        bool& value;
    };
    Wave::TPreferences& preferences = Wave::Preferences();
    const TCase cases[] = {
        {"ActShowGridMainView", preferences.showGridMainView},
        {"ActShowGridOverView", preferences.showGridOverView},
        {"ActSnapToUserMagnets", preferences.useWaveUserMagnets},
        {"ActXFadePasteOperations", preferences.canXFadePasteOperations},
        {"ActSnapToZeroCrossing", preferences.snapToZeroCrossing},
    };
    RulerCommandsStateProbe probe(main());
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        for (const bool before : {false, true}) {
            testCase.value = before;
            m_announced.clear();
            EXPECT_EQ(probe.stateOf(testCase.key).checked, int(before));
            EXPECT_TRUE(m_announced.empty()) << "asking for the state changes nothing";

            run(main(), (QByteArray("_") + testCase.key).constData());

            EXPECT_EQ(testCase.value, !before);
            EXPECT_EQ(probe.stateOf(testCase.key).checked, int(!before));
            // The grids are shown, not switched: nothing to announce.
            if (QByteArray(testCase.key).startsWith("ActShowGrid")) {
                EXPECT_TRUE(m_announced.empty());
            } else {
                ASSERT_EQ(m_announced.size(), 1u);
                EXPECT_EQ(m_announced[0].second, !before);
            }
        }
    }
}

TEST_F(WaveControlCommandsTest, MagnetCommandsFlipTheirBitsAndAnnounceWhetherAnyWasOff)
{
    const struct
    {
        const char* key;
        uint32_t bits;
        bool checkedByDefault;
        bool hasCommandRecord; // without one no registry holds the command
    } cases[] = {
        {"ActMagnetizeTime", 0x1, false, true},
        {"ActMagnetizeMarkers", 0x2, true, true},
        {"ActMagnetizeSelectionEdges", 0xC, true, true},
        {"ActMagnetizeCursor", 0x10, true, true},
        {"ActMagnetizeStart", 0x100, true, true},
        {"ActMagnetizeEnd", 0x800, true, true},
        {"ActMagnetizeEditMarks", 0x2000, true, false},
        {"ActWaveMagnetizeAudioStarts", 0x8000, true, false},
        {"ActWaveMagnetizeAudioEnds", 0x10000, false, false},
    };
    RulerCommandsStateProbe probe(main());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        Wave::Preferences().magnetFlags = 43294;
        const int uncheckable = -2;
        EXPECT_EQ(probe.stateOf(testCase.key).checked,
                  testCase.hasCommandRecord ? int(testCase.checkedByDefault) : uncheckable);
        m_announced.clear();

        run(main(), (QByteArray("_") + testCase.key).constData());

        EXPECT_EQ(uint32_t(Wave::Preferences().magnetFlags), 43294u ^ testCase.bits);
        EXPECT_EQ(probe.stateOf(testCase.key).checked,
                  testCase.hasCommandRecord ? int(!testCase.checkedByDefault) : uncheckable);
        ASSERT_EQ(m_announced.size(), 1u);
        EXPECT_EQ(m_announced[0].second, !testCase.checkedByDefault);
    }

    // Half of the selection-edge pair: checked, and still checked after the
    // toggle, which turns on what was off.
    Wave::Preferences().magnetFlags = 0x4;
    EXPECT_EQ(probe.stateOf("ActMagnetizeSelectionEdges").checked, 1);
    m_announced.clear();
    run(main(), "_ActMagnetizeSelectionEdges");
    EXPECT_EQ(Wave::Preferences().magnetFlags, 0x8);
    EXPECT_EQ(probe.stateOf("ActMagnetizeSelectionEdges").checked, 1);
    ASSERT_EQ(m_announced.size(), 1u);
    EXPECT_TRUE(m_announced[0].second);
}

TEST_F(WaveControlCommandsTest, ToolCommandsSelectTheWindowsTool)
{
    const struct
    {
        const char* key;
        int32_t tool;
        int32_t override;
    } cases[] = {
        {"ActWaveToolPlay", kWaveToolPlay, -1},
        {"ActWaveToolTimeRangeSelection", kWaveToolRangeSelection, -1},
        // The zoom tool is taken for the moment: the tool stays.
        {"ActWaveToolZoom", kWaveToolRangeSelection, kWaveToolZoom},
    };
    RulerCommandsStateProbe probe(main());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        m_view->setToolOverride(-1);
        run(main(), (QByteArray("_") + testCase.key).constData());
        EXPECT_EQ(m_view->tool(), testCase.tool);
        EXPECT_EQ(m_view->toolOverride(), testCase.override);
        EXPECT_EQ(probe.stateOf(testCase.key).checked, 1);
    }
}

TEST_F(WaveControlCommandsTest, PenNeedsAWaveformZoomedToEightSamplesPerPixelAtMost)
{
    RulerCommandsStateProbe probe(main());
    main().scene()->setSamplesPerPixel(16.0);
    {
        TLogCapture capture;
        run(main(), "_ActWaveToolPen");
        EXPECT_EQ(m_view->tool(), kWaveToolRangeSelection);
        QString logged;
        for (const TCapturedMessage& message : capture.take())
            logged += message.text;
        EXPECT_TRUE(logged.contains(QLatin1String("at least 1:8"))) << logged.toStdString();
    }

    main().scene()->setSamplesPerPixel(8.0);
    run(main(), "_ActWaveToolPen");
    EXPECT_EQ(m_view->tool(), kWaveToolPencil);
    EXPECT_EQ(probe.stateOf("ActWaveToolPen").checked, 1);
    EXPECT_TRUE(probe.stateOf("ActWaveToolPen").enabled);

    main().applyDisplayType(kSpectrogramDisplay, false);
    EXPECT_FALSE(probe.stateOf("ActWaveToolPen").enabled);
    main().applyDisplayType(kRainbowDisplay, false);
    EXPECT_TRUE(probe.stateOf("ActWaveToolPen").enabled);
}

TEST_F(WaveControlCommandsTest, NavigationSyncSwitchesTheWindowsButtonFromEitherControl)
{
    QToolButton* button = main().navigationSyncButton();
    ASSERT_NE(button, nullptr);
    button->setChecked(false);
    RulerCommandsStateProbe probe(overview());
    EXPECT_EQ(probe.stateOf("ActNavigationSync").checked, 0);

    run(overview(), "_ActNavigationSync");
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(probe.stateOf("ActNavigationSync").checked, 1);

    run(main(), "_ActNavigationSyncAllOff");
    EXPECT_FALSE(m_view->isNavigationSyncOn());

    run(main(), "_ActNavigationSyncBroadcast");
    EXPECT_TRUE(button->isChecked());
}

TEST_F(WaveControlCommandsTest, AutomaticVerticalZoomOffResetsTheZoom)
{
    main().setVerticalZoom(4.0);
    ASSERT_FALSE(main().automaticVerticalZoom());

    main().toggleAutoVerticalZoom(true);
    EXPECT_TRUE(main().automaticVerticalZoom());

    main().setVerticalZoom(4.0);
    main().toggleAutoVerticalZoom(true);
    EXPECT_FALSE(main().automaticVerticalZoom());
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 1.0);

    // Not asked by the user: only the state flips.
    main().setVerticalZoom(4.0);
    main().toggleAutoVerticalZoom(false);
    EXPECT_TRUE(main().automaticVerticalZoom());
    EXPECT_DOUBLE_EQ(main().verticalZoomFactor(), 4.0);
}

TEST_F(WaveControlCommandsTest, EveryForwardedCommandHasAHandlerOnTheControl)
{
    // The window forwards these to its editing control; a key without a
    // slot of the registry's form is dropped with "No such slot".
    QWidget window;
    TActionRegistry registry(&window, QByteArrayLiteral("WaveControlCommandsForward"), 0, QIcon());
    RegisterWaveEditorActions(&registry);
    const char* const forwarded[] = {
        "ActTimeRulerClock", "ActTimeRulerTimeCode", "ActTimeRulerSamples", "ActTimeBarBeat",
        "ActTimeRulerFileSize", "ActTimeRulerClock2", "ActTimeRulerTimeCode2", "ActTimeRulerSamples2",
        "ActTimeBarBeat2", "ActTimeRulerFileSize2", "ActTimeRulerFormat", "ActTimeRulerFormat2",
        "ActTimeRulerSaveDef", "ActTimeRulerSaveDef2", "ActTimeRulerOffset0", "ActTimeRulerOffsetCursor",
        "ActTimeRulerOffsetBwf", "ActShowGridMainView", "ActShowGridOverView", "ActLevelRulerDB",
        "ActLevelRuler16bit2", "ActLevelRulerSaveDef", "ActLevelRulerSaveDef2", "ActNavigationSync",
        "ActNavigationSyncBroadcast", "ActNavigationSyncAllOff", "ActWaveToolTimeRangeSelection",
        "ActWaveToolPlay", "ActWaveToolZoom", "ActWaveToolPen", "ActSnapToUserMagnets",
        "ActXFadePasteOperations", "ActSnapToZeroCrossing", "ActMagnetizeTime", "ActMagnetizeMarkers",
        "ActMagnetizeSelectionEdges", "ActMagnetizeCursor", "ActMagnetizeStart", "ActMagnetizeEnd",
    };
    const QMetaObject& control = TWaveControl::staticMetaObject;
    for (const char* key : forwarded) {
        EXPECT_NE(registry.action(TActionKey(key)), nullptr) << key << " is not forwarded";
        const QByteArray withRegistry = QByteArray("_") + key + "(const TActionRegistry*)";
        const QByteArray plain = QByteArray("_") + key + "()";
        EXPECT_GE(control.indexOfSlot(withRegistry.constData()), 0) << key;
        EXPECT_GE(control.indexOfSlot(plain.constData()), 0) << key;
    }
}

TEST_F(WaveControlCommandsTest, SavedRulerDefaultsComeBackFromTheSettings)
{
    TAutoSetting* group = FindAutoSettingGroup("TimeRulerFormat");
    ASSERT_NE(group, nullptr);
    setFormat(main(), 4, 0x80400008u, -300);
    main().saveTimeRulerDefault();
    const QByteArray mainOnly = WrittenGroup(*group);
    setFormat(overview(), 2, 0x80042, 12);
    overview().saveTimeRulerDefault();
    const QByteArray both = WrittenGroup(*group);

    WaveTimeRulerDefaults() = {};
    ReadGroup(*group, both);
    ASSERT_TRUE(WaveTimeRulerDefaults()[0] && WaveTimeRulerDefaults()[1]);
    EXPECT_EQ(WaveTimeRulerDefaults()[0]->format.kind, 4);
    EXPECT_EQ(WaveTimeRulerDefaults()[0]->format.flags, 0x80400008u);
    EXPECT_EQ(WaveTimeRulerDefaults()[0]->format.timeOffset, -300);
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.kind, 2);
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.timeOffset, 12);
    EXPECT_EQ(WaveTimeRulerDefaults()[1]->format.metrics, overview().scene()->timeFormat().metrics);

    // Only what was saved is written: the overview's default stays unset.
    WaveTimeRulerDefaults() = {};
    ReadGroup(*group, mainOnly);
    EXPECT_TRUE(WaveTimeRulerDefaults()[0].has_value());
    EXPECT_FALSE(WaveTimeRulerDefaults()[1].has_value());
}

TEST_F(WaveControlCommandsTest, DamagedRulerDefaultsLeaveNoFormatBehind)
{
    TAutoSetting* group = FindAutoSettingGroup("TimeRulerFormat");
    ASSERT_NE(group, nullptr);
    TArchiveSerializer unknownType(0, QByteArrayLiteral("GlobalObjects"));
    {
        const TArchiveWriteSection section(unknownType, "defWaveMainTimeRulerFormat");
        unknownType.writeInt(99, "knd");
        unknownType.writeDouble(std::nan(""), "blk");
    }
    setFormat(main(), 3, 0x8004, 5);
    main().saveTimeRulerDefault();
    QByteArray truncated = WrittenGroup(*group);
    truncated.chop(5);
    for (const QByteArray& bytes : {unknownType.data(), truncated, QByteArray("\x01\xff garbage", 10), QByteArray()}) {
        WaveTimeRulerDefaults() = {};
        ReadGroup(*group, bytes);
        EXPECT_FALSE(WaveTimeRulerDefaults()[1].has_value());
        if (WaveTimeRulerDefaults()[0]) {
            // Whatever survives a damaged archive is a format of a known type.
            EXPECT_GE(WaveTimeRulerDefaults()[0]->format.kind, 1);
            EXPECT_LE(WaveTimeRulerDefaults()[0]->format.kind, 6);
            EXPECT_TRUE(std::isfinite(WaveTimeRulerDefaults()[0]->format.blockFactor));
        }
    }
}
