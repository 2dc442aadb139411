#pragma once

// The pool that the small, often made TStandardBufferedFile objects come
// from: blocks of one object's size from a growing arena, recycled through
// a free list. It lives from the loading of the settings groups at start
// (group "StandardFileMemoryPool") until their saving at exit.

#include "foundation/memory/memory_block_pool.h"

#include <QtCore/QMutex>

#include <cstddef>
#include <mutex>

// A TMemoryBlockPool whose allocation and give-back take the mutex.
template <class Mutex>
class TMemoryBlockPool_R : public TMemoryBlockPool
{
public:
    TMemoryBlockPool_R()
        : TMemoryBlockPool(0)
    {
    }

protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        return TMemoryBlockPool::do_allocate(bytes, alignment);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        std::lock_guard<Mutex> lock(m_mutex);
        TMemoryBlockPool::do_deallocate(block, bytes, alignment);
    }

private:
    Mutex m_mutex;
};

using TStandardFileMemoryPool = TMemoryBlockPool_R<QMutex>;

// The pool; made at once when asked for before the start hook ran (tools and
// tests that load no settings).
TStandardFileMemoryPool& StandardFileMemoryPool();
// Null after the exit hook.
TStandardFileMemoryPool* StandardFileMemoryPoolIfAlive();
// The hooks of the settings group.
void CreateStandardFileMemoryPool();
void DeleteStandardFileMemoryPool();
