#pragma once

// LockFree::TValuePool keeps a stock of ready-made values of a movable type
// so that real-time threads can take and give back values without
// allocating and without waiting for a lock.
//
// Every thread that uses a pool gets a private stack of nodes. A take is
// served from the shared stock when its try-lock is free, else from the
// private stack; a give-back goes to the private stack first. Whoever holds
// the stock lock also brings its private stack back to batchSize full and
// batchSize empty nodes. When the stock runs low the pool asks the main
// thread for more; the main thread hands them over through a mutex-guarded
// delivery stack that the real-time side merges only after it has seen the
// ready flag. Only an empty pool makes a value on the taking thread, and
// that emergency is logged.

#include "source/shared/flex_vector.h"
#include "source/shared/inline_array.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>
#include <utility>

namespace MpMcObjectPool {

// Why the creator is asked for a value.
enum class EObjectCreationContext : int32_t {
    NewThreadStack = 1,
    LowStockCompensation = 2,
    Emergency = 3,
};

} // namespace MpMcObjectPool

namespace LockFree {

// Queues a refill on the main thread. The default posts a queued call to
// the application object when one exists and drops the request otherwise;
// the main-thread message machinery may install its own.
using TRefillPoster = void (*)(std::function<void()> refill);
// Null restores the default.
void SetRefillPoster(TRefillPoster poster);
void PostRefill(std::function<void()> refill);

// A new process-unique id for a pool (never 0).
uint64_t NewValuePoolId() noexcept;
// The operating system's id of the calling thread, cached per thread.
uint64_t CurrentThreadKey() noexcept;
// Writes "<what> <name>" at information level to "Log.Memory" when enabled there.
void LogPoolInfo(const char* what, const QByteArray& name);

struct TValuePoolTestAccess;

namespace ValuePool {

template<class T>
struct TNode
{
    TNode* next = nullptr;
    // A node taken out of the full list keeps its moved-from value.
    bool hasValue = false;
    alignas(T) unsigned char storage[sizeof(T)];

    TNode() noexcept = default;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    ~TNode()
    {
        if (hasValue)
            value().~T();
    }

    T& value() noexcept { return *std::launder(reinterpret_cast<T*>(storage)); }
    void put(T&& item)
    {
        if (hasValue) {
            value() = std::move(item);
        } else {
            ::new (static_cast<void*>(storage)) T(std::move(item));
            hasValue = true;
        }
    }
};

// One cache line; a thread's private stack, the shared stock or the delivery.
template<class T>
struct alignas(64) TStack
{
    using Node = TNode<T>;

    Node* emptyNodes = nullptr;
    Node* fullNodes = nullptr;
    int32_t emptyCount = 0;
    int32_t fullCount = 0;
    // Empty nodes this stack allocated itself while values were pushed with a node limit.
    int32_t nodeCount = 0;

    TStack() noexcept = default;
    TStack(const TStack&) = delete;
    TStack& operator=(const TStack&) = delete;
    ~TStack() { clear(); }

    void clear() noexcept
    {
        freeList(std::exchange(emptyNodes, nullptr));
        freeList(std::exchange(fullNodes, nullptr));
        emptyCount = fullCount = nodeCount = 0;
    }

    void swap(TStack& other) noexcept
    {
        std::swap(emptyNodes, other.emptyNodes);
        std::swap(fullNodes, other.fullNodes);
        std::swap(emptyCount, other.emptyCount);
        std::swap(fullCount, other.fullCount);
        std::swap(nodeCount, other.nodeCount);
    }

    // Allocates a full node for the value and, while nodeCount is below the
    // limit, an empty node beside it. Not for real-time use.
    void pushNew(T&& value, int32_t nodeLimit)
    {
        auto* full = new Node;
        full->put(std::move(value));
        pushFull(full);
        if (nodeCount < nodeLimit) {
            pushEmpty(new Node);
            ++nodeCount;
        }
    }

    Node* popFull() noexcept { return pop(fullNodes, fullCount); }
    Node* popEmpty() noexcept { return pop(emptyNodes, emptyCount); }
    void pushFull(Node* node) noexcept { push(fullNodes, fullCount, node); }
    void pushEmpty(Node* node) noexcept { push(emptyNodes, emptyCount, node); }

    bool isBalanced(int32_t batchSize) const noexcept { return fullCount == batchSize && emptyCount == batchSize; }

