#include "foundation/tasks/task_scope.h"

#include "foundation/threads/thread_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

char keyObjectA;
char keyObjectB;
const void* const keyA = &keyObjectA;
const void* const keyB = &keyObjectB;

TTaskScope* Find(const void* key)
{
    return FindTaskScope(CurrentThreadContext().taskScopes, key);
}

TEST(TaskScopeTest, NestedScopesOfOneKeyFindTheInnerThenTheOuter)
{
    {
        TTaskScope outer(keyA);
        EXPECT_EQ(Find(keyA), &outer);
        {
            TTaskScope other(keyB);
            TTaskScope inner(keyA);
            EXPECT_EQ(Find(keyA), &inner);
            EXPECT_EQ(Find(keyB), &other);
        }
        EXPECT_EQ(Find(keyA), &outer);
        EXPECT_EQ(Find(keyB), nullptr);
    }
    EXPECT_EQ(Find(keyA), nullptr);
    EXPECT_TRUE(CurrentThreadContext().taskScopes.isEmpty());
}

TEST(TaskScopeTest, InactiveOrNullScopeIsNeverFound)
{
    const int before = CurrentThreadContext().taskScopes.size();
    {
        TTaskScope inactive(keyA, false);
        TTaskScope nullKey(nullptr);
        EXPECT_EQ(inactive.depth(), 0);
        EXPECT_EQ(Find(keyA), nullptr);
        EXPECT_EQ(Find(nullptr), nullptr);
        EXPECT_EQ(CurrentThreadContext().taskScopes.size(), before);
        inactive.enter();
        EXPECT_EQ(Find(keyA), nullptr);
    }
    EXPECT_EQ(CurrentThreadContext().taskScopes.size(), before);
}

TEST(TaskScopeTest, ReenteringCountsWithoutPushingAgain)
{
    {
        TTaskScope scope(keyA, true);
        scope.enter();
        EXPECT_EQ(scope.depth(), 2);
        EXPECT_EQ(CurrentThreadContext().taskScopes.size(), 1);
        scope.leave();
        EXPECT_EQ(Find(keyA), &scope); // still registered until the count is 0
        scope.leave();
        EXPECT_EQ(Find(keyA), nullptr);
        scope.leave(); // one leave too many does nothing
        EXPECT_EQ(scope.depth(), 0);
    }
    EXPECT_TRUE(CurrentThreadContext().taskScopes.isEmpty());
}

TEST(TaskScopeTest, SeventeenNestedScopesMoveToTheHeapAndAreAllFound)
{
    std::vector<int> keys(17);
    std::vector<std::unique_ptr<TTaskScope>> scopes;
    for (int& key : keys)
        scopes.push_back(std::make_unique<TTaskScope>(&key));
    EXPECT_GT(CurrentThreadContext().taskScopes.capacity(), 16);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Find(&keys[i]), scopes[i].get()) << i;
    while (!scopes.empty())
        scopes.pop_back(); // innermost first
    EXPECT_TRUE(CurrentThreadContext().taskScopes.isEmpty());
}

TEST(TaskScopeTest, ScopeMarksOnlyItsOwnThread)
{
    TTaskScope scope(keyA);
    TTaskScope* seenElsewhere = &scope;
    std::thread other([&] { seenElsewhere = Find(keyA); });
    other.join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(Find(keyA), &scope);
}

} // namespace
