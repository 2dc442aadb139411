#include "source/wave_view/wave_scene.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_view.h"

#include "tests/support/fresh_process.h"
#include "tests/support/test_wav_files.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kWaveSceneTestWidth = 1000;
constexpr int kWaveSceneTestHeight = 400;

// A scene of a free-standing editing control over an empty document: the
// display extent of an empty file is 60 seconds.
class WaveSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        m_type = std::make_unique<TWaveMetaDocument>();
    }
    void TearDown() override
    {
        m_control.reset();
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        Wave::Preferences() = m_preferences;
    }

    TWaveScene& open(int32_t channels, const TWaveSceneState* state = nullptr, int32_t rate = 44100,
                     bool overview = false)
    {
        m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, channels, rate));
        m_control = std::make_unique<TWaveControl>(nullptr, overview);
        TWaveScene& scene = *m_control->scene();
        // Fixed: the control's layout would otherwise size it when painted.
        scene.setFixedSize(kWaveSceneTestWidth, kWaveSceneTestHeight);
        scene.setDocument(m_wave.get(), overview, state);
        return scene;
    }

    // Zoomed to the factor with the first visible frame at first.
    void place(TWaveScene& scene, double samplesPerPixel, int64_t first)
    {
        scene.setSamplesPerPixel(samplesPerPixel);
        const int64_t span = scene.lastVisibleFrame() - scene.firstVisibleFrame();
        scene.setVisibleRange(first, first + span, false);
    }

    static QImage paint(TWaveScene& scene)
    {
        QImage image(scene.size(), QImage::Format_RGB32);
        scene.render(&image);
        return image;
    }

    Wave::TPreferences m_preferences;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    std::unique_ptr<TWaveControl> m_control;
};

// ------------------------------------------------------------ zoom record

struct WaveSceneZoomCase
{
    double asked;
    double ratio;
    double factor; // samples per logical pixel after the request
    int32_t pixelsPerSample;
    double deviceFactor; // samples per device pixel
    const char* text;
};

TEST(WaveSceneZoom, FactorsBecomeWholePixelsPerSampleWhenZoomedIn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WaveSceneZoomCase cases[] = {
        {256.0, 1.0, 256.0, 0, 256.0, "1:256"},
        {256.0, 1.5, 256.0, 0, 256.0 / 1.5, "1:256"},
        {2.5, 1.0, 2.5, 0, 2.5, "1:3"},
        {1.0, 2.0, 1.0, 0, 0.5, "1:1"},
        {0.8, 1.0, 1.0, 0, 1.0, "1:1"}, // not yet two pixels per sample
        {0.25, 1.0, 0.25, 4, 0.25, "4:1"},
        {0.3, 1.5, 1.0 / 3.0, 3, 1.0 / 4.5, "3:1"},
        {0.001, 1.0, 1.0 / 32.0, 32, 1.0 / 32.0, "32:1"},
        {0.0, 1.0, 1.0, 0, 1.0, "1:1"},
        {-5.0, 1.0, 1.0, 0, 1.0, "1:1"},
        {nan, 1.0, 1.0, 0, 1.0, "1:1"},
    };
    for (const WaveSceneZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << " ratio " << c.ratio);
        TWaveSceneZoom zoom;
        zoom.deviceRatio = c.ratio;
        EXPECT_TRUE(zoom.setFactor(c.asked));
        EXPECT_DOUBLE_EQ(zoom.factor, c.factor);
        EXPECT_EQ(zoom.pixelsPerSample, c.pixelsPerSample);
        EXPECT_DOUBLE_EQ(zoom.deviceZoom().samplesPerPixelRatio(), c.deviceFactor);
        EXPECT_EQ(zoom.text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(zoom.setFactor(c.asked)) << "the same request changes nothing";
    }
}

// ------------------------------------------------------------ conversions

struct WaveSceneConversionCase
{
    double samplesPerPixel;
    int64_t first;
    int64_t frame;
    int64_t x;
    int64_t xEnd;
    int64_t frameAtX;    // xToFrame(x)
    int64_t frameEndAtX; // xToFrameEnd(x)
};

TEST_F(WaveSceneTest, FramesAndPixelsConvertBothWaysAtEveryZoom)
{
    TWaveScene& scene = open(2);
    const WaveSceneConversionCase cases[] = {
        // zoomed out, whole and fractional samples per pixel
        {256.0, 0, 0, 0, 0, 0, 255},
        {256.0, 0, 1000, 3, 3, 768, 1023},
        {256.0, 5120, 5000, -1, -1, 4864, 5119},
        {2.5, 100, 105, 2, 2, 105, 107},
        {2.5, 100, 107, 2, 2, 105, 107},
        {2.5, 100, 108, 3, 3, 108, 109},
        // one sample per pixel
        {1.0, 10, 15, 5, 5, 15, 15},
        // zoomed in: a frame covers several columns
        {0.25, 40, 43, 12, 15, 43, 43},
        {0.25, 40, 39, -4, -1, 39, 39},
        {1.0 / 32.0, 0, 2, 64, 95, 2, 2},
    };
    for (const WaveSceneConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samplesPerPixel << " spp from " << c.first << " frame " << c.frame);
        place(scene, c.samplesPerPixel, c.first);
        ASSERT_EQ(scene.firstVisibleFrame(), c.first);
        EXPECT_EQ(scene.frameToX(c.frame), c.x);
        EXPECT_EQ(scene.frameToXEnd(c.frame), c.xEnd);
        EXPECT_EQ(scene.xToFrame(c.x), c.frameAtX);
        EXPECT_EQ(scene.xToFrameEnd(c.x), c.frameEndAtX);
        EXPECT_DOUBLE_EQ(scene.xToFrameF(scene.frameToXF(double(c.frame))), double(c.frame));
    }
}

TEST_F(WaveSceneTest, EveryColumnHoldsExactlyTheFramesThatMapToIt)
{
    TWaveScene& scene = open(1);
    for (const double factor : {256.0, 2.2, 1.7, 1.0}) {
        SCOPED_TRACE(factor);
        place(scene, factor, 333);
        for (int64_t x = 0; x < kWaveSceneTestWidth; ++x) {
            const int64_t from = scene.xToFrame(x);
            const int64_t to = scene.xToFrameEnd(x);
            ASSERT_LE(from, to) << "column " << x;
            ASSERT_EQ(scene.frameToX(from), x) << "column " << x;
            ASSERT_EQ(scene.frameToX(to), x) << "column " << x;
            ASSERT_EQ(scene.frameToX(to + 1), x + 1) << "column " << x;
        }
        // The window's frames are exactly those of its columns.
        EXPECT_EQ(scene.lastVisibleFrame(), scene.xToFrameEnd(kWaveSceneTestWidth - 1));
    }
}

