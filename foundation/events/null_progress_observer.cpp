#include "foundation/events/null_progress_observer.h"

namespace {

// Stateless, so it may be used on any thread.
TNulllProgressObserver g_nullObserver;

} // namespace

IProgressObserver* NullProgressObserver()
{
    return &g_nullObserver;
}

void DefaultProgressObserver(IProgressObserver** field)
{
    *field = &g_nullObserver;
}

bool IsNullProgressObserver(const IProgressObserver* observer)
{
    return observer == &g_nullObserver;
}
