#include "source/wave_view/wave_control.h"

#include "source/audio_files/formats/file_type_ids.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "source/audio_objects/selection_ranges.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/system/exception.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "tests/support/modal_script.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A registry of the control's own, as a window's would ask and run its
// commands. It stands in for the main window's registry meanwhile, so that
// the global and document commands stay in it with the control as target.
class WaveEditCommandRegistry
{
public:
    explicit WaveEditCommandRegistry(TWaveControl& control)
        : m_registry(&control, QByteArrayLiteral("WaveEditCommandRegistry"), TActionRegistry::KeepsDocumentCommands,
                     QIcon())
        , m_savedMain(MainWindowRegistry())
    {
        RegisterActionRegistry(&m_registry);
        SetMainWindowRegistry(&m_registry);
    }
    ~WaveEditCommandRegistry() { SetMainWindowRegistry(m_savedMain); }
    WaveEditCommandRegistry(const WaveEditCommandRegistry&) = delete;
    WaveEditCommandRegistry& operator=(const WaveEditCommandRegistry&) = delete;

    TAction* actionOf(const char* key)
    {
        TAction* action = m_registry.action(TActionKey(key));
        if (!action)
            action = m_registry.createAction(TActionKey(key));
        m_registry.connectActions();
        return action;
    }
    // The enabled state the command reports; -2 when it has no action.
    int stateOf(const char* key, int* checked = nullptr)
    {
        TAction* action = actionOf(key);
        if (!action)
            return -2;
        action->setEnabled(!action->isEnabled()); // the report must set it either way
        m_registry.updateOneAction(action);
        if (checked)
            *checked = action->isCheckable() ? int(action->isChecked()) : -1;
        return action->isEnabled() ? 1 : 0;
    }
    void run(const char* key)
    {
        actionOf(key);
        m_registry.triggerAction(TActionKey(key), 0);
    }

private:
    TActionRegistry m_registry;
    TActionRegistry* m_savedMain;
};

