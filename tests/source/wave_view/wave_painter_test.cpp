#include "source/wave_view/wave_painter.h"

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_display_style.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const QColor kWavePainterTestBackground(255, 255, 255);
const QColor kWavePainterTestSelectedBackground(255, 255, 0);
const QColor kWavePainterTestWaveform(0, 0, 255);
const QColor kWavePainterTestSelected(255, 0, 0);
const QColor kWavePainterTestOutline(0, 160, 0);

// Half-float codes of 2048 × a sample value.
uint16_t WavePainterTestCode(float value)
{
    return FloatToPeakCode(value * 2048.0f);
}

TPeak WavePainterTestPeak(float maximum, float minimum, float rms = 0.0f)
{
    return TPeak{WavePainterTestCode(maximum), WavePainterTestCode(minimum), WavePainterTestCode(rms), 0, 0};
}

class TWavePainterTestSource : public IWaveformPaintSource
{
public:
    int64_t length() const override { return frames; }
    int32_t channelCount() const override { return int32_t(peaks.size()); }
    double imageBuildProgress() const override { return progress; }
    int32_t readPeaks(bool, int32_t, const TTimelineZoom& zoom, int64_t first, int64_t last,
                      std::array<const TPeak*, 64>& columns, int32_t& count) override
    {
        ++reads;
        askedZoom = zoom.samplesPerPixelRatio();
        askedFirst = first;
        askedLast = last;
        count = 0;
        for (size_t c = 0; c < peaks.size(); ++c) {
            columns[c] = peaks[c].empty() ? nullptr : peaks[c].data();
            count = int32_t(peaks[c].size());
        }
        return status;
    }
    int32_t readRainbow(int32_t kind, int32_t, int32_t brightness, const TTimelineZoom&, int64_t,
                        std::array<const QColor*, 64>& colors, std::array<const QColor*, 64>& rmsColors,
                        int32_t) override
    {
        ++rainbowReads;
        askedKind = kind;
        askedBrightness = brightness;
        for (size_t c = 0; c < peaks.size(); ++c) {
            colors[c] = rainbow.data();
            rmsColors[c] = rainbow.data();
        }
        return rainbowStatus;
    }

    std::vector<QColor> rainbow;
    int32_t rainbowStatus = 0;
    int32_t rainbowReads = 0;
    int32_t askedKind = -1;
    int32_t askedBrightness = -1;
    int64_t frames = 1 << 20;
    std::vector<std::vector<TPeak>> peaks;
    int32_t status = 0;
    double progress = 0.0;
    int32_t reads = 0;
    double askedZoom = 0.0;
    int64_t askedFirst = -1;
    int64_t askedLast = -1;
};

// Plain colours, no axes or separators unless a test asks for them.
TWaveDisplayStyle WavePainterTestStyle()
{
    TWaveDisplayStyle style;
    for (TWaveChannelStyle& channel : style.channels) {
        channel.mainAxisColor = Qt::transparent;
        channel.halfAxisColor = Qt::transparent;
        channel.backgroundTop = {kWavePainterTestBackground, kWavePainterTestSelectedBackground};
        channel.backgroundBottom = channel.backgroundTop;
        channel.waveform = {kWavePainterTestWaveform, kWavePainterTestSelected};
        channel.waveformOutline = {kWavePainterTestWaveform, kWavePainterTestSelected};
    }
    style.channelSeparatorColor = Qt::transparent;
    return style;
}

