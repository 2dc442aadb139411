#include "lib.qtx/source/docking/panel_frame_title_bar.h"

#include "lib.qtx/source/docking/fake_panel_data.h"

#include "panel_frame_test_support.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class PanelFrameTitleBarTest : public ::testing::Test
{
protected:
    std::unique_ptr<TPanelFrame> makeFrame(QWidget* parent = nullptr)
    {
        panel = new TPanelFrameTestPanel("Markers");
        std::unique_ptr<TPanelFrame> frame(TPanelFrameFactory().create(parent, panel));
        titleBar = qobject_cast<TPanelFrameTitleBar*>(frame->captionBarWidget());
        return frame;
    }

    static QIcon squareIcon(int side)
    {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::black);
        return QIcon(pixmap);
    }

    TPanelFrameTestScope scope;
    TPanelFrameTestStyle style;
    TPanelFrameTestPanel* panel = nullptr;
    TPanelFrameTitleBar* titleBar = nullptr;
};

TEST_F(PanelFrameTitleBarTest, ButtonsStandRightOfTheStretchAndPreviewsHaveNone)
{
    auto frame = makeFrame();
    ASSERT_NE(titleBar, nullptr);
    ASSERT_NE(titleBar->foldButton(), nullptr);
    ASSERT_NE(titleBar->menuButton(), nullptr);
    ASSERT_NE(titleBar->closeButton(), nullptr);
    EXPECT_EQ(titleBar->closeButton()->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(titleBar->foldButton()->toolTip(), QStringLiteral("Fold"));
    EXPECT_EQ(titleBar->closeButton()->focusPolicy(), Qt::NoFocus);
    auto* grid = titleBar->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->itemAtPosition(0, 0), nullptr);
    EXPECT_NE(grid->itemAtPosition(0, 0)->spacerItem(), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), titleBar->foldButton());
    EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), titleBar->menuButton());
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), titleBar->closeButton());

    // A vertical caption stacks them: close, fold, menu, then the stretch.
    titleBar->_FeaturesChanged(frame->features() | TPanelFrame::kFrameVerticalCaption);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), titleBar->closeButton());
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), titleBar->foldButton());
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), titleBar->menuButton());
    EXPECT_NE(grid->itemAtPosition(3, 0)->spacerItem(), nullptr);

    TPanelFrame preview(nullptr, nullptr, true);
    auto* previewBar = new TPanelFrameTitleBar(&preview);
    EXPECT_EQ(previewBar->foldButton(), nullptr);
    EXPECT_EQ(previewBar->menuButton(), nullptr);
    EXPECT_EQ(previewBar->closeButton(), nullptr);
}

TEST_F(PanelFrameTitleBarTest, FoldedBarKeepsOnlyItsFoldButtonAndFollowsDocking)
{
    QWidget site;
    auto frame = makeFrame(&site);
    titleBar->_ToggleFoldState();
    EXPECT_TRUE(titleBar->isFolded());
    EXPECT_TRUE(titleBar->rememberedFoldState());
    EXPECT_TRUE(titleBar->closeButton()->isHidden());
    EXPECT_TRUE(titleBar->menuButton()->isHidden());
    EXPECT_FALSE(titleBar->foldButton()->isHidden());
    EXPECT_EQ(titleBar->sizeHint().height(), 5);

    frame->setFloating(true);
    EXPECT_FALSE(titleBar->isFolded()) << "a floating frame is never folded";
    EXPECT_FALSE(titleBar->closeButton()->isHidden());
    frame->setFloating(false);
    EXPECT_TRUE(titleBar->isFolded()) << "docked again, the user's choice comes back";

    titleBar->_ToggleFoldState();
    frame->setFloating(true);
    frame->setFloating(false);
    EXPECT_FALSE(titleBar->isFolded());

    frame->setFoldButtonAllowed(false);
    EXPECT_TRUE(titleBar->foldButton()->isHidden());
}

