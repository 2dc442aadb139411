#include "source/wave_view/wave_control.h"

#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/display_types.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_view.h"
#include "source/wave_view/wave_zoom_dialog.h"
#include "source/wave_view/wave_zoom_factors.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/style/widgets/thumb_wheel.h"
#include "lib.qtx/source/widgets/audio_controls/time_spin_box.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using TWaveControlZoomCommand = void (TWaveControl::*)(const TActionRegistry*);

struct TWaveControlZoomRange
{
    int64_t first = 0;
    int64_t last = -1;
    int64_t length() const { return last - first + 1; }
};

// A window over a 48 kHz stereo file of four seconds (or of the frames and
// rate a test asks for).
class WaveControlZoomTest : public ::testing::Test
{
protected:
    static constexpr int32_t kRate = 48000;
    static constexpr int64_t kFrames = 4 * kRate;

    void SetUp() override
    {
        SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(); });
        InstallWaveViewSnapshotHooks();
        if (!GetDocManager())
            m_manager = std::make_unique<TDocManager>(nullptr, false);
        m_type = std::make_unique<TWaveMetaDocument>();
        m_savedClock = WaveZoomKeyClock();
        m_view = open(kFrames, kRate);
        ASSERT_TRUE(m_view);
    }
    void TearDown() override
    {
        close();
        m_type.reset();
        m_manager.reset();
        WaveZoomKeyClock() = m_savedClock;
        SetPhysicalInputQuery(nullptr, nullptr);
    }
    void close()
    {
        delete m_view;
        m_view = nullptr;
        if (m_wave)
            GetDocManager()->removeDocument(m_wave.get());
        m_wave = TRetainPtr<TWave>();
    }
    TWaveView* open(int64_t frames, int32_t rate)
    {
        m_wave = TWave::createTemporary(m_type.get(), QString(), frames, 2, rate, 16);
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
public:
    // The table rows reach these.
    TWaveControl& main() { return *m_view->mainControl(); }
    TWaveScene& scene() { return *main().scene(); }
    int32_t width() { return scene().width(); }
    TWaveControlZoomRange visible() { return {scene().firstVisibleFrame(), scene().lastVisibleFrame()}; }
    void select(int64_t first, int64_t last)
    {
        m_wave->setSelectedRange({first, last}, m_wave->channelMask(), BUserAction(true));
    }
    void setCursor(int64_t position)
    {
        m_wave->setCursor(m_wave->channelMask(), position, false, BUserAction(false));
    }

protected:
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
    std::function<int64_t()> m_savedClock;
};

} // namespace

