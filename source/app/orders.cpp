#include "source/app/orders.h"

#include "foundation/events/event_type_id.h"
#include "foundation/logging/log_categories.h"
#include "source/app/order_queue.h"

#include <algorithm>

namespace {

template <typename Order>
int64_t OrderTypeId()
{
    static const int64_t id = GetEventTypeId(nullptr, typeid(Order));
    return id;
}

} // namespace

void TOrderExecutors::set(const std::type_info& type, TExecutor executor)
{
    const int64_t id = GetEventTypeId(nullptr, type);
    m_entries.removeIf([id](const TEntry& entry) { return entry.typeId == id; });
    if (executor)
        m_entries.append(TEntry{id, std::move(executor)});
}

void TOrderExecutors::clear()
{
    m_entries.clear();
}

void TOrderExecutors::execute(TAny& order) const
{
    if (order.isEmpty())
        return;
    const int64_t id = GetEventTypeId(nullptr, order.type());
    const int64_t stopRecording = OrderTypeId<TStopTrackRecordingOrder>();
    if (id == stopRecording)
        qCInfo(LogRecording) << "TStopTrackRecordingOrder received";
    if (id == stopRecording || id == OrderTypeId<TProgessThumbnailEvent>() || id == OrderTypeId<TEventFxSwitching>()) {
        const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                        [id](const TEntry& candidate) { return candidate.typeId == id; });
        if (entry != m_entries.cend())
            entry->executor(order);
    }
    // Whatever the order carried is released here, on the main thread.
    order.reset();
}

TOrderExecutors& OrderExecutors()
{
    static TOrderExecutors executors;
    return executors;
}

bool ExecuteOnePendingOrder(OrderQueue& queue, const TOrderExecutors& executors)
{
    TAny order;
    if (!queue.tryPop(order))
        return false;
    executors.execute(order);
    return true;
}

int ExecuteAllPendingOrders(OrderQueue& queue, const TOrderExecutors& executors)
{
    int count = 0;
    while (ExecuteOnePendingOrder(queue, executors))
        ++count;
    return count;
}
