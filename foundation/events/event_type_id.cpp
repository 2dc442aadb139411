#include "foundation/events/event_type_id.h"

#include "foundation/containers/object_id.h"

#include <QtCore/QEvent>

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace {

struct TTypeIdTable
{
    std::mutex mutex;
    std::unordered_map<std::type_index, int64_t> ids;
};

// Made on first use, since static initialisers of other files register
// their types before this file's statics exist, and never destroyed, so
// that look-ups during exit stay valid.
TTypeIdTable& TypeIdTable()
{
    static TTypeIdTable* table = new TTypeIdTable;
    return *table;
}

} // namespace

int64_t GetEventTypeId(int64_t* slot, const std::type_info& type)
{
    TTypeIdTable& table = TypeIdTable();
    int64_t id;
    {
        std::lock_guard lock(table.mutex);
        auto [entry, added] = table.ids.try_emplace(std::type_index(type), 0);
        if (added)
            entry->second = NewUniqueId();
        id = entry->second;
    }
    if (slot)
        *slot = id;
    return id;
}

int64_t FindEventTypeId(const std::type_info& type)
{
    TTypeIdTable& table = TypeIdTable();
    std::lock_guard lock(table.mutex);
    const auto entry = table.ids.find(std::type_index(type));
    return entry == table.ids.end() ? 0 : entry->second;
}

int RegisterEventTypeOnce(std::atomic<int>& slot)
{
    int type = slot.load(std::memory_order_acquire);
    if (type >= 0)
        return type;
    int registered = QEvent::registerEventType(-1);
    // Two first callers may race; both return the type that was stored.
    if (slot.compare_exchange_strong(type, registered, std::memory_order_acq_rel))
        return registered;
    return type;
}
