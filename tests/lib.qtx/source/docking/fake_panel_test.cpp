#include "lib.qtx/source/docking/fake_panel.h"

#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/docking/panel_frame_title_bar.h"

#include "tab_test_panel.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// The real panel being dragged: a title, an icon and a mode of its own.
class TFakePanelTestRealPanel : public TTabTestPanel
{
public:
    TFakePanelTestRealPanel()
        : TTabTestPanel("Markers")
    {
        QPixmap picture(12, 12);
        picture.fill(Qt::blue);
        icon = QIcon(picture);
        caption = QStringLiteral("MARKERS");
    }
    QIcon contentIcon() const override { return icon; }
    int contentMode() const override { return 1; }

    QIcon icon;
};

QPixmap FakePanelTestPicture(QSize physical, qreal ratio)
{
    QPixmap picture(physical);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::darkGreen);
    return picture;
}

class FakePanelTest : public ::testing::Test
{
protected:
    FakePanelTest()
    {
        saved = PanelFrameHooks();
        PanelFrameHooks().registerFrame = [this](TPanelFrame*) { ++registered; };
        PanelFrameHooks().unregisterFrame = [this](TPanelFrame*) { --registered; };
    }
    ~FakePanelTest() override { PanelFrameHooks() = saved; }

    TPanelFrameHooks saved;
    TFakePanelTestRealPanel real;
    int registered = 0;
};

TEST_F(FakePanelTest, APictureFoldsTheLookAlikeToACaptionAtLeastAsWideAsThePicture)
{
    struct TCase
    {
        const char* name;
        QSize physical;
        qreal ratio;
    };
    const TCase cases[] = {
        {"300 x 200 at ratio 1", QSize(300, 200), 1.0},
        {"600 x 400 at ratio 2", QSize(600, 400), 2.0},
        {"451 x 100 at ratio 1.5", QSize(451, 100), 1.5}, // 300.67 logical rounds to 301
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.name);
        const QPixmap picture = FakePanelTestPicture(each.physical, each.ratio);
        const int logicalWidth = int(std::lround(each.physical.width() / each.ratio));
        TFakePanelCaptionBar lookAlike(&real, picture);
        lookAlike.show();

        EXPECT_TRUE(lookAlike.isFolded());
        EXPECT_TRUE(lookAlike.fakePanel()->isHidden());
        EXPECT_EQ(lookAlike.titleBar()->minimumWidth(), logicalWidth);
        EXPECT_GE(lookAlike.width(), logicalWidth);
        EXPECT_LT(lookAlike.height(), each.physical.height() / each.ratio);
    }
}

TEST_F(FakePanelTest, AnEmptyPictureLeavesTheLookAlikeUnfolded)
{
    TFakePanelCaptionBar lookAlike(&real, QPixmap());
    lookAlike.show();
    EXPECT_FALSE(lookAlike.isFolded());
    EXPECT_FALSE(lookAlike.fakePanel()->isHidden());
    EXPECT_EQ(lookAlike.titleBar()->minimumWidth(), 0);
}

TEST_F(FakePanelTest, TheCaptionShowsTheRealPanelAndLetsTheMouseThrough)
{
    TFakePanelCaptionBar lookAlike(&real, FakePanelTestPicture(QSize(300, 200), 1.0));
    EXPECT_EQ(lookAlike.windowTitle(), QStringLiteral("MARKERS"));
    ASSERT_EQ(lookAlike.panel(), lookAlike.fakePanel());
    EXPECT_EQ(lookAlike.panel()->contentText(0), real.contentText(0));
    EXPECT_EQ(lookAlike.panel()->contentText(1), real.contentText(1));
    EXPECT_EQ(lookAlike.panel()->contentIcon().cacheKey(), real.icon.cacheKey());
    EXPECT_EQ(lookAlike.panel()->contentMode(), 1);
    EXPECT_EQ(lookAlike.captionBarWidget(), lookAlike.titleBar());

    EXPECT_TRUE(lookAlike.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(lookAlike.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(lookAlike.titleBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Caption-only: no buttons on the title bar.
    for (QWidget* button : {static_cast<QWidget*>(lookAlike.titleBar()->foldButton()),
                            static_cast<QWidget*>(lookAlike.titleBar()->menuButton()),
                            static_cast<QWidget*>(lookAlike.titleBar()->closeButton())}) {
        if (button) {
            EXPECT_TRUE(button->isHidden());
        }
    }
}

TEST_F(FakePanelTest, TheLookAlikeIsAFloatingToolTipThatNeverRegisters)
{
    {
        TFakePanelCaptionBar lookAlike(&real, QPixmap());
        EXPECT_TRUE(lookAlike.isWindow());
        EXPECT_EQ(lookAlike.windowType(), Qt::ToolTip);
        EXPECT_TRUE(lookAlike.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(lookAlike.isCaptionOnly());
        EXPECT_EQ(lookAlike.sizeGrip(), nullptr);
        EXPECT_EQ(registered, 0);
    }
    EXPECT_EQ(registered, 0);
}

TEST_F(FakePanelTest, TheFakePanelIsAFloatingPictureWithItsOwnIdentity)
{
    const QPixmap picture = FakePanelTestPicture(QSize(40, 30), 1.0);
    TFakePanel fake(nullptr, &real, picture);
    EXPECT_EQ(fake.dockState(), 3);
    EXPECT_EQ(fake.dockFlags(), 0x1B);
    EXPECT_EQ(fake.contentId().key, QByteArray("FakePanel"));
    EXPECT_EQ(fake.contentId().tags, QList<QByteArray>{"FakePanel"});
    EXPECT_EQ(fake.realPanel(), &real);
    EXPECT_EQ(fake.pixmap().cacheKey(), picture.cacheKey());
    EXPECT_TRUE(fake.saveContentState().isEmpty());
    EXPECT_NO_THROW(fake.restoreContentState("anything"));
    EXPECT_EQ(fake.contentText(0), QStringLiteral("MARKERS"));
}

} // namespace
