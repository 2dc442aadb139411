#include "lib.qtx/source/docking/docker.h"

#include "lib.qtx/source/application/tool_tip_request.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/fake_panel.h"
#include "lib.qtx/source/docking/popup_widget_handler.h"
#include "lib.qtx/source/widgets/widget_fades.h"
#include "tests/lib.qtx/source/docking/docker_test_support.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <optional>

namespace {

TEST(DockerZoneTest, ZonesAreAThirdOfTheTargetAtMost100Pixels)
{
    struct TCase
    {
        QRect target;
        int side;
        QRect zone;
    };
    const TCase cases[] = {
        {QRect(0, 0, 600, 300), kDockLeft, QRect(0, 0, 100, 300)},
        {QRect(0, 0, 240, 300), kDockLeft, QRect(0, 0, 80, 300)},
        // Right and bottom zones keep one pixel more.
        {QRect(10, 20, 240, 300), kDockRight, QRect(169, 20, 81, 300)},
        {QRect(10, 20, 240, 90), kDockTop, QRect(10, 20, 240, 30)},
        {QRect(10, 20, 240, 900), kDockBottom, QRect(10, 819, 240, 101)},
        {QRect(10, 20, 240, 900), kDockIntoGroup, QRect(10, 20, 240, 900)},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(TDocker::ZoneRect(test.target, test.side), test.zone) << "side " << test.side;
}

class DockerTest : public ::testing::Test, public TDockerTestBase
{
protected:
    // Hovers the sticker of the location and releases the button over it.
    std::optional<TDockLocation> dropOn(const TDockLocation& location)
    {
        int entry = -1;
        TDockStickerWidget* sticker = stickerFor(location, &entry);
        if (sticker == nullptr)
            return std::nullopt;
        const QPoint inside = sticker->entry(entry).position + QPoint(3, 3);
        sticker->UpdateHover(inside);
        QSignalSpy chosen(docker.data(), &ADocker::signalWantTerminate);
        release(sticker->mapToGlobal(inside));
        if (chosen.size() != 1)
            return std::nullopt;
        return chosen.at(0).at(0).value<TDockLocation>();
    }
};

TEST_F(DockerTest, ReleasingOverEachStickerChoosesItsTargetAndSide)
{
    ASSERT_NE(column, nullptr);
    struct TCase
    {
        const char* name;
        QPoint pointer;
        QList<TDockLocation> offered;
        QList<TDockLocation> notOffered;
    };
    const TCase cases[] = {
        {"over the left group, which spans the left edge",
         centerOf(g1),
         {TDockLocation(g1, kDockTop, -1), TDockLocation(g1, kDockBottom, -1), TDockLocation(g1, kDockLeft, -1),
          TDockLocation(g1, kDockRight, -1), TDockLocation(g1, TDockPlace(kPlaceSorted)),
          TDockLocation(space, kDockTop, -1), TDockLocation(space, kDockRight, -1)},
         {TDockLocation(space, kDockLeft, -1), TDockLocation(g2, kDockLeft, -1)}},
        {"over the lower right group, whose splitter lies inside a column",
         centerOf(g4),
         {TDockLocation(g4, kDockLeft, -1), TDockLocation(g4, TDockPlace(kPlaceSorted)),
          TDockLocation(column, kDockTop, 1), TDockLocation(column, kDockBottom, 1),
          TDockLocation(space, kDockLeft, -1), TDockLocation(space, kDockRight, -1),
          TDockLocation(space, kDockBottom, -1)},
         // The root spans the right edge: the space's own edge sticker stands for it.
         {TDockLocation(root, kDockRight, 1), TDockLocation(g1, kDockLeft, -1)}},
    };
    TFakePanelData data;
    data.preview = QPixmap(40, 30);
    data.preview.fill(Qt::gray);
    data.startPoint = QPoint(5, 5);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (const TDockLocation& expected : test.offered) {
            startDocker(e, kPickByDrag, &data);
            docker->TrackCursor(test.pointer, true);
            for (const TDockLocation& absent : test.notOffered)
                EXPECT_EQ(stickerFor(absent), nullptr) << "side " << absent.position;
            const std::optional<TDockLocation> chosen = dropOn(expected);
            ASSERT_TRUE(chosen.has_value()) << "side " << expected.position << " index " << expected.index;
            EXPECT_EQ(chosen->target, expected.target);
            EXPECT_EQ(chosen->position, expected.position);
            EXPECT_EQ(chosen->index, expected.index);
            EXPECT_EQ(chosen->place, expected.place);
            delete docker.data();
        }
    }
}

// Through the window manager: the controller it makes by default, and what
// the layout looks like after the drag ends.
class DockerDragTest : public ::testing::Test, public TDockerTestBase
{
protected:
    void drag(APanel* panel, bool threshold)
    {
        data.preview = QPixmap(60, 40);
        data.preview.fill(Qt::gray);
        data.startPoint = g1->areaWidget()->mapToGlobal(QPoint(10, 10));
        data.distanceThreshold = threshold;
        QCursor::setPos(data.startPoint);
        manager->LetUserSetDockLocation(space, panel, kDockingAnywhere, nullptr, kPickByDrag, &data);
        docker = qobject_cast<TDocker*>(manager->activeDocker());
    }

