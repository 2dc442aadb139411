#include "platform/modules/shared_graphics_factory.h"

#include "base/iptr.h"
#include "graphics/graphics_factory.h"

namespace Halvorn::Graphics {

namespace {

IPtr<IGraphicsFactory>& sharedSlot()
{
    static IPtr<IGraphicsFactory> slot;
    return slot;
}

} // namespace

void createSharedGraphicsFactory()
{
    sharedSlot() = owned(createGraphicsFactory("D2D"));
}

void releaseSharedGraphicsFactory()
{
    sharedSlot().reset();
}

IGraphicsFactory* sharedGraphicsFactory()
{
    return sharedSlot().get();
}

} // namespace Halvorn::Graphics
