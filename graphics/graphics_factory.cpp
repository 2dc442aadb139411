#include "graphics/graphics_factory.h"

#include <cstring>
#include <utility>

namespace Halvorn::Graphics {

namespace {

constexpr const char8* kBackEnds[] = {"DComp", "D2D", "GDI+", "GDI"};

} // namespace

IGraphicsFactory* createGraphicsFactory(const char8* backEnd)
{
    if (!backEnd)
        return nullptr;
    if (std::strcmp(backEnd, "default") == 0)
        backEnd = kDefaultBackEnd;
    for (const char8* known : kBackEnds)
        if (std::strcmp(backEnd, known) == 0)
            return new GraphicsFactory(known);
    return nullptr;
}

GraphicsFactory::GraphicsFactory(std::string backEnd) : backEndName(std::move(backEnd)) {}

tresult GraphicsFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj && uidEquals(iid, kGraphicsFactoryBaseId)) {
        addRef();
        *obj = static_cast<IGraphicsFactory*>(this);
        return S_OK;
    }
    return FUnknownImpl::Implements<IGraphicsFactory>::queryInterface(iid, obj);
}

} // namespace Halvorn::Graphics