// The range shown by each command, from a view of 4800 frames at one second
// (cursor at 1.5 s, selection 2.0 s to 2.1 s unless a row says otherwise).
TEST_F(WaveControlZoomTest, EachCommandShowsItsRange)
{
    struct Case
    {
        const char* name;
        TWaveControlZoomCommand command;
        std::function<void(WaveControlZoomTest&)> prepare;
        std::function<void(WaveControlZoomTest&, const TWaveControlZoomRange& before,
                           const TWaveControlZoomRange& after)>
            check;
    };
    const auto noPreparation = [](WaveControlZoomTest&) {};
    const Case cases[] = {
        {"ScrollToStart", &TWaveControl::_ActScrollToStart, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_EQ(after.first, 0);
             EXPECT_EQ(after.length(), before.length());
         }},
        {"ScrollToEnd", &TWaveControl::_ActScrollToEnd, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_LE(after.first, kFrames);
             EXPECT_GE(after.last, kFrames);
             EXPECT_EQ(after.length(), before.length());
         }},
        {"ScrollToSelectionStart", &TWaveControl::_ActScrollToSelectionStart, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_NEAR(double(after.first + after.last) / 2.0, 96000.0, 2.0);
             EXPECT_EQ(after.length(), before.length());
         }},
        {"ScrollToSelectionEnd", &TWaveControl::_ActScrollToSelectionEnd, noPreparation,
         [](WaveControlZoomTest&, const auto&, const auto& after) {
             EXPECT_NEAR(double(after.first + after.last) / 2.0, 100801.0, 2.0);
         }},
        {"ZoomSelection", &TWaveControl::_ActZoomSelection, noPreparation,
         [](WaveControlZoomTest& test, const auto&, const auto& after) {
             // 5 % of the 4801 frames on each side.
             const double slack = 2.0 + double(test.scene().pixelsToFrames(1));
             EXPECT_NEAR(double(after.first), 96000.0 - 240.0, slack);
             EXPECT_NEAR(double(after.last), 100800.0 + 240.0, slack);
         }},
        {"ZoomForOverview", &TWaveControl::_ActZoomForOverview, noPreparation,
         [](WaveControlZoomTest&, const auto&, const auto& after) {
             EXPECT_EQ(after.first, 0);
             EXPECT_GE(after.last, kFrames - 1);
         }},
        {"ZoomInAudio10", &TWaveControl::_ActZoomInAudio10, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_NEAR(double(after.length()), double(before.length()) / 10.0, double(before.length()) / 50.0);
             EXPECT_NEAR(double(after.first + after.last) / 2.0, 72000.0, double(before.length()) / 50.0);
         }},
        {"ZoomOutAudio10", &TWaveControl::_ActZoomOutAudio10, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_NEAR(double(after.length()), double(before.length()) * 10.0, double(before.length()) / 5.0);
             EXPECT_NEAR(double(after.first + after.last) / 2.0, 72000.0, double(before.length()) / 5.0);
         }},
        {"Zoom1_1", &TWaveControl::_ActZoom1_1, noPreparation,
         [](WaveControlZoomTest& test, const auto&, const auto& after) {
             EXPECT_EQ(test.scene().samplesPerPixel(), 1.0);
             EXPECT_NEAR(double(after.length()), double(test.width()), 2.0);
         }},
        {"ZoomMicroscope", &TWaveControl::_ActZoomMicroscope, noPreparation,
         [](WaveControlZoomTest& test, const auto& before, const auto& after) {
             EXPECT_EQ(test.scene().samplesPerPixel(), kWaveMinZoomFactor);
             // The cursor is out of view: around the old centre.
             EXPECT_NEAR(double(after.first + after.last) / 2.0, double(before.first + before.last) / 2.0, 2.0);
         }},
        {"Zoom 100 ms", &TWaveControl::_ActZoom_100MS, noPreparation,
         [](WaveControlZoomTest&, const auto&, const auto& after) {
             EXPECT_NEAR(double(after.length()), 4800.0, 48.0);
         }},
        {"Zoom 2 s", &TWaveControl::_ActZoom_2SEC, noPreparation,
         [](WaveControlZoomTest&, const auto&, const auto& after) {
             EXPECT_NEAR(double(after.length()), 96000.0, 960.0);
         }},
        {"ZoomInAudio", &TWaveControl::_ActZoomInAudio, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_LT(after.length(), before.length());
         }},
        {"ZoomOutAudio", &TWaveControl::_ActZoomOutAudio, noPreparation,
         [](WaveControlZoomTest&, const auto& before, const auto& after) {
             EXPECT_GT(after.length(), before.length());
         }},
        {"ZoomSelection of one frame", &TWaveControl::_ActZoomSelection,
         [](WaveControlZoomTest& test) { test.select(120000, 120000); },
         [](WaveControlZoomTest& test, const auto&, const auto& after) {
             // The shortest range: ceil(width / 32) frames, grown around the frame.
             const int64_t shortest = (test.width() + 31) / 32;
             EXPECT_NEAR(double(after.length()), double(shortest + 1), 2.0);
             EXPECT_LE(after.first, 120000);
             EXPECT_GE(after.last, 120000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveZoomKeyClock() = [] { return int64_t(0); };
        scene().setVisibleRange(48000, 48000 + 4799, true);
        setCursor(72000);
        select(96000, 100800);
        c.prepare(*this);
        // A later row must not count as a quick repeat of this one.
        WaveZoomKeyClock() = [] { return int64_t(1000000); };
        const TWaveControlZoomRange before = visible();
        (main().*c.command)(nullptr);
        c.check(*this, before, visible());
        WaveZoomKeyClock() = m_savedClock;
    }
}

TEST_F(WaveControlZoomTest, NavigatingBackRestoresTheRangeBeforeEachCommand)
{
    const struct
    {
        const char* name;
        TWaveControlZoomCommand command;
    } cases[] = {
        {"ScrollToStart", &TWaveControl::_ActScrollToStart},
        {"ZoomSelection", &TWaveControl::_ActZoomSelection},
        {"ZoomForOverview", &TWaveControl::_ActZoomForOverview},
        {"ZoomMicroscope", &TWaveControl::_ActZoomMicroscope},
        {"Zoom 500 ms", &TWaveControl::_ActZoom_500MS},
        {"ZoomInAudio10", &TWaveControl::_ActZoomInAudio10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCursor(50000);
        select(96000, 100800);
        main().clearHistory();
        scene().setVisibleRange(48000, 48000 + 9599, true);
        const TWaveControlZoomRange before = visible();
        const double factor = scene().samplesPerPixel();
        (main().*c.command)(nullptr);
        ASSERT_TRUE(visible().first != before.first || visible().last != before.last);
        ASSERT_TRUE(main().canNavigateBackwards());
        main().navigateBackwards();
        EXPECT_EQ(visible().first, before.first);
        EXPECT_EQ(visible().last, before.last);
        EXPECT_EQ(scene().samplesPerPixel(), factor);
    }
}

TEST_F(WaveControlZoomTest, ZoomAtOneToOneRecordsNothing)
{
    main().setZoomFactorAsCommand(1.0);
    main().clearHistory();
    const TWaveControlZoomRange before = visible();
    main()._ActZoom1_1(nullptr);
    EXPECT_FALSE(main().canNavigateBackwards());
    EXPECT_EQ(visible().first, before.first);
    EXPECT_EQ(visible().last, before.last);
}

TEST_F(WaveControlZoomTest, ZoomStopsAtItsLimits)
{
    // Fully zoomed in: the microscope is the end.
    main()._ActZoomMicroscope(nullptr);
    main().setZoomFactorAsCommand(kWaveMinZoomFactor / 4.0);
    EXPECT_EQ(scene().samplesPerPixel(), kWaveMinZoomFactor);
    main().zoomStep(5.0, 2);
    EXPECT_EQ(scene().samplesPerPixel(), kWaveMinZoomFactor);
    main().zoomToRange(1000, 1000, 0, true);
    EXPECT_GE(visible().length(), (width() + 31) / 32 - 1);

    // Fully zoomed out: never wider than the display length across the width.
    const double widest = std::ceil(double(m_wave->displayLength()) / double(width()));
    main().setZoomFactorAsCommand(widest * 100.0);
    EXPECT_LE(scene().samplesPerPixel(), widest);
    main().zoomStep(-5.0, 2);
    EXPECT_LE(scene().samplesPerPixel(), widest);
    // A factor of 0 or less counts as 1.
    main().setZoomFactorAsCommand(0.0);
    EXPECT_EQ(scene().samplesPerPixel(), 1.0);
    main().setZoomFactorAsCommand(-3.0);
    EXPECT_EQ(scene().samplesPerPixel(), 1.0);
}

TEST_F(WaveControlZoomTest, ScrollingStopsAtTheFileEnds)
{
    scene().setVisibleRange(48000, 48000 + 4799, true);
    const int64_t length = visible().length();
    const int64_t display = main().zoomableLength(false);

    EXPECT_EQ(main().scrollTo(-500, true), 0);
    EXPECT_EQ(visible().first, 0);
    EXPECT_EQ(visible().length(), length);

    // Beyond the end: the view keeps its length and ends at the display length.
    EXPECT_EQ(main().scrollTo(display * 2, true), display - length);
    EXPECT_EQ(visible().last, display - 1);
    EXPECT_EQ(visible().length(), length);

    main().scrollToPosition(-20, false);
    EXPECT_EQ(visible().first, 0);

    // Scroll-bar steps saturate at both ends.
    main().scrollBy(-1000.0, 2);
    EXPECT_EQ(visible().first, 0);
    main().scrollBy(1000.0, 2);
    EXPECT_EQ(visible().last, display - 1);
    EXPECT_EQ(visible().length(), length);

    // Only a position outside the margins scrolls.
    scene().setVisibleRange(48000, 48000 + length - 1, false);
    main().ensureVisible(48000 + length / 2, 0);
    EXPECT_EQ(visible().first, 48000);
    main().ensureVisible(150000, 2);
    EXPECT_GE(150000, visible().first);
    EXPECT_LE(150000, visible().last);
    EXPECT_NEAR(double(scene().frameToX(150000)), double(width() - 20), 2.0);
    main().ensureVisible(20000, 1);
    EXPECT_NEAR(double(scene().frameToX(20000)), 20.0, 2.0);
}

TEST_F(WaveControlZoomTest, ScrollCommandsAreEnabledOnlyWhenTheyWouldMove)
{
    select(0, -1);
    scene().setVisibleRange(0, 4799, true);
    main().clearHistory();
    const TWaveControlZoomRange before = visible();
    // At the start: nothing to scroll to; without a selection neither.
    main()._ActScrollToStart(nullptr);
    main()._ActScrollToSelectionStart(nullptr);
    main()._ActScrollToSelectionEnd(nullptr);
    main()._ActZoomSelection(nullptr);
    EXPECT_EQ(visible().first, before.first);
    EXPECT_EQ(visible().last, before.last);
    EXPECT_FALSE(main().canNavigateBackwards());
}

TEST_F(WaveControlZoomTest, HeldZoomKeysFireFasterAfterQuickRepeats)
{
    int64_t now = 0;
    WaveZoomKeyClock() = [&now] { return now; };
    main()._ActZoomForOverview(nullptr);
    QSignalSpy steps(main().horizontalZoomWheel(), &QAbstractSlider::actionTriggered);
    // The first press, then 13 repeats 50 ms apart, then a pause.
    const int expected[] = {1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 1};
    for (int i = 0; i < int(std::size(expected)); ++i) {
        now += i == int(std::size(expected)) - 1 ? 100 : 50;
        steps.clear();
        main()._ActZoomInAudio(nullptr);
        EXPECT_EQ(steps.count(), expected[i]) << "press " << i;
        for (const QList<QVariant>& step : steps)
            EXPECT_EQ(step.at(0).toInt(), int(QAbstractSlider::SliderPageStepAdd));
    }
}

TEST_F(WaveControlZoomTest, ResetHorizontalAndVerticalZoom)
{
    // The vertical factor stays in its map's range, whatever the step.
    main().zoomVerticallyBy(1000.0, 2);
    EXPECT_EQ(main().verticalZoomFactor(), main().verticalZoomMap().upperValue());
    main().zoomVerticallyBy(-1000.0, 2);
    EXPECT_EQ(main().verticalZoomFactor(), main().verticalZoomMap().lowerValue());
    EXPECT_TRUE(main().isVerticalZoomReset());

    main()._ActZoom_6dB(nullptr);
    EXPECT_NEAR(main().verticalZoomFactor(), 2.0, 0.05);
    main()._ActZoom_24dB(nullptr);
    EXPECT_NEAR(main().verticalZoomFactor(), 16.0, 0.5);
    main().scrollVerticallyBy(1e12, 2);
    EXPECT_EQ(main().verticalScrollRange().position,
              main().verticalScrollRange().total - main().verticalScrollRange().page);
    main().scrollVerticallyBy(-1e12, 0);
    EXPECT_EQ(main().verticalScrollRange().position, 0);
    EXPECT_FALSE(main().isVerticalZoomReset());
    main()._ActZoomResetVertical(nullptr);
    EXPECT_TRUE(main().isVerticalZoomReset());

    const double before = main().verticalZoomFactor();
    main()._ActZoomInVertical(nullptr);
    EXPECT_GT(main().verticalZoomFactor(), before);
    main()._ActZoomOutVertical(nullptr);
    EXPECT_NEAR(main().verticalZoomFactor(), before, 1e-9);

    // The decibel zooms are for the waveform displays only.
    main().displayTabs()->setCurrentIndex(WaveTabIndex(kSpectrogramDisplay));
    if (scene().displayType() == kSpectrogramDisplay) {
        const double spectral = main().verticalZoomFactor();
        main()._ActZoom_6dB(nullptr);
        EXPECT_EQ(main().verticalZoomFactor(), spectral);
        main().zoomVerticallyBy(1000.0, 2);
        EXPECT_EQ(main().verticalZoomFactor(), main().verticalZoomMap().upperValue());
    }
}

TEST_F(WaveControlZoomTest, RateZeroAndEmptyFilesStayUsable)
{
    const struct
    {
        const char* name;
        int64_t frames;
        int32_t rate;
    } cases[] = {{"rate 0", kFrames, 0}, {"empty", 0, kRate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close();
        m_view = open(c.frames, c.rate);
        if (!m_view)
            continue;
        const TWaveControlZoomCommand commands[] = {
            &TWaveControl::_ActZoom_20MS,     &TWaveControl::_ActZoom_20MIN,      &TWaveControl::_ActZoomForOverview,
            &TWaveControl::_ActZoomInAudio10, &TWaveControl::_ActZoomOutAudio10,  &TWaveControl::_ActZoomMicroscope,
            &TWaveControl::_ActZoomInAudio,   &TWaveControl::_ActZoomOutAudio,    &TWaveControl::_ActScrollToEnd,
            &TWaveControl::_ActScrollToStart, &TWaveControl::_ActZoomResetVertical, &TWaveControl::_ActZoom1_1,
        };
        for (const TWaveControlZoomCommand command : commands) {
            (main().*command)(nullptr);
            EXPECT_TRUE(std::isfinite(scene().samplesPerPixel()));
            EXPECT_GE(scene().samplesPerPixel(), kWaveMinZoomFactor);
            EXPECT_GE(visible().first, 0);
            EXPECT_GE(visible().last, visible().first);
        }
        main().scrollBy(3.0, 2);
        main().ensureCursorVisible();
        EXPECT_GE(visible().first, 0);
        EXPECT_GE(main().zoomableLength(true), 1);
    }
    if (m_wave && m_wave->length() == 0 && m_wave->audioFormat().sampleRate == kRate) {
        // An empty file's whole length is a few seconds of its rate.
        EXPECT_EQ(main().zoomableLength(true), int64_t(kRate) * std::max(1, Wave::Preferences().openWaveSec));
    }
}

TEST_F(WaveControlZoomTest, SpectralDisplaysKeepTheirTimeScale)
{
    if (main().devicePixelRatioF() != 1.0)
        GTEST_SKIP() << "the limits below are for a device pixel ratio of 1";
    const int64_t w = width();
    const struct
    {
        const char* name;
        double secondsShown;
        int64_t cursor;
        bool moved;
        int64_t first; // expected, when moved
        int64_t last;
    } cases[] = {
        // More than 0.011 s per pixel: 0.01 s per pixel around the cursor,
        // from the start when the cursor is near it.
        {"too far out", 0.02 * double(w), 96000, true, 0, std::min<int64_t>(kFrames + kFrames / 10, 480 * w) - 1},
        // Less than 1 ms per pixel: 1 ms per pixel around the cursor.
        {"too far in", 0.0005 * double(w), 96000, true, 96000 - 24 * w, 96000 + 24 * w - 1},
        {"in between", 0.005 * double(w), 96000, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene().setVisibleRange(0, int64_t(c.secondsShown * kRate) - 1, true);
        setCursor(c.cursor);
        const TWaveControlZoomRange before = visible();
        EXPECT_EQ(main().checkSpectrogramZoomLimits(), c.moved);
        if (!c.moved) {
            EXPECT_EQ(visible().first, before.first);
            EXPECT_EQ(visible().last, before.last);
            continue;
        }
        const double slack = 2.0 + double(scene().pixelsToFrames(1));
        EXPECT_NEAR(double(visible().first), double(c.first), slack);
        EXPECT_NEAR(double(visible().last), double(c.last), slack);
        EXPECT_FALSE(main().checkSpectrogramZoomLimits());
    }
}

TEST_F(WaveControlZoomTest, SyncedRangeAndWheelRefit)
{
    main().applyRangeAndZoom(1000, 1000 + 2 * int64_t(width()) - 1, 2.0);
    EXPECT_EQ(scene().samplesPerPixel(), 2.0);
    EXPECT_EQ(visible().first, 1000);
    // Zero or less counts as 1.
    main().applyRangeAndZoom(0, width() - 1, 0.0);
    EXPECT_EQ(scene().samplesPerPixel(), 1.0);
    main().setVisibleRange(5000, 4000, true);
    EXPECT_EQ(visible().first, 0);

    EXPECT_EQ(main().fitWheelToZoom(3.0), 1); // at one sample per pixel
    main().setVisibleRange(0, 10 * int64_t(width()) - 1, true);
    EXPECT_EQ(main().fitWheelToZoom(1.0), 1);
    const int wheel = main().horizontalZoomWheel()->value();
    EXPECT_EQ(main().fitWheelToZoom(3.0), 0);
    EXPECT_EQ(main().horizontalZoomWheel()->value(), wheel);
}

TEST_F(WaveControlZoomTest, ZoomWheelRunsFromTheWidestZoomToTheMicroscope)
{
    QtThumbWheel& wheel = *main().horizontalZoomWheel();
    const struct
    {
        const char* name;
        double factor;
        int position; // -1: the last
    } cases[] = {{"widest", 100.0, 0}, {"beyond the widest", 1000.0, 0}, {"microscope", kWaveMinZoomFactor, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changes(&wheel, &QAbstractSlider::valueChanged);
        main().configureZoomWheel(800, 80000, c.factor);
        EXPECT_EQ(changes.count(), 0);
        // 30 positions per doubling from 1/32 to 100 samples per pixel.
        EXPECT_EQ(wheel.maximum(), int(std::ceil(std::log2(100.0 * 32.0) * 30.0)) - 1);
        EXPECT_EQ(wheel.pageStep(), 3 * WaveZoomPreferences().horzZoomFactor);
        EXPECT_EQ(wheel.value(), c.position < 0 ? wheel.maximum() : c.position);
    }
    // A short file still has a map: at least one sample per pixel.
    main().configureZoomWheel(800, 10, 1.0);
    EXPECT_EQ(wheel.maximum(), 5 * 30 - 1);
    EXPECT_EQ(wheel.value(), 0);
}

TEST(WaveZoomFactors, StepsSnapAndClamp)
{
    const struct
    {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        // Above 1: whole samples per pixel in the zoom's direction.
        {"in 3.7", SnapZoomFactor(true, 3.7, 8.0, 1.0), 3.0},
        {"out 3.2", SnapZoomFactor(false, 3.2, 2.0, 1.0), 4.0},
        // At 1 or below: whole pixels per sample.
        {"in 0.4", SnapZoomFactor(true, 0.4, 1.0, 1.0), 1.0 / 3.0},
        {"out 0.4", SnapZoomFactor(false, 0.4, 0.25, 1.0), 0.5},
        // A snap that lands on the previous factor goes one further.
        {"in stuck", SnapZoomFactor(true, 4.5, 4.0, 1.0), 3.0},
        {"out stuck", SnapZoomFactor(false, 3.5, 4.0, 1.0), 5.0},
        // A device ratio rounds in device pixels.
        {"ratio 1.5", SnapZoomFactor(true, 3.5, 8.0, 1.5), 5.0 / 1.5},
        {"step in", StepZoomFactor(16.0, 1.0, 1, 1.0), 13.0},
        // 1.2^10 = 6.19, rounded out.
        {"step out five-fold", StepZoomFactor(1.0, -2.0, 2, 1.0), 7.0},
        // Past the bottom the snap still moves: the caller clamps.
        {"step in at the bottom", StepZoomFactor(kWaveMinZoomFactor, 10.0, 2, 1.0), 1.0 / 36.0},
        {"clamp low", ClampZoomFactor(0.001, 48000, 800), kWaveMinZoomFactor},
        {"clamp high", ClampZoomFactor(1000.0, 48000, 800), 60.0},
        {"clamp NaN", ClampZoomFactor(std::nan(""), 48000, 800), 1.0},
        {"clamp zero width", ClampZoomFactor(1e9, 10, 0), 10.0},
        {"vertical plain", VerticalZoomStep(1.0, 1.0, 1), 1.2},
        {"vertical big", VerticalZoomStep(1.0, 2.0, 1), 2.25},
        {"vertical tenths", VerticalZoomStep(2.0, -10.0, 0), 2.0 / 1.2},
        {"vertical floor", VerticalZoomStep(0.05, -100.0, 2), kWaveMinZoomFactor},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-9) << c.name;
}

// A dialog the test drives: the controls are set, then OK or Cancel.
class WaveZoomDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_savedMode = TZoomDialog::lastMode(); }
    void TearDown() override { TZoomDialog::setLastMode(m_savedMode); }

    int32_t m_savedMode = 0;
};

TEST_F(WaveZoomDialogTest, FormHasItsNamesAndSize)
{
    TZoomDialog dialog(nullptr, 100.0, 1000.0, 800, 48000);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zoom"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zoom"));
    EXPECT_EQ(dialog.size(), QSize(263, 260));
    for (const char* name : {"m_zoomTimeRange", "m_zoomSamplesPerPixel", "m_zoomPixelsPerSample"})
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QLatin1String(name))) << name;
    EXPECT_TRUE(dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_zoomFactor")));
    auto* time = dialog.findChild<TTimeSpinBox*>(QStringLiteral("m_time"));
    ASSERT_TRUE(time);
    // 800 points of 1000 samples at 48 kHz.
    EXPECT_NEAR(time->maxMilliseconds(), 800.0 * 1000.0 / 48.0, 1.0);
    EXPECT_NEAR(dialog.enteredSeconds(), 800.0 * 100.0 / 48000.0, 1e-9);
}

