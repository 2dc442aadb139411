#include "source/wave_view/wave_view_snapshot.h"

#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "tests/support/pump_until.h"

#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

TWaveViewSnapshot WaveSnapshotTestSample()
{
    TWaveViewSnapshot snapshot;
    snapshot.displayType = kRainbowDisplay;
    snapshot.cursor = 1234;
    snapshot.selectionFirst = 100;
    snapshot.selectionLast = 900;
    snapshot.visibleFirst = 50;
    snapshot.visibleLast = 5000;
    snapshot.channelMask = 0x8000000000000001ull;
    snapshot.name = QStringLiteral("Chorus \u00e9");
    snapshot.verticalZoom = 2.5;
    snapshot.verticalPosition = 0.25;
    snapshot.sampleRate = 96000;
    snapshot.restoreVisibleRange = true;
    snapshot.restoreCursor = false;
    snapshot.restoreSelection = true;
    snapshot.kind = TWaveViewSnapshot::kViewState;
    return snapshot;
}

QByteArray WaveSnapshotTestArchive(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("WaveSnapshotTest"));
    {
        const TArchiveWriteSection section(writer, "vsn");
        fill(writer);
    }
    return writer.data();
}

TEST(WaveViewSnapshotArchive, RoundTripKeepsEveryField)
{
    const TWaveViewSnapshot written = WaveSnapshotTestSample();
    TArchiveSerializer writer(0, QByteArrayLiteral("WaveSnapshotTest"));
    WaveSnapshot::writeSnapshot(writer, "vsn", written);
    const QByteArray bytes = writer.data();
    TArchiveDeserializer reader(0, bytes, false, false);
    TWaveViewSnapshot read;
    ASSERT_TRUE(WaveSnapshot::readSnapshot(reader, "vsn", read));
    EXPECT_TRUE(WaveSnapshot::snapshotEquals(read, written));
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.sampleRate, 96000);
    EXPECT_EQ(read.channelMask, written.channelMask);
    EXPECT_TRUE(read.restoreVisibleRange);
    EXPECT_FALSE(read.restoreCursor);
    EXPECT_TRUE(read.restoreSelection);
}

TEST(WaveViewSnapshotArchive, MissingSectionLeavesTheSnapshotAlone)
{
    const QByteArray bytes = WaveSnapshotTestArchive([](TArchiveSerializer& writer) { writer.writeInt(1, "x"); });
    TArchiveDeserializer reader(0, bytes, false, false);
    TWaveViewSnapshot snapshot = WaveSnapshotTestSample();
    EXPECT_FALSE(WaveSnapshot::readSnapshot(reader, "other", snapshot));
    EXPECT_TRUE(WaveSnapshot::snapshotEquals(snapshot, WaveSnapshotTestSample()));
    EXPECT_EQ(snapshot.sampleRate, 96000);
}

// What a reader makes of older or damaged records, starting from the sample.
struct WaveSnapshotReadCase
{
    const char* label;
    std::function<void(TArchiveSerializer&)> fill;
    std::function<void(const TWaveViewSnapshot&)> check;
};