// Paints lanes of 110 rows (inner height 100 with a margin of 5: middle at
// row 55 of each lane, full scale reaches 5 and 105) into an image.
class WavePainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedCurve = Wave::Preferences().interpolatedWaveZoomedCurve;
        m_savedAes17 = RmsAes17();
        Wave::Preferences().interpolatedWaveZoomedCurve = false;
        SetRmsAes17(true);
        style = WavePainterTestStyle();
        setLanes(1);
    }
    void TearDown() override
    {
        Wave::Preferences().interpolatedWaveZoomedCurve = m_savedCurve;
        SetRmsAes17(m_savedAes17);
    }

    void setLanes(int32_t count, int32_t width = 200)
    {
        zoning = TWaveZoning();
        zoning.left = 0;
        zoning.top = 0;
        zoning.right = width;
        zoning.bottom = 110 * count;
        zoning.computeLanes(TWaveZoning::makeFlags(count), 5);
        source.peaks.assign(size_t(count), {});
    }

    // Every channel gets the same column repeated.
    void fill(const TPeak& peak, int32_t columns = 400)
    {
        for (auto& channel : source.peaks)
            channel.assign(size_t(columns), peak);
    }

    TWaveformDrawRequest request(double samplesPerPixel)
    {
        TWaveformDrawRequest r;
        r.zoning = &zoning;
        r.zoom = TTimelineZoom::samplesPerPixel(samplesPerPixel);
        r.source = &source;
        r.first = 0;
        r.last = int64_t(zoning.right * samplesPerPixel) - 1;
        r.channelMask = (uint64_t(1) << zoning.laneCount()) - 1;
        r.style = &style;
        return r;
    }

    QImage paint(TWaveformDrawRequest r, double ratio = 1.0)
    {
        QImage image(QSize(zoning.right, zoning.bottom) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        QPainter painter(&image);
        r.painter = &painter;
        r.image = &image;
        r.clip = QRect(0, 0, zoning.right, zoning.bottom);
        DrawWaveform(r);
        painter.end();
        return image;
    }

    // First and last row of column x (lane-relative rows from top) in the colour.
    static std::pair<int, int> rowsOf(const QImage& image, int x, const QColor& colour, int top = 0, int rows = 110)
    {
        int first = -1;
        int last = -1;
        for (int y = top; y < top + rows && y < image.height(); ++y) {
            if (image.pixelColor(x, y).rgb() == colour.rgb()) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return {first, last};
    }

    TWaveZoning zoning;
    TWavePainterTestSource source;
    TWaveDisplayStyle style;

private:
    bool m_savedCurve = true;
    bool m_savedAes17 = true;
};

TEST(WavePainterHalfTable, EdgeCodes)
{
    struct Case
    {
        uint16_t code;
        float value;
    };
    const Case cases[] = {
        {0x0000, 0.0f},     {0x8000, 0.0f},     {0x3C00, 1.0f},     {0x6800, 2048.0f},   {0xE800, -2048.0f},
        {0x7BFF, 65504.0f}, {0xFBFF, -65504.0f}, {0x7C00, 65504.0f}, {0xFC00, -65504.0f}, {0x7E00, 0.0f},
        {0xFE00, 0.0f},     {0x7C01, 0.0f},     {0x0001, std::ldexp(1.0f, -24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const float value = WavePainterHalfValue(c.code);
        EXPECT_FALSE(std::isnan(value));
        EXPECT_FLOAT_EQ(value, c.value);
    }
}

// Pixel rows of known peak values in peak mode.
TEST_F(WavePainterTest, PeakModeRowsOfKnownValues)
{
    struct Case
    {
        const char* name;
        TPeak peak;
        float verticalZoom;
        bool flip;
        int top;
        int bottom;
    };
    const uint16_t nan = 0x7E00;
    const uint16_t infinity = 0x7C00;
    const uint16_t minusInfinity = 0xFC00;
    const Case cases[] = {
        {"full scale", WavePainterTestPeak(1.0f, -1.0f), 1.0f, false, 5, 105},
        {"half scale", WavePainterTestPeak(0.5f, -0.5f), 1.0f, false, 30, 80},
        {"upper half only", WavePainterTestPeak(1.0f, 0.0f), 1.0f, false, 5, 55},
        {"silence is one row with the centre line on", WavePainterTestPeak(0.0f, 0.0f), 1.0f, false, 55, 55},
        {"zoomed twice", WavePainterTestPeak(0.5f, -0.5f), 2.0f, false, 5, 105},
        {"flipped", WavePainterTestPeak(1.0f, 0.0f), 1.0f, true, 55, 105},
        {"NaN reads as silence", TPeak{nan, nan, 0, 0, 0}, 1.0f, false, 55, 55},
        {"infinities reach the image edges", TPeak{infinity, minusInfinity, 0, 0, 0}, 1.0f, false, 0, 109},
        {"beyond full scale is clamped", TPeak{kLargestPeakCode, kSmallestPeakCode, 0, 0, 0}, 1000.0f, false, 0, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.peak);
        TWaveformDrawRequest r = request(16.0);
        r.verticalZoom = c.verticalZoom;
        r.flip = c.flip;
        const QImage image = paint(r);
        for (int x : {0, 100, 199}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(rowsOf(image, x, kWavePainterTestWaveform), std::make_pair(c.top, c.bottom));
        }
    }
}

TEST_F(WavePainterTest, SilenceLeavesNoTraceInSmallLanes)
{
    zoning = TWaveZoning();
    zoning.right = 200;
    zoning.bottom = 30;
    zoning.computeLanes(TWaveZoning::makeFlags(1), 2);
    source.peaks.assign(1, {});
    fill(WavePainterTestPeak(0.0f, 0.0f));
    const QImage silent = paint(request(16.0));
    EXPECT_EQ(rowsOf(silent, 100, kWavePainterTestWaveform, 0, 30).first, -1);
    fill(WavePainterTestPeak(1.0f, -1.0f));
    const QImage loud = paint(request(16.0));
    EXPECT_EQ(rowsOf(loud, 100, kWavePainterTestWaveform, 0, 30), std::make_pair(2, 28));
}

// The mode follows the zoom: peak-mode runs use the waveform colour, the
// lines of line and sample mode the outline colour.
TEST_F(WavePainterTest, ModeByZoom)
{
    for (TWaveChannelStyle& channel : style.channels)
        channel.waveformOutline.normal = kWavePainterTestOutline;
    struct Case
    {
        double samplesPerPixel;
        bool peakMode;
        int firstAsked; // first frame handed to the reader for a view from frame 10
    };
    const Case cases[] = {
        {64.0, true, 10}, {9.0, true, 10}, {8.0, false, 10}, {2.0, false, 10},
        {1.0, false, 10}, {0.5, false, 9}, {0.125, false, 9},
    };
    fill(WavePainterTestPeak(0.5f, -0.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samplesPerPixel);
        TWaveformDrawRequest r = request(c.samplesPerPixel);
        r.first = 10;
        const QImage image = paint(r);
        EXPECT_EQ(source.askedFirst, c.firstAsked);
        const QColor middle = image.pixelColor(100, 55);
        const QColor upper = image.pixelColor(100, 30);
        if (c.peakMode) {
            EXPECT_EQ(middle, kWavePainterTestWaveform);
        } else {
            EXPECT_NE(middle, kWavePainterTestWaveform);
            // Some line passes through the row of the maximum.
            EXPECT_LT(upper.red(), 230);
        }
    }
}

// Line mode with two points per column draws from maximum to minimum in
// each column; with one point per column only the maximum is traced.
TEST_F(WavePainterTest, LineModePointsPerColumn)
{
    for (TWaveChannelStyle& channel : style.channels)
        channel.waveformOutline.normal = kWavePainterTestOutline;
    fill(WavePainterTestPeak(0.5f, -0.5f));
    const QImage eight = paint(request(8.0));
    EXPECT_LT(eight.pixelColor(100, 55).red(), 230);
    EXPECT_LT(eight.pixelColor(100, 30).red(), 230);
    EXPECT_EQ(eight.pixelColor(100, 10), kWavePainterTestBackground);

    const QImage one = paint(request(1.0));
    EXPECT_EQ(one.pixelColor(100, 55), kWavePainterTestBackground);
    EXPECT_EQ(one.pixelColor(100, 80), kWavePainterTestBackground);
    EXPECT_LT(one.pixelColor(100, 30).red(), 230);
}

// The peak reader works in device columns: at ratio 2 it is asked for half
// the samples per pixel, and each device column gets its own entry.
TEST_F(WavePainterTest, PeakModeInDevicePixels)
{
    std::vector<TPeak> columns;
    for (int i = 0; i < 400; ++i)
        columns.push_back(i % 2 == 0 ? WavePainterTestPeak(1.0f, -1.0f) : WavePainterTestPeak(0.25f, -0.25f));
    source.peaks[0] = columns;
    const QImage image = paint(request(16.0), 2.0);
    EXPECT_DOUBLE_EQ(source.askedZoom, 8.0);
    EXPECT_EQ(rowsOf(image, 200, kWavePainterTestWaveform, 0, 220), std::make_pair(10, 210));
    EXPECT_EQ(rowsOf(image, 201, kWavePainterTestWaveform, 0, 220), std::make_pair(86, 134));
}

// At every device pixel ratio a full-scale run covers the scaled inner
// height, and the reader is asked for device columns.
TEST_F(WavePainterTest, PeakModeAtDeviceRatios)
{
    fill(WavePainterTestPeak(1.0f, -1.0f), 800);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = paint(request(16.0), ratio);
        EXPECT_DOUBLE_EQ(source.askedZoom, 16.0 / ratio);
        const int x = int(100 * ratio);
        EXPECT_EQ(rowsOf(image, x, kWavePainterTestWaveform, 0, image.height()),
                  std::make_pair(int(5 * ratio), int(105 * ratio)));
    }
}

// Centre and level lines: the level lines move away from the middle with
// the vertical zoom; small lanes get neither.
TEST_F(WavePainterTest, CentreAndLevelLines)
{
    const QColor centre(0, 200, 0);
    const QColor level(200, 0, 200);
    for (TWaveChannelStyle& channel : style.channels) {
        channel.mainAxisColor = centre;
        channel.mainAxisLine = kStyleLineShown | kStyleLineSolid;
        channel.halfAxisColor = level;
        channel.halfAxisLine = kStyleLineShown | kStyleLineSolid;
    }
    fill(WavePainterTestPeak(-0.25f, -0.25f));
    TWaveformDrawRequest r = request(16.0);
    r.verticalZoom = 1.2f;
    const QImage image = paint(r);
    struct Case
    {
        int x;
        int y;
        QColor colour;
    };
    const Case cases[] = {
        {100, 55, centre}, {1, 55, centre}, {197, 55, centre}, {0, 55, kWavePainterTestBackground},
        {198, 55, kWavePainterTestBackground}, {100, 25, level}, {100, 85, level},
        {100, 30, kWavePainterTestBackground}, {100, 70, kWavePainterTestWaveform},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(image.pixelColor(c.x, c.y), c.colour);
    }

    zoning = TWaveZoning();
    zoning.right = 200;
    zoning.bottom = 30;
    zoning.computeLanes(TWaveZoning::makeFlags(1), 2);
    source.peaks.assign(1, std::vector<TPeak>(400, WavePainterTestPeak(0.5f, 0.5f)));
    const QImage small = paint(request(16.0));
    for (int y = 0; y < 30; ++y) {
        EXPECT_NE(small.pixelColor(100, y), centre) << y;
        EXPECT_NE(small.pixelColor(100, y), level) << y;
    }
}

// With the interpolated curve on, zoomed in far enough, every sample gets
// a bullet; without it none.
TEST_F(WavePainterTest, SampleBulletsFollowTheCurveSetting)
{
    for (TWaveChannelStyle& channel : style.channels)
        channel.waveformOutline.normal = kWavePainterTestOutline;
    fill(WavePainterTestPeak(0.5f, 0.5f), 800);
    for (const bool curve : {false, true}) {
        SCOPED_TRACE(curve);
        Wave::Preferences().interpolatedWaveZoomedCurve = curve;
        const QImage image = paint(request(1.0 / 20.0));
        // Sample 0 is centred at x 10, y 30; the bullet reaches 5 pixels around it.
        EXPECT_LT(image.pixelColor(10, 30).red(), 230);
        EXPECT_EQ(image.pixelColor(10, 33) != kWavePainterTestBackground, curve);
    }
}

// Rainbow colouring gives each peak column its own colour; the colours are
// not asked for while the peak file is not ready.
TEST_F(WavePainterTest, RainbowColoursPerColumn)
{
    fill(WavePainterTestPeak(0.5f, -0.5f));
    source.rainbow.assign(400, QColor(200, 100, 0));
    source.rainbow[100] = QColor(0, 100, 200);
    source.rainbow[101] = QColor(); // no audio in that column
    TWaveformDrawRequest r = request(16.0);
    r.colouringMode = 2;
    r.midSide = true;
    const QImage image = paint(r);
    EXPECT_EQ(source.askedKind, 3);
    EXPECT_EQ(source.askedBrightness, 100);
    EXPECT_EQ(image.pixelColor(99, 55), QColor(200, 100, 0));
    EXPECT_EQ(image.pixelColor(100, 55), QColor(0, 100, 200));
    EXPECT_EQ(image.pixelColor(101, 55), kWavePainterTestBackground);

    source.rainbowReads = 0;
    source.status = 1;
    const QImage pending = paint(r);
    EXPECT_EQ(source.rainbowReads, 0);
    EXPECT_EQ(pending.pixelColor(99, 40), kWavePainterTestWaveform);
}

// The gain shown: unity, the gain, and for stereo the pan law per side.
TEST_F(WavePainterTest, GainAndPanLaw)
{
    setLanes(2);
    fill(WavePainterTestPeak(0.5f, -0.5f));
    struct Case
    {
        const char* name;
        int32_t mode;
        float gain;
        float pan;
        int32_t law;
        int leftTop; // first row of the run in each lane (half scale is 25 from the middle)
        int rightTop;
    };
    const Case cases[] = {
        {"unity ignores the gain", 0, 2.0f, 1.0f, -1, 30, 30},
        {"gain", 2, 2.0f, 1.0f, -1, 5, 5},
        {"gain without a pan law", 1, 2.0f, 0.5f, -1, 5, 5},
        {"channel damp toward the right", 1, 1.0f, 0.5f, 0, 43, 30},
        {"channel boost toward the left", 1, 1.0f, 1.5f, 3, 18, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWaveformDrawRequest r = request(16.0);
        r.gainMode = c.mode;
        r.gain = c.gain;
        r.pan = c.pan;
        r.panLaw = c.law;
        const QImage image = paint(r);
        EXPECT_EQ(rowsOf(image, 100, kWavePainterTestWaveform, 0, 110).first, c.leftTop);
        EXPECT_EQ(rowsOf(image, 100, kWavePainterTestWaveform, 111, 110).first, 111 + c.rightTop - 1);
    }
}

// Fewer entries than columns: the last one is repeated.
TEST_F(WavePainterTest, ShortPeakDataRepeatsTheLastEntry)
{
    std::vector<TPeak> columns(10, WavePainterTestPeak(1.0f, -1.0f));
    columns.back() = WavePainterTestPeak(0.5f, -0.5f);
    source.peaks[0] = columns;
    const QImage image = paint(request(16.0));
    EXPECT_EQ(rowsOf(image, 5, kWavePainterTestWaveform), std::make_pair(5, 105));
    EXPECT_EQ(rowsOf(image, 150, kWavePainterTestWaveform), std::make_pair(30, 80));
}

TEST_F(WavePainterTest, SelectionColoursOnlySelectedLanes)
{
    setLanes(2);
    source.peaks.resize(3);
    fill(WavePainterTestPeak(0.5f, -0.5f));
    source.peaks[2].assign(400, WavePainterTestPeak(1.0f, -1.0f));
    TWaveformDrawRequest r = request(16.0);
    r.channelMask = 0b101; // lane 1 shows channel 2
    r.selectionFirstX = 50;
    r.selectionLastX = 99;
    r.selectedLanes = 0b01;
    const QImage image = paint(r);
    struct Case
    {
        int x;
        int y;
        QColor colour;
    };
    const Case cases[] = {
        {49, 55, kWavePainterTestWaveform},
        {50, 55, kWavePainterTestSelected},
        {99, 55, kWavePainterTestSelected},
        {100, 55, kWavePainterTestWaveform},
        {75, 10, kWavePainterTestSelectedBackground},
        {25, 10, kWavePainterTestBackground},
        {120, 10, kWavePainterTestBackground},
        {75, 111 + 55, kWavePainterTestWaveform}, // the unselected lane
        {75, 111 + 10, kWavePainterTestWaveform}, // channel 2 is at full scale
        {75, 111 + 2, kWavePainterTestBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(image.pixelColor(c.x, c.y), c.colour);
    }
}

TEST_F(WavePainterTest, PlainDrawsNoSelectionOrBackground)
{
    fill(WavePainterTestPeak(0.5f, -0.5f));
    TWaveformDrawRequest r = request(16.0);
    r.plain = true;
    r.selectionFirstX = 0;
    r.selectionLastX = 199;
    r.selectedLanes = 1;
    const QImage image = paint(r);
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::black)); // no background
    EXPECT_EQ(image.pixelColor(100, 55), kWavePainterTestWaveform);
}

// RMS runs: lighter than the waveform, scaled by 0.707 without the AES17
// scale, never beyond the peak run, and absent for a value of 0.
TEST_F(WavePainterTest, RmsRuns)
{
    const QColor rmsColour = MakeRmsColour(kWavePainterTestWaveform, 1.0f, 0.0f);
    struct Case
    {
        const char* name;
        TPeak peak;
        float rms;
        bool aes17;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {"AES17", WavePainterTestPeak(1.0f, -1.0f, 0.5f), 1.0f, true, 30, 80},
        {"without AES17", WavePainterTestPeak(1.0f, -1.0f, 0.5f), 1.0f, false, 38, 72},
        {"limited by the peak run", WavePainterTestPeak(0.25f, -1.0f, 1.0f), 1.0f, true, 43, 105},
        {"zero RMS setting shows none", WavePainterTestPeak(1.0f, -1.0f, 0.5f), 0.0f, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRmsAes17(c.aes17);
        fill(c.peak);
        TWaveformDrawRequest r = request(16.0);
        r.rms = c.rms;
        const QImage image = paint(r);
        EXPECT_EQ(rowsOf(image, 100, rmsColour), std::make_pair(c.top, c.bottom));
    }
}

// Without a source, an empty range or a range beyond the audio: the lanes
// keep their background and nothing is read that is not there.
TEST_F(WavePainterTest, EmptyAndCutRanges)
{
    fill(WavePainterTestPeak(1.0f, -1.0f));
    {
        TWaveformDrawRequest r = request(16.0);
        r.source = nullptr;
        const QImage image = paint(r);
        EXPECT_EQ(image.pixelColor(100, 55), kWavePainterTestBackground);
    }
    {
        source.reads = 0;
        TWaveformDrawRequest r = request(16.0);
        r.first = 100;
        r.last = 99;
        const QImage image = paint(r);
        EXPECT_EQ(source.reads, 0);
        EXPECT_EQ(image.pixelColor(100, 55), kWavePainterTestBackground);
    }
    {
        // 100 columns of audio in a view of 200 at 16 samples per pixel.
        source.frames = 1600;
        TWaveformDrawRequest r = request(16.0);
        r.limitToLength = true;
        const QImage image = paint(r);
        EXPECT_EQ(source.askedLast, 1599);
        EXPECT_EQ(image.pixelColor(50, 55), kWavePainterTestWaveform);
        for (int x = 101; x < 200; ++x)
            EXPECT_NE(image.pixelColor(x, 55), kWavePainterTestWaveform) << x;
        int hatched = 0;
        for (int x = 101; x < 200; ++x)
            hatched += image.pixelColor(x, 20) != kWavePainterTestBackground;
        EXPECT_GT(hatched, 10);
    }
}

// A peak file still being built shows a box with the progress; a failed one
// a box too; a ready one none.
TEST_F(WavePainterTest, StatusBoxOfThePeakFile)
{
    fill(WavePainterTestPeak(0.0f, 0.0f));
    const auto boxPixels = [&](int32_t status) {
        source.status = status;
        source.progress = 0.5;
        const QImage image = paint(request(16.0));
        int changed = 0;
        for (int y = 40; y < 70; ++y) {
            for (int x = 60; x < 140; ++x) {
                const QColor c = image.pixelColor(x, y);
                changed += c != kWavePainterTestBackground && c != kWavePainterTestWaveform;
            }
        }
        return changed;
    };
    EXPECT_EQ(boxPixels(0), 0);
    EXPECT_GT(boxPixels(1), 100);
    EXPECT_GT(boxPixels(3), 100);
}

TEST(WavePainterStatus, TextsAndPrecedence)
{
    struct Case
    {
        int32_t peak;
        int32_t rainbow;
        const char* text;
        bool progress;
    };
    const Case cases[] = {
        {0, 0, "", false},
        {0, 5, "", false},
        {1, 1, "Creating peak file", true},
        {1, 5, "Creating peak file", true},
        {0, 1, "Analyzing frequencies", true},
        {3, 1, "Analyzing frequencies", true},
        {3, 5, "Cannot create peak file", false},
        {3, 7, "Cannot create peak file", false},
        {0, 3, "Cannot analyse frequencies", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.peak << "/" << c.rainbow);
        bool progress = !c.progress;
        EXPECT_EQ(WaveformStatusText(c.peak, c.rainbow, progress), QString::fromUtf8(c.text));
        EXPECT_EQ(progress, c.progress);
    }
}

// Measuring finds min(1 / level, maximum zoom) and only ever lowers it; a
// drawing pass then reports the y of the loudest column.
TEST_F(WavePainterTest, LevelProbe)
{
    TWaveformLevelProbe probe;
    probe.maximumZoom = 10.0f;
    probe.zoom = 10.0f;
    probe.currentStamp = 7;
    probe.measuring = true;
    std::vector<TPeak> columns(400, WavePainterTestPeak(0.1f, -0.1f));
    columns[60] = WavePainterTestPeak(0.25f, -0.5f);
    source.peaks[0] = columns;
    TWaveformDrawRequest r = request(16.0);
    r.probe = &probe;
    const QImage untouched = paint(r);
    EXPECT_EQ(untouched.pixelColor(100, 55), QColor(Qt::black)); // measuring paints nothing
    EXPECT_FLOAT_EQ(probe.level, 0.5f);
    EXPECT_FLOAT_EQ(probe.zoom, 2.0f);
    EXPECT_EQ(probe.peakColumn, 60);
    EXPECT_EQ(probe.peakLane, 0);
    EXPECT_EQ(probe.stamp, 7);

    source.peaks[0].assign(400, WavePainterTestPeak(0.2f, -0.2f));
    paint(r);
    EXPECT_FLOAT_EQ(probe.zoom, 2.0f); // quieter: unchanged
    source.peaks[0].assign(400, WavePainterTestPeak(0.8f, -0.2f));
    paint(r);
    EXPECT_NEAR(probe.zoom, 1.25f, 0.001f); // louder: lowered (0.8 as a half float)

    source.peaks[0].assign(400, WavePainterTestPeak(0.001f, 0.0f));
    TWaveformLevelProbe quiet;
    quiet.maximumZoom = 10.0f;
    quiet.zoom = 10.0f;
    quiet.measuring = true;
    r.probe = &quiet;
    paint(r);
    EXPECT_FLOAT_EQ(quiet.zoom, 10.0f); // capped

    // Report: the minimum of column 60 is the louder side.
    source.peaks[0] = columns;
    probe.measuring = false;
    probe.reportPeak = true;
    probe.peakColumn = 60;
    r.probe = &probe;
    paint(r);
    EXPECT_EQ(probe.peakPoint.y(), 80);
}

// Zoomed in, the step line holds each sample over its columns.
TEST_F(WavePainterTest, SampleModeHoldsEachSample)
{
    for (TWaveChannelStyle& channel : style.channels)
        channel.waveformOutline.normal = kWavePainterTestOutline;
    std::vector<TPeak> columns;
    for (int i = 0; i < 400; ++i)
        columns.push_back((i / 8) % 2 == 0 ? WavePainterTestPeak(0.5f, 0.5f) : WavePainterTestPeak(-0.5f, -0.5f));
    source.peaks[0] = columns;
    const QImage image = paint(request(1.0 / 8.0));
    // Eight columns per sample: the first sample is positive, the second negative.
    EXPECT_LT(image.pixelColor(2, 30).red(), 230);
    EXPECT_EQ(image.pixelColor(2, 80), kWavePainterTestBackground);
    EXPECT_LT(image.pixelColor(12, 80).red(), 230);
    EXPECT_EQ(image.pixelColor(12, 30), kWavePainterTestBackground);
}

TEST_F(WavePainterTest, PainterStateIsRestored)
{
    fill(WavePainterTestPeak(0.5f, -0.5f));
    QImage image(200, 110, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::magenta, 3.0));
    TWaveformDrawRequest r = request(1.0);
    r.painter = &painter;
    r.image = &image;
    r.clip = QRect(0, 0, 200, 110);
    DrawWaveform(r);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::magenta));
    EXPECT_FALSE(painter.hasClipping());
}