// At a device pixel ratio of 1.5 the background is drawn at device
// resolution while every conversion stays in widget pixels.
TEST(WaveSceneDeviceRatio, BackgroundAtDeviceResolutionConversionsInWidgetPixels)
{
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR", "1.5");
    ExpectInFreshProcess([]() -> std::string {
        TWaveMetaDocument type;
        TRetainPtr<TWave> wave = TWave::createEmpty(&type, TSamplePattern(kFormatInt16, 2, 44100));
        TWaveControl control(nullptr, false);
        TWaveScene& scene = *control.scene();
        scene.setFixedSize(301, 200);
        scene.setDocument(wave.get(), false, nullptr);
        if (scene.devicePixelRatioF() != 1.5)
            return "the scale factor did not reach the widget";
        scene.setVisibleRange(1000, 1000 + 301 * 4 - 1, true);
        QImage target(scene.size(), QImage::Format_RGB32);
        scene.render(&target);
        const QImage& background = scene.backgroundCache().image();
        if (background.size() != QSize(452, 300))
            return "background not at device size (width rounded up)";
        if (scene.frameToX(1000 + 4 * 100) != 100 || scene.xToFrame(100) != 1400)
            return "conversions left widget pixels";
        if (scene.zoom().deviceZoom().samplesPerPixelRatio() != 4.0 / 1.5)
            return "device zoom";
        return {};
    });
    if (saved.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", saved);
}

TEST_F(WaveSceneTest, ClampModesAndSpansStayInTheirBounds)
{
    TWaveScene& scene = open(2);
    place(scene, 0.25, 100000);
    EXPECT_EQ(scene.frameToX(0, TWaveScene::kClampWide), -20000);
    EXPECT_EQ(scene.frameToX(2'000'000, TWaveScene::kClampWide), 20000);
    EXPECT_EQ(scene.frameToX(0, TWaveScene::kClampToArea), 0);
    EXPECT_EQ(scene.frameToX(2'000'000, TWaveScene::kClampToArea), kWaveSceneTestWidth - 1);
    EXPECT_EQ(scene.frameToXClamped(2'000'000), kWaveSceneTestWidth - 1);
    EXPECT_EQ(scene.scrollPixel(), 400000);
    EXPECT_EQ(scene.pixelsToFrames(9), 3) << "rounded up";
    EXPECT_EQ(scene.pixelsToFrames(-9), 0);

    EXPECT_EQ(scene.rangeToXSpan(100010, 100019), (TPixelSpan{40, 79}));
    EXPECT_EQ(scene.rangeToXSpan(90000, 100001), (TPixelSpan{0, 7})) << "cut at the left edge";
    EXPECT_TRUE(scene.rangeToXSpan(100020, 100019).isEmpty()) << "an empty range";
    EXPECT_TRUE(scene.rangeToXSpan(0, 99999).isEmpty()) << "wholly before the view";
    EXPECT_EQ(scene.xToFrame(-1000000), 0) << "never before the file start";
}

// ---------------------------------------------------------- visible range

struct WaveSceneRangeCase
{
    const char* label;
    int64_t first;
    int64_t last;
    int64_t expectedFirst;
    int64_t expectedLast;
};

TEST_F(WaveSceneTest, VisibleRangeRequestsAreCentredAndKeptInsideTheExtent)
{
    TWaveScene& scene = open(2);
    const int64_t extent = scene.displayExtent();
    ASSERT_EQ(extent, 60 * 44100);
    const WaveSceneRangeCase cases[] = {
        {"a window's worth", 2000, 2999, 2000, 2999},
        {"short request centred", 5000, 5099, 4550, 5549},
        {"centring stops at the start", 100, 199, 0, 999},
        {"reversed request: one frame, centred", 7000, 6000, 6501, 7500},
        {"before the file start", -500, 499, 0, 999},
        {"past the end", extent + 500, extent + 1499, extent - 1000, extent - 1},
        {"overlapping the end", extent - 10, extent + 989, extent - 1000, extent - 1},
    };
    for (const WaveSceneRangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        scene.setSamplesPerPixel(1.0);
        scene.setVisibleRange(c.first, c.last, false);
        EXPECT_EQ(scene.firstVisibleFrame(), c.expectedFirst);
        EXPECT_EQ(scene.lastVisibleFrame(), c.expectedLast);
        EXPECT_DOUBLE_EQ(scene.samplesPerPixel(), 1.0);
    }
}

TEST_F(WaveSceneTest, RefitZoomsToTheRangeAndReportsChanges)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, 999, true);
    QSignalSpy zooms(&scene, &TWaveScene::signalSceneZoomingX);
    QSignalSpy ranges(&scene, &TWaveScene::signalNewVisibleRange);

    EXPECT_EQ(scene.setVisibleRange(10000, 19999, true), 6);
    EXPECT_DOUBLE_EQ(scene.samplesPerPixel(), 10.0);
    EXPECT_EQ(scene.firstVisibleFrame(), 10000);
    EXPECT_EQ(scene.lastVisibleFrame(), 19999);
    EXPECT_EQ(zooms.count(), 1);
    EXPECT_EQ(ranges.count(), 1);

    EXPECT_EQ(scene.setVisibleRange(10000, 19999, true), 0) << "nothing changed";
    EXPECT_EQ(zooms.count(), 1);
    EXPECT_EQ(ranges.count(), 1);

    // A request running past the end keeps its length and is refitted.
    const int64_t extent = scene.displayExtent();
    EXPECT_EQ(scene.setVisibleRange(extent - 100, extent + 19899, false), 6);
    EXPECT_EQ(scene.lastVisibleFrame(), extent - 1);
    EXPECT_EQ(scene.firstVisibleFrame(), extent - 20000);
    EXPECT_DOUBLE_EQ(scene.samplesPerPixel(), 20.0);
}

TEST_F(WaveSceneTest, ZoomToKeepsTheAnchorFrameUnderItsPixel)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(100000, 199999, true); // 100 samples per pixel
    EXPECT_EQ(scene.zoomTo(10.0, 150000, 500, false), 6);
    EXPECT_EQ(scene.xToFrame(500), 150000);
    EXPECT_EQ(scene.lastVisibleFrame() - scene.firstVisibleFrame() + 1, 10000);

    EXPECT_EQ(scene.zoomTo(10.0, -1, 0, false), 0) << "same zoom without an anchor";
    EXPECT_EQ(scene.zoomTo(10.0, 120000, 0, true), 6);
    EXPECT_EQ(scene.firstVisibleFrame(), 115000) << "centred on the anchor";

    m_wave->editState()->cursor = 400000;
    EXPECT_EQ(scene.zoomTo(0.0, -1, 0, true), 6) << "factor 0 is one sample per pixel";
    EXPECT_DOUBLE_EQ(scene.samplesPerPixel(), 1.0);
    EXPECT_EQ(scene.firstVisibleFrame(), 119499) << "cursor off screen: the middle of the old view";
}

