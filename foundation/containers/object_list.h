#pragma once

// Intrusive, doubly linked lists of TObjects. The links live inside the
// members, so linking and unlinking never allocate. Ordering, equality and
// copying go through the members' virtual operations, so one implementation
// serves every element type. A list is used by one thread at a time and
// takes no lock.

#include "foundation/containers/object.h"

#include <cstdint>

class TAny;

// An element belongs to at most one list at a time. It does not know its
// list, and destroying it does not unlink it: unlink first.
// One stored member of a list in the archive form of the lists below: its
// text id under "IDS" index or else its numeric id under "ID" index (when it
// gives one), then its state in the section "E" index.
void WriteStoredMember(TArchiveSerializer& writer, const TObject& member, int32_t index);

class TListElement : public TObject
{
public:
    TListElement() = default;
    // A copy is a new, unlinked element.
    TListElement(const TListElement& other)
        : TObject(other)
    {
    }
    TListElement& operator=(const TListElement& other)
    {
        TObject::operator=(other);
        return *this;
    }
    ~TListElement() override;

    TListElement* next = nullptr; // null at the tail
    TListElement* prev = nullptr; // null at the head
};

// Creates a member while an owner restores its members from an archive:
// the innermost archive scope entry, a numeric identifier (-1 when none was
// stored) and a text identifier (empty when none). Null when it cannot.
using TElementFactory = TObject* (*)(const TAny& context, int32_t numericId, const char* textId);

class TCollection
{
public:
    // Bit 0: the collection deletes its members. Bit 1 belongs to the
    // settings registry. Bit 2: set by sort, cleared by construction only.
    // Bits 3 to 16 are opaque; copying copies bits 0 to 16, swapping
    // exchanges bits 0 to 2 and leaves the others in place.
    static constexpr uint32_t kOwnsItems = 0x1;
    static constexpr uint32_t kSorted = 0x4;
    static constexpr uint32_t kCopiedFlags = 0x1FFFF;
    static constexpr uint32_t kSwappedFlags = 0x7;

    // Only the value 1 makes a collection that owns its members.
    explicit TCollection(int ownership, TElementFactory factory = nullptr);
    // Copies the factory and the flags; the count starts at 0.
    TCollection(const TCollection& other);
    TCollection& operator=(const TCollection& other);
    virtual ~TCollection();

    bool ownsItems() const { return flags & kOwnsItems; }
    bool isSorted() const { return flags & kSorted; }

    uint32_t flags = 0;
    int32_t count = 0;
    TElementFactory elementFactory = nullptr;
};

class TDoubleList : public TCollection
{
public:
    using TElementFunction = void (*)(TListElement* element, void* data);
    using TElementPredicate = bool (*)(const TListElement* element, void* data);

    explicit TDoubleList(int ownership = 0, TElementFactory factory = nullptr);
    // Takes the source's factory, flags (ownership too) and comparison
    // argument; the members are clones made with argument 0.
    TDoubleList(const TDoubleList& source);
    // Keeps this list's own flags and factory; takes the comparison argument
    // and clones of the source's members.
    TDoubleList& operator=(const TDoubleList& source);
    // Deletes the members when the list owns them.
    ~TDoubleList() override;

    bool isEmpty() const { return head == nullptr; }

    // Linking; each returns the element.
    TListElement* append(TListElement* element);
    TListElement* prepend(TListElement* element);
    TListElement* insertAfter(TListElement* element, TListElement* position); // null position: prepend
    TListElement* insertBefore(TListElement* element, TListElement* position); // null position: append
    // After every member that compares equal, so equal members keep their
    // insertion order. Neither reads nor changes the sorted flag.
    TListElement* insertSorted(TListElement* element);

    // Unlinking; the removed element keeps its old links. Null gives null.
    TListElement* remove(TListElement* element);
    // Deletes the element whether or not the list owns its members.
    void removeAndDelete(TListElement* element);
    void removeAll(); // forgets the members without touching them
    void deleteAll();
    void clear(); // deleteAll when owning, else removeAll
    bool removeEqual(const TObject& probe);

    // Searching.
    TListElement* findEqual(const TObject& probe) const;
    TListElement* findIf(TElementPredicate predicate, void* data) const;
    int32_t indexOf(const TListElement* element) const;
    // The head for 0 and below; null past the end.
    TListElement* elementAt(int32_t index) const;
    bool isEqual(const TDoubleList& other) const;
    // The function may unlink or delete the element it is given.
    void forEach(TElementFunction function, void* data) const;

