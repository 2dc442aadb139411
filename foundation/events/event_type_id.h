#pragma once

// Process-wide numeric ids of the classes used as messages, orders, events
// and tags, and one-time allocation of Qt custom event types.
// Kept small on purpose: most source files include it.

#include <atomic>
#include <cstdint>
#include <typeinfo>

// The id of the type, assigned on first request from NewUniqueId (never 0)
// and the same for every later request; also stored in *slot when given.
// Source files cache their ids in static slots during static initialisation.
int64_t GetEventTypeId(int64_t* slot, const std::type_info& type);
// The type's id, or 0 when it never got one; never assigns.
int64_t FindEventTypeId(const std::type_info& type);

// A slot starts at -1. The first call registers a Qt event type and stores
// it; every call returns the stored type. Safe on any thread.
int RegisterEventTypeOnce(std::atomic<int>& slot);