TEST_F(WaveZoomDialogTest, ConfirmedChoiceBecomesTheFactor)
{
    const struct
    {
        const char* name;
        int32_t mode;
        double value; // factor box, or milliseconds in the time mode (-1: unchanged)
        double expected; // 0: as if cancelled
    } cases[] = {
        {"samples per point", TZoomDialog::kSamplesPerPixel, 250.0, 250.0},
        {"points per sample", TZoomDialog::kPixelsPerSample, 4.0, 0.25},
        {"unchanged factor", TZoomDialog::kSamplesPerPixel, 100.0, 0.0},
        {"unchanged time", TZoomDialog::kTimeRange, -1.0, 0.0},
        {"two seconds", TZoomDialog::kTimeRange, 2000.0, 48000.0 * 2.0 / 800.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZoomDialog dialog(nullptr, 100.0, 1000.0, 800, 48000);
        dialog.setMode(c.mode);
        if (c.mode == TZoomDialog::kTimeRange) {
            if (c.value >= 0.0)
                dialog.setEnteredSeconds(c.value / 1000.0);
        } else {
            dialog.findChild<TNumericSpinBox*>(QStringLiteral("m_zoomFactor"))->setValue(c.value);
        }
        dialog.done(QDialog::Accepted);
        EXPECT_EQ(dialog.result(), c.expected > 0.0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (c.expected > 0.0) {
            EXPECT_DOUBLE_EQ(dialog.chosenFactor(), c.expected);
        }
        EXPECT_EQ(TZoomDialog::lastMode(), c.mode);
    }
}

TEST_F(WaveZoomDialogTest, OpensInTheLastConfirmedModeAndConvertsTimes)
{
    TZoomDialog::setLastMode(TZoomDialog::kPixelsPerSample);
    TZoomDialog dialog(nullptr, 0.25, 1000.0, 800, 48000);
    EXPECT_EQ(dialog.mode(), TZoomDialog::kPixelsPerSample);
    // Zoomed in, the time field shows the widest zoom's time.
    EXPECT_NEAR(dialog.enteredSeconds(), 800.0 * 1000.0 / 48000.0, 1e-9);
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(TZoomDialog::lastMode(), TZoomDialog::kPixelsPerSample);

    EXPECT_EQ(TZoomDialog::timeOfFactor(0.5, 800, 48000), 0.0);
    EXPECT_EQ(TZoomDialog::timeOfFactor(60.0, 800, 48000), 1.0);
    EXPECT_EQ(TZoomDialog::timeOfFactor(60.0, 800, 0), 0.0);
    EXPECT_EQ(TZoomDialog::factorOfTime(1.0, 800, 48000), 60.0);
    EXPECT_EQ(TZoomDialog::factorOfTime(0.0, 800, 48000), 0.0);
    EXPECT_EQ(TZoomDialog::factorOfTime(1.0, 0, 48000), 0.0);
}
