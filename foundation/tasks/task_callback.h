#pragma once

// Completion callbacks: a counted record that delivers (data, extra, ok)
// either at once or on the thread of a target object, after Qt's connection
// types: -1 never, 0 automatic (at once when the caller runs on the
// target's thread, else queued), 1 direct, other values queued as Qt
// defines them. Without a target, queued deliveries go to the calling
// thread's event loop. A queued delivery holds its own reference to the
// record until it has run or Qt has discarded it; a target destroyed before
// the delivery runs gets nothing.
//
// Two forms differ in the extra argument: the context form passes a TAny
// that holds the record's shared context; the source form passes a counted
// reference to the finished object (a wait group, for example).

#include "foundation/containers/any.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QObject;

class TTaskCallback : public TRefCounted<TAtomicReferenceCounter>
{
public:
    static constexpr int32_t kNeverDeliver = -1;
    static constexpr int32_t kAutoDelivery = 0;
    static constexpr int32_t kDirectDelivery = 1;

    virtual ~TTaskCallback();
    TTaskCallback(const TTaskCallback&) = delete;
    TTaskCallback& operator=(const TTaskCallback&) = delete;

    QObject* target() const { return m_target.data(); }
    int32_t connectionType() const { return m_connectionType; }

protected:
    TTaskCallback(QObject* target, int32_t connectionType);

    // Runs call now or queues it (with a reference to this record) on the
    // target's thread. An empty function raises std::bad_function_call on
    // the delivering thread, also for a queued delivery.
    template <typename Call>
    void dispatch(bool hasFunction, Call&& call)
    {
        if (m_connectionType == kNeverDeliver)
            return;
        if (!hasFunction)
            throwEmptyFunction();
        if (m_connectionType == kDirectDelivery || runsHereAutomatically()) {
            call();
            return;
        }
        post([self = TRetainPtr<TTaskCallback>(this), call = std::forward<Call>(call)]() mutable { call(); });
    }

private:
    [[noreturn]] static void throwEmptyFunction();
    bool runsHereAutomatically() const;
    void post(std::function<void()> call);

    QPointer<QObject> m_target;
    const bool m_hasTarget;
    const int32_t m_connectionType;
};

class TTaskContextCallback final : public TTaskCallback
{
public:
    using TFunction = std::function<void(void* data, TAny context, bool ok)>;

    static TRetainPtr<TTaskContextCallback> create(TFunction function, std::shared_ptr<TAny> context,
                                                   QObject* target, int32_t connectionType);

    // The function gets a fresh TAny holding a copy of the shared context.
    void deliver(void* data, bool ok);
    bool hasFunction() const { return bool(m_function); }
    const std::shared_ptr<TAny>& context() const { return m_context; }

private:
    TTaskContextCallback(TFunction function, std::shared_ptr<TAny> context, QObject* target, int32_t connectionType)
        : TTaskCallback(target, connectionType)
        , m_function(std::move(function))
        , m_context(std::move(context))
    {
    }

    const TFunction m_function;
    const std::shared_ptr<TAny> m_context;
};

// Source is a counted reference (a TRetainPtr) to the finished object.
template <typename Source>
class TTaskSourceCallback final : public TTaskCallback
{
public:
    using TFunction = std::function<void(void* data, const Source& source, bool ok)>;

    static TRetainPtr<TTaskSourceCallback> create(TFunction function, QObject* target, int32_t connectionType)
    {
        return TRetainPtr<TTaskSourceCallback>(new TTaskSourceCallback(std::move(function), target, connectionType));
    }

    // A queued delivery keeps its own copy of source.
    void deliver(void* data, const Source& source, bool ok)
    {
        dispatch(bool(m_function), [this, data, source, ok] { m_function(data, source, ok); });
    }
    bool hasFunction() const { return bool(m_function); }

private:
    TTaskSourceCallback(TFunction function, QObject* target, int32_t connectionType)
        : TTaskCallback(target, connectionType)
        , m_function(std::move(function))
    {
    }

    const TFunction m_function;
};