TEST(WaveViewSnapshotArchive, MissingAndOlderKeysTakeTheirDefaults)
{
    const WaveSnapshotReadCase cases[] = {
        {"no kind: a partial restore",
         [](TArchiveSerializer& w) { w.writeInt64(77, "car"); },
         [](const TWaveViewSnapshot& s) {
             EXPECT_EQ(s.kind, TWaveViewSnapshot::kPartialRestore);
             EXPECT_EQ(s.cursor, 77);
         }},
        {"no name tag: empty name",
         [](TArchiveSerializer& w) { w.writeInt(2, "con"); },
         [](const TWaveViewSnapshot& s) {
             EXPECT_TRUE(s.name.isEmpty());
             EXPECT_EQ(s.kind, 2);
         }},
        {"older name tag",
         [](TArchiveSerializer& w) { w.writeString(QStringLiteral("Intro"), "nam"); },
         [](const TWaveViewSnapshot& s) { EXPECT_EQ(s.name, QStringLiteral("Intro")); }},
        {"no rate: 0, other fields kept",
         [](TArchiveSerializer& w) { w.writeInt(0, "con"); },
         [](const TWaveViewSnapshot& s) {
             EXPECT_EQ(s.sampleRate, 0);
             EXPECT_EQ(s.cursor, 1234);
             EXPECT_EQ(s.visibleLast, 5000);
             EXPECT_EQ(s.verticalZoom, 2.5);
         }},
        {"damaged range value keeps the range",
         [](TArchiveSerializer& w) {
             const char three[3] = {1, 2, 3};
             w.writeRaw(three, 3, "sel");
         },
         [](const TWaveViewSnapshot& s) {
             EXPECT_EQ(s.selectionFirst, 100);
             EXPECT_EQ(s.selectionLast, 900);
         }},
    };
    for (const WaveSnapshotReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray bytes = WaveSnapshotTestArchive(c.fill);
        TArchiveDeserializer reader(0, bytes, false, false);
        TWaveViewSnapshot snapshot = WaveSnapshotTestSample();
        ASSERT_TRUE(WaveSnapshot::readSnapshot(reader, "vsn", snapshot));
        c.check(snapshot);
    }
}

TEST(WaveViewSnapshotCompare, DifferenceNamesTheChangedParts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* label;
        std::function<void(TWaveViewSnapshot&)> change;
        uint32_t difference;
        bool equal;
    };
    const Case cases[] = {
        {"nothing", [](TWaveViewSnapshot&) {}, 0, true},
        {"selection", [](TWaveViewSnapshot& s) { s.selectionLast = 901; }, 2, false},
        {"cursor", [](TWaveViewSnapshot& s) { s.cursor = 1; }, 4, false},
        {"visible range", [](TWaveViewSnapshot& s) { s.visibleFirst = 0; }, 8, false},
        {"vertical zoom", [](TWaveViewSnapshot& s) { s.verticalZoom = 3.0; }, 16, false},
        {"vertical position", [](TWaveViewSnapshot& s) { s.verticalPosition = 0.5; }, 16, false},
        {"NaN zoom never equal", [nan](TWaveViewSnapshot& s) { s.verticalZoom = nan; }, 16, false},
        {"cursor and range", [](TWaveViewSnapshot& s) { s.cursor = 1; s.visibleLast = 1; }, 12, false},
        {"name, rate and flags are not compared",
         [](TWaveViewSnapshot& s) {
             s.name = QStringLiteral("x");
             s.sampleRate = 8000;
             s.restoreCursor = true;
         },
         0, true},
        {"kind makes snapshots unequal without a difference", [](TWaveViewSnapshot& s) { s.kind = 0; }, 0, false},
        {"display type too", [](TWaveViewSnapshot& s) { s.displayType = 0; }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TWaveViewSnapshot a = WaveSnapshotTestSample();
        TWaveViewSnapshot b = a;
        c.change(b);
        if (std::isnan(b.verticalZoom))
            a.verticalZoom = nan;
        EXPECT_EQ(WaveSnapshot::snapshotDifference(a, b), c.difference);
        EXPECT_EQ(WaveSnapshot::snapshotEquals(a, b), c.equal);
    }
}

TEST(WaveViewSnapshotCompare, FramesConvertBetweenRates)
{
    struct Case
    {
        int64_t frame;
        int32_t from;
        int32_t to;
        int64_t expected;
    };
    const Case cases[] = {
        {44100, 44100, 48000, 48000},
        {441, 44100, 48000, 480},
        {1, 2, 3, 2},     // 1.5 rounds away from zero
        {-1, 2, 3, -2},   // also below zero
        {12345, 0, 48000, 12345}, // unknown rate: unconverted
        {12345, 48000, 48000, 12345},
        {12345, 44100, 0, 12345},
        {int64_t(1) << 40, 48000, 96000, int64_t(1) << 41},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveSnapshot::convertFrame(c.frame, c.from, c.to), c.expected) << c.frame << " " << c.from;
}

