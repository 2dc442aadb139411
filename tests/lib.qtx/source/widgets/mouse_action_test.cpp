#include "lib.qtx/source/widgets/mouse_action.h"

#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_observer.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Writes every call the observer makes into the log shared with the test.
class TRecordingAction : public TMouseAction
{
public:
    TRecordingAction(const QPoint& press, int tolerance, std::vector<std::string>* log)
        : TMouseAction(press, tolerance)
        , m_log(log)
    {
    }

    void onPress() override { m_log->push_back("press " + std::to_string(clickCount())); }
    void onMove() override
    {
        directions.push_back(moveDirection());
        m_log->push_back("move " + std::to_string(currentPosition().x()) + "," + std::to_string(currentPosition().y()));
    }
    void onStart(int reason) override { m_log->push_back("start " + std::to_string(reason)); }
    void onModifierKey(int key, bool pressed) override
    {
        m_log->push_back(std::string(key == Qt::Key_Shift ? "shift " : "modifier ") + (pressed ? "down" : "up"));
    }
    bool wantsKey(int key) const override { return key == Qt::Key_Delete; }
    void onKey(int key) override { m_log->push_back("key " + std::to_string(key)); }
    void onTimer() override { m_log->push_back("timer"); }
    void onHoldTimeout() override { m_log->push_back("hold"); }
    int onRelease() override
    {
        m_log->push_back(std::string("release") + (wasDragging() ? " dragged" : ""));
        if (releaseAnswers.empty())
            return kEnd;
        const int answer = releaseAnswers.front();
        releaseAnswers.erase(releaseAnswers.begin());
        return answer;
    }
    void toolTip(QString& text, int& first, int& second, int& placement, QPoint& position) override
    {
        text = tip;
        first = 7;
        second = 8;
        placement = tipPlacement;
        position = tipPosition;
    }

    std::vector<int> releaseAnswers;
    std::vector<int> directions;
    QString tip;
    int tipPlacement = 0;
    QPoint tipPosition{-999, -999};

private:
    std::vector<std::string>* m_log;
};

// A view that answers the chance event with a recording action, as the
// editor views do with their tools.
class TActionView : public QWidget
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == EvMouseActionChance::eventType()) {
            auto* chance = static_cast<EvMouseActionChance*>(event);
            ++chances;
            chanceButtons.push_back(chance->button);
            if (createActions) {
                auto* action = new TRecordingAction(chance->position, tolerance, &log);
                action->releaseAnswers = releaseAnswers;
                if (configure)
                    configure(action);
                chance->action = action;
                created.push_back(action);
            }
            return true;
        }
        return QWidget::event(event);
    }

    TRecordingAction* last() const { return created.empty() ? nullptr : created.back().data(); }

    std::vector<std::string> log;
    std::vector<QPointer<TRecordingAction>> created;
    std::vector<int> chanceButtons;
    std::vector<int> releaseAnswers;
    std::function<void(TRecordingAction*)> configure;
    int tolerance = -1;
    int chances = 0;
    bool createActions = true;
};

class MouseActionGesture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = new TActionView;
        window.add(view);
        view->setMinimumSize(200, 150);
        ASSERT_TRUE(window.show());
        observer = std::make_unique<TMouseObserver>(view);
    }

    void TearDown() override
    {
        // Releases a button a test left down, so that the next starts clean.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & button)
                QTest::mouseRelease(view, button, {}, QPoint(1, 1));
        observer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The cursor goes along: actions follow the cursor by default.
    void moveTo(const QPoint& position)
    {
        QCursor::setPos(view->mapToGlobal(position));
        QTest::mouseMove(view, position);
    }
    void press(const QPoint& position, Qt::MouseButton button = Qt::LeftButton)
    {
        QCursor::setPos(view->mapToGlobal(position));
        QTest::mousePress(view, button, {}, position);
    }
    void release(const QPoint& position, Qt::MouseButton button = Qt::LeftButton)
    {
        QCursor::setPos(view->mapToGlobal(position));
        QTest::mouseRelease(view, button, {}, position);
    }

    TActiveWindow window;
    TActionView* view = nullptr;
    std::unique_ptr<TMouseObserver> observer;
};

