#include "base/rtk/member.h"

#include "base/rtk/reflected_type.h"

namespace Halvorn::RTK {

Member::Member(std::string name, IOffsetResolver* resolver, uint32_t typeId, uint8_t flags)
    : m_name(std::move(name)), m_resolver(resolver), m_typeId(typeId), m_origin(this), m_flags(flags)
{
}

Member::Member(const Member& source, ptrdiff_t offset)
    : m_name(source.m_name),
      m_baseOffset(source.m_baseOffset),
      m_typeId(source.m_typeId),
      m_valueType(source.m_valueType),
      m_offset(offset),
      m_origin(source.m_origin),
      m_flags(source.m_flags),
      m_kind(source.m_kind)
{
}

Member::~Member() = default;

void* Member::address(void* instance) const
{
    return static_cast<char*>(instance) + m_offset + m_baseOffset;
}

const void* Member::address(const void* instance) const
{
    return static_cast<const char*>(instance) + m_offset + m_baseOffset;
}

void Member::resolve(void* instance)
{
    if (m_resolver && instance) {
        m_baseOffset = static_cast<char*>(m_resolver->address(instance)) - static_cast<char*>(instance);
        m_resolver.reset();
    } else if (!m_resolver && m_origin != this) {
        m_baseOffset = m_origin->baseOffset();
    }
}

ObjectMember::ObjectMember(std::string name, IOffsetResolver* resolver, uint32_t typeId, IType* valueType,
                           uint32_t kind, uint8_t flags)
    : Member(std::move(name), resolver, typeId, flags)
{
    m_valueType = valueType;
    m_kind = kind;
}

bool ObjectMember::equalIn(const void* a, const void* b) const
{
    if (!m_valueType)
        return true;
    const void* fieldA = address(a);
    const void* fieldB = address(b);
    for (const Member* m : m_valueType->allFields()) {
        if (!m->equalIn(fieldA, fieldB))
            return false;
    }
    return true;
}

void* ObjectMember::set(void* instance, const void* source) const
{
    void* field = address(instance);
    if (m_valueType) {
        for (const Member* m : m_valueType->allFields())
            m->set(field, m->address(source));
    }
    return field;
}

Member* ObjectMember::rebased(ptrdiff_t offset) const
{
    return new ObjectMember(*this, offset);
}

IValue* ObjectMember::newValue(const void* instance) const
{
    if (isUnregistered(m_typeId))
        return nullptr;
    const IValueCreator* creator = entryFor(m_typeId).valueCreator;
    if (!creator)
        return nullptr;
    IValue* value = creator->create();
    if (value)
        value->set(address(instance));
    return value;
}

void ObjectMember::reset(void* instance) const
{
    if (!m_valueType)
        return;
    void* field = address(instance);
    for (const Member* m : m_valueType->allFields())
        m->reset(field);
}

CompositeMember::CompositeMember(Member* outer, Member* inner, bool ownsOuter)
    : Member(compositeName(*outer, *inner), nullptr, inner->typeId(), uint8_t(outer->flags() | inner->flags())),
      m_outer(outer),
      m_inner(inner),
      m_ownsOuter(ownsOuter)
{
}

CompositeMember::~CompositeMember()
{
    if (m_ownsOuter)
        delete m_outer;
}

std::string CompositeMember::compositeName(const Member& outer, const Member& inner)
{
    if (outer.isWrapper())
        return outer.name();
    if (outer.kind() == 2)
        return inner.name();
    if (outer.kind() == 3)
        return outer.name() + "-" + inner.name();
    return {};
}

bool CompositeMember::equalIn(const void* a, const void* b) const
{
    return m_inner->equalIn(m_outer->address(a), m_outer->address(b));
}

void* CompositeMember::address(void* instance) const
{
    return m_inner->address(m_outer->address(instance));
}

const void* CompositeMember::address(const void* instance) const
{
    return m_inner->address(m_outer->address(instance));
}

void* CompositeMember::set(void* instance, const void* source) const
{
    return m_inner->set(m_outer->address(instance), source);
}

Member* CompositeMember::rebased(ptrdiff_t offset) const
{
    return new CompositeMember(m_outer->rebased(offset), m_inner, true);
}

IValue* CompositeMember::newValue(const void* instance) const
{
    return m_inner->newValue(m_outer->address(instance));
}

void CompositeMember::reset(void* instance) const
{
    m_inner->reset(m_outer->address(instance));
}

} // namespace Halvorn::RTK
