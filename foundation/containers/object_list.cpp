#include "foundation/containers/object_list.h"

#include <utility>

TListElement::~TListElement() = default;

// ---------------------------------------------------------------- TCollection

TCollection::TCollection(int ownership, TElementFactory factory)
    : flags(ownership == 1 ? kOwnsItems : 0)
    , elementFactory(factory)
{
}

TCollection::TCollection(const TCollection& other)
    : flags(other.flags & kCopiedFlags)
    , elementFactory(other.elementFactory)
{
}

TCollection& TCollection::operator=(const TCollection& other)
{
    if (this != &other) {
        flags = other.flags & kCopiedFlags;
        count = 0;
        elementFactory = other.elementFactory;
    }
    return *this;
}

TCollection::~TCollection() = default;

// ---------------------------------------------------------------- TDoubleList

TDoubleList::TDoubleList(int ownership, TElementFactory factory)
    : TCollection(ownership, factory)
{
}

TDoubleList::TDoubleList(const TDoubleList& source)
    : TCollection(source)
    , compareArg(source.compareArg)
{
    try {
        assignClonesOf(source, 0);
    } catch (...) {
        // The destructor does not run for a half-built object.
        clear();
        throw;
    }
}

TDoubleList& TDoubleList::operator=(const TDoubleList& source)
{
    if (this != &source) {
        compareArg = source.compareArg;
        assignClonesOf(source, 0);
    }
    return *this;
}

TDoubleList::~TDoubleList()
{
    if (ownsItems() && count != 0)
        deleteAll();
}

TListElement* TDoubleList::append(TListElement* element)
{
    element->next = nullptr;
    element->prev = tail;
    if (tail)
        tail->next = element;
    else
        head = element;
    tail = element;
    ++count;
    return element;
}

TListElement* TDoubleList::prepend(TListElement* element)
{
    element->prev = nullptr;
    element->next = head;
    if (head)
        head->prev = element;
    else
        tail = element;
    head = element;
    ++count;
    return element;
}

TListElement* TDoubleList::insertAfter(TListElement* element, TListElement* position)
{
    if (!position)
        return prepend(element);
    element->prev = position;
    element->next = position->next;
    if (position->next)
        position->next->prev = element;
    else
        tail = element;
    position->next = element;
    ++count;
    return element;
}

TListElement* TDoubleList::insertBefore(TListElement* element, TListElement* position)
{
    if (!position)
        return append(element);
    element->next = position;
    element->prev = position->prev;
    if (position->prev)
        position->prev->next = element;
    else
        head = element;
    position->prev = element;
    ++count;
    return element;
}

TListElement* TDoubleList::insertSorted(TListElement* element)
{
    for (TListElement* e = head; e; e = e->next) {
        if (element->obj_compare(*e, compareArg) < 0)
            return insertBefore(element, e);
    }
    return append(element);
}

TListElement* TDoubleList::remove(TListElement* element)
{
    if (!element)
        return nullptr;
    if (element->prev)
        element->prev->next = element->next;
    else
        head = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        tail = element->prev;
    --count;
    return element;
}

void TDoubleList::removeAndDelete(TListElement* element)
{
    if (!element)
        return;
    remove(element);
    TObject::obj_delete(element);
}

void TDoubleList::removeAll()
{
    head = nullptr;
    tail = nullptr;
    count = 0;
}

void TDoubleList::deleteAll()
{
    while (head)
        removeAndDelete(head);
}

void TDoubleList::clear()
{
    if (ownsItems())
        deleteAll();
    else
        removeAll();
}

bool TDoubleList::removeEqual(const TObject& probe)
{
    TListElement* found = findEqual(probe);
    if (!found)
        return false;
    removeAndDelete(found);
    return true;
}

TListElement* TDoubleList::findEqual(const TObject& probe) const
{
    for (TListElement* e = head; e; e = e->next) {
        if (e->obj_isEqual(probe, compareArg))
            return e;
    }
    return nullptr;
}