using Log = std::vector<std::string>;

TEST_F(MouseActionGesture, PressMovePastToleranceReleaseAndSecondClickReachOneAction)
{
    view->releaseAnswers = {TMouseAction::kKeepWaiting, TMouseAction::kEnd};
    press({50, 50});
    ASSERT_NE(view->last(), nullptr);
    QPointer<TRecordingAction> action = view->last();
    EXPECT_EQ(ActiveMouseAction(), action.data());
    EXPECT_EQ(action->button(), int(Qt::LeftButton));
    EXPECT_EQ(action->view(), view);
    moveTo({51, 50}); // inside the square of 5
    moveTo({60, 50});
    EXPECT_TRUE(action->isDragging());
    EXPECT_EQ(action->tolerance(), 0);
    release({60, 50});
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isWaitingForClick());
    EXPECT_TRUE(observer->isWaitingForFurtherClick());

    // Within 3 x 3 pixels of the first press: the same action.
    press({51, 51});
    EXPECT_EQ(view->chances, 1);
    EXPECT_EQ(action->clickCount(), 1);
    release({51, 51});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(action);
    EXPECT_EQ(MouseActionCount(), 0);
    EXPECT_EQ(view->log, (Log{"press 0", "move 51,50", "start 0", "move 60,50", "release dragged", "press 1",
                              "release"}));
}

TEST_F(MouseActionGesture, ToleranceSquareDecidesTheStart)
{
    struct TCase
    {
        int tolerance;
        int storedTolerance;
        QPoint move;
        bool starts;
    };
    const TCase cases[] = {
        {-1, 5, {2, 2}, false},  // two pixels every way stay inside
        {-1, 5, {3, 0}, true},   {-1, 5, {0, -3}, true},
        {0, 1, {1, 0}, true},    // the first pixel off the press
        {2, 3, {1, 1}, false},   {2, 3, {-2, 0}, true},
        {4, 5, {-2, -2}, false}, {7, 7, {3, 3}, false}, {7, 7, {4, 0}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " move " << c.move.x() << "," << c.move.y());
        view->tolerance = c.tolerance;
        view->log.clear();
        press({100, 70});
        ASSERT_NE(view->last(), nullptr);
        EXPECT_EQ(view->last()->tolerance(), c.storedTolerance);
        moveTo(QPoint(100, 70) + c.move);
        EXPECT_EQ(view->last()->isStarted(), c.starts);
        release(QPoint(100, 70) + c.move);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(MouseActionCount(), 0);
    }
}

TEST_F(MouseActionGesture, StartHappensOncePerActionEvenAfterAFurtherClick)
{
    view->releaseAnswers = {TMouseAction::kKeepWaiting, TMouseAction::kEnd};
    press({50, 50});
    moveTo({70, 50});
    release({70, 50});
    press({50, 50});
    moveTo({90, 50});
    release({90, 50});
    EXPECT_EQ(std::count(view->log.begin(), view->log.end(), "start 0"), 1);
}

TEST_F(MouseActionGesture, HorizontalOnlyActionIgnoresVerticalMoves)
{
    view->configure = [](TRecordingAction* action) { action->trackHorizontalOnly(); };
    press({50, 50});
    moveTo({50, 90});
    moveTo({58, 90});
    release({58, 90});
    EXPECT_EQ(view->log, (Log{"press 0", "start 0", "move 58,90", "release dragged"}));
}

TEST_F(MouseActionGesture, MovesNeedPhysicallyHeldButtonsExceptTheViewsRerun)
{
    struct TRestoreQuery
    {
        ~TRestoreQuery() { SetPhysicalInputQuery(nullptr, nullptr); }
    } restore;
    SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(); });
    press({50, 50});
    moveTo({70, 50});
    EXPECT_EQ(view->log, (Log{"press 0"}));
    // The view asks for the move handling again at the cursor.
    observer->rerunMove();
    EXPECT_EQ(view->log, (Log{"press 0", "start 0", "move 70,50"}));
    release({70, 50});
}

