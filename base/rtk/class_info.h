#pragma once

#include "base/rtk/member.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>

// The class information of a reflected class: owns its `Type` and builds it on
// the first request by running the class's declaration and flattening it on
// the class's prototype instance.
namespace Halvorn::RTK {

class ClassInfo
{
public:
    ClassInfo() = default;
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;
    virtual ~ClassInfo() = default;

    // A call made while the class is being built (through a field of its own
    // class) gets the type in its current, incomplete state.
    virtual IType* getType();
    // Names the type and adds its bases, fields, list properties and methods.
    virtual void declare() {}
    // A default instance, made once per process and kept; null when the class
    // has none (its offsets are then not resolved).
    virtual void* prototype() = 0;

    uint32_t id() const { return m_id; }
    void setId(uint32_t id) { m_id = id; }

protected:
    Type& type() { return m_type; }

private:
    Type m_type;
    uint32_t m_id = 0;
    bool m_building = false;
    bool m_built = false;
};

// Class information of a C++ class C whose prototype is a default-constructed
// C kept for the life of the process.
template <typename C>
class ClassInfoOf : public ClassInfo
{
public:
    void* prototype() override
    {
        if constexpr (std::is_abstract_v<C> || !std::is_default_constructible_v<C>) {
            return nullptr;
        } else {
            static C instance;
            return &instance;
        }
    }
};

// Byte offset of base part B inside a C.
template <typename C, typename B>
ptrdiff_t baseOffsetOf()
{
    static_assert(std::is_base_of_v<B, C>);
    alignas(C) static char probe[sizeof(C)];
    C* object = reinterpret_cast<C*>(probe);
    return reinterpret_cast<char*>(static_cast<B*>(object)) - reinterpret_cast<char*>(object);
}

// Declares the field `field` of C under `name`. A field of a registered class
// type becomes an object field of `kind` (2: its fields under their own names,
// 3: as "name-inner"), unless kind is 1 (embedded by value); every other field
// is a plain value member.
template <typename C, typename F>
Member* declareField(Type& type, const std::string& name, F C::*field, uint32_t kind = 2, uint8_t flags = 0)
{
    const uint32_t id = TypeId<F>::get();
    if constexpr (std::is_class_v<F>) {
        if (kind != 1 && isClass(id)) {
            auto* member = new ObjectMember(name, new MemberResolver<C, F>(field), id, typeOf(id), kind, flags);
            type.addObjectField(member);
            return member;
        }
    }
    if constexpr (std::equality_comparable<F> || std::is_trivially_copyable_v<F>) {
        auto* member = new TypedMember<F>(name, new MemberResolver<C, F>(field), flags);
        type.addValueField(member);
        return member;
    } else {
        return nullptr; // a class type that was not registered and has no value form
    }
}

} // namespace Halvorn::RTK
