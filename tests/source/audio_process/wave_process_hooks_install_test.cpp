#include "source/audio_process/wave_process_hooks_install.h"

#include "source/audio_process/range_edits.h"
#include "source/markers/marker.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_options.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_process_hooks.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ProcessTestDocuments;

// A shown window over a stereo ramp of 1000 frames, with the process
// library's hooks installed and an audio clipboard of the test's own.
class WaveProcessHooksInstall : public ::testing::Test
{
protected:
    static constexpr int64_t kFrames = 1000;

    void SetUp() override
    {
        static const bool registered = [] {
            RegisterProgramCommandTables();
            return true;
        }();
        Q_UNUSED(registered);
        SetRunModeFromFirstArgument(u"--unit_test");
        BuildLayoutRegistry();
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_savedHooks = WaveProcessHooks();
        m_savedSceneHooks = WaveSceneHooks();
        m_savedEditHooks = RangeEditHooks();
        m_savedPreferences = Wave::Preferences();
        Wave::Preferences().canXFadePasteOperations = false;
        RangeEditHooks().clipboardDocument = [this] { return m_clipboard.get(); };
        RangeEditHooks().setClipboardDocument = [this](const TRetainPtr<TWave>& document) { m_clipboard = document; };
        RangeEditHooks().emptyClipboard = [this] { m_clipboard = TRetainPtr<TWave>(); };
        RangeEditHooks().setClipboardRegion = [](const TClipboardRegion&) {};
        WaveProcessHooks().clipboardHasAudio = nullptr; // the library's own answer
        InstallWaveProcessHooks();

        m_wave = MakeWave(2, kFrames, RampSample);
        ASSERT_TRUE(m_wave);
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(900, 500);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete m_view;
        m_wave = TRetainPtr<TWave>();
        m_clipboard = TRetainPtr<TWave>();
        WaveProcessHooks() = m_savedHooks;
        WaveSceneHooks() = m_savedSceneHooks;
        RangeEditHooks() = m_savedEditHooks;
        Wave::Preferences() = m_savedPreferences;
        m_manager.reset();
        SetRunModeFromFirstArgument(u"");
    }

    TWaveControl& control() { return *m_view->mainControl(); }
    // Runs a command through a registry whose target is the control.
    void run(const char* key)
    {
        TActionRegistry registry(&control(), QByteArrayLiteral("WaveProcessHooksInstall"),
                                 TActionRegistry::KeepsDocumentCommands, QIcon());
        RegisterActionRegistry(&registry);
        TActionRegistry* savedMain = MainWindowRegistry();
        SetMainWindowRegistry(&registry);
        TAction* action = registry.createAction(TActionKey(key));
        ASSERT_TRUE(action) << key;
        registry.connectActions();
        registry.updateOneAction(action);
        EXPECT_TRUE(action->isEnabled()) << key;
        registry.triggerAction(TActionKey(key), 0);
        SetMainWindowRegistry(savedMain);
    }

    std::unique_ptr<TDocManager> m_manager;
    TRetainPtr<TWave> m_wave;
    TRetainPtr<TWave> m_clipboard;
    TWaveView* m_view = nullptr;
    TWaveProcessHooks m_savedHooks;
    TWaveSceneHooks m_savedSceneHooks;
    TRangeEditHooks m_savedEditHooks;
    Wave::TPreferences m_savedPreferences;
};

} // namespace

TEST_F(WaveProcessHooksInstall, CutPasteAndUndoRunThroughTheControl)
{
    const std::vector<std::vector<double>> original = Samples(*m_wave);
    m_wave->setSelectedRange({100, 199}, 3, BUserAction(false));
    run("ActCutWave");
    ASSERT_EQ(m_wave->length(), kFrames - 100);
    ASSERT_TRUE(m_clipboard);
    EXPECT_EQ(m_clipboard->length(), 100);
    EXPECT_EQ(Samples(*m_wave)[0][100], original[0][200]);

    m_wave->setSelectedRange({0, -1}, 3, BUserAction(false));
    m_wave->setCursor(3, 500, false, BUserAction(false));
    run("ActPasteWave");
    ASSERT_EQ(m_wave->length(), kFrames);
    const std::vector<std::vector<double>> pasted = Samples(*m_wave);
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        for (int64_t frame = 0; frame < 100; ++frame)
            ASSERT_EQ(pasted[size_t(channel)][size_t(500 + frame)], original[size_t(channel)][size_t(100 + frame)]);
    }

    control()._ActUndo();
    EXPECT_EQ(m_wave->length(), kFrames - 100);
    control()._ActUndo();
    EXPECT_EQ(m_wave->length(), kFrames);
    EXPECT_EQ(Samples(*m_wave), original);
    control()._ActRedo();
    EXPECT_EQ(m_wave->length(), kFrames - 100);
}