// A window over a 48 kHz stereo file of four seconds.
class WaveViewSnapshotWindowTest : public ::testing::Test
{
protected:
    static constexpr int32_t kRate = 48000;
    static constexpr int64_t kFrames = 4 * kRate;

    void SetUp() override
    {
        InstallWaveViewSnapshotHooks();
        // Windows find each other through the open documents.
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_view = open(m_wave);
    }
    void TearDown() override
    {
        for (TWaveView* view : {m_view, m_other})
            delete view;
        for (TWave* wave : {m_wave.get(), m_otherWave.get()}) {
            if (wave)
                GetDocManager()->removeDocument(wave);
        }
        m_wave = TRetainPtr<TWave>();
        m_otherWave = TRetainPtr<TWave>();
        m_type.reset();
        m_manager.reset();
    }

    TWaveView* open(TRetainPtr<TWave>& wave)
    {
        wave = TWave::createTemporary(m_type.get(), QString(), kFrames, 2, kRate, 16);
        GetDocManager()->addDocument(wave.get());
        auto* view = new TWaveView(nullptr, wave.get(), nullptr);
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->resize(900, 500);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        view->mainScene()->setVisibleRange(0, 9999, true);
        return view;
    }
    TWaveControl& control() { return *m_view->mainControl(); }
    TWaveScene& scene() { return *m_view->mainScene(); }
    // One scroll as the control's commands make it.
    void scrollTo(int64_t first)
    {
        const TScopedNavigationStep step(&control());
        const int64_t span = scene().lastVisibleFrame() - scene().firstVisibleFrame();
        scene().setVisibleRange(first, first + span, false);
    }
    void expectVisibleRange(int64_t first, int64_t last)
    {
        EXPECT_EQ(scene().firstVisibleFrame(), first);
        // The scene refits its zoom to the range: the last frame may move by one.
        EXPECT_NEAR(double(scene().lastVisibleFrame()), double(last), 1.0);
    }

    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TRetainPtr<TWave> m_otherWave;
    TWaveView* m_view = nullptr;
    TWaveView* m_other = nullptr;
};

TEST_F(WaveViewSnapshotWindowTest, SnapshotFromAnotherRateIsConverted)
{
    TWaveViewSnapshot snapshot;
    snapshot.sampleRate = 44100;
    snapshot.cursor = 44100;
    snapshot.selectionFirst = 22050;
    snapshot.selectionLast = 44100;
    snapshot.visibleFirst = 4410;
    snapshot.visibleLast = 88200;
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kAllParts);
    EXPECT_EQ(m_wave->cursorPosition(), 48000);
    EXPECT_EQ(m_wave->editState()->selectionFirst, 24000);
    EXPECT_EQ(m_wave->editState()->selectionLast, 48000);
    expectVisibleRange(4800, 96000);
    EXPECT_FALSE(control().isApplyingSnapshot());
}

TEST_F(WaveViewSnapshotWindowTest, SnapshotWithoutRateIsAppliedUnconverted)
{
    TWaveViewSnapshot snapshot;
    snapshot.cursor = 44100;
    snapshot.visibleFirst = 4410;
    snapshot.visibleLast = 88200;
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kAllParts);
    EXPECT_EQ(m_wave->cursorPosition(), 44100);
    expectVisibleRange(4410, 88200);
}

TEST_F(WaveViewSnapshotWindowTest, MaskLimitsWhatIsApplied)
{
    TWaveViewSnapshot snapshot;
    snapshot.sampleRate = kRate;
    snapshot.cursor = 777;
    snapshot.selectionFirst = 10;
    snapshot.selectionLast = 20;
    snapshot.visibleFirst = 3000;
    snapshot.visibleLast = 8000;
    snapshot.verticalZoom = 4.0;
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kCursorPart);
    EXPECT_EQ(m_wave->cursorPosition(), 777);
    EXPECT_GT(m_wave->editState()->selectionFirst, m_wave->editState()->selectionLast) << "selection untouched";
    EXPECT_EQ(scene().firstVisibleFrame(), 0);
    EXPECT_EQ(control().verticalZoomFactor(), 1.0);
}

