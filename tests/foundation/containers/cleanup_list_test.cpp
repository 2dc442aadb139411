#include "foundation/containers/cleanup_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(CleanupList, RunsLastAddedFirstThenEmpties)
{
    TCleanupList list;
    EXPECT_TRUE(list.isEmpty());
    std::string order;
    for (const char* name : {"A", "B", "C"})
        list.add([&order, name] { order += name; });
    EXPECT_EQ(list.size(), 3u);
    RunCleanupList(list);
    EXPECT_EQ(order, "CBA");
    EXPECT_TRUE(list.isEmpty());
    RunCleanupList(list); // nothing left to run
    EXPECT_EQ(order, "CBA");
}

TEST(CleanupList, ClearDestroysWithoutCalling)
{
    TCleanupList list;
    int calls = 0;
    auto token = std::make_shared<int>(0);
    list.add([&calls, token] { ++calls; });
    EXPECT_EQ(token.use_count(), 2);
    ClearCleanupList(list);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(CleanupList, AnEmptyCallableIsRefused)
{
    TCleanupList list;
    EXPECT_THROW(list.add({}), std::invalid_argument);
    EXPECT_TRUE(list.isEmpty());
}

// A throwing callable: the others still run, the list ends empty, and the
// exception passes on.
TEST(CleanupList, AThrowingCallableLeavesNothingUndone)
{
    TCleanupList list;
    std::string order;
    list.add([&order] { order += "A"; });
    list.add([] { throw std::runtime_error("cleanup failed"); });
    list.add([&order] { order += "C"; });
    EXPECT_THROW(RunCleanupList(list), std::runtime_error);
    EXPECT_EQ(order, "CA");
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
