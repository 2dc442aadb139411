#include "lib.qtx/source/dialogs/commands/backstage_page.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>

namespace {

// A page that counts Return presses and reports its availability as told.
class TCountingPage : public TBackstagePage
{
public:
    TCountingPage(QWidget* view, const QString& title, bool available)
        : TBackstagePage(view, available)
    {
        setWindowTitle(title);
    }
    int returns = 0;
    void _bp_userHasPressedReturn() override { ++returns; }
};

class BackstageView : public ::testing::Test
{
protected:
    BackstageView()
    {
        window.resize(800, 600);
        window.setCentralWidget(host);
        window.show();
    }
    QMainWindow window;
    QWidget* host = new QWidget;
};

TEST(BackstageNavigator, AnEntryClearsThePreviousCommandsBeforeItsHandler)
{
    TBackstageNavigator navigator;
    QWidget parent;
    navigator.createMenu(&parent, nullptr);
    int commandsSeen = -1;
    navigator.addEntry("recent", {}, "Recent", {}, [](const QByteArray&) {});
    navigator.addEntry("templates", {}, "Templates", {},
                       [&](const QByteArray&) { commandsSeen = int(navigator.commands().size()); });
    navigator.selectEntry("recent", 1);
    auto* command = new QAction("One");
    navigator.setCommands("recent", {command});
    navigator.selectEntry("templates", 1);
    EXPECT_EQ(commandsSeen, 0);
    EXPECT_EQ(navigator.currentEntry(), "templates");
}

TEST(BackstageNavigator, SelectCommandFallsBackToRememberedThenFirstEnabled)
{
    TBackstageNavigator navigator;
    QWidget parent;
    navigator.createMenu(&parent, nullptr);
    navigator.addEntry("open", {}, "Open", {}, [](const QByteArray&) {});
    navigator.selectEntry("open", 1);
    auto make = [](int data, bool enabled) {
        auto* action = new QAction(QString::number(data));
        action->setCheckable(true);
        action->setData(data);
        action->setEnabled(enabled);
        return action;
    };
    navigator.setCommands("open", {make(1, false), make(2, true), make(3, true)});
    navigator.selectCommand(99);
    EXPECT_EQ(navigator.currentCommandData(), 2) << "first enabled";
    navigator.rememberCommand(3);
    navigator.selectCommand(1); // disabled
    EXPECT_EQ(navigator.currentCommandData(), 3) << "remembered";
}

TEST_F(BackstageView, ReturnInAPageIsConsumed)
{
    TBackstageView view(host, &window, nullptr);
    TCountingPage page(&view, "Open", true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&page, &press));
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(page.returns, 1);

    TBackstagePage plain(&view, true);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&plain, &again)) << "consumed, nothing done";
}

TEST_F(BackstageView, ExtendCyclesDockedSizesAndIsOffWhileFloating)
{
    TBackstageView view(host, &window, nullptr);
    view._show();
    EXPECT_EQ(view.dimension(), 1);
    view._Expand();
    EXPECT_EQ(view.dimension(), 2);
    view._Expand();
    EXPECT_EQ(view.dimension(), 3);
    view._Expand();
    EXPECT_EQ(view.dimension(), 1);
    view._ToggleFloat();
    EXPECT_EQ(view.dimension(), 0);
    EXPECT_TRUE(view.isWindow()) << "floating is a window of its own";
    EXPECT_FALSE(view.extendButton()->isEnabled());
    view._Expand();
    EXPECT_EQ(view.dimension(), 0);
    view._ToggleFloat();
    EXPECT_EQ(view.dimension(), 1);
    EXPECT_TRUE(view.extendButton()->isEnabled());
}

TEST_F(BackstageView, AClickOnTheHeaderHidesTheDockedView)
{
    TBackstageView view(host, &window, nullptr);
    view._show();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, view.headerHeight() + 20));
    EXPECT_TRUE(view.isVisible()) << "below the header";
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_FALSE(view.isVisible());
}

TEST_F(BackstageView, AnUnavailablePageGivesWayToTheFirstAvailable)
{
    TBackstageView view(host, &window, nullptr);
    auto* info = new TCountingPage(&view, "Info", false);
    auto* open = new TCountingPage(&view, "Open", true);
    view.addPage(info, {});
    view.addPage(open, {});
    view.showPage(info, false);
    view._show();
    EXPECT_EQ(view.currentPage(), open);
}

TEST_F(BackstageView, InnerStateRoundTripsAndDamageGivesDefaults)
{
    TBackstageInnerState saved;
    {
        TBackstageView view(host, &window, nullptr);
        view._show();
        view._Expand();
        saved = view.saveInnerState();
    }
    TBackstageView restored(host, &window, nullptr);
    restored.restoreInnerState(saved);
    EXPECT_EQ(restored.dimension(), 2);
    EXPECT_FALSE(restored.isVisible()) << "shown once the event loop resumes";
    QTRY_VERIFY(restored.isVisible());

    for (int cut : {0, 3, 9, int(saved.bytes.size()) - 5}) {
        SCOPED_TRACE(cut);
        TBackstageInnerState damaged = saved;
        damaged.bytes.truncate(cut);
        TBackstageView view(host, &window, nullptr);
        view.restoreInnerState(damaged);
        QCoreApplication::processEvents();
        EXPECT_GE(view.dimension(), 0);
        EXPECT_LE(view.dimension(), 3);
    }
}

} // namespace