// A shown window over a one-second 48 kHz file; every hook the edit
// commands reach writes what it was given into calls.
class WaveControlEditTest : public ::testing::Test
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
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_savedHooks = WaveProcessHooks();
        m_savedSceneHooks = WaveSceneHooks();
        m_savedViewHooks = WaveViewHooks();
        m_savedPreferences = Wave::Preferences();
        Wave::Preferences().canXFadePasteOperations = true;
        installRecordingHooks();
        m_view = open(kFrames, 2);
        ASSERT_TRUE(m_view);
    }
    void TearDown() override
    {
        close();
        m_type.reset();
        m_manager.reset();
        WaveProcessHooks() = m_savedHooks;
        WaveSceneHooks() = m_savedSceneHooks;
        WaveViewHooks() = m_savedViewHooks;
        Wave::Preferences() = m_savedPreferences;
        SetProcessAllIfNoSelectionQuery(nullptr);
        SetRunModeFromFirstArgument(u"");
    }

    void installRecordingHooks()
    {
        TWaveProcessHooks& hooks = WaveProcessHooks();
        const auto record = [this](const QString& call) { calls.push_back(call); };
        const auto range = [](const TAudioRange& r) {
            return QStringLiteral("%1..%2 mask=%3").arg(r.first).arg(r.last).arg(r.channelMask);
        };
        hooks.isClipboardDocument = [this](const TWave&) { return isClipboard; };
        // Enabled only when asked to build the clipboard from the system's.
        hooks.clipboardHasAudio = [this](bool ensure) { return clipboardHasAudio && ensure; };
        hooks.cutSelection = [=](TWave&, bool crossfade) { record(QStringLiteral("cut crossfade=%1").arg(crossfade)); };
        hooks.copySelection = [=](TWave&) { record(QStringLiteral("copy")); };
        hooks.pasteFromClipboard = [=, this](TWave&, int32_t mode, int32_t copies) {
            record(QStringLiteral("paste mode=%1 copies=%2").arg(mode).arg(copies));
        };
        hooks.cropToSelection = [=, this](TWave&, int32_t mode) { record(QStringLiteral("crop mode=%1").arg(mode)); };
        hooks.removeSelectedAudio = [=, this](TWave&, bool crossfade, int32_t mode) {
            record(QStringLiteral("remove crossfade=%1 mode=%2").arg(crossfade).arg(mode));
        };
        hooks.muteRange = [=, this](QWidget* control, TWave&, int32_t mode, bool crossfade) {
            record(QStringLiteral("mute crossfade=%1 mode=%2 control=%3")
                       .arg(crossfade)
                       .arg(mode)
                       .arg(control == m_view->mainControl()));
        };
        hooks.invertPhase = [=, this](QWidget*, TWave&, const TAudioRange& r, int32_t mode) {
            record(QStringLiteral("invert %1 mode=%2").arg(range(r)).arg(mode));
        };
        hooks.reverse = [=](QWidget*, TWave&, const TAudioRange& r) { record(QStringLiteral("reverse ") + range(r)); };
        hooks.removeDcOffset = [=](QWidget*, TWave&, int32_t mode) { record(QStringLiteral("dc mode=%1").arg(mode)); };
        hooks.swapChannels = [=, this](TWave&) { record(QStringLiteral("swap")); };
        const auto window = [=, this](const char* name) { return [=] { record(QStringLiteral("window ") + name); }; };
        hooks.showSilenceWindow = window("silence");
        hooks.showBleepCensorWindow = window("bleep");
        hooks.showLevelEnvelopeWindow = window("envelope");
        hooks.showPitchBendWindow = window("bend");
        hooks.showGainWindow = window("gain");
        hooks.showNormalizerWindow = window("normalizer");
        hooks.showLoudnessNormalizerWindow = window("loudness");
        hooks.showTimeStretchingWindow = window("stretch");
        hooks.showPitchCorrectionWindow = window("correction");
        hooks.convertSampleRate = [=, this](QWidget*, TWave&) { record(QStringLiteral("sample rate")); };
        hooks.globalAnalysis = [=, this](QWidget*, TWave&) { record(QStringLiteral("analysis")); };
        hooks.showFrequencyAnalysis3D = [=, this](QWidget* parent, TWave&) {
            record(QStringLiteral("3d parent=%1").arg(parent == m_view->parentWidget()));
        };
        hooks.rebuildPeakFile = [=](TWave&, bool midSide) {
            record(QStringLiteral("peaks midside=%1").arg(midSide));
        };
        hooks.copyRenderingToSystemClipboard = [=, this](TWave&, const TAudioRange& r, bool effects) {
            record(QStringLiteral("render %1 effects=%2").arg(range(r)).arg(effects));
        };
        hooks.createMontageFromWave = [=, this](TWave&) { record(QStringLiteral("montage")); };
        hooks.channelProcess = [=, this](TWave&, const TAudioRange& r, bool subtract) {
            record(QStringLiteral("mixdown %1 subtract=%2").arg(range(r)).arg(subtract));
            return TRetainPtr<TWave>();
        };
        hooks.chooseAudioFiles = [=, this](QWidget*) {
            record(QStringLiteral("choose"));
            return chosenFiles;
        };
        hooks.insertAudio = [=, this](TWave&, uint32_t flags, TWave& source, const TAudioRange& r, int64_t position,
                                uint64_t mask, bool crossfade, bool select) {
            record(QStringLiteral("insert %1 at %2 flags=%3 mask=%4 crossfade=%5 select=%6 source frames=%7")
                       .arg(range(r))
                       .arg(position)
                       .arg(flags)
                       .arg(mask)
                       .arg(crossfade)
                       .arg(select)
                       .arg(source.length()));
            return true;
        };
        WaveSceneHooks().moveAudio = [=, this](TWave&, int64_t first, int64_t last, uint64_t channels, int64_t offset) {
            record(QStringLiteral("move %1..%2 channels=%3 %4")
                       .arg(first)
                       .arg(last)
                       .arg(channels)
                       .arg(offset < 0 ? "left" : "right"));
        };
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
    void reopen(int64_t frames, int32_t channels)
    {
        close();
        m_view = open(frames, channels);
        ASSERT_TRUE(m_view);
    }

public:
    TWaveControl& main() { return *m_view->mainControl(); }
    TWave& wave() { return *m_wave; }
    void select(int64_t first, int64_t last, uint64_t mask = 0)
    {
        wave().setSelectedRange({first, last}, mask ? mask : wave().channelMask(), BUserAction(true));
    }
    void setCursor(int64_t position) { wave().setCursor(wave().channelMask(), position, false, BUserAction(false)); }
    // One undoable step: a marker added.
    void addMarkerStep(int64_t position)
    {
        TScopedWaveTransaction transaction(wave(), WaveKinds::kNewMarker);
        wave().writableMarkers().insertMarker(new TMarker(QStringLiteral("m"), {}, position, kMarkerGeneric, 0, 0));
    }

    std::vector<QString> calls;
    bool isClipboard = false;
    bool clipboardHasAudio = false;
    QList<TRetainPtr<TWave>> chosenFiles;
    std::unique_ptr<TDocumentLocker> locker;

protected:
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    TWaveProcessHooks m_savedHooks;
    TWaveSceneHooks m_savedSceneHooks;
    TWaveViewHooks m_savedViewHooks;
    Wave::TPreferences m_savedPreferences;
};

