#include "source/wave/wave_playback.h"

#include "source/wave/wave.h"
#include "tests/support/test_wav_files.h"

#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/playback/playback_request.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_objects/audio_object_hooks.h"
#include "source/audio_objects/playback_commands.h"

#include "lib.qtx/source/documents/doc_view.h"

#include "foundation/files/memory_file.h"
#include "foundation/tasks/task_scope.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The window of a played document: a view with remembered scroll positions.
// It keeps its document alive until it has left it.
class TWavePlaybackTestView final : public IDocView, public IAudioObjectView, public IWavePlaybackView
{
public:
    explicit TWavePlaybackTestView(TWave& wave)
        : m_wave(&wave)
    {
        m_wave->addView(this);
    }
    ~TWavePlaybackTestView() override { m_wave->removeView(this); }

    TDocument* viewDocument() const override { return m_wave.get(); }
    int64_t viewId() const override { return 1; }
    QWidget* viewWidget() override { return nullptr; }
    void refreshCaption() override {}
    void activateView() override {}
    bool queryClose(int) override { return true; }
    void closeView() override {}
    TDockPlace dockPlace() const override { return {}; }

    void moveCursorBy(int32_t, int64_t, int32_t) override {}
    QString timeText(int64_t position, bool) const override { return QString::number(position); }

    bool isMainViewVisible() const override { return visible; }
    int64_t rememberedMainScrollPosition() const override { return mainScroll; }
    int64_t rememberedOverviewScrollPosition() const override { return overviewScroll; }
    void forgetRememberedScrollPositions() override { mainScroll = overviewScroll = -1; }
    void scrollMainControlTo(int64_t position) override { mainScrolledTo = position; }
    void scrollOverviewControlTo(int64_t position) override { overviewScrolledTo = position; }
    void bringCursorIntoView() override { ++cursorBroughtIntoView; }

    bool visible = true;
    int64_t mainScroll = -1;
    int64_t overviewScroll = -1;
    int64_t mainScrolledTo = -1;
    int64_t overviewScrolledTo = -1;
    int cursorBroughtIntoView = 0;

private:
    TRetainPtr<TWave> m_wave;
};

class WavePlayback : public ::testing::Test
{
protected:
    static constexpr int64_t kFrames = 44100; // one second at 44.1 kHz

    void SetUp() override
    {
        SetWavePlayRequestEntry([this](TPlaybackSetup& job) { jobs.push_back(job); });
        SetWavePlaybackViewLookup([this](TWave&) -> IWavePlaybackView* { return m_view.get(); });
        m_transportHook = AudioObjectHooks().transportSettings;
        AudioObjectHooks().transportSettings = [this](EDocumentType) { return &transport; };
        m_masterSwitch = MasterSectionPlaybackSwitch().load();
    }

    void TearDown() override
    {
        m_view.reset();
        SetWavePlayRequestEntry({});
        SetWavePlaybackViewLookup({});
        SetWaveDocumentOpener({});
        AudioObjectHooks().transportSettings = m_transportHook;
        MasterSectionPlaybackSwitch().store(m_masterSwitch);
    }

    // A stereo file of the length with a window.
    TRetainPtr<TWave> makeWave(int64_t frames = kFrames)
    {
        auto memory = std::make_unique<TMemoryFile>(4 * frames);
        TRetainPtr<TWave> wave = TWave::createFromMemory(nullptr, std::move(memory),
                                                         TSamplePattern(kFormatInt16, 2, 44100), BUntitledCopy(false));
        m_view = std::make_unique<TWavePlaybackTestView>(*wave);
        return wave;
    }

    static void place(TWave& wave, int64_t cursor, TFrameRange selection)
    {
        wave.setSelectedRange(selection, 0, BUserAction(false));
        wave.setCursor(wave.editChannelMask(), cursor, false, BUserAction(false));
    }

    std::vector<TPlaybackSetup> jobs;
    TTransportSettings transport;
    std::unique_ptr<TWavePlaybackTestView> m_view;

private:
    std::function<TTransportSettings*(EDocumentType)> m_transportHook;
    uint8_t m_masterSwitch = kPlaybackSwitchUnset;
};

struct WavePlaybackCase
{
    const char* what;
    EPlaybackRequestKind kind;
    int64_t start;
    int64_t length;
    int64_t cursor;
    TFrameRange selection;
    bool looping;
    int32_t startMode; // mode of the play settings
    int32_t stopMode;  // play kind
    int64_t rangeStart;
    std::optional<int64_t> rangeEnd;
    std::optional<int64_t> restartPosition; // the next start after the request
};

