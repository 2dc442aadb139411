#include "app_test_support.h"

#include "lib.qtx/source/application/quit_waits.h"
#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <string>

namespace {

// The text of the next modal box, closed at once.
class TBoxReader
{
public:
    TBoxReader()
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            timer->stop();
            timer->deleteLater();
            text = box->text();
            box->accept();
        });
        timer->start();
    }
    QString text;
};

class QuitTest : public ::testing::Test
{
protected:
    void TearDown() override { TestApplicationTasks().clear(); }
};

TEST_F(QuitTest, NoTaskNoDocumentMayQuit)
{
    EXPECT_TRUE(TheApplication()->canQuit(true));
}

TEST_F(QuitTest, RunningTasksRefuseQuietlyWithoutInteraction)
{
    TestApplicationTasks() = {"Render"};
    EXPECT_FALSE(TheApplication()->canQuit(false));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QuitTest, RefusalTextsForOneAndSeveralTasks)
{
    TestApplicationTasks() = {"Render"};
    {
        TBoxReader reader;
        EXPECT_FALSE(TheApplication()->canQuit(true));
        EXPECT_TRUE(reader.text.startsWith("A background process is currently running: ")) << reader.text.toStdString();
        EXPECT_TRUE(reader.text.contains(">Render</font>"));
        EXPECT_TRUE(reader.text.endsWith("<br><br>It is not possible to quit until this task is finished."));
    }
    TestApplicationTasks() = {"One", "Two", "Three"};
    TBoxReader reader;
    EXPECT_FALSE(TheApplication()->canQuit(true));
    const QString& text = reader.text;
    EXPECT_TRUE(text.contains("Some background processes are currently running:<br>")) << text.toStdString();
    EXPECT_EQ(text.count("<br>"), 5) << "one line per task, a blank line before the last sentence";
    EXPECT_TRUE(text.endsWith("It is not possible to quit until these tasks are finished."));
}

TEST_F(QuitTest, QuittingIsOneWaySilencesInputAndKeepsQueuedCalls)
{
    ExpectInFreshProcess([]() -> std::string {
        TApplication* application = TheApplication();
        int stages[3] = {0, 0, 0};
        QObject::connect(application, &TApplication::signalAboutToQuit_0, [&] { ++stages[0]; });
        QObject::connect(application, &TApplication::signalAboutToQuit_1, [&] { ++stages[1]; });
        QObject::connect(application, &TApplication::signalAboutToQuit_2, [&] { ++stages[2]; });
        application->initiateIrreversibleQuitting();
        application->initiateIrreversibleQuitting();
        if (stages[0] != 1 || stages[1] != 1 || stages[2] != 1 || !application->isQuitting())
            return "stage signals";

        struct TKeyWidget : QWidget
        {
            int keys = 0;
            void keyPressEvent(QKeyEvent*) override { ++keys; }
        } widget;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&widget, &key);
        if (widget.keys != 0)
            return "a key press reached the window";
        bool called = false;
        QMetaObject::invokeMethod(application, [&] { called = true; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        return called ? "" : "the queued call was swallowed";
    });
}

TEST_F(QuitTest, WaitForAnObjectDeletedDuringTheWait)
{
    auto* object = new QObject;
    QTimer::singleShot(30, object, [object] { object->deleteLater(); });
    QElapsedTimer clock;
    clock.start();
    WaitsUntilNotUsed(object);
    // The predicate holds all along here: two undisturbed passes of just over 25 ms.
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_LT(clock.elapsed(), 400);
}

TEST_F(QuitTest, WaitForTasksReturnsShortlyAfterTheLastEnds)
{
    TestApplicationTasks() = {"Render"};
    QTimer::singleShot(300, [] { TestApplicationTasks().clear(); });
    QElapsedTimer clock;
    clock.start();
    WaitsUntilAllTasksFinished();
    EXPECT_GE(clock.elapsed(), 390);
    EXPECT_LT(clock.elapsed(), 700);
}

} // namespace