TListElement* TDoubleList::findIf(TElementPredicate predicate, void* data) const
{
    for (TListElement* e = head; e; e = e->next) {
        if (predicate(e, data))
            return e;
    }
    return nullptr;
}

int32_t TDoubleList::indexOf(const TListElement* element) const
{
    int32_t index = 0;
    for (const TListElement* e = head; e; e = e->next, ++index) {
        if (e == element)
            return index;
    }
    return -1;
}

TListElement* TDoubleList::elementAt(int32_t index) const
{
    TListElement* e = head;
    for (int32_t i = 0; e && i < index; ++i)
        e = e->next;
    return e;
}

bool TDoubleList::isEqual(const TDoubleList& other) const
{
    if (&other == this)
        return true;
    if (count != other.count)
        return false;
    const TListElement* b = other.head;
    for (const TListElement* a = head; a && b; a = a->next, b = b->next) {
        if (!a->obj_isEqual(*b, compareArg))
            return false;
    }
    return true;
}

void TDoubleList::forEach(TElementFunction function, void* data) const
{
    TListElement* e = head;
    while (e) {
        TListElement* following = e->next;
        function(e, data);
        e = following;
    }
}

void TDoubleList::appendClonesOf(const TDoubleList& source, int64_t cloneArg)
{
    for (const TListElement* e = source.head; e; e = e->next) {
        // A class without a clone operation gives null (and warns once);
        // there is nothing to link then.
        if (auto* clone = static_cast<TListElement*>(e->obj_createClone(cloneArg)))
            append(clone);
    }
}

void TDoubleList::assignClonesOf(const TDoubleList& source, int64_t cloneArg)
{
    clear();
    appendClonesOf(source, cloneArg);
}

void TDoubleList::appendAll(TDoubleList& other)
{
    if (&other == this || !other.head)
        return;
    if (tail) {
        tail->next = other.head;
        other.head->prev = tail;
    } else {
        head = other.head;
    }
    tail = other.tail;
    count += other.count;
    other.removeAll();
}

void TDoubleList::splitAt(TListElement* element, TDoubleList& output)
{
    output.clear();
    const int32_t oldCount = count;
    TListElement* before = element->prev;
    output.head = element;
    output.tail = tail;
    element->prev = nullptr;
    if (before) {
        before->next = nullptr;
        tail = before;
    } else {
        head = nullptr;
        tail = nullptr;
    }
    count = 0;
    for (const TListElement* e = head; e; e = e->next)
        ++count;
    output.count = oldCount - count;
}

void TDoubleList::merge(TDoubleList& other)
{
    if (&other == this)
        return;
    if (isSorted() && other.isSorted()) {
        if (!head) {
            appendAll(other);
            return;
        }
        TListElement* p = head;
        TListElement* q = other.head;
        while (q) {
            if (p->obj_compare(*q, compareArg) > 0) {
                TListElement* following = q->next;
                other.remove(q);
                insertBefore(q, p);
                q = following;
            } else {
                p = p->next;
                if (!p) {
                    appendAll(other);
                    return;
                }
            }
        }
        return;
    }
    TListElement* q = other.head;
    other.removeAll();
    while (q) {
        TListElement* following = q->next;
        insertSorted(q);
        q = following;
    }
}

void TDoubleList::sort()
{
    if (count >= 2) {
        const int32_t half = count / 2;
        TListElement* middle = head->next;
        for (int32_t i = 1; i < half; ++i)
            middle = middle->next;
        TDoubleList upper(0);
        upper.compareArg = compareArg;
        splitAt(middle, upper);
        sort();
        upper.sort();
        merge(upper);
    }
    flags |= kSorted;
}

void TDoubleList::swap(TDoubleList& other)
{
    std::swap(elementFactory, other.elementFactory);
    const uint32_t mine = flags & kSwappedFlags;
    flags = (flags & ~kSwappedFlags) | (other.flags & kSwappedFlags);
    other.flags = (other.flags & ~kSwappedFlags) | mine;
    std::swap(count, other.count);
    std::swap(compareArg, other.compareArg);
    std::swap(head, other.head);
    std::swap(tail, other.tail);
}
