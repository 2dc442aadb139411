#include "foundation/threads/work_thread.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TWork
{
    int calls = 0;
    int64_t argument = -1;
    QString threadName;
    bool throws = false;
};

void DoWork(void* userData, int64_t argument)
{
    auto* work = static_cast<TWork*>(userData);
    ++work->calls;
    work->argument = argument;
    work->threadName = QThread::currentThread()->objectName();
    if (work->throws)
        throw std::runtime_error("work failure");
}

TEST(WorkThreadTest, RunsTheFunctionOnceWithItsDataOnWorkThread)
{
    for (bool throws : {false, true}) {
        TWork work;
        work.throws = throws;
        TWorkThread thread(&DoWork, &work);
        EXPECT_EQ(thread.name(), "WorkThread");
        thread.startWithPriority(kNormalThreadPriority);
        ASSERT_TRUE(WaitForThread(&thread, 10000));
        EXPECT_EQ(work.calls, 1);
        EXPECT_EQ(work.argument, 0);
        EXPECT_EQ(work.threadName, "WorkThread");
    }
}

TEST(WorkThreadTest, WithoutFunctionTheThreadEnds)
{
    TWorkThread thread(nullptr, nullptr);
    thread.startWithPriority(kNormalThreadPriority);
    EXPECT_TRUE(WaitForThread(&thread, 10000));
}

} // namespace
