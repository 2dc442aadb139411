#include "lib.qtx/source/docking/docker.h"

#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"
#include "tests/lib.qtx/source/docking/docker_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QPropertyAnimation>

namespace {

class DockerStickerConfigurationTest : public ::testing::Test, public TDockerTestBase
{
protected:
    TDockStickerWidget* compound() const
    {
        for (TDockStickerWidget* widget : docker->stickers()) {
            if (widget->entryCount() > 1)
                return widget;
        }
        return nullptr;
    }

    static void deliverDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
};

TEST_F(DockerStickerConfigurationTest, EdgesOnlyModeShowsTheFourAutoHideEdgesInOrder)
{
    startDocker(e, kPickByClick, nullptr, kDockingOnEdges);
    docker->TrackCursor(centerOf(g1), true);
    const QList<TDockStickerWidget*>& stickers = docker->stickers();
    ASSERT_EQ(stickers.size(), 4);
    const EDockPosition order[] = {kDockTop, kDockBottom, kDockLeft, kDockRight};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(stickers.at(i)->entryCount(), 1);
        EXPECT_EQ(stickers.at(i)->entry(0).location, TDockLocation(space, order[i])) << i;
        EXPECT_TRUE(stickers.at(i)->entry(0).location.slideOut);
    }
}

TEST_F(DockerStickerConfigurationTest, AGroupSharingNoFitWithTheDockableOffersNoTab)
{
    struct TCase
    {
        int groupFlags;
        int dockableFlags;
        bool tab;
    };
    const TCase cases[] = {
        {kDockFitsWide | kDockFitsTall, kDockFitsWide | kDockFitsTall, true},
        {kDockFitsTall, kDockFitsWide, false},
        {kDockFitsWide, kDockFitsTall, false},
    };
    for (const TCase& test : cases) {
        a->setDockFlags(test.groupFlags);
        e->setDockFlags(test.dockableFlags);
        startDocker(e, kPickByClick);
        docker->TrackCursor(centerOf(g1), true);
        EXPECT_EQ(stickerFor(TDockLocation(g1, TDockPlace(kPlaceSorted))) != nullptr, test.tab)
            << test.groupFlags << " / " << test.dockableFlags;
        delete docker.data();
    }
}

TEST_F(DockerStickerConfigurationTest, MovingToAnotherGroupSlidesTheCrossOver)
{
    startDocker(e, kPickByClick);
    docker->TrackCursor(centerOf(g1), true);
    const QPointer<TDockStickerWidget> first(compound());
    ASSERT_FALSE(first.isNull());
    const QPoint from = first->pos();

    docker->TrackCursor(centerOf(g2), false);
    TDockStickerWidget* second = compound();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.isNull()) << "the old cross goes at once, without fading";
    const auto* slide = second->findChild<QPropertyAnimation*>();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->propertyName(), QByteArray("pos"));
    EXPECT_EQ(slide->startValue().toPoint(), from);
    EXPECT_EQ(slide->duration(), 300);
    EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::OutQuart);
    EXPECT_NEAR(second->windowOpacity(), 1.0, 0.001) << "shown at once";
}

TEST_F(DockerStickerConfigurationTest, ReturningToAFadingCrossMakesANewOneAndDropsTheFadingOne)
{
    startDocker(e, kPickByClick);
    docker->TrackCursor(centerOf(g1), true);
    const QPointer<TDockStickerWidget> first(compound());
    ASSERT_FALSE(first.isNull());

    // Away from every window: the cross fades out.
    docker->TrackCursor(QPoint(5000, 5000), true);
    EXPECT_EQ(compound(), nullptr);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible()) << "still fading";

    docker->TrackCursor(centerOf(g1), true);
    TDockStickerWidget* again = compound();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.data());
    deliverDeletes();
    EXPECT_TRUE(first.isNull());
}

TEST_F(DockerStickerConfigurationTest, AnEmptyControlWindowOffersOneCenterOverItsSpace)
{
    TControlWindow* control = manager->ShowControlWindow(0);
    ASSERT_NE(control, nullptr);
    control->setGeometry(700, 0, 300, 200);
    settle();
    TDockSite* controlSite = control->findChild<TDockSite*>();
    ASSERT_NE(controlSite, nullptr);
    TDockSpace* controlSpace = controlSite->dockSpace();
    ASSERT_TRUE(controlSpace->panels().isEmpty());

    docker = new TDocker(nullptr, space, e, kDockingAnywhere, kPickByClick, nullptr);
    docker->Start({space, controlSpace});
    docker->TrackCursor(centerOf(g1), true);
    QList<TDockStickerWidget*> inControl;
    for (TDockStickerWidget* widget : docker->stickers()) {
        if (widget->DockSpace() == controlSpace)
            inControl.append(widget);
    }
    ASSERT_EQ(inControl.size(), 1);
    TDockStickerWidget* center = inControl.first();
    ASSERT_EQ(center->entryCount(), 1);
    EXPECT_EQ(center->entry(0).location, TDockLocation(controlSpace, kDockIntoGroup, -1));
    EXPECT_TRUE(center->isCompound());
    const QRect spaceRect(controlSpace->mapToGlobal(QPoint(0, 0)), controlSpace->size());
    EXPECT_LE((center->geometry().center() - spaceRect.center()).manhattanLength(), 2);
}

} // namespace