TEST_F(WaveViewSnapshotWindowTest, AutomaticVerticalZoomKeepsTheZoom)
{
    TWaveViewSnapshot snapshot;
    snapshot.verticalZoom = 8.0;
    snapshot.verticalPosition = 0.25;
    control().setAutomaticVerticalZoom(true);
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kAllParts);
    EXPECT_EQ(control().verticalZoomFactor(), 1.0);
    EXPECT_EQ(control().verticalPosition(), 1.0);

    control().setAutomaticVerticalZoom(false);
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kAllParts);
    EXPECT_EQ(control().verticalZoomFactor(), 8.0);
    EXPECT_EQ(control().verticalPosition(), 0.25);

    // Not between a spectral display and the waveform either.
    snapshot.verticalZoom = 2.0;
    snapshot.displayType = kSpectrogramDisplay;
    WaveSnapshot::applySnapshot(control(), snapshot, TWaveViewSnapshot::kAllParts);
    EXPECT_EQ(control().verticalZoomFactor(), 8.0);
}

TEST_F(WaveViewSnapshotWindowTest, CaptureStoresAnEmptySelectionAsTheWholeFile)
{
    TWaveViewSnapshotPtr plain = WaveSnapshot::captureSnapshot(control(), false, 0);
    EXPECT_FALSE(plain->restoreSelection);
    EXPECT_EQ(plain->selectionFirst, 0);
    EXPECT_EQ(plain->selectionLast, kFrames - 1);
    EXPECT_EQ(plain->sampleRate, kRate);

    TWaveViewSnapshotPtr kept = WaveSnapshot::captureSnapshot(control(), true, 2);
    EXPECT_TRUE(kept->restoreSelection);
    EXPECT_LT(kept->selectionLast, kept->selectionFirst);
    EXPECT_EQ(kept->kind, 2);
}

TEST_F(WaveViewSnapshotWindowTest, UnchangedStepRecordsNothing)
{
    QSignalSpy events(&control(), &TWaveControl::signalNavigationEvent);
    {
        const TScopedNavigationStep outer(&control());
        const TScopedNavigationStep inner(&control());
    }
    EXPECT_EQ(events.count(), 0);
    EXPECT_FALSE(control().canNavigateBackwards());
    EXPECT_EQ(control().latestSnapshot()->kind, TWaveViewSnapshot::kViewState);

    scrollTo(20000);
    EXPECT_EQ(events.count(), 1);
    EXPECT_TRUE(control().canNavigateBackwards());
}

TEST_F(WaveViewSnapshotWindowTest, NestedStepsRecordOnceAtTheOuterEnd)
{
    {
        const TScopedNavigationStep outer(&control());
        scrollTo(10000);
        scrollTo(20000);
        EXPECT_FALSE(control().canNavigateBackwards()) << "still pending";
    }
    EXPECT_EQ(control().history().count(), 1);
    ASSERT_TRUE(control().navigateBackwards());
    EXPECT_EQ(scene().firstVisibleFrame(), 0);
    ASSERT_TRUE(control().navigateForwards());
    EXPECT_EQ(scene().firstVisibleFrame(), 20000);
}

TEST_F(WaveViewSnapshotWindowTest, QuickScrollsMergeSlowOnesStayApart)
{
    scrollTo(10000);
    scrollTo(20000);
    control().navigateBackwards();
    EXPECT_EQ(scene().firstVisibleFrame(), 0) << "two scrolls within 500 ms are one entry";
    EXPECT_FALSE(control().canNavigateBackwards());

    control().navigateForwards();
    EXPECT_EQ(scene().firstVisibleFrame(), 20000);
    control().clearHistory();

    scrollTo(30000);
    // The first scroll happened a second earlier.
    control().lastDoneOperation()->firstDoneTime = control().lastDoneOperation()->firstDoneTime.addMSecs(-1000);
    scrollTo(40000);
    control().navigateBackwards();
    EXPECT_EQ(scene().firstVisibleFrame(), 30000);
    control().navigateBackwards();
    EXPECT_EQ(scene().firstVisibleFrame(), 20000);
}

