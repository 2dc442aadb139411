#include "base/rtk/class_info.h"
#include "base/rtk/entity.h"
#include "base/rtk/thread_scope_counter.h"
#include "base/rtk/type_registry.h"

#include "tests/base/rtk/built_type.h"
#include "tests/base/rtk/warning_capture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Halvorn;
using namespace Halvorn::RTK;

namespace {

struct Root
{
    int32_t rootField = 0;
};
struct RootInfo : ClassInfoOf<Root>
{
    void declare() override { type().setName("EntityRoot"); }
};

struct Leaf : Root
{
};
struct LeafInfo : ClassInfoOf<Leaf>
{
    void declare() override
    {
        type().setName("EntityLeaf");
        type().addBase(builtType<Root, RootInfo>(), 0);
    }
};

struct Stranger
{
};
struct StrangerInfo : ClassInfoOf<Stranger>
{
    void declare() override { type().setName("EntityStranger"); }
};

struct MarkedRoot
{
};
struct MarkedRootInfo : ClassInfoOf<MarkedRoot>
{
    void declare() override
    {
        type().setName("EntityMarked");
        type().setMarked(true);
    }
};

// Remembers which entity it was asked to build.
class CountingDomain final : public Domain
{
public:
    Core::IReference* createEntityObject(Entity& entity) override
    {
        lastEntity = &entity;
        ++calls;
        return nullptr;
    }
    EntityRegistry& registry() override { return entities; }

    EntityRegistry entities;
    Entity* lastEntity = nullptr;
    int calls = 0;
};

} // namespace

TEST(EntityRegistryTest, FirstEntityHasIdZeroAndIsFoundByName)
{
    EntityRegistry registry;
    EXPECT_TRUE(registry.isEmpty());
    Entity* root = registry.createAndAddEntity(builtType<Root, RootInfo>());
    EXPECT_EQ(root->id(), 0u);
    EXPECT_EQ(root->name(), "EntityRoot");
    EXPECT_EQ(registry.findEntity("EntityRoot"), root);
    EXPECT_EQ(registry.entityAt(0), root);
    EXPECT_EQ(registry.entityById(0), root);
    EXPECT_TRUE(registry.containsName("EntityRoot"));
    EXPECT_FALSE(registry.containsName("EntityLeaf"));
    EXPECT_EQ(registry.findEntity("EntityLeaf"), nullptr);
    EXPECT_EQ(registry.entityAt(1), nullptr);

    Entity* leaf = registry.createAndAddEntity(builtType<Leaf, LeafInfo>());
    EXPECT_EQ(leaf->id(), 1u);
    EXPECT_EQ(root->offset(), 0);
    EXPECT_EQ(root->rootTypeId(), 0u);
    EXPECT_EQ(root->prototype(), nullptr);
}

TEST(EntityRegistryTest, SecondEntityUnderTakenNameDoesNotReplaceFirst)
{
    EntityRegistry registry;
    IType* type = builtType<Root, RootInfo>();
    Entity* first = registry.createAndAddEntity(type);
    Entity* second = registry.createAndAddEntity(type);
    EXPECT_EQ(registry.findEntity("EntityRoot"), first);
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.entityById(1), second);
    EXPECT_EQ(registry.entityAt(1), second);
}

TEST(EntityRegistryTest, EntityAdjustAddsItsOffset)
{
    Entity entity(nullptr);
    char object[32];
    EXPECT_EQ(entity.adjust(object), object);
    entity.setOffset(8);
    EXPECT_EQ(entity.adjust(object), object + 8);
    EXPECT_EQ(entity.adjust(nullptr), nullptr);
}

TEST(EntityDomainTest, CreateInDomainAsksTheDomainForRegisteredClasses)
{
    CountingDomain domain;
    Entity* root = domain.entities.createAndAddEntity(builtType<Root, RootInfo>());
    WarningCapture warnings;
    Entity* found = nullptr;
    createInDomain<Root>(domain, &found);
    EXPECT_EQ(domain.calls, 1);
    EXPECT_EQ(domain.lastEntity, root);
    EXPECT_EQ(found, root);
    EXPECT_TRUE(warnings.messages().isEmpty());
}

TEST(EntityDomainTest, UnregisteredClassIsReportedAndNotBuilt)
{
    CountingDomain domain;
    domain.entities.createAndAddEntity(builtType<Root, RootInfo>());
    builtType<Stranger, StrangerInfo>();
    WarningCapture warnings;
    EXPECT_EQ(createInDomain<Stranger>(domain), nullptr);
    EXPECT_EQ(domain.calls, 0);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(warnings.messages()[0],
              "Entity EntityStranger is not registered in your domain! -> Register at domain creation.");
}

TEST(EntityDomainTest, AdmissionFollowsTheRootClass)
{
    EntityRegistry registry;
    TypeIdList typeIds;
    Root rootPrototype;
    Leaf leafPrototype;
    builtType<Root, RootInfo>();
    builtType<Leaf, LeafInfo>();
    builtType<Stranger, StrangerInfo>();

    Entity* root = admitClass(registry, typeIds, TypeId<Root>::get(), &rootPrototype);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->prototype(), &rootPrototype);
    EXPECT_EQ(root->rootTypeId(), TypeId<Root>::get());
    EXPECT_EQ(admitClass(registry, typeIds, TypeId<Stranger>::get(), nullptr), nullptr);
    Entity* leaf = admitClass(registry, typeIds, TypeId<Leaf>::get(), &leafPrototype);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->id(), 1u);
    EXPECT_EQ(leaf->rootTypeId(), TypeId<Root>::get());
    EXPECT_EQ(registry.findEntity("EntityLeaf"), leaf);

    ASSERT_EQ(typeIds.pairs().size(), 2u);
    EXPECT_EQ(typeIds.pairs()[0].typeId, TypeId<Root>::get());
    EXPECT_EQ(typeIds.pairs()[1].typeId, TypeId<Leaf>::get());
    EXPECT_EQ(typeIds.pairs()[1].value, 0u);
}

TEST(EntityDomainTest, MarkedTypeIsNotAdmittedAsRoot)
{
    EntityRegistry registry;
    TypeIdList typeIds;
    builtType<MarkedRoot, MarkedRootInfo>();
    EXPECT_EQ(admitClass(registry, typeIds, TypeId<MarkedRoot>::get(), nullptr), nullptr);
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_TRUE(typeIds.pairs().empty());
}

TEST(ThreadScopeCounterTest, NestingCountsPerThread)
{
    auto insideOnOtherThread = [] {
        bool inside = true;
        std::thread other([&inside] { inside = ThreadScopeCounter::isInside(); });
        other.join();
        return inside;
    };
    EXPECT_FALSE(ThreadScopeCounter::isInside());
    ThreadScopeCounter::enter();
    ThreadScopeCounter::enter();
    ThreadScopeCounter::leave();
    EXPECT_TRUE(ThreadScopeCounter::isInside());
    EXPECT_FALSE(insideOnOtherThread());
    ThreadScopeCounter::leave();
    EXPECT_FALSE(ThreadScopeCounter::isInside());
}

TEST(ThreadScopeCounterTest, ScopeLeavesOnException)
{
    try {
        ThreadScope scope;
        EXPECT_TRUE(ThreadScopeCounter::isInside());
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(ThreadScopeCounter::isInside());
}
