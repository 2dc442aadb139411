#include "foundation/events/event_type_id.h"

#include <QtCore/QEvent>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct TOrderA
{
};
struct TOrderB
{
};
struct TNeverRegistered
{
};
struct TRacedType
{
};

// Cached the way source files cache the ids of the types they use.
int64_t cachedIdOfA = 0;
const int64_t registeredAtStart = GetEventTypeId(&cachedIdOfA, typeid(TOrderA));

} // namespace

TEST(EventTypeIdTest, SameTypeSameIdDifferentTypesDifferentIds)
{
    EXPECT_EQ(cachedIdOfA, registeredAtStart);
    EXPECT_GE(cachedIdOfA, int64_t(1) << 32);

    int64_t slot = 0;
    EXPECT_EQ(GetEventTypeId(&slot, typeid(TOrderA)), cachedIdOfA);
    EXPECT_EQ(slot, cachedIdOfA);

    const int64_t idOfB = GetEventTypeId(nullptr, typeid(TOrderB));
    EXPECT_NE(idOfB, 0);
    EXPECT_NE(idOfB, cachedIdOfA);
    EXPECT_EQ(GetEventTypeId(nullptr, typeid(TOrderB)), idOfB);

    EXPECT_EQ(FindEventTypeId(typeid(TOrderA)), cachedIdOfA);
    EXPECT_EQ(FindEventTypeId(typeid(TOrderB)), idOfB);
}

TEST(EventTypeIdTest, FindNeverAssigns)
{
    EXPECT_EQ(FindEventTypeId(typeid(TNeverRegistered)), 0);
    EXPECT_EQ(FindEventTypeId(typeid(TNeverRegistered)), 0);
}

TEST(EventTypeIdTest, ConcurrentFirstRequestsAgree)
{
    std::vector<int64_t> ids(8);
    std::vector<std::thread> threads;
    for (int64_t& id : ids)
        threads.emplace_back([&id] { id = GetEventTypeId(nullptr, typeid(TRacedType)); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_EQ(FindEventTypeId(typeid(TRacedType)), ids.front());
}

TEST(EventTypeIdTest, QtEventTypeIsRegisteredOnce)
{
    std::atomic<int> slot{-1};
    const int type = RegisterEventTypeOnce(slot);
    EXPECT_GE(type, int(QEvent::User));
    EXPECT_LE(type, int(QEvent::MaxUser));
    EXPECT_EQ(slot.load(), type);
    EXPECT_EQ(RegisterEventTypeOnce(slot), type);

    std::atomic<int> other{-1};
    EXPECT_NE(RegisterEventTypeOnce(other), type);

    std::atomic<int> raced{-1};
    std::vector<int> types(8);
    std::vector<std::thread> threads;
    for (int& t : types)
        threads.emplace_back([&t, &raced] { t = RegisterEventTypeOnce(raced); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<int>(types.begin(), types.end()).size(), 1u);
    EXPECT_EQ(raced.load(), types.front());
}