    // Appends the full nodes of other after its own; other keeps no full nodes.
    void appendFullNodes(TStack& other) noexcept
    {
        Node** tail = &fullNodes;
        while (*tail)
            tail = &(*tail)->next;
        *tail = std::exchange(other.fullNodes, nullptr);
        fullCount += std::exchange(other.fullCount, 0);
    }

private:
    static Node* pop(Node*& head, int32_t& count) noexcept
    {
        Node* node = head;
        if (node) {
            head = node->next;
            node->next = nullptr;
            --count;
        }
        return node;
    }
    static void push(Node*& head, int32_t& count, Node* node) noexcept
    {
        node->next = head;
        head = node;
        ++count;
    }
    static void freeList(Node* node) noexcept
    {
        while (node)
            delete std::exchange(node, node->next);
    }
};

} // namespace ValuePool

template<class T>
class TValuePool
{
public:
    using TStack = ValuePool::TStack<T>;
    using TCreator = std::function<T(MpMcObjectPool::EObjectCreationContext)>;

    static constexpr int32_t kSpareStacks = 8;

    explicit TValuePool(QByteArray name)
        : m_id(NewValuePoolId())
        , m_self(this, [](TValuePool*) {})
        , m_name(std::move(name))
    {
    }
    TValuePool(const TValuePool&) = delete;
    TValuePool& operator=(const TValuePool&) = delete;
    // On the main thread, after every user has stopped. A queued
    // compensation that runs afterwards finds its weak reference expired.
    ~TValuePool()
    {
        m_self.reset();
        clear();
    }

    // Must be installed before the first take.
    void setCreator(TCreator creator) { m_creator = std::move(creator); }
    const QByteArray& name() const noexcept { return m_name; }
    int32_t batchSize() const noexcept { return m_batchSize; }
    int32_t lowStockThreshold() const noexcept { return m_lowStockThreshold; }

    // Makes the stacks of the first threads in advance, so that their first
    // use only takes one. Once, after the creator is set.
    void createSpareStacks()
    {
        TFlexVector<std::shared_ptr<TStack>> stacks;
        for (int32_t i = 0; i < kSpareStacks; ++i)
            stacks.emplaceBack(newThreadStack());
        std::unique_lock lock(m_threadStacksLock);
        for (std::shared_ptr<TStack>& stack : stacks)
            m_spareStacks.emplaceBack(std::move(stack));
    }

    // Fills the shared stock while the owner prepares the pool.
    void pushStock(T&& value)
    {
        lockStock();
        m_stock.pushNew(std::move(value), m_batchSize);
        unlockStock();
    }
    // Values in the shared stock.
    int32_t stockCount()
    {
        lockStock();
        const int32_t count = m_stock.fullCount;
        unlockStock();
        return count;
    }

    // handler replaces the main-thread request when installed; a threshold
    // of 0 or less never asks for more.
    void setLowStockCompensation(std::function<void()> handler, int32_t threshold)
    {
        m_lowStockHandler = std::move(handler);
        m_lowStockThreshold = threshold;
        m_compensationArmed = threshold > 0;
    }

    // The calling thread's stack, made on its first use; the pool keeps it.
    // Threads call this once when they start, before real-time work.
    // real-time once the stack exists: the pools a thread asked last (up to
    // kNotedPools of one value type, as the engine's several buffer pools)
    // answer from thread-local notes without the map's lock.
    TStack& currentThreadStack()
    {
        thread_local TLastStacks notes;
        for (int i = 0; i < kNotedPools; ++i) {
            if (notes.poolIds[i] == m_id)
                return *notes.stacks[i];
        }
        TStack& stack = *currentThreadStackShared();
        const int slot = int(notes.next++ % kNotedPools);
        notes.poolIds[slot] = m_id;
        notes.stacks[slot] = &stack;
        return stack;
    }
    std::shared_ptr<TStack> currentThreadStackShared()
    {
        const uint64_t key = CurrentThreadKey();
        {
            std::shared_lock lock(m_threadStacksLock);
            if (const std::shared_ptr<TStack>* stack = findStack(key))
                return *stack;
        }
        {
            std::unique_lock lock(m_threadStacksLock);
            if (!m_spareStacks.isEmpty()) {
                std::shared_ptr<TStack> stack = std::move(m_spareStacks[m_spareStacks.size() - 1]);
                m_spareStacks.removeLast();
                insertStack(key, stack);
                return stack;
            }
        }
        // Made outside the lock: the creator may take long, and real-time
        // threads take the lock shared on every call.
        std::shared_ptr<TStack> stack = newThreadStack();
        std::unique_lock lock(m_threadStacksLock);
        insertStack(key, stack);
        return stack;
    }

