#pragma once

// TSlotSequence: the array counterpart of the intrusive lists. Members are
// TObject pointers in one contiguous array, addressed by index, with a
// capacity that grows in whole multiples of a fixed step. TVectorBase adds a
// sort order and deep copies. Both are archived in the same tagged form as
// the lists. A vector belongs to one thread at a time.

#include "foundation/containers/object_list.h"

#include <cstdint>

class TArchiveSerializer;
class TArchiveDeserializer;
struct TArchiveKey;

class TSlotSequence : public TCollection
{
public:
    // Owns its members; empty, and nothing is allocated until the first
    // insertion. Callers pass 20 and 20, or 200 and 200.
    TSlotSequence(int32_t initialSize, int32_t growthStep, TElementFactory factory = nullptr);
    // The collection settings and the sizes; no members, no storage.
    TSlotSequence(const TSlotSequence& other);
    TSlotSequence& operator=(const TSlotSequence&) = delete;
    // Frees the storage only: derived classes call clear() first.
    ~TSlotSequence() override;

    int32_t size() const { return count; }
    bool isEmpty() const { return count == 0; }
    // The member at index; no bounds check.
    TObject* at(int32_t index) const { return m_slots[index]; }
    TObject* const* begin() const { return m_slots; }
    TObject* const* end() const { return m_slots + count; }

    // Capacity at least n, in multiples of the growth step; the members keep
    // their order. Raises "Out of memory" and keeps the old storage on failure.
    void reserve(int32_t n);
    // Index = count appends; the later members move up by one. An index
    // outside 0 to count is taken as the nearer end.
    void insertAt(TObject* member, int32_t index);
    void append(TObject* member) { insertAt(member, count); }
    // Removes the slot and returns its member, which is not deleted; null for
    // an index outside the members.
    TObject* takeAt(int32_t index);
    // Deletes the member first when asked, whether or not the vector owns it.
    void removeAt(int32_t index, bool deleteMember);
    // The first index holding that pointer, or -1.
    int32_t indexOf(const TObject* member) const;
    // Same object, or the same count and pairwise equal members.
    bool equals(const TSlotSequence& other, int64_t argument) const;
    // Deletes the members from the last to the first when the vector owns
    // them, then frees the storage.
    void clear();

    // Inside a section under key: "Siz", then per archived member i
    // (numbered without gaps) "IDS" i or "ID" i and its state under "E" i.
    void writeState(TArchiveSerializer& writer, const TArchiveKey& key) const;
    // Appends the members read through the member factory, stopping at the
    // first one that cannot be made or read (that one is not added).
    // Returns whether the section exists.
    bool readState(TArchiveDeserializer& reader, const TArchiveKey& key);

    int32_t capacity() const { return m_capacity; }
    int32_t growthStep() const { return m_growthStep; }
    int32_t initialSize() const { return m_initialSize; }

protected:
    void copySettingsFrom(const TSlotSequence& other);
    void freeStorage();

    TObject** m_slots = nullptr;

private:
    int32_t m_capacity = 0;
    int32_t m_growthStep;
    int32_t m_initialSize;
    int32_t m_slotSize = int32_t(sizeof(TObject*));
};

class TVectorBase : public TSlotSequence
{
public:
    TVectorBase(int32_t initialSize, int32_t growthStep, TElementFactory factory = nullptr);
    // The settings, sizes and sort argument, then clones of the members.
    TVectorBase(const TVectorBase& other);
    TVectorBase& operator=(const TVectorBase& other)
    {
        assign(other);
        return *this;
    }
    ~TVectorBase() override;

    // Drops the own members (deleting them when owned), takes the other's
    // settings and sizes and appends a clone of each of its members in order.
    void assign(const TVectorBase& other);
    // Orders the members by obj_compare with the sort argument; not stable.
    void sort();

    int64_t sortArgument = 0;

private:
    void sortRange(int32_t low, int32_t high);
};