TEST_F(WaveSceneTest, InitialZoomShowsTheOpeningSecondsOrTheWholeExtent)
{
    Wave::Preferences().openWaveSec = 2;
    Wave::Preferences().displayWholeWave = false;
    TWaveScene& scene = open(1);
    scene.initialZoom(kWaveSceneTestWidth);
    // An empty file is not longer than the opening seconds: the whole extent.
    EXPECT_EQ(scene.firstVisibleFrame(), 0);
    EXPECT_EQ(scene.lastVisibleFrame(), scene.displayExtent() - 1);
}

struct WaveSceneOpeningCase
{
    const char* label;
    bool overview;
    bool wholeWave;
    int32_t seconds;
    int64_t shownFrames; // 0: the whole display extent
};

TEST_F(WaveSceneTest, InitialZoomOfALongFileShowsItsOpeningSeconds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = WaveFiles::WriteWav(folder.filePath(QStringLiteral("long.wav")), 1, 5 * 44100);
    TAudioFileOpenOptions options;
    options.path = path;
    const std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    ASSERT_TRUE(file);
    const WaveSceneOpeningCase cases[] = {
        {"main: the opening seconds", false, false, 2, 2 * 44100},
        {"main: at least one second", false, false, 0, 44100},
        {"main: the whole file asked for", false, true, 2, 0},
        {"overview: always the whole extent", true, false, 2, 0},
        {"file not longer than the seconds", false, false, 5, 0},
    };
    for (const WaveSceneOpeningCase& c : cases) {
        SCOPED_TRACE(c.label);
        Wave::Preferences().displayWholeWave = c.wholeWave;
        Wave::Preferences().openWaveSec = c.seconds;
        m_control.reset();
        m_wave = TWave::createFromAudioFile(m_type.get(), file);
        ASSERT_TRUE(m_wave);
        m_control = std::make_unique<TWaveControl>(nullptr, c.overview);
        TWaveScene& scene = *m_control->scene();
        scene.setFixedSize(kWaveSceneTestWidth, kWaveSceneTestHeight);
        scene.setDocument(m_wave.get(), c.overview, nullptr);
        scene.setSamplesPerPixel(1.0);
        scene.initialZoom(kWaveSceneTestWidth);
        const int64_t shown = c.shownFrames > 0 ? c.shownFrames : scene.displayExtent();
        EXPECT_EQ(scene.firstVisibleFrame(), 0);
        EXPECT_NEAR(double(scene.lastVisibleFrame() + 1), double(shown), 1.0);
    }
}

TEST_F(WaveSceneTest, SampleRateZeroNeverBreaksTheView)
{
    TWaveScene& scene = open(2, nullptr, 0);
    scene.initialZoom(kWaveSceneTestWidth);
    scene.setVisibleRange(0, 999, true);
    EXPECT_TRUE(std::isfinite(scene.samplesPerPixel()));
    EXPECT_GT(scene.samplesPerPixel(), 0.0);
    EXPECT_GE(scene.lastVisibleFrame(), scene.firstVisibleFrame());
    scene._UpdatedSampleRate();
    EXPECT_FALSE(scene.frameText(1000).isEmpty());
    EXPECT_FALSE(paint(scene).isNull());
}

struct WaveSceneTimeZoomCase
{
    const char* label;
    int64_t first;
    int64_t last;
    int64_t expectedFirst;
    int64_t expectedLast;
};

TEST_F(WaveSceneTest, TimeAndFrequencyZoomWidensShortRanges)
{
    TWaveScene& scene = open(1);
    const WaveSceneTimeZoomCase cases[] = {
        {"1 ms widened symmetrically to 10 ms", 10000, 10043, 9801, 10241},
        {"1 ms at the start is shifted to frame 0", 0, 43, 0, 440},
        {"long enough", 20000, 29999, 20000, 29999},
    };
    for (const WaveSceneTimeZoomCase& c : cases) {
        SCOPED_TRACE(c.label);
        scene.zoomToTimeAndFrequency(c.first, c.last, 0.0, 1.0);
        // Zoomed in, whole pixels per sample may show a little more, centred.
        EXPECT_LE(scene.firstVisibleFrame(), c.expectedFirst);
        EXPECT_GE(scene.lastVisibleFrame(), c.expectedLast);
        if (c.expectedFirst > 0) {
            EXPECT_NEAR(double(scene.firstVisibleFrame() + scene.lastVisibleFrame()) / 2.0,
                        double(c.expectedFirst + c.expectedLast) / 2.0, 2.0);
        }
        EXPECT_LT(scene.lastVisibleFrame() - scene.firstVisibleFrame(), 2 * (c.expectedLast - c.expectedFirst + 1));
    }

    scene.setDisplayType(kSpectrogramDisplay);
    scene.zoomToTimeAndFrequency(0, 44099, 0.75, 0.25);
    EXPECT_DOUBLE_EQ(m_control->verticalZoomFactor(), 2.0) << "reversed fractions are swapped";
    EXPECT_DOUBLE_EQ(m_control->verticalPosition(), 0.5);
    scene.zoomToTimeAndFrequency(0, 44099, 0.999, 1.0);
    EXPECT_NEAR(m_control->verticalZoomFactor(), 100.0, 1e-6) << "never narrower than 1%";
    EXPECT_NEAR(m_control->verticalPosition(), 0.005, 1e-9) << "kept inside the axis";
}

TEST_F(WaveSceneTest, NudgingMovesTheSelectedAudioByAPixel)
{
    struct Move
    {
        int64_t first;
        int64_t last;
        int64_t offset;
    };
    std::vector<Move> moves;
    bool fail = false;
    const TWaveSceneHooks saved = WaveSceneHooks();
    WaveSceneHooks().moveAudio = [&](TWave&, int64_t first, int64_t last, uint64_t, int64_t offset) {
        if (fail)
            throw std::runtime_error("refused");
        moves.push_back({first, last, offset});
    };
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, 9999, true); // 10 samples per pixel
    TAudioEditState* state = m_wave->editState();

    scene.nudgeSelection(+1);
    EXPECT_TRUE(moves.empty()) << "no selection, nothing moves";

    state->selectionFirst = 4;
    state->selectionLast = 100;
    scene.nudgeSelection(+1);
    scene.nudgeSelection(-1);
    scene.nudgeSelection(-1);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].offset, 10);
    EXPECT_EQ(moves[1].offset, -10);
    EXPECT_EQ(moves[2].offset, -4) << "not before frame 0";
    EXPECT_EQ(state->selectionFirst, 0) << "the selection follows";
    EXPECT_EQ(state->selectionLast, 96);
    scene.nudgeSelection(-1);
    EXPECT_EQ(moves.size(), 3u) << "already at the start";

    fail = true;
    scene.nudgeSelection(+1);
    EXPECT_EQ(state->selectionFirst, 0) << "a refused edit leaves the selection";
    WaveSceneHooks() = saved;
}