    // Fills out with a value; never comes back empty-handed.
    // real-time: no lock is waited for; allocates only in the logged emergency.
    void takeOne(T& out) { takeOne(out, currentThreadStack()); }
    void takeOne(T& out, TStack& threadStack)
    {
        if (tryLockStock()) {
            if (m_stock.fullCount <= m_lowStockThreshold)
                checkLowStock();
            if (typename TStack::Node* node = m_stock.popFull()) {
                T taken(std::move(node->value()));
                m_stock.pushEmpty(node);
                if (!threadStack.isBalanced(m_batchSize))
                    rebalance(threadStack);
                unlockStock();
                out = std::move(taken);
                return;
            }
            unlockStock();
        }
        if (typename TStack::Node* node = threadStack.popFull()) {
            out = std::move(node->value());
            threadStack.pushEmpty(node);
            return;
        }
        if (m_logEmergencies)
            LogPoolInfo("TValuePool::takeOne -> Emergency", m_name);
        out = m_creator(MpMcObjectPool::EObjectCreationContext::Emergency);
    }

    // True when the pool kept the value (moved out of value); false when it
    // had no free node: the caller still holds the value and destroys it.
    // real-time: no lock is waited for, nothing is allocated.
    bool giveBack(T& value) { return giveBack(value, currentThreadStack()); }
    bool giveBack(T& value, TStack& threadStack)
    {
        if (threadStack.fullCount < m_batchSize && threadStack.emptyNodes) {
            putInto(threadStack, value);
            return true;
        }
        if (tryLockStock()) {
            bool placed = false;
            if (m_stock.emptyNodes) {
                putInto(m_stock, value);
                placed = true;
            }
            if (!threadStack.isBalanced(m_batchSize))
                rebalance(threadStack);
            if (!placed && m_stock.emptyNodes) {
                putInto(m_stock, value);
                placed = true;
            }
            unlockStock();
            if (placed)
                return true;
        }
        if (threadStack.emptyNodes) {
            putInto(threadStack, value);
            return true;
        }
        return false;
    }

    // Main thread: makes lowStockThreshold values and delivers them.
    static void compensateLowStock(const std::weak_ptr<TValuePool>& weakPool)
    {
        const std::shared_ptr<TValuePool> pool = weakPool.lock();
        if (!pool)
            return;
        LogPoolInfo("TValuePool::compensateLowStock", pool->m_name);
        TStack made;
        for (int32_t i = 0; i < pool->m_lowStockThreshold; ++i)
            made.pushNew(pool->m_creator(MpMcObjectPool::EObjectCreationContext::LowStockCompensation), 0);
        QMutexLocker lock(&pool->m_deliveryMutex);
        made.swap(pool->m_delivery);
        pool->m_deliveryReady.store(pool->m_delivery.fullCount > 0 ? 1 : 0);
        // made now holds what the delivery held before (normally nothing).
    }

    // Destroys every value and node: the shared stock, the thread stacks,
    // the spare stacks and the delivery. Only while no thread uses the pool.
    void clear()
    {
        m_id = NewValuePoolId(); // forgets every thread's note of its stack
        lockStock();
        m_stock.clear();
        unlockStock();
        {
            std::unique_lock lock(m_threadStacksLock);
            m_threadStacks.clear();
            m_spareStacks.clear();
        }
        QMutexLocker lock(&m_deliveryMutex);
        m_delivery.clear();
        m_deliveryReady.store(0);
    }

private:
    friend struct TValuePoolTestAccess;

    // The notes a thread keeps of the stacks it used last, the oldest
    // replaced first; ids are never reused, so a note of a destroyed or
    // cleared pool matches nothing.
    static constexpr int kNotedPools = 8;
    struct TLastStacks
    {
        uint64_t poolIds[kNotedPools] = {};
        TStack* stacks[kNotedPools] = {};
        uint32_t next = 0;
    };
    struct TThreadStackEntry
    {
        uint64_t key;
        std::shared_ptr<TStack> stack;
    };
    // Above this many entries the map is bisected instead of scanned.
    static constexpr int kLinearSearchLimit = 8;

