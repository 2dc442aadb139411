#include "base/counting_semaphore.h"
#include "base/iptr.h"
#include "base/string_object.h"
#include "base/update_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Halvorn;

namespace {

// A watched object that records updateDone.
class Watched : public FObject
{
public:
    void updateDone(int32 message) override { done.push_back(message); }
    std::vector<int32> done;
};

// A dependent that records what it is told and may act when told.
class Dependent : public FObject
{
public:
    void update(FUnknown* changed, int32 message) override
    {
        told.emplace_back(changed, message);
        if (onUpdate)
            onUpdate(changed, message);
    }
    std::vector<std::pair<FUnknown*, int32>> told;
    std::function<void(FUnknown*, int32)> onUpdate;

    std::vector<int32> messages() const
    {
        std::vector<int32> result;
        for (const auto& entry : told)
            result.push_back(entry.second);
        return result;
    }
};

class UpdateHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FObject::getUpdateHandler(), nullptr);
        handler = owned(new UpdateHandler);
        ASSERT_EQ(FObject::getUpdateHandler(), static_cast<IUpdateHandler*>(handler.get()));
    }
    void TearDown() override
    {
        handler.reset();
        EXPECT_EQ(FObject::getUpdateHandler(), nullptr);
    }

    IUpdateHandler* updates() { return handler.get(); }
    IDeferredUpdates* deferred() { return handler.get(); }

    IPtr<UpdateHandler> handler;
};

TEST_F(UpdateHandlerTest, OnlyTheFirstHandlerIsInstalled)
{
    IPtr<UpdateHandler> second = owned(new UpdateHandler);
    EXPECT_EQ(FObject::getUpdateHandler(), static_cast<IUpdateHandler*>(handler.get()));
    second.reset();
    EXPECT_EQ(FObject::getUpdateHandler(), static_cast<IUpdateHandler*>(handler.get()));
    EXPECT_STREQ(handler->className(), "UpdateHandler");
    void* obj = nullptr;
    ASSERT_EQ(handler->queryInterface(IDeferredUpdates::iid.toTUID(), &obj), S_OK);
    static_cast<IDeferredUpdates*>(obj)->release();
}

TEST_F(UpdateHandlerTest, ChangedTellsDependentsThenUpdateDone)
{
    Watched watched;
    Dependent a;
    Dependent b;
    watched.addDependent(&a);
    watched.addDependent(&b);
    watched.changed(5);
    EXPECT_EQ(a.told, (std::vector<std::pair<FUnknown*, int32>> {{&watched, 5}}));
    EXPECT_EQ(b.messages(), (std::vector<int32> {5}));
    EXPECT_EQ(watched.done, (std::vector<int32> {5}));
    watched.changed(kNoUpdateDoneMessage);
    EXPECT_EQ(a.messages(), (std::vector<int32> {5, 2}));
    EXPECT_EQ(watched.done, (std::vector<int32> {5}));
    watched.removeDependent(&a);
    watched.removeDependent(&b);
}

