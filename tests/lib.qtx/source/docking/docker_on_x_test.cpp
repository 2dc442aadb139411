// The docking controller on a real X server: the pointer really moves, the
// controller finds the area under it on its own timer, hovers the sticker
// there, and the button's release decides while the other windows fade.
// Elsewhere (offscreen) the tests skip themselves.

#include "lib.qtx/source/docking/docker.h"

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/panel_frame_title_bar.h"
#include "tests/lib.qtx/source/docking/docker_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

namespace {

class DockerOnX : public ::testing::Test, public TDockerTestBase
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        other = std::make_unique<QWidget>();
        other->setGeometry(700, 100, 200, 150);
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    }

    // Starts a drag of c as its tab bar would, with the pointer at the start.
    void startDrag()
    {
        data.preview = QPixmap(60, 40);
        data.preview.fill(Qt::gray);
        data.startPoint = g1->areaWidget()->mapToGlobal(QPoint(10, 10));
        data.distanceThreshold = true;
        QCursor::setPos(data.startPoint);
        ASSERT_TRUE(QTest::qWaitFor([this] { return QCursor::pos() == data.startPoint; }));
        manager->LetUserSetDockLocation(space, c, kDockingAnywhere, nullptr, kPickByDrag, &data);
        docker = qobject_cast<TDocker*>(manager->activeDocker());
        ASSERT_FALSE(docker.isNull());
    }

    void moveTo(const QPoint& global)
    {
        QCursor::setPos(global);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == global; }));
    }

    void releaseHere(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(window.get(), Qt::LeftButton, modifiers, window->mapFromGlobal(QCursor::pos()));
        // The callers check the outcome.
        (void)QTest::qWaitFor([this] { return manager->activeDocker() == nullptr; }, 2000);
    }

    TDockLayoutNode layout() const
    {
        TDockLayoutNode node;
        space->captureLayout(node);
        return node;
    }

    std::unique_ptr<QWidget> other;
    TFakePanelData data;
};

TEST_F(DockerOnX, PointerOverAStickerDocksThereWhileOtherWindowsFade)
{
    startDrag();
    moveTo(centerOf(g4));
    TDockStickerWidget* sticker = nullptr;
    int entry = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sticker = docker ? stickerFor(TDockLocation(g4, kDockLeft, -1), &entry) : nullptr;
        return sticker != nullptr;
    })) << "the controller's timer found no area under the pointer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(other->windowOpacity() - 0.1) < 0.02; }))
        << "another window does not fade";

    moveTo(sticker->mapToGlobal(sticker->entry(entry).position + QPoint(4, 4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sticker->hovered() == entry; }));
    ASSERT_NE(docker->highlightOverlay(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return docker->highlightOverlay()->isVisible(); }));
    EXPECT_EQ(docker->fakePanelState(), TDocker::kFakePanelTargeted);

    releaseHere();
    EXPECT_EQ(manager->activeDocker(), nullptr);
    ASSERT_NE(c->hostGroup(), nullptr);
    EXPECT_NE(c->hostGroup(), g2);
    EXPECT_LT(c->dockWidget()->mapToGlobal(QPoint(0, 0)).x(), f->dockWidget()->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(other->windowOpacity() - 1.0) < 0.02; }))
        << "the other window keeps its fade";
}

TEST_F(DockerOnX, APanelHeldByItsTitleBarIsDraggedOntoASticker)
{
    TPanelFrame* frame = manager->FloatPanel(window.get(), c, QPoint(), false);
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(700, 400, 300, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    auto* titleBar = qobject_cast<TPanelFrameTitleBar*>(frame->captionBarWidget());
    ASSERT_NE(titleBar, nullptr);
    const QPoint grip(20, 5);
    moveTo(titleBar->mapToGlobal(grip));
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_TRUE(QTest::qWaitFor([this] { return manager->activeDocker() != nullptr; }, 3000))
        << "holding the title bar still started no drag";
    docker = qobject_cast<TDocker*>(manager->activeDocker());
    ASSERT_FALSE(docker.isNull());
    const QPointer<TPanelFrame> guarded(frame);
    EXPECT_FALSE(frame->isVisible()) << "the frame hides while its panel is dragged";

    moveTo(centerOf(g4));
    TDockStickerWidget* sticker = nullptr;
    int entry = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sticker = docker ? stickerFor(TDockLocation(g4, TDockPlace(kPlaceSorted)), &entry) : nullptr;
        return sticker != nullptr;
    }));
    moveTo(sticker->mapToGlobal(sticker->entry(entry).position + QPoint(4, 4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sticker->hovered() == entry; }));
    releaseHere();
    EXPECT_EQ(manager->activeDocker(), nullptr);
    EXPECT_EQ(c->hostGroup(), g4) << "the panel joins the group as a tab";
    EXPECT_TRUE(QTest::qWaitFor([&] { return guarded.isNull() || !guarded->isWindow(); }));
}

TEST_F(DockerOnX, AwayFromTheStickersTheReleaseCancelsNearTheStartAndFloatsFarFromIt)
{
    struct TCase
    {
        const char* name;
        QPoint moved;
        bool floats;
    };
    const TCase cases[] = {
        {"near the start", QPoint(90, 0), false},
        {"far from the start", QPoint(120, 80), true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        const TDockLayoutNode before = layout();
        startDrag();
        moveTo(data.startPoint + test.moved);
        QTest::qWait(250); // two ticks of the controller's timer
        releaseHere();
        ASSERT_EQ(manager->activeDocker(), nullptr);
        TPanelFrame* frame = PanelFrameOf(c->dockWidget());
        if (test.floats) {
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->isWindow());
            manager->DockBack(c, false);
            settle();
        } else {
            EXPECT_EQ(frame, nullptr);
            EXPECT_EQ(c->hostGroup(), g2);
            EXPECT_TRUE(layout() == before);
        }
    }
}

TEST_F(DockerOnX, EscapeCancelsTheDrag)
{
    const TDockLayoutNode before = layout();
    startDrag();
    moveTo(centerOf(g4));
    QTest::qWait(250);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return manager->activeDocker() == nullptr; }, 2000));
    EXPECT_EQ(c->hostGroup(), g2);
    EXPECT_EQ(g2->tg_currentPanel(), c);
    EXPECT_TRUE(layout() == before);
}

} // namespace