TEST_F(WaveSceneTest, SnapFrameFindsTheSelectionEdgesNearby)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, kWaveSceneTestWidth - 1, true); // one sample per pixel
    TAudioEditState* state = m_wave->editState();
    state->selectionFirst = 300;
    state->selectionLast = 599;
    paint(scene); // the snap targets follow the view at every background redraw
    EXPECT_EQ(scene.snapFrame(302, 0), 300);
    EXPECT_EQ(scene.snapFrame(598, 0), 600) << "the frame after the selection";
    EXPECT_EQ(scene.snapFrame(450, 0), 450) << "nothing within reach";
    EXPECT_EQ(scene.snapFrame(306, 0), 306) << "beyond the catch distance";
}

TEST_F(WaveSceneTest, DocumentChangesReachTheTimeFormatAndTheLayout)
{
    TWaveScene& scene = open(2);
    paint(scene);
    const int64_t drawn = scene.backgroundRedrawCount();
    QSignalSpy zonings(&scene, &TWaveScene::signalNewZoning);

    m_wave->writableAudioFormat().sampleRate = 48000;
    emit m_wave->signalUpdatedSampleRate();
    EXPECT_EQ(scene.timeFormat().metrics.sampleRate(), 48000.0);
    EXPECT_EQ(zonings.count(), 1) << "a scope update lays the lanes out again";

    m_wave->writableAudioFormat().sampleRate = 0;
    emit m_wave->signalUpdatedSampleRate();
    EXPECT_EQ(scene.timeFormat().metrics.sampleRate(), 48000.0) << "rate 0 is never taken";

    m_wave->writableAudioFormat().sampleFormat = kFormatFloat32;
    emit m_wave->signalUpdatedBitFormat();
    EXPECT_EQ(scene.timeFormatOption(), kFormatFloat32);
    paint(scene);
    EXPECT_EQ(scene.backgroundRedrawCount(), drawn + 1) << "updates in a row redraw once";
}

// ------------------------------------------------------------- playback

TEST_F(WaveSceneTest, PlaybackFollowKeepsTheCursorVisibleOrCentred)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, 999, true);

    Wave::Preferences().scrollOnPlay = 1;
    scene.setPlaybackPosition(500, true);
    EXPECT_EQ(scene.playbackX(), 500);
    EXPECT_EQ(scene.firstVisibleFrame(), 0) << "on screen: no scrolling";
    scene.setPlaybackPosition(5000, true);
    EXPECT_EQ(scene.firstVisibleFrame(), 5000) << "keep visible: the view jumps to the position";
    scene.setPlaybackPosition(20000, false);
    EXPECT_EQ(scene.firstVisibleFrame(), 5000) << "without follow nothing scrolls";
    EXPECT_EQ(scene.playbackX(), -1);

    Wave::Preferences().scrollOnPlay = 3;
    scene.setPlaybackPosition(8000, true);
    EXPECT_EQ(scene.firstVisibleFrame(), 7500) << "centred";
    scene.setDisplayType(kSpectrogramDisplay);
    scene.setPlaybackPosition(8200, true);
    EXPECT_EQ(scene.firstVisibleFrame(), 7500) << "spectral displays only keep it visible";

    const int32_t mode = TWaveScene::takeScrollOnPlay();
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(Wave::Preferences().scrollOnPlay, 0);
    scene.setPlaybackPosition(50000, true);
    EXPECT_EQ(scene.firstVisibleFrame(), 7500) << "following is suspended";
    TWaveScene::setScrollOnPlay(mode);
    EXPECT_EQ(Wave::Preferences().scrollOnPlay, 3);
}

TEST_F(WaveSceneTest, PlaybackCursorIsPaintedOverTheLanesOnly)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, kWaveSceneTestWidth - 1, true);
    scene.setPlaybackPosition(500, false);
    const QImage image = paint(scene);
    const QRect area = scene.zoning().areaRect();
    ASSERT_EQ(area.bottom(), scene.height() - 1) << "laid out for the painted size";
    ASSERT_EQ(image.size(), scene.size());
    ASSERT_GT(scene.width(), 500);
    const QRgb red = QColor(Qt::red).rgb();
    EXPECT_EQ(image.pixel(500, area.top() + 3), red);
    EXPECT_EQ(image.pixel(500, area.bottom()), red);
    EXPECT_NE(image.pixel(501, area.top() + 3), red);
    if (area.top() > 0) {
        EXPECT_NE(image.pixel(500, area.top() - 1), red) << "the ruler band stays clear";
    }
    scene.setPlaybackPosition(-1, false);
    EXPECT_NE(paint(scene).pixel(500, area.top() + 3), red) << "no position, no cursor";
}

TEST_F(WaveSceneTest, PlaybackPositionIsIgnoredBeforeTheFirstZoom)
{
    m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 1, 44100));
    m_control = std::make_unique<TWaveControl>(nullptr, false);
    TWaveScene& scene = *m_control->scene();
    ASSERT_FALSE(scene.zoom().isZoomed());
    scene.setPlaybackPosition(100, true);
    EXPECT_EQ(scene.playbackPosition(), -1);
}

// ------------------------------------------------------------------ lanes

TEST_F(WaveSceneTest, RelayoutAppliesCollapsedAndHiddenLanes)
{
    TWaveSceneState state;
    state.laneFlags = QByteArray("\x00\x01\x00\x00", 4);
    TWaveScene& scene = open(4, &state);
    const TWaveZoning& zoning = scene.zoning();
    ASSERT_EQ(zoning.laneCount(), 4);
    EXPECT_GE(zoning.top, 0);
    EXPECT_EQ(zoning.top, zoning.rulerBandHeight) << "the lanes start below the ruler band";
    EXPECT_EQ(zoning.lanes[1].height, 20);
    const int32_t expanded = (kWaveSceneTestHeight - zoning.top - 20) / 3;
    EXPECT_EQ(zoning.lanes[0].height, expanded);
    EXPECT_EQ(zoning.lanes[0].innerHeight, expanded - 10) << "margin 5 in the main scene";
    EXPECT_EQ(zoning.laneRect(3, false).bottom(), kWaveSceneTestHeight - 1);
    EXPECT_EQ(scene.painterZoning().lanes, zoning.lanes);

    // A channel that is not shown gets no lane.
    state.laneFlags = QByteArray("\x00\x02\x00\x00", 4);
    TWaveScene& hidden = open(4, &state);
    EXPECT_EQ(hidden.zoning().laneCount(), 3);
    EXPECT_EQ(hidden.zoning().channelToLane(2), 1);
}

