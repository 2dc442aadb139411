#include "base/update_handler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Halvorn {

namespace {

// 64-bit FNV-1a over the 8 bytes of the pointer.
struct PointerHash
{
    size_t operator()(FUnknown* key) const
    {
        auto value = reinterpret_cast<std::uintptr_t>(key);
        uint64 hash = 0xCBF29CE484222325ull;
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
        return static_cast<size_t>(hash);
    }
};

// The FUnknown view of an object (one reference held), or null.
class Identity
{
public:
    explicit Identity(FUnknown* object)
    {
        void* found = nullptr;
        if (object && object->queryInterface(FUnknown::iid.toTUID(), &found) == S_OK)
            pointer = static_cast<FUnknown*>(found);
    }
    ~Identity()
    {
        if (pointer)
            pointer->release();
    }
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;

    FUnknown* get() const { return pointer; }

private:
    FUnknown* pointer = nullptr;
};

} // namespace

struct UpdateHandler::Tables
{
    using DependentList = std::vector<IDependent*>;
    using Map = std::unordered_map<FUnknown*, DependentList, PointerHash>;

    struct Delivery
    {
        FUnknown* identity;
        IDependent** array;
        int32 count;
    };

    // 256 small maps, chosen by bits 12 to 19 of the address.
    std::array<Map, 256> dependents;
    std::deque<std::pair<FUnknown*, int32>> queued;
    std::vector<Delivery> inDelivery;

    Map& mapFor(FUnknown* identity)
    {
        return dependents[(reinterpret_cast<std::uintptr_t>(identity) >> 12) & 0xFF];
    }

    DependentList* listOf(FUnknown* identity)
    {
        Map& map = mapFor(identity);
        auto found = map.find(identity);
        return found == map.end() ? nullptr : &found->second;
    }

    bool isDelivering(FUnknown* identity) const
    {
        for (const Delivery& delivery : inDelivery)
            if (delivery.identity == identity)
                return true;
        return false;
    }

    void cancelQueued(FUnknown* identity)
    {
        std::erase_if(queued, [identity](const auto& pair) { return pair.first == identity; });
    }
};

UpdateHandler::UpdateHandler() : tables(std::make_unique<Tables>())
{
    FObject::installUpdateHandler(static_cast<IUpdateHandler*>(this));
}

UpdateHandler::~UpdateHandler()
{
    FObject::uninstallUpdateHandler(static_cast<IUpdateHandler*>(this));
}

tresult UpdateHandler::queryInterface(const TUID queriedIid, void** obj)
{
    if (answerInterface<IUpdateHandler>(queriedIid, this, obj)
        || answerInterface<IDeferredUpdates>(queriedIid, this, obj))
        return S_OK;
    return FObject::queryInterface(queriedIid, obj);
}

tresult UpdateHandler::addDependent(FUnknown* object, IDependent* dependent)
{
    Identity identity(object);
    if (!identity.get() || !dependent)
        return S_FALSE;
    FGuard guard(lock);
    tables->mapFor(identity.get())[identity.get()].push_back(dependent);
    return S_OK;
}

tresult UpdateHandler::removeDependent(FUnknown* object, IDependent* dependent)
{
    Identity identity(object);
    FUnknown* id = identity.get();
    if (!id && !dependent)
        return S_FALSE;
    FGuard guard(lock);

    // A running delivery skips the dependent if it has not been told yet.
    if (dependent) {
        for (Tables::Delivery& delivery : tables->inDelivery) {
            if (id && delivery.identity != id)
                continue;
            for (int32 i = 0; i < delivery.count; ++i) {
                std::atomic_ref<IDependent*> entry(delivery.array[i]);
                if (entry.load() == dependent)
                    entry.store(nullptr);
            }
        }
    }

    if (id) {
        Tables::Map& map = tables->mapFor(id);
        auto found = map.find(id);
        if (found != map.end()) {
            if (!dependent)
                map.erase(found);
            else {
                std::erase(found->second, dependent);
                if (found->second.empty())
                    map.erase(found);
            }
        }
        if (!tables->listOf(id))
            tables->cancelQueued(id);
    } else {
        for (Tables::Map& map : tables->dependents) {
            for (auto it = map.begin(); it != map.end();) {
                std::erase(it->second, dependent);
                if (it->second.empty())
                    it = map.erase(it);
                else
                    ++it;
            }
        }
    }
    return S_OK;
}