TEST_F(WavePlayback, RequestKindsBecomeJobs)
{
    constexpr TFrameRange none{0, -1};
    constexpr TFrameRange selected{100, 900};
    // The quarter second before the end: frames from 44099 - 11025 on.
    const WavePlaybackCase cases[] = {
        {"cursor", EPlaybackRequestKind::FromCursor, -1, 0, 1000, none, false, 0, 1, 1000, {}, {}},
        {"cursor just before the last quarter second", EPlaybackRequestKind::FromCursor, -1, 0, 33073, none, false, 0,
         1, 33073, {}, {}},
        {"cursor in the last quarter second plays from 0", EPlaybackRequestKind::FromCursor, -1, 0, 33074, none, false,
         0, 1, 0, {}, {}},
        {"cursor 1000 frames before the end plays from 0", EPlaybackRequestKind::FromCursor, -1, 0, kFrames - 1000,
         none, false, 0, 1, 0, {}, {}},
        {"cursor, looping the file", EPlaybackRequestKind::FromCursor, -1, 0, 1000, none, true, 0, 5, 1000, {}, {}},
        {"cursor, looping the selection", EPlaybackRequestKind::FromCursor, -1, 0, 1000, selected, true, 0, 6, 1000,
         {}, {}},
        {"cursor once never loops", EPlaybackRequestKind::FromCursorOnce, -1, 0, 1000, selected, true, 0, 1, 1000, {},
         {}},
        {"position", EPlaybackRequestKind::AtMouse, 5000, 0, 1000, none, false, 0, 1, 5000, {}, 5000},
        {"position at the end leaves the settings", EPlaybackRequestKind::AtMouse, kFrames, 0, 1000, none, false, 1, 1,
         0, {}, {}},
        {"range", EPlaybackRequestKind::Range, 2000, 3000, 1000, none, false, 0, 0, 2000, 5000, 2000},
        {"negative range start means the restart position", EPlaybackRequestKind::Range, -50, 100, 1000, none, false,
         0, 0, 1000, 1100, 1000},
        {"range in a loop", EPlaybackRequestKind::LoopRange, 2000, 3000, 1000, none, false, 0, 8, 2000, 5000, 2000},
        {"selection", EPlaybackRequestKind::Selection, -1, 0, 1000, selected, false, 3, 3, 0, {}, 100},
        {"loop of the selection", EPlaybackRequestKind::Loop, -1, 0, 1000, selected, false, 0, 6, 100, {}, {}},
        {"loop of the file from the cursor", EPlaybackRequestKind::Loop, -1, 0, 1000, none, false, 0, 5, 1000, {}, {}},
        {"from a frame", EPlaybackRequestKind::FromFrame, 7000, 0, 1000, none, false, 0, 1, 7000, {}, {}},
        {"from the continue position", EPlaybackRequestKind::FromFrame, -1, 0, 1000, none, false, 1, 1, 0, {}, {}},
    };
    for (const WavePlaybackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TRetainPtr<TWave> wave = makeWave();
        place(*wave, c.cursor, c.selection);
        transport.looping = c.looping;
        jobs.clear();
        ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(c.kind, c.start, c.length)));
        ASSERT_EQ(jobs.size(), 1u);
        const TPlaybackSetup& job = jobs[0];
        EXPECT_EQ(job.document.get(), static_cast<IPlaybackDocument*>(wave.get()));
        EXPECT_EQ(job.playFlags, kPlayAudioFile);
        EXPECT_EQ(job.playMode.startMode, c.startMode);
        EXPECT_EQ(job.playMode.stopMode, c.stopMode);
        EXPECT_EQ(job.playMode.rangeStart, c.rangeStart);
        if (c.rangeEnd) {
            EXPECT_EQ(job.playMode.rangeEnd, *c.rangeEnd);
        }
        EXPECT_EQ(job.restartSource, 0);
        // The restart position: the request's, else the cursor of the first play.
        EXPECT_EQ(wave->playStartPosition(), c.restartPosition.value_or(c.cursor));
        m_view.reset();
    }
}

TEST_F(WavePlayback, LoopCountAboveOneRepeatsOneTimeLess)
{
    const TRetainPtr<TWave> wave = makeWave();
    transport.looping = true;
    transport.loopCount = 3;
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromCursor, -1, 0)));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].playMode.loopCount, 2);
}