TEST(WavePainterRasterize, Runs)
{
    struct Case
    {
        const char* name;
        double ratio;
        QPoint top;
        QPoint bottom;
        int32_t skip;
        int column; // device column expected to change, -1 none
        int firstRow;
        int lastRow;
    };
    const Case cases[] = {
        {"plain run", 1.0, {5, 2}, {5, 6}, -1, 5, 2, 6},
        {"rows swapped", 1.0, {5, 6}, {5, 2}, -1, 5, 2, 6},
        {"ratio scales rows, not columns", 2.0, {5, 2}, {5, 6}, -1, 5, 4, 12},
        {"clipped to the clip rows", 1.0, {5, -40}, {5, 400}, -1, 5, 1, 18},
        {"column clamped into the clip", 1.0, {90, 3}, {90, 4}, -1, 18, 3, 4},
        {"wholly above", 1.0, {5, -9}, {5, -2}, -1, -1, 0, 0},
        {"single pixel drawn", 1.0, {5, 3}, {5, 3}, -1, 5, 3, 3},
        {"single pixel skipped", 1.0, {5, 3}, {5, 3}, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(int(20 * c.ratio), int(20 * c.ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(c.ratio);
        image.fill(Qt::white);
        const QPoint runs[2] = {c.top, c.bottom};
        RasterizeWaveColumns(image, QRect(0, 1, 19, 18), runs, 1, Qt::red, nullptr,
                             c.skip);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const bool inRun = x == c.column && y >= c.firstRow && y <= c.lastRow;
                ASSERT_EQ(image.pixelColor(x, y) == QColor(Qt::red), inRun) << x << "," << y;
            }
        }
    }
}

TEST(WavePainterRasterize, PerRunColoursSkipInvalid)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QPoint runs[4] = {{0, 0}, {0, 3}, {1, 0}, {1, 3}};
    const QColor colours[2] = {QColor(Qt::green), QColor()};
    RasterizeWaveColumns(image, QRect(0, 0, 4, 4), runs, 2, Qt::red, colours, -1);
    EXPECT_EQ(image.pixelColor(0, 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(1, 2), QColor(Qt::white));
}

TEST(WavePainterHelpers, SplitAroundRange)
{
    struct Case
    {
        TPixelSpan outer;
        TPixelSpan inner;
        TPixelSpan first;
        TPixelSpan second;
    };
    const TPixelSpan none{0, -1};
    const Case cases[] = {
        {{0, 99}, {20, 39}, {0, 19}, {40, 99}},
        {{0, 99}, {0, 39}, {40, 99}, none},
        {{0, 99}, {60, 99}, {0, 59}, none},
        {{0, 99}, {-10, 200}, none, none},
        {{0, 99}, {120, 130}, {0, 99}, none},
        {{0, 99}, none, {0, 99}, none},
        {none, {0, 5}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner.first << ".." << c.inner.last);
        const auto spans = SplitAroundRange(c.outer, c.inner);
        EXPECT_EQ(spans[0].isEmpty(), c.first.isEmpty());
        if (!c.first.isEmpty()) {
            EXPECT_EQ(spans[0], c.first);
        }
        EXPECT_EQ(spans[1].isEmpty(), c.second.isEmpty());
        if (!c.second.isEmpty()) {
            EXPECT_EQ(spans[1], c.second);
        }
    }
}

TEST(WavePainterHelpers, BulletsAndKeys)
{
    const std::pair<int32_t, int32_t> diameters[] = {{1, 0},  {2, 0},  {3, 4},  {5, 4},  {6, 6},
                                                     {11, 6}, {12, 8}, {19, 8}, {20, 10}, {32, 10}};
    for (const auto& [pixels, diameter] : diameters)
        EXPECT_EQ(SampleBulletDiameter(pixels), diameter) << pixels;
    EXPECT_EQ(MakeSampleBulletKey(10, 0x96FF0000u, true), QStringLiteral("SmpBulleta96ff00001"));
    EXPECT_NE(MakeSampleBulletKey(4, 0x96FF0000u, false), MakeSampleBulletKey(4, 0x96FF0000u, true));
}

TEST(WavePainterHelpers, ScopedAntialiasingRestoresOnlyWhatItChanged)
{
    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    {
        const TScopedAntialiasing on(&painter, true);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    }
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    painter.setRenderHint(QPainter::Antialiasing, true);
    {
        const TScopedAntialiasing keep(&painter, true);
    }
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
}

TEST(WavePainterHelpers, RmsColour)
{
    const QColor base(40, 80, 160);
    EXPECT_EQ(MakeRmsColour(base, 1.0f, 0.0f), base.lighter(150));
    const QColor dimmed = MakeRmsColour(base, 1.0f, 0.5f);
    EXPECT_EQ(dimmed.alpha(), 255);
    EXPECT_NEAR(dimmed.hsvSaturationF(), base.hsvSaturationF() * 0.5f, 0.01f);
}

} // namespace
