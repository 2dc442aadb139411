#pragma once

#include "base/object.h"

namespace Halvorn {

struct TaggedValue;

// Receives a text result.
class IStringResult : public FUnknown
{
public:
    virtual void setText(const char8* text) = 0;

    static constexpr FUID iid {0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8};

protected:
    ~IStringResult() = default;
};

// Holds a text of either width.
class IStringHolder : public FUnknown
{
public:
    virtual void setNarrow(const char8* text) = 0;
    virtual void setWide(const char16* text) = 0;
    virtual const char8* getNarrow() = 0;
    virtual const char16* getWide() = 0;
    // Takes over a zero-terminated C-heap buffer.
    virtual void adopt(void* buffer, bool wide) = 0;
    virtual bool isWide() const = 0;

    static constexpr FUID iid {0xF99DB7A3, 0x0FC14821, 0x800B0CF9, 0x8E348EDF};

protected:
    ~IStringHolder() = default;
};

// Store of tagged values by attribute id. Strings use slot 3 (set) and slot 6
// (get); the two slots between them answer E_NOTIMPL unless a store offers them.
class IAttributeStore : public FUnknown
{
public:
    virtual tresult setValue(const char8* id, const TaggedValue& value) = 0;
    virtual tresult reservedSlot4() { return E_NOTIMPL; }
    virtual tresult reservedSlot5() { return E_NOTIMPL; }
    virtual tresult getValue(const char8* id, TaggedValue& value) = 0;

protected:
    ~IAttributeStore() = default;
};

} // namespace Halvorn