bool WaveEditProcessAllOff()
{
    return false;
}

} // namespace

// Each row sets a document state up, asks the command through a registry
// and, when a call is expected, runs it through the registry: an empty
// expectation means it must reach no hook (a refusal shown to the user).
TEST_F(WaveControlEditTest, CommandsReportTheirStateAndReachTheirHooks)
{
    using TPrepare = std::function<void(WaveControlEditTest&)>;
    struct Case
    {
        const char* name;
        int64_t frames;
        int32_t channels;
        TPrepare prepare;
        const char* key;
        bool enabled;
        const char* call; // null: not run
    };
    const auto none = [](WaveControlEditTest&) {};
    const auto selection = [](int64_t first, int64_t last, uint64_t mask = 0) {
        return [=](WaveControlEditTest& test) { test.select(first, last, mask); };
    };
    const auto wholeFile = [](WaveControlEditTest& test) { test.select(0, test.wave().length() - 1); };
    const auto clipboardWindow = [](WaveControlEditTest& test) {
        test.select(100, 199);
        test.isClipboard = true;
        test.clipboardHasAudio = true;
    };
    const auto clipboardAudio = [](WaveControlEditTest& test) { test.clipboardHasAudio = true; };
    const auto midSide = [](int64_t first, int64_t last) {
        return [=](WaveControlEditTest& test) {
            test.main().setStereoDisplayMode(1);
            if (last >= first)
                test.select(first, last);
        };
    };
    const auto noCrossfade = [](WaveControlEditTest& test) {
        Wave::Preferences().canXFadePasteOperations = false;
        test.select(100, 199);
    };
    const auto processAllOff = [](WaveControlEditTest&) { SetProcessAllIfNoSelectionQuery(&WaveEditProcessAllOff); };
    const auto spectrogram = [](WaveControlEditTest& test) { test.main().applyDisplayType(kSpectrogramDisplay, true); };
    const auto locked = [](WaveControlEditTest& test) {
        test.select(100, 199);
        test.locker = std::make_unique<TDocumentLocker>(&test.wave());
    };

    const Case cases[] = {
        // Clipboard and range edits.
        {"cut a selection", kFrames, 2, selection(100, 199), "ActCutWave", true, "cut crossfade=1"},
        {"cut without a selection", kFrames, 2, none, "ActCutWave", false, nullptr},
        {"cut in the clipboard's window", kFrames, 2, clipboardWindow, "ActCutWave", false, nullptr},
        {"cut in an empty file", 0, 2, none, "ActCutWave", false, nullptr},
        {"copy without a selection", kFrames, 2, none, "ActCopyWave", true, "copy"},
        {"copy in the clipboard's window", kFrames, 2, clipboardWindow, "ActCopyWave", false, nullptr},
        {"paste without clipboard audio", kFrames, 2, none, "ActPasteWave", false, nullptr},
        {"paste", kFrames, 2, clipboardAudio, "ActPasteWave", true, "paste mode=0 copies=1"},
        {"paste into an empty file", 0, 2, clipboardAudio, "ActPasteWave", true, "paste mode=0 copies=1"},
        {"paste in the clipboard's window", kFrames, 2, clipboardWindow, "ActPasteWave", false, nullptr},
        {"paste overwriting", kFrames, 2, clipboardAudio, "ActPasteOverwrite", true, "paste mode=2 copies=1"},
        {"paste appending", kFrames, 1, clipboardAudio, "ActPasteAppend", true, "paste mode=4 copies=1"},
        {"paste prepending", kFrames, 2, clipboardAudio, "ActPastePrepend", true, "paste mode=8 copies=1"},
        {"crop to a selection", kFrames, 2, selection(100, 199), "ActTrimWave", true, "crop mode=0"},
        {"crop in mid/side", kFrames, 2, midSide(100, 199), "ActTrimWave", true, "crop mode=1"},
        {"crop with the whole file selected", kFrames, 2, wholeFile, "ActTrimWave", false, nullptr},
        {"crop without a selection", kFrames, 2, none, "ActTrimWave", false, nullptr},
        {"delete crossfaded", kFrames, 2, selection(100, 199), "ActRemoveWaveRange", true,
         "remove crossfade=1 mode=0"},
        {"delete plainly", kFrames, 2, noCrossfade, "ActRemoveWaveRange", true, "remove crossfade=0 mode=0"},
        {"delete without a selection", kFrames, 2, none, "ActRemoveWaveRange", false, nullptr},
        {"mute a selection", kFrames, 2, selection(100, 199), "ActMuteAudioRange", true,
         "mute crossfade=1 mode=0 control=1"},
        {"mute plainly", kFrames, 2, noCrossfade, "ActMuteAudioRange", true, "mute crossfade=0 mode=0 control=1"},
        {"mute without a selection", kFrames, 2, none, "ActMuteAudioRange", false, nullptr},
        {"nudge left", kFrames, 2, selection(100, 199), "ActWaveNudgeLeft", true, "move 100..199 channels=3 left"},
        {"nudge right", kFrames, 2, selection(100, 199, 1), "ActWaveNudgeRight", true,
         "move 100..199 channels=1 right"},
        {"nudge without a selection", kFrames, 2, none, "ActWaveNudgeRight", false, nullptr},

        // Inserting files and copies into new windows.
        {"insert at start", kFrames, 2, none, "ActInsertWaveAtStart", true, "choose"},
        {"insert into an empty file", 0, 1, none, "ActInsertWaveAtEnd", true, "choose"},
        {"insert at the cursor", kFrames, 2, none, "ActInsertWaveAtCursor", true, "choose"},
        {"copy as is", kFrames, 2, selection(100, 199), "ActWaveCopyAsIs", true, nullptr},
        {"copy as is of an empty file", 0, 2, none, "ActWaveCopyAsIs", false, nullptr},
        {"copy as is while locked", kFrames, 2, locked, "ActWaveCopyAsIs", false, nullptr},
        {"copy as is, nothing selected, whole file off", kFrames, 2, processAllOff, "ActWaveCopyAsIs", false,
         nullptr},
        {"stereo copy of a mono file", kFrames, 1, none, "ActWaveCopyToStereo", true, nullptr},
        {"stereo copy of one channel", kFrames, 2, selection(100, 199, 2), "ActWaveCopyToStereo", true, nullptr},
        {"stereo copy of both channels", kFrames, 2, selection(100, 199), "ActWaveCopyToStereo", false, nullptr},
        {"mono copy of the whole file", kFrames, 2, none, "ActWaveCopyToMono", true,
         "mixdown 0..47999 mask=3 subtract=0"},
        {"mono copy, left minus right", kFrames, 2, selection(100, 199), "ActWaveCopyToMonoAlt", true,
         "mixdown 100..199 mask=3 subtract=1"},
        {"mono copy of a mono file", kFrames, 1, none, "ActWaveCopyToMono", false, nullptr},
        {"mono copy of one channel", kFrames, 2, selection(100, 199, 1), "ActWaveCopyToMono", false, nullptr},
        {"left copy with the right channel selected", kFrames, 2, selection(100, 199, 2), "ActWaveLeftChannelCopy",
         false, nullptr},
        {"left copy with both selected", kFrames, 2, selection(100, 199), "ActWaveLeftChannelCopy", true, nullptr},
        {"left copy of a mono file", kFrames, 1, none, "ActWaveLeftChannelCopy", false, nullptr},
        {"right copy with the left channel selected", kFrames, 2, selection(100, 199, 1),
         "ActWaveRightChannelCopy", false, nullptr},
        {"right copy with the right channel selected", kFrames, 2, selection(100, 199, 2),
         "ActWaveRightChannelCopy", true, nullptr},
        {"empty copy", 0, 2, none, "ActWaveEmptyCopy", true, nullptr},
        {"montage from the file", kFrames, 2, none, "ActCreateAudioMontageFromWave", true, "montage"},
        {"rendering to the system clipboard", kFrames, 2, selection(100, 199), "ActCopyRenderingToSystemClipboard",
         true, "render 100..199 mask=3 effects=1"},
        {"rendering without effects", kFrames, 2, selection(100, 199), "ActCopyRenderingNoFxToSystemClipboard",
         true, "render 100..199 mask=3 effects=0"},
        {"rendering without a selection", kFrames, 2, none, "ActCopyRenderingToSystemClipboard", false, nullptr},

        // Processes and analyses.
        {"silence", kFrames, 2, none, "ActSilence", true, "window silence"},
        {"bleep censor", 0, 2, none, "ActBleepCensor", true, "window bleep"},
        {"level envelope", kFrames, 2, none, "ActWaveLevelEnvelope", true, "window envelope"},
        {"pitch bend", kFrames, 2, none, "ActPitchBend", true, "window bend"},
        {"gain", kFrames, 2, none, "ActGain", true, "window gain"},
        {"normalizer", kFrames, 2, none, "ActNormalizer", true, "window normalizer"},
        {"loudness normalizer", kFrames, 2, none, "ActLoudnessNormalizer", true, "window loudness"},
        {"time stretching", kFrames, 2, none, "ActTimeStretching", true, "window stretch"},
        {"pitch correction", kFrames, 2, none, "ActPitchCorrection", true, "window correction"},
        {"swap the whole file", kFrames, 2, none, "ActSwapChannels", true, "swap"},
        {"swap in mid/side is refused", kFrames, 2, midSide(0, -1), "ActSwapChannels", true, ""},
        {"swap a mono file", kFrames, 1, none, "ActSwapChannels", false, nullptr},
        {"swap one channel", kFrames, 2, selection(100, 199, 1), "ActSwapChannels", false, nullptr},
        {"invert a selection", kFrames, 2, selection(100, 199), "ActInvertPhase", true,
         "invert 100..199 mask=3 mode=0"},
        {"invert the whole file", kFrames, 2, none, "ActInvertPhase", true, "invert 0..47999 mask=3 mode=0"},
        {"invert in mid/side", kFrames, 2, midSide(100, 199), "ActInvertPhase", true,
         "invert 100..199 mask=3 mode=1"},
        {"invert an empty file", 0, 2, none, "ActInvertPhase", false, nullptr},
        {"invert nothing selected, whole file off", kFrames, 2, processAllOff, "ActInvertPhase", false, nullptr},
        {"invert while locked", kFrames, 2, locked, "ActInvertPhase", false, nullptr},
        {"reverse a selection", kFrames, 2, selection(100, 199), "ActReverseWave", true, "reverse 100..199 mask=3"},
        {"reverse in mid/side is refused", kFrames, 2, midSide(100, 199), "ActReverseWave", true, ""},
        {"DC offset", kFrames, 2, selection(100, 199), "ActEliminateDcOffset", true, "dc mode=0"},
        {"DC offset in mid/side", kFrames, 2, midSide(100, 199), "ActEliminateDcOffset", true, "dc mode=1"},
        {"DC offset of an empty file", 0, 2, none, "ActEliminateDcOffset", false, nullptr},
        {"sample rate", 0, 2, none, "ActConvertSampleRate", true, "sample rate"},
        {"global analysis", kFrames, 2, none, "ActGlobalAnalysis", true, "analysis"},
        {"3-D analysis", kFrames, 2, none, "ActSpectrum3D", true, "3d parent=1"},
        {"3-D analysis of an empty file", 0, 2, none, "ActSpectrum3D", false, nullptr},
        {"rebuild peaks", kFrames, 2, none, "ActRebuildPeakDisplay", true, "peaks midside=0"},
        {"rebuild peaks in mid/side", kFrames, 2, midSide(0, -1), "ActRebuildPeakDisplay", true, "peaks midside=1"},
        {"rebuild peaks of a spectrogram", kFrames, 2, spectrogram, "ActRebuildPeakDisplay", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(c.frames, c.channels);
        calls.clear();
        isClipboard = false;
        clipboardHasAudio = false;
        Wave::Preferences().canXFadePasteOperations = true;
        SetProcessAllIfNoSelectionQuery(nullptr);
        c.prepare(*this);
        WaveEditCommandRegistry registry(main());
        EXPECT_EQ(registry.stateOf(c.key), c.enabled ? 1 : 0);
        if (c.enabled && c.call) {
            registry.run(c.key);
            const std::vector<QString> expected =
                *c.call ? std::vector<QString>{QString::fromUtf8(c.call)} : std::vector<QString>{};
            EXPECT_EQ(calls, expected);
        }
        locker.reset();
    }
}

TEST_F(WaveControlEditTest, InsertedFileGoesToItsPlaceWithAMarkerAboveZero)
{
    struct Case
    {
        const char* key;
        int64_t position;
    };
    const Case cases[] = {
        {"ActInsertWaveAtStart", 0},
        {"ActInsertWaveAtEnd", kFrames},
        {"ActInsertWaveAtCursor", 1234},
    };
    const TRetainPtr<TWave> source = TWave::createTemporary(m_type.get(), QString(), 500, 1, kRate, 16);
    ASSERT_TRUE(source);
    chosenFiles = {source};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        calls.clear();
        setCursor(1234);
        WaveEditCommandRegistry registry(main());
        registry.run(c.key);
        // flags 16: the splice marks a position above 0 itself.
        EXPECT_EQ(calls, (std::vector<QString>{
                             QStringLiteral("choose"),
                             QStringLiteral("insert 0..499 mask=1 at %1 flags=16 mask=3 crossfade=1 select=1 "
                                            "source frames=500")
                                 .arg(c.position),
                         }));
    }
}

