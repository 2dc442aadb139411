#include "source/wave_view/wave_magnetic_action.h"

#include "source/wave_view/wave_lanes.h"

#include "lib.qtx/source/widgets/popup_arrow.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A scene of two lanes (a stereo file): lane 0 from y 0 to 99, lane 1 from
// 100 to 199; frames are 100 per pixel from frame 5000.
class TMagneticTestScene final : public IWaveSnapScene
{
public:
    TMagneticTestScene()
        : widget(std::make_unique<QWidget>())
    {
        widget->setGeometry(100, 50, 400, 200);
        zoning.right = 400;
        zoning.bottom = 200;
        zoning.computeLanes(TWaveZoning::makeFlags(2), 5);
    }

    QWidget* snapWidget() override { return widget.get(); }
    const TWaveZoning& snapZoning() const override { return zoning; }
    int64_t snapFrameAtX(int32_t x, bool rightEdge) const override
    {
        frameQueries.push_back({x, rightEdge});
        return 5000 + int64_t(x) * 100 + (rightEdge ? 99 : 0);
    }
    void setSnapGuide(int32_t x, int64_t channelMask) override
    {
        guideX = x;
        guideMask = channelMask;
        ++guideSets;
    }
    void clearSnapGuideMask() override { ++maskClears; }
    void clearSnapDropMarks() override { ++dropMarkClears; }
    void repaintSnapView() override { ++repaints; }

    std::unique_ptr<QWidget> widget;
    TWaveZoning zoning;
    mutable std::vector<std::pair<int32_t, bool>> frameQueries;
    int32_t guideX = -1;
    int64_t guideMask = -2;
    int32_t guideSets = 0;
    int32_t maskClears = 0;
    int32_t dropMarkClears = 0;
    int32_t repaints = 0;
};

TWaveMagnet MagneticTestMagnet(EMagnetKind kind, int64_t position, int32_t x)
{
    TWaveMagnet magnet;
    magnet.kind = kind;
    magnet.position = position;
    magnet.x1 = x;
    magnet.y1 = 0;
    magnet.x2 = x + 1;
    magnet.y2 = 200;
    return magnet;
}

class WaveMagneticActionTest : public ::testing::Test
{
protected:
    void SetUp() override { CloseAllPopupArrows(); }
    void TearDown() override { CloseAllPopupArrows(); }

    TMagneticTestScene scene;
    const QRect lane0 = QRect(0, 0, 400, 100);
};

TEST_F(WaveMagneticActionTest, AMagnetGivesItsFrameAndAHintNamingIt)
{
    struct Case
    {
        const char* what;
        QPoint pointer;
        int32_t laneHeight;
        bool rightSide;
        int32_t hintX;
        int32_t hintY;
        int32_t direction;
    };
    const Case cases[] = {
        {"above the pointer", QPoint(52, 60), 100, false, 49, 30, TPopupArrow::kTipRight},
        {"right side", QPoint(52, 60), 100, true, 51, 30, TPopupArrow::kTipLeft},
        {"near the lane top: below", QPoint(52, 29), 100, false, 49, 59, TPopupArrow::kTipRight},
        {"neither fits: the magnet's middle", QPoint(52, 25), 50, false, 49, 100, TPopupArrow::kTipRight},
    };
    for (const Case& c : cases) {
        CloseAllPopupArrows();
        TWaveMagneticAction action(&scene, false, false);
        const TWaveMagnet magnet = MagneticTestMagnet(EMagnetKind::Marker, 10000, 50);
        const QRect lane(0, 0, 400, c.laneHeight);
        EXPECT_EQ(action.snapPosition(c.pointer, &magnet, c.rightSide, lane, 0, false), 10000) << c.what;
        EXPECT_TRUE(action.isSnapped()) << c.what;
        ASSERT_NE(action.hint(), nullptr) << c.what;
        EXPECT_EQ(action.hint()->text(), QStringLiteral("Marker")) << c.what;
        EXPECT_EQ(action.hint()->direction(), c.direction) << c.what;
        EXPECT_EQ(action.hint()->target(), scene.widget->mapToGlobal(QPoint(c.hintX, c.hintY))) << c.what;
        EXPECT_EQ(action.shownMagnet(), magnet) << c.what;
    }
    // Only the indicator of a showing action moves.
    EXPECT_EQ(scene.guideSets, 0);
}

TEST_F(WaveMagneticActionTest, TheSameMagnetKeepsItsHintAnotherOneReplacesIt)
{
    TWaveMagneticAction action(&scene, false, false);
    const TWaveMagnet magnet = MagneticTestMagnet(EMagnetKind::Transient, 10000, 50);
    action.snapPosition(QPoint(52, 60), &magnet, false, lane0, 0, false);
    QPointer<TPopupArrow> first = action.hint();
    ASSERT_TRUE(first);

    action.snapPosition(QPoint(51, 64), &magnet, false, lane0, 0, false);
    EXPECT_EQ(action.hint(), first.data());
    EXPECT_FALSE(first->isClosing());

    const TWaveMagnet moved = MagneticTestMagnet(EMagnetKind::Transient, 10300, 53);
    action.snapPosition(QPoint(53, 64), &moved, false, lane0, 0, false);
    ASSERT_NE(action.hint(), nullptr);
    EXPECT_NE(action.hint(), first.data());
    EXPECT_TRUE(first.isNull() || first->isClosing());
    EXPECT_EQ(action.hint()->target().x(), scene.widget->mapToGlobal(QPoint(52, 0)).x());

    // Without a magnet the hint goes and the position follows the pointer.
    QPointer<TPopupArrow> second = action.hint();
    EXPECT_EQ(action.snapPosition(QPoint(7, 60), nullptr, true, lane0, 0, false), 5000 + 700 + 99);
    EXPECT_FALSE(action.isSnapped());
    EXPECT_EQ(action.hint(), nullptr);
    EXPECT_TRUE(second.isNull() || second->isClosing());
    ASSERT_FALSE(scene.frameQueries.empty());
    EXPECT_EQ(scene.frameQueries.back(), (std::pair<int32_t, bool>{7, true}));
}

