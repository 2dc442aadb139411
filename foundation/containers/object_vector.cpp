#include "foundation/containers/object_vector.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_archive_keys.h"
#include "foundation/memory/allocation_check.h"
#include "foundation/memory/fast_bytes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

// ---------------------------------------------------------------- TSlotSequence

TSlotSequence::TSlotSequence(int32_t initialSize, int32_t growthStep, TElementFactory factory)
    : TCollection(1, factory)
    , m_growthStep(growthStep)
    , m_initialSize(initialSize)
{
}

TSlotSequence::TSlotSequence(const TSlotSequence& other)
    : TCollection(other)
    , m_growthStep(other.m_growthStep)
    , m_initialSize(other.m_initialSize)
    , m_slotSize(other.m_slotSize)
{
}

TSlotSequence::~TSlotSequence()
{
    freeStorage();
}

void TSlotSequence::copySettingsFrom(const TSlotSequence& other)
{
    TCollection::operator=(other);
    m_growthStep = other.m_growthStep;
    m_initialSize = other.m_initialSize;
    m_slotSize = other.m_slotSize;
}

void TSlotSequence::freeStorage()
{
    std::free(m_slots);
    m_slots = nullptr;
    m_capacity = 0;
    count = 0;
}

void TSlotSequence::reserve(int32_t n)
{
    if (n <= m_capacity)
        return;
    // A step below 1 would never reach n.
    const int64_t step = std::max<int32_t>(m_growthStep, 1);
    const int64_t missing = int64_t(n) - m_capacity;
    const int64_t newCapacity = m_capacity + (missing + step - 1) / step * step;
    if (newCapacity > INT_MAX / int64_t(sizeof(TObject*)))
        RaiseOutOfMemory();
    void* grown = std::realloc(m_slots, std::size_t(newCapacity) * sizeof(TObject*));
    CheckAllocation(grown); // realloc keeps the old block when it fails
    m_slots = static_cast<TObject**>(grown);
    m_capacity = int32_t(newCapacity);
}

void TSlotSequence::insertAt(TObject* member, int32_t index)
{
    if (count == INT_MAX)
        RaiseOutOfMemory();
    reserve(count + 1);
    index = std::clamp(index, 0, count);
    if (index < count)
        FastMoveBytes(m_slots + index, m_slots + index + 1, std::size_t(count - index) * sizeof(TObject*));
    m_slots[index] = member;
    ++count;
}

TObject* TSlotSequence::takeAt(int32_t index)
{
    if (index < 0 || index >= count)
        return nullptr;
    TObject* member = m_slots[index];
    --count;
    if (index < count)
        FastMoveBytes(m_slots + index + 1, m_slots + index, std::size_t(count - index) * sizeof(TObject*));
    return member;
}

void TSlotSequence::removeAt(int32_t index, bool deleteMember)
{
    if (index < 0 || index >= count)
        return;
    if (deleteMember)
        TObject::obj_delete(m_slots[index]);
    takeAt(index);
}

int32_t TSlotSequence::indexOf(const TObject* member) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (m_slots[i] == member)
            return i;
    }
    return -1;
}

bool TSlotSequence::equals(const TSlotSequence& other, int64_t argument) const
{
    if (this == &other)
        return true;
    if (count != other.count)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_slots[i]->obj_isEqual(*other.m_slots[i], argument))
            return false;
    }
    return true;
}

void TSlotSequence::clear()
{
    if (ownsItems()) {
        // The count drops with each deletion, so a member's destructor that
        // looks at the vector sees only live members.
        while (count > 0) {
            --count;
            TObject::obj_delete(m_slots[count]);
        }
    }
    freeStorage();
}

void TSlotSequence::writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (m_slots[i]->obj_isStorable())
            ++stored;
    }
    writer.writeInt(stored, TArchiveKey(kObjectCountKey));

    int32_t number = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TObject* member = m_slots[i];
        if (!member->obj_isStorable())
            continue;
        WriteStoredMember(writer, *member, number);
        ++number;
    }
}

bool TSlotSequence::readState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    const int32_t stored = reader.readInt(0, TArchiveKey(kObjectCountKey));
    for (int32_t i = 0; i < stored; ++i) {
        const QByteArray typeName = reader.readCString(QByteArray(), TArchiveKey(kObjectTypeNameKey, i));
        const int32_t typeNumber = reader.readInt(-1, TArchiveKey(kObjectTypeNumberKey, i));
        TObject* member = elementFactory ? elementFactory(reader.scope(), typeNumber, typeName.constData()) : nullptr;
        if (!member)
            break;
        bool restored = false;
        try {
            restored = member->obj_restoreState(reader, TArchiveKey(kObjectElementKey, i));
            if (restored)
                append(member);
        } catch (...) {
            TObject::obj_delete(member);
            throw;
        }
        if (!restored) {
            TObject::obj_delete(member);
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- TVectorBase

TVectorBase::TVectorBase(int32_t initialSize, int32_t growthStep, TElementFactory factory)
    : TSlotSequence(initialSize, growthStep, factory)
{
}

TVectorBase::TVectorBase(const TVectorBase& other)
    : TSlotSequence(other)
    , sortArgument(other.sortArgument)
{
    try {
        assign(other);
    } catch (...) {
        // The destructor does not run for a half-built object.
        clear();
        throw;
    }
}

TVectorBase::~TVectorBase()
{
    clear();
}

void TVectorBase::assign(const TVectorBase& other)
{
    if (this == &other)
        return;
    clear();
    copySettingsFrom(other);
    sortArgument = other.sortArgument;
    reserve(other.count);
    for (int32_t i = 0; i < other.count; ++i) {
        // A member that cannot clone itself has nothing to put in the slot.
        if (TObject* clone = other.m_slots[i]->obj_createClone(0)) {
            try {
                append(clone);
            } catch (...) {
                TObject::obj_delete(clone);
                throw;
            }
        }
    }
}

void TVectorBase::sort()
{
    if (count >= 2)
        sortRange(0, count - 1);
}

// Partitions around the middle member; the smaller part recurses and the
// larger one continues the loop, so the depth stays logarithmic.
void TVectorBase::sortRange(int32_t low, int32_t high)
{
    while (low < high) {
        const TObject* pivot = m_slots[low + (high - low) / 2];
        int32_t left = low;
        int32_t right = high;
        while (left <= right) {
            // The bounds guard against comparisons that are not consistent.
            while (left <= high && m_slots[left]->obj_compare(*pivot, sortArgument) < 0)
                ++left;
            while (right >= low && m_slots[right]->obj_compare(*pivot, sortArgument) > 0)
                --right;
            if (left <= right) {
                if (left != right)
                    std::swap(m_slots[left], m_slots[right]);
                ++left;
                --right;
            }
        }
        if (right - low < high - left) {
            if (low < right)
                sortRange(low, right);
            low = left;
        } else {
            if (left < high)
                sortRange(left, high);
            high = right;
        }
    }
}