TEST_F(WavePlayback, GivenSettingsAreUsedAndTheStartHintIsTheClampedStart)
{
    const TRetainPtr<TWave> wave = makeWave();
    TPlayModeSettings settings;
    settings.startMode = 9;
    settings.stopMode = 4;
    settings.startFrame = 123;
    TPlaybackRequest request(EPlaybackRequestKind::FromFrame, 600, 0);
    request.playSettings = settings;
    request.variant = QStringLiteral("user data");
    ASSERT_TRUE(wave->startPlayback(request));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].playMode.stopMode, 4);
    EXPECT_EQ(jobs[0].playMode.startFrame, 123);
    EXPECT_EQ(jobs[0].startFrame, 600);
    EXPECT_EQ(jobs[0].streamerVariant, QVariant(QStringLiteral("user data")));
}

TEST_F(WavePlayback, GuessedStartReplacesTheRequestsUnlessACommandGivesIt)
{
    const TRetainPtr<TWave> wave = makeWave();
    wave->setRestartPositionValue(300, kRestartWhilePlaying);
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 7000, 0)));
    {
        const TTaskScope fromAnchor(PlayCommandScopeKey<kCommandPlayFromAnchor_tag>());
        ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 7000, 0)));
    }
    TPlaybackRequest noGuessing(EPlaybackRequestKind::FromFrame, 7000, 0);
    noGuessing.anchorMayReplaceStart = false;
    ASSERT_TRUE(wave->startPlayback(noGuessing));
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::AtMouse, 7000, 0)));
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].playMode.rangeStart, 300);
    EXPECT_EQ(jobs[1].playMode.rangeStart, 7000);
    EXPECT_EQ(jobs[2].playMode.rangeStart, 7000);
    EXPECT_EQ(jobs[3].playMode.rangeStart, 7000);
}

TEST_F(WavePlayback, ContinuePositionIsTheStartGuessedForTheCursor)
{
    const TRetainPtr<TWave> wave = makeWave();
    place(*wave, 1000, {0, -1});
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, -1, 0)));
    wave->setRestartPositionValue(300, kRestartWhilePlaying);
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromFrame, -1, 0)));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].playMode.startMode, 1);
    EXPECT_EQ(jobs[0].anchorFrame, 1000);
    EXPECT_EQ(jobs[1].playMode.startMode, 1);
    EXPECT_EQ(jobs[1].anchorFrame, 300);
}

TEST_F(WavePlayback, RestartPositionFollowsOnlyWhenAsked)
{
    const TRetainPtr<TWave> wave = makeWave();
    place(*wave, 10, {0, -1});
    TPlaybackRequest request(EPlaybackRequestKind::Range, 2000, 100);
    request.updateRestartPosition = false;
    ASSERT_TRUE(wave->startPlayback(request));
    EXPECT_EQ(wave->playStartPosition(), 10);
}

TEST_F(WavePlayback, DocumentWithoutViewsPlaysFromTheStart)
{
    const TRetainPtr<TWave> wave = makeWave();
    place(*wave, 5000, {0, -1});
    m_view.reset();
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromCursor, -1, 0)));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].playMode.rangeStart, 0);
    EXPECT_EQ(wave->cursorPosition(), 0);
}

TEST_F(WavePlayback, EmptyDocumentReturnsTrueAndPlaysNothing)
{
    const TRetainPtr<TWave> wave = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100));
    EXPECT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FromCursor, -1, 0)));
    EXPECT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::Range, 0, 10)));
    EXPECT_TRUE(jobs.empty());
    // The source restart still reaches the engine.
    EXPECT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::RestartSource, -1, 0)));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].restartSource, 1);
}

TEST_F(WavePlayback, FormatOnlyRequestCarriesNoDocument)
{
    const TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave->startPlayback(TPlaybackRequest(EPlaybackRequestKind::FormatOnly, -1, 0)));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].document);
    EXPECT_EQ(jobs[0].playFlags, kPlayStream);
    EXPECT_EQ(jobs[0].format, wave->audioFormat());
}

TEST_F(WavePlayback, MasterSectionChoiceSetsTheBypassOverrideOnlyWhenGiven)
{
    const TRetainPtr<TWave> wave = makeWave();
    const std::pair<uint16_t, uint8_t> cases[] = {
        {0x0100, 0},
        {0x0101, 1},
        {0x0105, 1},
        {0x0000, 77}, // no choice: the override stays
    };
    for (const auto& [choice, expected] : cases) {
        MasterSectionPlaybackSwitch().store(77);
        TPlaybackRequest request(EPlaybackRequestKind::FromCursor, -1, 0);
        request.masterSectionChoice = choice;
        ASSERT_TRUE(wave->startPlayback(request));
        EXPECT_EQ(MasterSectionPlaybackSwitch().load(), expected) << choice;
    }
}