TEST_F(MouseActionGesture, FurtherClickTooFarAwayOrAnotherButtonAsksForANewAction)
{
    view->releaseAnswers = {TMouseAction::kKeepWaiting};
    press({50, 50});
    release({50, 50});
    QPointer<TRecordingAction> first = view->last();
    press({53, 50}); // outside the 3 x 3 square of the first press
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(view->chances, 2);
    release({53, 50});

    // A right press while the left action is still down ends it and is
    // itself ignored.
    view->releaseAnswers.clear();
    press({20, 20});
    QPointer<TRecordingAction> pressed = view->last();
    press({20, 20}, Qt::RightButton);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(view->chances, 3);
    release({20, 20}, Qt::RightButton);
    release({20, 20});
}

TEST_F(MouseActionGesture, WaitingActionIsDeletedWhenTheDoubleClickTimeRunsOut)
{
    view->releaseAnswers = {TMouseAction::kKeepWaiting};
    press({50, 50});
    release({50, 50});
    QPointer<TRecordingAction> action = view->last();
    ASSERT_TRUE(action);
    EXPECT_TRUE(PumpUntil([&] { return action.isNull(); }, std::chrono::milliseconds(QApplication::doubleClickInterval() + 2000)));
    EXPECT_FALSE(observer->isWaitingForFurtherClick());
}

TEST_F(MouseActionGesture, EscapeCancelsOnlyWhenAskedAndTheReleaseEndsTheGestureAgain)
{
    press({50, 50});
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(view->last());
    EXPECT_FALSE(view->last()->isFinished());
    release({50, 50});

    view->configure = [](TRecordingAction* action) { action->setEscapeCancels(true); };
    view->releaseAnswers = {TMouseAction::kKeepWaiting, TMouseAction::kEnd};
    view->log.clear();
    press({50, 50});
    QPointer<TRecordingAction> action = view->last();
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isFinished());
    EXPECT_TRUE(action->isWaitingForClick());
    moveTo({80, 80}); // a cancelled action takes no moves
    release({80, 80});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(action);
    EXPECT_EQ(view->log, (Log{"press 0", "release", "release"}));
}