struct WaveSceneLaneFlagCase
{
    const char* label;
    QByteArray saved;
    QByteArray kept;           // the scene's flags after opening
    std::vector<int16_t> heights; // 0: expanded
};

TEST_F(WaveSceneTest, DamagedLaneFlagsAreCorrected)
{
    const WaveSceneLaneFlagCase cases[] = {
        {"too many", QByteArray("\x01\x00\x00", 3), QByteArray(2, '\0'), {0, 0}},
        {"too few", QByteArray("\x01", 1), QByteArray(2, '\0'), {0, 0}},
        {"none", QByteArray(), QByteArray(2, '\0'), {0, 0}},
        {"all collapsed", QByteArray("\x01\x01", 2), QByteArray("\x01\x01", 2), {0, 20}},
        {"second collapsed", QByteArray("\x00\x01", 2), QByteArray("\x00\x01", 2), {0, 20}},
    };
    for (const WaveSceneLaneFlagCase& c : cases) {
        SCOPED_TRACE(c.label);
        TWaveSceneState state;
        state.laneFlags = c.saved;
        TWaveScene& scene = open(2, &state);
        EXPECT_EQ(scene.laneFlags(), c.kept);
        ASSERT_EQ(scene.zoning().laneCount(), int(c.heights.size()));
        for (size_t i = 0; i < c.heights.size(); ++i) {
            if (c.heights[i] == 0) {
                EXPECT_GT(scene.zoning().lanes[i].height, 20) << "lane " << i;
            } else {
                EXPECT_EQ(scene.zoning().lanes[i].height, c.heights[i]) << "lane " << i;
            }
        }
    }
}

TEST_F(WaveSceneTest, CollapsingLanesAlwaysLeavesOneExpanded)
{
    TWaveScene& scene = open(1);
    QSignalSpy zonings(&scene, &TWaveScene::signalNewZoning);
    scene.setLaneCollapsed(0, 1, 1);
    EXPECT_EQ(scene.laneFlags(), QByteArray(1, '\0')) << "the only lane stays expanded";
    EXPECT_EQ(zonings.count(), 1);

    TWaveScene& four = open(4);
    four.setLaneCollapsed(0, 3, 1);
    EXPECT_EQ(four.laneFlags(), QByteArray("\x01\x00\x00\x00", 4));
    four.setLaneCollapsed(2, 2, 2);
    EXPECT_EQ(four.laneFlags(), QByteArray("\x01\x01\x00\x01", 4)) << "solo";
    four.setLaneCollapsed(2, 1, 1);
    EXPECT_EQ(four.laneFlags(), QByteArray("\x01\x01\x01\x00", 4)) << "the next lane expands";
    four.setLaneCollapsed(3, 3, 1);
    EXPECT_EQ(four.laneFlags(), QByteArray("\x01\x01\x00\x01", 4)) << "after the last, the previous one";
    four.setLaneCollapsed(1, 3, 1);
    EXPECT_EQ(four.laneFlags(), QByteArray("\x01\x00\x00\x01", 4)) << "toggle expands";
    four.setLaneCollapsed(0, 2, 3);
    EXPECT_EQ(four.laneFlags(), QByteArray(4, '\0')) << "all";
    EXPECT_EQ(four.zoning().lanes[0].height, four.zoning().lanes[3].height);
}

TEST_F(WaveSceneTest, StereoLanesCollapseAsAPair)
{
    TWaveScene& scene = open(2);
    scene.setLaneCollapsed(1, 2, 2);
    EXPECT_EQ(scene.laneFlags(), QByteArray(2, '\0')) << "solo of the pair's group keeps both";
    scene.setLaneCollapsed(0, 1, 1);
    EXPECT_EQ(scene.laneFlags(), QByteArray(2, '\0')) << "the only group never collapses";
}

// ------------------------------------------------------- background cache

TEST_F(WaveSceneTest, BackgroundRedrawsOnlyWhenAnInputChanges)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, 44099, true);
    paint(scene);
    const int64_t first = scene.backgroundRedrawCount();
    ASSERT_GE(first, 1);

    struct Step
    {
        const char* label;
        std::function<void()> change;
        int64_t redraws;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, 0},
        {"playback cursor moved", [&] { scene.setPlaybackPosition(300, false); }, 0},
        {"edit cursor moved", [&] { m_wave->editState()->cursor = 400; }, 0},
        {"transport anchors", [&] { scene.setTransportAnchors(TPlaybackRanges(), 3); }, 0},
        {"visible range", [&] { scene.setVisibleRange(1000, 45099, false); }, 1},
        {"selection", [&] {
             m_wave->editState()->selectionFirst = 2000;
             m_wave->editState()->selectionLast = 3000;
         }, 1},
        {"vertical zoom", [&] { m_control->setVerticalZoom(2.0); }, 1},
        {"display type", [&] { scene.setDisplayType(kRainbowDisplay); }, 1},
        {"data changed", [&] { scene.forceUpdate(EChangeScope::AudioData); }, 1},
        {"size", [&] { scene.setFixedSize(kWaveSceneTestWidth - 100, kWaveSceneTestHeight); }, 1},
        {"nothing again", [] {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        const int64_t before = scene.backgroundRedrawCount();
        step.change();
        paint(scene);
        EXPECT_EQ(scene.backgroundRedrawCount() - before, step.redraws);
    }
}

TEST_F(WaveSceneTest, PartialRepaintThatRedrawsSchedulesOneFullRedraw)
{
    TWaveScene& scene = open(2);
    paint(scene);
    const int64_t before = scene.backgroundRedrawCount();
    scene.invalidateBackground();
    QImage image(scene.size(), QImage::Format_RGB32);
    scene.render(&image, QPoint(), QRegion(0, 0, 10, 10));
    EXPECT_EQ(scene.backgroundRedrawCount(), before + 1);
    paint(scene);
    EXPECT_EQ(scene.backgroundRedrawCount(), before + 2) << "the whole widget once more";
    paint(scene);
    EXPECT_EQ(scene.backgroundRedrawCount(), before + 2);
}

