#include "lib.qtx/source/widgets/audio_controls/gain_slider.h"

#include "foundation/numbers/number_text.h"

#include <gtest/gtest.h>

#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>

#include <cmath>
#include <vector>

namespace {

// The master section's fader law: square-root shaped on both sides of 0 dB,
// the boost side stretched threefold.
double GainTestMasterLaw(double db, int maximumDb, int minimumDb)
{
    double c = std::clamp(db, double(minimumDb), double(maximumDb));
    if (c > 0)
        c *= 3;
    if (c < 0)
        c = minimumDb * std::sqrt(c / minimumDb);
    else if (c > 0)
        c = 3 * maximumDb * std::sqrt(c / (3 * maximumDb));
    return (c - minimumDb) * 9999.0 / (3 * maximumDb - minimumDb);
}

double GainTestLinearLaw(double db, int maximumDb, int minimumDb)
{
    return (std::clamp(db, double(minimumDb), double(maximumDb)) - minimumDb) * 9999.0 / (maximumDb - minimumDb);
}

class TGainTestHost : public AGainSliderHost
{
public:
    TGainTestHost(TGainSliderLaw law, int minimumDb, int maximumDb, QList<int> candidates = {}, int spacing = 10)
        : AGainSliderHost(law)
    {
        m_minimumDb = minimumDb;
        m_maximumDb = maximumDb;
        m_tickCandidates = std::move(candidates);
        m_tickSpacing = spacing;
        buildGainTable();
    }

    void onSliderValueChanged(int position, int channelIndex, bool unlinked) override
    {
        moved.push_back({position, channelIndex, unlinked});
    }
    void onSliderValueSet(int position, int channelIndex) override { set.push_back({position, channelIndex, false}); }

