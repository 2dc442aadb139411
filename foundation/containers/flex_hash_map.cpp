#include "foundation/containers/flex_hash_map.h"

#include "foundation/logging/log_categories.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>

namespace {

constexpr uint32_t kPrimes[] = {
    3, 7, 13, 31, 61, 127, 251, 509, 1021, 2017, 4093, 5987, 9551, 15683, 19609, 31397,
    65521, 131071, 262139, 524287, 1048573, 2097143, 4194301, 8388593, 16777213,
    33554393, 67108859, 134217689, 268435399, 536870909, 1073741789,
};

// Above 16 entries a binary search beats the scan.
constexpr int kLinearScanLimit = 16;

std::atomic<bool> remapWarned{false};

} // namespace

// ---------------------------------------------------------- TSortedPointerSet

bool TSortedPointerSet::contains(const void* pointer) const
{
    if (items.size() <= kLinearScanLimit)
        return std::find(items.begin(), items.end(), pointer) != items.end();
    return std::binary_search(items.begin(), items.end(), pointer, std::less<const void*>());
}

void TSortedPointerSet::insert(const void* pointer)
{
    auto at = std::lower_bound(items.begin(), items.end(), pointer, std::less<const void*>());
    if (at != items.end() && *at == pointer)
        return;
    items.insert(at, pointer);
}

// ------------------------------------------------------------- TRemovalGuard

TFlexHashMapImp::TRemovalGuard::TRemovalGuard(TFlexHashMapImp& map)
    : map(map)
{
    if (map.iterationDepth++ == 0)
        map.removedSet = &ownRemovedSet;
}

TFlexHashMapImp::TRemovalGuard::~TRemovalGuard()
{
    if (--map.iterationDepth == 0)
        map.removedSet = nullptr;
}

bool TFlexHashMapImp::TRemovalGuard::isRemoved(const THashableElement* member) const
{
    return map.removedDuringIteration(member);
}

// ----------------------------------------------------------- TFlexHashMapImp

TFlexHashMapImp::TFlexHashMapImp(int32_t requestedBuckets, int ownership, TElementFactory factory)
    : TDoubleList(ownership, factory)
{
    if (requestedBuckets > 0) {
        numBuckets = PrimeAbove(uint64_t(requestedBuckets));
        buckets = new THashableElement*[numBuckets]();
    }
}

TFlexHashMapImp::~TFlexHashMapImp()
{
    delete[] buckets;
}

uint32_t TFlexHashMapImp::PrimeAbove(uint64_t n)
{
    for (const uint32_t prime : kPrimes) {
        if (prime > n)
            return prime;
    }
    // Beyond the table: the largest prime; the map then only gets longer runs.
    return kPrimes[std::size(kPrimes) - 1];
}

THashableElement* TFlexHashMapImp::bucketHead(uint32_t index) const
{
    return index < numBuckets ? buckets[index] : nullptr;
}

THashableElement* TFlexHashMapImp::insert(THashableElement* member)
{
    if (uint32_t(count) >= numBuckets)
        remap();
    insertNoGrow(member);
    return member;
}

void TFlexHashMapImp::insertNoGrow(THashableElement* member)
{
    const auto index = uint32_t(member->obj_getHashedValue() % numBuckets);
    member->bucketIndex = index;
    if (THashableElement* first = buckets[index]) {
        insertAfter(member, first);
    } else {
        append(member);
        buckets[index] = member;
    }
}

THashableElement* TFlexHashMapImp::find(const TObject& probe) const
{
    if (numBuckets == 0)
        return nullptr;
    const auto index = uint32_t(probe.obj_getHashedValue() % numBuckets);
    for (auto* m = buckets[index]; m && m->bucketIndex == index; m = static_cast<THashableElement*>(m->next)) {
        if (m->obj_isEqual(probe, compareArg))
            return m;
    }
    return nullptr;
}

THashableElement* TFlexHashMapImp::findOrInsert(THashableElement* candidate)
{
    if (THashableElement* found = find(*candidate)) {
        if (ownsItems())
            TObject::obj_delete(candidate);
        return found;
    }
    return insert(candidate);
}

THashableElement* TFlexHashMapImp::remove(THashableElement* member)
{
    if (!member)
        return nullptr;
    const uint32_t index = member->bucketIndex;
    auto* following = static_cast<THashableElement*>(member->next);
    TDoubleList::remove(member);
    if (index < numBuckets && buckets[index] == member)
        buckets[index] = following && following->bucketIndex == index ? following : nullptr;
    if (removedSet)
        removedSet->insert(member);
    return member;
}

void TFlexHashMapImp::removeAndDelete(THashableElement* member)
{
    if (!member)
        return;
    remove(member);
    TObject::obj_delete(member);
}

void TFlexHashMapImp::reinsert(THashableElement* member)
{
    if (indexOf(member) >= 0)
        remove(member);
    insert(member);
}

template <typename Visit>
void TFlexHashMapImp::visitEqual(const TObject& probe, Visit visit) const
{
    if (numBuckets == 0)
        return;
    const auto index = uint32_t(probe.obj_getHashedValue() % numBuckets);
    for (auto* m = buckets[index]; m && m->bucketIndex == index; m = static_cast<THashableElement*>(m->next)) {
        if (m->obj_isEqual(probe, compareArg) && !removedDuringIteration(m))
            visit(m);
    }
}

void TFlexHashMapImp::collectEqual(const TObject& probe, TMemberArray& out) const
{
    visitEqual(probe, [&out](THashableElement* m) { out.append(m); });
}

int32_t TFlexHashMapImp::forEachEqual(const TObject& probe, TMemberFunction function, void* user)
{
    TSortedPointerSet collected;
    visitEqual(probe, [&collected](THashableElement* m) { collected.insert(m); });
    if (collected.size() == 0)
        return 0;
    TRemovalGuard guard(*this);
    for (int i = 0; i < collected.size(); ++i) {
        auto* member = static_cast<THashableElement*>(const_cast<void*>(collected.at(i)));
        if (!guard.isRemoved(member))
            function(member, user);
    }
    return collected.size();
}

int32_t TFlexHashMapImp::removeAllEqual(const TObject& probe)
{
    return forEachEqual(
        probe, [](THashableElement* member, void* map) { static_cast<TFlexHashMapImp*>(map)->removeAndDelete(member); },
        this);
}

void TFlexHashMapImp::clear()
{
    if (removedSet) {
        for (const TListElement* e = head; e; e = e->next)
            removedSet->insert(e);
    }
    TDoubleList::clear();
    delete[] buckets;
    buckets = nullptr;
    numBuckets = 0;
}

void TFlexHashMapImp::remap()
{
    const uint32_t target = PrimeAbove(uint64_t(count));
    if (numBuckets >= target)
        return;
    auto* grown = new (std::nothrow) THashableElement*[target]();
    if (!grown) {
        // Longer runs are still correct; only a map without buckets cannot go on.
        if (numBuckets == 0)
            throw std::bad_alloc();
        if (!remapWarned.exchange(true, std::memory_order_relaxed))
            qCWarning(LogNoGoZone, "%s", MakeFunctionLineText("Remap", 431).constData());
        return;
    }
    delete[] buckets;
    buckets = grown;
    numBuckets = target;

    TListElement* member = head;
    removeAll();
    while (member) {
        TListElement* following = member->next;
        insertNoGrow(static_cast<THashableElement*>(member));
        member = following;
    }
}