// The splice marks the seam of an inserted file, except at the start.
TEST_F(WaveProcessHooksInstall, InsertedFileIsMarkedOnlyAboveZero)
{
    struct Case
    {
        const char* name;
        int32_t place;
        int64_t position;
        qsizetype markers;
    };
    const Case cases[] = {
        {"at start", TWaveControl::kInsertAtStart, 0, 0},
        {"at cursor", TWaveControl::kInsertAtCursor, 300, 1},
        {"at end", TWaveControl::kInsertAtEnd, kFrames, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wave = MakeWave(2, kFrames, RampSample);
        delete m_view;
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        const TRetainPtr<TWave> source = MakeWave(2, 50, [](int64_t, int32_t) { return 0.5f; });
        WaveProcessHooks().chooseAudioFiles = [source](QWidget*) { return QList<TRetainPtr<TWave>>{source}; };
        m_wave->setCursor(3, 300, false, BUserAction(false));

        control().insertAudioFileAt(c.place);
        ASSERT_EQ(m_wave->length(), kFrames + 50);
        EXPECT_EQ(Samples(*m_wave)[1][size_t(c.position)], 0.5);
        const TRetainPtr<TMarkerSequence> markers = m_wave->rawMarkers();
        EXPECT_EQ(markers ? markers->count() : 0, c.markers);
        if (c.markers > 0 && markers) {
            EXPECT_EQ(markers->lastAtOrBefore(kFrames + 50, uint32_t(-1), uint32_t(-1)).marker->position(),
                      c.position);
        }
        EXPECT_EQ(UndoTexts(*m_wave).back(), QStringLiteral("Audio File Inserted"));
    }
}

TEST_F(WaveProcessHooksInstall, NudgeMovesTheSelectedAudio)
{
    const std::vector<std::vector<double>> original = Samples(*m_wave);
    // One frame per pixel: the nudge moves by one frame.
    control().setZoomFactor(1.0, -1, 0, false, false);
    m_wave->setSelectedRange({100, 199}, 3, BUserAction(false));
    run("ActWaveNudgeRight");
    const TFrameRange moved = m_wave->selectionRange();
    EXPECT_EQ(moved, (TFrameRange{101, 200}));
    EXPECT_EQ(Samples(*m_wave)[0][101], original[0][100]);
    EXPECT_EQ(Samples(*m_wave)[0][200], original[0][199]);
    EXPECT_EQ(m_wave->length(), kFrames);
}

TEST_F(WaveProcessHooksInstall, RecentFileEntryIsPastedAsOneStep)
{
    const TRetainPtr<TWave> source = MakeWave(2, 50, [](int64_t, int32_t) { return 0.25f; });
    WaveProcessHooks().openRecentAudioFiles = [source](const QStringList&) {
        return QList<TRetainPtr<TWave>>{source};
    };
    const TWaveViewHooks savedViewHooks = WaveViewHooks();
    WaveViewHooks().activeWaveView = [this] { return m_view; };
    m_wave->setCursor(3, 10, false, BUserAction(false));
    TWaveControl::InsertRecentAudioFile({QStringLiteral("/x.wav")}, TWaveControl::kInsertAtCursor, QVariant(0));
    WaveViewHooks() = savedViewHooks;
    EXPECT_EQ(m_wave->length(), kFrames + 50);
    EXPECT_EQ(Samples(*m_wave)[0][10], 0.25);
    EXPECT_EQ(UndoTexts(*m_wave).back(), QStringLiteral("Audio Pasted"));
}