TEST_F(WaveControlEditTest, SampleRateQuestionDecidesTheInsertion)
{
    const TRetainPtr<TWave> source = TWave::createTemporary(m_type.get(), QString(), 500, 2, 44100, 16);
    ASSERT_TRUE(source);
    chosenFiles = {source};
    const int64_t versionsBefore = int64_t(wave().versionManager().history().size());
    // Message boxes come up only in a regular run.
    SetRunModeFromFirstArgument(u"");

    {
        TModalScript script({TModalScript::button(QMessageBox::No)});
        main().insertAudioFileAt(TWaveControl::kInsertAtCursor);
        EXPECT_EQ(script.shown(), 1);
    }
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("choose")});
    EXPECT_EQ(int64_t(wave().versionManager().history().size()), versionsBefore);
    EXPECT_EQ(wave().length(), kFrames);

    calls.clear();
    {
        TModalScript script({TModalScript::button(QMessageBox::Yes)});
        main().insertAudioFileAt(TWaveControl::kInsertAtCursor);
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("insert ")));
}

TEST_F(WaveControlEditTest, NothingIsInsertedWhenNoFileIsChosenOrTheFileIsLocked)
{
    chosenFiles = {};
    main().insertAudioFileAt(TWaveControl::kInsertAtStart);
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("choose")});

    calls.clear();
    chosenFiles = {TWave::createTemporary(m_type.get(), QString(), 500, 2, kRate, 16)};
    {
        const TDocumentLocker locker(&wave());
        main().insertAudioFileAt(TWaveControl::kInsertAtStart);
    }
    EXPECT_TRUE(calls.empty());
}