TEST_F(WaveViewSnapshotWindowTest, CursorMovesStepBackToTheEarlierCursor)
{
    m_wave->setCursor(0, 1000, true, BUserAction(true));
    m_wave->setCursor(0, 2000, true, BUserAction(true));
    EXPECT_EQ(control().history().count(), 1) << "immediate entries merge at once";
    control().navigateBackwards();
    EXPECT_EQ(m_wave->cursorPosition(), 0);
    EXPECT_EQ(control().history().count(), 1) << "stepping back records nothing";
    control().navigateForwards();
    EXPECT_EQ(m_wave->cursorPosition(), 2000);
}

TEST_F(WaveViewSnapshotWindowTest, PartialRestoreChangesOnlyTheCursorAndNeverMerges)
{
    auto partial = std::make_shared<TWaveViewSnapshot>(*WaveSnapshot::captureSnapshot(control(), true, 1));
    partial->restoreSelection = false;
    partial->restoreVisibleRange = false;
    partial->restoreCursor = true;
    partial->cursor = 5000;
    partial->visibleFirst = 30000;
    partial->visibleLast = 40000;
    partial->selectionFirst = 100;
    partial->selectionLast = 200;
    for (int i = 0; i < 2; ++i) {
        auto* operation = new TOp_ApplyWaveControlSnapshotIM(&control(), partial);
        ASSERT_TRUE(control().executeOperation(operation));
        EXPECT_EQ(operation->differenceMask(), 0u);
    }
    EXPECT_EQ(control().history().count(), 2);

    control().navigateBackwards();
    EXPECT_EQ(m_wave->cursorPosition(), 5000);
    EXPECT_EQ(scene().firstVisibleFrame(), 0);
    EXPECT_GT(m_wave->editState()->selectionFirst, m_wave->editState()->selectionLast);
}

TEST_F(WaveViewSnapshotWindowTest, OverviewRecordsNoSteps)
{
    TWaveControl& overview = *m_view->overviewControl();
    {
        const TScopedNavigationStep step(&overview);
        m_view->overviewScene()->setVisibleRange(5000, 9000, true);
    }
    EXPECT_FALSE(overview.canNavigateBackwards());
    EXPECT_FALSE(overview.navigationSyncButton()->isVisibleTo(m_view));
    EXPECT_TRUE(control().navigationSyncButton()->isVisibleTo(m_view));
}

TEST_F(WaveViewSnapshotWindowTest, HistorySnapshotsGoThroughTheWindow)
{
    TWaveViewSnapshotPtr taken = WaveViewSnapshotHooks().take(*m_wave);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->kind, TWaveViewSnapshot::kViewState);
    auto moved = std::make_shared<TWaveViewSnapshot>(*taken);
    moved->cursor = 3333;
    WaveViewSnapshotHooks().apply(*m_wave, moved, -1);
    EXPECT_EQ(m_wave->cursorPosition(), 3333);

    TRetainPtr<TWave> alone = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 1, kRate));
    EXPECT_EQ(WaveViewSnapshotHooks().take(*alone), nullptr) << "no window, no snapshot";
}

TEST_F(WaveViewSnapshotWindowTest, SyncedWindowsFollowTheSender)
{
    m_other = open(m_otherWave);
    m_view->mainControl()->navigationSyncButton()->setChecked(true);
    m_other->mainControl()->navigationSyncButton()->setChecked(true);
    ASSERT_TRUE(m_view->isNavigationSyncOn());

    scrollTo(24000);
    // The sender moves on before the broadcast arrives: it must not be sent back.
    scene().setVisibleRange(36000, 45999, true);
    ASSERT_TRUE(PumpUntil([&] { return m_other->mainScene()->firstVisibleFrame() == 24000; }));
    EXPECT_EQ(scene().firstVisibleFrame(), 36000);

    m_other->setNavigationSyncOff();
    EXPECT_FALSE(m_other->isNavigationSyncOn());
    scrollTo(1000);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_other->mainScene()->firstVisibleFrame(), 24000);
}

} // namespace
