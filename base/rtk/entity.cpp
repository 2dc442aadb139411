#include "base/rtk/entity.h"

namespace Halvorn::RTK {

Entity* EntityRegistry::makeEntity(IType* type) const
{
    auto* entity = new Entity(type);
    entity->set(uint32_t(m_entities.size()), type ? type->name() : std::string());
    return entity;
}

void EntityRegistry::addEntity(Entity* entity)
{
    m_entities.emplace_back(entity);
    m_byId[entity->id()] = entity;
    m_byName.emplace(entity->name(), entity);
}

Entity* EntityRegistry::createAndAddEntity(IType* type)
{
    Entity* entity = makeEntity(type);
    addEntity(entity);
    return entity;
}

Entity* EntityRegistry::findEntity(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

bool EntityRegistry::containsName(const std::string& name) const
{
    return m_byName.count(name) != 0;
}

Entity* EntityRegistry::entityAt(size_t index) const
{
    return index < m_entities.size() ? m_entities[index].get() : nullptr;
}

Entity* EntityRegistry::entityById(uint32_t id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

Core::IReference* createInDomainByName(Domain& domain, const std::string& name, Entity** entityOut)
{
    Entity* entity = domain.registry().findEntity(name);
    if (entityOut)
        *entityOut = entity;
    if (!entity) {
        debugWarning("Entity %s is not registered in your domain! -> Register at domain creation.", name.c_str());
        return nullptr;
    }
    return domain.createEntityObject(*entity);
}

Entity* admitClass(EntityRegistry& registry, TypeIdList& typeIds, uint32_t typeId, void* prototype)
{
    if (!isClass(typeId))
        return nullptr;
    IType* type = typeOf(typeId);
    if (!type)
        return nullptr;

    uint32_t rootTypeId = typeId;
    if (registry.isEmpty()) {
        if (type->marked())
            return nullptr;
    } else {
        Entity* root = registry.entityAt(0);
        rootTypeId = root->type() ? root->type()->id() : 0;
        if (!type->derivesFrom(rootTypeId))
            return nullptr;
    }

    typeIds.add(typeId, 0);
    Entity* entity = registry.makeEntity(type);
    entity->setPrototype(prototype);
    entity->setRootTypeId(rootTypeId);
    entity->setOffset(0);
    registry.addEntity(entity);
    return entity;
}

} // namespace Halvorn::RTK
