#pragma once

#include "base/object.h"

#include <atomic>

// Generated implementation of FUnknown for classes that do not derive from
// FObject: ImplementsImpl<QueryInterfaceEnd<Base>, Directly<I...>, Indirectly<J...>>.
// The Base part (count and hooks) lies first, the interfaces after it.
namespace Halvorn::FUnknownImpl {

namespace Detail {

// Counted base: a table of two slots (deleting destructor, the hook called just
// before deletion) and a 32-bit atomic count that starts at 1.
class RefCounted
{
public:
    virtual ~RefCounted() = default;
    virtual void destroyInstance() {}

protected:
    uint32 addRefImpl() { return static_cast<uint32>(refCount.fetch_add(1) + 1); }
    uint32 releaseImpl()
    {
        if (refCount.fetch_sub(1) == 1) {
            destroyInstance();
            refCount.store(-1000);
            delete this;
            return 0;
        }
        return static_cast<uint32>(refCount.load());
    }

    std::atomic<int32> refCount {1};
};

// Base of objects whose lifetime their owner manages: counting changes nothing.
class NonDestroyable
{
public:
    virtual ~NonDestroyable() = default;
    virtual void destroyInstance() {}

protected:
    uint32 addRefImpl() { return 1; }
    uint32 releaseImpl() { return 1; }
};

} // namespace Detail

template <class Base>
struct QueryInterfaceEnd : Base
{
};

template <class... I>
struct Directly
{
};

template <class... J>
struct Indirectly
{
};

template <class End, class DirectList, class IndirectList>
class ImplementsImpl;

template <class Base, class First, class... Rest, class... J>
class ImplementsImpl<QueryInterfaceEnd<Base>, Directly<First, Rest...>, Indirectly<J...>>
    : public QueryInterfaceEnd<Base>, public First, public Rest...
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return E_INVALIDARG;
        if (answer<First, Rest..., J...>(iid, obj))
            return S_OK;
        if (uidEquals(iid, FUnknown::iid)) {
            *obj = static_cast<FUnknown*>(static_cast<First*>(this));
            addRef();
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return this->addRefImpl(); }
    uint32 release() override { return this->releaseImpl(); }

private:
    template <class... Interfaces>
    bool answer(const TUID iid, void** obj)
    {
        return (answerOne<Interfaces>(iid, obj) || ...);
    }
    template <class Interface>
    bool answerOne(const TUID iid, void** obj)
    {
        if (!uidEquals(iid, Interface::iid))
            return false;
        *obj = static_cast<Interface*>(this);
        addRef();
        return true;
    }
};

// The usual form: counted, answering the listed interfaces directly.
template <class... I>
using Implements = ImplementsImpl<QueryInterfaceEnd<Detail::RefCounted>, Directly<I...>, Indirectly<>>;

} // namespace Halvorn::FUnknownImpl