    bool tryLockStock() noexcept
    {
        int32_t expected = 0;
        return m_stockLock.compare_exchange_strong(expected, 1);
    }
    void unlockStock() noexcept { m_stockLock.store(0, std::memory_order_release); }
    // Owner-side only: spins while a taker holds the stock for a few instructions.
    void lockStock() noexcept
    {
        while (!tryLockStock())
            std::this_thread::yield();
    }

    void putInto(TStack& stack, T& value)
    {
        typename TStack::Node* node = stack.popEmpty();
        node->put(std::move(value));
        stack.pushFull(node);
    }

    // Holding the stock lock: the thread stack back to batchSize of each kind.
    void rebalance(TStack& threadStack) noexcept
    {
        while (threadStack.fullCount > m_batchSize)
            m_stock.pushFull(threadStack.popFull());
        while (threadStack.fullCount < m_batchSize && m_stock.fullNodes)
            threadStack.pushFull(m_stock.popFull());
        while (threadStack.emptyCount > m_batchSize)
            m_stock.pushEmpty(threadStack.popEmpty());
        while (threadStack.emptyCount < m_batchSize && m_stock.emptyNodes)
            threadStack.pushEmpty(m_stock.popEmpty());
    }

    // Holding the stock lock: merge a delivery, or ask for one.
    void checkLowStock()
    {
        if (m_deliveryReady.load(std::memory_order_acquire) != 0) {
            QMutexLocker lock(&m_deliveryMutex);
            m_stock.appendFullNodes(m_delivery);
            m_deliveryReady.store(0);
            m_compensationArmed = true;
        } else if (m_compensationArmed) {
            if (m_lowStockHandler)
                m_lowStockHandler();
            else
                requestCompensation();
            m_compensationArmed = false;
        }
    }

    void requestCompensation()
    {
        if (m_lowStockThreshold <= 0)
            return;
        PostRefill([pool = std::weak_ptr<TValuePool>(m_self)] { compensateLowStock(pool); });
    }

    std::shared_ptr<TStack> newThreadStack()
    {
        auto stack = std::make_shared<TStack>();
        for (int32_t i = 0; i < m_batchSize; ++i)
            stack->pushNew(m_creator(MpMcObjectPool::EObjectCreationContext::NewThreadStack), m_batchSize);
        return stack;
    }

    // Under threadStacksLock, shared or exclusive.
    const std::shared_ptr<TStack>* findStack(uint64_t key) const noexcept
    {
        const int count = m_threadStacks.size();
        if (count <= kLinearSearchLimit) {
            for (int i = 0; i < count; ++i) {
                if (m_threadStacks[i].key == key)
                    return &m_threadStacks[i].stack;
            }
            return nullptr;
        }
        const int at = lowerBound(key);
        return at < count && m_threadStacks[at].key == key ? &m_threadStacks[at].stack : nullptr;
    }
    int lowerBound(uint64_t key) const noexcept
    {
        int low = 0;
        int high = m_threadStacks.size();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (m_threadStacks[middle].key < key)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    // Under threadStacksLock exclusive.
    void insertStack(uint64_t key, const std::shared_ptr<TStack>& stack)
    {
        m_threadStacks.insert(lowerBound(key), TThreadStackEntry{key, stack});
    }

    // Grouped on cache lines: what real-time threads touch together shares a
    // line, and the stock, its lock, the delivery and the map live apart.
    alignas(64) TCreator m_creator;
    uint64_t m_id; // fixed while threads use the pool
    alignas(64) std::function<void()> m_lowStockHandler;
    alignas(64) std::shared_ptr<TValuePool> m_self; // no-op deleter: only lets queued calls see whether the pool exists
    int32_t m_lowStockThreshold = 0;
    bool m_compensationArmed = false; // under the stock lock
    bool m_logEmergencies = true;
    QMutex m_deliveryMutex;
    TFlexVector<std::shared_ptr<TStack>> m_spareStacks; // under threadStacksLock
    TStack m_delivery; // under deliveryMutex
    alignas(64) std::atomic<int32_t> m_deliveryReady{0};
    QByteArray m_name;
    int32_t m_batchSize = 5;
    TStack m_stock; // under the stock lock
    alignas(64) TInlineArray<TThreadStackEntry, 8> m_threadStacks; // sorted by key
    alignas(64) std::atomic<int32_t> m_stockLock{0}; // 0 free, 1 taken
    alignas(64) std::shared_mutex m_threadStacksLock;
};

} // namespace LockFree