TEST(WaveSceneImageCache, AnswersByKeyForceAndSize)
{
    TSceneImageCache cache;
    TSceneImageKey key;
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kCannotDraw) << "no size";
    key.deviceSize = QSize(30, 20);
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kRedraw);
    EXPECT_EQ(cache.image().size(), QSize(30, 20));
    EXPECT_EQ(cache.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kUpToDate);
    EXPECT_EQ(cache.needsRedraw(key, true), TSceneImageCache::kRedraw) << "forced";
    cache.markDirty();
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kRedraw) << "dirty";
    key.displayType = kSpectrogramDisplay;
    key.spectralFormat = true;
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kRedraw);
    EXPECT_EQ(cache.image().format(), QImage::Format_ARGB32_Premultiplied) << "spectral format";
    key.deviceSize = QSize(45, 30); // a ratio of 1.5
    key.deviceRatio = 1.5;
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kRedraw);
    EXPECT_EQ(cache.image().size(), QSize(45, 30));
    EXPECT_EQ(cache.needsRedraw(key, false), TSceneImageCache::kUpToDate);
}

// ------------------------------------------------------- spectral display

class WaveSceneFakeSpectral : public IWaveSceneSpectralDisplay
{
public:
    explicit WaveSceneFakeSpectral(int32_t busyBuilds)
        : busy(busyBuilds)
    {
    }
    void setWaveletMode(bool on) override { wavelet = on; }
    bool isWaveletKind() const override { return wavelet; }
    int64_t buildCounter() const override { return counter; }
    int32_t build(const TRequest& request, TWave*, std::function<void()>& pending) override
    {
        ++builds;
        lastWidth = request.width;
        pending = [this] { ++pendingRuns; };
        if (busy > 0) {
            --busy;
            return 1;
        }
        ++counter;
        return 0;
    }
    bool wantsProgressText() const override { return true; }
    double progress() const override { return 0.5; }
    bool covers(const TRequest&, double, double) const override { return coversRequest; }
    void draw(QImage& image, const TWaveZoning&, bool empty) override
    {
        ++(empty ? emptyDraws : draws);
        image.fill(Qt::darkGreen);
    }
    double frequencyAt(const TWaveZoning&, int32_t, int32_t) const override { return 440.0; }
    void dropCachedData() override { ++drops; }
    bool holdsData() const override { return true; }

    int32_t busy = 0;
    bool wavelet = false;
    bool coversRequest = true;
    int64_t counter = 0;
    int32_t builds = 0;
    int32_t lastWidth = 0;
    int32_t draws = 0;
    int32_t emptyDraws = 0;
    int32_t drops = 0;
    int32_t pendingRuns = 0;
};

class WaveSceneSpectralTest : public WaveSceneTest
{
protected:
    void SetUp() override
    {
        WaveSceneTest::SetUp();
        m_factory = WaveSceneSpectralFactory();
        WaveSceneSpectralFactory() = [this](TWaveScene*) {
            ++m_created;
            auto display = std::make_unique<WaveSceneFakeSpectral>(m_busyBuilds);
            m_display = display.get();
            return display;
        };
    }
    void TearDown() override
    {
        WaveSceneTest::TearDown();
        WaveSceneSpectralFactory() = m_factory;
    }

    TWaveSceneSpectralFactory m_factory;
    WaveSceneFakeSpectral* m_display = nullptr;
    int32_t m_created = 0;
    int32_t m_busyBuilds = 0;
};

TEST_F(WaveSceneSpectralTest, RendererIsCreatedOnceAndKept)
{
    TWaveScene& scene = open(2);
    EXPECT_EQ(scene.spectralDisplay(), nullptr);
    QSignalSpy types(&scene, &TWaveScene::signalNewWaveRepresentation);
    for (int i = 0; i < 3; ++i) {
        scene.setDisplayType(kSpectrogramDisplay);
        scene.setDisplayType(kWaveformDisplay);
    }
    scene.setDisplayType(kWaveletDisplay);
    EXPECT_EQ(m_created, 1);
    EXPECT_EQ(scene.spectralDisplay(), m_display);
    EXPECT_EQ(types.count(), 7);

    paint(scene);
    EXPECT_TRUE(m_display->wavelet);
    EXPECT_EQ(m_display->draws, 1);
    EXPECT_EQ(m_display->lastWidth, kWaveSceneTestWidth) << "device pixels at ratio 1";
    EXPECT_FALSE(scene.pendingSpectralCall()) << "cleared after a successful draw";
    EXPECT_EQ(scene.pointToPosition(QPoint(10, scene.zoning().top + 5)).second, 440.0);

    scene.forceUpdate(EChangeScope::View);
    EXPECT_EQ(m_display->drops, 0);
    scene.forceUpdate(EChangeScope::AudioData);
    EXPECT_EQ(m_display->drops, 1) << "new audio drops the spectral data";
}

TEST_F(WaveSceneSpectralTest, BuildingPostponesTheDrawingAndPollsUntilReady)
{
    m_busyBuilds = 3;
    TWaveScene& scene = open(2);
    scene.setDisplayType(kSpectrogramDisplay);
    m_control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_control.get()));
    ASSERT_NE(m_display, nullptr);
    // Each postponed draw retries by itself after 10 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_display->draws > 0; }, 2000));
    EXPECT_EQ(m_display->builds, 4);
    EXPECT_FALSE(scene.pendingSpectralCall());

    // A renderer that cannot cover the request draws the placeholder.
    m_display->coversRequest = false;
    scene.invalidateBackground();
    paint(scene);
    EXPECT_EQ(m_display->emptyDraws, 1);
}

TEST_F(WaveSceneSpectralTest, PendingCallRunsOnceAndHiddenScenesReleaseTheirData)
{
    m_busyBuilds = 100;
    TWaveScene& scene = open(2);
    scene.setDisplayType(kSpectrogramDisplay);
    paint(scene);
    ASSERT_TRUE(scene.pendingSpectralCall()) << "left while building";
    scene.runPendingSpectralCall();
    scene.runPendingSpectralCall();
    EXPECT_EQ(m_display->pendingRuns, 1);

    QEvent release(EvReleaseSpectralCacheType());
    QCoreApplication::sendEvent(&scene, &release);
    EXPECT_EQ(m_display->drops, 1) << "the scene is hidden";
}

TEST_F(WaveSceneTest, SpectralTypesWithoutRendererShowTheWaveform)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(0, 44099, true);
    const QImage waveform = paint(scene);
    const int64_t redraws = scene.backgroundRedrawCount();
    scene.setDisplayType(kSpectrogramDisplay);
    EXPECT_EQ(scene.spectralDisplay(), nullptr);
    const QImage standIn = paint(scene);
    EXPECT_EQ(scene.backgroundRedrawCount(), redraws + 1);
    // The lanes carry the waveform's backgrounds, not an empty image.
    const QPoint inLane(5, scene.zoning().laneRect(0, false).top() + 2);
    EXPECT_EQ(standIn.pixel(inLane), waveform.pixel(inLane));
    EXPECT_NE(standIn.pixel(inLane), scene.palette().color(QPalette::Base).rgb());
}