tresult UpdateHandler::deliverUpdate(FUnknown* object, int32 message)
{
    Identity identity(object);
    FUnknown* id = identity.get();
    if (!id)
        return S_FALSE;

    IDependent* local[kLocalDependents];
    std::unique_ptr<IDependent*[]> heap;
    IDependent** array = local;
    int32 count = 0;
    {
        FGuard guard(lock);
        if (Tables::DependentList* list = tables->listOf(id)) {
            for (IDependent* dependent : *list) {
                if (count == kLocalDependents && !heap) {
                    heap = std::make_unique<IDependent*[]>(kMaxDependents);
                    std::copy(local, local + count, heap.get());
                    array = heap.get();
                }
                if (count == kMaxDependents)
                    break;
                array[count++] = dependent;
            }
        }
        if (count > 0)
            tables->inDelivery.push_back({id, array, count});
    }

    for (int32 i = 0; i < count; ++i) {
        // Another thread may clear an entry meanwhile (removeDependent, under the lock).
        if (IDependent* dependent = std::atomic_ref<IDependent*>(array[i]).load())
            dependent->update(id, message);
    }

    if (count > 0) {
        // Deliveries on several threads end in any order: take out this delivery's
        // own entry, not merely the top one, so that no entry outlives its array.
        FGuard guard(lock);
        auto& stack = tables->inDelivery;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->array == array) {
                stack.erase(std::next(it).base());
                break;
            }
        }
    }

    if (message != kNoUpdateDoneMessage) {
        if (FObject* changedObject = asFObject(id))
            changedObject->updateDone(message);
    }
    return count > 0 ? S_OK : S_FALSE;
}

tresult UpdateHandler::queueUpdate(FUnknown* object, int32 message)
{
    Identity identity(object);
    FUnknown* id = identity.get();
    if (!id)
        return S_FALSE;
    FGuard guard(lock);
    if (tables->listOf(id)) {
        const std::pair<FUnknown*, int32> pair {id, message};
        bool alreadyQueued = false;
        for (const auto& queuedPair : tables->queued)
            alreadyQueued = alreadyQueued || queuedPair == pair;
        if (!alreadyQueued)
            tables->queued.push_back(pair);
    } else if (message != kNoUpdateDoneMessage) {
        // The lock is recursive, so updateDone may call back into the handler.
        if (FObject* changedObject = asFObject(id))
            changedObject->updateDone(message);
    }
    return S_OK;
}

tresult UpdateHandler::cancelQueuedUpdates(FUnknown* object)
{
    Identity identity(object);
    if (!identity.get())
        return S_FALSE;
    FGuard guard(lock);
    tables->cancelQueued(identity.get());
    return S_OK;
}

tresult UpdateHandler::deliverQueuedUpdates(FUnknown* object)
{
    if (!object) {
        std::deque<std::pair<FUnknown*, int32>> setAside;
        for (;;) {
            std::pair<FUnknown*, int32> pair;
            {
                FGuard guard(lock);
                if (tables->queued.empty())
                    break;
                pair = tables->queued.front();
                tables->queued.pop_front();
                if (tables->isDelivering(pair.first)) {
                    setAside.push_back(pair);
                    continue;
                }
            }
            deliverUpdate(pair.first, pair.second);
        }
        FGuard guard(lock);
        for (const auto& pair : setAside)
            tables->queued.push_back(pair);
        return S_OK;
    }

    Identity identity(object);
    FUnknown* id = identity.get();
    for (;;) {
        int32 message = 0;
        {
            FGuard guard(lock);
            auto& queued = tables->queued;
            auto found = std::find_if(queued.begin(), queued.end(),
                                      [id](const auto& pair) { return pair.first == id; });
            if (found == queued.end())
                break;
            message = found->second;
            queued.erase(found);
            if (tables->isDelivering(id))
                continue;
        }
        deliverUpdate(id, message);
    }
    return S_OK;
}

} // namespace Halvorn