TEST_F(WavePlayback, StopMovesTheCursorToTheRestartPositionAndTheView)
{
    const TRetainPtr<TWave> wave = makeWave();
    place(*wave, 10, {0, -1});

    m_view->mainScroll = 400;
    m_view->overviewScroll = 20;
    wave->onPlaybackStopped(0, 1234, false, true, false, false);
    EXPECT_EQ(wave->cursorPosition(), 1234);
    EXPECT_EQ(wave->playStartPosition(), 1234);
    EXPECT_EQ(m_view->mainScrolledTo, 400);
    EXPECT_EQ(m_view->overviewScrolledTo, 20);
    EXPECT_EQ(m_view->cursorBroughtIntoView, 0);
    EXPECT_EQ(m_view->mainScroll, -1);
    EXPECT_EQ(m_view->overviewScroll, -1);

    // Without remembered positions, or from the global stop, the cursor is shown.
    wave->onPlaybackStopped(0, 2000, false, true, false, false);
    wave->onPlaybackStopped(0, 2100, false, false, false, false);
    EXPECT_EQ(m_view->cursorBroughtIntoView, 2);

    // A stop followed by a restart leaves the cursor.
    wave->onPlaybackStopped(0, 3000, true, true, false, false);
    EXPECT_EQ(wave->cursorPosition(), 2100);

    // Returning to where playback began.
    wave->onPlaybackStopped(500, 3000, false, true, true, false);
    EXPECT_EQ(wave->cursorPosition(), 500);

    // A hidden window is left alone.
    m_view->visible = false;
    m_view->mainScroll = 40;
    wave->onPlaybackStopped(0, 3000, false, true, false, false);
    EXPECT_EQ(m_view->mainScrolledTo, 400);
}

TEST_F(WavePlayback, StopIsLeftAloneWhileTheMainWindowSuppressesIt)
{
    const TRetainPtr<TWave> wave = makeWave();
    place(*wave, 10, {0, -1});
    SetPlaybackStopSuppressedQuery([] { return true; });
    wave->onPlaybackStopped(0, 1234, false, true, false, false);
    SetPlaybackStopSuppressedQuery({});
    EXPECT_EQ(wave->cursorPosition(), 10);
}

TEST_F(WavePlayback, PlayingAFileRangeByItsPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wav = WaveFiles::WriteWav(folder.filePath(QStringLiteral("range.wav")), 2, 2000);
    const QString text = folder.filePath(QStringLiteral("notes.wav"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not audio at all, only a few words of text\n");
    }
    TRetainPtr<TWave> opened;
    SetWaveDocumentOpener([&opened](const QString& path) {
        TAudioFileOpenOptions options;
        options.path = path;
        opened = TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
        return opened;
    });

    EXPECT_FALSE(PlayAudioFileRange(folder.filePath(QStringLiteral("missing.wav")), true, kNoPlayRange, 0, 0));
    EXPECT_FALSE(PlayAudioFileRange(folder.path(), true, kNoPlayRange, 0, 0));
    EXPECT_FALSE(PlayAudioFileRange(text, true, kNoPlayRange, 0, 0));
    EXPECT_TRUE(jobs.empty());

    struct Case
    {
        TFrameRange range;
        int32_t flags;
        int32_t stopMode;
        int64_t rangeStart;
        std::optional<int64_t> rangeEnd;
    };
    const Case cases[] = {
        {{100, 299}, kPlayFileRangeWithLength, 0, 100, 300},
        {{100, 299}, 0, 1, 100, {}},
        {{1500, 9000}, kPlayFileRangeWithLength, 0, 1500, 2000}, // cut to the file
        {kNoPlayRange, kPlayFileRangeWithLength, 1, 0, {}},       // from the start
        {{5000, 6000}, 0, 1, 0, {}},                               // outside: from the start
    };
    for (const Case& c : cases) {
        jobs.clear();
        ASSERT_TRUE(PlayAudioFileRange(wav, true, c.range, c.flags, 0x0101));
        ASSERT_EQ(jobs.size(), 1u) << c.range.first;
        EXPECT_EQ(jobs[0].playMode.stopMode, c.stopMode) << c.range.first;
        EXPECT_EQ(jobs[0].playMode.rangeStart, c.rangeStart) << c.range.first;
        if (c.rangeEnd) {
            EXPECT_EQ(jobs[0].playMode.rangeEnd, *c.rangeEnd) << c.range.first;
        }
        EXPECT_EQ(MasterSectionPlaybackSwitch().load(), 1);
    }
}

} // namespace