// A recent-file entry goes into the active window's file at the menu's place.
TEST_F(WaveControlEditTest, RecentFileEntryIsInsertedIntoTheActiveWindow)
{
    const TRetainPtr<TWave> source = TWave::createTemporary(m_type.get(), QString(), 500, 2, kRate, 16);
    ASSERT_TRUE(source);
    QStringList opened;
    WaveProcessHooks().openRecentAudioFiles = [&](const QStringList& paths) {
        opened << paths;
        return QList<TRetainPtr<TWave>>{source};
    };
    WaveViewHooks().activeWaveView = [this] { return m_view; };
    setCursor(777);
    const QStringList entries{QStringLiteral("/a/first.wav"), QStringLiteral("/a/second.wav")};

    TWaveControl::InsertRecentAudioFile(entries, TWaveControl::kInsertAtCursor, QVariant(1));
    TWaveControl::InsertRecentAudioFile(entries, TWaveControl::kInsertAtStart, QVariant(QStringLiteral("/b/x.wav")));
    TWaveControl::InsertRecentAudioFile(entries, TWaveControl::kInsertAtEnd, QVariant(2)); // beyond the entries
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/a/second.wav"), QStringLiteral("/b/x.wav")}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].contains(QStringLiteral(" at 777 "))) << calls[0].toStdString();
    EXPECT_TRUE(calls[1].contains(QStringLiteral(" at 0 "))) << calls[1].toStdString();

    calls.clear();
    WaveViewHooks().activeWaveView = [] { return static_cast<TWaveView*>(nullptr); };
    TWaveControl::InsertRecentAudioFile(entries, TWaveControl::kInsertAtCursor, QVariant(0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(WaveControlEditTest, AnEditErrorStaysInsideTheCommand)
{
    WaveProcessHooks().cutSelection = [](TWave&, bool) { throw TException(QStringLiteral("disk full"), 28); };
    select(100, 199);
    WaveEditCommandRegistry registry(main());
    EXPECT_NO_THROW(registry.run("ActCutWave"));
}

// The undo keys are the main window's, forwarded to the active control:
// the slots are called directly, as the forwarding does.
TEST_F(WaveControlEditTest, UndoAndRedoFollowTheVersionHistory)
{
    main()._ActUndo();
    main()._ActRedo();
    EXPECT_EQ(wave().rawMarkers()->count(), 0);
    addMarkerStep(100);
    addMarkerStep(200);
    ASSERT_EQ(wave().rawMarkers()->count(), 2);
    main()._ActRedo2(); // nothing after the current version
    EXPECT_EQ(wave().rawMarkers()->count(), 2);
    main()._ActUndo();
    EXPECT_EQ(wave().rawMarkers()->count(), 1);
    main()._ActUndo2();
    EXPECT_EQ(wave().rawMarkers()->count(), 0);
    main()._ActUndo(); // nothing before the first version
    main()._ActRedo2();
    EXPECT_EQ(wave().rawMarkers()->count(), 1);
    main()._ActRedo();
    EXPECT_EQ(wave().rawMarkers()->count(), 2);
}

TEST_F(WaveControlEditTest, HistoryCommandsNeedASelectedVersionOrMoreThanOne)
{
    WaveEditCommandRegistry registry(main());
    EXPECT_EQ(registry.stateOf("ActOpenSelectedVersion"), 1);
    EXPECT_EQ(registry.stateOf("ActRestoreSelectedVersion"), 0);
    EXPECT_EQ(registry.stateOf("ActDeleteSelectedVersion"), 0);
    EXPECT_EQ(registry.stateOf("ActClearHistory"), 0);
    addMarkerStep(100);
    EXPECT_EQ(registry.stateOf("ActClearHistory"), 1);
}

TEST_F(WaveControlEditTest, MasterSectionRoutingIsCheckedAndToggled)
{
    WaveEditCommandRegistry registry(main());
    int checked = -1;
    EXPECT_EQ(registry.stateOf("ActPlayThoughMasterSection", &checked), 1);
    EXPECT_EQ(checked, 1);
    registry.run("ActPlayThoughMasterSection");
    EXPECT_EQ(wave().masterSectionRouting(), TAudioObject::kAlternativeRouting);
    EXPECT_EQ(registry.stateOf("ActPlayThoughMasterSection", &checked), 1);
    EXPECT_EQ(checked, 0);
}

TEST_F(WaveControlEditTest, SequencerCommandsFollowTheLinkAndTheProjectFile)
{
    bool edited = false;
    QString finishedPath;
    WaveViewHooks().isSequencerEdit = [&](const TWave&) { return edited; };
    WaveProcessHooks().sequencerConnected = [] { return true; };
    WaveProcessHooks().sequencerFinishedFileEdit = [&](const QString& path) { finishedPath = path; };
    WaveEditCommandRegistry registry(main());

    EXPECT_EQ(registry.stateOf("ActTriggerDrovarnEventUpdate"), 0);
    edited = true;
    EXPECT_EQ(registry.stateOf("ActTriggerDrovarnEventUpdate"), 1);
    registry.run("ActTriggerDrovarnEventUpdate");
    EXPECT_EQ(finishedPath, QDir::toNativeSeparators(wave().TDocument::filePath()));

    // Without a project reference neither project command is offered.
    EXPECT_EQ(registry.stateOf("ActEditDrovarnProjectFromRenderedWave"), 0);
    EXPECT_EQ(registry.stateOf("ActSimulateDrovikRender"), 0);
}

// The reference names a project file: editing it needs the file and the link.
TEST_F(WaveControlEditTest, SequencerProjectNeedsAnExistingFileAndAConnectedLink)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char* name;
        bool fileExists;
        bool connected;
        bool enabled;
    };
    const Case cases[] = {
        {"existing file, connected", true, true, true},
        {"missing file", false, true, false},
        {"not connected", true, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(kFrames, 2);
        const QString project = folder.filePath(QStringLiteral("song%1.vem").arg(index++));
        if (c.fileExists) {
            QFile file(project);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        TWaveModel& version = wave().writableModel();
        version.metadata.kind = kFileTypeWave;
        version.metadata.chunks.chunks = {
            MakeMetadataChunk("iXML", "<BWFXML><VemProjectPath>" + project.toUtf8()
                                          + "</VemProjectPath><VemAssetLength>2.5</VemAssetLength>"
                                            "<VemAssetStartTime>1.5</VemAssetStartTime></BWFXML>")};
        QString opened;
        double length = 0.0;
        WaveProcessHooks().sequencerConnected = [&] { return c.connected; };
        WaveProcessHooks().sequencerOpenProject = [&](const QString& path, double assetLength, double) {
            opened = path;
            length = assetLength;
        };
        WaveEditCommandRegistry registry(main());
        EXPECT_EQ(registry.stateOf("ActEditDrovarnProjectFromRenderedWave"), c.enabled ? 1 : 0);
        EXPECT_EQ(registry.stateOf("ActSimulateDrovikRender"), 1);
        if (!c.enabled)
            continue;
        registry.run("ActEditDrovarnProjectFromRenderedWave");
        EXPECT_EQ(opened, QDir::toNativeSeparators(project));
        EXPECT_EQ(length, 2.5);
    }
}

TEST_F(WaveControlEditTest, AudioSelectionMenuListsItsCommandsInOrder)
{
    TActionRegistry* savedMain = MainWindowRegistry();
    TActionRegistry mainRegistry(m_view, QByteArrayLiteral("WaveEditMainRegistry"), 0, QIcon());
    SetMainWindowRegistry(&mainRegistry);

    const std::unique_ptr<TMenu> menu(main().buildAudioSelectionMenu(nullptr));
    QStringList entries;
    const auto describe = [](QAction* action) -> QString {
        if (action->isSeparator())
            return QStringLiteral("-");
        if (auto* command = qobject_cast<TAction*>(action))
            return QString::fromLatin1(command->key());
        return action->text();
    };
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            QStringList inner;
            for (QAction* item : sub->actions())
                inner << describe(item);
            entries << sub->title() + QStringLiteral(" [") + inner.join(QLatin1Char(',')) + QLatin1Char(']');
            continue;
        }
        entries << describe(action);
    }
    SetMainWindowRegistry(savedMain);

    EXPECT_EQ(menu->title(), QStringLiteral("Audio Selection"));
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
}