// ------------------------------------------------------------ scene state

QByteArray WaveSceneStateArchive(const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("WaveSceneTest"));
    {
        const TArchiveWriteSection section(writer, "wsm");
        fill(writer);
    }
    return writer.data();
}

TWaveSceneState WaveSceneReadState(const QByteArray& bytes, const TWaveSceneState& start, bool defaultEdm)
{
    TArchiveDeserializer reader(0, bytes, false, false);
    const TArchiveReadSection section(reader, "wsm");
    TWaveSceneState state = start;
    state.read(reader, defaultEdm);
    return state;
}

TEST(WaveSceneStateArchive, RoundTripKeepsEveryWrittenField)
{
    TWaveSceneState written;
    written.timeFormat.kind = TTimeFormat::k_samples;
    written.timeFormat.flags = 5;
    written.timeFormat.timeOffset = 1234;
    written.timeFormat.blockFactor = 0.5;
    written.timeFormatOption = 9;
    written.verticalZoom = 3.5;
    written.visibleFirst = 100;
    written.visibleLast = 90000;
    written.laneFlags = QByteArray("\x01\x00\x03", 3);
    written.editIndicators = false;
    written.displayType = kRainbowDisplay;
    const QByteArray bytes = WaveSceneStateArchive([&](TArchiveSerializer& w) { written.write(w); });

    const TWaveSceneState read = WaveSceneReadState(bytes, TWaveSceneState(), true);
    EXPECT_EQ(read.timeFormat.kind, TTimeFormat::k_samples);
    EXPECT_EQ(read.timeFormat.flags, 5u);
    EXPECT_EQ(read.timeFormat.timeOffset, 1234);
    EXPECT_EQ(read.timeFormat.blockFactor, 0.5);
    EXPECT_EQ(read.timeFormatOption, 4) << "not written";
    EXPECT_EQ(read.verticalZoom, 3.5);
    EXPECT_EQ(read.visibleFirst, 100);
    EXPECT_EQ(read.visibleLast, 90000);
    EXPECT_EQ(read.laneFlags, written.laneFlags);
    EXPECT_FALSE(read.editIndicators);
    EXPECT_EQ(read.displayType, kRainbowDisplay);
}

struct WaveSceneStateReadCase
{
    const char* label;
    std::function<void(TArchiveSerializer&)> fill;
    std::function<void(const TWaveSceneState&)> check;
};

TEST(WaveSceneStateArchive, OldAndDamagedStatesReadSafely)
{
    TWaveSceneState start;
    start.verticalZoom = 2.0;
    start.visibleFirst = 10;
    start.visibleLast = 20;
    start.laneFlags = QByteArray("\x01\x00", 2);
    start.displayType = kRainbowDisplay;
    const WaveSceneStateReadCase cases[] = {
        {"nothing stored", [](TArchiveSerializer&) {},
         [](const TWaveSceneState& s) {
             EXPECT_EQ(s.verticalZoom, 2.0);
             EXPECT_EQ(s.visibleFirst, 10);
             EXPECT_EQ(s.laneFlags, QByteArray("\x01\x00", 2));
             EXPECT_TRUE(s.editIndicators) << "the reading control's kind";
             EXPECT_EQ(s.displayType, kRainbowDisplay);
         }},
        {"wavelet reopens as waveform", [](TArchiveSerializer& w) { w.writeInt(kWaveletDisplay, "dis"); },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.displayType, kWaveformDisplay); }},
        {"unknown display type", [](TArchiveSerializer& w) { w.writeInt(77, "dis"); },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.displayType, kWaveformDisplay); }},
        {"spectrogram stays", [](TArchiveSerializer& w) { w.writeInt(kSpectrogramDisplay, "dis"); },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.displayType, kSpectrogramDisplay); }},
        {"zoom NaN", [](TArchiveSerializer& w) { w.writeDouble(std::nan(""), "yzo"); },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.verticalZoom, 2.0); }},
        {"zoom negative", [](TArchiveSerializer& w) { w.writeDouble(-1.0, "yzo"); },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.verticalZoom, 2.0); }},
        {"reversed range",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection range(w, "vis");
             w.writeInt64(500, "fst");
             w.writeInt64(100, "lst");
         },
         [](const TWaveSceneState& s) {
             EXPECT_EQ(s.visibleFirst, 10);
             EXPECT_EQ(s.visibleLast, 20);
         }},
        {"negative range",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection range(w, "vis");
             w.writeInt64(-5, "fst");
             w.writeInt64(100, "lst");
         },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.visibleFirst, 10); }},
        {"older lane form",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection lanes(w, "uil");
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(2, "Siz");
             w.writeBool(0, TArchiveKey("E", 0));
             w.writeBool(1, TArchiveKey("E", 1));
         },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.laneFlags, QByteArray("\x00\x01", 2)); }},
        {"oversized lane count",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection lanes(w, "uil");
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(1 << 30, "cnt");
         },
         [](const TWaveSceneState& s) { EXPECT_TRUE(s.laneFlags.isEmpty()); }},
        {"lane items missing",
         [](TArchiveSerializer& w) {
             const TArchiveWriteSection lanes(w, "uil");
             const TArchiveWriteSection state(w, "Sta");
             w.writeInt(3, "cnt");
         },
         [](const TWaveSceneState& s) { EXPECT_EQ(s.laneFlags, QByteArray(3, '\0')); }},
        {"edit indicators stored", [](TArchiveSerializer& w) { w.writeBool(0, "edm"); },
         [](const TWaveSceneState& s) { EXPECT_FALSE(s.editIndicators); }},
    };
    for (const WaveSceneStateReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.check(WaveSceneReadState(WaveSceneStateArchive(c.fill), start, true));
    }
    EXPECT_FALSE(WaveSceneReadState(WaveSceneStateArchive([](TArchiveSerializer&) {}), start, false).editIndicators)
        << "a missing \"edm\" takes the reading control's kind";
}

TEST_F(WaveSceneTest, SavedStateIsRestoredAndCapturedAgain)
{
    TWaveSceneState saved;
    saved.visibleFirst = 44100;
    saved.visibleLast = 88199;
    saved.verticalZoom = 4.0;
    saved.laneFlags = QByteArray("\x00\x01", 2);
    saved.displayType = kRainbowDisplay;
    saved.timeFormat.kind = TTimeFormat::k_samples;
    TWaveScene& scene = open(2, &saved);
    const TWaveSceneState captured = scene.captureState();
    EXPECT_EQ(captured.visibleFirst, 44100);
    EXPECT_EQ(captured.visibleLast, 88199);
    EXPECT_EQ(captured.verticalZoom, 4.0);
    EXPECT_EQ(captured.laneFlags, saved.laneFlags);
    EXPECT_EQ(captured.displayType, kRainbowDisplay);
    EXPECT_EQ(captured.timeFormat.kind, TTimeFormat::k_samples);
    EXPECT_FALSE(captured.editIndicators) << "opening clears the edit indicators";
}

