#include "foundation/threads_files/shared_buffer.h"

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

TRetainPtr<TSharedBuffer> TSharedBuffer::create(int32_t size)
{
    const std::size_t bytes = size > 0 ? std::size_t(size) : 0;
    auto* data = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!data)
        throw std::bad_alloc();
    return TRetainPtr<TSharedBuffer>(new TSharedBuffer(data, size > 0 ? size : 0, nullptr));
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
    if (buffer->size > 0)
        std::memcpy(copy->data, buffer->data, std::size_t(buffer->size));
    holder = std::move(copy);
}

void TSharedBuffer::release(TSharedBuffer* buffer) noexcept
{
    if (!buffer || buffer->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (buffer->allocator)
        buffer->allocator->recycleBuffer(buffer);
    else {
        std::free(buffer->data);
        delete buffer;
    }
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