TEST_F(WaveMagneticActionTest, IndicatorAndZoneAnswer)
{
    struct Case
    {
        const char* what;
        int64_t zoneFirst;
        int64_t zoneLast;
        int64_t zoneMask;
        int64_t magnetFrame; // -1: no magnet
        bool showChannels;
        QPoint pointer;
        int64_t guideMask;
        bool inside;
        bool hint;
    };
    const Case cases[] = {
        {"default zone, channels", 0, -1, 0, 10000, true, QPoint(52, 20), 1, false, true},
        {"default zone, all channels", 0, -1, 0, 10000, false, QPoint(52, 20), -1, false, true},
        {"middle of lane 0: both channels", 0, -1, 0, 10000, true, QPoint(52, 60), 3, false, true},
        {"inside the zone", 9000, 11000, 3, 10000, true, QPoint(52, 20), 0, true, false},
        {"inside frames, other channel", 9000, 11000, 2, 10000, true, QPoint(52, 20), 1, false, true},
        {"after the zone", 9000, 9999, 3, 10000, true, QPoint(52, 20), 1, false, true},
        {"pointer inside, no magnet", 5000, 6000, 3, -1, true, QPoint(2, 20), 0, true, false},
        {"pointer outside, no magnet", 5000, 5100, 3, -1, true, QPoint(2, 20), 1, false, false},
    };
    for (const Case& c : cases) {
        CloseAllPopupArrows();
        TWaveMagneticAction action(&scene, true, true, 1);
        action.noDropZone().first = c.zoneFirst;
        action.noDropZone().last = c.zoneLast;
        action.noDropZone().channelMask = c.zoneMask;
        const TWaveMagnet magnet = MagneticTestMagnet(EMagnetKind::Cursor, c.magnetFrame, 50);
        bool inside = !c.inside;
        action.snapPosition(c.pointer, c.magnetFrame >= 0 ? &magnet : nullptr, false, lane0, 0, c.showChannels,
                            &inside);
        EXPECT_EQ(scene.guideMask, c.guideMask) << c.what;
        EXPECT_EQ(scene.guideX, c.magnetFrame >= 0 ? 50 : c.pointer.x()) << c.what;
        EXPECT_EQ(inside, c.inside) << c.what;
        EXPECT_EQ(action.hint() != nullptr, c.hint) << c.what;
    }
}

TEST_F(WaveMagneticActionTest, FeedbackGoesWithTheActionUnlessTheSceneIsGone)
{
    QPointer<TPopupArrow> hint;
    {
        TWaveMagneticAction action(&scene, true, true);
        EXPECT_FALSE(action.isPositionSet());
        action.setPosition(1234);
        EXPECT_TRUE(action.isPositionSet());
        EXPECT_EQ(action.position(), 1234);
        const TWaveMagnet magnet = MagneticTestMagnet(EMagnetKind::FileEnd, 20000, 150);
        action.snapPosition(QPoint(151, 60), &magnet, false, lane0, 0, true);
        hint = action.hint();
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), QStringLiteral("End of file"));

        // Keeping the hint removes only the indicator.
        action.hideFeedback(true);
        EXPECT_EQ(scene.maskClears, 1);
        EXPECT_FALSE(hint->isClosing());
    }
    EXPECT_TRUE(hint.isNull() || hint->isClosing());
    EXPECT_EQ(scene.maskClears, 2);
    EXPECT_EQ(scene.dropMarkClears, 1);

    // A scene that went first is left alone.
    auto action = std::make_unique<TWaveMagneticAction>(&scene, true, true);
    scene.widget.reset();
    action.reset();
    EXPECT_EQ(scene.maskClears, 2);
    EXPECT_EQ(scene.dropMarkClears, 1);
}

TEST_F(WaveMagneticActionTest, TheHintCanOutliveTheAction)
{
    QPointer<TPopupArrow> hint;
    {
        TWaveMagneticAction action(&scene, false, false);
        action.setCloseHintOnDestruction(false);
        const TWaveMagnet magnet = MagneticTestMagnet(EMagnetKind(0x4000), 20000, 150);
        action.snapPosition(QPoint(151, 60), &magnet, false, lane0, 0, false);
        hint = action.hint();
        ASSERT_TRUE(hint);
        // An unnamed kind shows an empty hint.
        EXPECT_TRUE(hint->text().isEmpty());
    }
    ASSERT_TRUE(hint);
    EXPECT_FALSE(hint->isClosing());
}

} // namespace
