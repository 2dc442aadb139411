#include "foundation/containers/shared_buffer.h"

#include "foundation/memory/allocation_check.h"
#include "foundation/memory/fast_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Empty buffers that outlive every holder: preset to 2 so that no release
// ever frees them.
TSharedBuffer* MakePermanentEmpty()
{
    auto* buffer = new TSharedBuffer(nullptr, 0, nullptr);
    buffer->refCount.store(2, std::memory_order_relaxed);
    return buffer;
}

struct TDefaultFileBuffer
{
    std::mutex mutex;
    TRetainPtr<TSharedBuffer> override;
};

TDefaultFileBuffer& DefaultFileBufferState()
{
    static TDefaultFileBuffer state;
    return state;
}

} // namespace

namespace {

constexpr std::uintptr_t kBufferAlignment = 64;

// Copies of at most 32 bytes are cheaper as a plain copy.
void CopyBufferBytes(const uint8_t* source, uint8_t* target, int32_t n)
{
    if (n > 32)
        FastCopyBytes(source, target, std::size_t(n));
    else if (n > 0)
        std::memcpy(target, source, std::size_t(n));
}

} // namespace

TRetainPtr<TSharedBuffer> TSharedBuffer::create(int32_t size)
{
    TRetainPtr<TSharedBuffer> buffer(new TSharedBuffer(nullptr, 0, nullptr));
    if (size > 0)
        buffer->resizeMemory(size, false);
    return buffer;
}

uint8_t* TSharedBuffer::resizeMemory(int32_t n, bool zeroFill)
{
    if (n < 0)
        n = 0;
    if (allocation) {
        if (n == size)
            return data;
        if (n <= capacity) {
            size = n;
            return data;
        }
    }
    std::free(allocation);
    allocation = nullptr;
    data = nullptr;
    size = capacity = 0;
    void* block = std::malloc(std::size_t(n) + kBufferAlignment);
    CheckAllocation(block);
    allocation = block;
    data = reinterpret_cast<uint8_t*>((reinterpret_cast<std::uintptr_t>(block) + kBufferAlignment - 1)
                                      & ~(kBufferAlignment - 1));
    size = capacity = n;
    if (zeroFill && n > 0)
        FastZeroBytes(data, std::size_t(n));
    return data;
}

TRetainPtr<TSharedBuffer> TSharedBuffer::sharedEmpty()
{
    static TSharedBuffer* const empty = MakePermanentEmpty();
    return TRetainPtr<TSharedBuffer>(empty);
}

void TSharedBuffer::take(TRetainPtr<TSharedBuffer>& target, TRetainPtr<TSharedBuffer>& source)
{
    if (&target == &source)
        return;
    TRetainPtr<TSharedBuffer> empty = sharedEmpty();
    target = std::move(source);
    source = std::move(empty);
}

void TSharedBuffer::detach(TRetainPtr<TSharedBuffer>& holder)
{
    TSharedBuffer* buffer = holder.get();
    if (!buffer || buffer->referenceCount() <= 1)
        return;
    TRetainPtr<TSharedBuffer> copy = buffer->allocator
        ? TRetainPtr<TSharedBuffer>::adopt(buffer->allocator->allocateBuffer(buffer->size))
        : create(buffer->size);
    CopyBufferBytes(buffer->data, copy->data, buffer->size);
    if (buffer->size > 0)
        copy->tag = buffer->tag;
    holder = std::move(copy);
}

uint8_t* TSharedBuffer::writableData(TRetainPtr<TSharedBuffer>& holder)
{
    detach(holder);
    return holder->data;
}

uint8_t* TSharedBuffer::allocate(TRetainPtr<TSharedBuffer>& holder, int32_t size, ASharedBufferAllocator* pool,
                                 bool zeroFill)
{
    detach(holder);
    holder->resizeMemory(size, zeroFill);
    detach(holder);
    holder->allocator = pool;
    return holder->data;
}

TSharedBuffer* TSharedBuffer::take(TRetainPtr<TSharedBuffer>& holder)
{
    TSharedBuffer* buffer = holder.get();
    if (!buffer || buffer->referenceCount() != 1)
        return nullptr;
    TRetainPtr<TSharedBuffer> empty = sharedEmpty();
    TSharedBuffer* taken = holder.detach();
    holder = std::move(empty);
    taken->refCount.store(0, std::memory_order_relaxed);
    return taken;
}

void TSharedBuffer::destroy(TSharedBuffer* buffer) noexcept
{
    if (!buffer)
        return;
    std::free(buffer->allocation);
    delete buffer;
}

void TSharedBuffer::release(TSharedBuffer* buffer) noexcept
{
    if (!buffer || buffer->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (buffer->allocator)
        buffer->allocator->recycleBuffer(buffer);
    else
        destroy(buffer);
}

TRetainPtr<TSharedBuffer> DefaultFileBuffer()
{
    TDefaultFileBuffer& state = DefaultFileBufferState();
    {
        std::lock_guard lock(state.mutex);
        if (state.override)
            return state.override;
    }
    static TSharedBuffer* const fallback = MakePermanentEmpty();
    return TRetainPtr<TSharedBuffer>(fallback);
}

void SetDefaultFileBufferOverride(TRetainPtr<TSharedBuffer> buffer)
{
    TDefaultFileBuffer& state = DefaultFileBufferState();
    std::lock_guard lock(state.mutex);
    state.override.swap(buffer);
}
