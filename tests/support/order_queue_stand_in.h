#pragma once

// Stands in for the application's order queue: a fixed ring that refuses
// pushes beyond its room; draining it is what the main thread does. One
// queue per size, reached through instance() by a plain function pointer.

#include "foundation/containers/any.h"

#include <array>
#include <utility>

template <int Slots>
struct TOrderQueueStandIn
{
    static constexpr int kSlots = Slots;
    std::array<TAny, kSlots> orders;
    int count = 0;
    int room = kSlots;

    static TOrderQueueStandIn& instance()
    {
        static TOrderQueueStandIn queue;
        return queue;
    }
    static bool push(TAny& order) noexcept
    {
        TOrderQueueStandIn& queue = instance();
        if (queue.count >= queue.room)
            return false;
        queue.orders[queue.count++] = std::move(order);
        return true;
    }
    void drain()
    {
        for (int i = 0; i < count; ++i)
            orders[i].reset();
        count = 0;
    }
};
