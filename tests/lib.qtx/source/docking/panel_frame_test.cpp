#include "lib.qtx/source/docking/panel_frame.h"

#include "lib.qtx/source/dialogs/widget_resize_handler.h"
#include "lib.qtx/source/docking/panel_frame_layout.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include "panel_frame_test_support.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSizeGrip>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class PanelFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks().registerFrame = [this](TPanelFrame*) { ++registered; };
        hooks().unregisterFrame = [this](TPanelFrame*) { --registered; };
        hooks().setWasFloating = [this](const QByteArray& key, bool floating) {
            wasFloating.emplace_back(key, floating);
        };
    }

    static TPanelFrameHooks& hooks() { return PanelFrameHooks(); }

    // A floating frame with a title bar around a new panel, which it owns.
    std::unique_ptr<TPanelFrame> makeFrame(QWidget* parent = nullptr, const QByteArray& key = "Markers")
    {
        panel = new TPanelFrameTestPanel(key);
        return std::unique_ptr<TPanelFrame>(TPanelFrameFactory().create(parent, panel));
    }

    static void sendEnter(QWidget* widget)
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &event);
    }
    static void sendLeave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
    static void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), widget->mapToGlobal(QPointF(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    TPanelFrameTestScope scope;
    TPanelFrameTestPanel* panel = nullptr;
    int registered = 0;
    std::vector<std::pair<QByteArray, bool>> wasFloating;
};

TEST_F(PanelFrameTest, NewFramesAndCaptionOnlyFrames)
{
    {
        auto frame = makeFrame();
        EXPECT_EQ(int(frame->features()), 0x17);
        EXPECT_NE(frame->sizeGrip(), nullptr);
        EXPECT_NE(frame->resizeHandler(), nullptr);
        EXPECT_EQ(registered, 1);
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Markers"));
        EXPECT_EQ(frame->toggleViewAction()->text(), QStringLiteral("Markers"));
        EXPECT_TRUE(frame->toggleViewAction()->isCheckable());
        EXPECT_EQ(frame->widget(), panel);
    }
    EXPECT_EQ(registered, 0);

    auto* previewPanel = new TPanelFrameTestPanel("Preview");
    TPanelFrame preview(nullptr, previewPanel, true);
    EXPECT_EQ(int(preview.features()), 0x17);
    EXPECT_EQ(preview.sizeGrip(), nullptr);
    EXPECT_EQ(preview.resizeHandler(), nullptr);
    EXPECT_EQ(registered, 0);

    TFloatingWindowMemento memento;
    preview.resize(333, 222);
    preview.setGeometry(10, 10, 333, 222);
    memento.geometry = preview.saveGeometry();
    preview.setGeometry(40, 40, 250, 150);
    InsertFloatingMemento("Preview", memento);
    preview.setRestoreGeometryOnShow(true);
    preview.setRestoreSizeOnShow(true);
    preview.show();
    EXPECT_EQ(preview.geometry(), QRect(40, 40, 250, 150));
    EXPECT_FALSE(preview.restoreSizeOnShow());
}

TEST_F(PanelFrameTest, FramesFoldToTheirCaptionAndUnfoldToTheirSize)
{
    auto frame = makeFrame();
    frame->resize(300, 200);
    frame->show();
    ASSERT_TRUE(frame->isWindow());
    QSignalSpy folded(frame.get(), &TPanelFrame::signalFolded);

    frame->_Fold();
    EXPECT_TRUE(frame->isFolded());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(frame->sizeGrip()->isHidden());
    EXPECT_EQ(frame->frameLayout()->foldedLength, 300);
    EXPECT_EQ(frame->width(), 300);
    EXPECT_LT(frame->height(), 100);
    EXPECT_EQ(frame->unfoldedSize(), QSize(300, 200));

    frame->setFolded(true); // no change, no signal
    frame->_Fold();
    EXPECT_FALSE(frame->isFolded());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(frame->size(), QSize(300, 200));
    EXPECT_EQ(frame->frameLayout()->foldedLength, 0);
    ASSERT_EQ(folded.count(), 2);
    EXPECT_TRUE(folded.at(0).at(0).toBool());
    EXPECT_FALSE(folded.at(1).at(0).toBool());

    // A frame that is no window does not fold.
    QWidget site;
    auto docked = makeFrame(&site, "Docked");
    docked->_Fold();
    EXPECT_FALSE(docked->isFolded());
}

TEST_F(PanelFrameTest, AutoHiddenCaptionComesBackOnEnterAndGoesAfterLeave)
{
    auto frame = makeFrame();
    frame->setGeometry(100, 100, 300, 200);
    frame->show();
    QWidget* caption = frame->captionBarWidget();
    ASSERT_NE(caption, nullptr);
    frame->_Fold();

    frame->setAutoHideCaptionBar(true);
    EXPECT_FALSE(frame->isFolded()) << "a folded frame unfolds first";
    EXPECT_EQ(frame->captionBarWidget(), nullptr);
    EXPECT_TRUE(frame->floatingMemento().captionHidden);

    QCursor::setPos(900, 900);
    sendEnter(frame.get());
    EXPECT_TRUE(frame->isCaptionBarShown());
    sendLeave(frame.get());
    EXPECT_TRUE(frame->isCaptionBarShown()) << "the caption stays for a while";
    QTest::qWait(600);
    EXPECT_FALSE(frame->isCaptionBarShown());

    // Back over the frame when the time is up: it stays.
    sendEnter(frame.get());
    QCursor::setPos(frame->frameGeometry().center());
    frame->_UpdateCaptionVisibility();
    EXPECT_TRUE(frame->isCaptionBarShown());

    frame->setAutoHideCaptionBar(false);
    EXPECT_EQ(frame->captionBarWidget(), caption);
}

TEST_F(PanelFrameTest, TranslucentFramesFadeOnLeaveAndEnterButNotUnderTheirMenu)
{
    hooks().toolWindowTransparency = [] { return 10; };
    auto frame = makeFrame();
    frame->setGeometry(100, 100, 300, 200);
    frame->show();
    QCursor::setPos(900, 900);
    frame->toggleAutoTransparency();
    EXPECT_TRUE(frame->autoTransparency());
    EXPECT_TRUE(frame->floatingMemento().transparency);
    EXPECT_NEAR(frame->windowOpacity(), 0.9, 0.01);

    sendEnter(frame.get());
    QPropertyAnimation* fadeIn = frame->opacityAnimation();
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_DOUBLE_EQ(fadeIn->endValue().toDouble(), 1.0);
    EXPECT_EQ(fadeIn->duration(), 100);

    sendLeave(frame.get());
    QPropertyAnimation* fadeOut = frame->opacityAnimation();
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_NEAR(fadeOut->endValue().toDouble(), 0.9, 1e-6);
    EXPECT_EQ(fadeOut->duration(), 400);
    fadeOut->stop();

    // While the frame's own menu runs, leaving starts no fade.
    bool fadedUnderMenu = true;
    hooks().createDockMenu = [&](TPanelFrame* target, int kind) {
        EXPECT_EQ(kind, 3);
        auto* menu = new QMenu(target);
        menu->addAction(QStringLiteral("Float"));
        QTimer::singleShot(0, menu, [&, menu, target] {
            EXPECT_TRUE(target->isMenuOpen());
            sendLeave(target);
            fadedUnderMenu = target->opacityAnimation() != nullptr;
            menu->close();
        });
        return menu;
    };
    frame->_ExecSystemMenu();
    EXPECT_FALSE(fadedUnderMenu);
    EXPECT_FALSE(frame->isMenuOpen());
}

TEST_F(PanelFrameTest, CaptionDragStartsOnlyBeyondTheStartDistance)
{
    QWidget site;
    site.resize(800, 600);
    auto frame = makeFrame(&site);
    frame->resizeHandler()->setMovingEnabled(false);
    frame->resizeHandler()->setResizingActive(false);
    frame->setGeometry(50, 50, 300, 200);
    site.show();
    const QPoint press = frame->frameLayout()->captionArea.center();
    const int distance = QApplication::startDragDistance();

    sendMouse(frame.get(), QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(frame.get(), QEvent::MouseMove, press + QPoint(distance, 0), Qt::LeftButton);
    EXPECT_EQ(frame->pos(), QPoint(50, 50));
    sendMouse(frame.get(), QEvent::MouseMove, press + QPoint(distance, 1), Qt::LeftButton);
    EXPECT_EQ(frame->pos(), QPoint(50 + distance, 51));
    sendMouse(frame.get(), QEvent::MouseButtonRelease, press, Qt::NoButton);
    const QPoint after = frame->pos();
    sendMouse(frame.get(), QEvent::MouseMove, press + QPoint(40, 40), Qt::NoButton);
    EXPECT_EQ(frame->pos(), after);
}

TEST_F(PanelFrameTest, FloatingAtANegativePositionMovesToTheOrigin)
{
    QWidget site;
    auto frame = makeFrame(&site);
    frame->move(-50, -20);
    QSignalSpy topLevel(frame.get(), &TPanelFrame::signalTopLevelChanged);
    frame->setFloating(true);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    ASSERT_EQ(topLevel.count(), 1);
    EXPECT_TRUE(topLevel.at(0).at(0).toBool());
    ASSERT_FALSE(wasFloating.empty());
    EXPECT_EQ(wasFloating.back(), std::make_pair(QByteArray("Markers"), true));

    frame->_ToggleTopLevel();
    EXPECT_FALSE(frame->isWindow());
    EXPECT_EQ(wasFloating.back(), std::make_pair(QByteArray("Markers"), false));
}

TEST_F(PanelFrameTest, SizeGripReachesBeyondTheCorner)
{
    auto frame = makeFrame();
    frame->show();
    frame->resize(300, 200);
    const QRect grip = frame->sizeGrip()->geometry();
    EXPECT_EQ(grip.bottomRight(), frame->rect().bottomRight() + QPoint(2, 2));
    EXPECT_FALSE(frame->sizeGrip()->isHidden());
}

TEST_F(PanelFrameTest, SlideInWaitsForTheDockingDragButSlideOutRuns)
{
    bool dragging = true;
    hooks().isDockingDragActive = [&] { return dragging; };
    hooks().slidePosition = [](QWidget*, int side, const QSize&) { return QPoint(side == 0 ? 0 : 500, 10); };
    QWidget site;
    hooks().dockSiteOf = [&](QWidget* frame) { return frame->parentWidget() == &site ? &site : nullptr; };
    site.resize(800, 600);
    auto frame = makeFrame(&site);
    frame->resize(200, 300);
    panel->setEdgeSide(0);
    site.show();
    frame->hide();

    SlidePanelFrame(frame.get(), true);
    EXPECT_FALSE(IsSlidingIn(frame.get()));
    EXPECT_TRUE(frame->isHidden());

    dragging = false;
    SlidePanelFrame(frame.get(), true);
    EXPECT_TRUE(IsSlidingIn(frame.get()));
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->pos(), QPoint(-200, 10));
    FinishSlideIn(frame.get());
    EXPECT_EQ(frame->pos(), QPoint(0, 10));

    dragging = true;
    SlidePanelFrame(frame.get(), false);
    EXPECT_TRUE(IsSlidingOut(frame.get()));

    // Without a dock site nothing slides.
    auto loose = makeFrame(nullptr, "Loose");
    SlidePanelFrame(loose.get(), true);
    EXPECT_FALSE(IsSlidingIn(loose.get()));
}

TEST_F(PanelFrameTest, SlideStartsOneFrameSizeOffTheEdge)
{
    auto frame = makeFrame();
    frame->resize(200, 300);
    const QPoint target(40, 50);
    const std::pair<int, QPoint> cases[] = {
        {0, {-160, 50}}, {1, {240, 50}}, {2, {40, -250}}, {3, {40, 350}}, {4, {40, 50}},
    };
    for (const auto& [side, expected] : cases)
        EXPECT_EQ(SlideStartPosition(frame.get(), target, side), expected) << side;
}

TEST_F(PanelFrameTest, StoredSizesComeBackOnlyWhenTheyAreReal)
{
    auto frame = makeFrame();
    frame->resize(320, 240);
    EXPECT_EQ(SlideSize(frame.get()), QSize(320, 240));

    TFloatingWindowMemento memento;
    memento.geometry = "geometry";
    memento.size = QSize(260, 180);
    InsertFloatingMemento("Markers", memento);
    EXPECT_EQ(SlideSize(frame.get()), QSize(320, 240)) << "only when the size is to be restored";
    frame->setRestoreSizeOnShow(true);
    EXPECT_EQ(SlideSize(frame.get()), QSize(260, 180));
    frame->restoreStoredSize();
    EXPECT_EQ(frame->size(), QSize(260, 180));

    memento.size = QSize(0, 0);
    InsertFloatingMemento("Markers", memento);
    EXPECT_EQ(SlideSize(frame.get()), QSize(260, 180));
    frame->restoreStoredSize();
    EXPECT_EQ(frame->size(), frame->sizeHint());
}

TEST_F(PanelFrameTest, LayoutMementoCapturesAndRestoresAFloatingFrame)
{
    auto frame = makeFrame();
    panel->state = "content state";
    frame->setGeometry(120, 80, 300, 200);
    frame->show();
    frame->_Fold();
    const TPanelFrameLayoutMemento memento = frame->captureLayoutMemento();
    EXPECT_EQ(memento.key, "Markers");
    EXPECT_EQ(memento.geometry, frame->saveGeometry());
    EXPECT_EQ(memento.contentData, "content state");
    EXPECT_EQ(memento.unfoldedSize, QSize(300, 200));
    EXPECT_TRUE(memento.folded);
    EXPECT_FALSE(memento.hidden);

    QWidget site;
    auto other = makeFrame(&site);
    other->applyLayoutMemento(memento);
    EXPECT_TRUE(other->isWindow());
    EXPECT_EQ(panel->state, "content state");
    EXPECT_TRUE(other->isFolded());
    EXPECT_FALSE(other->isHidden());

    EXPECT_EQ(TPanelFrame(nullptr, nullptr, false).captureLayoutMemento(), TPanelFrameLayoutMemento());
}

TEST_F(PanelFrameTest, ViewToggleMoveCallbackAndLookups)
{
    auto frame = makeFrame();
    frame->setGeometry(100, 100, 300, 200);
    frame->show();
    std::vector<QPoint> moves;
    SetPanelFrameMoveCallback(frame.get(), [&](const QPoint& delta) { moves.push_back(delta); });
    frame->move(110, 105);
    QCoreApplication::processEvents();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), QPoint(10, 5));

    QSignalSpy closed(frame.get(), &TPanelFrame::signalClosedWhileFloating);
    frame->_ToggleView(false);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(closed.count(), 1);
    frame->_ToggleView(true);
    EXPECT_FALSE(frame->isHidden());

    auto* inner = new QWidget(panel);
    EXPECT_EQ(PanelFrameOf(inner), frame.get());
    EXPECT_EQ(PanelFrameOf(panel), frame.get());
    EXPECT_EQ(PanelFrameOf(frame.get()), nullptr);
    EXPECT_EQ(PanelFrameOf(nullptr), nullptr);
}

TEST_F(PanelFrameTest, RoundedMaskCutsTheCorners)
{
    QWidget widget;
    widget.resize(100, 60);
    ApplyRoundedFrameMask(&widget);
    const QRegion mask = widget.mask();
    EXPECT_TRUE(mask.contains(QPoint(50, 30)));
    EXPECT_TRUE(mask.contains(QPoint(50, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(99, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 59)));
    EXPECT_FALSE(mask.contains(QPoint(99, 59)));
}

} // namespace