// ------------------------------------------------------------ the widget

TEST_F(WaveSceneTest, ScenesHaveProcessUniqueIdsAndTheirWidgetSettings)
{
    TWaveScene& first = open(1);
    const int64_t firstId = first.sceneId();
    TWaveControl other(nullptr, true);
    EXPECT_NE(other.scene()->sceneId(), firstId);
    EXPECT_NE(firstId, 0);
    EXPECT_TRUE(first.property("_cm_DefaultFocus").toBool());
    EXPECT_TRUE(first.property("_cm_KeyModMouseMove").toBool());
    EXPECT_TRUE(first.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(first.hasMouseTracking());
    EXPECT_TRUE(first.acceptDrops());
    EXPECT_EQ(first.focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(other.scene()->isOverview());
}

TEST_F(WaveSceneTest, PointerMovesReportTheFrameAndLeavingReportsNone)
{
    TWaveScene& scene = open(2);
    scene.setVisibleRange(1000, 10999, true); // 10 samples per pixel
    QSignalSpy positions(&scene, &TWaveScene::signalMouseFramePosition);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), QPointF(50, 60), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&scene, &leave);
    ASSERT_EQ(positions.count(), 2);
    EXPECT_EQ(positions[0][1].value<frame_t>(), 1500);
    EXPECT_EQ(positions[0][2].toInt(), 60);
    EXPECT_EQ(positions[1][1].value<frame_t>(), -1);
    EXPECT_EQ(positions[1][2].toInt(), -1);
}

TEST_F(WaveSceneTest, ValuesAndRowsOfALaneAreInverse)
{
    TWaveScene& scene = open(2);
    m_control->setVerticalZoom(2.0);
    const TZoningLane& lane = scene.zoning().lanes[0];
    EXPECT_EQ(scene.yForValue(0.0, 0), lane.middleLine);
    EXPECT_DOUBLE_EQ(*scene.valueAtY(0, lane.middleLine), 0.0);
    const int32_t half = lane.innerHeight / 2;
    EXPECT_DOUBLE_EQ(*scene.valueAtY(0, lane.middleLine - half), 0.5) << "full lane at zoom 2 is half scale";
    EXPECT_EQ(scene.yForValue(0.5, 0), lane.middleLine - half);
    EXPECT_FALSE(scene.valueAtY(5, 10)) << "no such channel";

    scene.setDisplayType(kSpectrogramDisplay);
    m_control->setVerticalZoom(1.0);
    const QRect rect = scene.zoning().laneRect(1, false);
    EXPECT_DOUBLE_EQ(*scene.valueAtY(1, rect.bottom()), 0.0) << "the bottom row is the lowest frequency";
    EXPECT_EQ(scene.yForValue(0.5, 1), rect.bottom() - std::lround(rect.height() * 0.5));
    EXPECT_EQ(scene.pageStep(), 30);
}

// --------------------------------------------------------- overview frame

class WaveSceneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences = Wave::Preferences();
        m_type = std::make_unique<TWaveMetaDocument>();
        m_wave = TWave::createEmpty(m_type.get(), TSamplePattern(kFormatInt16, 2, 44100));
        m_view = new TWaveView(nullptr, m_wave.get(), nullptr);
        m_view->setAttribute(Qt::WA_DeleteOnClose, false);
        m_view->resize(900, 600);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
    }
    void TearDown() override
    {
        delete m_view;
        m_wave = TRetainPtr<TWave>();
        m_type.reset();
        Wave::Preferences() = m_preferences;
    }

    Wave::TPreferences m_preferences;
    std::unique_ptr<TWaveMetaDocument> m_type;
    TRetainPtr<TWave> m_wave;
    TWaveView* m_view = nullptr;
};

TEST_F(WaveSceneWindowTest, OverviewFramesTheMainScenesVisibleRange)
{
    TWaveScene* main = m_view->mainScene();
    TWaveScene* overview = m_view->overviewScene();
    ASSERT_TRUE(overview->isOverview());
    overview->setVisibleRange(0, overview->displayExtent() - 1, true);
    main->setVisibleRange(441000, 881999, true);
    QCoreApplication::processEvents();

    const TPixelSpan span = overview->rangeToXSpan(main->firstVisibleFrame(), main->lastVisibleFrame());
    ASSERT_FALSE(span.isEmpty());
    ASSERT_GT(span.first, 2);
    ASSERT_LT(span.last, overview->width() - 3);
    const int32_t y = overview->zoning().timeRulerRect().center().y();
    const int32_t inside = (span.first + span.last) / 2;
    const int32_t outside = span.last + 2;

    const auto grab = [&] { return overview->grab().toImage(); };
    overview->setOverviewFrameShown(false);
    const QImage plain = grab();
    overview->setOverviewFrameShown(true);
    const QImage framed = grab();
    EXPECT_NE(framed.pixel(inside, y), plain.pixel(inside, y)) << "inside the frame";
    EXPECT_EQ(framed.pixel(outside, y), plain.pixel(outside, y)) << "outside the frame";

    // Moving the main scene repaints the overview's frame.
    const int64_t before = overview->backgroundRedrawCount();
    main->setVisibleRange(882000, 1322999, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overview->backgroundRedrawCount() > before; }, 2000));
    const TPixelSpan moved = overview->rangeToXSpan(main->firstVisibleFrame(), main->lastVisibleFrame());
    EXPECT_GT(moved.first, span.first);
}

TEST_F(WaveSceneWindowTest, RulerBandShowsTicksOverItsOwnFill)
{
    TWaveScene* main = m_view->mainScene();
    main->setVisibleRange(0, 1000000, true);
    const QImage image = main->grab().toImage();
    const QRect ruler = main->zoning().timeRulerRect();
    ASSERT_FALSE(ruler.isEmpty());
    const int y = ruler.center().y();
    QHash<QRgb, int> colours;
    for (int x = 0; x < image.width(); ++x)
        ++colours[image.pixel(x, y)];
    QRgb fill = 0;
    int most = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    }
    EXPECT_NE(fill, QColor(Qt::black).rgb()) << "the ruler painter must not fill the band";
    EXPECT_GT(colours.size(), 1) << "ticks or labels over the fill";
}

} // namespace
