#include "platform/modules/host_context.h"

#include "base/class_factory.h"
#include "graphics/graphics_factory.h"
#include "platform/modules/component_factory.h"
#include "platform/modules/factory_creator.h"
#include "platform/modules/shared_graphics_factory.h"

namespace Halvorn::VerOdozava {

namespace {

FUnknown* makeSharedGraphicsFactoryReference()
{
    Graphics::IGraphicsFactory* factory = Graphics::sharedGraphicsFactory();
    if (factory)
        factory->addRef();
    return factory;
}

FUnknown* makeFactoryCreator()
{
    return static_cast<Graphics::IFactoryCreator*>(new Graphics::FactoryCreatorImpl);
}

FUnknown* makeCurrentComponentFactoryReference()
{
    ComponentFactory* factory = ComponentFactory::current();
    if (!factory)
        return nullptr;
    factory->addRef();
    return static_cast<IComponentFactory*>(factory);
}

// The host classes, entered in the class registry while the program loads.
const ClassRegistration gSharedGraphicsFactoryClass(nullptr, makeSharedGraphicsFactoryReference,
                                                    Graphics::kGraphicsFactoryBaseId);
const ClassRegistration gFactoryCreatorClass(nullptr, makeFactoryCreator, Graphics::IFactoryCreator::iid);
const ClassRegistration gComponentFactoryClass(nullptr, makeCurrentComponentFactoryReference,
                                               IComponentFactory::iid);

} // namespace

IHostClasses* Context::instance()
{
    static Context context; // thread-safe first use, destroyed at process exit
    return &context;
}

tresult Context::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return E_INVALIDARG;
    if (uidEquals(iid, FUnknown::iid) || uidEquals(iid, IHostClasses::iid)) {
        *obj = static_cast<IHostClasses*>(this);
        return S_OK;
    }
    if (uidEquals(iid, IContextAccess::iid)) {
        *obj = static_cast<IContextAccess*>(this);
        return S_OK;
    }
    for (const std::unique_ptr<IFUnknownProvider>& provider : providers)
        if (FUnknown* object = provider->getUnknown())
            if (object->queryInterface(iid, obj) == S_OK)
                return S_OK;
    *obj = nullptr;
    return S_FALSE;
}

bool Context::addProvider(IFUnknownProvider* provider)
{
    if (!provider)
        return false;
    providers.emplace_back(provider);
    return true;
}

void Context::removeAllProviders()
{
    for (const std::unique_ptr<IFUnknownProvider>& provider : providers)
        provider->reset();
    for (std::unique_ptr<IFUnknownProvider>& provider : providers)
        provider.reset();
    providers.clear();
}

tresult Context::createHostClass(const TUID classId, FUnknown** obj)
{
    if (!obj)
        return E_INVALIDARG;
    *obj = nullptr;
    const ClassRegistry* registry = ClassRegistry::instance(true);
    const ClassRegistration* record = registry && classId ? registry->lookupById(FUID::fromTUID(classId)) : nullptr;
    if (!record || !record->create)
        return S_FALSE;
    *obj = record->create();
    return *obj ? S_OK : S_FALSE;
}

} // namespace Halvorn::VerOdozava
