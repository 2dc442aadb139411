#include "foundation/memory/allocation_check.h"

#include "foundation/system/exception.h"

#include <QtCore/QFile>

#include <new>

namespace {

// Building and logging the message allocates too; an allocation that fails
// meanwhile ends as std::bad_alloc instead of coming back here for ever.
void OnAllocationFailure()
{
    thread_local bool active = false;
    if (active)
        throw std::bad_alloc();
    active = true;
    try {
        RaiseOutOfMemory();
    } catch (...) {
        active = false;
        throw;
    }
}

[[maybe_unused]] const std::new_handler g_previousHandler = std::set_new_handler(&OnAllocationFailure);

} // namespace

void RaiseOutOfMemory()
{
    RaiseException(TErrorPolicy{}, QFile::tr("Out of memory"), 0);
    throw std::bad_alloc(); // not reached: the throwing policy always throws
}

void CheckAllocation(const void* pointer)
{
    if (!pointer)
        RaiseOutOfMemory();
}
