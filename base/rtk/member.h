#pragma once

#include "base/rtk/type_registry.h"
#include "base/rtk/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Field descriptors of reflected classes. The address of a member in an
// instance is instance + offset + baseOffset: baseOffset is the field's place
// inside the part that declares it (found once on a prototype instance),
// offset is the place of that part inside the instance the member is used on.
namespace Halvorn::RTK {

class IType;

// Finds a field from a pointer to the part that declares it.
class IOffsetResolver
{
public:
    virtual ~IOffsetResolver() = default;
    virtual void* address(void* instance) const = 0;
};

template <typename C, typename F>
class MemberResolver final : public IOffsetResolver
{
public:
    explicit MemberResolver(F C::*field) : m_field(field) {}
    void* address(void* instance) const override { return &(static_cast<C*>(instance)->*m_field); }

private:
    F C::*m_field;
};

class Member
{
public:
    Member(std::string name, IOffsetResolver* resolver, uint32_t typeId, uint8_t flags = 0);
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    virtual ~Member();

    virtual bool equalIn(const void* instanceA, const void* instanceB) const = 0;
    virtual void* address(void* instance) const;
    virtual const void* address(const void* instance) const;
    // Copies the value at `source` into the field; returns the field's address.
    virtual void* set(void* instance, const void* source) const = 0;
    // A copy placed at `offset` inside the instance, without resolver.
    virtual Member* rebased(ptrdiff_t offset) const = 0;
    virtual bool isWrapper() const { return false; }
    virtual IValue* newValue(const void* instance) const = 0;
    virtual void reset(void* instance) const = 0;
    virtual const std::string& name() const { return m_name; }
    virtual uint32_t typeId() const { return m_typeId; }
    virtual IType* valueType() const { return m_valueType; }
    virtual void resolve(void* instance);
    virtual void setValueType(IType* type) { m_valueType = type; }
    virtual void setTypeId(uint32_t id) { m_typeId = id; }
    virtual ptrdiff_t baseOffset() const { return m_baseOffset; }
    virtual bool sameOrigin(const Member& other) const { return origin() == other.origin(); }
    virtual uint32_t kind() const { return m_kind; }
    virtual uint8_t flags() const { return m_flags; }

    ptrdiff_t offset() const { return m_offset; }
    const Member* origin() const { return m_origin; }
    bool hasResolver() const { return m_resolver != nullptr; }

protected:
    // The copy that `rebased` makes.
    Member(const Member& source, ptrdiff_t offset);

    std::string m_name;
    std::unique_ptr<IOffsetResolver> m_resolver;
    ptrdiff_t m_baseOffset = 0;
    uint32_t m_typeId = 0;
    IType* m_valueType = nullptr;
    ptrdiff_t m_offset = 0;
    const Member* m_origin;
    uint8_t m_flags = 0;
    uint32_t m_kind = 0;
};

// A field of value type T (or an object of class type T embedded by value).
template <typename T>
class TypedMember final : public Member
{
public:
    TypedMember(std::string name, IOffsetResolver* resolver, uint8_t flags = 0)
        : Member(std::move(name), resolver, TypeId<T>::get(), flags)
    {
    }

    bool equalIn(const void* a, const void* b) const override
    {
        return ValueTraits<T>::equal(*at(a), *at(b));
    }
    void* set(void* instance, const void* source) const override
    {
        T* field = at(instance);
        *field = *static_cast<const T*>(source);
        return field;
    }
    Member* rebased(ptrdiff_t offset) const override { return new TypedMember(*this, offset); }
    IValue* newValue(const void* instance) const override { return new Value<T>(*at(instance)); }
    void reset(void* instance) const override { ValueTraits<T>::reset(*at(instance)); }

private:
    TypedMember(const TypedMember& source, ptrdiff_t offset) : Member(source, offset) {}
    T* at(void* instance) const { return static_cast<T*>(address(instance)); }
    const T* at(const void* instance) const { return static_cast<const T*>(address(instance)); }
};

// A field whose class type is expanded into the fields of its owner: kind 2
// lists them under their own names, kind 3 as "outer-inner".
class ObjectMember final : public Member
{
public:
    ObjectMember(std::string name, IOffsetResolver* resolver, uint32_t typeId, IType* valueType,
                 uint32_t kind, uint8_t flags = 0);

    bool equalIn(const void* a, const void* b) const override;
    void* set(void* instance, const void* source) const override;
    Member* rebased(ptrdiff_t offset) const override;
    IValue* newValue(const void* instance) const override;
    void reset(void* instance) const override;

private:
    ObjectMember(const ObjectMember& source, ptrdiff_t offset) : Member(source, offset) {}
};

// A field path: `inner`, a member of the outer field's class, inside `outer`.
class CompositeMember final : public Member
{
public:
    CompositeMember(Member* outer, Member* inner, bool ownsOuter);
    ~CompositeMember() override;

    bool equalIn(const void* a, const void* b) const override;
    void* address(void* instance) const override;
    const void* address(const void* instance) const override;
    void* set(void* instance, const void* source) const override;
    Member* rebased(ptrdiff_t offset) const override;
    bool isWrapper() const override { return m_inner->isWrapper(); }
    IValue* newValue(const void* instance) const override;
    void reset(void* instance) const override;
    IType* valueType() const override { return m_inner->valueType(); }
    void resolve(void* instance) override { m_outer->resolve(instance); }
    ptrdiff_t baseOffset() const override { return m_outer->baseOffset(); }
    uint32_t kind() const override { return m_inner->kind(); }

    const Member* outer() const { return m_outer; }
    const Member* inner() const { return m_inner; }

private:
    static std::string compositeName(const Member& outer, const Member& inner);

    Member* m_outer;
    Member* m_inner; // belongs to the outer field's class
    bool m_ownsOuter;
};

} // namespace Halvorn::RTK
