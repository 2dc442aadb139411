#pragma once

// LockFree::TPointerPool: a pool of intrusively counted objects for the
// audio threads. The stock and the per-thread stacks are those of
// LockFree::TValuePool and hold the objects by owning pointer; an object
// whose last reference goes comes back through recycle, unless it was made
// in an older generation of the pool, and then it is deleted. A new
// generation drops the pooled objects; those in use become stale.
//
// Threads: the owner sets the pool up and changes generation on one thread
// (the main thread) while no other thread takes; take and recycle run on
// any thread that has its stack, without locks.

#include "audio_types/value_pool.h"
#include "foundation/containers/object_id.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace LockFree {

template <class T>
class TPointerPool
{
public:
    using TFactory = std::function<T*(MpMcObjectPool::EObjectCreationContext)>;

    explicit TPointerPool(QByteArray name)
        : m_values(std::move(name))
        , m_generation(uint64_t(NewUniqueId()))
    {
        m_values.setCreator([this](MpMcObjectPool::EObjectCreationContext context) {
            return TOwned(m_factory ? m_factory(context) : nullptr);
        });
    }
    TPointerPool(const TPointerPool&) = delete;
    TPointerPool& operator=(const TPointerPool&) = delete;
    virtual ~TPointerPool() = default;

    void setFactory(TFactory factory) { m_factory = std::move(factory); }
    const QByteArray& name() const noexcept { return m_values.name(); }
    uint64_t generation() const noexcept { return m_generation.load(std::memory_order_acquire); }

    // Owner thread: a new generation; the pooled objects are deleted.
    void startNewGeneration()
    {
        m_generation.store(uint64_t(NewUniqueId()), std::memory_order_release);
        m_values.clear();
    }
    // Owner thread: puts a made object into the shared stock.
    void push(T* object) { m_values.pushStock(TOwned(object)); }
    int32_t stockCount() { return m_values.stockCount(); }
    // A threshold above 0 asks the main thread for that many more objects
    // when the stock runs low.
    void setLowStockThreshold(int32_t threshold) { m_values.setLowStockCompensation({}, threshold); }
    int32_t lowStockThreshold() const noexcept { return m_values.lowStockThreshold(); }
    // Owner thread: the stacks of the first threads, made in advance.
    void createThreadStacksAhead() { m_values.createSpareStacks(); }
    // The calling thread's stack; a thread attaches once before real-time work.
    void attachCurrentThread() { m_values.currentThreadStack(); }

    // A counted reference to a pooled object (made at once when the pool is
    // empty, which the value pool logs). real-time once the thread is attached
    TRetainPtr<T> take()
    {
        TOwned owned;
        m_values.takeOne(owned);
        return TRetainPtr<T>(owned.release());
    }

    // The last reference of an object made by this pool went: back into the
    // pool, or deleted when stale or when there is no room.
    // real-time once the thread is attached (a stale object is deleted)
    void recycle(T* object, uint64_t generation)
    {
        if (generation != this->generation()) {
            delete object;
            return;
        }
        TOwned owned(object);
        if (!m_values.giveBack(owned))
            owned.reset();
    }

private:
    // Owns one object while it sits in the pool.
    class TOwned
    {
    public:
        TOwned() noexcept = default;
        explicit TOwned(T* object) noexcept
            : m_object(object)
        {
        }
        TOwned(TOwned&& other) noexcept
            : m_object(std::exchange(other.m_object, nullptr))
        {
        }
        TOwned& operator=(TOwned&& other) noexcept
        {
            if (this != &other)
                delete std::exchange(m_object, std::exchange(other.m_object, nullptr));
            return *this;
        }
        TOwned(const TOwned&) = delete;
        TOwned& operator=(const TOwned&) = delete;
        ~TOwned() { delete m_object; }

        T* release() noexcept { return std::exchange(m_object, nullptr); }
        void reset() noexcept { delete std::exchange(m_object, nullptr); }

    private:
        T* m_object = nullptr;
    };

    TValuePool<TOwned> m_values;
    TFactory m_factory;
    std::atomic<uint64_t> m_generation;
};

} // namespace LockFree