TEST_F(PanelFrameTitleBarTest, ThicknessIsTheTallestOfTextAndButtons)
{
    auto frame = makeFrame();
    frame->setStyle(&style);
    titleBar->setStyle(&style);
    titleBar->closeButton()->setStyle(&style);
    titleBar->foldButton()->setStyle(&style);
    titleBar->closeButton()->setIcon(squareIcon(16));
    titleBar->foldButton()->setIcon(squareIcon(8));
    ASSERT_EQ(titleBar->closeButton()->sizeHint(), QSize(20, 20));
    ASSERT_EQ(titleBar->foldButton()->sizeHint(), QSize(12, 12));
    // The title's line (17 without a font registry) is lower than the close button.
    EXPECT_EQ(titleBar->minimumSizeHint().height(), 22);
    EXPECT_EQ(titleBar->sizeHint().height(), 22);
    EXPECT_EQ(frame->captionThickness(), 22);
}

TEST_F(PanelFrameTitleBarTest, RightClickOpensTheMenuLaterAndNeverHolds)
{
    int menus = 0;
    int menuKind = 0;
    PanelFrameHooks().createDockMenu = [&](TPanelFrame*, int kind) {
        ++menus;
        menuKind = kind;
        return nullptr;
    };
    auto frame = makeFrame();
    frame->show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), titleBar->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(titleBar, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_FALSE(titleBar->isHolding());
    EXPECT_EQ(menus, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menuKind, 3);
}

TEST_F(PanelFrameTitleBarTest, DoubleClicksFoldOrDockBack)
{
    int picks = 0;
    PanelFrameHooks().dockAtRememberedLocation = [](APanel*) { return false; };
    PanelFrameHooks().pickPanelLocation = [&](APanel*) { ++picks; };
    auto frame = makeFrame();
    frame->resize(300, 200);
    frame->show();

    QMouseEvent ctrlDouble(QEvent::MouseButtonDblClick, QPointF(5, 5), titleBar->mapToGlobal(QPointF(5, 5)),
                           Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(titleBar, &ctrlDouble);
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(frame->isFolded());

    QMouseEvent plainDouble(QEvent::MouseButtonDblClick, QPointF(5, 5), titleBar->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(titleBar, &plainDouble);
    EXPECT_FALSE(frame->isFolded()) << "folding waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isFolded());
}

TEST_F(PanelFrameTitleBarTest, HoldingStillStartsADockingDragAndMovingRestartsTheWait)
{
    std::optional<TFakePanelData> started;
    PanelFrameHooks().startPanelDrag = [&](APanel* dragged, const TFakePanelData& data) {
        EXPECT_EQ(dragged, panel);
        started = data;
    };
    auto frame = makeFrame();
    frame->setGeometry(100, 100, 300, 200);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QPoint point(20, 5);
    QCursor::setPos(titleBar->mapToGlobal(point));
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_TRUE(titleBar->isHolding());

    QTest::qWait(300);
    QCursor::setPos(titleBar->mapToGlobal(point + QPoint(4, 0)));
    QTest::qWait(350);
    EXPECT_FALSE(started.has_value()) << "the small move restarted the wait";
    for (int waited = 0; !started && waited < 1000; waited += 50)
        QTest::qWait(50);
    ASSERT_TRUE(started.has_value());
    EXPECT_FALSE(titleBar->isHolding());
    EXPECT_FALSE(started->distanceThreshold);
    EXPECT_EQ(started->sourceWidget.data(), frame.get());
    EXPECT_EQ(started->startPoint, titleBar->mapToGlobal(point + QPoint(4, 0)));
    EXPECT_EQ(started->offset, titleBar->mapToGlobal(QPoint(0, 0)) - started->startPoint - QPoint(2, 2));
    EXPECT_FALSE(started->preview.isNull());
    QTest::mouseRelease(titleBar, Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace
