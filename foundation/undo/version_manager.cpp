#include "foundation/undo/version_manager.h"

#include "foundation/containers/object_id.h"

#include <algorithm>
#include <utility>

namespace {

// Up to this many entries a linear scan is faster than a binary search.
constexpr std::size_t kLinearLookupLimit = 8;

} // namespace

AVersionManager::~AVersionManager() = default;

void AVersionManager::onTransactionBegin(int64_t, const QByteArray&) {}
void AVersionManager::onFirstMutation(bool) {}
void AVersionManager::onLastMutationEnd(void*, bool) {}

void AVersionManager::beginTransaction(int64_t id, const QByteArray& name)
{
    onTransactionBegin(id, name);
    ++m_depth;
}

void AVersionManager::endTransaction()
{
    --m_depth;
    if (m_depth == 0)
        runQueue();
}

void AVersionManager::beginMutation(bool notify)
{
    ++m_mutations;
    if (m_mutations == 1 && notify)
        onFirstMutation(notify);
}

void AVersionManager::endMutation(void* subject, bool notify)
{
    --m_mutations;
    if (m_mutations == 0 && notify)
        onLastMutationEnd(subject, notify);
}

qsizetype AVersionManager::find(const TTransactionCallKey& key) const
{
    if (m_queue.size() <= kLinearLookupLimit) {
        for (std::size_t i = 0; i < m_queue.size(); ++i) {
            if (m_queue[i].key == key)
                return qsizetype(i);
        }
        return -1;
    }
    const auto it = std::lower_bound(m_queue.begin(), m_queue.end(), key,
                                     [](const TEntry& entry, const TTransactionCallKey& k) { return entry.key < k; });
    return it != m_queue.end() && it->key == key ? it - m_queue.begin() : -1;
}

bool AVersionManager::hasQueuedCall(const TTransactionCallKey& key) const
{
    return find(key) >= 0;
}

void AVersionManager::queueCallAtTransactionEnd(const TTransactionCallKey& key, std::function<void()> function)
{
    if (find(key) >= 0)
        return;
    const auto position = std::upper_bound(m_queue.begin(), m_queue.end(), key,
                                           [](const TTransactionCallKey& k, const TEntry& entry) { return k < entry.key; });
    m_queue.insert(position, TEntry{key, std::move(function)});
}

void AVersionManager::runQueue()
{
    // The queue is taken out before the first call: a call may open and close
    // a transaction of its own or queue more calls, and each entry must run
    // once even when a call throws.
    std::vector<TEntry> queue;
    queue.swap(m_queue);
    for (TEntry& entry : queue)
        entry.function(); // an empty function throws std::bad_function_call
}

int64_t TTransactionCallSite::id()
{
    if (m_id == 0)
        m_id = NewUniqueId();
    return m_id;
}
