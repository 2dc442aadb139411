#pragma once

// A fixture whose tests share one thread pool of four workers, made for the
// suite and stopped after it.

#include "foundation/threads/thread_pool.h"

#include <gtest/gtest.h>

class TestPoolFixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pool = new TThreadPool(nullptr, kNormalThreadPriority, "TestPool");
        pool->setupThreads({4, 0}, BAWaitAllThreadsStarted(true));
    }
    static void TearDownTestSuite()
    {
        delete pool;
        pool = nullptr;
    }

    static inline TThreadPool* pool = nullptr;
};
