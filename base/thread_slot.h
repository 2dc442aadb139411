#pragma once

#include "base/types.h"

namespace Halvorn {
class FUnknown;
}

// Thread-local slots whose values are counted component objects. A slot is an
// int32 that holds a system index; 0 means no slot. Every slot allocated here is
// recorded in one process-wide registry, so that a thread of the component base
// gives up all its values when it ends.
namespace Halvorn::Base::Thread::ThreadSlot {

// A new slot in a heap int32; null when the system has no free index.
int32* allocate();
bool allocateInto(int32& slot);
void free(int32* slot);
void free(int32& slot);
void init(int32& slot);

// Releases the calling thread's old value, keeps a reference to the new one.
bool setValue(int32 slot, FUnknown* value);
FUnknown* getValue(int32 slot);

// Releases (and clears) the calling thread's value of every recorded slot.
void releaseThreadValues();

// Number of recorded slots.
int32 registeredCount();

} // namespace Halvorn::Base::Thread::ThreadSlot