TEST_F(MouseActionGesture, KeysReachTheActionAndShortcutsItWantsAreTakenFromTheWindow)
{
    press({50, 50});
    QTest::keyPress(view, Qt::Key_Shift);
    QTest::keyRelease(view, Qt::Key_Shift);
    QTest::keyClick(view, Qt::Key_A);
    QTest::keyClick(view, Qt::Key_Delete);
    QKeyEvent wanted(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent unwanted(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
    wanted.ignore();
    unwanted.ignore();
    QCoreApplication::sendEvent(view, &wanted);
    QCoreApplication::sendEvent(view, &unwanted);
    EXPECT_TRUE(wanted.isAccepted());
    EXPECT_FALSE(unwanted.isAccepted());
    release({50, 50});
    EXPECT_EQ(view->log, (Log{"press 0", "shift down", "shift up", "key " + std::to_string(int(Qt::Key_Delete)),
                              "release"}));
}

TEST_F(MouseActionGesture, SuccessorTakesOverAtTheRelease)
{
    std::vector<std::string> successorLog;
    QPointer<TRecordingAction> successor;
    view->releaseAnswers = {TMouseAction::kHandOver};
    view->configure = [&](TRecordingAction* action) {
        successor = new TRecordingAction(action->pressPosition(), -1, &successorLog);
        successor->releaseAnswers = {TMouseAction::kEnd};
        action->setSuccessor(successor);
    };
    press({40, 40});
    QPointer<TRecordingAction> first = view->last();
    release({41, 40});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(successor);
    EXPECT_EQ(successorLog, (Log{"press 0", "release"}));
    EXPECT_EQ(view->chances, 1);
}

TEST_F(MouseActionGesture, DisabledViewGetsNoActionAndExtraButtonsAreNotGestures)
{
    view->setEnabled(false);
    press({50, 50});
    release({50, 50});
    view->setEnabled(true);
    press({50, 50}, Qt::XButton1);
    release({50, 50}, Qt::XButton1);
    EXPECT_EQ(view->chances, 0);
}

TEST_F(MouseActionGesture, ToolTipGoesToThePopupTextAtTheCurrentPositionUnlessGivenAY)
{
    struct TShown
    {
        QString text;
        QPoint global;
        int first = 0;
        int second = 0;
        int flags = 0;
    };
    std::vector<TShown> shown;
    TScopedWidgetHooks hooks;
    hooks->showPopupText = [&](const QString& text, QWidget*, const QPoint& global, int first, int second, int flags) {
        shown.push_back({text, global, first, second, flags});
    };
    struct TCase
    {
        int placement;
        QPoint position;
        int flags;
        QPoint expected; // in view coordinates
    };
    const TCase cases[] = {
        {0, {-999, -999}, 0x01, {70, 50}}, {1, {5, -999}, 0x11, {70, 50}}, // x alone is not enough
        {2, {5, 6}, 0x21, {5, 6}},         {3, {5, 6}, 0x41, {5, 6}},
        {4, {5, 6}, 0x81, {5, 6}},         {9, {5, 6}, 0x01, {5, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.placement);
        shown.clear();
        view->configure = [&](TRecordingAction* action) {
            action->tip = QStringLiteral("12 ms");
            action->tipPlacement = c.placement;
            action->tipPosition = c.position;
        };
        press({50, 50});
        moveTo({70, 50});
        release({70, 50});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("12 ms"));
        EXPECT_EQ(shown[0].global, view->mapToGlobal(c.expected));
        EXPECT_EQ(shown[0].first, 7);
        EXPECT_EQ(shown[0].second, 8);
        EXPECT_EQ(shown[0].flags, c.flags);
    }
    // An empty text shows nothing.
    shown.clear();
    view->configure = nullptr;
    press({50, 50});
    moveTo({70, 50});
    release({70, 50});
    EXPECT_TRUE(shown.empty());
}

TEST_F(MouseActionGesture, MoveDirectionHasTheBitsOfTheLastStep)
{
    struct TCase
    {
        QPoint to;
        int bits;
    };
    const TCase cases[] = {
        {{49, 50}, 0x01}, {{52, 50}, 0x04}, {{52, 47}, 0x10}, {{52, 49}, 0x40}, {{40, 60}, 0x41}, {{45, 55}, 0x14},
    };
    view->tolerance = 0;
    press({50, 50});
    for (const TCase& c : cases)
        moveTo(c.to);
    ASSERT_NE(view->last(), nullptr);
    const std::vector<int> directions = view->last()->directions;
    release({45, 55});
    ASSERT_EQ(directions.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(directions[i], cases[i].bits) << "step " << i;
}

class TTimedAction : public TMouseAction
{
public:
    TTimedAction()
        : TMouseAction(QPoint(), -1)
    {
    }
    void onTimer() override { ++timerCalls; }
    void onHoldTimeout() override { ++holdCalls; }
    int timerCalls = 0;
    int holdCalls = 0;
};

TEST(MouseActionTimers, AutoTimerRepeatsUntilStoppedAndHoldTimerFiresOnce)
{
    TTimedAction action;
    action.startAutoTimer(10);
    EXPECT_EQ(action.autoTimerInterval(), 10);
    EXPECT_TRUE(PumpUntil([&] { return action.timerCalls >= 3; }, 2s));
    action.stopAutoTimer();
    const int calls = action.timerCalls;
    PumpFor(60ms);
    EXPECT_EQ(action.timerCalls, calls);

    action.startHoldTimer(20);
    EXPECT_TRUE(PumpUntil([&] { return action.holdCalls == 1; }, 2s));
    PumpFor(60ms);
    EXPECT_EQ(action.holdCalls, 1);
    EXPECT_FALSE(action.stopHoldTimer()); // it ran out
    action.startHoldTimer(5000);
    EXPECT_TRUE(action.stopHoldTimer());
    EXPECT_FALSE(action.stopHoldTimer());
}

TEST(MouseActionTimers, CancelledActionStartsNoAutoTimer)
{
    TTimedAction action;
    action.cancel(); // without observer: only the flag and the timer
    EXPECT_TRUE(action.isFinished());
    action.startAutoTimer(10);
    PumpFor(50ms);
    EXPECT_EQ(action.timerCalls, 0);
}

TEST(MouseActionLifetime, RegistryKeepsCreationOrderAndAnUnusedSuccessorGoesWithItsAction)
{
    ASSERT_EQ(MouseActionCount(), 0);
    auto first = std::make_unique<TTimedAction>();
    auto second = std::make_unique<TTimedAction>();
    EXPECT_EQ(ActiveMouseAction(), second.get());
    second.reset();
    EXPECT_EQ(ActiveMouseAction(), first.get());
    QPointer<TTimedAction> successor = new TTimedAction;
    first->setSuccessor(successor);
    first.reset();
    EXPECT_FALSE(successor);
    EXPECT_EQ(ActiveMouseAction(), nullptr);
}

TEST(MouseActionLifetime, FinishNowRunsTheReleaseAndDeletesLater)
{
    std::vector<std::string> log;
    QPointer<TRecordingAction> action = new TRecordingAction(QPoint(3, 3), -1, &log);
    action->startHoldTimer(5000);
    action->finishNow();
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isWaitingForClick());
    EXPECT_EQ(log, (Log{"release dragged"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(action);
}

TEST(MouseActionTimers, BaseTimerHandlerWarnsOncePerRun)
{
    TLogCapture capture;
    TMouseAction plain(QPoint(), -1);
    plain.onTimer();
    plain.onTimer();
    std::vector<TCapturedMessage> warnings;
    for (const TCapturedMessage& message : capture.take())
        if (message.category == "Log.NoGoZone")
            warnings.push_back(message);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].type, QtWarningMsg);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^onTimer \\(\\d+\\)$")).match(warnings[0].text).hasMatch())
        << warnings[0].text.toStdString();
}

TEST(MouseActionCursor, NoCursorWithoutAHeldButton)
{
    TTimedAction action;
    EXPECT_FALSE(ActiveMouseActionCursor().has_value());
    EXPECT_FALSE(IsMouseActionDragging());
}

class MouseActionSweep : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete idle.data();
        delete busy.data();
        EXPECT_EQ(MouseActionCount(), 0);
    }

    // Sweeps until the idle action is gone or the time is up: the sweep
    // runs at most once a second.
    bool sweepUntilIdleGone(std::chrono::milliseconds limit)
    {
        return PumpUntil(
            [&] {
                SweepIdleMouseActions(0);
                return idle.isNull();
            },
            limit);
    }

    QPointer<TTimedAction> idle = new TTimedAction;
    QPointer<TTimedAction> busy = new TTimedAction;
};

TEST_F(MouseActionSweep, SparesTheActionAnEventIsHandledFor)
{
    {
        const TMouseActionBusyScope scope(busy);
        EXPECT_EQ(busy->busyCount(), 1);
        EXPECT_TRUE(sweepUntilIdleGone(3s));
        EXPECT_TRUE(busy);
    }
    EXPECT_EQ(busy->busyCount(), 0);
    EXPECT_EQ(ActiveMouseAction(), busy.data());
}

TEST_F(MouseActionSweep, HeldButtonOrOpenPopupDeletesNothing)
{
    // A held button, and the second after it.
    SweepIdleMouseActions(Qt::LeftButton);
    SweepIdleMouseActions(0);
    EXPECT_TRUE(idle);
    SweepIdleMouseActions(Qt::MiddleButton);
    EXPECT_TRUE(idle);

    QMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2s));
    PumpFor(1100ms);
    SweepIdleMouseActions(0);
    EXPECT_TRUE(idle);
    menu.close();
    EXPECT_TRUE(sweepUntilIdleGone(3s));
    EXPECT_FALSE(busy); // nothing made it busy
}

} // namespace
