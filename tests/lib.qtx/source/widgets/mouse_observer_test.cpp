#include "lib.qtx/source/widgets/mouse_observer.h"

#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>

#include <functional>
#include <string>
#include <vector>

namespace {

class TLoggingAction : public TMouseAction
{
public:
    TLoggingAction(const QPoint& press, std::vector<std::string>* log)
        : TMouseAction(press, -1)
        , m_log(log)
    {
    }
    void onPress() override
    {
        m_log->push_back("press " + std::to_string(clickCount()) + " depth " + std::to_string(MouseDispatchDepth()));
        if (onPressHook)
            onPressHook();
    }
    void onMove() override
    {
        m_log->push_back("move " + std::to_string(currentPosition().x()));
        if (onMoveHook)
            onMoveHook();
    }
    int onRelease() override
    {
        m_log->push_back("release");
        return kKeepWaiting;
    }

    std::function<void()> onPressHook;
    std::function<void()> onMoveHook;

private:
    std::vector<std::string>* m_log;
};

class TChanceView : public QWidget
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == EvMouseActionChance::eventType()) {
            auto* chance = static_cast<EvMouseActionChance*>(event);
            last = new TLoggingAction(chance->position, &log);
            if (configure)
                configure(last);
            chance->action = last;
            return true;
        }
        return QWidget::event(event);
    }
    std::vector<std::string> log;
    QPointer<TLoggingAction> last;
    std::function<void(TLoggingAction*)> configure;
};

Qt::MouseButtons g_heldButtons = Qt::NoButton;

class MouseObserverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = window.add(new TChanceView);
        view->setMinimumSize(200, 150);
        ASSERT_TRUE(window.show());
        observer = std::make_unique<TMouseObserver>(view);
        SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return g_heldButtons; });
    }
    void TearDown() override
    {
        g_heldButtons = Qt::NoButton;
        SetPhysicalInputQuery(nullptr, nullptr);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            if (QGuiApplication::mouseButtons() & button)
                QTest::mouseRelease(view, button, {}, QPoint(1, 1));
        observer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void press(const QPoint& at)
    {
        QCursor::setPos(view->mapToGlobal(at));
        g_heldButtons = Qt::LeftButton;
        QTest::mousePress(view, Qt::LeftButton, {}, at);
    }
    void release(const QPoint& at)
    {
        QCursor::setPos(view->mapToGlobal(at));
        g_heldButtons = Qt::NoButton;
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }
    void moveTo(const QPoint& at)
    {
        QCursor::setPos(view->mapToGlobal(at));
        QTest::mouseMove(view, at);
    }

    TActiveWindow window;
    TChanceView* view = nullptr;
    std::unique_ptr<TMouseObserver> observer;
};

using Log = std::vector<std::string>;

TEST_F(MouseObserverTest, FurtherClicksCountOnlyInsideTheThreeByThreeSquare)
{
    struct TCase
    {
        QPoint second;
        bool sameAction;
    };
    const TCase cases[] = {
        {{50, 50}, true}, {{52, 52}, true}, {{53, 50}, false}, {{49, 50}, false}, {{50, 49}, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.second.x() << "," << test.second.y());
        press({50, 50});
        release({50, 50});
        QPointer<TLoggingAction> first = view->last;
        ASSERT_TRUE(first);
        press(test.second);
        if (test.sameAction) {
            EXPECT_EQ(view->last, first);
            EXPECT_EQ(first->clickCount(), 1);
        } else {
            EXPECT_NE(view->last, first);
            EXPECT_EQ(view->last->clickCount(), 0);
        }
        release(test.second);
        observer->FinishMouseAction(TMouseObserver::kEndGestureNow);
    }
}

TEST_F(MouseObserverTest, NestedMouseEventRunsAfterTheCurrentOne)
{
    view->configure = [this](TLoggingAction* action) {
        action->onPressHook = [this] {
            // A handler that sends a move: queued, not recursed into.
            QMouseEvent nested(QEvent::MouseMove, QPointF(80, 50), view->mapToGlobal(QPointF(80, 50)),
                               Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &nested);
            view->log.push_back("press handler done");
        };
        action->setFollowCursor(false);
    };
    EXPECT_EQ(MouseDispatchDepth(), 0);
    press({50, 50});
    EXPECT_EQ(view->log, (Log{"press 0 depth 1", "press handler done", "move 80"}));
    EXPECT_EQ(MouseDispatchDepth(), 0);
}

TEST_F(MouseObserverTest, RefreshMouseMoveNeedsAPhysicallyHeldButton)
{
    view->configure = [](TLoggingAction* action) { action->setFollowCursor(true); };
    press({50, 50});
    QCursor::setPos(view->mapToGlobal(QPoint(90, 50)));
    // The content scrolled under a still pointer: the gesture follows.
    observer->RefreshMouseMove(view);
    EXPECT_EQ(view->log.back(), "move 90");
    QCursor::setPos(view->mapToGlobal(QPoint(120, 50)));
    g_heldButtons = Qt::NoButton;
    observer->RefreshMouseMove(view);
    EXPECT_EQ(view->log.back(), "move 90");
    QWidget other;
    g_heldButtons = Qt::LeftButton;
    observer->RefreshMouseMove(&other);
    EXPECT_EQ(view->log.back(), "move 90");
}

TEST_F(MouseObserverTest, StartMouseActionSkipsTheView)
{
    std::vector<std::string> log;
    auto* action = new TLoggingAction({20, 20}, &log);
    observer->StartMouseAction(action, {QEvent::MouseButtonPress, int(Qt::LeftButton), int(Qt::LeftButton),
                                        QPoint(20, 20), 0});
    EXPECT_EQ(observer->action(), action);
    EXPECT_EQ(action->view(), view);
    EXPECT_TRUE(action->isPressed());
    EXPECT_EQ(log, (Log{"press 0 depth 0"}));
    EXPECT_TRUE(view->log.empty());
}

} // namespace
