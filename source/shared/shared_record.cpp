#include "source/shared/shared_record.h"

#include <algorithm>
#include <new>

namespace {

// Count 2: a holder that takes it adds one and gives it back, so it never
// reaches 0. Constant-initialised, so static initialisers may use it.
struct alignas(8) TNullBlock
{
    SharedRecord header;
    unsigned char payload[8];
};
constinit TNullBlock sharedNullBlock{{{2}, 0}, {}};

} // namespace

void SharedRecord::release(SharedRecord* record) noexcept
{
    if (record != nullptr && record->refCount.fetch_sub(1) == 1) {
        record->~SharedRecord();
        ::operator delete(static_cast<void*>(record));
    }
}

SharedRecord* SharedRecord::sharedNull() noexcept
{
    return &sharedNullBlock.header;
}

SharedRecord* SharedRecord::create(int32_t length, std::size_t payloadBytes)
{
    const std::size_t bytes = std::max<std::size_t>(sizeof(SharedRecord) + payloadBytes, 16);
    void* block = ::operator new(bytes);
    return new (block) SharedRecord{{0}, length};
}
