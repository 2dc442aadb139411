#pragma once

// Intrusive hash map of TObjects. Every member lives in the one list of the
// TDoubleList base, the members of one bucket next to each other; the
// bucket array points at the first member of each run. Members compute
// their own hash (obj_getHashedValue) and compare themselves with a probe
// (obj_isEqual under the list's compareArg), so the map stores no keys and
// allocates nothing per member. One thread at a time; the removal guard
// only protects re-entrant use on that thread.
//
// Add and remove members through the map's own operations: the list's
// linking operations know nothing of the buckets.

#include "foundation/containers/object_list.h"

#include <QtCore/QVarLengthArray>

#include <cstdint>

class THashableElement : public TListElement
{
public:
    uint32_t bucketIndex = 0; // written by the map when it inserts the member
};

// Pointers in ascending address order, 16 of them without allocating.
class TSortedPointerSet
{
public:
    bool contains(const void* pointer) const;
    void insert(const void* pointer); // ignores duplicates
    void clear() { items.clear(); }
    int size() const { return int(items.size()); }
    const void* at(int index) const { return items[index]; }

private:
    QVarLengthArray<const void*, 16> items;
};

class TFlexHashMapImp : public TDoubleList
{
public:
    using TMemberFunction = void (*)(THashableElement* member, void* user);
    using TMemberArray = QVarLengthArray<THashableElement*, 16>;

    // Marks an iteration over members collected beforehand: members removed
    // while it lasts are recorded, so the iteration can skip them. Guards
    // nest; the outermost one holds the record.
    class TRemovalGuard
    {
    public:
        explicit TRemovalGuard(TFlexHashMapImp& map);
        ~TRemovalGuard();
        TRemovalGuard(const TRemovalGuard&) = delete;
        TRemovalGuard& operator=(const TRemovalGuard&) = delete;

        bool isRemoved(const THashableElement* member) const;

    private:
        TFlexHashMapImp& map;
        TSortedPointerSet ownRemovedSet;
    };

    // A request above 0 gives the first bucket count of the prime table
    // above it; 0 or less leaves the map without buckets until it grows.
    TFlexHashMapImp(int32_t requestedBuckets, int ownership, TElementFactory factory = nullptr);
    ~TFlexHashMapImp() override;
    TFlexHashMapImp(const TFlexHashMapImp&) = delete;
    TFlexHashMapImp& operator=(const TFlexHashMapImp&) = delete;

    // The first prime of the table strictly greater than n (the largest one
    // for n beyond the table).
    static uint32_t PrimeAbove(uint64_t n);

    uint32_t bucketCount() const { return numBuckets; }
    // The first member of a bucket's run, or null.
    THashableElement* bucketHead(uint32_t index) const;

    // Grows first when the member count has reached the bucket count.
    // Duplicates are not detected.
    THashableElement* insert(THashableElement* member);
    THashableElement* find(const TObject& probe) const;
    // An equal member when there is one (deleting the candidate when the map
    // owns its members), else the inserted candidate.
    THashableElement* findOrInsert(THashableElement* candidate);
    // The caller owns the removed member.
    THashableElement* remove(THashableElement* member);
    void removeAndDelete(THashableElement* member);
    // After a member's key changed.
    void reinsert(THashableElement* member);
    // Calls the function with every member equal to the probe, in ascending
    // address order, skipping members removed meanwhile; the function may
    // remove or delete any member. Returns how many matched.
    int32_t forEachEqual(const TObject& probe, TMemberFunction function, void* user);
    int32_t removeAllEqual(const TObject& probe);
    // Adds to out, in bucket order, the members equal to the probe that were
    // not removed during a running iteration. For walks that keep that order.
    void collectEqual(const TObject& probe, TMemberArray& out) const;
    void clear();
    // Grows the bucket array to the prime above the member count.
    void remap();

    // The list's archive form (TDoubleList::writeToArchive). Reading clears
    // the map first and, when the section exists, builds the buckets anew.
    void writeState(TArchiveSerializer& writer, TArchiveKey key) const;
    bool readState(TArchiveDeserializer& reader, TArchiveKey key);

private:
    void insertNoGrow(THashableElement* member);
    // Calls visit with every member of the probe's run that equals the probe
    // and was not removed during a running iteration, in bucket order.
    template <typename Visit>
    void visitEqual(const TObject& probe, Visit visit) const;
    bool removedDuringIteration(const THashableElement* member) const
    {
        return removedSet && removedSet->contains(member);
    }

    THashableElement** buckets = nullptr;
    uint32_t numBuckets = 0;
    TSortedPointerSet* removedSet = nullptr; // the outermost iteration's, or null
    int32_t iterationDepth = 0;
};

// The typed map of the rest of the program.
template <typename T>
class TFlexHashMap : public TFlexHashMapImp
{
public:
    using TFunction = void (*)(T* member, void* user);

    TFlexHashMap(int32_t requestedBuckets, int ownership, TElementFactory factory = nullptr)
        : TFlexHashMapImp(requestedBuckets, ownership, factory)
    {
    }

    T* firstMember() const { return static_cast<T*>(head); }
    static T* nextMember(const T* member) { return static_cast<T*>(member->next); }

    T* insert(T* member) { return cast(TFlexHashMapImp::insert(member)); }
    T* find(const TObject& probe) const { return cast(TFlexHashMapImp::find(probe)); }
    T* findOrInsert(T* candidate) { return cast(TFlexHashMapImp::findOrInsert(candidate)); }
    T* remove(T* member) { return cast(TFlexHashMapImp::remove(member)); }
    void removeAndDelete(T* member) { TFlexHashMapImp::removeAndDelete(member); }
    void reinsert(T* member) { TFlexHashMapImp::reinsert(member); }
    int32_t forEachEqual(const TObject& probe, TFunction function, void* user)
    {
        TypedCall call{function, user};
        return TFlexHashMapImp::forEachEqual(probe, &Call, &call);
    }

private:
    struct TypedCall
    {
        TFunction function;
        void* user;
    };

    static T* cast(THashableElement* member) { return static_cast<T*>(member); }
    static void Call(THashableElement* member, void* call)
    {
        auto* typed = static_cast<TypedCall*>(call);
        typed->function(static_cast<T*>(member), typed->user);
    }
};
