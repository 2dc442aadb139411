#include "base/int_list.h"

#include <cstdlib>
#include <cstring>

namespace Halvorn::Base::Thread {

IntListIterator::IntListIterator(const IntList& list) : list(list) {}

bool IntListIterator::isDone() const
{
    return index < 0 || index >= list.count();
}

int32 IntListIterator::next()
{
    const int32 item = current();
    ++index;
    return item;
}

int32 IntListIterator::previous()
{
    const int32 item = current();
    --index;
    return item;
}

int32 IntListIterator::current() const
{
    return list.at(index);
}

void IntListIterator::first()
{
    index = 0;
}

void IntListIterator::last()
{
    index = list.count() - 1;
}

IntList::IntList(int32 growDelta, int32 nullElement) : nullElement(nullElement), growDelta(growDelta) {}

IntList::~IntList()
{
    std::free(items);
}

IntList* IntList::newEmpty() const
{
    return new IntList(10, nullElement);
}

int32 IntList::count() const
{
    return itemCount;
}

bool IntList::isEmpty() const
{
    return itemCount == 0;
}

int32 IntList::capacity() const
{
    return itemCapacity;
}

bool IntList::grow()
{
    int64 newCapacity = 0;
    if (growDelta == -1)
        newCapacity = itemCapacity == 0 ? 10 : static_cast<int64>(itemCapacity) * 2;
    else
        newCapacity = static_cast<int64>(itemCapacity) + (growDelta > 0 ? growDelta : 10);
    if (newCapacity > 0x7FFFFFFF / static_cast<int64>(sizeof(int32)))
        return false;
    auto* grown = static_cast<int32*>(std::realloc(items, static_cast<size_t>(newCapacity) * sizeof(int32)));
    if (!grown)
        return false;
    items = grown;
    itemCapacity = static_cast<int32>(newCapacity);
    return true;
}

bool IntList::add(int32 value)
{
    if (itemCount == itemCapacity && !grow())
        return false;
    items[itemCount++] = value;
    return true;
}

bool IntList::removeAt(const IntListIterator& position)
{
    return removeAtIndex(position.position());
}

bool IntList::remove(int32 value)
{
    const int32 index = indexOf(value);
    return index >= 0 && removeAtIndex(index);
}

bool IntList::removeAtIndex(int32 index)
{
    if (index < 0 || index >= itemCount)
        return false;
    std::memmove(items + index, items + index + 1, static_cast<size_t>(itemCount - index - 1) * sizeof(int32));
    --itemCount;
    return true;
}

void IntList::removeAll()
{
    for (int32 i = 0; i < itemCount; ++i)
        items[i] = nullElement;
    itemCount = 0;
}

int32 IntList::at(int32 index) const
{
    return index >= 0 && index < itemCount ? items[index] : nullElement;
}

int32 IntList::find(int32 value) const
{
    return indexOf(value) >= 0 ? value : nullElement;
}

bool IntList::contains(int32 value) const
{
    return indexOf(value) >= 0;
}

int32 IntList::occurrences(int32 value) const
{
    int32 n = 0;
    for (int32 i = 0; i < itemCount; ++i)
        n += items[i] == value ? 1 : 0;
    return n;
}

IntListIterator* IntList::newIterator() const
{
    return new IntListIterator(*this);
}

int32 IntList::insertionPosition() const
{
    return itemCount;
}

int32 IntList::indexOf(int32 value) const
{
    for (int32 i = 0; i < itemCount; ++i)
        if (items[i] == value)
            return i;
    return -1;
}

} // namespace Halvorn::Base::Thread