    // Bulk operations.
    void appendClonesOf(const TDoubleList& source, int64_t cloneArg);
    void assignClonesOf(const TDoubleList& source, int64_t cloneArg);
    // Moves every member of the other list to the tail, in constant time.
    void appendAll(TDoubleList& other);
    // The element and every element after it go to the output list, which is cleared first.
    void splitAt(TListElement* element, TDoubleList& output);
    // Linear when both lists carry the sorted flag, else by sorted insertion;
    // the other list is empty afterwards. Of two equal members, this list's comes first.
    void merge(TDoubleList& other);
    // Stable merge sort; allocates nothing. Sets the sorted flag.
    void sort();
    void swap(TDoubleList& other);

    // Archive form, inside a section under the key: "Siz", the number of
    // stored members (obj_isStorable), then per stored member n, counted
    // without gaps, its text id under "IDS" n or else its numeric id under
    // "ID" n (when obj_getTypeId gives one), and its state in the section "E" n.
    void writeToArchive(TArchiveSerializer& writer, TArchiveKey key) const;
    // Appends the stored members, made by the element factory with the
    // reader's innermost scope entry and restored from their sections; stops
    // at the first one that cannot be made or restored (that one is deleted).
    // False, and nothing changes, when the section is absent.
    bool readFromArchive(TArchiveDeserializer& reader, TArchiveKey key);

    // Passed as the second argument of every comparison the list makes.
    int64_t compareArg = 0;
    TListElement* head = nullptr;
    TListElement* tail = nullptr;
};

// The typed list of the rest of the program: casts over one TDoubleList.
template <typename T>
class TFlexList
{
public:
    using TFunction = void (*)(T* element, void* data);
    using TPredicate = bool (*)(const T* element, void* data);

    explicit TFlexList(int ownership = 0, TElementFactory factory = nullptr)
        : list(ownership, factory)
    {
    }
    TFlexList(const TFlexList& source) = default;
    TFlexList& operator=(const TFlexList& source) = default;
    virtual ~TFlexList() = default;

    T* head() const { return static_cast<T*>(list.head); }
    T* tail() const { return static_cast<T*>(list.tail); }
    static T* next(const T* element) { return static_cast<T*>(element->next); }
    static T* prev(const T* element) { return static_cast<T*>(element->prev); }
    int32_t count() const { return list.count; }
    bool isEmpty() const { return list.isEmpty(); }
    bool ownsItems() const { return list.ownsItems(); }
    bool isSorted() const { return list.isSorted(); }
    int64_t compareArg() const { return list.compareArg; }
    void setCompareArg(int64_t arg) { list.compareArg = arg; }

    T* append(T* element) { return cast(list.append(element)); }
    T* prepend(T* element) { return cast(list.prepend(element)); }
    T* insertAfter(T* element, T* position) { return cast(list.insertAfter(element, position)); }
    T* insertBefore(T* element, T* position) { return cast(list.insertBefore(element, position)); }
    T* insertSorted(T* element) { return cast(list.insertSorted(element)); }

    T* remove(T* element) { return cast(list.remove(element)); }
    void removeAndDelete(T* element) { list.removeAndDelete(element); }
    void removeAll() { list.removeAll(); }
    void deleteAll() { list.deleteAll(); }
    void clear() { list.clear(); }
    bool removeEqual(const TObject& probe) { return list.removeEqual(probe); }

    T* findEqual(const TObject& probe) const { return cast(list.findEqual(probe)); }
    T* findIf(TPredicate predicate, void* data) const
    {
        TypedCall<TPredicate> call{predicate, data};
        return cast(list.findIf(&Test, &call));
    }
    int32_t indexOf(const T* element) const { return list.indexOf(element); }
    T* elementAt(int32_t index) const { return cast(list.elementAt(index)); }
    bool isEqual(const TFlexList& other) const { return list.isEqual(other.list); }
    void forEach(TFunction function, void* data) const
    {
        TypedCall<TFunction> call{function, data};
        list.forEach(&Call, &call);
    }

    void appendClonesOf(const TFlexList& source, int64_t cloneArg) { list.appendClonesOf(source.list, cloneArg); }
    void assignClonesOf(const TFlexList& source, int64_t cloneArg) { list.assignClonesOf(source.list, cloneArg); }
    void appendAll(TFlexList& other) { list.appendAll(other.list); }
    void splitAt(T* element, TFlexList& output) { list.splitAt(element, output.list); }
    void merge(TFlexList& other) { list.merge(other.list); }
    void sort() { list.sort(); }
    void swap(TFlexList& other) { list.swap(other.list); }

    TDoubleList list;

private:
    template <typename F>
    struct TypedCall
    {
        F function;
        void* data;
    };

    static T* cast(TListElement* element) { return static_cast<T*>(element); }
    static void Call(TListElement* element, void* call)
    {
        auto* typed = static_cast<TypedCall<TFunction>*>(call);
        typed->function(static_cast<T*>(element), typed->data);
    }
    static bool Test(const TListElement* element, void* call)
    {
        auto* typed = static_cast<TypedCall<TPredicate>*>(call);
        return typed->function(static_cast<const T*>(element), typed->data);
    }
};