    struct TMove
    {
        int position;
        int channel;
        bool unlinked;
    };
    std::vector<TMove> moved;
    std::vector<TMove> set;
};

TEST(GainSliderHostTest, UnityAndBothEndsOfTheMasterLaw)
{
    TGainTestHost host(GainTestMasterLaw, -96, 10);
    const int u = host.unityPosition();
    EXPECT_NEAR(u, 7618, 1); // 96 x 9999 / 126
    EXPECT_EQ(host.gainAt(u), 1.0);
    EXPECT_EQ(host.normalizedPosition(u), 0.5);
    EXPECT_EQ(host.positionOfGain(1.0), u);

    EXPECT_EQ(host.normalizedPosition(0), 0.0);
    EXPECT_NEAR(host.gainAt(0), DbToGain(-96), DbToGain(-96) * 0.01);
    EXPECT_EQ(host.normalizedPosition(9999), (9999.0 - u) * 0.5 / (10000 - u) + 0.5);
    EXPECT_LT(host.normalizedPosition(9999), 1.0);
    EXPECT_NEAR(host.gainAt(9999), DbToGain(10), DbToGain(10) * 0.001);
}

// position -> gain -> position comes back at the ends, at unity and between.
TEST(GainSliderHostTest, PositionGainRoundTrip)
{
    struct TCase
    {
        const char* law;
        TGainSliderLaw function;
        int minimumDb;
        int maximumDb;
    };
    const TCase cases[] = {
        {"master", GainTestMasterLaw, -96, 10},
        {"linear", GainTestLinearLaw, -12, 12},
    };
    for (const TCase& c : cases) {
        TGainTestHost host(c.function, c.minimumDb, c.maximumDb);
        const int u = host.unityPosition();
        for (int position : {0, 1, 2, u - 1, u, u + 1, 5000, 9998, 9999})
            EXPECT_EQ(host.positionOfGain(host.gainAt(position)), position) << c.law << " " << position;
        double previous = -1.0;
        for (int position = 0; position < kGainSliderPositions; ++position) {
            ASSERT_GT(host.gainAt(position), previous) << c.law << " " << position;
            previous = host.gainAt(position);
        }
    }
}

TEST(GainSliderHostTest, PositionsOutsideTheTableAreClamped)
{
    TGainTestHost host(GainTestLinearLaw, -12, 12);
    EXPECT_EQ(host.gainAt(-5), host.gainAt(0));
    EXPECT_EQ(host.gainAt(12000), host.gainAt(9999));
    EXPECT_NEAR(host.gainAt(9999), DbToGain(12), 1e-3);
}

TEST(GainSliderHostTest, HostsOfOneLawShareOneTable)
{
    TGainTestHost first(GainTestMasterLaw, -96, 10);
    TGainTestHost second(GainTestMasterLaw, -96, 10);
    TGainTestHost otherRange(GainTestMasterLaw, -48, 10);
    EXPECT_EQ(SharedGainLawTable(GainTestMasterLaw, -96, 10).get(), SharedGainLawTable(GainTestMasterLaw, -96, 10).get());
    EXPECT_NE(SharedGainLawTable(GainTestMasterLaw, -96, 10).get(), SharedGainLawTable(GainTestMasterLaw, -48, 10).get());
    EXPECT_EQ(first.gainAt(1234), second.gainAt(1234));
    EXPECT_NE(first.gainAt(1234), otherRange.gainAt(1234));
}

TEST(GainSliderHostTest, AppendTickRangeListsEachValueOnce)
{
    QList<int> list;
    EXPECT_TRUE(AppendTickRange(list, 0, 0, 24, true));
    AppendTickRange(list, 24, -24, 24, true);
    EXPECT_EQ(list, (QList<int>{0, 2400, -2400}));
    AppendTickRange(list, 50, 0, 25, false);
    EXPECT_EQ(list, (QList<int>{0, 2400, -2400, 50, 25}));
}

class GainTicksTest : public ::testing::Test
{
protected:
    static int rowOf(const AGainSliderHost& host, int value) { return int(host.ticks().indexOf(value)); }
};

TEST_F(GainTicksTest, CloseCandidatesKeepTheFirstListed)
{
    // -12..12 dB over 200 pixels: 1 dB is about 8 rows, the spacing 20.
    TGainTestHost host(GainTestLinearLaw, -12, 12, {0, 100, 1200, -1200, 600}, 20);
    ASSERT_TRUE(host.setRulerHeight(220, 200));
    EXPECT_EQ(host.ticks().size(), 220);
    EXPECT_GE(rowOf(host, 0), 0);
    EXPECT_EQ(rowOf(host, 100), -1);
    EXPECT_GE(rowOf(host, 1200), 0);
    EXPECT_GE(rowOf(host, -1200), 0);
    EXPECT_GE(rowOf(host, 600), 0);
    EXPECT_LT(rowOf(host, 1200), rowOf(host, 0)); // louder is higher
    EXPECT_EQ(rowOf(host, 0), host.pixelOfDb(0, 200, 10));
}

TEST_F(GainTicksTest, LowRulersKeepTheirTicksAndSameHeightIsNoChange)
{
    TGainTestHost host(GainTestLinearLaw, -12, 12, {0}, 4);
    int announced = 0;
    QObject::connect(&host, qOverload<>(&AGainSliderHost::signalTicksUpdated), &host, [&announced] { ++announced; });
    ASSERT_TRUE(host.setRulerHeight(100, 90));
    const QList<int> before = host.ticks();
    EXPECT_FALSE(host.setRulerHeight(100, 90));
    EXPECT_TRUE(host.setRulerHeight(10, 8));
    EXPECT_EQ(host.ticks(), before);
    EXPECT_EQ(announced, 2);
}

TEST_F(GainTicksTest, TickInTheTopMarginIsDropped)
{
    // +12 dB lands on row top = (h - r) / 2 = 2; the margin is spacing / 2 - 4 = 6.
    TGainTestHost wide(GainTestLinearLaw, -12, 12, {1200, 0}, 20);
    wide.setRulerHeight(104, 100);
    EXPECT_EQ(rowOf(wide, 1200), -1);
    EXPECT_GE(rowOf(wide, 0), 0);
    TGainTestHost narrow(GainTestLinearLaw, -12, 12, {1200, 0}, 8);
    narrow.setRulerHeight(104, 100);
    EXPECT_EQ(rowOf(narrow, 1200), 2);
}

TEST(GainSliderTest, MovesAndProgrammaticPositionsReachTheHost)
{
    TGainTestHost host(GainTestLinearLaw, -12, 12);
    TGainSlider slider;
    slider.disableValuePopup();
    slider.setHost(&host);
    slider.setChannelIndex(1);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 9999);
    slider.setPosition(4000);
    ASSERT_EQ(host.set.size(), 1u);
    EXPECT_EQ(host.set[0].position, 4000);
    EXPECT_EQ(host.set[0].channel, 1);
    ASSERT_EQ(host.moved.size(), 1u); // setValue also reports the change
    slider._Unlink(true);
    slider.setValue(4100);
    ASSERT_EQ(host.moved.size(), 2u);
    EXPECT_EQ(host.moved[1].position, 4100);
    EXPECT_TRUE(host.moved[1].unlinked);
}

TEST(GainSliderTest, ResizeLaysOutTheRulerAndTheRulerRepaints)
{
    TGainTestHost host(GainTestLinearLaw, -12, 12, {0, 1200, -1200}, 12);
    TGainSlider slider;
    slider.setHost(&host);
    int sliderAnnounced = 0;
    QObject::connect(&slider, qOverload<int, int>(&TGainSlider::signalTicksUpdated), &slider,
                     [&sliderAnnounced](int h, int) {
                         EXPECT_EQ(h, 240);
                         ++sliderAnnounced;
                     });
    slider.resize(20, 240);
    QResizeEvent resize(QSize(20, 240), QSize(20, 100));
    QApplication::sendEvent(&slider, &resize);
    EXPECT_EQ(host.rulerHeight(), 240);
    EXPECT_EQ(sliderAnnounced, 1);
    EXPECT_GE(host.ticks().indexOf(0), 0);

    TSliderRuler ruler(nullptr, true, TSliderRuler::Left);
    ruler.setHost(&host);
    ruler.resize(60, 240);
    EXPECT_GE(ruler.minimumWidth(), ruler.tickLength());
    QImage image(ruler.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    ruler.render(&image);
}

} // namespace
