// SIGTERM, SIGINT and SIGHUP reach the event loop as a quit request instead
// of ending the process; a second one of the same kind still ends it.
#include "lib.qtx/source/application/quit_signals.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <csignal>
#include <vector>

namespace {

bool DefaultActionIsOn(int signalNumber)
{
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

// Events until the watcher reported count signals, at most five seconds.
std::vector<int> Requests(TQuitSignalWatcher& watcher, size_t count)
{
    std::vector<int> received;
    QEventLoop loop;
    QObject::connect(&watcher, &TQuitSignalWatcher::signalQuitRequested, &loop, [&](int signalNumber) {
        received.push_back(signalNumber);
        if (received.size() >= count)
            loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (received.size() < count)
        loop.exec();
    return received;
}

class QuitSignals : public ::testing::Test
{
protected:
    void TearDown() override { RemoveQuitSignalHandlers(); }
};

TEST_F(QuitSignals, EachSignalBecomesOneQuitRequest)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ASSERT_TRUE(DefaultActionIsOn(signalNumber)) << signalNumber;
    InstallQuitSignalHandlers();
    ASSERT_TRUE(QuitSignalHandlersInstalled());
    // Sent before anyone reads: the request waits for the event loop.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ASSERT_EQ(raise(signalNumber), 0);
    TQuitSignalWatcher watcher;
    EXPECT_EQ(Requests(watcher, 3), (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));

    RemoveQuitSignalHandlers();
    EXPECT_FALSE(QuitSignalHandlersInstalled());
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_TRUE(DefaultActionIsOn(signalNumber)) << signalNumber;
}

void RaiseTwice(int signalNumber)
{
    InstallQuitSignalHandlers();
    raise(signalNumber); // the quit request
    raise(signalNumber); // the quit hangs: this one ends the process
    std::_Exit(0);
}

TEST_F(QuitSignals, ASecondSignalOfTheSameKindEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(RaiseTwice(signalNumber), testing::KilledBySignal(signalNumber), "") << signalNumber;
}

void RaiseTwoKinds()
{
    InstallQuitSignalHandlers();
    raise(SIGHUP); // the terminal went away
    raise(SIGTERM); // and the session ends: still one quit in progress
    std::_Exit(7);
}

TEST_F(QuitSignals, SignalsOfDifferentKindsOnlyAskToQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RaiseTwoKinds(), testing::ExitedWithCode(7), "");
}

} // namespace
