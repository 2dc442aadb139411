#pragma once

#include "base/rtk/debug_warning.h"
#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halvorn::Core {
class IReference;
}

// Entity domains: the set of classes from which one family of objects may be
// built by name. Registries and domains are used from one thread at a time
// and take no lock.
namespace Halvorn::RTK {

// One class admitted to one domain.
class Entity final : public NamedId
{
public:
    explicit Entity(IType* type) : m_type(type) {}

    IType* type() const { return m_type; }
    void* prototype() const { return m_prototype; }
    void setPrototype(void* object) { m_prototype = object; }
    ptrdiff_t offset() const { return m_offset; }
    void setOffset(ptrdiff_t offset) { m_offset = offset; }
    uint32_t rootTypeId() const { return m_rootTypeId; }
    void setRootTypeId(uint32_t id) { m_rootTypeId = id; }
    // From an object pointer to the part of the object that the entity describes.
    void* adjust(void* object) const { return object ? static_cast<char*>(object) + m_offset : nullptr; }

private:
    ptrdiff_t m_offset = 0;
    uint32_t m_rootTypeId = 0;
    IType* m_type;               // not owned
    void* m_prototype = nullptr; // not owned
};

class EntityRegistry
{
public:
    EntityRegistry() = default;
    EntityRegistry(const EntityRegistry&) = delete;
    EntityRegistry& operator=(const EntityRegistry&) = delete;

    // Id = number of entities so far, name = the type's name; not added yet.
    Entity* makeEntity(IType* type) const;
    // Takes ownership. The first entity under a name keeps the name.
    void addEntity(Entity* entity);
    Entity* createAndAddEntity(IType* type);
    Entity* findEntity(const std::string& name) const;
    bool containsName(const std::string& name) const;
    bool isEmpty() const { return m_entities.empty(); }
    size_t size() const { return m_entities.size(); }
    Entity* entityAt(size_t index) const;
    Entity* entityById(uint32_t id) const;

private:
    std::vector<std::unique_ptr<Entity>> m_entities;
    std::map<uint32_t, Entity*> m_byId;
    std::map<std::string, Entity*> m_byName;
};

// Implemented by the client's domain object.
class Domain
{
public:
    virtual ~Domain() = default;
    // A new object of the entity's class with one reference, or null.
    virtual Core::IReference* createEntityObject(Entity& entity) = 0;
    virtual EntityRegistry& registry() = 0;
};

struct TypeIdPair
{
    uint32_t typeId;
    uint64_t value;
};
static_assert(sizeof(TypeIdPair) == 16);

// The type ids of a domain's classes, in registration order.
class TypeIdList
{
public:
    void add(uint32_t typeId, uint64_t value) { m_pairs.push_back({typeId, value}); }
    const std::vector<TypeIdPair>& pairs() const { return m_pairs; }

private:
    std::vector<TypeIdPair> m_pairs;
};

// Creates an object of the class registered under `name`; reports and yields
// null when the domain does not know the name.
Core::IReference* createInDomainByName(Domain& domain, const std::string& name, Entity** entity = nullptr);

template <typename T>
Core::IReference* createInDomain(Domain& domain, Entity** entity = nullptr)
{
    return createInDomainByName(domain, typeName(TypeId<T>::get()), entity);
}

// Admission of a class (its type id must be registered as a class): the first
// entity is admitted when its type is not marked, every later one only when
// it derives from the first (the domain's root class). An admitted class gets
// its type id listed and an entity with the prototype and the root type id;
// the caller then tells the prototype its entity and keeps the class's factory
// under the entity's id. Null when not admitted.
Entity* admitClass(EntityRegistry& registry, TypeIdList& typeIds, uint32_t typeId, void* prototype);

} // namespace Halvorn::RTK