TEST_F(UpdateHandlerTest, DeliveryWithoutDependents)
{
    Watched watched;
    EXPECT_EQ(updates()->deliverUpdate(&watched, 4), S_FALSE);
    EXPECT_EQ(updates()->deliverUpdate(&watched, kNoUpdateDoneMessage), S_FALSE);
    EXPECT_EQ(watched.done, (std::vector<int32> {4}));
    EXPECT_EQ(updates()->deliverUpdate(nullptr, 4), S_FALSE);
    EXPECT_EQ(updates()->addDependent(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(updates()->addDependent(&watched, nullptr), S_FALSE);
    EXPECT_EQ(updates()->removeDependent(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(deferred()->cancelQueuedUpdates(nullptr), S_FALSE);
}

TEST_F(UpdateHandlerTest, QueuedPairsAreUniqueAndDeliveredInOrder)
{
    Watched watched;
    Dependent dependent;
    watched.addDependent(&dependent);
    watched.deferUpdate(1);
    watched.deferUpdate(1);
    watched.deferUpdate(3);
    EXPECT_TRUE(dependent.told.empty());
    EXPECT_TRUE(watched.done.empty());
    EXPECT_EQ(deferred()->deliverQueuedUpdates(nullptr), S_OK);
    EXPECT_EQ(dependent.messages(), (std::vector<int32> {1, 3}));
    EXPECT_EQ(watched.done, (std::vector<int32> {1, 3}));
    deferred()->deliverQueuedUpdates(nullptr);
    EXPECT_EQ(dependent.messages(), (std::vector<int32> {1, 3}));
    watched.removeDependent(&dependent);
}

TEST_F(UpdateHandlerTest, QueueingWithoutDependentsCallsUpdateDoneAtOnce)
{
    Watched watched;
    watched.deferUpdate(6);
    watched.deferUpdate(kNoUpdateDoneMessage);
    EXPECT_EQ(watched.done, (std::vector<int32> {6}));
    Dependent late;
    watched.addDependent(&late);
    deferred()->deliverQueuedUpdates(nullptr);
    EXPECT_TRUE(late.told.empty());
    watched.removeDependent(&late);
}

TEST_F(UpdateHandlerTest, RemovingTheLastDependentDropsQueuedPairs)
{
    Watched watched;
    Dependent dependent;
    watched.addDependent(&dependent);
    watched.deferUpdate(1);
    watched.removeDependent(&dependent);
    watched.addDependent(&dependent);
    deferred()->deliverQueuedUpdates(nullptr);
    EXPECT_TRUE(dependent.told.empty());

    watched.deferUpdate(2);
    EXPECT_EQ(deferred()->cancelQueuedUpdates(&watched), S_OK);
    deferred()->deliverQueuedUpdates(&watched);
    EXPECT_TRUE(dependent.told.empty());
    watched.removeDependent(&dependent);
}

TEST_F(UpdateHandlerTest, AddedTwiceToldTwiceRemovedOnce)
{
    Watched watched;
    Dependent dependent;
    watched.addDependent(&dependent);
    watched.addDependent(&dependent);
    watched.changed(1);
    EXPECT_EQ(dependent.messages(), (std::vector<int32> {1, 1}));
    watched.removeDependent(&dependent);
    watched.changed(2);
    EXPECT_EQ(dependent.messages(), (std::vector<int32> {1, 1}));
}

TEST_F(UpdateHandlerTest, RemovalDuringDeliverySkipsDependentsNotYetTold)
{
    Watched watched;
    Dependent first;
    Dependent second;
    first.onUpdate = [&](FUnknown*, int32) { watched.removeDependent(&second); };
    watched.addDependent(&first);
    watched.addDependent(&second);
    watched.changed(1);
    EXPECT_EQ(first.messages(), (std::vector<int32> {1}));
    EXPECT_TRUE(second.told.empty());
    watched.removeDependent(&first);
}

TEST_F(UpdateHandlerTest, RemovalFromEveryObject)
{
    Watched a;
    Watched b;
    Dependent dependent;
    a.addDependent(&dependent);
    b.addDependent(&dependent);
    EXPECT_EQ(updates()->removeDependent(nullptr, &dependent), S_OK);
    a.changed(1);
    b.changed(1);
    EXPECT_TRUE(dependent.told.empty());
}

TEST_F(UpdateHandlerTest, QueuedDeliveryDuringADelivery)
{
    for (bool forAll : {true, false}) {
        Watched a;
        Watched b;
        Dependent ofA;
        Dependent ofB;
        a.addDependent(&ofA);
        b.addDependent(&ofB);
        a.deferUpdate(7);
        b.deferUpdate(8);
        ofA.onUpdate = [&](FUnknown*, int32 message) {
            if (message == 1)
                deferred()->deliverQueuedUpdates(forAll ? nullptr : static_cast<FUnknown*>(&a));
        };
        a.changed(1);
        if (forAll) {
            // B's pair is delivered, A's (whose delivery runs) is kept for later.
            EXPECT_EQ(ofB.messages(), (std::vector<int32> {8}));
            EXPECT_EQ(ofA.messages(), (std::vector<int32> {1}));
            deferred()->deliverQueuedUpdates(nullptr);
            EXPECT_EQ(ofA.messages(), (std::vector<int32> {1, 7}));
        } else {
            // Asking for A alone during A's delivery drops A's pair.
            EXPECT_EQ(ofA.messages(), (std::vector<int32> {1}));
            deferred()->deliverQueuedUpdates(nullptr);
            EXPECT_EQ(ofA.messages(), (std::vector<int32> {1}));
            EXPECT_EQ(ofB.messages(), (std::vector<int32> {8}));
        }
        a.removeDependent(&ofA);
        b.removeDependent(&ofB);
    }
}

TEST_F(UpdateHandlerTest, InterfaceViewsOfOneObjectShareTheList)
{
    IPtr<StringObject> object = owned(new StringObject);
    void* holderView = nullptr;
    ASSERT_EQ(object->queryInterface(IStringHolder::iid.toTUID(), &holderView), S_OK);
    auto* holder = static_cast<IStringHolder*>(holderView);
    ASSERT_NE(static_cast<void*>(holder), static_cast<void*>(object.get()));
    Dependent dependent;
    EXPECT_EQ(updates()->addDependent(holder, &dependent), S_OK);
    FObject* asObject = object.get();
    EXPECT_EQ(updates()->deliverUpdate(asObject, 3), S_OK);
    ASSERT_EQ(dependent.told.size(), 1u);
    EXPECT_EQ(dependent.told[0].first, static_cast<FUnknown*>(asObject));
    updates()->removeDependent(asObject, &dependent);
    holder->release();
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST_F(UpdateHandlerTest, DeliveryTellsAtMostTheLimit)
{
    Watched watched;
    std::vector<std::unique_ptr<Dependent>> dependents;
    for (int32 i = 0; i < UpdateHandler::kMaxDependents + 1; ++i) {
        dependents.push_back(std::make_unique<Dependent>());
        watched.addDependent(dependents.back().get());
    }
    watched.changed(1);
    int32 told = 0;
    for (const auto& dependent : dependents)
        told += static_cast<int32>(dependent->told.size());
    EXPECT_EQ(told, UpdateHandler::kMaxDependents);
    EXPECT_TRUE(dependents.back()->told.empty());
    updates()->removeDependent(&watched, nullptr);
}

// Deliveries on two threads that end in the other order than they began: each
// keeps its own protection against removals.
TEST_F(UpdateHandlerTest, DeliveriesOnTwoThreadsEndInAnyOrder)
{
    Watched x;
    Watched y;
    Dependent holdX;
    Dependent holdY;
    Dependent laterY;
    CountingSemaphore inX(0);
    CountingSemaphore inY(0);
    CountingSemaphore releaseX(0);
    CountingSemaphore releaseY(0);
    holdX.onUpdate = [&](FUnknown*, int32) {
        inX.release(1);
        releaseX.wait(-1);
    };
    holdY.onUpdate = [&](FUnknown*, int32) {
        inY.release(1);
        releaseY.wait(-1);
    };
    x.addDependent(&holdX);
    y.addDependent(&holdY);
    y.addDependent(&laterY);

    std::thread deliverX([&] { x.changed(1); });
    inX.wait(-1);
    std::thread deliverY([&] { y.changed(1); });
    inY.wait(-1);
    releaseX.release(1); // X's delivery, begun first, ends first
    deliverX.join();
    y.removeDependent(&laterY); // Y's delivery is still running
    releaseY.release(1);
    deliverY.join();
    EXPECT_TRUE(laterY.told.empty());
    x.removeDependent(&holdX);
    y.removeDependent(&holdY);
}

} // namespace
