#include "foundation/tasks/task_callback.h"

#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct TDelivery
{
    std::atomic<int> calls{0};
    std::atomic<QThread*> thread{nullptr};
    std::atomic<void*> data{nullptr};
    std::atomic<bool> ok{false};
};

TRetainPtr<TTaskContextCallback> Recording(TDelivery& delivery, QObject* target, int32_t type)
{
    return TTaskContextCallback::create(
        [&delivery](void* data, TAny, bool ok) {
            delivery.data = data;
            delivery.ok = ok;
            delivery.thread = QThread::currentThread();
            delivery.calls.fetch_add(1);
        },
        nullptr, target, type);
}

// Where and when a delivery runs, by connection type and delivering thread.
TEST(TaskCallback, DeliveryFollowsTheConnectionType)
{
    enum EWhen { Never, Before, Later };
    struct TCase
    {
        const char* name;
        int32_t type;
        bool fromOtherThread;
        bool withTarget;
        EWhen when;
        bool onTargetThread; // else on the delivering thread
    };
    const TCase cases[] = {
        {"never, here", -1, false, true, Never, false},
        {"never, elsewhere", -1, true, true, Never, false},
        {"direct, elsewhere", 1, true, true, Before, false},
        {"automatic on the target's thread", 0, false, true, Before, true},
        {"automatic from another thread", 0, true, true, Later, true},
        {"queued on the target's thread", 2, false, true, Later, true},
        {"automatic without target", 0, true, false, Before, false},
        {"queued without target, on the main thread", 2, false, false, Later, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QObject target;
        TDelivery delivery;
        TRetainPtr<TTaskContextCallback> callback = Recording(delivery, c.withTarget ? &target : nullptr, c.type);
        int seenBeforeReturn = -1;
        QThread* deliveringThread = QThread::currentThread();
        auto deliver = [&] {
            callback->deliver(&target, true);
            seenBeforeReturn = delivery.calls.load();
        };
        if (c.fromOtherThread) {
            std::thread other([&] {
                deliveringThread = QThread::currentThread();
                deliver();
            });
            other.join();
        } else {
            deliver();
        }
        if (c.when == Never) {
            QCoreApplication::processEvents(); // nothing may arrive later either
            EXPECT_EQ(delivery.calls.load(), 0);
            continue;
        }
        EXPECT_EQ(seenBeforeReturn, c.when == Before ? 1 : 0);
        ASSERT_TRUE(PumpUntil([&] { return delivery.calls.load() == 1; }));
        EXPECT_EQ(delivery.thread.load(), c.onTargetThread ? QThread::currentThread() : deliveringThread);
        EXPECT_EQ(delivery.data.load(), &target);
        EXPECT_TRUE(delivery.ok.load());
    }
}

TEST(TaskCallback, AQueuedDeliveryKeepsTheRecordUntilItRan)
{
    QObject target;
    TDelivery delivery;
    TRetainPtr<TTaskContextCallback> callback = Recording(delivery, &target, 2);
    callback->deliver(nullptr, false);
    EXPECT_EQ(callback->referenceCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return delivery.calls.load() == 1; }));
    EXPECT_FALSE(delivery.ok.load());
    EXPECT_EQ(callback->referenceCount(), 1);
}

TEST(TaskCallback, ATargetGoneBeforeTheDeliveryGetsNothing)
{
    TDelivery delivery;
    auto target = std::make_unique<QObject>();
    TRetainPtr<TTaskContextCallback> callback = Recording(delivery, target.get(), 2);
    callback->deliver(nullptr, true);
    target.reset(); // Qt discards the queued call and its references
    EXPECT_EQ(callback->referenceCount(), 1);
    callback->deliver(nullptr, true); // and later deliveries go nowhere
    QCoreApplication::processEvents();
    EXPECT_EQ(delivery.calls.load(), 0);
}

TEST(TaskCallback, TheContextFormPassesTheSharedContext)
{
    auto context = std::make_shared<TAny>(QStringLiteral("context"));
    std::shared_ptr<TAny> seen;
    long useCountDuringCall = 0;
    TRetainPtr<TTaskContextCallback> callback = TTaskContextCallback::create(
        [&](void*, TAny passed, bool) {
            ASSERT_TRUE(passed.holds<std::shared_ptr<TAny>>());
            seen = *passed.get<std::shared_ptr<TAny>>();
            useCountDuringCall = context.use_count();
        },
        context, nullptr, TTaskCallback::kDirectDelivery);
    callback->deliver(nullptr, true);
    EXPECT_EQ(seen, context);
    EXPECT_EQ(*seen->get<QString>(), QStringLiteral("context"));
    EXPECT_EQ(useCountDuringCall, 4); // here, the record, the passed copy, seen
    EXPECT_EQ(context.use_count(), 3); // the passed copy is gone after the call
}

// A counted object that stands for the finished source of a callback.
class TSource : public TRefCounted<TAtomicReferenceCounter>
{
};

TEST(TaskCallback, TheSourceFormKeepsACountedSourceWhileQueued)
{
    using TCallback = TTaskSourceCallback<TRetainPtr<TSource>>;
    QObject target;
    TRetainPtr<TSource> source(new TSource);
    TSource* seen = nullptr;
    TRetainPtr<TCallback> callback = TCallback::create(
        [&seen](void*, const TRetainPtr<TSource>& passed, bool) { seen = passed.get(); }, &target, 2);
    callback->deliver(nullptr, source, true);
    EXPECT_EQ(source->referenceCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return seen != nullptr; }));
    EXPECT_EQ(seen, source.get());
    EXPECT_EQ(source->referenceCount(), 1);
}

TEST(TaskCallback, AnEmptyFunctionRaisesWhereItIsDelivered)
{
    QObject target;
    for (const int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        TRetainPtr<TTaskContextCallback> callback = TTaskContextCallback::create({}, nullptr, &target, type);
        EXPECT_FALSE(callback->hasFunction());
        EXPECT_THROW(callback->deliver(nullptr, true), std::bad_function_call);
    }
    TRetainPtr<TTaskContextCallback> never = TTaskContextCallback::create({}, nullptr, &target, -1);
    EXPECT_NO_THROW(never->deliver(nullptr, true));
}

} // namespace
