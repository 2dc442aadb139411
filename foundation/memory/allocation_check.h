#pragma once

// Failed memory allocations reach the caller as a TException "Out of memory"
// with code 0: operator new through the new-handler installed before main,
// the routines that return null through CheckAllocation.

// Raises "Out of memory" when pointer is null.
void CheckAllocation(const void* pointer);
[[noreturn]] void RaiseOutOfMemory();
