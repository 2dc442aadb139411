#pragma once

#include "base/types.h"

namespace Halvorn::Base::Thread {

class IntList;

// Walks an IntList; next and previous return the current item and then move.
class IntListIterator
{
public:
    explicit IntListIterator(const IntList& list);
    virtual ~IntListIterator() = default;
    virtual bool isDone() const;
    virtual int32 next();
    virtual int32 previous();
    virtual int32 current() const;
    virtual void first();
    virtual void last();
    int32 position() const { return index; }

private:
    const IntList& list;
    int32 index = 0;
};

// Ordered list of 32-bit values. It grows by growDelta items, or, with a delta of
// -1, starts at 10 items and doubles. Failed look-ups answer nullElement.
class IntList
{
public:
    explicit IntList(int32 growDelta = 10, int32 nullElement = 0);
    virtual ~IntList();

    IntList(const IntList&) = delete;
    IntList& operator=(const IntList&) = delete;

    virtual IntList* newEmpty() const;
    virtual int32 count() const;
    virtual bool isEmpty() const;
    virtual int32 capacity() const;
    virtual bool add(int32 value);
    virtual bool removeAt(const IntListIterator& position);
    virtual bool remove(int32 value);
    virtual bool removeAtIndex(int32 index);
    virtual void removeAll();
    virtual int32 at(int32 index) const;
    virtual int32 find(int32 value) const;
    virtual bool contains(int32 value) const;
    virtual int32 occurrences(int32 value) const;
    virtual IntListIterator* newIterator() const;
    virtual int32 insertionPosition() const;
    virtual int32 indexOf(int32 value) const;

    int32 getNullElement() const { return nullElement; }

private:
    bool grow();

    int32 nullElement;
    int32 itemCapacity = 0;
    int32 growDelta;
    int32 itemCount = 0;
    int32* items = nullptr;
};

} // namespace Halvorn::Base::Thread
