#include "base/rtk/reflected_type.h"

#include "base/rtk/debug_warning.h"
#include "base/rtk/member.h"

namespace Halvorn::RTK {

NamedId& NamedId::operator=(const NamedId& other)
{
    if (this != &other) {
        m_id = other.m_id;
        m_name = other.m_name;
    }
    return *this;
}

void NamedId::set(uint32_t id, const std::string& name)
{
    m_id = id;
    if (&m_name != &name)
        m_name = name;
}

void MethodWrapper::invoke(void* instance, void* arguments)
{
    m_method->invoke(static_cast<char*>(instance) + m_offset, arguments);
}

Type::~Type()
{
    for (Member* m : m_allFields)
        delete m;
    for (Member* m : m_objectFields)
        delete m;
    for (Member* m : m_valueFields)
        delete m;
    for (ListProperty* p : m_ownListProperties)
        delete p;
    // The wrappers first: allMethods also lists the own methods.
    for (Method* m : m_allMethods) {
        if (m->isWrapper())
            delete m;
    }
    for (Method* m : m_ownMethods)
        delete m;
}

void Type::setName(const std::string& name)
{
    if (&m_name != &name)
        m_name = name;
}

void Type::addBase(IType* base, ptrdiff_t offset)
{
    m_bases.push_back(base);
    m_baseOffsets.push_back(offset);
}

void Type::addValueField(Member* member)
{
    m_valueFieldsByName[member->name()] = member;
    m_valueFields.push_back(member);
}

void Type::addObjectField(Member* member)
{
    m_objectFieldsByName[member->name()] = member;
    m_objectFields.push_back(member);
}

void Type::addListProperty(ListProperty* property)
{
    m_ownListProperties.push_back(property);
}

void Type::addMethod(Method* method)
{
    m_ownMethodsByName[method->name()] = method;
    m_ownMethods.push_back(method);
}

void Type::finalize(void* prototype)
{
    flatten(this, prototype, 0);
    for (Member* m : m_allFields) {
        if (m->isWrapper())
            m_flaggedFields.push_back(m);
    }
    m_hasListProperties = !m_allListProperties.empty();
    m_resolved = prototype != nullptr;
}

// `part` is this type or one of its bases, placed at `offset` in an instance.
// Bases come first, depth first, then object fields, then value fields.
void Type::flatten(IType* part, void* prototype, ptrdiff_t offset)
{
    const bool isSelf = part == static_cast<IType*>(this);
    void* partInstance = prototype ? static_cast<char*>(prototype) + offset : nullptr;

    const std::vector<IType*>& bases = part->bases();
    const std::vector<ptrdiff_t>& baseOffsets = part->baseOffsets();
    for (size_t i = 0; i < bases.size(); ++i) {
        if (bases[i])
            flatten(bases[i], prototype, offset + baseOffsets[i]);
    }

    for (Member* field : part->objectFields()) {
        field->resolve(partInstance);
        if (IType* inner = field->valueType()) {
            for (Member* c : inner->allFields())
                addFieldChecked(new CompositeMember(field->rebased(offset), c, true));
        }
    }

    for (Member* m : part->valueFields()) {
        m->resolve(partInstance);
        addFieldChecked(m->rebased(offset));
    }

    for (Method* method : part->ownMethods())
        addMethodChecked(isSelf ? method : new MethodWrapper(method, offset));

    m_baseOffsetById[part->id()] = offset;

    for (uint32_t i = 0; i < part->ownListPropertyCount(); ++i)
        m_allListProperties.push_back(part->ownListProperty(i));

    if (prototype && !isSelf) {
        Type* base = dynamic_cast<Type*>(part);
        if (base && !base->m_resolved) {
            for (Member* m : base->m_allFields)
                m->resolve(nullptr);
            base->m_resolved = true;
        }
    }
}

void Type::addFieldChecked(Member* member)
{
    if (m_allFieldsByName.count(member->name()))
        debugWarning("ERROR: Field name '%s' already exists in type '%s'!", member->name().c_str(),
                     m_name.c_str());
    m_allFieldsByName[member->name()] = member;
    m_allFields.push_back(member);
}

void Type::addMethodChecked(Method* method)
{
    if (m_allMethodsByName.count(method->name()))
        debugWarning("ERROR: Method name '%s' already exists in type '%s'!", method->name().c_str(),
                     m_name.c_str());
    m_allMethodsByName[method->name()] = method;
    m_allMethods.push_back(method);
}

Method* Type::findMethod(const std::string& name) const
{
    auto it = m_allMethodsByName.find(name);
    return it == m_allMethodsByName.end() ? nullptr : it->second;
}

Member* Type::valueField(uint32_t index) const
{
    return index < m_valueFields.size() ? m_valueFields[index] : nullptr;
}

Member* Type::findValueField(const std::string& name) const
{
    auto it = m_valueFieldsByName.find(name);
    return it == m_valueFieldsByName.end() ? nullptr : it->second;
}

Member* Type::field(uint32_t index) const
{
    return index < m_allFields.size() ? m_allFields[index] : nullptr;
}

Member* Type::findField(const std::string& name) const
{
    auto it = m_allFieldsByName.find(name);
    return it == m_allFieldsByName.end() ? nullptr : it->second;
}

bool Type::baseOffset(uint32_t typeId, ptrdiff_t& offset) const
{
    auto it = m_baseOffsetById.find(typeId);
    if (it == m_baseOffsetById.end())
        return false;
    offset = it->second;
    return true;
}

bool Type::derivesFrom(uint32_t typeId) const
{
    return m_baseOffsetById.count(typeId) != 0;
}

ListProperty* Type::ownListProperty(uint32_t index) const
{
    return index < m_ownListProperties.size() ? m_ownListProperties[index] : nullptr;
}

ListProperty* const* Type::listPropertySlot(uint32_t index) const
{
    return index < m_allListProperties.size() ? &m_allListProperties[index] : nullptr;
}

} // namespace Halvorn::RTK