    TDockLayoutNode layout() const
    {
        TDockLayoutNode node;
        space->captureLayout(node);
        return node;
    }

    TFakePanelData data;
};

TEST_F(DockerDragTest, ReleaseAwayFromEveryTargetCancelsOrFloatsByDistance)
{
    struct TCase
    {
        const char* name;
        QPoint moved;
        Qt::KeyboardModifiers modifiers;
        bool threshold;
        bool floats;
    };
    const TCase cases[] = {
        {"near the start", QPoint(90, 0), Qt::NoModifier, true, false},
        {"near the start with Ctrl", QPoint(90, 0), Qt::ControlModifier, true, true},
        {"far from the start", QPoint(120, 80), Qt::NoModifier, true, true},
        {"near the start, no threshold", QPoint(90, 0), Qt::NoModifier, false, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        const TDockLayoutNode before = layout();
        drag(c, test.threshold);
        ASSERT_FALSE(docker.isNull());
        EXPECT_EQ(g2->tg_numTabs(), 1) << "the dragged tab leaves its group while docking";
        const QPoint end = data.startPoint + test.moved;
        ASSERT_EQ(docker->stickers().isEmpty(), false);
        for (TDockStickerWidget* sticker : docker->stickers())
            ASSERT_FALSE(sticker->frameGeometry().contains(end)) << "the release must miss every sticker";
        release(end, test.modifiers);
        EXPECT_TRUE(docker.isNull());
        EXPECT_EQ(manager->activeDocker(), nullptr);
        TPanelFrame* frame = PanelFrameOf(c->dockWidget());
        if (test.floats) {
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->isWindow());
            manager->DockBack(c, false);
            settle();
        } else {
            EXPECT_EQ(frame, nullptr);
            EXPECT_EQ(c->hostGroup(), g2);
            EXPECT_EQ(g2->tg_indexOfPanel(c), 1);
            EXPECT_EQ(g2->tg_currentPanel(), c);
            EXPECT_TRUE(layout() == before);
        }
    }
}

TEST_F(DockerDragTest, DroppingOnAStickerDocksThere)
{
    drag(c, true);
    ASSERT_FALSE(docker.isNull());
    docker->TrackCursor(centerOf(g1), true);
    int entry = -1;
    TDockStickerWidget* sticker = stickerFor(TDockLocation(g1, kDockLeft, -1), &entry);
    ASSERT_NE(sticker, nullptr);
    const QPoint inside = sticker->entry(entry).position + QPoint(3, 3);
    sticker->UpdateHover(inside);
    release(sticker->mapToGlobal(inside));
    EXPECT_TRUE(docker.isNull());
    ASSERT_NE(c->hostGroup(), nullptr);
    EXPECT_NE(c->hostGroup(), g2);
    EXPECT_EQ(g2->tg_numTabs(), 1);
    EXPECT_LT(c->dockWidget()->mapTo(window.get(), QPoint(0, 0)).x(),
              a->dockWidget()->mapTo(window.get(), QPoint(0, 0)).x());
}

TEST_F(DockerDragTest, EscapeCancelsInBothModes)
{
    for (const EPickMode mode : {kPickByDrag, kPickByClick}) {
        SCOPED_TRACE(int(mode));
        const TDockLayoutNode before = layout();
        if (mode == kPickByDrag)
            drag(c, true);
        else
            manager->LetUserSetDockLocation(space, c, kDockingAnywhere, nullptr, kPickByClick, nullptr);
        ASSERT_NE(manager->activeDocker(), nullptr);
        pressKey(Qt::Key_Escape);
        EXPECT_EQ(manager->activeDocker(), nullptr);
        EXPECT_EQ(c->hostGroup(), g2);
        EXPECT_TRUE(layout() == before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "every cursor the controller pushed is gone";
    }
}

TEST_F(DockerDragTest, InPickModeAClickOutsideTheStickersCancelsAndStopsThere)
{
    auto* button = new QPushButton(QStringLiteral("under"), a);
    button->setGeometry(2, 2, 30, 20);
    button->show();
    settle();
    QSignalSpy pressed(button, &QPushButton::pressed);
    manager->LetUserSetDockLocation(space, c, kDockingAnywhere, nullptr, kPickByClick, nullptr);
    ASSERT_NE(manager->activeDocker(), nullptr);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    settle();
    EXPECT_EQ(pressed.size(), 0);
    EXPECT_EQ(manager->activeDocker(), nullptr);
    EXPECT_EQ(c->hostGroup(), g2);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

TEST_F(DockerDragTest, TheOnlyPanelOfAGroupDragsTheWholeGroup)
{
    drag(a, true);
    ASSERT_FALSE(docker.isNull());
    EXPECT_EQ(docker->dockable(), g1);
    EXPECT_TRUE(g1->areaWidget()->isHidden());
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(g1->areaWidget()->isHidden());
    EXPECT_EQ(a->hostGroup(), g1);
}

TEST_F(DockerDragTest, ToolTipsAndHoverPopupsAreRefusedWhileDocking)
{
    QEvent tip{QEvent::Type(ToolTipPermissionEventType())};
    EXPECT_TRUE(IsHoverPopupPermitted());
    drag(c, true);
    ASSERT_FALSE(docker.isNull());
    EXPECT_FALSE(IsHoverPopupPermitted());
    QApplication::sendEvent(qApp, &tip);
    EXPECT_FALSE(tip.isAccepted());
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(IsHoverPopupPermitted());
}

TEST_F(DockerDragTest, ThePreviewFloatsOnlyFarFromTheStart)
{
    drag(c, true);
    ASSERT_FALSE(docker.isNull());
    ASSERT_NE(docker->previewWidget(), nullptr);
    QMouseEvent near(QEvent::MouseMove, QPointF(0, 0), QPointF(data.startPoint + QPoint(20, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &near);
    EXPECT_EQ(docker->fakePanelState(), TDocker::kFakePanelIdle);
    EXPECT_NEAR(docker->previewWidget()->windowOpacity(), 0.5, 0.01);
    const QPoint far = data.startPoint + QPoint(80, 40);
    QMouseEvent away(QEvent::MouseMove, QPointF(0, 0), QPointF(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &away);
    EXPECT_EQ(docker->fakePanelState(), TDocker::kFakePanelFloating);
    EXPECT_NEAR(docker->previewWidget()->windowOpacity(), 0.92, 0.01);
    ASSERT_NE(docker->fullCaptionBar(), nullptr);
    EXPECT_TRUE(docker->fullCaptionBar()->isVisible());
    EXPECT_EQ(docker->previewWidget()->pos(),
              far + data.offset + QPoint(2, docker->fullCaptionBar()->captionThickness()));
    pressKey(Qt::Key_Escape);
}

TEST_F(DockerTest, TrackingRebuildsOnlyWhenTheAreaChangesAndKeepsEqualStickers)
{
    startDocker(e, kPickByClick);
    ASSERT_TRUE(docker->TrackCursor(centerOf(g1), true));
    EXPECT_EQ(docker->lastArea(), g1);
    EXPECT_FALSE(docker->TrackCursor(centerOf(g1) + QPoint(3, 3), false)) << "same area";
    TDockStickerWidget* rightEdge = stickerFor(TDockLocation(space, kDockRight, -1));
    ASSERT_NE(rightEdge, nullptr);
    const QPointer<TDockStickerWidget> kept(rightEdge);

    EXPECT_TRUE(docker->TrackCursor(centerOf(g2), false));
    EXPECT_EQ(docker->lastArea(), g2);
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(stickerFor(TDockLocation(space, kDockRight, -1)), kept.data()) << "an equal sticker stays";
    EXPECT_TRUE(kept->isVisible());
}

TEST_F(DockerTest, EnteringAStickerHighlightsItsZone)
{
    startDocker(e, kPickByClick);
    docker->TrackCursor(centerOf(g1), true);
    int entry = -1;
    TDockStickerWidget* sticker = stickerFor(TDockLocation(g1, kDockLeft, -1), &entry);
    ASSERT_NE(sticker, nullptr);
    docker->_EnterDockSticker(sticker, entry);
    QWidget* overlay = docker->highlightOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), window.get());
    const QWidget* group = g1->areaWidget();
    EXPECT_EQ(overlay->geometry(),
              TDocker::ZoneRect(QRect(group->mapTo(window.get(), QPoint(0, 0)), group->size()), kDockLeft));
    docker->_LeaveDockSticker();
    EXPECT_FALSE(overlay->isVisible());

    // An entry whose index names no child of its splitter shows nothing.
    TDockStickerWidget stray(docker.data());
    stray.AddEntry(TDockLocation(space->horizontalRoot(), kDockLeft, 7));
    docker->_EnterDockSticker(&stray, 0);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(DockerTest, FlashingLightsEveryStickerOnOddTenths)
{
    startDocker(e, kPickByClick);
    docker->TrackCursor(centerOf(g1), true);
    ASSERT_FALSE(docker->stickers().isEmpty());
    const auto allFlash = [this](bool on) {
        for (TDockStickerWidget* sticker : docker->stickers()) {
            if (sticker->flash() != on)
                return false;
        }
        return true;
    };
    docker->_FlashStickers(0.1);
    EXPECT_TRUE(allFlash(true));
    docker->_FlashStickers(0.2);
    EXPECT_TRUE(allFlash(false));
    docker->_FlashStickers(0.3);
    docker->_EndFlashing();
    EXPECT_TRUE(allFlash(false));
}

TEST_F(DockerTest, FinishUndoesTheFadesAndIsIdempotent)
{
    QWidget other;
    other.setWindowOpacity(0.8);
    other.show();
    settle();
    startDocker(e, kPickByDrag);
    EXPECT_FALSE(docker->stickers().isEmpty());
    QTest::qWait(350);
    EXPECT_NEAR(other.windowOpacity(), 0.1, 0.02) << "other windows fade while docking";
    docker->Finish();
    docker->Finish();
    EXPECT_TRUE(docker->isFinished());
    EXPECT_TRUE(docker->stickers().isEmpty());
    EXPECT_EQ(docker->highlightOverlay(), nullptr);
    QTest::qWait(350);
    EXPECT_NEAR(other.windowOpacity(), 0.8, 0.02);
}

} // namespace
