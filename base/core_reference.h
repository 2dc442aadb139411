#pragma once

#include "base/types.h"

#include <atomic>

// Counted objects of the core library.
namespace Halvorn::Core {

class IReference
{
public:
    virtual ~IReference() = default;
    virtual int32 addRef() = 0;
    virtual int32 release() = 0;
};

class IVirtualReference : public virtual IReference
{
};

// Count starts at 1 (the creator's reference). addRef answers the new count, or 0
// when that is below 2; the release that ends the count calls beforeDestroy, sets
// the count to -1000 and deletes through IReference.
template <class Interface, class Counter = std::atomic<int>>
class ReferenceImpl : public Interface
{
public:
    virtual void beforeDestroy() {}

    int32 addRef() override
    {
        const int32 count = ++refCount;
        return count >= 2 ? count : 0;
    }

    int32 release() override
    {
        if (refCount.fetch_sub(1) == 1) {
            beforeDestroy();
            refCount.exchange(-1000);
            delete static_cast<IReference*>(this);
            return 0;
        }
        return refCount.load();
    }

protected:
    Counter refCount {1};
};

} // namespace Halvorn::Core
